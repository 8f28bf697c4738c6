// Prints from a club file that cannot be written (write-protected, or damaged): a print reads what
// can be read, stores what it must outside the club file, and the club file stays as it was; a
// print that cannot be made says that printing failed, and why.
#include "print_form_fixture.h"
#include "print_test_support.h"

#include "platform/dao/file_state.h"
#include "schema/club_file_check.h"
#include "tests/support/disk_faults.h"

#include <QCheckBox>
#include <QRegularExpression>
#include <QPushButton>
#include <QRadioButton>

#include <functional>

namespace pv::test {
namespace {

using printing::Udskrivbox;
using printing::udskriftsjob;

class UnwritableClubPrints : public PrintFormTest {
protected:
    void TearDown() override
    {
        PrintFormTest::TearDown();
        fx.db.close();
        if (!path.isEmpty())
            dao::setReadOnlyReason(path, {});
    }

    // Opens the fixture's club file again as start opens one it cannot write: read-only, every
    // write refused with start's reason; a damaged one first loses a page of its entries (race 1's,
    // added for it; the fixture's own entries lie on the page before).
    void reopen(bool damaged)
    {
        fx.db.close();
        path = fx.folder.filePath(QStringLiteral("data.mdb"));
        if (damaged) {
            addParticipants(path, 400);
            damageTablePage(path, QStringLiteral("Deltagere"));
        }
        dao::setReadOnlyReason(path, damaged ? schema::damagedClubFileText(path) : schema::readOnlyClubFileText(path));
        fx.db = dao::Workspace::defaultWorkspace().openDatabase(path, dao::OpenOptions{false, true, {}, damaged});
        session().Db = fx.db;
        before = fileHash(path);
    }

    // The request printed by the print box to the printer; the messages it gave (`told`: one is
    // expected).
    QStringList printed(const Udskriftsjob& job, bool told = false)
    {
        ScriptedInteraction ui;
        if (told)
            ui.setNextAnswer(Answer::Ok);
        udskriftsjob() = job;
        QPointer<Udskrivbox> box = new Udskrivbox(std::make_shared<printing::PrintDatabase>(session().Db));
        box->findChild<QRadioButton*>(QStringLiteral("OptionPrinter"))->setChecked(true);
        box->findChild<QPushButton*>(QStringLiteral("Udskriv"))->click();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(box.isNull());
        return ui.texts();
    }

