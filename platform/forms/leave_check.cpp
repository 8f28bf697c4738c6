#include "platform/forms/leave_check.h"

#include "platform/dao/recordset.h"
#include "platform/forms/cell_text.h"
#include "platform/forms/event_rules.h"
#include "platform/forms/modal_wait.h"
#include "platform/forms/focus_selection.h"
#include "platform/forms/own_record.h"
#include "platform/forms/stored_into.h"
#include "platform/forms/window_focus.h"
#include "platform/value/errors.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFocusEvent>
#include <QHash>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QPointer>
#include <QWidget>

namespace pv::forms {

namespace {

// True while a leave check runs or hands the focus back: no other check may start then.
bool checking = false;

bool within(const QWidget* widget, const QWidget* container)
{
    return widget && container && (widget == container || container->isAncestorOf(widget));
}

void refusedClick(QWidget* control);
bool isWayOutOf(const QWidget* control, const QWidget* form);
bool movesToClose(const QWidget* next, const QWidget* form);

// What a check decided. `boxGone`: the events the check let run destroyed the box (its window
// closed and deleted), and with it this check: nothing of either may be read any more.
struct Decision {
    bool refused = false;
    bool boxGone = false;
};

// One check on one box; it lives as long as the box. The leave-check rule below finds it.
class BoxCheck : public QObject {
public:
    BoxCheck(QWidget* box, LeaveCheck check, const QList<QWidget*>& freePassage);
    ~BoxCheck() override;

    // The focus-out of the box: refused when the check refused, the focus is back in the box and
    // the event is to be consumed.
    Decision focusOut(Qt::FocusReason reason)
    {
        const Decision left = focusLeft(reason);
        if (left.boxGone || !left.refused)
            return left;
        // A refused leave has put the focus back into a line edit already: it never lost it, and
        // its own focus-out must not follow and drop the selection the return made.
        return {box_ && box_->hasFocus() && qobject_cast<QLineEdit*>(box_.data()), false};
    }
    // The close of `window`: refused when the check refused it.
    Decision close(QObject* window, QCloseEvent* event)
    {
        if (window != form())
            return {};
        return closeRefused(event);
    }

private:
    // The window the box is part of: its child window in the main window's frame, or its own.
    QWidget* form() const { return formOf(box_); }

    // The window closes without its boxes' checks: its close buttons are free passages.
    bool closesFreely() const { return !freePassage_.isEmpty(); }

    // Nothing typed here can be stored: the file the box stores in is open read-only. A box stored
    // in none stores nothing in the club file.
    bool cannotBeStored() const { return nothingCanBeStoredFrom(key_); }

    Decision focusLeft(Qt::FocusReason reason)
    {
        // A box whose window is closing (hidden already) is not left by the person.
        if (checking || !keyboardMoves(reason) || !box_->isVisible())
            return {};
        // The check may let events run that delete the control the focus went to.
        const QPointer<QWidget> next = QApplication::focusWidget();
        if (!next || next->window() != box_->window() || within(next, box_))
            return {};
        for (const QPointer<QWidget>& free : freePassage_) {
            if (within(next, free))
                return {};
        }
        QWidget* const frame = form()->parentWidget();
        // A click on the window's frame (its close box) moves the focus to the frame.
        if (closesFreely() && next == frame)
            return {};
        if (leftToCloseGoneRecord(box_, next))
            return {};
        if (cannotBeStored()) {
            // A close runs no check: "Luk", or the frame for its close box.
            if (movesToClose(next, form()))
                return {};
            if (!within(next, form())) {
                // Out of the window: let go, and told once the click or key that moved the focus
                // has done what it was for. A message box in the middle of a click takes its
                // release, and the person would click again.
                return {false, runCheck(false).boxGone};
            }
        }
        const Decision decided = runCheck();
        if (decided.refused && !decided.boxGone && reason == Qt::MouseFocusReason)
            refusedClick(next); // the press that moved the focus is still on its way to the control
        return decided;
    }

