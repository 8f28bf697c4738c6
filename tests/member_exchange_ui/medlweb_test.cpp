#include "core/session.h"
#include "member_exchange/ui/MedlWeb.h"
#include "member_exchange/ui/install.h"
#include "platform/shell/registry.h"
#include "tests/federation_import/import_fixture.h"
#include "tests/support/fake_web_server.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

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

} // namespace
} // namespace pv::members
