/*
 * Decides what the race dialog's grids, lists and boxes do next, from plain values and without
 * touching a database or a window. The grid rules come in pairs: one says where Enter leads, the
 * other whether a typed text is replaced or followed by a key. A replacement carries no key,
 * because it counts as a change itself and comes back through the same rule, which then sends the
 * key. Refusals are returned as texts, and an empty optional means there is nothing to object to
 * or to alter. No state is kept between calls.
 */
#include "races/race_tab_rules.h"

#include "platform/value/conversions.h"
#include "platform/value/format.h"
#include "races/clocks.h"
#include "races/race_dialog_data.h"
#include "races/release.h"

#include <algorithm>

namespace pv::races {

namespace {

// True for an empty text as well, so the caller checks the length first.
bool allDigits(const QString& t)
{
    return std::all_of(t.begin(), t.end(), [](QChar c) { return c.isDigit(); });
}

// Turns the result of a clock typing rule into a cell step. A text the rule has altered is put
// back without a key; the key goes out once the rule leaves the text as it is and asks to move on.
CellTyping follow(const TypedText& typed, const QString& text, FollowKey key)
{
    if (typed.text != text)
        return {typed.text, FollowKey::None};
    return {std::nullopt, typed.moveOn ? key : FollowKey::None};
}

} // namespace

// Only text is held to the range 1 to 53: "54" gives 0, but a number is taken as it is, with its
// decimals cut off. A value that is neither text nor number gives 0.
int raceWeekNumber(const Variant& week)
{
    if (week.isText())
        return parseWeek(week.rawText().trimmed()).value_or(0);
    if (!week.isNumber())
        return 0;
    return static_cast<int>(week.numberValue());
}

// ---- Entries -------------------------------------------------------------------------------------

GridStep entryGridEnter(int column)
{
    using namespace entry_grid;
    // Column 11 leads to 12; from Forening (12) or beyond, the row is written and the next one
    // starts at Ring.
    if (column < Forening)
        return {false, column + 1};
    return {true, Ring};
}

int entryColumnAfterMove(int column, int lastColumn, bool locked)
{
    using namespace entry_grid;
    if (column == lastColumn || column < Sport || column > Markering || !locked)
        return column;
    // Going right from 1 into a locked 2 lands on 3; going left from 12 into a locked 11 lands on
    // 10. One call crosses one column.
    return column > lastColumn ? column + 1 : column - 1;
}

CellTyping entryCellTyping(int column, const QString& text)
{
    using namespace entry_grid;
    if (column < Sport || column > Markering)
        return {};
    const QString t = text.trimmed();
    // "XA" becomes "A", which comes back as a single character and then moves down. An emptied
    // cell moves down too.
    if (t.size() > 1)
        return {t.right(1), FollowKey::None};
    return {std::nullopt, FollowKey::Down};
}

std::optional<MarkRefusal> markQuotaRefusal(int column, std::optional<int> limit, int othersMarked)
{
    using namespace entry_grid;
    struct Texts {
        const char *missing, *tooMany, *tooManyTitle;
    };
    static const Texts sport{"Der er ikke udfyldt antal sportsduer under 'Indskud, præmier og markeringer'",
                             "Der er registreret for mange sportsduer", "Fejl: for mange sportsduer markeret"};
    static const Texts dm{"Der er ikke udfyldt antal DM-duer under 'Indskud, præmier og markeringer'",
                          "Der er registreret for mange DM-duer.", "Fejl: for mange DM-duer markeret"};
    static const Texts marking{"", "Der er registreret for mange duermarkeringer", "Fejl: for mange duemarkeringer"};
    const Texts* texts = column == Sport ? &sport : column == DM ? &dm : column == Markering ? &marking : nullptr;
    if (!texts)
        return std::nullopt;
    // The missing limit must be handled before the comparison below, which reads its value.
    if (!limit)
        return MarkRefusal{QString::fromUtf8(texts->missing), QStringLiteral("Manglende indtastning"), true};
    // The pigeon being marked is not in othersMarked: with a limit of 3, two others let the mark
    // through and three refuse it.
    if (othersMarked >= *limit)
        return MarkRefusal{QString::fromUtf8(texts->tooMany), QString::fromUtf8(texts->tooManyTitle), false};
    return std::nullopt;
}

std::optional<StakeNeed> entryStakeNeed(int column, const QString& text)
{
    using namespace entry_grid;
    if (text.isEmpty())
        return std::nullopt;
    if (column >= SekA && column <= GrpB) {
        // The text of the cell becomes part of the field name: "2" in SekA or GrpA asks for
        // A_Klasse2, in SekB or GrpB for B_Klasse2.
        const QString game = column == SekA || column == GrpA ? QStringLiteral("A") : QStringLiteral("B");
        return StakeNeed{QStringLiteral("%1_Klasse%2").arg(game, text), false,
                         QStringLiteral("Indtast først en værdi i %1-Spil, under 'Indskud, præmier og markeringer'")
                             .arg(game)};
    }
    // Outside the class columns only a capital "X" can need a stake; Sport, DM and Markering need
    // none and fall to the default below.
    if (text != QLatin1String("X"))
        return std::nullopt;
    switch (column) {
    case Pulje:
        return StakeNeed{QStringLiteral("KL_P"), false,
                         QStringLiteral("Der er ikke markeret P-Spil, under 'Indskud, præmier og markeringer'")};
    case Elite:
        return StakeNeed{QStringLiteral("KL_E"), true,
                         QStringLiteral("Der er ikke markeret E-Spil, under 'Indskud, præmier og markeringer'")};
    case Zone:
        return StakeNeed{QStringLiteral("KL_Z"), false,
                         QStringLiteral("Der er ikke markeret Zone-spil, under 'Indskud, præmier og markeringer'")};
    default:
        return std::nullopt;
    }
}

bool stakeMissing(const StakeNeed& need, const Variant& stake)
{
    if (stake.isNull())
        return true;
    // A stake of 0 is enough for Elite, whose need is presence, but counts as missing for Pulje,
    // Zone and the classes.
    return !need.presence && stake.numberValue() == 0;
}

QString stakeRegistry(const QString& regi)
{
    // A private race's classes and games are checked against the section's stakes.
    return regi == QLatin1String("Qvn") ? QStringLiteral("Qvn") : QStringLiteral("Sektion");
}

// ---- Clocks --------------------------------------------------------------------------------------

bool clock_grid::isDate(int column)
{
    return column == StartDato || column == KontrolDato;
}

bool clock_grid::isTime(int column)
{
    return column == StartTid || column == KontrolTid || column == Udviser;
}

GridStep clockGridEnter(int column)
{
    using namespace clock_grid;
    // The new row starts at Slag, not at column 0, which holds the key.
    if (column < Udviser)
        return {false, column + 1};
    return {true, Slag};
}

CellTyping clockCellTyping(int column, const QString& text)
{
    if (clock_grid::isDate(column))
        return follow(clockDateTyping(text), text, FollowKey::Enter);
    if (clock_grid::isTime(column))
        return follow(clockTimeTyping(text), text, FollowKey::Enter);
    return {};
}

QString clockCellText(const Variant& value, bool date)
{
    if (value.isNull() || value.isEmpty())
        return {};
    // In these formats "nn" is the minutes, as "mm" is the month; the backslashes keep the hyphens
    // literal.
    if (value.isDate())
        return FormatS(value, date ? QStringLiteral("dd\\-mm\\-yy") : QStringLiteral("hh:nn:ss"));
    return CStr(value);
}

// 3725 gives "01:02:05". Hours do not wrap at a day: 90000 gives "25:00:00".
QString clockTimeText(int seconds)
{
    return QStringLiteral("%1:%2:%3")
        .arg(seconds / 3600, 2, 10, QLatin1Char('0'))
        .arg(seconds / 60 % 60, 2, 10, QLatin1Char('0'))
        .arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

QString loftNameOfSlagId(const QString& slagId)
{
    // Only the first separator splits: "005 - Hansen - Nord" gives "Hansen - Nord".
    const qsizetype at = slagId.indexOf(QStringLiteral(" - "));
    return at < 0 ? slagId : slagId.mid(at + 3);
}

std::optional<MissingDefault> missingClockDefault(const QStringList& boxes)
{
    static const char* const messages[] = {"Angiv startdato.", "Angiv starttid.", "Angiv kontroldato.",
                                           "Angiv kontroltid."};
    for (int i = 0; i < 4; ++i) {
        // A list shorter than four counts as having empty boxes at its end; the size test comes
        // first to keep the index in range.
        if (i >= boxes.size() || boxes[i].isEmpty())
            return MissingDefault{i, QString::fromUtf8(messages[i])};
    }
    return std::nullopt;
}

// ---- Arrivals ------------------------------------------------------------------------------------

GridStep arrivalGridEnter(int column, bool lastRow)
{
    using namespace arrival_grid;
    // Must come before the general step below, which also leads from Hjemkomst to Doegn but does
    // not write the row.
    if (column == Hjemkomst && lastRow)
        return {true, Doegn};
    // Ring jumps straight to the arrival, over the columns between them.
    if (column == Ring)
        return {false, Hjemkomst};
    if (column <= Ur)
        return {false, column + 1};
    if (column == Speed)
        return {false, Korrigeret};
    return {true, Ring};
}

CellTyping arrivalCellTyping(int column, const QString& text)
{
    using namespace arrival_grid;
    switch (column) {
    case Hjemkomst:
        // "143005" becomes "14:30:05"; that text comes back with eight characters and meets the
        // next test, which moves down.
        if (text.size() == 6 && allDigits(text))
            return {text.left(2) + QLatin1Char(':') + text.mid(2, 2) + QLatin1Char(':') + text.right(2), FollowKey::None};
        if (text.size() == 8 && text[2] == QLatin1Char(':') && text[5] == QLatin1Char(':'))
            return {std::nullopt, FollowKey::Down};
        return {};
    case Ur:
        return {std::nullopt, text.size() == 2 ? FollowKey::Enter : FollowKey::None};
    case Doegn:
        return {std::nullopt, text.size() == 1 ? FollowKey::Enter : FollowKey::None};
    default:
        return {};
    }
}

// ---- Lists ---------------------------------------------------------------------------------------

int rowAtOrAfter(const QStringList& items, const QString& remembered, int tail)
{
    // Keys are compared as text, so the items must be in ascending order of the key, and numbers
    // need equal length: "10" sorts before "9".
    auto key = [tail](const QString& s) { return tail < 0 ? s : s.right(tail); };
    const QString wanted = key(remembered);
    for (int i = 0; i < items.size(); ++i)
        if (key(items[i]) >= wanted)
            return i;
    // An empty list gives -1 here.
    return static_cast<int>(items.size()) - 1;
}

std::optional<QString> typedLoftNumber(const QString& typed, QChar c)
{
    // An empty text, unlike nothing, tells the caller that the key was handled.
    if (c == QChar(27))
        return QString();
    if (c < QLatin1Char('0') || c > QLatin1Char('9'))
        return std::nullopt;
    return typed + c;
}

// ---- Forfald -------------------------------------------------------------------------------------

ForfaldScroll forfaldScroll(int lofts)
{
    // 15 lofts give a maximum of 4, where the 11 boxes stand for positions 4 to 14.
    if (lofts > kForfaldBoxes)
        return {ForfaldScroll::Shown::Scrolling, lofts - kForfaldBoxes};
    if (lofts > 0)
        return {ForfaldScroll::Shown::Hidden, 0};
    return {};
}

std::optional<int> forfaldLoftOf(int scroll, int box, int lofts)
{
    const int at = scroll + box;
    if (at < 0 || at >= lofts)
        return std::nullopt;
    return at;
}

// ---- The race's boxes ----------------------------------------------------------------------------

std::optional<QString> feeLeft(const QString& text)
{
    // Nothing means the text stays; blanks are not an empty text.
    if (!text.isEmpty())
        return std::nullopt;
    return QStringLiteral("0");
}

BoxLeave leaveRaceDate(RaceDate which, const QString& typed, const QString& old, int week)
{
    const std::optional<CheckedDate> checked = checkRaceDate(typed);
    if (!checked) {
        const char* message = which == RaceDate::Release    ? kReleaseDateMessage
                              : which == RaceDate::Delivery ? kDeliveryDateMessage
                                                            : kStipulatedDateMessage;
        return {old, QString::fromUtf8(message), false};
    }
    // The window is tested only for a valid date, so a text accepted without one passes.
    if (which == RaceDate::Release && checked->date.isValid()
        && !inWeekWindow(checked->date, week, WeekWindow::Release))
        return {old, weekWindowMessage(week, WeekWindow::Release), false};
    // The checked form is compared, not the typed one, so the same date written differently is no
    // change if it comes out as the old text.
    return {checked->text, std::nullopt, checked->text != old};
}

BoxLeave leaveReleaseTime(const QString& typed, const QString& old)
{
    const std::optional<QString> checked = checkReleaseTime(typed);
    if (!checked)
        return {old, QString::fromUtf8(kReleaseTimeMessage), false};
    return {*checked, std::nullopt, *checked != old};
}

} // namespace pv::races