    // A close that moves no focus (the program's end, the keyboard) checks the box the user is in,
    // as a click on the frame's close box does: a half-typed box is not stored unchecked.
    Decision closeRefused(QCloseEvent* event)
    {
        if (checking || closesFreely() || cannotBeStored() || !within(box_->window()->focusWidget(), box_))
            return {};
        // Nor where the window's record went: its close drops what is typed, told once.
        if (recordOfWindowGone(form()))
            return {};
        const Decision decided = runCheck();
        // A window its check's events deleted has closed all the same: its close event is
        // consumed, read by no one.
        if (decided.refused && !decided.boxGone)
            event->ignore();
        return decided;
    }

    // Runs the check; a refusal is shown and, when `holding`, the box is held for correction.
    Decision runCheck(bool holding = true)
    {
        checking = true;
        struct Done {
            ~Done() { checking = false; }
        } done;
        const QPointer<BoxCheck> self(this);
        const std::optional<Message> refusal = check_();
        if (!self)
            return {refusal.has_value(), true};
        if (!refusal)
            return {};
        const bool toTell = !isToldRefusal(*refusal);
        if (!holding) {
            if (toTell)
                afterModalWindowsAbove(qApp, [told = *refusal] { interaction().message(told); });
            return {true, false};
        }
        if (toTell) {
            interaction().message(*refusal);
            if (!self)
                return {true, true};
        }
        holdRefusedBox(box_);
        return {true, false};
    }

    const QObject* key_;
    QPointer<QWidget> box_;
    LeaveCheck check_;
    QList<QPointer<QWidget>> freePassage_;
};


// The checks of every box by their box, and the click a refusal dropped. Apart from the rule, so
// that a box destroyed late finds it still there.
struct Checks {
    QHash<const QObject*, QList<BoxCheck*>> byBox;
    QList<QPointer<QWidget>> waysOut;
    QPointer<QWidget> clicked;
    bool pressDropped = false;
    QPointer<QWidget> lookedFrom; // the control the menu bar took the keyboard from
};

Checks& checks()
{
    static Checks all;
    return all;
}

// The newest check of `box` first.
QList<QPointer<BoxCheck>> checksOf(const QObject* box)
{
    QList<QPointer<BoxCheck>> out;
    const auto it = checks().byBox.constFind(box);
    if (it != checks().byBox.constEnd()) {
        for (qsizetype i = it->size(); i-- > 0;)
            out.append(it->at(i));
    }
    return out;
}

bool isWayOutOf(const QWidget* control, const QWidget* form)
{
    for (const QPointer<QWidget>& wayOut : checks().waysOut) {
        if (within(control, wayOut) && within(wayOut, form))
            return true;
    }
    return false;
}

// The keyboard moves for a close of `form`: to "Luk" (a way out), or to the child window's frame
// for its close box.
bool movesToClose(const QWidget* next, const QWidget* form)
{
    const QWidget* frame = form->parentWidget();
    return isWayOutOf(next, form) || (next == frame && qobject_cast<const QMdiSubWindow*>(frame));
}

void refusedClick(QWidget* control)
{
    checks().clicked = control;
    checks().pressDropped = false;
}

// The box checks, found by the box that loses the focus or by the focused box of the window that
// closes: one of the program's event rules (event_rules.h).
class LeaveChecks : public EventRule {
public:
    static void install() { addEventRuleOnce<LeaveChecks>(RulePlace::LeaveChecks); }

