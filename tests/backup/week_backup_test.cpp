/*
 * Saves one week from club A to a backup file and merges it into club B, two real databases whose
 * keys for the same race differ. The backup holds copies of the six week tables, and the restore
 * pairs races by week and colour, then rewrites the references in the other tables to the
 * receiving club's keys. A run reports through the scripted message boxes, so the tests read both
 * the return value and the texts. Failures are judged by what stays the same: the rows of club B,
 * the bytes of the club file, and an older backup in the folder.
 */
#include "backup/week_backup.h"

#include "platform/dao/dao_error.h"
#include "platform/files/disk_full.h"
#include "platform/shell/busy.h"
#include "platform/value/conversions.h"
#include "tests/support/club_database.h"
#include "tests/support/disk_faults.h"
#include "tests/support/program_folder.h"
#include "tests/support/row_text.h"
#include "tests/support/scripted_interaction.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <functional>
#include <tuple>

#include <gtest/gtest.h>

namespace pv::backup {
namespace {

using dao::Database;
using dao::Workspace;

// Every row of the six week tables, for "nothing changed".
QStringList dump(Database& db)
{
    QStringList all;
    // The table's name goes in front of its rows, so a row cannot move between tables unnoticed.
    // Sorting by the first three columns keeps two dumps comparable whatever order the rows are
    // stored in.
    for (const QString& t : weekTables())
        all << t << test::joinedRows(db, QStringLiteral("SELECT * FROM [%1] ORDER BY 1, 2, 3").arg(t));
    return all;
}

// The double quote must survive every criterion and statement built with the name; one of the ring
// numbers below holds a single quote for the same reason.
const QString kLoft = QStringLiteral("O\"Brien");
const QString kRing = QStringLiteral("012-24-08'6");

// Club A holds week 7 (races 812 "9101" and 813 "9102") and week 8 (race 900); club B numbers
// the race of week 7 "9101" as 3 and holds one entry of its own.
class WeekBackup : public ::testing::Test {
protected:
    WeekBackup()
    {
        QDir(folder.path()).mkdir(QStringLiteral("BK"));
        bk = folder.path() + QStringLiteral("/BK");
        auto& a = clubA;
        // The keys are given outright instead of left to the counter, so the tests can follow 812,
        // 813 and 900 by number. The empty Ærespræmier later shows that an empty text is kept as
        // such.
        for (auto [key, week, colour] : {std::tuple{812, 7, "9101"}, {813, 7, "9102"}, {900, 8, "9101"}})
            a.exec(QStringLiteral("INSERT INTO Kapflyvninger (RecordCounter, Uge, Farvekode, Regi, Station, Ærespræmier) "
                                  "VALUES (?, ?, ?, 'Qvn', '101', '')"),
                   {Variant(key), Variant(week), Variant(colour)});
        a.exec(QStringLiteral("INSERT INTO Uroplysninger (Slag, [Ur nr], UgeRef, Fejlgang_OK) VALUES (?, '01', 7, True)"), {Variant(kLoft)});
        // A clock row of week 8, which the backup of week 7 must leave out.
        a.exec(QStringLiteral("INSERT INTO Uroplysninger (Slag, [Ur nr], UgeRef) VALUES ('Hansen', '02', 8)"));
        // The statement writes Uge 7 on all four entries, also on the one of race 900, which
        // belongs to week 8. That entry must not be saved, so entries have to be chosen by their
        // race and not by their own week.
        for (auto [ring, race, place] : {std::tuple{"012-24-0815", 812, 1}, {"012-24-08'6", 812, 2}, {"012-24-0900", 813, 1}, {"012-24-0815", 900, 3}})
            a.exec(QStringLiteral("INSERT INTO Deltagere ([Ring nummer], KapflyvningREF, Uge, SlagRef, Placering, Tid) VALUES (?, ?, 7, ?, ?, '01:02:03')"),
                   {Variant(ring), Variant(race), Variant(kLoft), Variant(place)});
        for (const char* t : {"Kontantpræmier", "Slagpræmier"})
            a.exec(QStringLiteral("INSERT INTO %1 (KapRef, Række, Antal, Værdi) VALUES (812, 1, 3, 25)").arg(QString::fromUtf8(t)));
        // Club B has no row for loft 7 and has one for loft 8, so the pair tests both the
        // insertion and the match.
        a.exec(QStringLiteral("INSERT INTO Slagspil (KapRef, SlagRef, Slagspil_S) VALUES (812, 7, True)"));
        a.exec(QStringLiteral("INSERT INTO Slagspil (KapRef, SlagRef, Slagspil_S) VALUES (812, 8, True)"));

        auto& b = clubB;
        // Key 3 is the same race as 812 in club A, week 7 and colour 9101, under another number.
        // Key 1 has the same colour in week 6 and must not be paired.
        for (auto [key, week, colour] : {std::tuple{1, 6, "9101"}, {3, 7, "9101"}})
            b.exec(QStringLiteral("INSERT INTO Kapflyvninger (RecordCounter, Uge, Farvekode, Regi) VALUES (?, ?, ?, 'Qvn')"),
                   {Variant(key), Variant(week), Variant(colour)});
        // The same ring in the same race as an entry in the backup: its placing 9 and time
        // "gammel" are there to be overwritten.
        b.exec(QStringLiteral("INSERT INTO Deltagere ([Ring nummer], KapflyvningREF, Uge, SlagRef, Placering, Tid) VALUES ('012-24-0815', 3, 7, 'x', 9, 'gammel')"));
        // Not in the backup, so the merge must leave it as it is.
        b.exec(QStringLiteral("INSERT INTO Deltagere ([Ring nummer], KapflyvningREF, Uge, SlagRef) VALUES ('012-24-0999', 3, 7, 'Egen')"));
        // Differs from club A's True, which tells whether the merge overwrites the club's own
        // flag.
        b.exec(QStringLiteral("INSERT INTO Slagspil (KapRef, SlagRef, Slagspil_S) VALUES (3, 8, False)"));
    }

