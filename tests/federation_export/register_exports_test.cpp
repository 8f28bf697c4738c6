// The three registers for the federation: ring series, pigeons and national-championship choices.
#include "federation_export/export_dispatch.h"
#include "federation_export/register_exports.h"
#include "platform/text/codepage.h"
#include "tests/federation_export/export_fixture.h"
#include "tests/federation_export/fixture_week.h"
#include "tests/federation_export/golden.h"
#include "tests/support/club_database.h"
#include "tests/support/fake_web_server.h"

#include "core/server_kald.h"

namespace pv::test {
namespace {

using fedexport::ExportRequest;
using fedexport::Medium;

// A station at a fixed distance from every loft, and a race from it in `week`.
int dmRace(dao::Database& db, int week, const char* code, const char* lmu, const char* station)
{
    // Gives back the race's key, which a choice stores. The code alone would not do, since two of
    // the championship races below share 91.
    return addRace(db, week, code, "Qvn", lmu, station);
}

// Writes one row per loft and race. `loft` is the loft number and is not looked up first, so a
// choice for a number without a loft can be stored as well.
void choose(dao::Database& db, int loft, int race)
{
    insert(db, "DMKapflyvningerSlag", {{"Mesterskab", u("DM")}, {"Slag", loft}, {"Kapflyvning", race}});
}

// Takes kilometres, while the tallies count metres: 1499.9 here becomes 1499900 there.
void distance(dao::Database& db, int loft, const char* station, double km)
{
    insert(db, "Afstandsliste", {{"SlagRef", loft}, {"Stationsnr", u(station)}, {"Afstand", km}});
}

// The register data of the fixture club: ring series, pigeons with Danish controller names, and
// the national-championship choices (loft 7 qualifies exactly, loft 12 is 100 metres short, loft
// 3 chose nothing).
void fillRegisters(dao::Database& db)
{
    // Ring series and pigeons name their loft by its name, while distances and choices use the
    // loft number. The values come as Variants so that a series can lack a field.
    auto series = [&db](const char* loft, const Variant& aar, const Variant& fra, const Variant& til, const Variant& supp) {
        insert(db, "Fodringsserier", {{"SlagRef", u(loft)}, {"År", aar}, {"Fra", fra}, {"Til", til}, {"Supplerende", supp}});
    };
    series("Åse Ærtebjerg", u("24"), u("1"), u("40"), Variant::null());
    series("Søren Østergård", u("5"), u("12"), u("250"), Variant::null());
    series("Søren Østergård", u("5"), u("1"), u("11"), u("X"));
    series("Søren Østergård", u("6"), Variant::null(), u("20"), Variant::null()); // no first serial: left out
    series("Bjørn Kjær", u("24"), u("300"), u("320"), Variant::null());
    series("Ukendt Slag", u("24"), u("1"), u("2"), Variant::null());

    // `more` holds just the columns a pigeon has, and the others stay unset, which is how blank
    // fields get into the golden file.
    auto pigeon = [&db](const char* ring, const char* loft, const Row& more) {
        Row row{{"Ring nummer", u(ring)}, {"SlagRef", u(loft)}};
        insert(db, "Duebestand", row + more);
    };
    // Filling codes 1, 3 and 5 but not 2 and 4 leaves gaps, so a code written in the wrong
    // position shows up in the golden file.
    pigeon("123-24-0456", "Søren Østergård",
           {{"Aktiv", u("X")}, {"Køn", u("A")}, {"Kode1", u("1")}, {"Kode3", u("3")}, {"Kode5", u("5")},
            {"VaccDato1", day(2024, 3, 5)}, {"VaccKontrollant1", u("Jørgen Ærbo")}, {"VaccDato2", day(2024, 9, 1)},
            {"VaccKontrollant2", u("Kåre Øst")}, {"EjerKontrolDato", day(2024, 4, 30)}, {"EjerKontrollant", u("Åge")}});
    pigeon("042-24-0001", "Søren Østergård", {{"VaccDato1", day(2024, 3, 5)}});
    pigeon("042-23-0777", "Åse Ærtebjerg", {{"Aktiv", u("X")}, {"Køn", u("U")}});
    pigeon("042-22-0002", "Bjørn Kjær", {{"Kode2", u("K")}, {"EjerKontrolDato", day(2023, 12, 24)}});
    pigeon("042-22-0003", "Ukendt Slag", {});

    // Stations at known distances for the championship choices.
    for (const auto& [nr, name] : QList<QPair<const char*, const char*>>{{"201", "Lang 1"}, {"202", "Lang 2"}, {"203", "Lang 3"}})
        insert(db, "Stationer", {{"Stationsnr", u(nr)}, {"Navn", u(name)}});
    // Loft 7 reaches 3 x 1500 km = 4500000 metres, exactly enough. Loft 12 reaches 1500 + 1500 +
    // 1499.9 km = 4499900 metres and falls short.
    distance(db, 7, "201", 1500.0);
    distance(db, 7, "202", 1500.0);
    distance(db, 7, "203", 1500.0);
    distance(db, 12, "201", 1500.0);
    distance(db, 12, "202", 1500.0);
    distance(db, 12, "203", 1499.9);
    // Races a and b lie in weeks 27 and 29 and c in week 5, so the order of creation is not the
    // order of the weeks. The code 91 occurs in two weeks, which only the week tells apart.
    const int a = dmRace(db, 27, "91", "L", "201");
    const int b = dmRace(db, 29, "92", "O", "202");
    const int c = dmRace(db, 5, "91", "L", "203");
    // Both lofts choose the same three races, so only their distances decide that one qualifies
    // and the other does not.
    for (int race : {a, b, c}) {
        choose(db, 7, race);
        choose(db, 12, race);
    }
    choose(db, 99, a); // a loft number no loft has
}

// Gives each test a fresh club database with the fixture week and the register data, and an export
// context pointing at it. A test that changes rows therefore does not disturb the next one.
class RegisterExports : public ExportFixture {
protected:
    RegisterExports()
    {
        fillFixtureWeek(club.db);
        fillRegisters(club.db);
        context.db = club.db;
    }
    // Leaves the week unset, since the registers are not tied to one. The Api medium also needs a
    // url, which the caller fills in.
    ExportRequest request(int item, Medium medium = Medium::Fil)
    {
        ExportRequest r;
        r.item = item;
        r.medium = medium;
        r.folder = program.path();
        return r;
    }
    // The tests take an empty result to mean that no file was written.
    QByteArray file(const char* name) { return read(program.filePath(QString::fromLatin1(name))); }

