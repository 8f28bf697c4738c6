#include "core/session.h"
#include "member_exchange/ui/MedlWeb.h"
#include "member_exchange/ui/install.h"
#include "platform/forms/long_work_host.h"
#include "platform/shell/registry.h"
#include "tests/federation_import/import_fixture.h"
#include "tests/support/fake_web_server.h"
#include "tests/support/random_input.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <functional>

namespace pv::members {
namespace {

class MedlWebDialog : public test::ImportFixture {
protected:
    MedlWebDialog()
    {
        program.write(QStringLiteral("CONFIG.INI"), "[Qvn]\r\nMedlemsprogramURL=" + server.baseUrl().toUtf8() + "\r\n");
        session().Db = club.db;
        setClub(QStringLiteral("7"));
        club.exec("INSERT INTO Slag (Kodenr, Navn, CHR) VALUES (3, 'Hansen', 'DK3')");
        club.exec("INSERT INTO Duebestand ([Ring nummer], SlagRef, Aktiv, Køn, Lnr) VALUES ('007-24-0003', 'Hansen', 'X', 'U', 3)");
        club.exec("INSERT INTO Kapflyvninger (Uge, Farvekode, Regi) VALUES (25, '91', 'Qvn')");
    }
    ~MedlWebDialog() override { session().Db = dao::Database(); }
    template <typename W>
    static W* child(QWidget* d, const char* name) { return d->findChild<W*>(QString::fromLatin1(name)); }

    // A fetch the server keeps waiting until the client leaves.
    void holdNextFetch()
    {
        test::FakeReply silent;
        silent.silent = true;
        server.enqueue(silent);
    }

