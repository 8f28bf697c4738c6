/*
 * Shows the stations in a grid whose cells are locked, and turns a few keys in one column into
 * direct writes of the hide flag. The key handlers only work out the wanted state; setHidden()
 * stores it and rereads the records so that the shown "X" follows. The flag itself sits in an
 * invisible column, where the Space handler reads it to toggle.
 */
#include "lofts/ui/Stationer.h"

#include "core/session.h"
#include "core/window_kinds.h"
#include "lofts/ui/grid_columns.h"
#include "platform/forms/activation_watch.h"
#include "platform/forms/data_control.h"
#include "platform/forms/data_grid.h"
#include "platform/forms/read_only_refusal.h"
#include "platform/forms/window_helpers.h"
#include "platform/interaction/interaction.h"
#include "platform/value/conversions.h"
#include "platform/value/errors.h"
#include "platform/value/operators.h"

#include <QCloseEvent>
#include <QVBoxLayout>

namespace pv::lofts {

namespace {

// Both indexes count from 0 in the order of the setColumns() list: Nr 0, Navn 1, XSkjul 2, Skjul
// 3. Moving a column there means changing them here.
constexpr int kColSkjul = 2;   // the "X" shown
constexpr int kColFlag = 3;    // the flag itself, hidden

} // namespace

Stationer::Stationer(QWidget* parent)
    : QWidget(parent), DataListContract(this, kinds::Stationer, QStringLiteral("Stationer"), QStringLiteral("Stationsnr"))
{
    setObjectName(QStringLiteral("Stationer"));
    setWindowTitle(QStringLiteral("Stationer"));
    source_ = new forms::DataControl(this, QStringLiteral("DataSource"));
    setContractSource(source_);
    source_->setObjectName(QStringLiteral("DataSource"));
    // XSkjul is an expression for display and cannot be written to; setHidden() writes Skjul
    // instead.
    source_->setRecordSource(
        QStringLiteral("SELECT *, IIF(Skjul, 'X', '') As XSkjul FROM Stationer ORDER BY Stationsnr"));

    grid_ = new forms::DataGrid(this);
    grid_->setObjectName(QStringLiteral("DBGrid"));
    grid_->setColumns({lockedColumn("Nr", "Stationsnr"), lockedColumn("Navn", "Navn"), lockedColumn("Skjul", "XSkjul"),
                       lockedColumn("Skjul", "Skjul", false)});
    grid_->setAllowAddNew(false);
    grid_->setAllowDelete(false);
    grid_->setDataSource(source_);

    auto* picStatus = new QWidget(this);
    picStatus->setObjectName(QStringLiteral("picStatus"));
    picStatus->setFixedHeight(30);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(grid_, 1);
    layout->addWidget(picStatus);
    resize(480, 400);

    connect(grid_, &forms::DataGrid::keyPress, this, [this](forms::KeyPressEvent& e) {
        if (grid_->col() != kColSkjul)
            return;
        const QChar c = e.character;
        // Every character typed in this column is swallowed, whether it has a meaning here or not.
        // Other columns returned above and keep theirs.
        e.character = QChar();
        if (c == u' ') {
            const Variant flag = grid_->columnValue(kColFlag);
            // Space toggles: a set flag is cleared, while False, Null or an empty value counts as
            // shown and becomes hidden. The Null and empty tests come first so that isTrue() gets
            // a real value.
            setHidden(flag.isNull() || flag.isEmpty() || !isTrue(flag));
        } else if (c == u'x' || c == u'X') {
            setHidden(true);
        }
    });
    connect(grid_, &forms::DataGrid::keyDown, this, [this](forms::KeyDownEvent& e) {
        // With Shift, Ctrl or Alt held, the key is left to the grid.
        if (grid_->col() != kColSkjul || (e.modifiers & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier)))
            return;
        if (e.key == Qt::Key_Backspace || e.key == Qt::Key_Delete) {
            e.key = 0;
            setHidden(false);
        }
    });
    new forms::ActivationWatch(this, [this] {
        session().AktivListe = objectName();
        grid_->setFocus();
    });

    forms::BusySection busy;
    forms::BindDataControls(this, session().Db);
}

void Stationer::setHidden(bool hidden)
{
    // The keys also work on an empty grid, so a missing row is a silent no-op, as is a row for
    // which currentRecordStored() says no.
    if (!source_->hasCurrentRow() || !currentRecordStored())
        return;
    try {
        dao::Recordset& rs = source_->recordset();
        rs.edit();
        rs.setValue(QStringLiteral("Skjul"), Variant(hidden));
        rs.update();
        // The "X" is computed by the record source: read it again, which keeps the station and
        // the column the person stood on.
        source_->refresh();
    } catch (const RuntimeError& e) {
        // An error between edit() and update() can leave the record in edit mode. The edit is
        // dropped before any message appears; a failure in refresh() comes after the edit has
        // ended and needs no cancel.
        if (source_->recordset().editing())
            source_->recordset().cancelUpdate();
        // A read-only refusal has its own message; any other error is shown with its own text.
        if (!forms::tellReadOnlyRefusal(this, e))
            showError(e.text());
    }
}

void Stationer::closeEvent(QCloseEvent* event)
{
    QWidget::closeEvent(event);
    // A close that was refused must leave the window in its contract.
    if (event->isAccepted())
        withdraw();
}

} // namespace pv::lofts