    bool filter(QObject* watched, QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::FocusOut: {
            lookIntoMenu(watched, static_cast<QFocusEvent*>(event)->reason());
            // One refusal is enough.
            for (const QPointer<BoxCheck>& check : checksOf(watched)) {
                if (!check)
                    continue;
                const Decision left = check->focusOut(static_cast<QFocusEvent*>(event)->reason());
                // A box gone with the check's events hears nothing more.
                if (left.refused || left.boxGone)
                    return true;
            }
            return false;
        }
        case QEvent::Close:
            if (!watched->isWidgetType())
                return false;
            // The box the user is in, or the box holding it (a combo box's own line edit).
            for (QWidget* w = static_cast<QWidget*>(watched)->window()->focusWidget(); w; w = w->parentWidget()) {
                for (const QPointer<BoxCheck>& check : checksOf(w)) {
                    if (!check)
                        continue;
                    const Decision closing = check->close(watched, static_cast<QCloseEvent*>(event));
                    // A window gone with the check's events hears nothing more.
                    if (closing.refused || closing.boxGone)
                        return true;
                }
                if (w == watched || w->isWindow())
                    break;
            }
            return false;
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
            if (pressRefusedInAnotherWindow(watched, event)) {
                refusedClick(static_cast<QWidget*>(watched));
                checks().pressDropped = true;
                return true;
            }
            return swallowClick(watched, event->type());
        case QEvent::MouseButtonRelease:
            return swallowClick(watched, event->type());
        case QEvent::KeyPress:
            return tabFromTheMenuBar(watched, static_cast<QKeyEvent*>(event));
        default:
            return false;
        }
    }

private:
    // The child window of the main window that `w` is part of (its frame counts as part of it),
    // else nullptr.
    static QWidget* childWindowOf(QWidget* w)
    {
        for (; w && !w->isWindow(); w = w->parentWidget()) {
            if (auto* frame = qobject_cast<QMdiSubWindow*>(w))
                return frame->widget();
            if (qobject_cast<QMdiSubWindow*>(w->parentWidget()))
                return w;
        }
        return nullptr;
    }

    // A person's press in another child window than the one the keyboard is in: Qt moved the
    // keyboard to the window pressed before the press came here, so a keyboard still elsewhere was
    // taken back by a refusal (a box's check or a grid's cell), and the press is dropped with its
    // release: the window pressed must not act, nor take the keyboard after the refusal's message
    // box has gone (the main window's own focus counts, as that box may still hold the activation).
    static bool pressRefusedInAnotherWindow(QObject* watched, const QEvent* event)
    {
        if (!event->spontaneous() || !watched->isWidgetType())
            return false;
        auto* pressed = static_cast<QWidget*>(watched);
        QWidget* pressedIn = childWindowOf(pressed);
        QWidget* held = pressedIn ? childWindowOf(pressed->window()->focusWidget()) : nullptr;
        return held && held != pressedIn;
    }

    // Esc on a menu opened from the menu bar leaves the bar highlighted, holding the keyboard:
    // the control the look began in is left only when the keyboard goes on from the bar to
    // another control (a click, Tab). It then hears its focus-out, as if it had gone there
    // directly, so its checks and its refusal's hold work as on a direct leave.
    static void lookIntoMenu(QObject* watched, Qt::FocusReason reason)
    {
        if (!watched->isWidgetType())
            return;
        if (reason == Qt::MenuBarFocusReason && qobject_cast<QMenuBar*>(QApplication::focusWidget())
            && !qobject_cast<QMenuBar*>(watched)) {
            checks().lookedFrom = static_cast<QWidget*>(watched);
            return;
        }
        if (!qobject_cast<QMenuBar*>(watched) || !checks().lookedFrom || !keyboardMoves(reason)) {
            if (reason == Qt::MenuBarFocusReason)
                checks().lookedFrom.clear(); // the bar handed the keyboard back
            return;
        }
        QPointer<QWidget> from = checks().lookedFrom;
        checks().lookedFrom.clear();
        QWidget* next = QApplication::focusWidget();
        if (!from || !next || within(next, from))
            return;
        QFocusEvent left(QEvent::FocusOut, reason);
        QApplication::sendEvent(from, &left);
    }

    // Tab and Shift+Tab do nothing in a menu bar that a look into a menu left holding the keyboard
    // (Esc closed the menu): they go on from the control the look began in, as if pressed there,
    // so that control is left as by any Tab and its check runs.
    static bool tabFromTheMenuBar(QObject* watched, const QKeyEvent* key)
    {
        if ((key->key() != Qt::Key_Tab && key->key() != Qt::Key_Backtab)
            || (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier)))
            return false;
        auto* bar = qobject_cast<QMenuBar*>(watched);
        const QPointer<QWidget> from = checks().lookedFrom;
        if (!bar || QApplication::focusWidget() != bar || !from || QApplication::activePopupWidget())
            return false;
        // The bar hands the keyboard back as Esc would, then the key goes on from there.
        from->setFocus(Qt::MenuBarFocusReason);
        if (from && QApplication::focusWidget() == from) {
            QKeyEvent again(QEvent::KeyPress, key->key(), key->modifiers(), key->text());
            QApplication::sendEvent(from, &again);
        }
        return true;
    }

