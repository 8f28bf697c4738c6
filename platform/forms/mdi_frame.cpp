#include "platform/forms/mdi_frame.h"

#include "platform/forms/window_registry.h"

#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>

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

QMdiSubWindow* addMdiChild(QMdiArea* area, QWidget* child)
{
    if (!area)
        return nullptr;
    child->setAttribute(Qt::WA_DeleteOnClose);
    QMdiSubWindow* sub = area->addSubWindow(child);
    sub->setAttribute(Qt::WA_DeleteOnClose);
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
