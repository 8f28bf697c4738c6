#include "platform/forms/current_record_gate.h"

#include "platform/forms/data_control.h"
#include "platform/forms/press_aim.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QPointer>
#include <QWidget>

#include <algorithm>

namespace pv::forms {

bool currentRecordStored(DataControl* control, QWidget* where, const QString& lost)
{
    if (!control || control->currentStored())
        return true;
    if (control->firstToMeetGone())
        tellCurrentRecordGone(where, lost);
    return false;
}

bool currentRecordWent(DataControl* control, QWidget* where)
{
    if (!control || !control->currentGone())
        return false;
    if (control->firstToMeetGone())
        tellCurrentRecordGone(where);
    return true;
}

CurrentKeeper::CurrentKeeper(QObject* parent, std::function<bool(const QString&)> stillStored)
    : QObject(parent), stillStored_(std::move(stillStored))
{
    setObjectName(QStringLiteral("currentKeeper"));
}

void CurrentKeeper::noteCurrent(const QString& key, int row)
{
    // A record already gone stays gone through a re-read: no other takes its place.
    if (gone_)
        return;
    key_ = key;
    row_ = row;
}

int CurrentKeeper::placeAgain(const QStringList& keys)
{
    if (key_.isEmpty())
        return -1;
    const int row = static_cast<int>(keys.indexOf(key_));
    if (row >= 0 && !gone_)
        return row;
    if (!gone_) {
        gone_ = true;
        told_ = false;
        goneRow_ = std::clamp(row_, 0, std::max(0, static_cast<int>(keys.size()) - 1));
    }
    return -1;
}

void CurrentKeeper::chosen(const QString& key)
{
    key_ = key;
    gone_ = false;
    told_ = false;
    goneRow_ = -1;
    row_ = -1;
}

bool CurrentKeeper::pass(QWidget* where, const QString& lost)
{
    if (!gone_ && !key_.isEmpty() && stillStored_ && !stillStored_(key_)) {
        gone_ = true;
        told_ = false;
        goneRow_ = std::max(0, row_);
    }
    if (!gone_)
        return true;
    if (!std::exchange(told_, true))
        tellCurrentRecordGone(where, lost);
    return false;
}

bool CurrentKeeper::choose(const QString& key, int row, QWidget* where)
{
    chosen(key);
    row_ = row;
    return pass(where);
}

void CurrentKeeper::guardPresses(QAbstractItemView* view, std::function<QString(int row)> keyOf)
{
    if (PressAim* aim = PressAim::of(view))
        aim->gateChoices([keeper = QPointer<CurrentKeeper>(this), view, keyOf = std::move(keyOf)](int row) {
            return !keeper || keeper->choose(keyOf(row), row, view);
        });
}

} // namespace pv::forms