    // Drops the click whose focus move was refused, so the control it was aimed at does not act:
    // the press on its way and its release. The release may never come (it went while the
    // refusal's message box was up): a second press on the control is then a new click, which
    // goes through, or the control (a frame's close box among them) would stay deaf to one click.
    bool swallowClick(QObject* watched, QEvent::Type type)
    {
        if (!checks().clicked || !watched->isWidgetType())
            return false;
        if (!within(static_cast<QWidget*>(watched), checks().clicked)) {
            if (type == QEvent::MouseButtonPress)
                forgetClick();
            return false;
        }
        if (type == QEvent::MouseButtonRelease) {
            forgetClick();
            return true;
        }
        if (checks().pressDropped) {
            forgetClick();
            return false;
        }
        checks().pressDropped = true;
        return true;
    }

    static void forgetClick()
    {
        checks().clicked.clear();
        checks().pressDropped = false;
    }
};

BoxCheck::BoxCheck(QWidget* box, LeaveCheck check, const QList<QWidget*>& freePassage)
    : QObject(box)
    , key_(box)
    , box_(box)
    , check_(std::move(check))
{
    for (QWidget* w : freePassage)
        freePassage_.append(w);
    LeaveChecks::install();
    checks().byBox[box].append(this);
}

BoxCheck::~BoxCheck()
{
    // The box is being destroyed (its children go in ~QWidget): only its address is used.
    auto it = checks().byBox.find(key_);
    if (it == checks().byBox.end())
        return;
    it->removeAll(this);
    if (it->isEmpty())
        checks().byBox.erase(it);
}

} // namespace

Message toldRefusal()
{
    return Message{};
}

bool isToldRefusal(const Message& refusal)
{
    return refusal.text.isEmpty();
}

void holdRefusedBox(QWidget* box)
{
    if (!box)
        return;
    box->setFocus(Qt::OtherFocusReason);
    // A box that never lost the focus hears no focus-in that would select it.
    selectWholeText(box);
}

void SetWayOut(QWidget* button)
{
    if (!button)
        return;
    checks().waysOut.removeAll(nullptr);
    checks().waysOut.append(button);
}

bool leftToCloseGoneRecord(QWidget* from, QWidget* next)
{
    QWidget* form = formOf(from);
    if (!form || !next)
        return false;
    return movesToClose(next, form) && recordOfWindowGone(form, from);
}

void installLeaveChecks()
{
    LeaveChecks::install();
}

void SetLeaveCheck(QWidget* box, LeaveCheck check, const QList<QWidget*>& freePassage)
{
    if (box && check)
        new BoxCheck(box, std::move(check), freePassage);
}

void SetNumberCheck(QLineEdit* box, std::function<std::optional<dao::FieldType>()> fieldType)
{
    SetLeaveCheck(box, [box, fieldType = std::move(fieldType)]() -> std::optional<Message> {
        // Nothing typed is stored in a file that cannot be written; its close says so once.
        if (nothingCanBeStoredFrom(box))
            return std::nullopt;
        const std::optional<dao::FieldType> type = fieldType();
        // Blanks are the box's own blank rules' (or stored as none).
        if (!type || box->text().trimmed().isEmpty() || !holdsNumber(*type))
            return std::nullopt;
        try {
            dao::valueForField(Variant(box->text()), *type);
        } catch (const RuntimeError& e) {
            return Message{e.text(), QStringLiteral("Fejl"), Buttons::OkOnly, Icon::Exclamation};
        }
        return std::nullopt;
    });
}

} // namespace pv::forms
