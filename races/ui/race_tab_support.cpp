/*
 * Builds the race dialog's named controls and carries out what the typing, leave and grid rules
 * decide. The rules return plain values; the functions here put the text, column or key into
 * effect on the widget, and keys travel on through the forms layer's SendKeys calls. Focus decides
 * much: a text the program sets in a box without focus is neither completed nor moved on from.
 */
#include "races/ui/race_tab_support.h"

#include "platform/forms/data_control.h"
#include "platform/forms/data_grid.h"
#include "platform/forms/data_list.h"
#include "platform/forms/events.h"
#include "platform/forms/window_focus.h"
#include "platform/forms/window_helpers.h"
#include "platform/value/conversions.h"
#include "platform/value/errors.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFocusEvent>
#include <QLineEdit>
#include <QPushButton>

namespace pv::races {

QLineEdit* namedLineEdit(QWidget* parent, const char* name, int maxLength)
{
    auto* box = new QLineEdit(parent);
    box->setObjectName(QString::fromUtf8(name));
    if (maxLength > 0)
        box->setMaxLength(maxLength);
    return box;
}

QComboBox* namedComboBox(QWidget* parent, const char* name)
{
    auto* box = new QComboBox(parent);
    box->setObjectName(QString::fromUtf8(name));
    box->setEditable(true);
    // Without NoInsert, Qt would add a typed text to the list when the user presses Enter.
    box->setInsertPolicy(QComboBox::NoInsert);
    return box;
}

QCheckBox* namedCheckBox(QWidget* parent, const char* name, const char* caption)
{
    auto* box = new QCheckBox(QString::fromUtf8(caption), parent);
    box->setObjectName(QString::fromUtf8(name));
    return box;
}

QPushButton* namedButton(QWidget* parent, const char* name, const char* caption)
{
    auto* button = new QPushButton(QString::fromUtf8(caption), parent);
    button->setObjectName(QString::fromUtf8(name));
    return button;
}

QString valueText(const Variant& v)
{
    return v.isNull() || v.isEmpty() || (v.isText() && v.rawText().isEmpty()) ? QString() : CStr(v);
}

Message fejl(const QString& text)
{
    Message m;
    m.text = text;
    m.title = QStringLiteral("Fejl");
    m.icon = Icon::Exclamation;
    return m;
}

void moveOn(QWidget* box)
{
    if (QApplication::focusWidget() == box)
        forms::SendKeysNumLock(QStringLiteral("{Enter}"));
}

void followTyping(QLineEdit* box, TypedText (*rule)(const QString&))
{
    if (QApplication::focusWidget() != box)
        return;
    const TypedText typed = rule(box->text());
    // setText puts the cursor at the end, so it is skipped when the rule changed nothing;
    // otherwise typing in the middle of a text would lose its place.
    if (typed.text != box->text())
        box->setText(typed.text);
    if (typed.moveOn)
        moveOn(box);
}

void sendFollowKey(FollowKey key, bool keepNumLock)
{
    if (key == FollowKey::None)
        return;
    const QString keys = key == FollowKey::Enter ? QStringLiteral("{Enter}") : QStringLiteral("{Down}");
    if (keepNumLock)
        forms::SendKeysNumLock(keys);
    else
        forms::SendKeys(keys);
}

namespace {

bool movesFocus(const QEvent* event, QEvent::Type type)
{
    if (event->type() != type)
        return false;
    // The cast holds only because the callers pass FocusIn or FocusOut as the type, which Qt
    // delivers as a QFocusEvent.
    return forms::keyboardMoves(static_cast<const QFocusEvent*>(event)->reason());
}

} // namespace

bool leavesBox(const QEvent* event)
{
    return movesFocus(event, QEvent::FocusOut);
}

bool entersBox(const QEvent* event)
{
    return movesFocus(event, QEvent::FocusIn);
}

std::optional<Message> refusalMessage(const std::optional<QString>& refusal)
{
    if (!refusal)
        return std::nullopt;
    Message m;
    m.text = *refusal;
    return m;
}

std::optional<Message> applyLeave(QLineEdit* box, const BoxLeave& leave)
{
    box->setText(leave.text);
    return refusalMessage(leave.refusal);
}

bool walkOnEnter(forms::DataGrid* grid, forms::KeyDownEvent& event, const std::function<GridStep(int)>& rule,
                 bool& gridKeyBusy)
{
    if ((event.key != Qt::Key_Return && event.key != Qt::Key_Enter)
        || (event.modifiers & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier)))
        return true;
    // Cleared before the rule runs, so Enter stays consumed even when the save is refused or
    // throws.
    event.key = 0;
    FlagGuard busy(gridKeyBusy, grid);
    try {
        const GridStep step = rule(grid->col());
        if (!step.saveRow) {
            grid->setCol(step.column);
        } else if (const forms::RowSave saved = grid->saveRow(); saved == forms::RowSave::Gone) {
            return false;
        } else if (saved == forms::RowSave::Stored) {
            // Reached only for a stored row: any other outcome but Gone leaves the column alone
            // and sends no Down, so the user stays on the row.
            grid->setCol(step.column);
            forms::SendKeysNumLock(QStringLiteral("{Down}"));
        }
        return forms::letPendingEventsRun(grid);
    } catch (const RuntimeError&) {
        // Any error ends the key silently, the grid walk flag cleared.
    }
    return true;
}

void typeLoftNumber(QString& typed, forms::DataList* list, forms::KeyPressEvent& event)
{
    const std::optional<QString> digits = typedLoftNumber(typed, event.character);
    if (!digits)
        return;
    const bool escape = event.character == QChar(27);
    typed = *digits;
    // Escape takes over the rule's digits too, but its character is left in the event and no
    // search is made.
    if (escape)
        return;
    event.character = QChar();
    forms::DataControl* rows = list->rowSource();
    if (!rows || !rows->hasRecordset())
        return;
    dao::Recordset& rs = rows->recordset();
    // toInt drops leading zeros, so a typed "007" looks for Kodenr 7. Without a match the list
    // keeps its selection, while the digits stay in typed for the next key.
    rs.findFirst(QStringLiteral("Kodenr = ?"), {Variant(typed.toInt())});
    if (!rs.noMatch())
        list->setBoundText(rs.value(list->boundColumn()));
}

} // namespace pv::races
