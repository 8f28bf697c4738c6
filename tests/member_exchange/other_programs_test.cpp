/*
 * Tests the exports of a club's data to other programs' files and the import of an inventory file,
 * by running them on a small database and comparing whole files, table rows and dialog texts. The
 * fixture stands in for the surroundings: scripted answers replace the user, temporary folders
 * replace the disks, and the hooks record busy changes and calculated races. A test queues its
 * answers before the call that asks for them, then checks what was asked and what was written. The
 * import cases feed hand-built fixed-width lines, and the last one reads back a file that the
 * export wrote.
 */
#include "member_exchange/other_programs.h"

#include "core/window_kinds.h"
#include "platform/dao/transaction.h"
#include "platform/text/codepage.h"
#include "tests/member_exchange/member_fixture.h"
#include "tests/support/fake_windows.h"
#include "tests/support/program_folder.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace pv::members {
namespace {

// A whole inventory record: 11 characters of ring, 2 marks, an 8-digit date and the 6 letters of
// "Hansen" make 27, and 90 blanks fill it up to 117.
const QString kDuer0815 = QStringLiteral("012-24-0815XU20250305Hansen") + QString(90, QLatin1Char(' '));

// Club 12 "  Ærø " with loft 7 "Hansen" and its pigeon 012-24-0815 (active hen, vaccinated on
// 5 March 2025 by Hansen), loft 8 without pigeons, and an export folder.
class OtherPrograms : public ::testing::Test {
protected:
    OtherPrograms()
    {
        // The folder that the drive name "a:" leads to. The path is written in the Windows code
        // page.
        program.write(QStringLiteral("CONFIG.INI"), "[Diskette]\r\nFolder=" + text::toAnsi(disk.path()) + "\r\n");
        m.setClub(QStringLiteral("12"));
        // The blanks before and after the name are there to be trimmed: the golden files show the
        // name without them.
        m.club.exec(QStringLiteral("UPDATE Generelt SET Navn = '  Ærø '"));
        m.addLoft(7, QStringLiteral("Hansen"));
        m.addLoft(8, QStringLiteral("Jensen"));
        m.addPigeon(QStringLiteral("012-24-0815"), QStringLiteral("Hansen"));
        // There is no WHERE, but only 012-24-0815 exists at this point. Pigeons that a test adds
        // later have no vaccination.
        m.club.exec(QStringLiteral("UPDATE Duebestand SET VaccDato1 = #2025-03-05#, VaccKontrollant1 = 'Hansen'"));
        hooks.setBusy = [this](bool on) { busy << on; };
        // Notes the race before it may fail, so a failed calculation is recorded too. The flag is
        // read at call time, which lets a test switch it on between two runs.
        hooks.calculate = [this](dao::Database&, int race, QString* error) {
            calculated << race;
            if (failCalculation)
                *error = QStringLiteral("Beregningen fejlede.");
            return !failCalculation;
        };
    }

