#pragma once

#include "platform/forms/window_registry.h"

#include <QApplication>
#include <QString>
#include <QWidget>

namespace pv::test {

// The objectName of the widget that has the focus, "-" when none has.
inline QString focusedName()
{
    return QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QStringLiteral("-");
}

// Unloads every loaded form; a window that opens another as it closes (a record dialog opening its
// list again) gets a few rounds.
inline void unloadAllForms()
{
    for (int round = 0; round < 3 && !forms::loadedForms().isEmpty(); ++round) {
        for (QWidget* w : forms::loadedForms())
            forms::unloadForm(w);
        QApplication::processEvents();
    }
}

} // namespace pv::test
