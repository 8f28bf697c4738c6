#include "core/ui/Appl.h"
#include "core/ui/Logon.h"
#include "platform/forms/stored_into.h"
#include "printing/print_database.h"
#include "printing/ui/Udskrivbox.h"
#include "races/ui/Uroplysn.h"
#include "tests/program_install/program_fixture.h"
#include "timing_import/ui/KelvorRemoteStrikeDialog.h"

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QSet>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace pv {
namespace {

// The window a box lies in: the dialog or child window that holds it.
const QWidget* windowOf(const QWidget* box)
{
    const QWidget* w = box;
    while (w->parentWidget() && !w->isWindow() && !qobject_cast<const QMdiSubWindow*>(w->parentWidget()))
        w = w->parentWidget();
    return w;
}

bool insideAGrid(const QWidget* box)
{
    for (const QWidget* w = box->parentWidget(); w; w = w->parentWidget())
        if (qobject_cast<const QAbstractItemView*>(w))
            return true;
    return false;
}

// The program's windows, opened as a person opens them, each text box checked against the field
// its text goes into: a box that names no field (nor that its text goes into none) fails here, as
// does one that takes more characters than its text field holds.
class BoxSizes : public ProgramInstall {
protected:
    void sweep(const QWidget* window)
    {
        for (const QLineEdit* box : window->findChildren<QLineEdit*>()) {
            if (insideAGrid(box)) // a cell's editor takes its column's size as it opens
                continue;
            // A combo box's own line is named by its combo.
            const QString name = box->objectName().isEmpty() ? box->parentWidget()->objectName() : box->objectName();
            const QString window = windowOf(box)->objectName();
            swept.insert(window);
            const std::string where = (window + QLatin1Char('/') + name).toStdString();
            const std::optional<forms::TextField> field = forms::textFieldOf(box);
            if (!field) {
                ADD_FAILURE() << where << " names no field its text goes into";
                continue;
            }
            if (field->size > 0) {
                EXPECT_LE(box->maxLength(), field->size) << where << " takes more than " << field->name.toStdString();
            }
        }
    }
    // Sweeps the modal window `open` shows, then cancels it.
    void sweepModal(const std::function<void()>& open)
    {
        QTimer::singleShot(0, [this] {
            if (QWidget* modal = QApplication::activeModalWidget())
                sweep(modal);
            test::cancelModalWindows();
        });
        open();
        QApplication::processEvents();
    }

    QSet<QString> swept;
};

TEST_F(BoxSizes, EveryTextBoxTakesAtMostItsFieldsSize)
{
    const QList<std::pair<QString, shell::RecordKey>> records = addOneRecordOfEachKind();
    Appl appl(session());
    appl.show();
    // The menu's dialogs first: the password's is refused while a child window is open.
    sweepModal([&] { appl.findChild<QAction*>(QStringLiteral("mnuPassword"))->trigger(); });
    for (const QString& command : {commands::ImporterResultater, commands::Importer, commands::Eksporter,
                                   commands::mnuEksporterSlagadm, commands::mnuMedlWeb, commands::mnuGemBackup,
                                   commands::mnuLaesBackup})
        sweepModal([&] { appl.menuEntry(command)->trigger(); });

    // The child windows, and the dialogs they open in turn.
    for (const QString& kind : kinds::listWindows)
        installed.showList(kind);
    QWidget* race = nullptr;
    for (const auto& [kind, key] : records) {
        shell::RecordRequest request;
        request.kind = kind;
        request.key = key;
        auto* window = dynamic_cast<QWidget*>(installed.openRecordWindow(request));
        if (kind == kinds::KapflyvningerDialog)
            race = window;
    }
    ASSERT_NE(race, nullptr);
    appl.menuEntry(commands::Udskriv)->trigger();
    appl.menuEntry(commands::mnuRinge)->trigger();
    QApplication::processEvents();
    sweep(&appl);
    sweepModal([&] {
        auto* list = dynamic_cast<QWidget*>(shell::findListWindow(kinds::KapflyvningerList));
        QTest::mouseClick(test::child<QPushButton>(list, "cmdNew"), Qt::LeftButton);
    });
    sweepModal([&] { printing::Udskrivbox::showModal(std::make_shared<printing::PrintDatabase>(session().Db), &appl); });
    sweep(new races::Uroplysn(QStringLiteral("Hansen"), QStringLiteral("02"), Variant(12), race));
    sweep(new timing::KelvorRemoteStrikeDialog(&appl));
    Logon logon(session());
    sweep(&logon);

    for (const char* window : {"SlagDialog", "KapflyvningerDialog", "MesterskaberDialog", "Indskud", "Udskrift",
                               "IMPORT_RESULTATER", "INDLAES_DATA", "UDLAES_DATA", "EksportSlagadm", "MedlWeb",
                               "Backup", "SkiftPassword", "NyKapfl", "Udskrivbox", "Uroplysn",
                               "KelvorRemoteStrikeDialog", "Logon"})
        EXPECT_TRUE(swept.contains(QString::fromLatin1(window))) << window << " was not swept";
}

} // namespace
} // namespace pv