    QString file(const QString& name) const { return bk + QLatin1Char('/') + name; }
    // Each run ends with one OK box (done or failed); an overwrite question is queued by the test.
    bool save(const QString& week = QStringLiteral("7"), const QString& folder = {})
    {
        ui.setNextAnswer(Answer::Ok);
        return weekBackup(clubA.db, ui, folder.isEmpty() ? bk : folder, week);
    }
    // A failed restore shows one OK box; a merged one shows nothing.
    bool restore(const QString& week = QStringLiteral("7"))
    {
        // The count before the run shows afterwards whether any box appeared, even when earlier
        // calls are still recorded.
        const qsizetype asked = ui.calls().size();
        ui.setNextAnswer(Answer::Ok);
        const bool merged = restorer.run(clubB.db, ui, bk + QLatin1Char('\\'), week);
        if (merged) {
            EXPECT_EQ(ui.calls().size(), asked) << ui.texts().join(QLatin1Char('\n')).toStdString();
            // A merge asks nothing, so the queued OK was not used; the script is cleared before
            // the next run.
            ui.clear();
        }
        return merged;
    }
    // Changes the backup file of week 7 with a statement of our engine.
    void alterBackup(const std::function<void(Database&)>& change)
    {
        Database d = Workspace::defaultWorkspace().openDatabase(file(QStringLiteral("BACKUP7.MDB")));
        change(d);
        // Closed here so that the change is in the file before the restore opens it.
        d.close();
    }

