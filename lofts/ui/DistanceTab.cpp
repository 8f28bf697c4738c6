#include "lofts/ui/DistanceTab.h"

#include "lofts/ui/grid_columns.h"
#include "platform/forms/data_grid.h"

#include <QPushButton>
#include <QVBoxLayout>

namespace pv::lofts {

DistanceTab::DistanceTab(forms::DataControl* source, QWidget* parent) : QWidget(parent)
{
    DBGrid1 = new forms::DataGrid(this);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    // Distances are kept to the metre: three decimals, aligned on the comma.
    forms::GridColumn afstand = lockedColumn("Afstand", "Afstand");
    afstand.format = QStringLiteral("0.000");
    afstand.alignment = Qt::AlignRight | Qt::AlignVCenter;
    DBGrid1->setColumns({lockedColumn("SlagRef", "SlagRef", false), lockedColumn("Nummer", "Stationsnr"),
                         lockedColumn("Station", "Stationer.Navn"), afstand, lockedColumn("Design", "Design", false)});
    DBGrid1->setAllowAddNew(false);
    DBGrid1->setAllowUpdate(false);
    DBGrid1->setAllowDelete(false);
    // Enter walks "Nummer", "Station", "Afstand", then "Nummer" of the next row.
    DBGrid1->setEnterWalk(1, 3);
    DBGrid1->setDataSource(source);
    cmdPrintAfst = new QPushButton(QStringLiteral("Udskriv"), this);
    cmdPrintAfst->setObjectName(QStringLiteral("cmdPrintAfst"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(DBGrid1, 1);
    layout->addWidget(cmdPrintAfst, 0, Qt::AlignLeft);
}

} // namespace pv::lofts
