#pragma once

#include "platform/dao/dao_error.h"
#include "platform/forms/data_control.h"
#include "platform/forms/read_only_refusal.h"
#include "platform/forms/window_helpers.h"
#include "platform/value/errors.h"

#include <QString>

class QEvent;
class QKeyEvent;
class QLineEdit;

// What the tabs of the championship dialog and the stakes window share: named controls, the
// "Fejl" box and the frame of a change of the championship's tables.
namespace pv::champs {

// A control with the objectName the user's tests know it by.
template <typename W>
W* named(W* widget, const char* name)
{
    widget->setObjectName(QString::fromUtf8(name));
    return widget;
}
template <typename W>
W* named(W* widget, const QString& name)
{
    widget->setObjectName(name);
    return widget;
}

// A key press that a box's own key filter may judge: none for other events and for Enter and Tab,
// which move on in every box.
const QKeyEvent* filteredKey(const QEvent* event);

// `box`'s text is stored in `field` of `table` of the club file, by the window's code: it takes no
// more than the field holds (forms::storesInField).
void storedIn(QLineEdit* box, const char* table, const QString& field);

// Refuses, as `box` is left, a text the number field `field` of `table` cannot take; the box is
// stored in that field.
void checkNumbers(QLineEdit* box, const char* table, const QString& field);

// A refusal or failure under the title "Fejl" with the exclamation icon.
void showFejl(const QString& text);

// Runs a change of the championship's races, lofts or pigeons under the busy pointer. False on
// failure, after its text was shown.
template <typename Work>
bool runChange(Work&& work)
{
    forms::BusySection busy;
    try {
        work();
        return true;
    } catch (const RuntimeError& e) {
        // Each change is one transaction: the database's error leaves the lists as stored, and
        // the user reads why under "Fejl".
        busy.release();
        showFejl(e.text());
        return false;
    }
}

// A change of the championship that `where`'s window stands for, run as runChange runs it, in one
// transaction that first asks the window's own record (forms::writeForWindow): a championship
// another program deleted stores nothing and is told once for the window.
template <typename Work>
bool runWrite(QWidget* where, Work&& work)
{
    forms::BusySection busy;
    try {
        forms::writeForWindow(where, [&] { work(); });
        return true;
    } catch (const RuntimeError& e) {
        busy.release();
        if (!(dao::isOwnRecordGone(e) && forms::tellReadOnlyRefusal(where, e)))
            showFejl(e.text());
        return false;
    }
}

} // namespace pv::champs
