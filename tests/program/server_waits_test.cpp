// Waits on a server from a window: a server that takes the request and never answers. Esc, "Luk"
// and the window's close box each stop the wait at once; the window says in one line what reached
// the server or what was not fetched, stays open, and the club file is as it was.
#include "core/session.h"
#include "federation_export/ui/UDLAES_DATA.h"
#include "federation_import/import_items.h"
#include "federation_import/ui/INDLAES_DATA.h"
#include "member_exchange/ui/MedlWeb.h"
#include "platform/forms/long_work_host.h"
#include "tests/program/person.h"
#include "tests/program/whole_program.h"
#include "tests/support/fake_web_server.h"

#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QRadioButton>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

namespace pv::test {
namespace {

enum class Way { Esc, Luk, CloseBox };

const char* wayName(Way way)
{
    static const char* const names[] = {"Esc", "Luk", "CloseBox"};
    return names[int(way)];
}

class ServerWaits : public WholeProgram {
public:
    ServerWaits()
    {
        FakeReply silent;
        silent.silent = true;
        server.setDefaultReply(silent);
        folder.write(QStringLiteral("CONFIG.INI"), "[Generelt]\r\nLand=DK\r\n");
        installProgram();
    }

    // Start-up has made its own check already: only then do the federation's addresses name the
    // server that never answers.
    void pointAddressesAtTheServer()
    {
        const QByteArray url = server.baseUrl().toUtf8();
        folder.write(QStringLiteral("CONFIG.INI"),
                     "[Generelt]\r\nLand=DK\r\n[Qvn]\r\nSekretariatURL=" + url + "\r\nMedlemsprogramURL=" + url + "\r\n");
        folder.write(QStringLiteral("QVN.INI"), "[Import]\r\nSektionURL=" + url + "\r\n");
    }

    // Presses `start` in `dialog` (whose "Luk" is `luk`) and, once the server has the request and
    // the wait is on, leaves by `way`; then answers the window's message. The club file is
    // compared before and after.
    void stopTheWait(QWidget* dialog, QWidget* start, QWidget* luk, Way way)
    {
        auto* host = dialog->findChild<forms::LongWorkHost*>();
        ASSERT_NE(host, nullptr);
        const auto before = wholeDatabase(session().Db);
        const qsizetype requested = server.requests().size();
        bool left = false;
        QTimer person;
        QObject::connect(&person, &QTimer::timeout, [&] {
            if (left || server.requests().size() == requested || !host->isRunning())
                return;
            left = true;
            switch (way) {
            case Way::Esc:
                QTest::keyClick(dialog->focusWidget() ? dialog->focusWidget() : dialog, Qt::Key_Escape);
                break;
            case Way::Luk:
                person::click(luk);
                break;
            case Way::CloseBox:
                dialog->close(); // what the window manager's close box asks of the window
                break;
            }
        });
        person.start(10);
        person::click(start);
        person.stop();
        EXPECT_TRUE(left) << "the request never reached the server";
        EXPECT_FALSE(host->isRunning());
        EXPECT_TRUE(dialog->isVisible()) << "the wait stops; the window stays to say so";
        EXPECT_EQ(wholeDatabase(session().Db), before);
    }

    // The wait over, "Luk" (`luk`) is the dialog's own again: it closes the dialog.
    static void closeByItsLuk(QWidget* dialog, QWidget* luk)
    {
        QPointer<QWidget> shown(dialog);
        person::click(luk);
        EXPECT_TRUE(waitForEvent([&] { return shown.isNull() || !shown->isVisible(); }));
    }

