#include "platform/forms/leave_check.h"

#include "platform/dao/recordset.h"
#include "platform/value/errors.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFocusEvent>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPointer>
#include <QWidget>

namespace pv::forms {

namespace {

// True while a leave check runs or hands the focus back: no other check may start then.
bool checking = false;

std::function<bool()>& cannotBeStoredTest()
{
    static std::function<bool()> test;
    return test;
}

// Whether nothing the windows edit can be stored now (the club file is open read-only).
bool nothingCanBeStored()
{
    const std::function<bool()>& test = cannotBeStoredTest();
    return test && test();
}

bool within(const QWidget* widget, const QWidget* container)
{
    return widget && container && (widget == container || container->isAncestorOf(widget));
}

class LeaveCheckFilter : public QObject {
public:
    LeaveCheckFilter(QWidget* box, LeaveCheck check, const QList<QWidget*>& freePassage)
        : QObject(box)
        , box_(box)
        , check_(std::move(check))
    {
        for (QWidget* w : freePassage)
            freePassage_.append(w);
        // On the application only: it sees the box's own events too, and a filter on the box as
        // well would run the check twice for one leave.
        qApp->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::FocusOut:
            // A refused leave has put the focus back into a line edit already: it never lost it,
            // and its own focus-out must not follow and drop the selection the return made.
            return watched == box_ && focusLeft(static_cast<QFocusEvent*>(event)->reason()) && box_
                && box_->hasFocus() && qobject_cast<QLineEdit*>(box_.data());
        case QEvent::Close:
            return watched == form() && closeRefused(static_cast<QCloseEvent*>(event));
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseButtonRelease:
            return swallowClick(watched, event->type());
        default:
            return false;
        }
    }

private:
    // The window the box is part of: its child window in the main window's frame, or its own.
    QWidget* form() const
    {
        QWidget* w = box_;
        while (w && !w->isWindow() && !qobject_cast<QMdiSubWindow*>(w->parentWidget()))
            w = w->parentWidget();
        return w;
    }

    // The window closes without its boxes' checks: its close buttons are free passages.
    bool closesFreely() const { return !freePassage_.isEmpty(); }

    // True when the check refused the leave.
    bool focusLeft(Qt::FocusReason reason)
    {
        // A box whose window is closing (hidden already) is not left by the person.
        if (checking || reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason || !box_->isVisible())
            return false;
        QWidget* next = QApplication::focusWidget();
        if (!next || next->window() != box_->window() || within(next, box_))
            return false;
        for (const QPointer<QWidget>& free : freePassage_) {
            if (within(next, free))
                return false;
        }
        // A click on the window's frame (its close box) moves the focus to the frame.
        if (closesFreely() && next == form()->parentWidget())
            return false;
        if (nothingCanBeStored() && !within(next, form())) {
            // Out of the window (to another, or to its own frame's close box): told, let go.
            runCheck(false);
            return false;
        }
        const std::optional<Message> refusal = runCheck();
        if (refusal && reason == Qt::MouseFocusReason) {
            // A click moved the focus: the press that did it is still on its way to the control.
            clicked_ = next;
            pressDropped_ = false;
        }
        return refusal.has_value();
    }

    // A close that moves no focus (the program's end, the keyboard) checks the box the user is in,
    // as a click on the frame's close box does: a half-typed box is not stored unchecked.
    bool closeRefused(QCloseEvent* event)
    {
        if (checking || closesFreely() || nothingCanBeStored() || !within(box_->window()->focusWidget(), box_))
            return false;
        if (!runCheck())
            return false;
        event->ignore();
        return true;
    }

    // Runs the check; a refusal is shown and, when `holding`, the focus is kept in the box.
    std::optional<Message> runCheck(bool holding = true)
    {
        checking = true;
        struct Done {
            ~Done() { checking = false; }
        } done;
        std::optional<Message> refusal = check_();
        if (!refusal)
            return refusal;
        interaction().message(*refusal);
        if (box_ && holding)
            box_->setFocus(Qt::OtherFocusReason);
        return refusal;
    }

    // Drops the click whose focus move was refused, so the control it was aimed at does not act:
    // the press on its way and its release. The release may never come (it went while the
    // refusal's message box was up): a second press on the control is then a new click, which
    // goes through, or the control (a frame's close box among them) would stay deaf to one click.
    bool swallowClick(QObject* watched, QEvent::Type type)
    {
        if (!clicked_ || !watched->isWidgetType())
            return false;
        if (!within(static_cast<QWidget*>(watched), clicked_)) {
            if (type == QEvent::MouseButtonPress)
                forgetClick();
            return false;
        }
        if (type == QEvent::MouseButtonRelease) {
            forgetClick();
            return true;
        }
        if (pressDropped_) {
            forgetClick();
            return false;
        }
        pressDropped_ = true;
        return true;
    }

    void forgetClick()
    {
        clicked_.clear();
        pressDropped_ = false;
    }

    QPointer<QWidget> box_;
    LeaveCheck check_;
    QList<QPointer<QWidget>> freePassage_;
    QPointer<QWidget> clicked_;
    bool pressDropped_ = false;
};

} // namespace

void SetLeaveCheck(QWidget* box, LeaveCheck check, const QList<QWidget*>& freePassage)
{
    if (box && check)
        new LeaveCheckFilter(box, std::move(check), freePassage);
}

void setDataCannotBeStored(std::function<bool()> cannotBeStored)
{
    cannotBeStoredTest() = std::move(cannotBeStored);
}

void SetNumberCheck(QLineEdit* box, std::function<std::optional<dao::FieldType>()> fieldType)
{
    SetLeaveCheck(box, [box, fieldType = std::move(fieldType)]() -> std::optional<Message> {
        const std::optional<dao::FieldType> type = fieldType();
        // Blanks are the box's own blank rules' (or stored as none).
        if (!type || box->text().trimmed().isEmpty())
            return std::nullopt;
        switch (*type) {
        case dao::FieldType::Byte:
        case dao::FieldType::Integer:
        case dao::FieldType::Long:
        case dao::FieldType::Currency:
        case dao::FieldType::Single:
        case dao::FieldType::Double:
            break;
        default:
            return std::nullopt;
        }
        try {
            dao::valueForField(Variant(box->text()), *type);
        } catch (const RuntimeError& e) {
            return Message{e.text(), QStringLiteral("Fejl"), Buttons::OkOnly, Icon::Exclamation};
        }
        return std::nullopt;
    });
}

} // namespace pv::forms
