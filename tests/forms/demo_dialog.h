/*
 * Supplies a working dialog for tests, in which two record sources feed a grid and a combo and the
 * grid's events become lines of text. The constructor builds the controls, connects the handlers
 * and binds the database last. While a cell is edited, the column handlers may rewrite or refuse
 * its value and fill another column from it; the row handlers record the row's progress and may
 * refuse a delete. The handlers address columns by number, so they depend on the order given to
 * setColumns.
 */
#pragma once

#include "platform/dao/database.h"
#include "platform/forms/data_grid.h"
#include "platform/forms/data_list.h"
#include "platform/interaction/interaction.h"

#include <QDialog>
#include <QStringList>
#include <QVBoxLayout>

namespace pv::forms::testing {

// A small dialog written against the windows layer as the program's dialogs are: a grid over the
// pigeons with a locked column, a sex column whose check refuses a value with a message, a delete
// refused for the pigeons of loft 1, and a combo of the lofts bound to the pigeon's loft number.
// Every event is written to `log`.
class DemoDialog : public QDialog {
public:
    explicit DemoDialog(const dao::Database& db)
    {
        setObjectName("DemoDialog");
        duer = new DataControl(this, "R_Duer");
        duer->setRecordSource("SELECT * FROM Duer ORDER BY Ring");
        slag = new DataControl(this, "R_Slag");
        slag->setRecordSource("SELECT Kodenr, Navn FROM Slag ORDER BY Navn");

        grid = new DataGrid(this);
        grid->setObjectName("DBGrid1");
        const auto column = [](const char* caption, const char* field, int width) {
            GridColumn c;
            c.caption = QString::fromUtf8(caption);
            c.field = QString::fromUtf8(field);
            c.width = width;
            return c;
        };
        GridColumn lnr = column("Lnr", "Lnr", 50);
        lnr.alignment = Qt::AlignRight | Qt::AlignVCenter;
        // Locked because its value is derived: the handler of afterColUpdate fills it from the
        // ring.
        lnr.locked = true;
        GridColumn slagNr = column("SlagNr", "SlagNr", -1);
        // Hidden but still loaded, since the delete check reads the loft number through
        // columnValue(3).
        slagNr.visible = false;
        grid->setColumns({column("Ring nummer", "Ring", 110), column("Køn", "Koen", 40), lnr, slagNr});
        grid->setAllowAddNew(true);
        grid->setAllowDelete(true);
        grid->setDataSource(duer);

        combo = new DataCombo(this);
        combo->setObjectName("DBCombo1");
        combo->setRowSource(slag);
        combo->setListField("Navn");
        combo->setBoundColumn("Kodenr");
        combo->setDataSource(duer, "SlagNr");

        auto* layout = new QVBoxLayout(this);
        layout->addWidget(grid);
        layout->addWidget(combo);
        resize(400, 300);
        // Connected before the binding, so that events raised while the controls get their rows
        // would be logged too.
        connectEvents();
        BindDataControls(this, db);
    }

    DataControl* duer;
    DataControl* slag;
    DataGrid* grid;
    DataCombo* combo;
    // Grows in the order the events arrive. Nothing here empties it, so a test that wants the
    // events of one step must clear it first.
    QStringList log;

private:
    void connectEvents()
    {
        connect(grid, &DataGrid::beforeColUpdate, this, [this](ColUpdateEvent& e) {
            // Logged before the check below, so the line holds the value as typed: "u" typed over
            // Null gives "BeforeColUpdate 1 Null>u". The old and new values go in with one call,
            // so a percent sign and digit inside the old value is not taken for a place marker.
            log << QStringLiteral("BeforeColUpdate %1 %2>%3")
                       .arg(e.column)
                       .arg(e.oldValue.isNull() ? "Null" : e.oldValue.rawText(), e.value.rawText());
            if (e.column == 1) {
                // Lower case is accepted: "u" passes as "U", and the capital is what goes back
                // into the event. Empty text matches none of the three and is refused.
                const QString k = e.value.rawText().toUpper();
                if (k != "A" && k != "U" && k != "X") {
                    msgBox("Indtast A for han, U for hun, eller X for unge.");
                    e.cancel = true;
                    return;
                }
                e.value = Variant(k);
            }
        });
        connect(grid, &DataGrid::afterColUpdate, this, [this](int column) {
            log << QStringLiteral("AfterColUpdate %1").arg(column);
            // A ring of "111-24-0001" puts "0001" in column 2, the last four characters.
            if (column == 0)
                grid->setColumnValue(2, Variant(grid->columnValue(0).rawText().right(4)));
        });
        connect(grid, &DataGrid::beforeUpdate, this, [this](CancelEvent&) { log << "BeforeUpdate"; });
        connect(grid, &DataGrid::afterUpdate, this, [this] { log << "AfterUpdate"; });
        connect(grid, &DataGrid::beforeInsert, this, [this](CancelEvent&) { log << "BeforeInsert"; });
        connect(grid, &DataGrid::afterInsert, this, [this] { log << "AfterInsert"; });
        connect(grid, &DataGrid::beforeDelete, this, [this](CancelEvent& e) {
            log << "BeforeDelete";
            // Column 3 is the hidden SlagNr. The log line above is written even when the delete is
            // refused.
            if (grid->columnValue(3).numberValue() == 1) {
                msgBox("Duen kan ikke slettes.", Buttons::OkOnly, Icon::Exclamation, "Fejl");
                e.cancel = true;
            }
        });
        connect(grid, &DataGrid::afterDelete, this, [this] { log << "AfterDelete"; });
        connect(grid, &DataGrid::rowColChange, this,
                [this](int row, int col) { log << QStringLiteral("RowColChange %1,%2").arg(row).arg(col); });
        connect(grid, &DataGrid::error, this, [this](GridErrorEvent& e) {
            log << QStringLiteral("Error %1").arg(e.dataError);
            // The handlers that cancel have shown their own message already; without this the
            // person would get a second one for the same refusal.
            if (e.dataError == kCancelledByHandler)
                e.showMessage = false;
        });
    }
};

} // namespace pv::forms::testing
