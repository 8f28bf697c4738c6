#include "platform/forms/press_aim.h"

#include "platform/forms/activation_watch.h"
#include "platform/forms/modal_wait.h"
#include "platform/forms/record_gone.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCursor>
#include <QElapsedTimer>
#include <QMouseEvent>

namespace pv::forms {

namespace {

qint64 now()
{
    static QElapsedTimer clock;
    if (!clock.isValid())
        clock.start();
    return clock.elapsed();
}

// An item view's rows, each known by the key `keyOf` gives (by default its text).
class ViewRows : public AimedRows {
public:
    ViewRows(QAbstractItemView* view, std::function<QString(int)> keyOf, std::function<int(const QString&)> rowOfKey)
        : view_(view), keyOf_(std::move(keyOf)), rowOfKey_(std::move(rowOfKey))
    {
    }

    int rowAt(QPoint global) const override
    {
        const QPoint at = view_->viewport()->mapFromGlobal(global);
        return view_->viewport()->rect().contains(at) ? view_->indexAt(at).row() : -1;
    }

    QString keyOf(int row) const override
    {
        return keyOf_ ? keyOf_(row) : view_->model()->index(row, 0, view_->rootIndex()).data().toString();
    }

    int rowOfKey(const QString& key) const override
    {
        if (rowOfKey_)
            return rowOfKey_(key);
        const int count = view_->model()->rowCount(view_->rootIndex());
        for (int row = 0; row < count; ++row)
            if (keyOf(row) == key)
                return row;
        return -1;
    }

    std::pair<QWidget*, QPoint> pressPoint(int row, QPoint) override
    {
        const QModelIndex index = view_->model()->index(row, 0, view_->rootIndex());
        if (!view_->viewport()->rect().contains(view_->visualRect(index)))
            view_->scrollTo(index);
        return {view_->viewport(), view_->visualRect(index).center()};
    }

    void dropRow(int row) override { view_->model()->removeRow(row, view_->rootIndex()); }

private:
    QAbstractItemView* view_;
    std::function<QString(int)> keyOf_;
    std::function<int(const QString&)> rowOfKey_;
};

bool isLeftButtonEvent(const QEvent* event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
        return static_cast<const QMouseEvent*>(event)->button() == Qt::LeftButton;
    default:
        return false;
    }
}

} // namespace

PressAim::PressAim(QWidget* owner, std::unique_ptr<AimedRows> rows, QList<QWidget*> receivers)
    : QObject(owner), rows_(std::move(rows))
{
    setObjectName(QStringLiteral("pressAim"));
    for (QWidget* w : receivers) {
        receivers_ << w;
        w->installEventFilter(this);
    }
}

PressAim::~PressAim() = default;

PressAim* PressAim::of(const QWidget* list)
{
    return list ? list->findChild<PressAim*>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
}

bool PressAim::partOfGesture(QPoint global, bool press) const
{
    if (!gesture_ || (global - gesture_->at).manhattanLength() > QApplication::startDragDistance())
        return false;
    // A press after the double-click is one of its own, as the window system makes it, however
    // soon and near it comes: the next double-click, on a window lying behind again, must not be
    // aimed at the record the last one was.
    return !press || (gesture_->made < 2 && now() - gesture_->last <= QApplication::doubleClickInterval());
}

void PressAim::readingAgain()
{
    // Only the activation's re-read runs under a press on its way to the rows: the rows' own
    // handling of a click (a double-click that enters a pigeon and reads the list again) is not
    // one the click must be aimed past.
    if (!ActivationWatch::underWay())
        return;
    const QPoint pointer = QCursor::pos();
    // A gesture that had its double-click is over (partOfGesture): a press now, however soon and
    // near, is one of its own, aimed at what is under the pointer now.
    if (gesture_ && partOfGesture(pointer, true)) {
        gesture_->readAgain = true;
        gesture_->last = now();
        return;
    }
    gesture_.reset();
    if (!(QGuiApplication::mouseButtons() & Qt::LeftButton))
        return;
    // A press on a window lying behind: its activation reads the rows again before the press
    // reaches them, so the record under the pointer is the one the person aimed at.
    if (const int row = rows_->rowAt(pointer); row >= 0) {
        Gesture g;
        g.at = pointer;
        g.key = rows_->keyOf(row);
        g.place = row;
        g.last = now();
        g.readAgain = true;
        gesture_ = g;
    }
}

