#pragma once

#include "platform/dao/database.h"
#include "platform/shell/registry.h"
#include "tests/support/program_folder.h"
#include "tests/support/scripted_interaction.h"

#include <QString>

#include <memory>

namespace pv::test {

// A program folder with the report templates and a club database of the current schema holding
// `lofts` lofts (the member fixture) and the club's number and name in its settings row; the
// print kinds are installed for its lifetime.
class PrintFixture {
public:
    explicit PrintFixture(int lofts = 40);
    ~PrintFixture();

    // The week of the fixture's races.
    static constexpr int kWeek = 20;
    // The loft whose name holds quotes (its number is 41).
    static QString quotedLoft();

    // A race week for the race print-outs: loft 41 with quotes in its name; stations 1 "Hamborg",
    // 2 "Bremen" and 3 "Skjult" (hidden), every loft's distance to each; four races of week 20,
    // colour codes 88 (QVN, L, Hamborg), 91 (QVN, M, Bremen), 95 (Sektion, Hamborg) and 97 (Privat,
    // Skjult), keys 1 to 4, computed (Beregn off). Race 88 has seven entries: loft 7 placed 1 and 3
    // and one unplaced, loft 12 placed 2 and one unplaced, loft 41 one unplaced, loft 3 placed 4
    // with a prize. The other races have two placed pigeons each (lofts 7 and 12). Stakes "QVN" and
    // "Sektion" (A1 5, A2 10, A3 20, B1 3, P 7, E 8, Z 2, R 1 kroner, loft game 50); race 88 has fees of
    // 250, 150, 505 and 1000 øre (Gebyr, Tillæg_Due, Tillæg_Fast, GebyrSlag); pigeon 123-25-0701 has
    // Sektion A 2, Gruppe A 1, Pulje and came from a timing system; 123-25-0702 Sektion B 1, Elite,
    // sport pigeon; loft 7 plays loft game S in race 88.
    void addRaceWeek();
    // Clock 1's data of the week for lofts 7, 12 and 3, whose pigeons have arrivals, so a race
    // marked for recalculation computes again.
    void addClocks();
    // One entry; `placing` 0 is unplaced; `loftPlacing` is the loft's placing (SlagPlac). A ring ending
    // in an odd digit is a cock ("A"), in an even one a hen ("U").
    void addEntry(int race, const QString& ring, const QString& loft, int placing, int loftRank, double speed,
                  double points, double prize, int clubTotal, int loftPlacing = 0);
    // The name of loft `kodenr` of the fixture.
    QString loftName(int kodenr);

    shell::ScopedRegistry installed;
    ProgramFolder folder;
    dao::Database db;
};

} // namespace pv::test
