/*
 * Turns typed dates and times into a text to keep and a value to calculate with, tests days
 * against a race week, and recomputes a race's entries once its release is stored. dateTyping and
 * timeTyping look only at the shape of a text; checkRaceDate and checkReleaseTime decide whether
 * it names a real day or time, and readRelease builds on these two, so it reads exactly the texts
 * they accept. GemNySlipTid does not use those parsed values: it stores the race first and then
 * works from the database. The one state kept between calls is a cache of compiled patterns for
 * each thread.
 */
#include "races/release.h"

#include "calculation/flight_time.h"
#include "core/validators.h"
#include "platform/dao/dao_error.h"
#include "platform/interaction/interaction.h"
#include "platform/value/conversions.h"
#include "platform/value/errors.h"
#include "races/entry_recomputation.h"

#include <QRegularExpression>

namespace pv::races {

namespace {

// The anchored pattern must cover the whole text, so "\\d{4}" does not match the first four of six
// digits. Each pattern is compiled once per thread and then found by its text.
bool matches(const QString& text, const char* pattern)
{
    static thread_local QHash<QString, QRegularExpression> cache;
    const QString p = QString::fromLatin1(pattern);
    auto it = cache.find(p);
    if (it == cache.end())
        it = cache.insert(p, QRegularExpression(QRegularExpression::anchoredPattern(p)));
    return it->match(text).hasMatch();
}

// Guards the toInt calls of the checks below, which would also take a sign: "+1" would otherwise
// pass as day 1.
bool digits(QStringView text)
{
    if (text.isEmpty())
        return false;
    for (QChar c : text)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    return true;
}

} // namespace

TypedText dateTyping(const QString& text)
{
    if (matches(text, "\\d{6}"))
        return {text.left(2) + QLatin1Char('-') + text.mid(2, 2) + QLatin1Char('-') + text.right(2), true};
    if (matches(text, "\\d\\d-\\d\\d-\\d\\d"))
        return {text, true};
    // The first six characters keep both dashes: "01-05-2024" gives "01-05-" and "24", so
    // "01-05-24".
    if (matches(text, "\\d\\d-\\d\\d-\\d{4}"))
        return {text.left(6) + text.right(2), true};
    return {text, false};
}

TypedText timeTyping(const QString& text)
{
    if (matches(text, "\\d{4}"))
        return {text.left(2) + QLatin1Char(':') + text.right(2), true};
    if (matches(text, "\\d\\d:\\d\\d"))
        return {text, true};
    return {text, false};
}

std::optional<CheckedDate> checkRaceDate(const QString& text)
{
    // An empty box is accepted, with an invalid date; callers must tell this from the nullopt of a
    // refused text.
    if (text.isEmpty())
        return CheckedDate{};
    QStringView day, month, year;
    // The length is tested before any character is indexed, so a short text never reaches text[2]
    // or text[5].
    if (text.size() == 6) {
        day = QStringView(text).mid(0, 2);
        month = QStringView(text).mid(2, 2);
        year = QStringView(text).mid(4, 2);
    } else if ((text.size() == 8 || text.size() == 10) && text[2] == QLatin1Char('-') && text[5] == QLatin1Char('-')) {
        day = QStringView(text).mid(0, 2);
        month = QStringView(text).mid(3, 2);
        year = QStringView(text).mid(6);
    } else {
        return std::nullopt;
    }
    if (!digits(day) || !digits(month) || !digits(year))
        return std::nullopt;
    const int d = day.toInt(), m = month.toInt();
    if (d < 1 || d > 31 || m < 1 || m > 12)
        return std::nullopt;
    // Only a two-digit year goes through ExpandAar; a four-digit one counts as typed.
    const int y = year.size() == 2 ? ExpandAar(Variant(year.toInt())) : year.toInt();
    const QDate date(y, m, d);
    // The range test above lets 31-02 through; the calendar refuses it here.
    if (!date.isValid())
        return std::nullopt;
    if (text.size() == 6)
        return CheckedDate{day.toString() + QLatin1Char('-') + month.toString() + QLatin1Char('-') + year.toString(), date};
    return CheckedDate{text, date};
}

std::optional<QString> checkReleaseTime(const QString& text)
{
    if (text.isEmpty())
        return QString();
    QStringView hours, minutes;
    if (text.size() == 4) {
        hours = QStringView(text).left(2);
        minutes = QStringView(text).mid(2);
    } else if (text.size() == 5 && text[2] == QLatin1Char(':')) {
        hours = QStringView(text).left(2);
        minutes = QStringView(text).mid(3);
    } else {
        return std::nullopt;
    }
    // Digits only and a real time of day: 24:00 and later would compute every entry from a time
    // that does not exist.
    if (!digits(hours) || !digits(minutes) || hours.toInt() > 23 || minutes.toInt() > 59)
        return std::nullopt;
    return hours.toString() + QLatin1Char(':') + minutes.toString();
}

RaceRelease readRelease(const QString& station, const QString& slipdato, const QString& sliptid)
{
    RaceRelease release{station};
    // An accepted empty text carries an invalid date, so both tests are needed before the date
    // leaves Null. The value counts days from 30 December 1899: 1 January 1900 is 2.
    if (const std::optional<CheckedDate> d = checkRaceDate(slipdato); d && d->date.isValid())
        release.date = Variant::date(static_cast<double>(QDate(1899, 12, 30).daysTo(d->date)));
    // The time is a fraction of a day: "09:30" is 570 minutes, 570 / 1440 = 0.3958. Midnight gives
    // 0, which is distinct from the Null of an empty box.
    if (const std::optional<QString> t = checkReleaseTime(sliptid); t && !t->isEmpty())
        release.time = Variant::date((t->left(2).toInt() * 60 + t->right(2).toInt()) / 1440.0);
    return release;
}

bool inWeekWindow(const QDate& date, int week, WeekWindow window)
{
    if (!date.isValid())
        return false;
    if (GetUgeNr(date) == week)
        return true;
    // The neighbour week is found by moving the day, not by adding 1 to the week number: a Monday
    // after week 52 moves back into week 52, whether its own week is 53 or 1.
    const int weekday = date.dayOfWeek(); // Monday = 1
    switch (window) {
    case WeekWindow::Release:
        return weekday <= 3 && GetUgeNr(date.addDays(-7)) == week;
    case WeekWindow::Start:
        return weekday == 7 && GetUgeNr(date.addDays(1)) == week;
    case WeekWindow::Control:
        return weekday <= 4 && GetUgeNr(date.addDays(-7)) == week;
    }
    return false;
}

QString weekWindowMessage(int week, WeekWindow window)
{
    switch (window) {
    case WeekWindow::Release:
        return QStringLiteral("Dato skal ligge indenfor uge %1 eller senest onsdag i efterfølgende uge.").arg(week);
    case WeekWindow::Start:
        return QStringLiteral("Dato skal ligge indenfor uge %1 eller søndag i foregående uge.").arg(week);
    case WeekWindow::Control:
        return QStringLiteral("Dato skal ligge indenfor uge %1 eller senest torsdag næste uge.").arg(week);
    }
    return {};
}

bool GemNySlipTid(dao::Database& db, int raceKey, const std::function<void()>& saveRace,
                  const std::function<void()>& refreshArrivals)
{
    // The save must come first, since the query below reads station, date and time from the stored
    // race row.
    try {
        saveRace();
    } catch (const RuntimeError& e) {
        // No retry could store it (a read-only file, a race no longer stored): the window tells it.
        if (dao::isReadOnlyRefusal(e) || dao::isOwnRecordGone(e))
            throw;
        showError(QStringLiteral("Fejl ved opdatering af kapflyvning."));
        return false;
    }
    bool failed = false;
    // Lasts across the entries of one run: after a No, later arrivals before the release are still
    // recomputed but no longer asked about.
    bool showCode5 = true;
    const bool done = recomputeEntries(
        db,
        QStringLiteral("Select Deltagere.*, Kapflyvninger.Station, Kapflyvninger.SlipDato, Kapflyvninger.Sliptid "
                       "From Deltagere Inner Join Kapflyvninger On Deltagere.KapflyvningRef = "
                       "Kapflyvninger.RecordCounter Where Deltagere.KapflyvningRef = ?"),
        {Variant(raceKey)}, [&](const RecomputedEntry& entry) {
            if (entry.out.result == calc::flyvetid::RuntimeError) {
                failed = true;
                if (!entry.out.runtimeError.isEmpty())
                    showError(entry.out.runtimeError);
            } else if (entry.out.result == calc::flyvetid::BeforeRelease && showCode5) {
                showCode5 = askAboutEntry(entry) != Answer::No;
            }
        });
    // A run that did not complete counts as a failure even when no single entry reported one.
    failed = failed || !done;
    if (refreshArrivals) {
        try {
            refreshArrivals();
        } catch (const RuntimeError&) {
            failed = true; // a failing step sets the failure mark, reported below
        }
    }
    // One closing message covers failed entries, an incomplete run and a failed refresh. The
    // result is still true, because it tells only that the race was saved.
    if (failed)
        showError(QStringLiteral("Fejl ved opdatering af hjemkomsttider."));
    return true;
}

} // namespace pv::races
