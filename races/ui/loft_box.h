#pragma once

#include <QComboBox>
#include <QLineEdit>

#include <functional>

namespace pv::races {

// The loft boxes of the entries and arrivals tabs: items "005 - Hansen".

// Three typed characters complete to the first item that starts with them, selected whole.
inline void completeLoftText(QComboBox* box)
{
    const QString typed = box->currentText();
    if (typed.size() != 3)
        return;
    for (int i = 0; i < box->count(); ++i) {
        if (box->itemText(i).left(3) == typed) {
            box->setEditText(box->itemText(i));
            box->lineEdit()->selectAll();
            return;
        }
    }
}

// Leaving the box: a short number is padded to three digits and completed; a text that is no
// item becomes the first item. `changed` handles the box's new text.
inline void leaveLoftBox(QComboBox* box, const std::function<void()>& changed)
{
    QString t = box->currentText();
    if (!t.isEmpty() && t.size() < 3) {
        t = t.rightJustified(3, QLatin1Char('0'));
        for (int i = 0; i < box->count(); ++i) {
            if (box->itemText(i).startsWith(t)) {
                box->setEditText(box->itemText(i));
                changed();
                break;
            }
        }
    }
    if (box->findText(box->currentText(), Qt::MatchExactly) >= 0 || box->count() == 0)
        return;
    box->setEditText(box->itemText(0));
    changed();
}

} // namespace pv::races
