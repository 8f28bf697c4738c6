/*
 * Builds the club the census opens its windows on. The constructor only prepares the program's
 * folder; a derived fixture starts the program and then calls fillClub, whose inserts go from
 * lofts and races to the rows that refer to them. Race and championship numbers are counters, so
 * later statements look them up in their tables instead of writing them out. settle lets the
 * program finish its pending work before a test looks at its windows.
 */
#pragma once

#include "tests/program/person.h"
#include "tests/program/whole_program.h"

#include <QMdiSubWindow>

namespace pv::test {

// The whole program on a club whose every window has rows to show: three lofts with pigeons,
// ring series and vaccinations; this week's private race, released, with entries, an arrival,
// clocks, prize lines and a loft game, and a second race beside it; a championship with both
// races and two lofts enrolled; the stakes' prize templates.
class CensusClub : public WholeProgram {
protected:
    CensusClub()
    {
        folder.write(QStringLiteral("CONFIG.INI"), "[Generelt]\r\nLand=DK\r\n");
        installProgram();
    }

    static void settle()
    {
        // processEvents alone can leave objects given to deleteLater alive, so deferred deletions
        // are sent first, for every object; the second call then handles what they caused.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QApplication::processEvents();
    }

    void fillClub()
    {
        // Comes first, since the UPDATE below has no WHERE and touches only the lofts already
        // there.
        smallClub(3);
        exec("UPDATE Slag SET Adreese = 'Duevej 1', Postnummer = '6200', [By] = 'Aabenraa'");
        exec("INSERT INTO Nattid (Uge, Start, Slut, Total) VALUES (20, 2200, 400, 360)");
        exec("INSERT INTO Indskud (Regi, A_Klasse1, B_Klasse1, KL_P, Slagspil) VALUES ('Privat', 5, 3, 7, 50)");
        exec("INSERT INTO Kapflyvninger (Uge, Farvekode, Regi, Station, SlipDato, SlipTid, Slagspil_S) "
             "VALUES (20, '81 - Privat', 'Privat', '001', #2026-05-16#, #08:00:00#, True)");
        // Without SlipDato and SlipTid, and passed over by the statements that ask for '81 -
        // Privat', this race gets no other rows here than its Kontantpræmier.
        exec("INSERT INTO Kapflyvninger (Uge, Farvekode, Regi, Station) VALUES (20, '82 - Privat', 'Privat', '001')");
        // The position gives the number too: SlagRef holds the name in Duebestand but loft + 1 in
        // Slagspil, so the order here must match the lofts' numbers.
        const char* const lofts[] = {"Jens Hansen", "Karl Jensen", "Ole Madsen"};
        for (int loft = 0; loft < 3; ++loft) {
            // Ring numbers are loft * 10 + n, padded to four digits: loft 1 and n 2 give
            // 217-26-0012. Each loft thus has its own ten, and n must stay below 10.
            for (int n = 1; n <= 3; ++n)
                exec(QString::fromUtf8("INSERT INTO Duebestand ([Ring nummer], SlagRef, Køn, Aktiv, Lnr, VaccDato1, "
                                       "VaccKontrollant1) VALUES ('217-26-%1', '%2', 'H', 'X', %3, #2026-03-01#, 'Bo')")
                         .arg(loft * 10 + n, 4, 10, QLatin1Char('0'))
                         .arg(QString::fromUtf8(lofts[loft]))
                         .arg(loft * 10 + n));
            exec(QString::fromUtf8("INSERT INTO Fodringsserier (SlagRef, År, Fra, Til) VALUES ('%1', '26', '%2', '%3')")
                     .arg(QString::fromUtf8(lofts[loft]))
                     .arg(loft * 10 + 1, 4, 10, QLatin1Char('0'))
                     .arg(loft * 10 + 9, 4, 10, QLatin1Char('0')));
            exec(QStringLiteral("INSERT INTO Uroplysninger (Slag, [Ur nr], UgeRef, [Start dato], [Start tid]) "
                                "VALUES ('%1', '01', 20, #2026-05-15#, #20:00:00#)")
                     .arg(QString::fromUtf8(lofts[loft])));
            // Two pigeons of each loft entered in the first race, the first of them arrived.
            for (int n = 1; n <= 2; ++n)
                exec(QString::fromUtf8("INSERT INTO Deltagere ([Ring nummer], KapflyvningREF, Uge, SlagRef, Køn, Lnr, "
                                       "[Ur nr], Døgn, Hjemkomst) SELECT '217-26-%1', RecordCounter, 20, '%2', 'H', %3, "
                                       "'01', %4, %5 FROM Kapflyvninger WHERE Farvekode = '81 - Privat'")
                         .arg(loft * 10 + n, 4, 10, QLatin1Char('0'))
                         .arg(QString::fromUtf8(lofts[loft]))
                         .arg(loft * 10 + n)
                         .arg(n == 1 ? QStringLiteral("1") : QStringLiteral("Null"))
                         .arg(n == 1 ? QStringLiteral("#11:%1:00#").arg(10 + loft) : QStringLiteral("Null")));
            exec(QStringLiteral("INSERT INTO Slagspil (KapRef, SlagRef) SELECT RecordCounter, %1 FROM Kapflyvninger "
                                "WHERE Farvekode = '81 - Privat'")
                     .arg(loft + 1));
        }
        for (int row = 1; row <= 3; ++row) {
            // No WHERE, so each pass adds a row to both races, six in all; the Antal values are 2,
            // 4 and 6.
            exec(QString::fromUtf8("INSERT INTO Kontantpræmier (KapRef, Række, Antal, Værdi, UdbetalesIkke) SELECT "
                                   "RecordCounter, %1, %2, 50, False FROM Kapflyvninger")
                     .arg(row)
                     .arg(row * 2));
            exec(QString::fromUtf8("INSERT INTO Slagpræmier (KapRef, Række, Antal, Værdi, UdbetalesIkke) SELECT "
                                   "RecordCounter, %1, 1, 100, False FROM Kapflyvninger WHERE Farvekode = '81 - Privat'")
                     .arg(row));
            exec(QString::fromUtf8("INSERT INTO KontantpræmieInit (Række, Antal, Værdi, UdbetalesIkke) "
                                   "VALUES (%1, %2, 40, False)")
                     .arg(row)
                     .arg(row));
            exec(QString::fromUtf8("INSERT INTO SlagpræmieInit (Række, Antal, Værdi, UdbetalesIkke) "
                                   "VALUES (%1, 1, 80, False)")
                     .arg(row));
        }
        exec("INSERT INTO Mesterskaber (Kode, Tittel, Type) VALUES ('KM', 'Klubmesterskab', 'Point')");
        // Joins the two tables without a condition between them: one race times one championship
        // gives one row, and a second championship would give two.
        exec("INSERT INTO Mesterskabsdeltagere (Recordcounter, MesterskabsREF, Uge, Farvekode, Regi, Station) "
             "SELECT Kapflyvninger.RecordCounter, Mesterskaber.Recordcounter, 20, Farvekode, Regi, Station "
             "FROM Kapflyvninger, Mesterskaber WHERE Farvekode = '81 - Privat'");
        exec("INSERT INTO MesterskaberSlag (Mesterskab, Slag) SELECT Recordcounter, 1 FROM Mesterskaber");
        // Loft 3 is left out, so that the list of lofts not enrolled has a row as well.
        exec("INSERT INTO MesterskaberSlag (Mesterskab, Slag) SELECT Recordcounter, 2 FROM Mesterskaber");
        exec("INSERT INTO MesterskaberDuer (Mesterskab, Ringnummer) SELECT Recordcounter, '217-26-0001' FROM Mesterskaber");
    }

    // The active child window of the main window, once the program has settled.
    QWidget* activeWindow()
    {
        // Settled first, or a window just closed could still be found as the active one.
        settle();
        return activeChild();
    }
};

} // namespace pv::test
