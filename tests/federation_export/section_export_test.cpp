// The section export: its checks, the section file byte for byte, and the arrival block.
#include "federation_export/export_dispatch.h"
#include "federation_export/section_export.h"
#include "platform/text/codepage.h"
#include "platform/value/region.h"
#include "tests/federation_export/export_fixture.h"
#include "tests/federation_export/fixture_week.h"
#include "tests/federation_export/golden.h"
#include "platform/files/disk_full.h"
#include "tests/support/club_database.h"
#include "tests/support/disk_faults.h"

#include <QDir>
#include <QFile>
#include <QLocale>

namespace pv::test {
namespace {

using fedexport::ExportRequest;
using fedexport::Medium;

// Keeps the race keys that the fixture week returns, so that a test can change the entries of one
// particular race.
class SectionExport : public ExportFixture {
protected:
    SectionExport()
    {
        races = fillFixtureWeek(club.db);
        context.db = club.db;
    }
    ExportRequest request(int item, const char* week = "25")
    {
        ExportRequest r;
        r.item = item;
        r.week = QString::fromLatin1(week);
        r.medium = Medium::Fil;
        // Ends with a slash here, while the full-disk test passes the folder without one; both
        // must lead to the same file name.
        r.folder = program.path() + QLatin1Char('/');
        return r;
    }
    QByteArray file(const char* name) { return read(program.filePath(QString::fromLatin1(name))); }

