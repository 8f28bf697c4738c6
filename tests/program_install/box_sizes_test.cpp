#include "core/ui/Appl.h"
#include "core/ui/Logon.h"
#include "platform/dao/tabledef.h"
#include "platform/forms/data_control.h"
#include "platform/forms/stored_into.h"
#include "platform/forms/write_refusal.h"
#include "printing/print_database.h"
#include "printing/ui/Udskrivbox.h"
#include "races/ui/Uroplysn.h"
#include "tests/program_install/program_fixture.h"
#include "timing_import/ui/KelvorRemoteStrikeDialog.h"

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QSet>
#include <QTest>
#include <QValidator>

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

// Whether `box` takes `text` whole, typed or pasted into it empty: its limit and what its
// validator leaves of it.
bool takesWhole(const QLineEdit* box, const QString& text)
{
    if (text.size() > box->maxLength())
        return false;
    QString left = text;
    int cursor = int(left.size());
    return !box->validator() || (box->validator()->validate(left, cursor) != QValidator::Invalid && left == text);
}

// The most characters the club file's field behind a recordset's column stores; 0 for a column of
// no text field.
int clubFieldSize(const dao::Recordset& rs, int index)
{
    const dao::ColumnInfo& info = rs.columnInfo(index);
    if (info.sourceTable.isEmpty() || !session().Db.hasTableDef(info.sourceTable))
        return 0;
    const dao::Field field = session().Db.tableDef(info.sourceTable).field(info.sourceField);
    return field.type() == dao::FieldType::Text ? field.size() : 0;
}

// A widget hidden by its window's code (not only lying on a tab page not shown).
bool hiddenByItsWindow(const QWidget* w)
{
    return w->isHidden() && w->testAttribute(Qt::WA_WState_ExplicitShowHide);
}

// The program's windows, opened as a person opens them, each text box checked against the field
// its text goes into: a box that names no field (nor that its text goes into none) fails here, as
// does one that takes more characters than its text field holds. Every box bound to a text field
// of a data control is checked from the binding's side too, against the club file's definition of
// the field: the box the person types its value in (itself, or the box a hidden one is filled from)
// takes no text longer than the field.
class BoxSizes : public ProgramInstall {
protected:
    void sweep(const QWidget* window)
    {
        for (const QLineEdit* box : window->findChildren<QLineEdit*>()) {
            if (insideAGrid(box)) // a cell's editor takes its column's size as it opens
                continue;
            const std::string where = placeOf(box);
            const std::optional<forms::TextField> field = forms::textFieldOf(box);
            if (!field) {
                ADD_FAILURE() << where << " names no field its text goes into";
                continue;
            }
            if (field->size > 0) {
                EXPECT_FALSE(takesWhole(box, QString(field->size + 1, QLatin1Char('1'))))
                    << where << " takes more than " << field->name.toStdString();
            }
        }
        for (const forms::DataControl* control : window->findChildren<forms::DataControl*>())
            sweepBound(window, *control);
    }

    void sweepBound(const QWidget* window, const forms::DataControl& control)
    {
        if (!control.hasRecordset())
            return;
        for (QLineEdit* box : window->findChildren<QLineEdit*>()) {
            const forms::FieldBinding* binding = control.bindingOf(box);
            const int index = binding ? control.fieldIndex(binding->field()) : -1;
            if (index < 0)
                continue;
            const int size = clubFieldSize(const_cast<forms::DataControl&>(control).recordset(), index);
            if (size == 0)
                continue;
            ++boundTextBoxes;
            QWidget* place = forms::refusalPlaceOf(box);
            if (place == box && hiddenByItsWindow(box)) {
                ADD_FAILURE() << placeOf(box) << " is hidden and names no box its value is typed in";
                continue;
            }
            auto* combo = qobject_cast<QComboBox*>(place);
            const QLineEdit* typed = combo ? combo->lineEdit() : qobject_cast<QLineEdit*>(place);
            if (!typed)
                continue; // a value chosen, not typed (a non-editable combo box's items)
            EXPECT_FALSE(takesWhole(typed, QString(size + 1, QLatin1Char('1'))))
                << placeOf(typed) << " takes more than the " << size << " characters of " << binding->field().toStdString();
        }
    }

    std::string placeOf(const QLineEdit* box)
    {
        // A combo box's own line is named by its combo.
        const QString name = box->objectName().isEmpty() ? box->parentWidget()->objectName() : box->objectName();
        const QString window = windowOf(box)->objectName();
        swept.insert(window);
        return (window + QLatin1Char('/') + name).toStdString();
    }

    // Sweeps the modal window `open` shows, then cancels it.
    void sweepModal(const std::function<void()>& open)
    {
        withModal(open, [this](QWidget* modal) { sweep(modal); });
    }

    QSet<QString> swept;
    int boundTextBoxes = 0;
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
    EXPECT_GT(boundTextBoxes, 0) << "the bound boxes were reached";
}

} // namespace
} // namespace pv
