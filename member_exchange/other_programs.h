#pragma once

// The exports of a loft's data to other programs (the members' loft program, an outside loft
// administration, electronic timing systems, another club program) and the pigeon-inventory
// import. The dialog hands over its texts; everything else is here.

#include <QByteArray>
#include <QDate>
#include <QString>
#include <QStringList>

#include <functional>

namespace pv {
class Interaction;
namespace dao {
class Database;
}
} // namespace pv

namespace pv::members {

enum class OtherProgram {
    Qvn,      // the loft-data text for the members' program, SLAG<loft>.TXT
    Vintrosk, // the loft's statistics for an outside loft administration, STAT.TSV
    ElekSys,  // club, loft and active pigeons for electronic timing systems, ELEKSYST.TXT
    DueBest,  // the pigeon inventory, DUER<loft>.TXT
};

// A loft box's text: the loft number before the first " - ", the name after it.
struct LoftText {
    QString number;
    QString name;
};
LoftText splitLoftText(const QString& text);
// The entries of a loft box: "Kodenr - Navn" by loft number.
QStringList loftBoxEntries(dao::Database& db);

// A folder text with "\" appended when it has none; an empty text stays empty.
QString folderText(const QString& text);

// The pigeon-inventory file of a loft: one 117-character line per pigeon, by ring number, in the
// Windows code page; no bytes for a loft without pigeons.
QByteArray duebestandFile(dao::Database& db, const QString& loftName);
// ELEKSYST.TXT: the club and the loft in the OEM code page, the active pigeons with their sex code.
QByteArray elekSystemFile(dao::Database& db, const QString& loftName);
// STAT.TSV: a heading and the rows of the loft's statistics of the season year and its own
// private results the statistics do not cover, Tab-separated, texts in double quotes, numbers
// and dates in the club's regional form.
QByteArray statisticsFile(dao::Database& db, const QString& loftName, int year);

struct ExportHooks {
    std::function<void(bool)> setBusy = [](bool) {};
    // The race calculation of one race: true when its result is up to date; else its error text.
    std::function<bool(dao::Database&, int raceKey, QString* error)> calculate;
};

// "Eksporter": the loft check, the diskette question, the chosen export and its overwrite
// question. Files are written whole or not at all; every outcome is told through `ui`. False when
// the loft box names no loft (the window then puts the focus there).
bool exportForOtherProgram(dao::Database& db, Interaction& ui, OtherProgram which, const QString& loftBoxText,
                           const QString& folderBoxText, const ExportHooks& hooks);

// "Importer": reads the one DUER*.TXT of the folder into the loft, in one transaction; vaccinations
// outside the season of `today` are dropped. Every open loft window reads its pigeons again at the
// end. False when the loft box names no loft.
bool importDuebestand(dao::Database& db, Interaction& ui, const QString& loftBoxText, const QString& folderBoxText,
                      const QDate& today, const std::function<void(bool)>& setBusy = [](bool) {});

} // namespace pv::members
