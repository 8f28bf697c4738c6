/*
 * Defers the reading of a widget: the returned reader tests the widget's runtime class at each
 * evaluation, so the value is the one shown at that time.
 */
#include "printing/ui/request_controls.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPointer>
#include <QRadioButton>

namespace pv::printing {

RequestParam controlParam(QWidget* control)
{
    // QPointer turns null when Qt destroys the widget, so a late reader never follows a dangling
    // pointer.
    QPointer<QWidget> c(control);
    return RequestParam::reader([c]() -> Variant {
        if (!c)
            return Variant();
        if (auto* box = qobject_cast<QCheckBox*>(c.data()))
            return Variant::integer(box->isChecked() ? 1 : 0);
        if (auto* option = qobject_cast<QRadioButton*>(c.data()))
            return Variant(option->isChecked());
        if (auto* line = qobject_cast<QLineEdit*>(c.data()))
            return Variant(line->text());
        if (auto* combo = qobject_cast<QComboBox*>(c.data()))
            return Variant(combo->currentText());
        return Variant();
    });
}

} // namespace pv::printing