    test::ProgramFolder program;
    QTemporaryDir folder;
    QString bk;
    test::ClubDatabase clubA;
    test::ClubDatabase clubB;
    test::ScriptedInteraction ui;
    // Keeps the pairs of race keys from its run, so GetKapRef can be asked after the merge.
    WeekRestore restorer;
};

TEST_F(WeekBackup, RoundTripMergesTheWeekUnderTheClubsOwnRaceKeys)
{
    ASSERT_TRUE(save());
    EXPECT_EQ(ui.texts(), QStringList{QStringLiteral("Backup-kopiering færdig.")});
    EXPECT_EQ(ui.last().title, QStringLiteral("Info"));
    // Hidden files are listed too, so that a file written aside and left behind would be seen.
    EXPECT_EQ(QDir(bk).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("BACKUP7.MDB")});
    {
        Database d = Workspace::defaultWorkspace().openDatabase(file(QStringLiteral("BACKUP7.MDB")));
        EXPECT_EQ(d.tableDefNames().size(), 6);
        EXPECT_EQ(test::joinedRows(d, QStringLiteral("SELECT RecordCounter FROM Kapflyvninger ORDER BY 1")), (QStringList{"812", "813"}));
        // Ring 012-24-0815 also flew in race 900, but only its entry for 812 is here.
        EXPECT_EQ(test::joinedRows(d, QStringLiteral("SELECT KapflyvningREF, [Ring nummer] FROM Deltagere ORDER BY 2, 1")),
                  (QStringList{"812|012-24-08'6", "812|012-24-0815", "813|012-24-0900"}));
        // Race 813 has no rows in these tables, so 812 is the only reference to find.
        for (const char* t : {"KontantPræmier", "SlagPræmier", "Slagspil"})
            EXPECT_EQ(test::joinedRows(d, QStringLiteral("SELECT DISTINCT KapRef FROM %1").arg(QString::fromUtf8(t))), QStringList{"812"}) << t;
        EXPECT_EQ(test::joinedRows(d, QStringLiteral("SELECT Slag, UgeRef FROM Uroplysninger")), QStringList{kLoft + "|7"});
        d.close();
    }

    ui.clear();
    ASSERT_TRUE(restore());
    EXPECT_EQ(shell::busyCount(), 0);
    // 812 pairs with the club's 3; 813 has no match and becomes a new race.
    const QStringList races = test::joinedRows(clubB.db, QStringLiteral("SELECT RecordCounter, Uge, Farvekode, Station FROM Kapflyvninger ORDER BY 1"));
    ASSERT_EQ(races.size(), 3);
    // Week 6 is untouched, its Station still NULL, while race 3 keeps its key and takes Station
    // 101 from 812.
    EXPECT_EQ(races.mid(0, 2), (QStringList{"1|6|9101|NULL", "3|7|9101|101"}));
    // The counter of club B picks this key, so it is read from the row and not assumed.
    const QString newKey = races.at(2).section(QLatin1Char('|'), 0, 0);
    EXPECT_EQ(races.at(2).section(QLatin1Char('|'), 1), QStringLiteral("7|9102|101"));
    EXPECT_EQ(CStr(restorer.GetKapRef(Variant(812))), QStringLiteral("3"));
    EXPECT_EQ(CStr(restorer.GetKapRef(Variant(813))), newKey);
    // Race 900 was not in the backup, so it has no pair and the answer is Null.
    EXPECT_TRUE(restorer.GetKapRef(Variant(900)).isNull());

    // Traced by ring: 0815 goes from placing 9 to 1 and gets the saved time, 08'6 is new under
    // race 3, 0999 stays without placing, and 0900 follows race 813 to its new key.
    const QStringList expectedEntries = {"3|012-24-08'6|" + kLoft + "|2|01:02:03", "3|012-24-0815|" + kLoft + "|1|01:02:03",
                                         "3|012-24-0999|Egen|NULL|NULL", newKey + "|012-24-0900|" + kLoft + "|1|01:02:03"};
    const QString entrySql = QStringLiteral("SELECT KapflyvningREF, [Ring nummer], SlagRef, Placering, Tid FROM Deltagere ORDER BY KapflyvningREF, [Ring nummer]");
    EXPECT_EQ(test::joinedRows(clubB.db, entrySql), expectedEntries);
    EXPECT_EQ(test::joinedRows(clubB.db, QStringLiteral("SELECT Slag, [Ur nr], UgeRef, Fejlgang_OK FROM Uroplysninger")), QStringList{kLoft + "|01|7|True"});
    // The reference 812 is rewritten to 3, and the other values arrive unchanged.
    for (const char* t : {"Kontantpræmier", "Slagpræmier"})
        EXPECT_EQ(test::joinedRows(clubB.db, QStringLiteral("SELECT KapRef, Række, Antal, Værdi FROM %1").arg(QString::fromUtf8(t))), QStringList{"3|1|3|25"}) << t;
    // The loft game's existing row keeps the club's flags; the new one takes the table's defaults.
    const QString gameSql = QStringLiteral("SELECT KapRef, SlagRef, Slagspil_S FROM Slagspil ORDER BY SlagRef");
    const QStringList game = test::joinedRows(clubB.db, gameSql);
    ASSERT_EQ(game.size(), 2);
    EXPECT_TRUE(game.at(0).startsWith(QStringLiteral("3|7|"))) << game.at(0).toStdString();
    // The backup says True for loft 7, so anything else shows that the flag was not copied into
    // the new row.
    EXPECT_NE(game.at(0), QStringLiteral("3|7|True"));
    EXPECT_EQ(game.at(1), QStringLiteral("3|8|False"));

