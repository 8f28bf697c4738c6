#include "races/ui/PrizeGrid.h"

#include "platform/dao/recordset.h"
#include "platform/forms/cell_text.h"
#include "platform/forms/data_control.h"
#include "platform/forms/write_refusal.h"
#include "platform/interaction/interaction.h"
#include "platform/forms/window_helpers.h"
#include "platform/value/errors.h"
#include "races/ui/grid_columns.h"

#include <QLineEdit>
#include <QPointer>

namespace pv::races {

namespace {
enum Column { Antal = 0, Vaerdi, Udbet, UdbetalesIkke, Raekke };

bool isSet(const Variant& v)
{
    return !v.isNull() && !v.isEmpty() && v.numberValue() != 0;
}
}

PrizeGrid::PrizeGrid(QWidget* parent) : forms::DataGrid(parent)
{
    setAllowAddNew(false);
    setAllowDelete(false);
    // "Udbet" shows the mark of the row's UdbetalesIkke as it stands, also right after a key
    // changed it or a new row was stored (a row not stored yet shows none).
    forms::GridColumn udbet = gridColumn("Udbet", "Udbetales", "", true, true);
    udbet.from = UdbetalesIkke;
    udbet.shownFrom = [](const Variant& notPaid) {
        return Variant(notPaid.isNull() || notPaid.isEmpty() || isSet(notPaid) ? QString() : QStringLiteral("X"));
    };
    setColumns({gridColumn("Antal", "Antal"), gridColumn("Værdi", "Værdi"), udbet, gridColumn("", "UdbetalesIkke", "", false),
                gridColumn("", "Række", "", false)});
    connect(this, &forms::DataGrid::beforeColUpdate, this, [this](forms::ColUpdateEvent& e) {
        const Variant& v = e.value;
        if (v.isNull() || v.isEmpty() || (v.isText() && v.rawText().isEmpty())) {
            e.value = Variant(0);
            return;
        }
        if (const std::optional<QString> refusal = numberRefusal(e.column, v)) {
            e.cancel = true;
            const QPointer<PrizeGrid> alive(this);
            showError(*refusal);
            // As a refused box does: the whole refused text selected, so the next keys type over it.
            if (alive && editor())
                editor()->selectAll();
        }
    });
    connect(this, &forms::DataGrid::keyDown, this, &PrizeGrid::onKeyDown);
    connect(this, &forms::DataGrid::lostFocus, this, [this] {
        if (dataChanged())
            (void)saveRowOrHold();
    });
}

std::optional<QString> PrizeGrid::numberRefusal(int c, const Variant& value)
{
    forms::DataControl* source = dataSource();
    if (!value.isText() || !source || !source->hasRecordset())
        return std::nullopt;
    const dao::Recordset& rows = source->recordset();
    const int field = rows.fieldIndex(column(c).field);
    if (field < 0)
        return std::nullopt;
    const dao::ColumnInfo info = rows.columnInfo(field);
    if (!forms::holdsNumber(info.type))
        return std::nullopt;
    try {
        (void)dao::valueForField(forms::typedValue(value.rawText(), info.type), info.type, info.size);
    } catch (const RuntimeError& e) {
        // The message the row's write would give, where the number is typed, and the way back.
        return forms::refusalNaming(e.text(), column(c).caption)
               + QStringLiteral("\r\n\r\nIndtast et tal, eller fortryd ændringen med Esc.");
    }
    return std::nullopt;
}

void PrizeGrid::allowNewRows(std::function<Variant()> nextRow)
{
    nextRow_ = std::move(nextRow);
    setAllowAddNew(true);
    setAllowDelete(true);
    // The row key is the table's primary key: a new row takes the next free one as it is stored.
    connect(this, &forms::DataGrid::beforeUpdate, this, [this](forms::CancelEvent&) {
        if (adding())
            setColumnValue(Raekke, nextRow_());
    });
}

void PrizeGrid::setNotPaid(bool notPaid)
{
    // The mark is stored at once; a refusal the grid tells itself, and nothing follows here.
    setColumnValue(UdbetalesIkke, Variant(notPaid));
    (void)saveRow();
}

void PrizeGrid::onKeyDown(forms::KeyDownEvent& event)
{
    const bool plain = !(event.modifiers & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier));
    if (col() == Udbet && plain) {
        if (onAddRow() && !dataChanged()) {
            // No prize line to mark until its number or value is typed.
            if (event.key == Qt::Key_Space || event.key == Qt::Key_X || event.key == Qt::Key_Backspace
                || event.key == Qt::Key_Delete)
                event.key = 0;
            return;
        }
        const Variant current = columnValue(UdbetalesIkke);
        const bool notPaid = isSet(current);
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
        if (saveRow() != forms::RowSave::Stored)
            return;
        // No line to go on from (its record went, told by the move): the cursor stays where it is.
        if (!setCol(Antal))
            return;
        forms::SendKeysNumLock(QStringLiteral("{Down}"));
    } catch (const RuntimeError&) {
        // An error during these moves ends the key without a message.
    }
}

} // namespace pv::races
