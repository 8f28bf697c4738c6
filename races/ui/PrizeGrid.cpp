#include "races/ui/PrizeGrid.h"

#include "platform/forms/data_control.h"
#include "platform/forms/window_helpers.h"
#include "platform/value/errors.h"
#include "races/ui/grid_columns.h"

namespace pv::races {

namespace {
enum Column { Antal = 0, Vaerdi, Udbet, UdbetalesIkke };
}

PrizeGrid::PrizeGrid(QWidget* parent) : forms::DataGrid(parent)
{
    setAllowAddNew(false);
    setAllowDelete(false);
    setColumns({gridColumn("Antal", "Antal"), gridColumn("Værdi", "Værdi"), gridColumn("Udbet", "Udbetales", "", true, true),
                gridColumn("", "UdbetalesIkke", "", false)});
    connect(this, &forms::DataGrid::beforeColUpdate, this, [](forms::ColUpdateEvent& e) {
        const Variant& v = e.value;
        if (v.isNull() || v.isEmpty() || (v.isText() && v.rawText().isEmpty()))
            e.value = Variant(0);
    });
    connect(this, &forms::DataGrid::keyDown, this, &PrizeGrid::onKeyDown);
    connect(this, &forms::DataGrid::lostFocus, this, [this] {
        if (dataChanged() && !saveRow())
            setFocus();
    });
}

void PrizeGrid::setNotPaid(bool notPaid)
{
    // The mark is stored at once.
    setColumnValue(UdbetalesIkke, Variant(notPaid));
    saveRow();
}

void PrizeGrid::onKeyDown(forms::KeyDownEvent& event)
{
    const bool plain = !(event.modifiers & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier));
    if (col() == Udbet && plain) {
        const Variant current = columnValue(UdbetalesIkke);
        const bool notPaid = !current.isNull() && !current.isEmpty() && current.numberValue() != 0;
        switch (event.key) {
        case Qt::Key_Space:
            setNotPaid(!notPaid);
            event.key = 0;
            return;
        case Qt::Key_X:
            setNotPaid(false);
            event.key = 0;
            return;
        case Qt::Key_Backspace:
        case Qt::Key_Delete:
            setNotPaid(true);
            event.key = 0;
            return;
        default:
            break;
        }
    }
    if ((event.key != Qt::Key_Return && event.key != Qt::Key_Enter) || (event.modifiers & Qt::ShiftModifier))
        return;
    event.key = 0;
    try {
        if (col() == Antal) {
            setCol(Vaerdi);
            return;
        }
        if (!saveRow())
            return;
        setCol(Antal);
        forms::SendKeysNumLock(QStringLiteral("{Down}"));
    } catch (const RuntimeError&) {
        // An error during these moves ends the key without a message.
    }
}

} // namespace pv::races