    // A second restore finds every row and changes nothing.
    const QStringList once = dump(clubB.db);
    // Running twice must not add a second copy of 813: the race made by the first run is now the
    // match.
    ASSERT_TRUE(restore());
    EXPECT_EQ(dump(clubB.db), once);
}

TEST_F(WeekBackup, TablesAreTheClubsFieldsWithoutKeysAndAcceptEmptyTexts)
{
    ASSERT_TRUE(save());
    Database d = Workspace::defaultWorkspace().openDatabase(file(QStringLiteral("BACKUP7.MDB")));
    EXPECT_EQ(d.tableDefNames().size(), weekTables().size());
    for (const QString& name : weekTables()) {
        const dao::TableDef club = clubA.db.tableDef(name);
        const dao::TableDef copy = d.tableDef(name);
        EXPECT_EQ(copy.name(), name);
        EXPECT_EQ(copy.fieldNames(), club.fieldNames()) << name.toStdString();
        // No index, so no key either: the copy is plain storage, and the rules apply when the rows
        // are merged into a club file.
        EXPECT_TRUE(copy.indexNames().isEmpty()) << name.toStdString();
        for (int i = 0; i < club.fieldCount(); ++i) {
            EXPECT_EQ(copy.field(i).type(), club.field(i).type()) << club.field(i).name().toStdString();
            EXPECT_EQ(copy.field(i).size(), club.field(i).size()) << club.field(i).name().toStdString();
            // A counter field would assign numbers of its own, but the saved RecordCounter must
            // stay 812 for the other tables to refer to.
            EXPECT_FALSE(copy.field(i).isAutoIncrement());
            EXPECT_TRUE(copy.field(i).defaultValue().isEmpty());
            EXPECT_FALSE(copy.field(i).required());
        }
    }
    // One empty string, where a Null would read "NULL": the empty text was stored and not refused
    // or turned into Null.
    EXPECT_EQ(test::joinedRows(d, QStringLiteral("SELECT Ærespræmier FROM Kapflyvninger WHERE RecordCounter = 812")), QStringList{QString()});
    d.close();
}

TEST_F(WeekBackup, OlderLayoutRestoresFieldByName)
{
    ASSERT_TRUE(save());
    alterBackup([](Database& d) {
        // The backup now lacks one field the club has and holds one the club does not know, so
        // copying by position would go wrong.
        d.tableDef(QStringLiteral("Deltagere")).deleteField(QStringLiteral("Tid"));
        dao::TableDef t = d.tableDef(QStringLiteral("Deltagere"));
        t.appendField(t.createField(QStringLiteral("Forsvundet"), dao::FieldType::Text, 5));
    });
    ASSERT_TRUE(restore());
    // The placing comes from the backup, while the time the backup cannot supply keeps the club's
    // old value.
    EXPECT_EQ(test::joinedRows(clubB.db, QStringLiteral("SELECT Placering, Tid FROM Deltagere WHERE [Ring nummer] = '012-24-0815'")),
              QStringList{"1|gammel"});
    // This entry is new to the club, so the missing field has no earlier value to keep.
    EXPECT_EQ(test::joinedRows(clubB.db, QStringLiteral("SELECT Tid FROM Deltagere WHERE [Ring nummer] = '012-24-0900'")), QStringList{"NULL"});
}

TEST_F(WeekBackup, WeekTextNamesTheFileAndMustBeANumber)
{
    ASSERT_TRUE(save(QStringLiteral("07")));
    // The file takes the week as typed, leading zero included, even though 07 and 7 are the same
    // number.
    EXPECT_TRUE(QFile::exists(file(QStringLiteral("BACKUP07.MDB"))));
    EXPECT_FALSE(QFile::exists(file(QStringLiteral("BACKUP7.MDB"))));
    ui.clear();
    // A word, a text that merely begins with a number, and a number with a sign are all refused,
    // and the message repeats the text as given.
    for (const char* week : {"total", "7 Or 1=1", "-7"}) {
        EXPECT_FALSE(save(QString::fromUtf8(week)));
        EXPECT_EQ(ui.last().text, QStringLiteral("Fejl ved lagring af backup.\r\n\r\nUgen \"%1\" er ikke et tal.").arg(week));
        EXPECT_EQ(ui.last().title, QStringLiteral("Fejl"));
    }
    EXPECT_EQ(QDir(bk).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("BACKUP07.MDB")});
    // A trailing backslash in the folder makes no difference to the name, and an empty folder
    // gives the bare file name.
    EXPECT_EQ(weekBackupName(QStringLiteral("C:\\BK"), QStringLiteral("7")), weekBackupName(QStringLiteral("C:\\BK\\"), QStringLiteral("7")));
    EXPECT_EQ(weekBackupName(QString(), QStringLiteral("7")), QStringLiteral("BACKUP7.MDB"));
}

