#pragma once

#include "lofts/loft_register.h"
#include "platform/value/variant.h"

#include <QDate>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace pv::dao {
class Database;
}

namespace pv::lofts {

// The vaccination and ownership checks of a loft's pigeons: the vaccination season, the date
// boxes and cells as typed, the row checks, and the stamping and deleting that write many
// pigeons at once.

// The two check tabs: vaccination (dates within the season, the active mark) and ownership of
// foreign pigeons.
enum class CheckKind { Vaccination, Ownership };

// The vaccination season around `today`: 1 November to 31 October.
struct Season {
    QDate first;
    QDate last;
};
Season vaccinationSeason(const QDate& today);

// The rewrite of a date box or cell after a change: the text it becomes (nothing: unchanged),
// and whether the date is complete so that the focus moves on. `box` allows the eight-digit
// form, which the grid cells do not have.
struct DateTyping {
    std::optional<QString> text;
    bool complete = false;
};
DateTyping dateTyping(const QString& text, const QDate& today, CheckKind kind, bool box);

// The date of a box "DD-MM-YY", or nothing when the text is no such date (31-02-25).
std::optional<QDate> boxDate(const QString& text);
// The check of a date box as it is left: nothing when it passes (empty included), else the
// message, which names the box's form or the season and Esc, the way back to its last date.
std::optional<QString> dateBoxRefusal(const QString& text, const QDate& today, CheckKind kind);
// The check of a date cell: nothing when it passes (empty included), else the message.
std::optional<QString> dateCellRefusal(const Variant& value, const QDate& today, CheckKind kind);

// The row checks before a pigeon's row is saved, the first failing one winning.
struct VaccinationRow {
    Variant date1, controller1, date2, controller2, aktiv;
};
std::optional<QString> vaccinationRowRefusal(const VaccinationRow& row);
std::optional<QString> ownershipRowRefusal(const Variant& date, const Variant& controller);

// The message when exactly one of the two boxes is empty at a header Ctrl-click.
QString boxesRefusal(CheckKind kind);

// The pigeons a check grid shows: its record source and the rings of its rows. The commands on
// "the rows the grid shows" act on exactly those: a pigeon another program added since the grid
// was read is not among them, and a shown one that went (or no longer meets the source) is
// passed over and returned, for the window to tell.
struct ShownPigeons {
    RecordSource source;
    QStringList rings;
};

// The window's words for shown pigeons that went meanwhile and were passed over.
QString passedOverText(const QStringList& gone);

// The header Ctrl-clicks: every pigeon of `shown` written in one transaction; the rings that went
// are returned. `date` is the date box's date or nothing when the box is empty.
// Vaccination "Dato"/"Kontrollant": the first vaccination := the boxes (passing over a pigeon
// whose second date equals the date), or removed when the date box is empty; no date left
// means not active.
QStringList stampVaccination(dao::Database& db, const ShownPigeons& shown, const std::optional<QDate>& date,
                      const QString& controller);
// Vaccination "Aktiv": a pigeon with a vaccination date becomes active; one without gets the
// boxes' vaccination and becomes active when both boxes hold text.
QStringList stampActive(dao::Database& db, const ShownPigeons& shown, const std::optional<QDate>& date,
                 const QString& controller);
// Ownership "Dato"/"Kontrollant": the check := the boxes, or removed when the date box is empty.
QStringList stampOwnership(dao::Database& db, const ShownPigeons& shown, const std::optional<QDate>& date,
                    const QString& controller);

// The shown pigeons of loft `slagnavn` without a first vaccination: those entered in a race
// (with their entries, race and ring) and the others.
struct NotVaccinated {
    QStringList entered;
    QStringList others;
    QList<QPair<int, QString>> entries;
    QStringList gone; // shown pigeons that went meanwhile
};
NotVaccinated notVaccinated(dao::Database& db, const ShownPigeons& shown, const QString& slagnavn);
// Deletes them in one transaction: the others always; with `withEntries` also the entered ones
// with their race entries, every race that lost an entry handed to `markRace`.
void deleteNotVaccinated(dao::Database& db, const NotVaccinated& pigeons, bool withEntries,
                         const std::function<void(int race)>& markRace);

} // namespace pv::lofts
