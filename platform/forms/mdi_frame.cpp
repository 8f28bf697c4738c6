#include "platform/forms/mdi_frame.h"

#include "platform/forms/window_registry.h"

#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QTimer>

namespace pv::forms {

namespace {
QPointer<MdiFrame>& first()
{
    static QPointer<MdiFrame> frame;
    return frame;
}
} // namespace

MdiFrame::MdiFrame(QWidget* parent) : QMainWindow(parent), area_(new QMdiArea(this))
{
    area_->setObjectName(QStringLiteral("MDIClient"));
    area_->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    area_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setCentralWidget(area_);
    if (!first())
        first() = this;
}

MdiFrame::~MdiFrame() = default;

MdiFrame* MdiFrame::instance()
{
    return first().data();
}

QMdiSubWindow* MdiFrame::addChild(QWidget* child)
{
    return addMdiChild(area_, child);
}

QMdiArea* mainMdiArea()
{
    if (MdiFrame* frame = MdiFrame::instance())
        return frame->mdiArea();
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (auto* main = qobject_cast<QMainWindow*>(w)) {
            if (auto* area = qobject_cast<QMdiArea*>(main->centralWidget()))
                return area;
        }
    }
    return nullptr;
}

namespace {

// A child window that closes or hides itself ("Luk", Esc, its own close()) takes its frame with it:
// no empty frame stays behind, and the record it showed is no longer counted as open. The frame
// goes once the child's own close has finished; a frame that minimises or shades hides its child
// without going.
class ChildWatch : public QObject {
public:
    ChildWatch(QMdiSubWindow* sub, QWidget* child) : QObject(sub), sub_(sub), child_(child)
    {
        child->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == child_ && event->type() == QEvent::HideToParent && sub_->isVisible())
            QTimer::singleShot(0, sub_, [sub = sub_, child = child_] {
                if (child && !child->isHidden())
                    return;
                if (sub->isMinimized() || sub->isShaded())
                    return;
                sub->hide();
                sub->deleteLater();
            });
        return false;
    }

private:
    QMdiSubWindow* sub_;
    QPointer<QWidget> child_;
};

} // namespace

QMdiSubWindow* addMdiChild(QMdiArea* area, QWidget* child)
{
    if (!area)
        return nullptr;
    child->setAttribute(Qt::WA_DeleteOnClose);
    QMdiSubWindow* sub = area->addSubWindow(child);
    sub->setAttribute(Qt::WA_DeleteOnClose);
    new ChildWatch(sub, child);
    loadForm(child);
    return sub;
}

QWidget* MdiFrame::activeChild() const
{
    QMdiSubWindow* sub = area_->activeSubWindow();
    return sub ? sub->widget() : nullptr;
}

QList<QWidget*> MdiFrame::children() const
{
    QList<QWidget*> out;
    for (QMdiSubWindow* sub : area_->subWindowList(QMdiArea::CreationOrder)) {
        if (sub->widget())
            out.append(sub->widget());
    }
    return out;
}

void MdiFrame::activate(QWidget* child)
{
    if (auto* sub = qobject_cast<QMdiSubWindow*>(child->parentWidget())) {
        area_->setActiveSubWindow(sub);
        sub->raise();
    }
    child->setFocus();
}

} // namespace pv::forms
