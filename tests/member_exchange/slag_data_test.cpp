/*
 * Checks the loft-data text that ExportSlagdata builds from a club database, in its file form and
 * its web form. The fixture's constructor fills the database with one known loft; the helpers run
 * the export and cut the text into records at the separator of the chosen mode. One test fixes the
 * whole text, and the later ones change a few rows and look at the records that should move with
 * them. On a failure the export returns an empty text, so the reason is read from the scripted ui.
 */
#include "member_exchange/slag_data.h"

#include "platform/dao/transaction.h"
#include "platform/text/codepage.h"
#include "tests/member_exchange/member_fixture.h"

namespace pv::members {
namespace {

// One loft of a small club: Hansen (7) with two pigeons, two stations (one at a distance), two
// races of 2025, one entry with a result and one federation statistics row.
class SlagData : public ::testing::Test {
protected:
    SlagData()
    {
        // The blanks round the club name are there to be trimmed: the first record must read
        // "00117 123Vester Klub".
        m.club.exec(QStringLiteral("UPDATE Generelt SET Version = 117, Forening = '123', Navn = '  Vester Klub ', Sektion = '4'"));
        m.club.exec(QStringLiteral("DELETE FROM Markering"));
        m.club.exec(QStringLiteral("INSERT INTO Markering (Id, Sport_Qvn, Sport_Qvn_L, Max_DM_lang) VALUES (1, 3, 12, 2)"));
        m.club.exec(QStringLiteral("DELETE FROM Indskud"));
        // Each amount lands in a three-digit group of its own: 10, 20, 5 and 15 become 010, 020,
        // 005 and 015 in the 3D record, and columns not named here become 000. The Sektion row
        // below fills the 3S record in the same way.
        m.club.exec(QStringLiteral("INSERT INTO Indskud (Regi, A_Klasse1, A_Klasse2, KL_P, Slagspil) VALUES ('Qvn', 10, 20, 5, 15)"));
        m.club.exec(QStringLiteral("INSERT INTO Indskud (Regi, B_Klasse6, KL_R) VALUES ('Sektion', 7, 1)"));
        m.addLoft(7, QStringLiteral("Hansen"));
        m.addLoft(8, QStringLiteral("Jensen"));
        m.addPigeon(QStringLiteral("012-24-0815"), QStringLiteral("Hansen"));
        // The two Null values leave a single blank after the ring number.
        m.addPigeon(QStringLiteral("012-24-0816"), QStringLiteral("Hansen"), Variant::null(), Variant::null());
        // Belongs to the other loft, so this ring must not turn up in Hansen's records.
        m.addPigeon(QStringLiteral("012-24-0900"), QStringLiteral("Jensen"));
        m.addStation(QStringLiteral("101"), QStringLiteral("Hamburg"));
        m.addStation(QStringLiteral("202"), QStringLiteral("Køge"));
        // Station 101 gets a distance, printed as 0123456 for 123.456. Station 202 has no row here
        // and must still be listed, with 0000000.
        m.club.exec(QStringLiteral("INSERT INTO Afstandsliste (SlagRef, Stationsnr, Afstand) VALUES (7, '101', 123.456)"));
        // 45703 is the serial number of 15 February 2025 and 0.3125 of a day is 07:30, which gives
        // 1502250730 in the race record. The fee 1500 prints as 001500 and the negative supplement
        // as -00250, its sign taking one of the six places.
        race1 = m.addRace(7, QStringLiteral("9101"), QStringLiteral("101"),
                          {{"SlipDato", Variant::date(45703)}, {"Sliptid", Variant::date(0.3125)}, {"LMU", Variant("L")},
                           {"Kl_P", Variant(true)}, {"Slagspil_S", Variant(true)}, {"Gebyr", Variant(1500)},
                           {"Tillæg_Due", Variant(-250)}, {"MaxAntDuer", Variant::integer(0)}, {"GebyrSlag", Variant(0)}});
        // With no station or release given, the record keeps its width by printing blanks in those
        // places.
        race2 = m.addRace(8, QStringLiteral("95"), QString());
        m.addEntry(QStringLiteral("012-24-0815"), race1, QStringLiteral("Hansen"));
        // Needs no WHERE, as this is the single entry. The numbers all differ, so two swapped
        // columns would show in the record.
        m.club.exec(QStringLiteral("UPDATE Deltagere SET [Meter / min] = 1234.5, Slagnr = 1, Slagialt = 2, Placering = 3, "
                                   "ForeningIalt = 40, AntPræmier = 10, Point = 12.5"));
        // Week, colour code and ring match the entry above, so this row is written in its place.
        // Speed 0 and the Null points come out as "   0.00" and "00000,00000".
        m.club.exec(QStringLiteral("INSERT INTO Statistik (Statistiktype, Uge, KK, Hastighed, Ringnummer, Kodenr, [Nr egne], "
                                   "[Antal egne], [Nr forening], [Antal forening], [Nr sektion], [Antal sektion], "
                                   "[Antal præmier], Station, Sektionspoint, År) "
                                   "VALUES ('1', '07', '91', 0, '012-24-0815', 7, 4, 10, 12, 150, 100, 1500, 25, '101', Null, 2025)"));
    }