    ClubDatabase club;
};

// Loft numbers are padded to three digits. Loft 7 is missing because it qualifies, and number 99
// because no loft has it.
const QString kDmQuestion = QStringLiteral("Følgende slag har ikke foretaget valg til DM:\r\n003 - Bjørn Kjær\r\n\r\n"
                                           "Følgende slag opfylder ikke minimumskrav:\r\n012 - Åse Ærtebjerg");

// The three exports run one after another on the same fixture, so the list of shown messages grows
// through the test and is compared as a whole at the end.
TEST_F(RegisterExports, FilesByteForByte)
{
    // An export shows its message boxes while it runs, so the answers must be queued beforehand,
    // one for each box and in the order they appear.
    user.setNextAnswer(Answer::Ok);
    fedexport::runExport(context, request(fedexport::Ringserier));
    EXPECT_EQ(user.last().text, QStringLiteral("Ringserier er udlæst"));
    expectGolden(file("RINGE042.TXT"), QStringLiteral("RINGE042.TXT"));

    user.setNextAnswer(Answer::Ok);
    fedexport::runExport(context, request(fedexport::Duebestand));
    EXPECT_EQ(user.last().text, QStringLiteral("Duebestanden er udlæst"));
    expectGolden(file("DUER042.TXT"), QStringLiteral("DUER042.TXT"));

    user.setNextAnswer(Answer::Ok); // the question: go on with the qualifying lofts
    user.setNextAnswer(Answer::Ok);
    fedexport::runExport(context, request(fedexport::DM));
    EXPECT_EQ(user.texts(), (QStringList{"Ringserier er udlæst", "Duebestanden er udlæst", kDmQuestion, "DM-valg er udlæst"}));
    // Index 2 is the question: the two earlier exports have each shown one message.
    const auto question = user.calls().at(2);
    EXPECT_EQ(question.title, QStringLiteral("Info"));
    EXPECT_EQ(question.buttons, Buttons::OkCancel);
    EXPECT_EQ(question.icon, Icon::Critical);
    // The second button is Cancel, so pressing Enter does not go on without the lofts that fall
    // short.
    EXPECT_EQ(question.defaultButton, 2);
    expectGolden(file("DM042.TXT"), QStringLiteral("DM042.TXT"));
    // In the log, + and - mark entering and leaving the busy state, and the number after @ tells
    // how many messages had been shown by then. "-@1" thus means that the state was left after the
    // completion message; the section export leaves it before, as "-@0".
    EXPECT_EQ(busy, 0);
    // Completion first, then the busy state is left.
    EXPECT_EQ(busyLog.mid(0, 2), (QStringList{"+@0", "-@1"}));
}

// Compares the posted bodies with the same golden files as the file export, so both routes must
// carry the same records. This test only reads those files; with PEL_UPDATE_GOLDEN set it is
// FilesByteForByte that writes them.
TEST_F(RegisterExports, ServiceBodiesArePostedToTheirPaths)
{
    FakeWebServer server;
    struct Case {
        int item;
        const char* path;
        const char* golden;
    };
    const Case cases[] = {
        {fedexport::Ringserier, "/api/club-program/ring-assignments/042", "RINGE042.TXT"},
        {fedexport::Duebestand, "/api/club-program/pigeons/042", "DUER042.TXT"},
        {fedexport::DM, "/api/club-program/dm-signups/042", "DM042.TXT"},
    };
    for (const Case& c : cases) {
        ExportRequest r = request(c.item, Medium::Api);
        r.url = server.baseUrl();
        // The championship export asks its question before anything is sent and so uses one answer
        // more than the other two.
        if (c.item == fedexport::DM)
            user.setNextAnswer(Answer::Ok);
        user.setNextAnswer(Answer::Ok);
        server.enqueue(FakeReply::ok("Modtaget"));
        fedexport::runExport(context, r);
        EXPECT_EQ(user.last().text, QStringLiteral("Følgende beskeder blev returneret fra sekretariatet:\r\n\r\nModtaget"));
        EXPECT_EQ(server.lastRequest().target, QByteArray(c.path));
        QFile golden(QStringLiteral(PEL_SOURCE_DIR "/tests/federation_export/golden/") + QString::fromLatin1(c.golden));
        ASSERT_TRUE(golden.open(QIODevice::ReadOnly));
        // Turns the file's ANSI bytes into the service's form: line ends become bars and tabs
        // become ">>". The header "00042 4.7" with its line end becomes "00042 4.7|", for example.
        // ServerKaldBody then wraps the text as the request body.
        QString body = text::fromAnsi(golden.readAll());
        body.replace(QStringLiteral("\r\n"), QStringLiteral("|"));
        body.replace(QLatin1Char('\t'), QStringLiteral(">>"));
        EXPECT_EQ(server.lastRequest().body, ServerKaldBody(body)) << c.golden;
        EXPECT_FALSE(body.contains(QLatin1Char('\t')));
        // The last line ends with a bar too, just as the last line of the file has its line break.
        EXPECT_TRUE(body.endsWith(QLatin1Char('|')));
    }
    EXPECT_EQ(busy, 0);
}

TEST_F(RegisterExports, LineBuilders)
{
    // The club number fills five digits, so 007 becomes 00007.
    EXPECT_EQ(fedexport::registerHeader(QStringLiteral("007")), QStringLiteral("00007 4.7"));
    // The record reads 1, loft 0007, year 05, first serial 0012, last serial 0250, and a blank
    // where a supplementary series has X.
    EXPECT_EQ(fedexport::ringserieLine(Variant(7), u("5"), u("12"), u("250"), Variant::null()),
              QStringLiteral("100070500120250 "));
    EXPECT_EQ(fedexport::ringserieLine(Variant(7), u("24"), u("1"), u("11"), u("X")), QStringLiteral("10007240001" "0011X"));
    // A missing year throws, whereas the export leaves out a series without a first serial.
    // RefusalsAndErrors relies on this throw to reach the fixed error message.
    EXPECT_THROW(fedexport::ringserieLine(Variant(7), Variant::null(), u("1"), u("2"), Variant::null()), RuntimeError);

    const Variant none = Variant::null();
    // The fields are given by position. In the line, 1, loft 0002 and ring 123-24-0456 without its
    // dashes are followed by seven blanks, for the two empty fields and the five codes. Then come
    // three six-character dates with tabs between them; a missing date gives six blanks.
    const fedexport::PigeonRow p{Variant(2), u("123-24-0456"), none, none, {none, none, none, none, none},
                                 day(2024, 3, 5), none, none, none, none, none};
    EXPECT_EQ(fedexport::duebestandLine(p, false), QStringLiteral("10002123240456       050324\t      \t      "));
    // The flag selects the service form, with ">>" for each tab.
    EXPECT_EQ(fedexport::duebestandLine(p, true), QStringLiteral("10002123240456       050324>>      >>      "));
    // Loft 0007 and week 05 are padded, and of the race text "91 - Lang" only 91 remains.
    EXPECT_EQ(fedexport::dmLine(Variant(7), Variant(5), u("91 - Lang")), QStringLiteral("100070591"));
}

// Tests the wording on its own, without a database, so the limits can be tried with exact metres.
TEST_F(RegisterExports, DmTallies)
{
    using fedexport::DmLoft;
    auto loft = [](int nr, const char* name, qint64 m, int longs) { return DmLoft{nr, QString::fromUtf8(name), m, longs}; };
    struct Case {
        const char* name;
        QList<DmLoft> lofts;
        // Empty when no loft is to be listed, and then there is nothing to ask.
        QString question;
    };
    // 4500000 metres is enough and 4499900 is not, so the limit itself counts as reached. Distance
    // alone does not do: 5000000 metres with no long race still falls short. A loft with nothing
    // chosen goes into the first list only, and a blank line parts the two lists when both have
    // lofts.
    const Case cases[] = {
        {"exactly 4500 km and 3 long", {loft(7, "A", 4500000, 3)}, {}},
        {"100 metres short", {loft(7, "A", 4499900, 3)}, "Følgende slag opfylder ikke minimumskrav:\r\n007 - A"},
        {"six middle distances of 5000 km", {loft(7, "A", 5000000, 0)}, "Følgende slag opfylder ikke minimumskrav:\r\n007 - A"},
        {"no choice, not short too", {loft(7, "A", 0, 0)}, "Følgende slag har ikke foretaget valg til DM:\r\n007 - A"},
        {"every loft qualifies", {loft(1, "A", 4600000, 3), loft(2, "B", 9000000, 6)}, {}},
        {"both lists", {loft(1, "A", 0, 0), loft(2, "B", 0, 0), loft(3, "C", 100, 3)},
         "Følgende slag har ikke foretaget valg til DM:\r\n001 - A\r\n002 - B\r\n\r\n"
         "Følgende slag opfylder ikke minimumskrav:\r\n003 - C"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(fedexport::dmQuestionText(c.lofts).toStdString(), c.question.toStdString()) << c.name;
}

TEST_F(RegisterExports, DmChoicesWithoutDistanceOrLoftAreLeftOut)
{
    // Loft 3 chooses a race from a station it has no distance to: neither counted nor written.
    const int far = addRace(club.db, 30, "93", "Qvn", "L", "201");
    // The choice row exists, yet loft 3 must still be listed as having chosen nothing.
    choose(club.db, 3, far);
    // No loft qualifies; OK gives the header alone.
    club.exec(QStringLiteral("DELETE FROM Afstandsliste WHERE SlagRef = 7 AND Stationsnr = '203'"));
    // With the distance to station 203 gone, loft 7 keeps 1500 + 1500 = 3000 km and joins loft 12
    // among those that fall short. The first answer is for the question and the second for the
    // completion message.
    user.setNextAnswer(Answer::Ok);
    user.setNextAnswer(Answer::Ok);
    fedexport::runExport(context, request(fedexport::DM));
    EXPECT_EQ(user.texts().first(), QStringLiteral("Følgende slag har ikke foretaget valg til DM:\r\n003 - Bjørn Kjær\r\n\r\n"
                                                   "Følgende slag opfylder ikke minimumskrav:\r\n007 - Søren Østergård\r\n"
                                                   "012 - Åse Ærtebjerg"));
    // The choices of a loft that falls short are not written, even after OK.
    EXPECT_EQ(file("DM042.TXT"), QByteArray("00042 4.7\r\n"));

    // Cancel writes nothing and touches no diskette.
    QFile::remove(program.filePath(QStringLiteral("DM042.TXT")));
    // One answer is enough, as no completion message follows Cancel. The file of the first run is
    // removed above, since it would otherwise be mistaken for output of this one.
    user.setNextAnswer(Answer::Cancel);
    fedexport::runExport(context, request(fedexport::DM));
    EXPECT_TRUE(file("DM042.TXT").isEmpty());
    EXPECT_EQ(busy, 0);
}

TEST_F(RegisterExports, RefusalsAndErrors)
{
    // A series without a ring year (possible in an older database) ends with the fixed message,
    // the busy count restored and an older file left whole.
    club.db.tableDef(QStringLiteral("Fodringsserier")).field(QString::fromUtf8("År")).setRequired(false);
    // The field must stop being required before it can be set to Null. The null year then makes
    // the line builder throw in the middle of the export.
    club.exec(QString::fromUtf8("UPDATE Fodringsserier SET År = Null WHERE SlagRef = 'Bjørn Kjær'"));
    touch(program.filePath(QStringLiteral("RINGE042.TXT")), "gammel\r\n");
    user.setNextAnswer(Answer::Ok);
    fedexport::runExport(context, request(fedexport::Ringserier));
    EXPECT_EQ(user.last().text, QStringLiteral("Der er opstået en fejl ved udlæsningen! Kontakt sekretariatet"));
    EXPECT_EQ(user.last().icon, Icon::None);
    // A failed export may not replace or shorten the file of an earlier one.
    EXPECT_EQ(file("RINGE042.TXT"), QByteArray("gammel\r\n"));
    EXPECT_EQ(busy, 0);

    // Without lofts the championship export refuses; without a club number every register does.
    ClubDatabase empty;
    fillFixtureWeek(empty.db);
    empty.exec(QStringLiteral("DELETE FROM Slag"));
    // The context must be moved to the second database, or the exports would go on reading the
    // first.
    context.db = empty.db;
    user.setNextAnswer(Answer::Ok);
    fedexport::runExport(context, request(fedexport::DM));
    EXPECT_EQ(user.last().text, QStringLiteral("Der er ikke oprettet nogle slag."));
    EXPECT_EQ(user.last().title, QStringLiteral("Fejl"));
    // The lofts are still deleted, so the championship export now has two reasons to refuse. It
    // must name the club number, which shows that this is checked before the lofts.
    empty.exec(QStringLiteral("UPDATE Generelt SET Forening = Null"));
    for (int item : {fedexport::Duebestand, fedexport::Ringserier, fedexport::DM}) {
        user.setNextAnswer(Answer::Ok);
        fedexport::runExport(context, request(item));
        EXPECT_EQ(user.last().text, QStringLiteral("Forening ukendt.")) << item;
        EXPECT_EQ(user.last().icon, Icon::Exclamation);
    }
    EXPECT_EQ(busy, 0);
}

} // namespace
} // namespace pv::test
