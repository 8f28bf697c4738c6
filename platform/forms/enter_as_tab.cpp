#include "platform/forms/enter_as_tab.h"

#include "platform/forms/event_rules.h"
#include "platform/forms/focused_button.h"

#include <QCheckBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QTextEdit>
#include <QToolButton>

namespace pv::forms {

namespace {

// One dialog's Enter; it lives as long as the dialog. The rule below asks each in turn.
class DialogEnter : public QObject {
public:
    DialogEnter(QWidget* dialog, const QList<QWidget*>& leaveAlone)
        : QObject(dialog)
        , dialog_(dialog)
    {
        for (QWidget* w : leaveAlone)
            leaveAlone_.append(w);
    }

    // True when the key was the dialog's Enter and is taken.
    bool filter(QObject* watched, QEvent* event)
    {
        QWidget* target = plainEnterTo(watched, event);
        if (!target || !dialog_ || (target != dialog_ && !dialog_->isAncestorOf(target)))
            return false;
        // A focused button's Enter presses it: installFocusedButtonTakesEnter's rule.
        if (keepsEnter(target) || pushButton(target))
            return false;
        QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
        QCoreApplication::sendEvent(target, &tab);
        return true;
    }

private:
    // True when Enter belongs to the target or one of the widgets it lies in.
    bool keepsEnter(QWidget* target) const
    {
        for (QWidget* w = target; w && w != dialog_; w = w->parentWidget()) {
            if (qobject_cast<QTableView*>(w) || qobject_cast<QTextEdit*>(w) || qobject_cast<QPlainTextEdit*>(w))
                return true;
            if (auto* combo = qobject_cast<QComboBox*>(w); combo && combo->view()->isVisible())
                return true;
            for (const QPointer<QWidget>& alone : leaveAlone_) {
                if (alone == w)
                    return true;
            }
        }
        return false;
    }

    // A button Enter presses: a push or tool button, not a check box or option button.
    static bool pushButton(const QWidget* target)
    {
        return qobject_cast<const QPushButton*>(target) || qobject_cast<const QToolButton*>(target);
    }

    QPointer<QWidget> dialog_;
    QList<QPointer<QWidget>> leaveAlone_;
};

QList<QPointer<DialogEnter>>& dialogs()
{
    static QList<QPointer<DialogEnter>> all;
    return all;
}

// Enter in every dialog that asked for it, the newest dialog first: one of the program's event
// rules (event_rules.h).
class EnterAsTabRule : public EventRule {
public:
    bool filter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::KeyPress)
            return false;
        dialogs().removeAll(nullptr);
        const QList<QPointer<DialogEnter>> now = dialogs();
        for (qsizetype i = now.size(); i-- > 0;) {
            if (now[i] && now[i]->filter(watched, event))
                return true;
        }
        return false;
    }
};

} // namespace

void EnterAsTab(QWidget* dialog, const QList<QWidget*>& leaveAlone)
{
    if (!dialog)
        return;
    addEventRuleOnce<EnterAsTabRule>(RulePlace::EnterAsTab);
    installFocusedButtonTakesEnter();
    dialogs().append(new DialogEnter(dialog, leaveAlone));
}

} // namespace pv::forms
