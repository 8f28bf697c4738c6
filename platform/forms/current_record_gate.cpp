/*
 * Gates commands on the current record, for data controls through two free functions and for other
 * views through a keeper. Around a re-read the view calls noteCurrent, then placeAgain; pass,
 * choose and guarded presses can also ask the file. They share one CurrentRecord, which remembers
 * the loss and whether it was told.
 */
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
    // currentStored marks a missing record gone before pass is asked, so pass can tell it.
    return !control || control->currentStored() || control->currentRecord().pass(where, lost);
}

bool currentRecordWent(DataControl* control, QWidget* where)
{
    return control && !control->currentRecord().pass(where);
}

CurrentKeeper::CurrentKeeper(QObject* parent, std::function<bool(const QString&)> stillStored)
    : QObject(parent), stillStored_(std::move(stillStored))
{
    setObjectName(QStringLiteral("currentKeeper"));
}

void CurrentKeeper::noteCurrent(const QString& key, int row)
{
    // A record already gone stays gone through a re-read: no other takes its place.
    if (!record_.gone())
        record_.chosen(key, row);
}

int CurrentKeeper::placeAgain(const QStringList& keys)
{
    if (record_.key().isEmpty())
        return -1;
    if (record_.gone())
        return -1;
    if (const int row = static_cast<int>(keys.indexOf(record_.key())); row >= 0)
        return row;
    // The row is clamped to the new list: noted row 4 with three keys left gives 2, an empty list
    // gives 0.
    record_.went(std::clamp(record_.row(), 0, std::max(0, static_cast<int>(keys.size()) - 1)));
    return -1;
}

void CurrentKeeper::chosen(const QString& key)
{
    record_.chosen(key);
}

bool CurrentKeeper::pass(QWidget* where, const QString& lost)
{
    // The file is asked only for a keyed record not yet known gone.
    if (!record_.gone() && !record_.key().isEmpty() && stillStored_ && !stillStored_(record_.key()))
        record_.went(record_.row());
    return record_.pass(where, lost);
}

bool CurrentKeeper::choose(const QString& key, int row, QWidget* where)
{
    // Choosing first clears the told state, so pressing another deleted record tells again.
    record_.chosen(key, row);
    return pass(where);
}

void CurrentKeeper::guardPresses(QAbstractItemView* view, std::function<QString(int row)> keyOf)
{
    guardPresses(PressAim::of(view), view, std::move(keyOf));
}

void CurrentKeeper::guardPresses(PressAim* aim, QWidget* where, std::function<QString(int row)> keyOf)
{
    if (!aim)
        return;
    // The aim may outlive the keeper, and presses then pass; `where` is a plain pointer and must
    // outlast the gate.
    aim->gateChoices([keeper = QPointer<CurrentKeeper>(this), where, keyOf = std::move(keyOf)](int row) {
        const QString key = keyOf(row);
        return key.isEmpty() || !keeper || keeper->choose(key, row, where);
    });
}

} // namespace pv::forms