bool PressAim::eventFilter(QObject* watched, QEvent* event)
{
    if (forwarding_ || !watched->isWidgetType())
        return false;
    if (event->type() == QEvent::MouseMove) {
        // With the button down the rows would follow the pointer (a drag selection) onto rows
        // the press was never aimed at.
        const auto* move = static_cast<QMouseEvent*>(event);
        return (move->buttons() & Qt::LeftButton) && gesture_ && (gesture_->readAgain || gesture_->refused)
               && partOfGesture(move->globalPosition().toPoint(), false);
    }
    if (!isLeftButtonEvent(event))
        return false;
    auto* mouse = static_cast<QMouseEvent*>(event);
    const QPoint global = mouse->globalPosition().toPoint();
    const bool press = event->type() != QEvent::MouseButtonRelease;
    // A press after the gesture's double-click starts a gesture of its own (partOfGesture); where
    // that double-click acted, the record it aimed at may have left the rows by that act.
    const bool afterItActed = press && gesture_ && gesture_->doubled;
    if (!partOfGesture(global, press)) {
        if (!press)
            return false;
        Gesture g;
        g.at = global;
        g.place = rows_->rowAt(global);
        g.key = g.place >= 0 ? rows_->keyOf(g.place) : QString();
        // The window system paired the presses of an aimed gesture one off (it made none of the
        // press that was aimed again): the next gesture's presses are paired here too.
        g.readAgain = afterItActed && gesture_->readAgain && g.place >= 0;
        gesture_ = g;
        // The rows as they stand may show a record another writer deleted meanwhile.
        if (!g.readAgain && g.place >= 0 && mayChoose_) {
            const QPointer<PressAim> alive(this);
            const bool stored = mayChoose_(g.place);
            if (!alive || !gesture_)
                return true;
            if (!stored) {
                gesture_->refused = true;
                rows_->dropRow(g.place);
            }
        }
    }
    gesture_->last = now();
    if (press)
        ++gesture_->made;
    if (gesture_->refused)
        return true;
    if (!gesture_->readAgain) {
        if (press)
            ++gesture_->presses;
        // The rows act on their double-click: it ends the gesture.
        if (event->type() == QEvent::MouseButtonDblClick)
            gesture_->doubled = true;
        return false;
    }
    return aimAgain(mouse);
}

bool PressAim::aimAgain(QMouseEvent* event)
{
    const int row = gesture_->key.isEmpty() ? gesture_->place : rows_->rowOfKey(gesture_->key);
    if (row < 0) {
        // The record went: the click acts on no other. One the click itself took away (a
        // double-click that entered it) has been acted on, and is no news.
        if (!gesture_->told && !gesture_->pressAimed) {
            gesture_->told = true;
            tellGone();
        }
        return true;
    }
    const QPointer<PressAim> alive(this);
    const auto [to, at] = rows_->pressPoint(row, event->position().toPoint());
    if (!alive || !to)
        return true;
    // A press that follows a press of the click is its double-click, as it is on a window in
    // front (the window system makes none of presses that were aimed again).
    QEvent::Type type = event->type();
    if (type == QEvent::MouseButtonPress && gesture_->presses > 0)
        type = QEvent::MouseButtonDblClick;
    else if (type == QEvent::MouseButtonDblClick && gesture_->presses == 0)
        type = QEvent::MouseButtonPress; // the first press of a gesture of its own

    if (type == QEvent::MouseButtonDblClick && std::exchange(gesture_->doubled, true))
        return true;
    // The rows' own press of this click went with the rows read again: what follows it needs
    // a press first.
    if (type != QEvent::MouseButtonPress && gesture_->presses > 0 && !gesture_->pressAimed) {
        gesture_->pressAimed = true;
        send(to, at, event, QEvent::MouseButtonPress);
        if (!alive || !to || !gesture_)
            return true;
    }
    if (type != QEvent::MouseButtonRelease) {
        ++gesture_->presses;
        gesture_->pressAimed = true;
    }
    send(to, at, event, type);
    return true;
}

void PressAim::send(QWidget* to, QPoint at, const QMouseEvent* like, QEvent::Type type)
{
    QMouseEvent copy(type, QPointF(at), QPointF(to->mapTo(to->window(), at)), QPointF(to->mapToGlobal(at)),
                     like->button(), like->buttons(), like->modifiers(), like->pointingDevice());
    const QPointer<PressAim> alive(this);
    forwarding_ = true;
    QCoreApplication::sendEvent(to, &copy);
    if (alive)
        forwarding_ = false;
}

void PressAim::tellGone()
{
    tellCurrentRecordGone(qobject_cast<QWidget*>(parent()));
}

PressAim* keepPressAim(QAbstractItemView* view, std::function<QString(int row)> keyOf,
                       std::function<int(const QString& key)> rowOfKey)
{
    delete PressAim::of(view); // a model set anew
    auto* aim = new PressAim(view, std::make_unique<ViewRows>(view, std::move(keyOf), std::move(rowOfKey)),
                             {view->viewport()});
    QAbstractItemModel* model = view->model();
    const auto reading = [aim] { aim->readingAgain(); };
    QObject::connect(model, &QAbstractItemModel::modelAboutToBeReset, aim, reading);
    QObject::connect(model, &QAbstractItemModel::rowsAboutToBeRemoved, aim, reading);
    QObject::connect(model, &QAbstractItemModel::rowsAboutToBeInserted, aim, reading);
    QObject::connect(model, &QAbstractItemModel::rowsAboutToBeMoved, aim, reading);
    QObject::connect(model, &QAbstractItemModel::layoutAboutToBeChanged, aim, reading);
    return aim;
}

} // namespace pv::forms