    QString path;
    QByteArray before;
};

// Every kind of the print box comes out of a write-protected club file, the saved queries and
// working tables it fills stored outside it; nothing is said, and the file is as it was.
TEST_F(UnwritableClubPrints, EveryKindComesOutOfAWriteProtectedFile)
{
    addKindFixtures(fx);
    reopen(false);
    for (const KindCase& c : everyKind()) {
        SCOPED_TRACE(c.kind);
        RecordingReportService reports;
        EXPECT_EQ(printed(c.request()).join(" | ").toStdString(), "");
        ASSERT_EQ(reports.records().size(), 1);
        EXPECT_EQ(reports.last().title, QString::fromUtf8(c.title));
        EXPECT_EQ(reports.last().output, RecordingReportService::Output::PrintedEx);
    }
    EXPECT_EQ(fileHash(path), before) << "the club file is as it was";
}

// The print form's commands that compute before the print box (the race result recomputes its
// races, the statistics the club's own) compute in the same working copy the print then reads.
TEST_F(UnwritableClubPrints, CommandsThatComputeFirstPrintWhatTheyComputed)
{
    fx.addClocks();
    fx.db.execute("UPDATE Kapflyvninger SET Beregn = True");
    reopen(false);
    ScriptedInteraction ui;
    RecordingReportService reports;

    open(printing::PrintFormRequest::raceResult(2));
    c<QCheckBox>("chkVisAlleKapflyvninger3")->setChecked(true);
    EXPECT_TRUE(print("Command7"));
    EXPECT_EQ(ui.texts(), QStringList{});
    ASSERT_EQ(reports.records().size(), 1);
    QStringList races = columnTexts(*reports.last().table1, "KapflyvningREF");
    races.removeDuplicates();
    races.sort();
    EXPECT_EQ(races.join(' ').toStdString(), "1 2 3 4");

    c<QRadioButton>("radForeningStat")->click();
    c<QRadioButton>("radAlleDuer")->click();
    c<QCheckBox>("chkStatMedtagForenFlyvn")->setChecked(true);
    EXPECT_TRUE(print("Command13"));
    EXPECT_EQ(ui.texts(), QStringList{});
    EXPECT_EQ(reports.records().size(), 2);
    EXPECT_TRUE(CBool(fx.db.openRecordset("SELECT Beregn FROM Kapflyvninger WHERE RecordCounter = 4",
                                          dao::RecordsetType::Snapshot)
                          .value(0)))
        << "computed in the copy only";
    EXPECT_EQ(fileHash(path), before) << "the club file is as it was";
}

// On a damaged club file a print whose rows lie elsewhere comes out whole: the prints of race 2,
// whose entries lie before the damaged page of race 1's, count race 2's entries only. One that
// meets the damage says that printing failed, where (the club file, not the copy) and what start
// said of the file.
TEST_F(UnwritableClubPrints, ADamagedFilePrintsWhatCanBeRead)
{
    reopen(true);
    const auto request = [](const char* kind, const char* valg, const Variant& p1, const Variant& p2) {
        Udskriftsjob j = printRequest(kind, QString::fromUtf8(valg), p1, p2);
        j.Flag = -1;
        return j;
    };
    const Variant race = Variant("Kapflyvning");
    const char* const rings = "123-25-0711 123-25-1211";
    const struct {
        Udskriftsjob job;
        bool comesOut;
        std::vector<std::pair<const char*, const char*>> rows = {}; // columns printed, each its values in order
    } cases[] = {
        {printRequest("Medlemsliste", {}), true},
        {printRequest("Kapflyvningsplan", QStringLiteral("1"), Variant(1), Variant(1)), true},
        {printRequest("Kapflyvningsresultat", QStringLiteral("2"), Variant(2)), true,
         {{"Ring nummer", rings}, {"AntalSlag", "2 2"}, {"Antal", "2 2"}, {"Placering", "1 2"}}},
        {request("Kapflyvningsanmeldelse", "2", {}, race), true,
         {{"Ring nummer", rings}, {"AntalSlag", "2 2"}, {"Antal", "1 1"}}},
        {request("Korrektionsskema", "2", {}, race), true, {{"Ringnummer", rings}}},
        {printRequest("Foreningens kapflyvn.regnsk.", QStringLiteral("2"), {}, race), true,
         {{"AntalSlag", "2 2"}, {"Antal_Ring nummer", "1 1"}}},
        {request("Deltagerliste", "2", {}, race), true, {{"Ring nummer", rings}}},
        {printRequest("Kapflyvningsresultat", QStringLiteral("-1"), Variant(2)), false},
        {request("Deltagerliste", "20", {}, Variant("Uge")), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.job.Rapporttype.toStdString() + " " + c.job.Valg.toStdString());
        RecordingReportService reports;
        const QStringList told = printed(c.job, !c.comesOut);
        if (c.comesOut) {
            EXPECT_EQ(told.join(" | ").toStdString(), "");
            ASSERT_EQ(reports.records().size(), 1);
            EXPECT_EQ(reports.last().output, RecordingReportService::Output::PrintedEx);
            const report::ReportTable& t = *reports.last().table1;
            for (const auto& [column, values] : c.rows) {
                QStringList texts; // the rows that have one (the correction form's blank lines have none)
                for (const auto& row : t.rows)
                    if (const Variant& v = row[t.column(QString::fromUtf8(column))]; !v.isNull())
                        texts << CStr(v);
                EXPECT_EQ(texts.join(' ').toStdString(), values) << column;
            }
            continue;
        }
        ASSERT_EQ(told.size(), 1);
        EXPECT_EQ(told.first(), QStringLiteral("Udskriften kunne ikke laves.\r\n\r\nDatabaseformatet i '") + path
                                    + QString::fromUtf8("' genkendes ikke.\r\n\r\nTabellen Deltagere kan ikke læses.\r\n\r\n")
                                    + schema::damagedClubFileText(path));
        for (const auto& r : reports.records())
            EXPECT_EQ(r->output, RecordingReportService::Output::None) << "nothing printed";
    }
    EXPECT_EQ(fileHash(path), before) << "the club file is as it was";
}

// A print with nothing in it on a write-protected club file says only that: nothing failed.
TEST_F(UnwritableClubPrints, APrintWithNothingInItSaysOnlyThat)
{
    reopen(false);
    RecordingReportService reports;
    EXPECT_EQ(printed(printRequest("Kapflyvningsresultat", QStringLiteral("9"), Variant(2)), true),
              QStringList{QStringLiteral("Kapflyvningen findes ikke.")});
    EXPECT_TRUE(reports.records().isEmpty());
}

// On a damaged club file the form's commands that compute before the print box tell one message
// naming the club file, never the working copy they computed in, and promise no print that then
// fails: the week's result (a race left out, the others' rows meeting the damage), the result of
// the race whose entries lie on the damaged page, and the club's statistics each say that printing
// failed, why, which table cannot be read and what to do, and no print box shows.
TEST_F(UnwritableClubPrints, ACommandThatMeetsTheDamageNamesTheClubFileAndPromisesNoPrint)
{
    fx.addClocks();
    fx.db.execute("UPDATE Kapflyvninger SET Beregn = True");
    reopen(true);
    const QString failed = QStringLiteral("Udskriften kunne ikke laves.");
    const struct {
        const char* name;
        std::function<void()> choose;
        const char* button;
    } commands[] = {
        {"the week's result", [] { c<QCheckBox>("chkVisAlleKapflyvninger3")->setChecked(true); }, "Command7"},
        {"the club's statistics",
         [] {
             c<QRadioButton>("radForeningStat")->click();
             c<QRadioButton>("radAlleDuer")->click();
             c<QCheckBox>("chkStatMedtagForenFlyvn")->setChecked(true);
         },
         "Command13"},
        {"the race's result",
         [] {
             open(printing::PrintFormRequest::raceResult(1));
             c<QCheckBox>("chkVisAlleKapflyvninger3")->setChecked(false);
         },
         "Command7"},
    };
    open(printing::PrintFormRequest::raceResult(2));
    for (const auto& command : commands) {
        SCOPED_TRACE(command.name);
        ScriptedInteraction ui;
        ui.setNextAnswer(Answer::Ok);
        RecordingReportService reports;
        command.choose();
        EXPECT_FALSE(print(command.button)) << "no print box";
        ASSERT_EQ(ui.texts().size(), 1) << ui.texts().join(" | ").toStdString();
        const QString told = ui.texts().first();
        EXPECT_TRUE(told.contains(failed + QStringLiteral("\r\n\r\nDatabaseformatet i '") + path
                                  + QStringLiteral("' genkendes ikke.")))
            << told.toStdString();
        EXPECT_TRUE(told.endsWith(QString::fromUtf8("Tabellen Deltagere kan ikke læses.\r\n\r\n")
                                  + schema::damagedClubFileText(path)))
            << told.toStdString();
        EXPECT_FALSE(told.contains(QString::fromUtf8("udskrives"))) << told.toStdString();
        const QRegularExpression files(QStringLiteral("'([^']*data\\.mdb)'"));
        for (auto match = files.globalMatch(told); match.hasNext();)
            EXPECT_EQ(match.next().captured(1), path) << "only the club file is named";
        EXPECT_TRUE(reports.records().isEmpty());
    }
    EXPECT_EQ(fileHash(path), before) << "the club file is as it was";
}

} // namespace
} // namespace pv::test