TEST_F(WeekBackup, OverwriteAskedAndAFailedBackupKeepsTheOlderFile)
{
    QFile old(file(QStringLiteral("BACKUP7.MDB")));
    // Not a database at all, which does not matter here: the test only checks that these bytes
    // survive.
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("older backup");
    old.close();
    const QString question = QStringLiteral("Filen %1/BACKUP7.MDB eksisterer allerede. Ønsker du at overskrive den.").arg(bk);

    ui.setNextAnswer(Answer::No);
    // A No ends the run at once, without a closing message, so no OK is queued for it.
    EXPECT_FALSE(weekBackup(clubA.db, ui, bk, QStringLiteral("7")));
    EXPECT_EQ(ui.texts(), QStringList{question});
    EXPECT_EQ(ui.last().title, QStringLiteral("Overskriv"));
    EXPECT_EQ(ui.last().buttons, Buttons::YesNo);
    EXPECT_EQ(ui.last().defaultButton, 1);

    // The other tables can be copied before this one is missed, so a new file has been started
    // when the run fails. It must have been written aside, or the older backup would already be
    // gone.
    clubA.db.deleteTableDef(QStringLiteral("Slagspil")); // the last table fails
    ui.clear();
    ui.setNextAnswer(Answer::Yes);
    ui.setNextAnswer(Answer::Ok);
    EXPECT_FALSE(weekBackup(clubA.db, ui, bk, QStringLiteral("7")));
    ASSERT_EQ(ui.texts().size(), 2);
    EXPECT_EQ(ui.texts().first(), question);
    // The engine's reason names the table, not the file written aside.
    EXPECT_TRUE(ui.last().text.startsWith(QStringLiteral("Fejl ved lagring af backup.\r\n\r\n"))) << ui.last().text.toStdString();
    EXPECT_TRUE(ui.last().text.contains(QStringLiteral("Slagspil"))) << ui.last().text.toStdString();
    EXPECT_EQ(shell::busyCount(), 0);
    ASSERT_TRUE(old.open(QIODevice::ReadOnly));
    EXPECT_EQ(old.readAll(), QByteArray("older backup"));
    // Neither the unfinished file nor a second backup is left behind.
    EXPECT_EQ(QDir(bk).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("BACKUP7.MDB")});

    ui.clear();
    ui.setNextAnswer(Answer::Ok);
    // A folder that does not exist is reported directly; there is nothing to overwrite and so no
    // question.
    EXPECT_FALSE(weekBackup(clubA.db, ui, bk + QStringLiteral("/mangler"), QStringLiteral("7")));
    EXPECT_EQ(ui.texts(), QStringList{QStringLiteral("Fejl ved lagring af backup.\r\n\r\nMappen %1/mangler findes ikke.").arg(bk)});
}