    QString slagdata(const QString& name = QStringLiteral("Hansen"), bool reg = false, const QString& mode = QStringLiteral("file"))
    {
        return ExportSlagdata(m.club.db, ui, name, reg, mode);
    }
    // The result records only.
    QStringList results()
    {
        QStringList nines;
        for (const QString& r : records())
            if (r.startsWith(QLatin1Char('9')))
                nines << r;
        return nines;
    }
    QStringList records(const QString& mode = QStringLiteral("file"))
    {
        // Has to follow the export's own choice of separator: line ends for exactly "file", a bar
        // for any other mode.
        return slagdata(QStringLiteral("Hansen"), false, mode).split(mode == QLatin1String("file") ? QStringLiteral("\r\n") : QStringLiteral("|"));
    }

    test::MemberClub m;
    test::ScriptedInteraction ui;
    int race1 = 0, race2 = 0;
};

TEST_F(SlagData, GoldenTextsInBothModes)
{
    // The last record reads: 9, week 07, colour code 91, seven places of speed, the ring without
    // dashes (012240815), loft 007, seven counts of five digits (4, 10, 12, 150, 100, 1500, 25),
    // station 101, and the points with a decimal comma.
    const QStringList file = {
        "00117 123Vester Klub",
        "1007Hansen",
        "21200030000000200",
        "3D010020000000000000000000000000000000005000000000015",
        "3S000000000000000000000000000000000007000000000001000",
        "41010123456Hamburg",
        "42020000000Køge",
        "507911011502250730LP   S   001500-00250000000000000         000000",
        "50895" "              " "        " "000000000000000000000            000000",
        "6012-24-0815UX",
        "6012-24-0816 ",
        "704",
        "90791   0.000122408150070000400010000120015000100015000002510100000,00000",
    };
    const QString fileText = slagdata();
    EXPECT_EQ(fileText.split(QStringLiteral("\r\n")), file);
    // Written as the Windows code page, with no line end after the last record.
    EXPECT_EQ(text::toAnsi(fileText), text::toAnsi(file.join(QStringLiteral("\r\n"))));
    // In the Windows code page ø is the single byte F8; UTF-8 would need two bytes, and this
    // search would fail.
    EXPECT_TRUE(text::toAnsi(fileText).contains("K\xf8ge"));

    // The web form leaves out the names of the club, the loft and the stations; the other records
    // are the same in both forms.
    const QStringList web = {
        "00117 123", "1007", "21200030000000200", file[3], file[4], "41010123456", "42020000000", file[7], file[8],
        file[9], file[10], "704", file[12],
    };
    EXPECT_EQ(slagdata(QStringLiteral("Hansen"), false, QStringLiteral("web")), web.join(QLatin1Char('|')));
    // The mode is compared with its letter case, so "File" gives the web form.
    EXPECT_EQ(slagdata(QStringLiteral("Hansen"), false, QStringLiteral("File")), web.join(QLatin1Char('|')));
    EXPECT_TRUE(ui.calls().isEmpty());
}

// One record of the text after a change of the fixture: the record at `index` (negative from the end).
TEST_F(SlagData, SingleRecords)
{
    // A Null does not always print as zeros. Without a club number the record shrinks to
    // "00117Vester Klub", and a Null [Nr sektion] makes the statistics record five characters
    // shorter.
    const struct {
        const char* name;
        QStringList sql;
        // Counted in the text after the change. Without the Markering row its record is missing,
        // so the first stakes record moves from 3 to 2; without the Generelt row the loft moves
        // from 1 to 0.
        int index;
        // Speed is cut to two decimals in seven places and capped: 987.654 gives " 987.65" and
        // 12345 gives 9999.99. In the private-race case the statistics row moves to week 08, so it
        // no longer covers the entry, which then comes last with its own 12.5 points.
        QString record;
    } cases[] = {
        {"club without number", {"UPDATE Generelt SET Forening = Null"}, 0, "00117Vester Klub"},
        {"club without section", {"UPDATE Generelt SET Sektion = Null"}, 11, "7"},
        {"Regi in another letter case", {"UPDATE Indskud SET Regi = 'QVN' WHERE Regi = 'Qvn'"}, 3,
         "3S010020000000000000000000000000000000005000000000015"},
        {"no Markering row: stakes follow the loft", {"DELETE FROM Markering"}, 2,
         "3D010020000000000000000000000000000000005000000000015"},
        {"no Generelt row: the loft first, no section", {"DELETE FROM Generelt"}, 0, "1007Hansen"},
        {"four-digit speed and own points of a private race",
         {"UPDATE Statistik SET Uge = '08'", "UPDATE Kapflyvninger SET Regi = 'Privat'"}, -1,
         "907911234.500122408150070000100002000030004000000000000001010100012,50000"},
        {"speed 987.654", {"UPDATE Statistik SET Hastighed = 987.654"}, -1,
         "90791 987.650122408150070000400010000120015000100015000002510100000,00000"},
        {"speed 12345", {"UPDATE Statistik SET Hastighed = 12345"}, -1,
         "907919999.990122408150070000400010000120015000100015000002510100000,00000"},
        {"statistics without year, counts Null", {"UPDATE Statistik SET År = Null, [Nr sektion] = Null, Sektionspoint = 12.5"}, -1,
         "90791   0.0001224081500700004000100001200150015000002510100012,50000"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        dao::Transaction tx(m.club.db); // each case from the fixture
        for (const QString& sql : c.sql)
            m.club.exec(sql);
        const QStringList r = records();
        // value() returns an empty string for an index outside the list, so a text that is too
        // short fails as a mismatch and prints its records.
        EXPECT_EQ(r.value(c.index < 0 ? r.size() + c.index : c.index), c.record) << r.join(QLatin1Char('\n')).toStdString();
    }
}

TEST_F(SlagData, OwnEntriesThatTheStatisticsDoNotCover)
{
    // Built from the entry itself: 1 of 2 in the loft, 3 of 40 in the club, zeros for the section
    // pair and 10 prizes. The points stay zero, as the race is not private.
    const QString own = QStringLiteral("907911234.500122408150070000100002000030004000000000000001010100000,00000");
    const QString stat = QStringLiteral("90791   0.000122408150070000400010000120015000100015000002510100000,00000");
    // A type-2 row of the same week, colour code and ring keeps the entry out and is not written.
    EXPECT_EQ(results(), QStringList{stat});
    // The changes from here on add up, since this test has no transaction to undo them.
    m.club.exec(QStringLiteral("UPDATE Statistik SET Statistiktype = '2'"));
    EXPECT_EQ(results(), QStringList{});
    // Another year: the row is not the season's, so the entry is written.
    m.club.exec(QStringLiteral("UPDATE Statistik SET Statistiktype = '1', År = 2024"));
    EXPECT_EQ(results(), QStringList{own});
    // No season year (races of two years): every own entry, no statistics.
    m.club.exec(QStringLiteral("UPDATE Statistik SET År = 2025"));
    m.club.exec(QStringLiteral("UPDATE Kapflyvninger SET SlipDato = #2024-06-01# WHERE RecordCounter = ?"), {Variant::longValue(race2)});
    EXPECT_EQ(results(), QStringList{own});
    // No distance from the loft to the race's station: no line.
    m.club.exec(QStringLiteral("DELETE FROM Afstandsliste"));
    EXPECT_EQ(results(), QStringList{});
}

TEST_F(SlagData, NamesWithQuotesGiveTheSameRecords)
{
    const QStringList plain = records();
    for (const char* name : {"Han\"sen", "Han'sen"}) {
        SCOPED_TRACE(name);
        // Never committed, so the names go back when the scope ends. The second name needs that,
        // as its update looks for 'Hansen' again.
        dao::Transaction tx(m.club.db);
        const QString quoted = QString::fromUtf8(name);
        m.club.exec(QStringLiteral("UPDATE Slag SET Navn = ? WHERE Kodenr = 7"), {Variant(quoted)});
        // Pigeons and entries refer to the loft by its name, so they must be renamed with it or
        // they would drop out of the text.
        m.club.exec(QStringLiteral("UPDATE Duebestand SET SlagRef = ? WHERE SlagRef = 'Hansen'"), {Variant(quoted)});
        m.club.exec(QStringLiteral("UPDATE Deltagere SET SlagRef = ?"), {Variant(quoted)});
        m.club.exec(QStringLiteral("UPDATE Statistik SET År = 2024")); // the own entry is written too
        QStringList expected = plain;
        expected[1] = QStringLiteral("1007") + quoted;
        expected << QStringLiteral("907911234.500122408150070000100002000030004000000000000001010100000,00000");
        const QStringList got = slagdata(quoted).split(QStringLiteral("\r\n"));
        // The first twelve records run up to the section. The thirteenth of the plain text is the
        // statistics record, which the year 2024 removes, so after these just the last record is
        // compared.
        EXPECT_EQ(got.mid(0, 12), expected.mid(0, 12));
        EXPECT_EQ(got.last(), expected.last());
    }
}

TEST_F(SlagData, RegistersTheLoftOnceWhenAsked)
{
    const QString users = QStringLiteral("SELECT Slag FROM BrugereMedlProg");
    EXPECT_FALSE(slagdata(QStringLiteral("Hansen"), false).isEmpty());
    EXPECT_TRUE(m.rows(users).isEmpty());
    EXPECT_FALSE(slagdata(QStringLiteral("Hansen"), true).isEmpty());
    EXPECT_FALSE(slagdata(QStringLiteral("Hansen"), true).isEmpty());
    // Two exports that asked for registration leave one row.
    EXPECT_EQ(m.rows(users), QStringList{"7"});
}

TEST_F(SlagData, FailuresGiveTheEmptyTextAfterTheirMessage)
{
    const auto box = [](const QString& text) {
        return std::make_tuple(text, QStringLiteral("Fejl"), Icon::Exclamation, Buttons::OkOnly);
    };
    const auto last = [this] {
        const auto c = ui.last();
        return std::make_tuple(c.text, c.title, c.icon, c.buttons);
    };
    // One answer for each of the three failing exports below.
    for (Answer a : {Answer::Ok, Answer::Ok, Answer::Ok})
        ui.setNextAnswer(a);
    EXPECT_EQ(slagdata(QStringLiteral("Ukendt"), true), QString());
    EXPECT_EQ(last(), box(QStringLiteral("Slag ikke fundet.")));
    // An unknown name leaves no registration, although one was asked for.
    EXPECT_TRUE(m.rows(QStringLiteral("SELECT Slag FROM BrugereMedlProg")).isEmpty());
    EXPECT_EQ(slagdata(QString(), true), QString());
    EXPECT_EQ(last(), box(QStringLiteral("Slagnummer eller slagnavn er ikke angivet.")));
    // Any other failure: its own description; the registration made before it stays.
    m.club.db.deleteTableDef(QStringLiteral("Stationer"));
    EXPECT_EQ(slagdata(QStringLiteral("Hansen"), true), QString());
    EXPECT_EQ(std::get<1>(last()), QStringLiteral("Fejl"));
    EXPECT_FALSE(std::get<0>(last()).isEmpty());
    EXPECT_EQ(m.rows(QStringLiteral("SELECT Slag FROM BrugereMedlProg")), QStringList{"7"});
}

} // namespace
} // namespace pv::members
