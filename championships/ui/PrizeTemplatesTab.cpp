/*
 * Shows the cash and loft prize templates side by side, each in a `PrizeGrid` over a `DataControl`
 * of its own, with one settings check box below. The constructor only prepares the queries;
 * `load()` supplies the database and reads the rows, and `saveRows()` stores what is still being
 * edited. The check box belongs to the fields held by `SettingsTab` and is shown and read with
 * those, not by `load()` or `saveRows()`.
 */
#include "championships/ui/PrizeTemplatesTab.h"

#include "championships/stakes.h"
#include "championships/ui/championship_tab_support.h"
#include "core/session.h"
#include "platform/forms/data_control.h"
#include "races/ui/PrizeGrid.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QVBoxLayout>

namespace pv::champs {

namespace {

QString u(const char* s)
{
    return QString::fromUtf8(s);
}

} // namespace

PrizeTemplatesTab::PrizeTemplatesTab()
{
    auto* layout = new QVBoxLayout(this);
    auto* grids = new QHBoxLayout;
    // `control` and `grid` are references to the members, so each call below fills one pair of
    // them.
    auto templ = [&](const char* caption, const char* controlName, const char* table, const char* gridName,
                     forms::DataControl*& control, races::PrizeGrid*& grid) {
        auto* frame = new QGroupBox(u(caption), this);
        auto* l = new QVBoxLayout(frame);
        control = named(new forms::DataControl(this, u(controlName)), controlName);
        // `Udbetales` is computed for display: a line with `UdbetalesIkke` set gives an empty
        // text, another gives 'X'. Higher values come first, and `Række` orders lines of equal
        // value.
        control->setRecordSource(QStringLiteral("Select *, IIf(UdbetalesIkke,'','X') As Udbetales From %1 "
                                                "Order By Værdi Desc, Række")
                                     .arg(u(table)));
        grid = named(new races::PrizeGrid(frame), gridName);
        grid->setDataSource(control);
        // The club adds and removes its template lines here; nothing else writes them.
        grid->allowNewRows([table] { return nextTemplateRow(session().Db, u(table)); });
        l->addWidget(grid);
        grids->addWidget(frame);
    };
    templ("Kontantpræmier", "KPræmie", "KontantPræmieInit", "DBGrid2", KPraemie, DBGrid2);
    templ("Slagpræmier", "SPramie", "SlagPræmieInit", "DBGrid1", SPramie, DBGrid1);
    layout->addLayout(grids);
    Check2 = settingCheck(this, "Check2", "Uddel kun en kontantpræmie pr slag", "Kun_en_kontpræmie_pr_slag");
    layout->addWidget(Check2);
}

void PrizeTemplatesTab::load()
{
    // Each template has its own `try`, so one that cannot be read does not keep the other from
    // loading.
    for (forms::DataControl* c : {KPraemie, SPramie}) {
        c->setDatabase(session().Db);
        try {
            c->refresh();
        } catch (const RuntimeError&) {
            // A template that cannot be read shows no rows.
        }
    }
}

forms::RowSave PrizeTemplatesTab::saveRows()
{
    // A grid without changes is passed over and counts as stored. At the first other result the
    // loop returns at once and touches no member again, since the tab may have been deleted while
    // the message was up.
    for (races::PrizeGrid* grid : {DBGrid2, DBGrid1}) {
        if (!grid->dataChanged())
            continue;
        if (const forms::RowSave saved = grid->saveRow(); saved != forms::RowSave::Stored)
            return saved;
    }
    return forms::RowSave::Stored;
}

} // namespace pv::champs