// The failures a secretary meets say why on a second line: a backup that is not there, a drive
// that is not there, a disk that fills up (the file named as the user sees it, not the file
// written aside), its path with one separator.
TEST_F(WeekBackup, FailuresSayWhy)
{
    // Calls run() directly because the helper always uses the default folder and expects week 7's
    // file to be there in most tests.
    ui.setNextAnswer(Answer::Ok);
    EXPECT_FALSE(restorer.run(clubB.db, ui, bk + QLatin1Char('\\'), QStringLiteral("9")));
    EXPECT_EQ(ui.last().text, QStringLiteral("Fejl ved læsning af backup.\r\n\r\nFilen '%1/BACKUP9.MDB' blev ikke fundet.").arg(bk));

    ui.clear();
    ui.setNextAnswer(Answer::Ok);
    // No folder has been set up for drive B:, so it counts as a drive without a diskette.
    EXPECT_FALSE(weekBackup(clubA.db, ui, QStringLiteral("B:\\"), QStringLiteral("7")));
    EXPECT_EQ(ui.texts(), QStringList{QStringLiteral("Fejl ved lagring af backup.\r\n\r\nDrevet er ikke klar.")});

    // A disk with room for a few pages of the backup's six tables only.
    test::MountedFolder disk = test::MountedFolder::smallDisk(16 * 1024);
    // Where the small disk cannot be mounted the rest is skipped; the two failures above have been
    // checked by then.
    if (!disk.mounted())
        GTEST_SKIP() << disk.why().toStdString();
    ui.clear();
    EXPECT_FALSE(save(QStringLiteral("7"), disk.path()));
    EXPECT_EQ(ui.texts(), QStringList{QStringLiteral("Fejl ved lagring af backup.\r\n\r\n")
                                      + files::diskFullText(disk.filePath(QStringLiteral("BACKUP7.MDB")))});
    // The partly written file must be removed, or it would go on filling the disk and could be
    // taken for a backup.
    EXPECT_EQ(QDir(disk.path()).entryList(QDir::Files | QDir::Hidden), QStringList());
}

// A folder the backup cannot go into says what it is and what to do, before asking to overwrite
// an older backup; nothing is written and the club file stays byte for byte as it was.
TEST_F(WeekBackup, AFolderThatCannotTakeTheBackupIsNamedWithWhy)
{
    QFile old(file(QStringLiteral("BACKUP7.MDB")));
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("older backup");
    old.close();
    const QByteArray club = test::fileHash(clubA.path());
    const QString failed = QStringLiteral("Fejl ved lagring af backup.\r\n\r\n");

    ui.setNextAnswer(Answer::Ok);
    // The path of the older backup is given where a folder is expected.
    EXPECT_FALSE(weekBackup(clubA.db, ui, file(QStringLiteral("BACKUP7.MDB")), QStringLiteral("7")));
    EXPECT_EQ(ui.texts(), QStringList{failed + QStringLiteral("%1 er en fil og ikke en mappe. Vælg en mappe til backuppen.")
                                                   .arg(file(QStringLiteral("BACKUP7.MDB")))});

    // The same folder seen through a read-only mount, so the older backup is visible in it. The
    // single message below therefore shows that the folder is tested before the overwrite question
    // is asked.
    test::MountedFolder readOnly = test::MountedFolder::readOnlyView(bk);
    if (!readOnly.mounted())
        GTEST_SKIP() << readOnly.why().toStdString();
    ui.clear();
    ui.setNextAnswer(Answer::Ok);
    EXPECT_FALSE(weekBackup(clubA.db, ui, readOnly.path(), QStringLiteral("7")));
    EXPECT_EQ(ui.texts(), QStringList{failed + QStringLiteral("Der kan ikke skrives i mappen %1: disken eller mappen er skrivebeskyttet. "
                                                              "Vælg en anden mappe til backuppen.")
                                                   .arg(readOnly.path())});
    EXPECT_EQ(shell::busyCount(), 0);
    EXPECT_EQ(QDir(bk).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("BACKUP7.MDB")});
    ASSERT_TRUE(old.open(QIODevice::ReadOnly));
    EXPECT_EQ(old.readAll(), QByteArray("older backup"));
    // Closed first so that the hash covers whatever closing might write to the file.
    clubA.db.close();
    EXPECT_EQ(test::fileHash(clubA.path()), club);
}