    FakeWebServer server;
    ScopedTimeouts patient; // a wait nothing stops would outlast the test's patience
};

class ExportWaits : public ServerWaits, public ::testing::WithParamInterface<Way> {};

// Filer > Eksporter til Qvn og sektion, "Regnskab til Qvn (torsdag)", "Overfør direkte".
TEST_P(ExportWaits, StopTheUploadAndSayItMayHaveArrived)
{
    start();
    smallClub(1);
    pointAddressesAtTheServer();
    bool ran = false;
    person::whenModal<fedexport::UDLAES_DATA>([&](fedexport::UDLAES_DATA* d) {
        auto* list = person::find<QListWidget>(d, QStringLiteral("List1"));
        const QListWidgetItem* item = list->findItems(QStringLiteral("Regnskab til Qvn (torsdag)"), Qt::MatchExactly).value(0);
        ASSERT_NE(item, nullptr);
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(item).center());
        person::type(person::find(d, QStringLiteral("Uge")), QStringLiteral("20"));
        ASSERT_TRUE(person::find<QRadioButton>(d, QStringLiteral("optAPI"))->isChecked());
        ui->setNextAnswer(Answer::Yes); // no pigeons in the report: send it all the same
        ui->setNextAnswer(Answer::Ok);
        stopTheWait(d, person::find(d, QStringLiteral("Udlaes")), person::find(d, QStringLiteral("Command2")), GetParam());
        EXPECT_EQ(ui->texts(),
                  (QStringList{QString::fromUtf8("Der optræder ingen duer i udlæsningen. Ønsker du alligevel at udlæse filen?"),
                               QStringLiteral("Overførslen blev afbrudt, efter at data var sendt: sekretariatet kan have "
                                              "modtaget dem.")}));
        EXPECT_EQ(server.lastRequest().target, QByteArray("/api/club-program/race-signups/217/20/default"));
        closeByItsLuk(d, person::find(d, QStringLiteral("Command2")));
        ran = true;
    });
    person::menu(appl.get(), 'f', 'e');
    EXPECT_TRUE(ran);
}

INSTANTIATE_TEST_SUITE_P(Ways, ExportWaits, ::testing::Values(Way::Esc, Way::Luk, Way::CloseBox),
                         [](const auto& info) { return std::string(wayName(info.param)); });

class MemberProgramWaits : public ServerWaits, public ::testing::WithParamInterface<Way> {};

// Filer > Overfør til/fra WEB-medlemsprogram, "Opdater medlemsprogram".
TEST_P(MemberProgramWaits, StopTheUploadAndSayItMayHaveArrived)
{
    start();
    smallClub(1);
    exec("INSERT INTO Duebestand ([Ring nummer], SlagRef, Aktiv, Køn, Lnr) VALUES ('217-26-0001', 'Jens Hansen', 'X', 'U', 1)");
    pointAddressesAtTheServer();
    bool ran = false;
    person::whenModal<members::MedlWeb>([&](members::MedlWeb* d) {
        ui->setNextAnswer(Answer::Ok);
        stopTheWait(d, person::find(d, QStringLiteral("cmdUpdate")), person::find(d, QStringLiteral("cmdClose")), GetParam());
        EXPECT_EQ(ui->texts(), QStringList{QStringLiteral("Overførslen blev afbrudt, efter at data var sendt: "
                                                          "medlemsprogrammet kan have modtaget dem.")});
        EXPECT_EQ(server.lastRequest().target, QByteArray("/api/uploadClubData/217/update/basic"));
        closeByItsLuk(d, person::find(d, QStringLiteral("cmdClose")));
        ran = true;
    });
    appl->menuEntry(commands::mnuMedlWeb)->trigger();
    EXPECT_TRUE(ran);
}

INSTANTIATE_TEST_SUITE_P(Ways, MemberProgramWaits, ::testing::Values(Way::Esc, Way::Luk, Way::CloseBox),
                         [](const auto& info) { return std::string(wayName(info.param)); });

class EntryFetchWaits : public ServerWaits, public ::testing::WithParamInterface<Way> {};

// Filer > Overfør til/fra WEB-medlemsprogram, week 20, "Hent anmeldelser": the wait for the first
// of three lofts is stopped; the lofts not fetched are named.
TEST_P(EntryFetchWaits, StopTheFetchAndSayWhichLoftsWereNotFetched)
{
    start();
    smallClub(3);
    pointAddressesAtTheServer();
    bool ran = false;
    person::whenModal<members::MedlWeb>([&](members::MedlWeb* d) {
        person::type(person::find(d, QStringLiteral("txtUge")), QStringLiteral("20"));
        ui->setNextAnswer(Answer::Ok);
        stopTheWait(d, person::find(d, QStringLiteral("cmdImport")), person::find(d, QStringLiteral("cmdClose")), GetParam());
        EXPECT_EQ(ui->texts(), QStringList{QStringLiteral("Hentningen blev afbrudt: anmeldelserne for slag 1-3 er ikke hentet.")});
        EXPECT_EQ(server.lastRequest().target, QByteArray("/api/export/217/001/20"));
        closeByItsLuk(d, person::find(d, QStringLiteral("cmdClose")));
        ran = true;
    });
    appl->menuEntry(commands::mnuMedlWeb)->trigger();
    EXPECT_TRUE(ran);
}

INSTANTIATE_TEST_SUITE_P(Ways, EntryFetchWaits, ::testing::Values(Way::Esc, Way::Luk, Way::CloseBox),
                         [](const auto& info) { return std::string(wayName(info.param)); });

class FederationImportWaits : public ServerWaits, public ::testing::WithParamInterface<Way> {};

// Filer > Importer, "Internet", the section's data: the download's wait is stopped; nothing is
// imported and nothing is said.
TEST_P(FederationImportWaits, StopTheDownload)
{
    start();
    smallClub(1);
    pointAddressesAtTheServer();
    bool ran = false;
    person::whenModal<fedimport::INDLAES_DATA>([&](fedimport::INDLAES_DATA* d) {
        auto* list = person::find<QListWidget>(d, QStringLiteral("List1"));
        const QListWidgetItem* item = list->findItems(fedimport::kSektionsdata, Qt::MatchExactly).value(0);
        ASSERT_NE(item, nullptr);
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(item).center());
        // A radio button takes a click on its circle or its caption.
        auto* url = person::find<QRadioButton>(d, QStringLiteral("optURL"));
        QTest::mouseClick(url, Qt::LeftButton, {}, QPoint(url->height() / 2, url->height() / 2));
        ASSERT_TRUE(url->isChecked());
        stopTheWait(d, person::find(d, QStringLiteral("Indlaes")), person::find(d, QStringLiteral("Command1")), GetParam());
        EXPECT_EQ(ui->texts(), QStringList());
        EXPECT_EQ(server.lastRequest().target, QByteArray("/SEK217.DAT"));
        closeByItsLuk(d, person::find(d, QStringLiteral("Command1")));
        ran = true;
    });
    person::menu(appl.get(), 'f', 'i');
    EXPECT_TRUE(ran);
}

INSTANTIATE_TEST_SUITE_P(Ways, FederationImportWaits, ::testing::Values(Way::Esc, Way::Luk, Way::CloseBox),
                         [](const auto& info) { return std::string(wayName(info.param)); });

} // namespace
} // namespace pv::test
