// What the timing-import dialog says when a run fails, seen as a person sees it: the dialog opened
// from the main window's menu, driven by mouse, each message on the screen while the dialog's
// status line is looked at.

#include "core/ui/Appl.h"
#include "platform/shell/registry.h"
#include "platform/system/danish_texts.h"
#include "tests/support/fake_program.h"
#include "tests/support/on_screen_questions.h"
#include "tests/support/window_testing.h"
#include "tests/timing_import/booking_fixture.h"
#include "timing_import/ui/install.h"

#include <QAction>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>

namespace pv::timing {
namespace {

using pv::timing::test::clockLine;
using pv::timing::test::pigeonLine;

class ImportMessages : public pv::timing::test::BookingTest {
protected:
    ImportMessages()
    {
        session().AktuelUge = Variant(kWeek);
        install(installed);
        const auto show = pv::test::onScreenQuestion();
        ui.setShowOnScreen([this, show](const pv::test::ScriptedInteraction::Call& call) {
            QLabel* status = QApplication::activeModalWidget()
                ? QApplication::activeModalWidget()->findChild<QLabel*>(QStringLiteral("Status"))
                : nullptr;
            statusWhileAsked << (status ? status->text() : QStringLiteral("<no status line>"));
            show(call);
        });
    }

    // A click on an option's round button, which a wide option's middle may miss.
    static void clickOption(QRadioButton* option)
    {
        ASSERT_TRUE(option);
        QTest::mouseClick(option, Qt::LeftButton, {}, QPoint(6, option->height() / 2));
        EXPECT_TRUE(option->isChecked()) << option->objectName().toStdString();
    }

    // Opens the dialog from the main window's menu, clicks `system` and `port`, then "Indlæs
    // resultater", and closes the dialog with "Luk" once the run is over.
    void importResults(const char* system, const char* port)
    {
        Appl appl(session());
        appl.show();
        appl.activateWindow();
        ASSERT_TRUE(pv::test::waitForWindowActive(&appl));
        QAction* entry = appl.menuEntry(QStringLiteral("ImporterResultater"));
        ASSERT_TRUE(entry);
        bool ran = false;
        QTimer::singleShot(0, [&] {
            QWidget* dialog = QApplication::activeModalWidget();
            ASSERT_TRUE(dialog);
            ASSERT_TRUE(pv::test::waitForWindowActive(dialog));
            clickOption(pv::test::child<QRadioButton>(dialog, system));
            clickOption(pv::test::child<QRadioButton>(dialog, port));
            QTest::mouseClick(pv::test::child<QPushButton>(dialog, "btnOk(1)"), Qt::LeftButton);
            statusAfter = pv::test::child<QLabel>(dialog, "Status")->text();
            ran = true;
            pv::test::waitForKeyboard();
            QTest::mouseClick(pv::test::child<QPushButton>(dialog, "btnCancel"), Qt::LeftButton);
        });
        entry->trigger();
        EXPECT_TRUE(ran);
    }

    shell::ScopedRegistry installed;
    QStringList statusWhileAsked;
    QString statusAfter = QStringLiteral("<not looked at>");
};

TEST_F(ImportMessages, AUnikonPortWithoutADeviceIsNamedWithTheSystemsReasonInDanish)
{
    // The program runs with Qt's Danish texts, which give the system's reasons.
    const auto danish = installDanishQtTexts();
    ASSERT_TRUE(danish) << "Qt's Danish texts are not installed on this machine";
    const QString device = program.filePath(QStringLiteral("ingen-enhed"));
    program.write(QStringLiteral("CONFIG.INI"), "[Porte]\r\nCOM2=" + device.toLocal8Bit() + "\r\n");
    ui.setNextAnswer(Answer::Ok);
    importResults("Unicom", "COM2");
    ASSERT_EQ(ui.calls().size(), 1) << ui.texts().join(" | ").toStdString();
    EXPECT_EQ(ui.last().text, QStringLiteral("Porten COM2 (%1) kunne ikke åbnes: Filen eller mappen findes ikke").arg(device));
    EXPECT_EQ(ui.last().title, QStringLiteral("Fejl"));
    EXPECT_EQ(statusWhileAsked, QStringList{QString()}) << "the failure ends the reading the status spoke of";
    EXPECT_EQ(statusAfter, QString());
}

TEST_F(ImportMessages, AMalformedKelvorFileLeavesNoResultCodeInTheStatusLine)
{
    // The older transfer program leaves a file whose third line has a loft number that is none,
    // after a pigeon line whose booking showed its result code in the status line.
    addEntry(k91, QStringLiteral("123-26-0002"), QStringLiteral("Hansen"));
    pv::test::FakeProgram transfer(program.path(), QStringLiteral("PNKLOADR.EXE"));
    transfer.writeFile(QStringLiteral("W001002.D00"),
                       clockLine("012", "3001080000", "0102080000", "080000") + "\r\n"
                           + pigeonLine("012", "26", "123", "2", "91", "3101120000") + "\r\n"
                           + clockLine("-12", "3001080000", "0102080000", "080000") + "\r\n");
    ui.setNextAnswer(Answer::Ok);
    importResults("Kelvor", "COM1");
    ASSERT_EQ(ui.calls().size(), 1) << ui.texts().join(" | ").toStdString();
    EXPECT_TRUE(ui.last().text.startsWith(QStringLiteral("Feltet slagnummer (\"-12\") er ikke et tal."))) << ui.last().text.toStdString();
    EXPECT_EQ(statusWhileAsked, QStringList{QString()}) << "no result code of a booking the run rolled back";
    EXPECT_EQ(statusAfter, QString());
    EXPECT_TRUE(entry(k91, QStringLiteral("123-26-0002"), QStringLiteral("Hjemkomst")).isNull()) << "the run is rolled back";
}

} // namespace
} // namespace pv::timing