    ClubDatabase club;
    FixtureRaces races;
};

// The file name carries the club number 042 and, after .U, the week 25.
TEST_F(SectionExport, ResultsFileByteForByteAndTheBusyStateLeftBeforeTheMessage)
{
    user.setNextAnswer(Answer::Ok);
    fedexport::runExport(context, request(fedexport::ResultatSektion));
    EXPECT_EQ(user.texts(), QStringList{QStringLiteral("Kapflyvningsresultater er udlæst")});
    expectGolden(file("SEK04201.U25"), QStringLiteral("SEK04201.U25"));
    EXPECT_EQ(busyLog, (QStringList{"+@0", "-@0"}));
    EXPECT_TRUE(file("SEK04201.U25").startsWith("00424.7\r\n"));
    // A four-character area keeps the loft name at position 83.
    const QList<QByteArray> lines = file("SEK04201.U25").split('\n');
    // Splitting at the line feed leaves the carriage return on each line, which is why the
    // expected loft name below ends with one.
    const QByteArray entry = lines.at(8);
    EXPECT_TRUE(entry.startsWith("291012")) << entry.constData();
    // Offset 77 with five characters covers positions 78 to 82, and the name follows at offset 82.
    // The letter æ must be the single byte E6 here; as two bytes of UTF-8 it would push the name
    // one position on.
    EXPECT_EQ(entry.mid(77, 5), QByteArray("Sj\xe6l "));
    EXPECT_EQ(entry.mid(82), text::toAnsi(QString::fromUtf8("Åse Ærtebjerg\r")));
}

// The results export accepts this same week unmarked, so the check for marks belongs to the
// accounts alone. The message has one line for each race and loft that lacks them.
TEST_F(SectionExport, AccountsStopOnABreachOnlyANationalFlightHas)
{
    user.setNextAnswer(Answer::Ok);
    fedexport::runExport(context, request(fedexport::RegnskabSektion));
    EXPECT_EQ(user.last().text, QStringLiteral("Der mangler sportsduemarkeringer:\r\n\r\nKFK 91, Søren Østergård\r\n"
                                               "KFK 91, Åse Ærtebjerg"));
    EXPECT_TRUE(file("SEK04201.U25").isEmpty());
    EXPECT_EQ(busy, 0);

    // Marked, the accounts give the same records as the results.
    club.exec(QStringLiteral("UPDATE Deltagere SET Sportsdue = 'X' WHERE KapflyvningREF = ?"), {Variant(races.r91)});
    user.setNextAnswer(Answer::Ok);
    fedexport::runExport(context, request(fedexport::RegnskabSektion));
    EXPECT_EQ(user.last().text, QStringLiteral("Kapflyvningsresultater er udlæst"));
    // The accounts write to the same file name as the results, so their golden file needs a name
    // of its own.
    expectGolden(file("SEK04201.U25"), QStringLiteral("SEK04201.U25-regnskab"));
}

TEST_F(SectionExport, AWeekWithoutEntriesAfterYes)
{
    // A one-character colour code, right-aligned in the race record, not elsewhere.
    const int race = addRace(club.db, 30, "8", "Privat", nullptr, "101");
    // The race has a loft game but no entries, so the week is not empty although nobody took part.
    insert(club.db, "Slagspil", {{"KapRef", race}, {"SlagRef", 7}, {"Slagspil_S", true}});
    // The first answer lets the export go on without entries, and the second closes the completion
    // message.
    user.setNextAnswer(Answer::Yes);
    user.setNextAnswer(Answer::Ok);
    fedexport::runExport(context, request(fedexport::ResultatSektion, "30"));
    // The question defaults to its second button, as the championship question does.
    EXPECT_EQ(user.calls().first().defaultButton, 2);
    expectGolden(file("SEK04201.U30"), QStringLiteral("SEK04201.U30"));
}

TEST_F(SectionExport, RefusalsAndErrors)
{
    // Puts a value into Tid that the export would not leave behind, as a marker for the count
    // below.
    club.exec(QStringLiteral("UPDATE Deltagere SET Tid = 'x'"));
    club.exec(QStringLiteral("UPDATE Generelt SET Forening = Null"));
    user.setNextAnswer(Answer::Ok);
    fedexport::runExport(context, request(fedexport::ResultatSektion));
    EXPECT_EQ(user.last().text, QStringLiteral("Forening ukendt."));
    // The marker is still in the ten entries, so the refusal came before the export changed any
    // times.
    EXPECT_EQ(club.count(QStringLiteral("Select * From Deltagere Where Tid = 'x'")), 10);

    // A missing Markering row is an error of the export: the fixed text, no file.
    club.exec(QStringLiteral("UPDATE Generelt SET Forening = '42'"));
    // The club number is valid again by now, so the export gets past that check and fails on the
    // missing row instead.
    club.exec(QStringLiteral("DELETE FROM Markering"));
    user.setNextAnswer(Answer::Ok);
    fedexport::runExport(context, request(fedexport::ResultatSektion));
    EXPECT_EQ(user.last().text, QStringLiteral("Der er opstået en fejl ved udlæsningen! Kontakt sekretariatet"));
    EXPECT_TRUE(file("SEK04201.U25").isEmpty());

    // An unusable week is reported with its own text.
    user.setNextAnswer(Answer::Ok);
    // Markering is still empty, yet the message is about the week. Unlike the missing row, this
    // error reaches the user with its own words rather than the fixed text.
    fedexport::runExport(context, request(fedexport::RegnskabSektion, "7;"));
    EXPECT_TRUE(user.last().text.startsWith(QStringLiteral("Syntaksfejl")));
    EXPECT_EQ(user.last().title, QStringLiteral("Fejl"));
    EXPECT_EQ(busy, 0);
}

// A folder on a full disk, as a file or as the diskette: the export says it wrote nothing, naming
// the file's disk and what to do, and leaves no file; with room the same export writes it whole.
TEST_F(SectionExport, AFullDiskIsToldAndLeavesNoFile)
{
    // Both media must give the same message and the same file, so they share the checks. Each
    // round mounts a new disk.
    for (const Medium medium : {Medium::Fil, Medium::Diskette}) {
        MountedFolder disk = MountedFolder::smallDisk(64 * 1024);
        // Where such a disk cannot be mounted the test is skipped, with the reason, rather than
        // failed.
        if (!disk.mounted())
            GTEST_SKIP() << disk.why().toStdString();
        // Makes this folder the diskette, so that the Diskette round writes to the small disk as
        // well.
        config(QStringLiteral("Diskette"), QStringLiteral("Folder"), disk.path());
        ExportRequest r = request(fedexport::ResultatSektion);
        r.medium = medium;
        r.folder = disk.path();
        // A hidden filler takes the room; the diskette counts it as empty.
        QFile filler(disk.filePath(QStringLiteral(".fyld")));
        // Unbuffered, so that each write reaches the disk and reports at once when there is no
        // room. A buffer would accept bytes that do not fit.
        ASSERT_TRUE(filler.open(QIODevice::WriteOnly | QIODevice::Unbuffered));
        // A partly written block still counts as progress; the loop ends when a write gives 0 or
        // -1.
        while (filler.write(QByteArray(4096, 'f')) > 0) {
        }
        user.clear();
        user.setNextAnswer(Answer::Ok);
        fedexport::runExport(context, r);
        EXPECT_EQ(user.texts(), QStringList{QStringLiteral("Der er opstået en fejl ved udlæsningen! Kontakt sekretariatet\r\n\r\n")
                                            + files::diskFullText(QDir::toNativeSeparators(disk.filePath(QStringLiteral("SEK04201.U25"))))});
        // Hidden files are not listed, so the filler does not count, while a half-written export
        // would.
        EXPECT_EQ(QDir(disk.path()).entryList(QDir::Files), QStringList());
        EXPECT_EQ(busy, 0);

        // Removing the filler also closes it, which gives its room back for the second run.
        filler.remove();
        user.clear();
        user.setNextAnswer(Answer::Ok);
        fedexport::runExport(context, r);
        EXPECT_EQ(user.texts(), QStringList{QStringLiteral("Kapflyvningsresultater er udlæst")});
        expectGolden(read(disk.filePath(QStringLiteral("SEK04201.U25"))), QStringLiteral("SEK04201.U25"));
    }
}

TEST_F(SectionExport, TheSameBytesWhateverTheHostLocale)
{
    user.setNextAnswer(Answer::Ok);
    fedexport::runExport(context, request(fedexport::ResultatSektion));
    const QByteArray danish = file("SEK04201.U25");
    // A default-built QLocale takes over the current default, so it must be made before the
    // default is changed.
    const QLocale saved;
    // This locale writes a point for decimals and a comma for thousands, so a number formatted by
    // the host's rules would differ from the first file.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    user.setNextAnswer(Answer::Ok);
    fedexport::runExport(context, request(fedexport::ResultatSektion));
    // Set back before the comparison, because the default applies to the whole process and would
    // reach later tests.
    QLocale::setDefault(saved);
    EXPECT_EQ(file("SEK04201.U25"), danish);
    EXPECT_TRUE(danish.contains("00866,99")); // the club's decimal comma
}

// The block is always 29 characters: arrival and corrected time with six each, one for the day and
// 16 for the speed. Whatever is left out becomes blanks, so the fields after it keep their
// positions.
TEST(SectionRecords, ArrivalBlockCases)
{
    // The speed is written with the region's decimal comma, so the region must be set before the
    // first block is built.
    setCurrentRegion(u"DK");
    const Variant arrival = time(10, 1, 2);
    const Variant corrected = time(10, 1, 1);
    // Times are fractions of a day: 86400 seconds / 7200 = 12 seconds of permitted clock drift.
    const double band = 1.0 / 7200;
    struct Case {
        const char* name;
        Variant drift;
        Variant doegn;
        Variant speed;
        double minimum;
        QString expected;
    };
    // Arrival 10:01:02 and corrected time 10:01:01, written one after the other.
    const QString times = QStringLiteral("100102100101");
    // A drift of exactly the band passes, while anything above it, or no drift at all, blanks the
    // whole block. A speed that is missing, below the minimum or from 100000 up blanks only its
    // own 16 characters, because five digits stand before the comma: 870.5 becomes
    // 00870,5000000000. The day has room for one digit, so 0 and 10 both give a blank.
    const Case cases[] = {
        {"drift exactly the band", Variant(band), Variant(1), Variant(870.5), 800, times + "100870,5000000000"},
        {"drift just above", Variant(band * 1.0001), Variant(1), Variant(870.5), 800, QString(29, ' ')},
        {"no clock row", Variant::null(), Variant(1), Variant(870.5), 800, QString(29, ' ')},
        {"speed at the minimum", Variant(0.0), Variant(1), Variant(800.0), 800, times + "100800,0000000000"},
        {"speed just below", Variant(0.0), Variant(1), Variant(799.99), 800, times + "1" + QString(16, ' ')},
        {"speed just below 100000", Variant(0.0), Variant(1), Variant(99999.99), 0, times + "199999,9900000000"},
        {"speed 100000", Variant(0.0), Variant(1), Variant(100000.0), 0, times + "1" + QString(16, ' ')},
        {"day 0", Variant(0.0), Variant(0), Variant(900.0), 800, times + " 00900,0000000000"},
        {"day 10", Variant(0.0), Variant(10), Variant(900.0), 800, times + " 00900,0000000000"},
        {"no speed", Variant(0.0), Variant(1), Variant::null(), 0, times + "1" + QString(16, ' ')},
    };
    for (const Case& c : cases)
        EXPECT_EQ(fedexport::arrivalBlock(c.drift, arrival, corrected, c.doegn, c.speed, c.minimum).toStdString(),
                  c.expected.toStdString())
            << c.name;
    // Without arrival (minimum 0, speed 0): blank times and day, the speed written.
    EXPECT_EQ(fedexport::arrivalBlock(Variant(0.0), Variant::null(), Variant::null(), Variant(1), Variant(0), 0),
              QString(13, ' ') + QStringLiteral("00000,0000000000"));

    // Kilometres become whole metres in seven digits: 157.5 gives 0157500, and 1234.5678 is
    // rounded from 1234567.8 to 1234568. Of a longer number the last seven digits are kept, so
    // 12345500 gives 2345500. A missing distance gives seven blanks, which keeps the record's
    // length.
    EXPECT_EQ(fedexport::distanceMetres(Variant(157.5)), QStringLiteral("0157500"));
    EXPECT_EQ(fedexport::distanceMetres(Variant(1234.5678)), QStringLiteral("1234568"));
    EXPECT_EQ(fedexport::distanceMetres(Variant(12345.5)), QStringLiteral("2345500"));
    EXPECT_EQ(fedexport::distanceMetres(Variant::null()), QString(7, ' '));
}

} // namespace
} // namespace pv::test
