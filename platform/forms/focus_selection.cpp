#include "platform/forms/focus_selection.h"

#include "platform/forms/event_rules.h"

#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QFocusEvent>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPointer>

namespace pv::forms {

namespace {

bool inItemView(const QWidget* w)
{
    for (const QWidget* p = w->parentWidget(); p; p = p->parentWidget())
        if (qobject_cast<const QAbstractItemView*>(p))
            return true;
    return false;
}

// The address of the control a window had the focus in as it lost the activation (only compared).
constexpr const char* kLeftAt = "pvFocusLeftAt";

// True when the activation coming back hands `w` a focus the person did not leave there: the
// window's first activation (its own first choice of control), or a control the program focused
// while the window was not active (a refused box taking the focus back while its message box was
// up), which on a desktop hears of it only as the activation returns.
bool enteredAnew(const QWidget* window, const QWidget* w)
{
    const QVariant left = window->property(kLeftAt);
    return !left.isValid() || left.value<quintptr>() != quintptr(w);
}

// The line edit that holds the text of `w`: a line edit (a box, a grid cell's editor), an editable
// combo box's, a spin box's; else nullptr.
QLineEdit* textOf(QWidget* w)
{
    if (auto* edit = qobject_cast<QLineEdit*>(w))
        return edit;
    if (auto* combo = qobject_cast<QComboBox*>(w))
        return combo->isEditable() ? combo->lineEdit() : nullptr;
    if (qobject_cast<QAbstractSpinBox*>(w))
        return w->findChild<QLineEdit*>(QString(), Qt::FindDirectChildrenOnly);
    return nullptr;
}

// Whether a focus-out of `w` hands the keyboard to the frame of its own child window for a moment:
// a click on the frame's title, or on a part of the window that takes no focus, which the frame
// gives straight back.
bool toOwnFrame(const QWidget* w, const QFocusEvent* out)
{
    const auto* frame = qobject_cast<const QMdiSubWindow*>(QApplication::focusWidget());
    return out->reason() == Qt::MouseFocusReason && frame && frame->widget() && frame->widget()->isAncestorOf(w);
}

// A box's cursor and selection, noted as its window's frame takes the keyboard for a moment (the
// box's own focus-out drops the selection) and put back as the keyboard returns.
struct SelectionKept {
    QPointer<QWidget> owner; // the control that had the keyboard
    QPointer<QLineEdit> edit;
    int cursor = 0;
    int start = -1;
    int length = 0;

    void note(QWidget* w)
    {
        owner = w;
        edit = textOf(w);
        if (!edit)
            return;
        cursor = edit->cursorPosition();
        start = edit->selectionStart();
        length = edit->selectionLength();
    }
    // True when `w` is the control noted, its place put back.
    bool putBack(const QWidget* w)
    {
        const bool same = owner && owner == w && edit;
        if (same && length > 0 && start >= 0) {
            // The cursor stays at the end it was at.
            if (cursor == start)
                edit->setSelection(start + length, -length);
            else
                edit->setSelection(start, length);
        } else if (same) {
            edit->setCursorPosition(cursor);
        }
        owner.clear();
        edit.clear();
        return same;
    }
};

class FocusSelection : public EventRule {
public:
    bool filter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::FocusOut && watched->isWidgetType()) {
            auto* w = static_cast<QWidget*>(watched);
            if (toOwnFrame(w, static_cast<QFocusEvent*>(event)))
                kept_.note(w);
            return false;
        }
        if (event->type() == QEvent::WindowDeactivate && watched->isWidgetType()) {
            auto* window = static_cast<QWidget*>(watched);
            if (window->isWindow())
                window->setProperty(kLeftAt, QVariant::fromValue(quintptr(window->focusWidget())));
            return false;
        }
        // Tab, Backtab and shortcuts select by themselves; a click, a popup closing or the window
        // coming back must not. A window's first activation hands its first box the focus as
        // the window's own choice, so it selects as well: a dialog opening on "Total" takes
        // "20" in its place.
        if (event->type() != QEvent::FocusIn || !watched->isWidgetType())
            return false;
        auto* w = static_cast<QWidget*>(watched);
        QWidget* window = w->window();
        if (w == window)
            return false; // the window's own focus-in as it is shown, before its first control's
        if (qobject_cast<QMdiSubWindow*>(w))
            return false; // the frame holds the keyboard only on its way back
        // Back from the frame: the box is as the person left it, a grid cell's editor too.
        if (kept_.putBack(w))
            return false;
        const auto* focus = static_cast<QFocusEvent*>(event);
        const Qt::FocusReason reason = focus->reason();
        if (reason != Qt::OtherFocusReason
            && !(reason == Qt::ActiveWindowFocusReason && enteredAnew(window, w)))
            return false;
        if (inItemView(w))
            return false;
        selectWholeText(w);
        return false;
    }

private:
    SelectionKept kept_;
};

} // namespace

void selectWholeText(QWidget* box)
{
    if (auto* edit = qobject_cast<QLineEdit*>(box)) {
        if (!edit->isReadOnly())
            edit->selectAll();
    } else if (auto* combo = qobject_cast<QComboBox*>(box)) {
        if (combo->isEditable() && combo->lineEdit())
            combo->lineEdit()->selectAll();
    } else if (auto* spin = qobject_cast<QAbstractSpinBox*>(box)) {
        if (!spin->isReadOnly())
            spin->selectAll();
    }
}

void installFocusSelection()
{
    addEventRuleOnce<FocusSelection>(RulePlace::FocusSelection);
}

} // namespace pv::forms