TEST_F(WeekBackup, AFailedRestoreLeavesTheClubUnchanged)
{
    ASSERT_TRUE(save());
    // An untouched copy of the backup, from which each case starts again.
    const QString saved = file(QStringLiteral("saved.mdb"));
    ASSERT_TRUE(QFile::copy(file(QStringLiteral("BACKUP7.MDB")), saved));
    const QStringList before = dump(clubB.db);
    const QString failed = QStringLiteral("Fejl ved læsning af backup.");
    // One failing restore with the checks common to all cases. It clears the recorded boxes at the
    // end, so a case that wants the exact message runs restore() once more.
    const auto expectUnchanged = [&](const std::string& what) {
        EXPECT_FALSE(restore()) << what;
        EXPECT_TRUE(ui.last().text.startsWith(failed)) << what;
        EXPECT_EQ(ui.last().title, QStringLiteral("Fejl"));
        EXPECT_EQ(dump(clubB.db), before) << what;
        // A transaction left open would hold the merge half done and take the club's later changes
        // with it.
        EXPECT_EQ(clubB.db.transactionLevel(), 0);
        EXPECT_EQ(shell::busyCount(), 0);
        ui.clear();
    };
    const auto reset = [&] {
        // QFile::copy does not overwrite an existing file, so the altered backup is removed first.
        QFile::remove(file(QStringLiteral("BACKUP7.MDB")));
        ASSERT_TRUE(QFile::copy(saved, file(QStringLiteral("BACKUP7.MDB"))));
    };
    // A table missing from the backup at each turn is named; nothing is merged, the club file
    // stays byte for byte as it was.
    const QByteArray club = test::fileHash(clubB.path());
    for (const QString& table : weekTables()) {
        // Starting from the whole backup makes each turn lack exactly one table.
        reset();
        alterBackup([&](Database& d) { d.deleteTableDef(table); });
        expectUnchanged(table.toStdString());
        restore();
        EXPECT_EQ(ui.last().text, failed + QStringLiteral("\r\n\r\nBackuppen %1 mangler tabellen %2. Vælg en anden backup af ugen.")
                                               .arg(file(QStringLiteral("BACKUP7.MDB")), table));
        ui.clear();
        EXPECT_EQ(test::fileHash(clubB.path()), club) << table.toStdString();
    }
    // An entry of a race the backup lacks names its table and ring.
    reset();
    alterBackup([](Database& d) {
        // The backup holds races 812 and 813 only, so 999 cannot be translated to a key of the
        // club.
        d.execute(QStringLiteral("INSERT INTO Deltagere ([Ring nummer], KapflyvningREF) VALUES ('012-24-4711', 999)"));
    });
    expectUnchanged("unpaired");
    restore();
    EXPECT_EQ(ui.last().text, failed + QStringLiteral("\r\n\r\nTabel Deltagere, ring 012-24-4711: kapflyvningen 999 findes ikke i backuppen."));
    ui.clear();

    // A race the club's rule on the week refuses names its table and key.
    reset();
    // Race 812 is still acceptable and only 813 breaks the rule, so the unchanged dump shows that
    // one refused row undoes the whole merge.
    alterBackup([](Database& d) { d.execute(QStringLiteral("UPDATE Kapflyvninger SET Uge = 60 WHERE RecordCounter = 813")); });
    expectUnchanged("refused");
    restore();
    EXPECT_TRUE(ui.last().text.startsWith(failed + QStringLiteral("\r\n\r\nTabel Kapflyvninger, uge 60, farvekode 9102: "))) << ui.last().text.toStdString();
    ui.clear();

    // A file that is no database, and a missing one.
    QFile junk(file(QStringLiteral("BACKUP7.MDB")));
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly | QIODevice::Truncate));
    junk.write(QByteArray(8192, 'x'));
    junk.close();
    expectUnchanged("no database");
    QFile::remove(file(QStringLiteral("BACKUP7.MDB")));
    expectUnchanged("missing");
    EXPECT_EQ(ui.calls().size(), 0);
    ui.setNextAnswer(Answer::Ok);
    // The folder itself is missing here. The path is given with a trailing backslash, and the
    // message shows it with a single forward slash before the file name.
    EXPECT_FALSE(restorer.run(clubB.db, ui, folder.path() + QStringLiteral("/ingen\\"), QStringLiteral("7")));
    EXPECT_EQ(ui.texts(), QStringList{failed + QStringLiteral("\r\n\r\nFilen '%1/ingen/BACKUP7.MDB' blev ikke fundet.").arg(folder.path())});
}

} // namespace
} // namespace pv::backup
