/*
 * Computes how far a clock has drifted between its start and its control, checks the dates and
 * times typed for it, and creates, stores and recomputes clock rows in Uroplysninger. Typed texts
 * are completed and normalised first, then turned into days and seconds, and become date values
 * when a row is written. A reading goes through clockDeviation, whose refusal must be looked at
 * before acceptDeviation is asked, and the outcome is stored with the row. Entries timed on a
 * clock refer to it by loft, number and week, which is why deletion and renaming are refused once
 * arrivals exist and why a changed clock has its entries recomputed.
 */
#include "races/clocks.h"

#include "core/validators.h"
#include "platform/dao/transaction.h"
#include "platform/interaction/interaction.h"
#include "platform/value/conversions.h"
#include "platform/value/errors.h"
#include "races/entry_recomputation.h"
#include "races/release.h"

#include <cmath>

namespace pv::races {

namespace {

constexpr int kDay = 86400;

// A date is stored as the number of days since 30 December 1899, so 1 January 1900 becomes 2.
Variant dateValue(const QDate& d)
{
    return Variant::date(static_cast<double>(QDate(1899, 12, 30).daysTo(d)));
}

// A time is stored as a fraction of a day: 43200 seconds, noon, becomes 0.5. The division must be
// made in double, since whole numbers would give 0 for each second of the day.
Variant timeValue(int seconds)
{
    return Variant::date(seconds / double(kDay));
}

// With "-" the text 241299 becomes 24-12-99. The caller must have made sure of the six characters.
QString sixDigits(const QString& text, QChar separator)
{
    return text.left(2) + separator + text.mid(2, 2) + separator + text.mid(4, 2);
}

bool isSixDigits(const QString& text)
{
    if (text.size() != 6)
        return false;
    for (QChar c : text)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    return true;
}

// Looks at the shape only: two digits, separator, two digits, separator, two digits. 99:99:99 is
// complete here; the range is a matter for the check made when the box is left.
bool isComplete(const QString& text, QChar separator)
{
    if (text.size() != 8 || text[2] != separator || text[5] != separator)
        return false;
    for (int i : {0, 1, 3, 4, 6, 7})
        if (text[i] < QLatin1Char('0') || text[i] > QLatin1Char('9'))
            return false;
    return true;
}

// Separators go in before the test, so six bare digits and a text already typed with its
// separators both set moveOn. Other text is handed back unchanged.
TypedText typing(const QString& text, QChar separator)
{
    TypedText t{isSixDigits(text) ? sixDigits(text, separator) : text, false};
    t.moveOn = isComplete(t.text, separator);
    return t;
}

} // namespace

// Divides the clock's offset at the control, K - U, by the seconds run since the start. The steps
// depend on their order: the grid's snap may set the offset to 0 before the rate is taken, and the
// elapsed time must be known to be positive before the division.
Deviation clockDeviation(const ClockReading& r, ClockForm form)
{
    Deviation d;
    d.udviser = r.udviser;
    // Whole days and the difference in time of day together: start at 20:00 and control at 12:00
    // two days later gives 172800 + 43200 - 72000 = 144000 seconds.
    const long long elapsed = static_cast<long long>(r.startDato.daysTo(r.kontrolDato)) * kDay + r.kontrolTid - r.startTid;
    // K - U within twelve hours either way: a clock read just across midnight is seconds off.
    auto offset = [&](int shown) {
        // Control at 00:00:05 and shown 23:59:58 gives 5 - 86398 = -86393, which a day added turns
        // into 7. A difference of exactly twelve hours is left as it is.
        int k = r.kontrolTid - shown;
        if (k > kDay / 2)
            k -= kDay;
        else if (k < -kDay / 2)
            k += kDay;
        return k;
    };
    int k = offset(d.udviser);
    // In the grid a difference of 1 or 2 seconds counts as none, and the shown time is replaced by
    // the control time so that the row agrees with its rate of 0. The dialog keeps both.
    if (form == ClockForm::Grid && (std::abs(k) == 1 || std::abs(k) == 2)) {
        d.udviser = r.kontrolTid;
        k = 0;
    }
    // The result leaves with rate 0 and tooLarge false, which acceptDeviation would take as
    // acceptable, so callers have to test refused first.
    if (elapsed <= 0) {
        // A control before or at the start would flip the rate's sign or divide by zero.
        d.refused = true;
        return d;
    }
    if (form == ClockForm::Grid && k == 0) {
        d.rate = 0;
        return d;
    }
    d.rate = static_cast<double>(k) / static_cast<double>(elapsed);
    // The grid's limit is rounded to single precision and widened again, which can decide a rate
    // lying right at the limit. Both limits are about one second in 7200, so a clock that ran
    // 144000 seconds may be off by about 20.
    const double limit = form == ClockForm::Grid ? static_cast<double>(static_cast<float>(0.000138888892))
                                                 : 1.0 / 7200.0;
    d.tooLarge = d.rate > limit || d.rate < -limit;
    return d;
}

QString clockOrderMessage(ClockForm form)
{
    return form == ClockForm::Grid ? QStringLiteral("FEJL - Kontrol dato skal være senere end Start dato.")
                                   : QStringLiteral("Kontroldato kan ikke ligge før startdato.");
}

// Gives true without asking when the deviation is within the limit. Otherwise Yes to the first
// question gives true, Yes to the second gives false, which stores the row as not accepted, and No
// to both gives nothing.
std::optional<bool> acceptDeviation(const Deviation& deviation, ClockForm form)
{
    if (!deviation.tooLarge)
        return true;
    const int defaultButton = 1; // Yes in both forms
    (void)form;
    if (msgBox(QStringLiteral("Fejlgangen er for stor - er det OK i foreningen?"), Buttons::YesNo, Icon::None,
               QString(), defaultButton)
        == Answer::Yes)
        return true;
    if (msgBox(QStringLiteral("Resultatet vil ikke blive beregnet. Er det ok?"), Buttons::YesNo, Icon::None, QString(),
               defaultButton)
        == Answer::Yes)
        return false;
    return std::nullopt;
}

// A text of wrong form comes back as typed, while a date outside the week's window comes back
// normalised along with its refusal.
ClockCheck checkClockDate(const QString& text, int week, ClockDate which)
{
    bool refused = false;
    const QString date = normaliseDato(text, &refused);
    if (refused)
        return {text, QStringLiteral("Indtast dato på formen DDMMÅÅ")};
    const WeekWindow window = which == ClockDate::Start ? WeekWindow::Start : WeekWindow::Control;
    // The empty date is let through before the window is tested, because clockDay would make an
    // invalid date of it.
    if (!date.isEmpty() && !inWeekWindow(clockDay(date), week, window))
        return {date, weekWindowMessage(week, window)};
    return {date, std::nullopt};
}

ClockCheck checkClockTime(const QString& text)
{
    bool refused = false;
    const QString time = normaliseTid(text, &refused);
    if (refused)
        return {text, QStringLiteral("Indtast tid på formen TTMMSS")};
    return {time, std::nullopt};
}

TypedText clockDateTyping(const QString& text)
{
    return typing(text, QLatin1Char('-'));
}

TypedText clockTimeTyping(const QString& text)
{
    return typing(text, QLatin1Char(':'));
}

int clockSeconds(const QString& text)
{
    return TidTilSek(Variant(text));
}

// The year has two digits and is expanded by ExpandAar. A text of another length gives an invalid
// date, as does a day that does not exist, such as 31-02.
QDate clockDay(const QString& text)
{
    // DD-MM-ÅÅ as CheckDato leaves it.
    if (text.size() != 8)
        return {};
    return QDate(ExpandAar(Variant(text.mid(6, 2).toInt())), text.mid(3, 2).toInt(), text.left(2).toInt());
}

// Tries the numbers in order and offers the first free one, so a gap is filled before a higher
// number is used: with 01 and 03 stored, 02 is offered. Nothing is reserved here; the row comes
// into being in addClock.
std::optional<QString> nextClockNumber(dao::Database& db, const QString& slag, int week)
{
    auto exists = [&](const char* nr) {
        dao::Recordset rs = db.openRecordset(
            QStringLiteral("SELECT RecordCounter FROM Uroplysninger WHERE [Slag] = ? AND [Ur nr] = ? AND [UgeRef] = ?"),
            dao::RecordsetType::Snapshot, dao::dbReadOnly, {Variant(slag), Variant(nr), Variant(week)});
        return !rs.eof();
    };
    if (!exists("01"))
        return QStringLiteral("01");
    if (!exists("02")) {
        if (msgBox(QStringLiteral("Ur 01 er allerede oprettet. Vil du oprette ur 02?"), Buttons::YesNo) != Answer::Yes)
            return std::nullopt;
        return QStringLiteral("02");
    }
    if (exists("03")) {
        msgBox(QStringLiteral("Ur 01, 02 og 03 er allerede oprettet"));
        return std::nullopt;
    }
    if (msgBox(QStringLiteral("Ur 02 er allerede oprettet. Vil du oprette ur 03?"), Buttons::YesNo) != Answer::Yes)
        return std::nullopt;
    return QStringLiteral("03");
}

namespace {

// A default left empty does not touch its field. The texts must already have passed their checks,
// since they are converted here without another test.
void setDefaults(dao::Recordset& rs, const ClockDefaults& d)
{
    if (!d.startDato.isEmpty())
        rs.setValue(QStringLiteral("Start dato"), dateValue(clockDay(d.startDato)));
    if (!d.startTid.isEmpty())
        rs.setValue(QStringLiteral("Start tid"), timeValue(clockSeconds(d.startTid)));
    if (!d.kontrolDato.isEmpty())
        rs.setValue(QStringLiteral("Kontrol dato"), dateValue(clockDay(d.kontrolDato)));
    if (!d.kontrolTid.isEmpty())
        rs.setValue(QStringLiteral("Kontrol tid"), timeValue(clockSeconds(d.kontrolTid)));
}

} // namespace

void addClock(dao::Database& db, const QString& slag, const QString& urNr, int week, const ClockDefaults& defaults)
{
    dao::Recordset rs = db.openRecordset(QStringLiteral("Uroplysninger"), dao::RecordsetType::Dynaset);
    rs.addNew();
    rs.setValue(QStringLiteral("Ur nr"), Variant(urNr));
    rs.setValue(QStringLiteral("UgeRef"), Variant(week));
    rs.setValue(QStringLiteral("Slag"), Variant(slag));
    setDefaults(rs, defaults);
    try {
        rs.update();
    } catch (...) {
        // Drops the half-made row before the same error goes on to the caller.
        rs.cancelUpdate();
        throw;
    }
}

// Reads the lofts without clock 01 into a list before the first row is added. Lofts that have the
// clock are skipped, so a second run for the same week adds only what is lacking. An error leaves
// before the commit.
void createClocks(dao::Database& db, int week, const ClockDefaults& defaults)
{
    dao::Transaction transaction(db);
    QStringList lofts;
    for (dao::Recordset rs = db.openRecordset(
             QStringLiteral("SELECT Navn FROM Slag WHERE Not Temp AND Navn NOT IN "
                            "(SELECT Slag FROM Uroplysninger WHERE UgeRef = ? AND [Ur nr] = '01') ORDER BY Kodenr"),
             dao::RecordsetType::Snapshot, dao::dbReadOnly, {Variant(week)});
         !rs.eof(); rs.moveNext())
        lofts << CStr(rs.value(0));
    dao::Recordset rs = db.openRecordset(QStringLiteral("Uroplysninger"), dao::RecordsetType::Dynaset);
    for (const QString& slag : lofts) {
        rs.addNew();
        rs.setValue(QStringLiteral("Slag"), Variant(slag));
        rs.setValue(QStringLiteral("UgeRef"), Variant(week));
        rs.setValue(QStringLiteral("Ur nr"), Variant("01"));
        setDefaults(rs, defaults);
        // The shown time equals the control time, which is what makes the rate of 0 and the
        // acceptance below true to the row.
        rs.setValue(QStringLiteral("Udvisen"), timeValue(clockSeconds(defaults.kontrolTid)));
        rs.setValue(QStringLiteral("Fejlgang_OK"), Variant(true));
        rs.setValue(QStringLiteral("Fejlgang/sek"), Variant(0.0));
        rs.update();
    }
    transaction.commit();
}

// Goes through Kapflyvninger to find the week of each entry. Entries without an arrival do not
// count, so a clock that pigeons are merely entered on can still be changed.
bool clockHasArrivals(dao::Database& db, int week, const QString& slag, const QString& urNr)
{
    dao::Recordset rs = db.openRecordset(
        QStringLiteral("SELECT Deltagere.[Ring nummer] FROM Deltagere INNER JOIN Kapflyvninger ON "
                       "Deltagere.KapflyvningREF = Kapflyvninger.RecordCounter WHERE Kapflyvninger.Uge = ? AND "
                       "Deltagere.SlagRef = ? AND Deltagere.[Ur nr] = ? AND Deltagere.Hjemkomst Is Not Null"),
        dao::RecordsetType::Snapshot, dao::dbReadOnly, {Variant(week), Variant(slag), Variant(urNr)});
    return !rs.eof();
}

namespace {

// The last argument is the Danish verb that ends the message. It is read as UTF-8 because
// "omdøbes" holds a letter outside ASCII.
std::optional<QString> arrivalsRefusal(dao::Database& db, int week, const QString& slag, const QString& urNr,
                                       const char* change)
{
    if (!clockHasArrivals(db, week, slag, urNr))
        return std::nullopt;
    return QString::fromUtf8("Der er registreret hjemkomster på dette ur. Uret kan ikke %1.").arg(QString::fromUtf8(change));
}

} // namespace

std::optional<QString> clockDeleteRefusal(dao::Database& db, int week, const QString& slag, const QString& urNr)
{
    return arrivalsRefusal(db, week, slag, urNr, "slettes");
}

std::optional<QString> clockRenameRefusal(dao::Database& db, int week, const QString& slag, const QString& storedUr,
                                          const QString& typedUr)
{
    if (typedUr == storedUr)
        return std::nullopt;
    // Asks about the stored number, because that is the one the entries name; arrivals on the
    // typed number play no part.
    return arrivalsRefusal(db, week, slag, storedUr, "omdøbes");
}

bool recomputeClock(dao::Database& db, int week, const QString& slag, const QString& urNr)
{
    bool failed = false;
    // Indexed by the result code itself, hence six places for the codes 2 to 5. It lasts for this
    // run only.
    bool silenced[6] = {};
    try {
        db.execute(QStringLiteral("UPDATE Kapflyvninger SET Beregn = True WHERE Uge = ?"), dao::dbFailOnError,
                   {Variant(week)});
    } catch (const RuntimeError&) {
        // A failing step sets the failure mark and the run goes on; the mark is reported at the end.
        failed = true;
    }
    const bool done = recomputeEntries(
        db,
        QStringLiteral("SELECT Deltagere.*, Kapflyvninger.Station, Kapflyvninger.SlipDato, Kapflyvninger.Sliptid "
                       "FROM Deltagere INNER JOIN Kapflyvninger ON Deltagere.KapflyvningREF = "
                       "Kapflyvninger.RecordCounter WHERE Kapflyvninger.Uge = ? AND Deltagere.SlagRef = ? AND "
                       "Deltagere.[Ur nr] = ?"),
        {Variant(week), Variant(slag), Variant(urNr)}, [&](const RecomputedEntry& entry) {
            const int code = entry.out.result;
            // An entry is asked about until the user answers No for its code: after No to a code
            // 3, later entries with code 3 pass in silence while a code 4 still asks.
            if (code >= 2 && code <= 5 && !silenced[code])
                silenced[code] = askAboutEntry(entry) == Answer::No;
        });
    // Either a failed marking of the races or a failed recomputation makes the run fail, and one
    // message covers both.
    failed = failed || !done;
    if (failed)
        showError(QStringLiteral("Fejl ved opdatering af hjemkomsttider."));
    return !failed;
}

// Finds the row by loft, number and week, and sets those three only on a new row. The shown time
// written is the one in the reading, so a time the deviation has snapped must be put there by the
// caller.
void storeClockRow(dao::Database& db, const QString& slag, const QString& urNr, int week, const ClockReading& reading,
                   bool fejlgangOk, double rate)
{
    dao::Recordset rs = db.openRecordset(
        QStringLiteral("SELECT * FROM Uroplysninger WHERE Slag = ? AND [Ur nr] = ? AND UgeRef = ?"),
        dao::RecordsetType::Dynaset, 0, {Variant(slag), Variant(urNr), Variant(week)});
    if (rs.eof()) {
        rs.addNew();
        rs.setValue(QStringLiteral("Slag"), Variant(slag));
        rs.setValue(QStringLiteral("Ur nr"), Variant(urNr));
        rs.setValue(QStringLiteral("UgeRef"), Variant(week));
    } else {
        rs.edit();
    }
    rs.setValue(QStringLiteral("Start dato"), dateValue(reading.startDato));
    rs.setValue(QStringLiteral("Start tid"), timeValue(reading.startTid));
    rs.setValue(QStringLiteral("Kontrol dato"), dateValue(reading.kontrolDato));
    rs.setValue(QStringLiteral("Kontrol tid"), timeValue(reading.kontrolTid));
    rs.setValue(QStringLiteral("Udvisen"), timeValue(reading.udviser));
    rs.setValue(QStringLiteral("Fejlgang_OK"), Variant(fejlgangOk));
    rs.setValue(QStringLiteral("Fejlgang/sek"), Variant(rate));
    try {
        rs.update();
    } catch (...) {
        rs.cancelUpdate();
        throw;
    }
}

} // namespace pv::races