    test::FakeWebServer server;
    test::ScopedTimeouts patient; // the server answers once the test has looked
};

// From the menu entry, as a new user goes: the week typed, "Hent anmeldelser", the progress line
// while the server answers, the loft's summary, and "Luk".
TEST_F(MedlWebDialog, FetchFromTheMenuShowsTheLoftInProgress)
{
    shell::ScopedRegistry installed;
    install(installed);
    test::FakeReply held = test::FakeReply::ok("0  37\r\n12591007-24-0003          ");
    held.held = true;
    server.enqueue(held);
    ui.setNextAnswer(Answer::Ok);
    QString seen;
    bool ran = false;
    QTimer::singleShot(0, [&] {
        auto* d = qobject_cast<MedlWeb*>(QApplication::activeModalWidget());
        ASSERT_TRUE(d);
        EXPECT_EQ(d->windowTitle(), QStringLiteral("Overfør data til/fra WEB-medlemsprogram"));
        EXPECT_EQ(child<QLineEdit>(d, "txtURL")->text(), server.baseUrl());
        EXPECT_FALSE(child<QLineEdit>(d, "txtURL")->isEnabled());
        EXPECT_EQ(child<QComboBox>(d, "cmbSlag")->count(), 1);
        EXPECT_EQ(child<QComboBox>(d, "cmbSlag")->currentText(), QString());
        EXPECT_TRUE(child<QPushButton>(d, "cmdClose")->isDefault());
        child<QLineEdit>(d, "txtUge")->setText(QStringLiteral("25"));
        auto* progress = child<QLabel>(d, "lblProcessing");
        // Read once the request has reached the server, which answers only then.
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, [&] {
            if (seen.isEmpty() && !server.requests().isEmpty()) {
                seen = progress->text();
                server.release();
            }
        });
        poll.start(10);
        child<QPushButton>(d, "cmdImport")->click();
        EXPECT_EQ(progress->text(), QString());
        child<QPushButton>(d, "cmdClose")->click();
        ran = true;
    });
    installed.runCommand(QStringLiteral("mnuMedlWeb"));
    EXPECT_TRUE(ran);
    EXPECT_EQ(seen, QStringLiteral("Importerer 3 Hansen"));
    EXPECT_EQ(server.lastRequest().target, QByteArray("/api/export/007/003/25"));
    EXPECT_EQ(ui.texts(), QStringList{QStringLiteral("Importen er færdig for Hansen. Data importeret for følgende flyvninger:\r\nUge 25, 91 ")});
    EXPECT_EQ(club.count(QStringLiteral("SELECT * FROM Deltagere WHERE SlagRef = 'Hansen'")), 1);
}

// "Luk", or Esc, pressed again and again while the server keeps the fetch waiting: the fetch's
// waits take each at once, the fetch stops with nothing booked and says once which lofts it did
// not fetch, and the dialog stays open (it refuses to close while its work runs); the next "Luk"
// closes it.
TEST_F(MedlWebDialog, LukOrEscAgainAndAgainDuringTheFetchStopItAndTheNextLukCloses)
{
    // The fixture's patient time-outs: the presses come once the request has reached the server,
    // however long a loaded machine takes for that, and only a press ends the fetch.
    const struct {
        const char* key;
        std::function<void(MedlWeb&)> press;
    } presses[] = {
        {"Luk", [](MedlWeb& d) { QTest::mouseClick(child<QPushButton>(&d, "cmdClose"), Qt::LeftButton); }},
        {"Esc", [](MedlWeb& d) { QTest::keyClick(child<QLineEdit>(&d, "txtUge"), Qt::Key_Escape); }},
    };
    for (const auto& p : presses) {
        SCOPED_TRACE(p.key);
        ui.clear();
        holdNextFetch();
        const qsizetype requested = server.requests().size();
        MedlWeb d;
        d.show();
        child<QLineEdit>(&d, "txtUge")->setText(QStringLiteral("25"));
        auto* host = d.findChild<forms::LongWorkHost*>();
        ASSERT_TRUE(host);
        int pressedWhileFetching = 0;
        QTimer person;
        QObject::connect(&person, &QTimer::timeout, [&] {
            if (pressedWhileFetching > 0 || server.requests().size() == requested || !host->isRunning())
                return;
            for (int i = 0; i < 5; ++i) {
                p.press(d);
                pressedWhileFetching += host->isRunning() && d.isVisible();
            }
        });
        person.start(10);
        ui.setNextAnswer(Answer::Ok);
        child<QPushButton>(&d, "cmdImport")->click();
        person.stop();
        EXPECT_EQ(pressedWhileFetching, 5);
        EXPECT_TRUE(d.isVisible()) << "the fetch stops; the dialog stays";
        EXPECT_EQ(child<QLabel>(&d, "lblProcessing")->text(), QString());
        EXPECT_EQ(ui.texts(), QStringList{QStringLiteral("Hentningen blev afbrudt: anmeldelserne for slag 3 er ikke hentet.")});
        QTest::mouseClick(child<QPushButton>(&d, "cmdClose"), Qt::LeftButton);
        EXPECT_FALSE(d.isVisible());
    }
    EXPECT_EQ(club.count(QStringLiteral("SELECT * FROM Deltagere")), 0);
}

// The random pass leaves the dialog by its ways out while the fetch waits for the server ("Luk"
// first, as a person most often leaves): "Luk" stops the fetch, and the next way is taken at a
// later step, once the fetch has seen the stop. A step the pass ran inside its own wait for the
// close took the next way inside it, again and again, and the fetch never got back.
TEST_F(MedlWebDialog, TheRandomPassLeavesItWhileTheFetchWaits)
{
    QWidget main;
    main.show();
    QTemporaryDir sandbox;
    test::RandomInput input(&main, sandbox.path());
    QPointer<MedlWeb> shown;
    bool fetch = false;
    int lukWhileFetching = 0;
    const test::RandomWindow medlWeb{
        QStringLiteral("MedlWeb"),
        [&] {
            shown = new MedlWeb;
            shown->setAttribute(Qt::WA_DeleteOnClose);
            shown->setWindowModality(Qt::ApplicationModal);
            shown->show();
            if (!fetch)
                return;
            // The run's first open starts a fetch the server holds: the run's events come inside it.
            fetch = false;
            holdNextFetch();
            auto* host = shown->findChild<forms::LongWorkHost*>();
            QObject::connect(child<QPushButton>(shown, "cmdClose"), &QPushButton::clicked, host, [&, host] {
                lukWhileFetching += host->isRunning();
            });
            child<QLineEdit>(shown, "txtUge")->setText(QStringLiteral("25"));
            child<QPushButton>(shown, "cmdImport")->click();
        },
        [&]() -> QWidget* { return shown && shown->isVisible() ? shown.data() : nullptr; }};
    // The window opened in between, while the dialog is left.
    QPointer<QDialog> between;
    input.interludes = {test::RandomWindow{QStringLiteral("between"),
                                           [&] {
                                               between = new QDialog;
                                               between->setAttribute(Qt::WA_DeleteOnClose);
                                               between->setModal(true);
                                               between->show();
                                           },
                                           [&]() -> QWidget* { return between && between->isVisible() ? between.data() : nullptr; }}};
    for (quint64 seed = 1; seed <= 4; ++seed) {
        fetch = true;
        for (const QString& failure : input.run(medlWeb, seed, 12))
            ADD_FAILURE() << failure.toStdString();
        EXPECT_FALSE(shown && shown->isVisible());
    }
    EXPECT_GT(lukWhileFetching, 0) << "a run left the dialog while its fetch waited";
}

} // namespace
} // namespace pv::members