    void run(OtherProgram which, const QString& loft = QStringLiteral("7 - Hansen"))
    {
        exportForOtherProgram(m.club.db, ui, which, loft, folder.path(), hooks);
    }
    void importInto(const QString& loft, const QDate& today = QDate(2025, 10, 15))
    {
        // Appends to the same list as the export hook, so a test sees the busy changes of both
        // directions in one order.
        importDuebestand(m.club.db, ui, loft, folder.path(), today, [this](bool on) { busy << on; });
    }
    QByteArray file(const QString& name) const
    {
        QFile f(QDir(folder.path()).filePath(name));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<none>");
    }
    void writeFile(const QString& name, const QByteArray& bytes) const
    {
        QFile f(QDir(folder.path()).filePath(name));
        // A failed ASSERT leaves only this helper, not the calling test. Opening for writing also
        // empties a file that is already there.
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    QStringList pigeons(const char* columns = "[Ring nummer], SlagRef, Aktiv, Køn")
    {
        // Sorting by ring puts the fixture's own 012-24-0815 ahead of the imported rings that
        // begin with 123, and some tests pick rows by that position.
        return m.rows(QStringLiteral("SELECT %1 FROM Duebestand ORDER BY [Ring nummer]").arg(QString::fromUtf8(columns)));
    }

    test::ProgramFolder program;
    QTemporaryDir disk;
    QTemporaryDir folder;
    test::MemberClub m;
    test::ScriptedInteraction ui;
    ExportHooks hooks;
    QList<bool> busy;
    QList<int> calculated;
    bool failCalculation = false;
};

TEST_F(OtherPrograms, GoldenFilesOfOneLoft)
{
    // Three pigeons cover the marks: 0815 is active with U, 0816 is inactive with A, and 0817 is
    // active with a small a.
    m.addPigeon(QStringLiteral("012-24-0816"), QStringLiteral("Hansen"), Variant::null(), Variant("A"));
    m.addPigeon(QStringLiteral("012-24-0817"), QStringLiteral("Hansen"), Variant("X"), Variant("a"));
    // The inspector's name is 25 characters long with its trailing blank and so fills its field
    // exactly. Codes 2 and 5 without the others show that each code has its own position.
    m.club.exec(QStringLiteral("UPDATE Duebestand SET EjerKontrolDato = #2024-12-24#, EjerKontrollant = "
                               "'Kontrollant med et langt ', Kode2 = 'K', Kode5 = 'Z' WHERE [Ring nummer] = '012-24-0817'"));
    run(OtherProgram::Qvn);
    run(OtherProgram::ElekSys);
    run(OtherProgram::DueBest);
    run(OtherProgram::DueBest, QStringLiteral("8 - Jensen"));
    EXPECT_TRUE(ui.calls().isEmpty());
    // One on-and-off pair for each of the four runs, also for the loft without pigeons.
    EXPECT_EQ(busy, (QList<bool>{true, false, true, false, true, false, true, false}));

    // The loft-data text with one CR LF after its last record, in the Windows code page.
    EXPECT_EQ(file(QStringLiteral("SLAG007.TXT")),
              QByteArray("00117  12\xc6r\xf8\r\n" "1007Hansen\r\n" "6012-24-0815UX\r\n" "6012-24-0816A \r\n" "6012-24-0817aX\r\n" "7\r\n"));
    // Records 0 and 1 in code page 850 ("Æ" 0x92, "ø" 0x9B), the pigeons not converted.
    EXPECT_EQ(file(QStringLiteral("ELEKSYST.TXT")),
              QByteArray("0012\x92r\x9b\r\n" "1007Hansen\r\n" "2012-24-0815F\r\n" "2012-24-0817M\r\n"));
    // The ring and marks take 13 characters, the two empty vaccination pairs 66, the date 8, the
    // name 25 and the codes 5, together 117. In the codes, K stands second and Z fifth.
    const QString line17 = QStringLiteral("012-24-0817Xa") + QString(66, QLatin1Char(' ')) + QStringLiteral("20241224")
                           + QStringLiteral("Kontrollant med et langt ") + QStringLiteral(" K  Z");
    // The third pigeon has no date or code at all, yet its line is padded to full length: 13
    // characters and 104 blanks.
    EXPECT_EQ(text::fromAnsi(file(QStringLiteral("DUER007.TXT"))).split(QStringLiteral("\r\n")),
              (kDuer0815 + "\r\n" + QStringLiteral("012-24-0816 A") + QString(104, QLatin1Char(' ')) + "\r\n"
                           + line17 + "\r\n").split(QStringLiteral("\r\n")));
    EXPECT_EQ(line17.size(), 117);
    EXPECT_EQ(file(QStringLiteral("DUER008.TXT")), QByteArray());
}

TEST_F(OtherPrograms, StatisticsFileOfTheSeason)
{
    m.addStation(QStringLiteral("101"), QStringLiteral("Hamburg"));
    m.club.exec(QStringLiteral("INSERT INTO Afstandsliste (SlagRef, Stationsnr, Afstand) VALUES (7, '101', 123.5)"));
    // Day number 45800 is 23 May 2025. This race keeps the Regi value that addRace gives it and is
    // not calculated, but its date is the one expected in the two week 20 lines below.
    const int federation = m.addRace(20, QStringLiteral("91"), QStringLiteral("101"), {{"SlipDato", Variant::date(45800)}});
    // Setting Regi to "Privat" makes this one of the club's own races, whose result is taken from
    // Deltagere. Day number 45807 is 30 May 2025.
    const int own = m.addRace(21, QStringLiteral("40"), QStringLiteral("101"),
                              {{"SlipDato", Variant::date(45807)}, {"Regi", Variant("Privat")}});
    // Also an own race, but without a SlipDato. It is calculated like the other one, though its
    // result stays out of the file.
    const int covered = m.addRace(22, QStringLiteral("40"), QStringLiteral("101"), {{"Regi", Variant("Privat")}});
    m.addEntry(QStringLiteral("012-24-0815"), own, QStringLiteral("Hansen"));
    m.addEntry(QStringLiteral("012-24-0815"), covered, QStringLiteral("Hansen"));
    m.club.exec(QStringLiteral("UPDATE Deltagere SET [Meter / min] = 1234.5, Placering = 1, Point = 2.5"));
    // The same row under three types. The expected lines hold types 2 and 9, while type 1 is left
    // out.
    for (const char* type : {"1", "2", "9"})
        m.club.exec(QStringLiteral("INSERT INTO Statistik (Statistiktype, Uge, KK, Hastighed, Ringnummer, Kodenr, Station, År) "
                                   "VALUES (?, '20', '91', 1000.25, '012-24-0815', 7, '101', 2025)"),
                    {Variant(QString::fromLatin1(type))});
    // Any statistics row of week 22, class 40 keeps the own result out, whatever its loft.
    m.club.exec(QStringLiteral("INSERT INTO Statistik (Statistiktype, Uge, KK, Ringnummer, Kodenr, Station) "
                               "VALUES ('1', '22', '40', '999-24-0001', 99, '101')"));
    run(OtherProgram::Vintrosk);
    EXPECT_TRUE(ui.calls().isEmpty()) << ui.texts().join(QLatin1Char('\n')).toStdString();
    // Both own races are calculated, in the order of their keys, and the race of week 20 is not.
    EXPECT_EQ(calculated, (QList<int>{own, covered}));
    const QStringList lines = text::fromAnsi(file(QStringLiteral("STAT.TSV"))).split(QStringLiteral("\r\n"));
    // The header, three records and the empty text after the last line break make five parts.
    ASSERT_EQ(lines.size(), 5) << lines.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(lines[0].split(QLatin1Char('\t')).size(), 22);
    EXPECT_TRUE(lines[0].startsWith(QStringLiteral("\"Statistiktype\"\t\"Uge\"\t\"KK\"\t\"Hastighed\"")));
    EXPECT_TRUE(lines[0].endsWith(QStringLiteral("\"Slagnavn\"\t\"Stationsnavn\"\t\"DueSortKey\"\t\"Afstand\"\t\"SlipDato\"")));
    EXPECT_EQ(lines[4], QString());
    QStringList rows = lines.mid(1, 3);
    // Text is quoted, numbers are bare with a decimal comma, and a null leaves nothing between its
    // tabs. The week is therefore 21 in the line built from a race, but "20" in those from
    // Statistik, where it was stored as text. The sort key puts the ring's year and number before
    // its first part: 012-24-0815 becomes 240815012.
    EXPECT_EQ(rows, (QStringList{
                        QStringLiteral("\"0\"\t21\t\"40\"\t1234,5\t\"012-24-0815\"\t7\t\t\t1\t\t0\t0\t\t\"101\"\t2,5\t2025\t0\t"
                                       "\"Hansen\"\t\"Hamburg\"\t\"240815012\"\t123,5\t30-05-2025"),
                        QStringLiteral("\"2\"\t\"20\"\t\"91\"\t1000,25\t\"012-24-0815\"\t7\t\t\t\t\t\t\t\t\"101\"\t\t2025\t\t"
                                       "\"Hansen\"\t\"Hamburg\"\t\"240815012\"\t123,5\t23-05-2025"),
                        QStringLiteral("\"9\"\t\"20\"\t\"91\"\t1000,25\t\"012-24-0815\"\t7\t\t\t\t\t\t\t\t\"101\"\t\t2025\t\t"
                                       "\"Hansen\"\t\"Hamburg\"\t\"240815012\"\t123,5\t23-05-2025")}));
    (void)federation;
}

TEST_F(OtherPrograms, ExportChecksAndQuestions)
{
    // A loft text that names no loft.
    for (const char* loft : {"", "9 - Ukendt", "Hansen"}) {
        // The three texts fail in different ways: nothing chosen, a number that no loft has, and a
        // loft's name without its number.
        ui.setNextAnswer(Answer::Ok);
        run(OtherProgram::DueBest, QString::fromUtf8(loft));
        EXPECT_EQ(ui.last().text, QStringLiteral("Angiv slag.")) << loft;
    }
    // The loft is checked before the busy state is switched on, so a rejected text leaves no trace
    // in the list.
    EXPECT_TRUE(busy.isEmpty());
    EXPECT_EQ(file(QStringLiteral("DUER007.TXT")), QByteArray("<none>"));

    // An existing file: No keeps it whole, Yes replaces it.
    writeFile(QStringLiteral("DUER007.TXT"), "gammel");
    ui.clear();
    ui.setNextAnswer(Answer::No);
    run(OtherProgram::DueBest);
    // The file is named as the system names it, with one separator (the form's folder text ends in "\").
    EXPECT_EQ(ui.last().text, QStringLiteral("Filen %1/DUER007.TXT findes allerede. Ønskes filen overskrevet?").arg(folder.path()));
    EXPECT_EQ(ui.last().title, QStringLiteral("Overskriv"));
    EXPECT_EQ(ui.last().buttons, Buttons::YesNo);
    EXPECT_EQ(file(QStringLiteral("DUER007.TXT")), QByteArray("gammel"));
    ui.setNextAnswer(Answer::Yes);
    run(OtherProgram::DueBest);
    // The old six bytes are gone: the file is replaced, not added to.
    EXPECT_EQ(file(QStringLiteral("DUER007.TXT")), text::toAnsi(kDuer0815 + QStringLiteral("\r\n")));

    // A folder that cannot be written: the error's description, no file.
    ui.clear();
    ui.setNextAnswer(Answer::Ok);
    // The subfolder does not exist, and the export must not create it, as the check further down
    // shows.
    exportForOtherProgram(m.club.db, ui, OtherProgram::ElekSys, QStringLiteral("7 - Hansen"), folder.path() + "/mangler", hooks);
    EXPECT_EQ(ui.last().title, QStringLiteral("Fejl"));
    EXPECT_TRUE(ui.last().text.startsWith(QStringLiteral("Filen %1/mangler/ELEKSYST.TXT kunne ikke skrives: ").arg(folder.path())))
        << ui.last().text.toStdString();
    EXPECT_EQ(ui.last().text.count(QStringLiteral("Filen ")), 1) << "the file is named once";
    EXPECT_FALSE(QFile::exists(folder.path() + "/mangler"));
    // The busy state is switched off after a failed write too. Otherwise the user would be left
    // with a waiting program.
    EXPECT_EQ(busy.mid(busy.size() - 2), (QList<bool>{true, false}));
}

// The diskette is a folder the user named in CONFIG.INI, holding a letter and a PDF of theirs:
// the question says which folder and how many files "Ja" deletes.
TEST_F(OtherPrograms, DisketteMustBeEmptied)
{
    for (const char* name : {"Brev til klubben.odt", "Kvittering.pdf"}) {
        QFile own(QDir(disk.path()).filePath(QString::fromUtf8(name)));
        // Opening for writing is enough to create each file. They stay empty, and still count
        // among the files to be deleted.
        ASSERT_TRUE(own.open(QIODevice::WriteOnly));
    }
    ui.setNextAnswer(Answer::No);
    // "a:" is not a folder on the system here but is mapped to the one named in CONFIG.INI.
    exportForOtherProgram(m.club.db, ui, OtherProgram::DueBest, QStringLiteral("7 - Hansen"), QStringLiteral("a:"), hooks);
    EXPECT_EQ(ui.last().text, QString::fromUtf8("Disketten er ikke tom. Ønskes disketten slettet?\r\n\r\n"
                                                "Som diskette bruges mappen %1.\r\nJa sletter 2 filer i den.")
                                  .arg(QDir::toNativeSeparators(disk.path())));
    // No must leave both files in place and also stop the export, so no DUER007.TXT may appear
    // beside them.
    EXPECT_EQ(QDir(disk.path()).entryList(QDir::Files), (QStringList{"Brev til klubben.odt", "Kvittering.pdf"}));
    ui.setNextAnswer(Answer::Yes);
    exportForOtherProgram(m.club.db, ui, OtherProgram::DueBest, QStringLiteral("7 - Hansen"), QStringLiteral("a:"), hooks);
    EXPECT_EQ(QDir(disk.path()).entryList(QDir::Files), QStringList{"DUER007.TXT"});
    // A subfolder of the diskette is no diskette.
    QDir(disk.path()).mkdir(QStringLiteral("SUB"));
    // The capital letter works like the small one, and the rest of the path is looked up inside
    // the mapped folder. The count of calls stays at 2, since nothing is to be emptied here.
    exportForOtherProgram(m.club.db, ui, OtherProgram::DueBest, QStringLiteral("7 - Hansen"), QStringLiteral("A:\\SUB"), hooks);
    EXPECT_EQ(ui.calls().size(), 2);
    EXPECT_TRUE(QFile::exists(QDir(disk.path()).filePath(QStringLiteral("SUB/DUER007.TXT"))));

    // The program folder standing for the diskette is refused without a question.
    program.write(QStringLiteral("CONFIG.INI"), "[Diskette]\r\nFolder=" + text::toAnsi(program.path()) + "\r\n");
    // This answers the single message that is expected. The setting has changed since the last
    // export and must be read again for the new folder to count.
    ui.setNextAnswer(Answer::Ok);
    exportForOtherProgram(m.club.db, ui, OtherProgram::DueBest, QStringLiteral("7 - Hansen"), QStringLiteral("a:"), hooks);
    EXPECT_EQ(ui.calls().size(), 3);
    EXPECT_TRUE(ui.last().text.startsWith(QStringLiteral("Mappen ") + program.path())) << ui.last().text.toStdString();
    // The settings file is still there, so the program folder was not emptied.
    EXPECT_TRUE(QFile::exists(program.filePath(QStringLiteral("CONFIG.INI"))));
}

TEST_F(OtherPrograms, StatisticsNeedAYearAndCalculatedRaces)
{
    // No race exists yet, so there is no slip date to take the year from.
    ui.setNextAnswer(Answer::Ok);
    run(OtherProgram::Vintrosk);
    EXPECT_EQ(ui.last().text, QStringLiteral("Statistikår kunne ikke udledes af slipdata. Enten findes ingen slipdata under "
                                             "kapflyvninger, eller også findes datoer med forskelligt år."));
    // One dated race settles the year, which lets the second run get as far as the calculation.
    // Its Regi value makes it a race that is calculated.
    m.addRace(20, QStringLiteral("40"), QStringLiteral("101"), {{"SlipDato", Variant::date(45800)}, {"Regi", Variant("Privat")}});
    failCalculation = true;
    ui.setNextAnswer(Answer::Ok);
    run(OtherProgram::Vintrosk);
    EXPECT_EQ(ui.last().text, QStringLiteral("Beregningen fejlede."));
    EXPECT_EQ(ui.last().title, QStringLiteral("Fejl"));
    // Neither run may leave a statistics file behind, not even an empty one.
    EXPECT_EQ(file(QStringLiteral("STAT.TSV")), QByteArray("<none>"));
    // Unlike the loft check, both of these failures come after the busy state is switched on, and
    // each must switch it off again.
    EXPECT_EQ(busy, (QList<bool>{true, false, true, false}));
}

// Lines of the inventory file: 117 characters with every field, the ring first.
QString inventoryLine(const QString& ring, const QString& marks, const QString& vacc1, const QString& vacc2 = QString(),
                      const QString& owner = QString(), const QString& codes = QStringLiteral("     "))
{
    // A date and its inspector share 33 characters, 8 for the date and 25 for the name. Without a
    // date the whole pair is blank, so the fields behind it keep their places.
    const auto pair = [](const QString& date) {
        return date.isEmpty() ? QString(33, QLatin1Char(' ')) : (date + QStringLiteral("Kontrollant")).leftJustified(33);
    };
    // With two marks, the first pair fills positions 14 to 46, the second 47 to 79 and the third
    // 80 to 112, with the codes in 113 to 117. Padding does not shorten, so a ring over 11
    // characters would shift everything after it.
    return ring.leftJustified(11) + marks + pair(vacc1) + pair(vacc2) + pair(owner) + codes;
}

TEST_F(OtherPrograms, InventoryImportFieldsSeasonAndLengths)
{
    // With 15 October 2025 as today, the first vaccination is on the last day of the season and
    // the second a day past it. The second is dropped together with its inspector, while the
    // ownership check from 2020 is kept, as the season does not apply to it.
    const QString full = inventoryLine(QStringLiteral("123-24-0001"), QStringLiteral("XU"), QStringLiteral("20251031"),
                                       QStringLiteral("20251101"), QStringLiteral("20200101"), QStringLiteral("1 3 5"));
    // The name is in small letters and carries number 12, yet the file is imported into loft 8.
    // The cut lines change the ring's last digit to stay distinct. At 79 characters both
    // vaccination pairs are complete; at 116 the line is one short, and neither the ownership
    // check nor the codes are taken. The last line has no line break, and its ring holds an
    // apostrophe that must survive the SQL.
    writeFile(QStringLiteral("duer012.txt"),
              text::toAnsi(full + "\r\n" + full.left(78).replace(10, 1, QLatin1Char('2')) + "\r\n"       // 78: skipped
                           + full.left(79).replace(10, 1, QLatin1Char('3')) + "\r\n"                       // vaccinations only
                           + full.left(116).replace(10, 1, QLatin1Char('4')) + "\r\n"
                           + inventoryLine(QStringLiteral("123-25-0042"), QStringLiteral("XU"), QStringLiteral("20250105")) + "\r\n"
                           + inventoryLine(QStringLiteral("123-24-0042"), QStringLiteral("XU"), QStringLiteral("20240105")) + "\r\n"
                           + inventoryLine(QStringLiteral("12'-24-0043"), QStringLiteral("  "), QString())));
    importInto(QStringLiteral("8 - Jensen"));
    EXPECT_TRUE(ui.calls().isEmpty());
    EXPECT_EQ(busy, (QList<bool>{true, false}));
    // The ring of year 25 gets X as its Køn although the file says U, while the rings of year 24
    // keep U. 123-24-0042 loses its active mark along with its outdated vaccination. Blank marks
    // and codes become NULL.
    EXPECT_EQ(pigeons("[Ring nummer], Lnr, SlagRef, Aktiv, Køn, VaccDato1, VaccKontrollant1, VaccDato2, VaccKontrollant2, "
                      "EjerKontrolDato, EjerKontrollant, Kode1, Kode2, Kode3, Kode4, Kode5"),
              (QStringList{
                  "012-24-0815|815|Hansen|X|U|05-03-2025|Hansen|NULL|NULL|NULL|NULL|NULL|NULL|NULL|NULL|NULL",
                  "12'-24-0043|43|Jensen|NULL|NULL|NULL|NULL|NULL|NULL|NULL|NULL|NULL|NULL|NULL|NULL|NULL",
                  "123-24-0001|1|Jensen|X|U|31-10-2025|Kontrollant|NULL|NULL|01-01-2020|Kontrollant|1|NULL|3|NULL|5",
                  "123-24-0003|3|Jensen|X|U|31-10-2025|Kontrollant|NULL|NULL|NULL|NULL|NULL|NULL|NULL|NULL|NULL",
                  "123-24-0004|4|Jensen|X|U|31-10-2025|Kontrollant|NULL|NULL|NULL|NULL|NULL|NULL|NULL|NULL|NULL",
                  "123-24-0042|42|Jensen|NULL|U|NULL|NULL|NULL|NULL|NULL|NULL|NULL|NULL|NULL|NULL|NULL",
                  "123-25-0042|42|Jensen|X|X|05-01-2025|Kontrollant|NULL|NULL|NULL|NULL|NULL|NULL|NULL|NULL|NULL",
              }));
}

TEST_F(OtherPrograms, VaccinationSeasonAroundTheFirstOfNovember)
{
    // A season runs from 1 November to 31 October, and the day of the import picks which one. On
    // 31 October 2025 it began on 1 November 2024; a day later it begins on 1 November 2025. A
    // date ahead of today is kept if it lies in the season, as in the case of 31 December.
    const struct {
        QDate today;
        const char* vaccination;
        bool kept;
    } cases[] = {
        {QDate(2025, 10, 15), "20251031", true},  {QDate(2025, 10, 15), "20251101", false},
        {QDate(2025, 10, 31), "20241101", true},  {QDate(2025, 10, 31), "20241031", false},
        {QDate(2025, 11, 1), "20251101", true},   {QDate(2025, 11, 3), "20251020", false},
        {QDate(2025, 12, 31), "20261031", true},  {QDate(2025, 1, 1), "20241101", true},
        {QDate(2025, 10, 15), "20250230", true}, // 30 February is 2 March
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.vaccination);
        // Each case imports the same ring, so the pigeon of the case before has to go first.
        m.club.exec(QStringLiteral("DELETE FROM Duebestand WHERE SlagRef = 'Jensen'"));
        writeFile(QStringLiteral("DUER008.TXT"), text::toAnsi(inventoryLine(QStringLiteral("123-20-0001"), QStringLiteral("XA"),
                                                                             QString::fromLatin1(c.vaccination))));
        importInto(QStringLiteral("8 - Jensen"), c.today);
        // Row 0 is the fixture's own pigeon and row 1 the imported one. The database writes true
        // as -1. Without a valid vaccination the active mark is dropped as well. If nothing was
        // imported, value(1) gives an empty text and the check fails without a crash.
        EXPECT_EQ(pigeons("VaccDato1 Is Not Null, Aktiv").value(1),
                  c.kept ? QStringLiteral("-1|X") : QStringLiteral("0|NULL"));
    }
}

TEST_F(OtherPrograms, InventoryImportQuestionsFilesAndErrors)
{
    // The two windows differ in kind: the import must refresh the loft window and leave the race
    // window alone.
    test::FakeRecordWindow loftWindow(kinds::SlagDialog, 8);
    test::FakeRecordWindow raceWindow(kinds::KapflyvningerDialog, 1);
    const QStringList before = pigeons();
    const QString newLine = inventoryLine(QStringLiteral("123-24-0001"), QStringLiteral("XU"), QString());
    // No file, then two files.
    ui.setNextAnswer(Answer::Ok);
    importInto(QStringLiteral("8 - Jensen"));
    EXPECT_EQ(ui.last().text, QStringLiteral("Der er ikke fundet nogen fil med duebestand i den angivne filplacering."));
    // The known ring stands between two new ones, 123-24-0001 and 123-24-0002, so that the result
    // shows where the import stopped.
    writeFile(QStringLiteral("DUER007.TXT"), text::toAnsi(newLine + "\r\n" + kDuer0815 + "\r\n" + newLine.left(10) + "2" + newLine.mid(11)));
    // The second file is empty, but its name alone makes the choice unclear.
    writeFile(QStringLiteral("DUER012.TXT"), QByteArray());
    ui.setNextAnswer(Answer::Ok);
    importInto(QStringLiteral("8 - Jensen"));
    EXPECT_EQ(ui.last().text, QStringLiteral("Der er fundet flere filer med duebestand i den angivne filplacering."));
    QFile::remove(QDir(folder.path()).filePath(QStringLiteral("DUER012.TXT")));
    // Both attempts ended before anything was read, so there was nothing to refresh.
    EXPECT_EQ(loftWindow.refreshes, 0);

    // The ring of another loft: No ends the import and keeps the pigeon added before.
    ui.setNextAnswer(Answer::No);
    importInto(QStringLiteral("8 - Jensen"));
    EXPECT_EQ(ui.last().text, QStringLiteral("Duen 012-24-0815 er allerede oprettet under slag Hansen. Ønsker du at fortsætte?"));
    EXPECT_EQ(ui.last().title, QStringLiteral("Info"));
    EXPECT_EQ(ui.last().buttons, Buttons::YesNo);
    EXPECT_EQ(ui.last().defaultButton, 1);
    EXPECT_EQ(pigeons().size(), 2);
    EXPECT_EQ(loftWindow.refreshes, 1);
    EXPECT_EQ(raceWindow.refreshes, 0);

    // A date that is no date on line 3: the whole file is undone and the windows still refreshed.
    m.club.exec(QStringLiteral("DELETE FROM Duebestand WHERE SlagRef = 'Jensen'"));
    // The text has the eight characters of a date, so the fields after it stay in place and only
    // the x makes it invalid.
    QString bad = inventoryLine(QStringLiteral("123-24-0009"), QStringLiteral("XU"), QStringLiteral("2025x305"));
    writeFile(QStringLiteral("DUER007.TXT"), text::toAnsi(newLine + "\r\n" + kDuer0815 + "\r\n" + bad + "\r\n"));
    ui.setNextAnswer(Answer::Yes);
    ui.setNextAnswer(Answer::Ok);
    importInto(QStringLiteral("8 - Jensen"));
    EXPECT_EQ(ui.last().text, QStringLiteral("Linje 3: feltet VaccDato1 (pos. 14-21) er ikke en dato."));
    EXPECT_EQ(ui.last().title, QStringLiteral("Fejl"));
    EXPECT_EQ(pigeons(), before);
    EXPECT_EQ(loftWindow.refreshes, 2);
    // Only the two imports that got as far as reading a file appear here. The searches that found
    // no file or two did not switch the busy state on.
    EXPECT_EQ(busy, (QList<bool>{true, false, true, false}));
}

// A loft window that cannot show the imported pigeons (an error of its own) says why; the import
// stands, and the other loft windows are refreshed.
TEST_F(OtherPrograms, InventoryImportTellsALoftWindowThatCannotRefresh)
{
    struct Failing : test::FakeRecordWindow {
        using FakeRecordWindow::FakeRecordWindow;
        // Stands for a window whose own reload fails with a database error.
        void refresh() override { throw RuntimeError(3163, QStringLiteral("Feltet er for lille.")); }
    } failing(kinds::SlagDialog, 7);
    test::FakeRecordWindow other(kinds::SlagDialog, 8);
    writeFile(QStringLiteral("DUER007.TXT"),
              text::toAnsi(inventoryLine(QStringLiteral("123-24-0001"), QStringLiteral("XU"), QString()) + "\r\n"));
    ui.setNextAnswer(Answer::Ok);
    // The error must not leave the import, since the pigeons are already stored by then.
    EXPECT_NO_THROW(importInto(QStringLiteral("8 - Jensen")));
    EXPECT_EQ(ui.texts(), QStringList{QStringLiteral("Feltet er for lille.")});
    // Each window's error is handled by itself, so one that fails does not keep the next from its
    // refresh.
    EXPECT_EQ(other.refreshes, 1);
    EXPECT_EQ(pigeons().size(), 2);
}

TEST_F(OtherPrograms, InventoryRoundTripIntoAnotherClub)
{
    m.addPigeon(QStringLiteral("012-24-0816"), QStringLiteral("Hansen"), Variant::null(), Variant("A"));
    // Applies to both pigeons, so 0816 has only a second vaccination. The letters outside ASCII
    // test the code page in both directions.
    m.club.exec(QStringLiteral("UPDATE Duebestand SET VaccDato2 = #2024-11-20#, VaccKontrollant2 = 'Ærlig Åse', "
                               "EjerKontrolDato = #2019-06-01#, EjerKontrollant = 'Ejer', Kode1 = 'A', Kode4 = 'Ø'"));
    run(OtherProgram::DueBest);
    test::MemberClub other;
    other.addLoft(3, QStringLiteral("Tom"));
    // On 1 June 2025 both vaccination dates lie in the current season, so the import has no reason
    // to drop them. The file is named after loft 7 and goes into loft 3.
    importDuebestand(other.club.db, ui, QStringLiteral("3 - Tom"), folder.path(), QDate(2025, 6, 1), [](bool) {});
    EXPECT_TRUE(ui.calls().isEmpty());
    const char* columns = "SELECT [Ring nummer], Lnr, Aktiv, Køn, VaccDato1, VaccKontrollant1, VaccDato2, VaccKontrollant2, "
                          "EjerKontrolDato, EjerKontrollant, Kode1, Kode2, Kode3, Kode4, Kode5 FROM Duebestand ORDER BY [Ring nummer]";
    // SlagRef is left out of the comparison because the lofts differ by design; it is checked by
    // itself below.
    EXPECT_EQ(other.rows(QString::fromUtf8(columns)), m.rows(QString::fromUtf8(columns)));
    EXPECT_EQ(other.rows(QStringLiteral("SELECT DISTINCT SlagRef FROM Duebestand")), QStringList{"Tom"});
}

} // namespace
} // namespace pv::members
