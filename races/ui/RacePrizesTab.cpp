/*
 * Builds two prize grids side by side, each fed by its own data control, and fills both for one
 * race when load is called.
 */
#include "races/ui/RacePrizesTab.h"

#include "platform/forms/data_control.h"
#include "races/ui/PrizeGrid.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QVBoxLayout>

namespace pv::races {

RacePrizesTab::RacePrizesTab()
{
    KPramie = new forms::DataControl(this, QStringLiteral("KPramie"));
    SPramie = new forms::DataControl(this, QStringLiteral("SPramie"));
    auto* cash = new QGroupBox(QStringLiteral("Kontantpræmier"), this);
    auto* loft = new QGroupBox(QStringLiteral("Slagpræmier"), this);
    KPramieGrid = new PrizeGrid(cash);
    KPramieGrid->setObjectName(QStringLiteral("KPramieGrid"));
    KPramieGrid->setDataSource(KPramie);
    SpramieGrid = new PrizeGrid(loft);
    SpramieGrid->setObjectName(QStringLiteral("SpramieGrid"));
    SpramieGrid->setDataSource(SPramie);
    (new QVBoxLayout(cash))->addWidget(KPramieGrid);
    (new QVBoxLayout(loft))->addWidget(SpramieGrid);
    auto* layout = new QHBoxLayout(this);
    layout->addWidget(cash);
    layout->addWidget(loft);
}

void RacePrizesTab::load(int raceKey)
{
    // One text serves both tables: %1 takes the table name and the race key is bound to the ?, so
    // both need the columns named here. Udbetales turns UdbetalesIkke round for display, an X
    // where it is false and an empty text where it is true. The highest Værdi comes first and
    // equal values follow Række.
    const QString source = QStringLiteral(
        "SELECT *, IIF(UdbetalesIkke, '', 'X') As Udbetales FROM [%1] Where [KapRef] = ? Order By Værdi Desc, Række");
    KPramie->setRecordSource(source.arg(QStringLiteral("KontantPræmier")), {Variant(raceKey)});
    SPramie->setRecordSource(source.arg(QStringLiteral("SlagPræmier")), {Variant(raceKey)});
    KPramie->refresh();
    SPramie->refresh();
}

} // namespace pv::races
