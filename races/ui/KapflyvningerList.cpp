/*
 * Builds and runs the window that lists races in a read-only grid and turns clicks and keys into
 * named list commands. The constructor wires a data control to the grid, and load() then picks the
 * record source from the stored counter setting and moves to an opening row. Edits are not made
 * here: buttons, double-click and Enter all go through issue(), while activation writes the list's
 * name into the session. Two free functions find the open window or create it.
 */
#include "races/ui/KapflyvningerList.h"

#include "core/session.h"
#include "core/settings.h"
#include "core/ui/list_command.h"
#include "core/window_kinds.h"
#include "platform/forms/activation_watch.h"
#include "platform/forms/data_control.h"
#include "platform/forms/data_grid.h"
#include "platform/forms/mdi_frame.h"
#include "platform/forms/window_helpers.h"
#include "platform/forms/window_registry.h"
#include "platform/value/conversions.h"
#include "platform/value/errors.h"
#include "races/race_list.h"
#include "races/ui/grid_columns.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace pv::races {

namespace {

// One name serves as object name, as the session's active list, as the sender of commands and as
// the key openRaceList() searches by, so these uses must stay in step.
const QString kName = QStringLiteral("KapflyvningerList");

forms::GridColumn column(const char* caption, const char* field, const char* format = "", bool visible = true)
{
    return gridColumn(caption, field, format, visible, true);
}

// The dispatcher reads columns 0 to 2 as key, week and colour code: their places are fixed.
QList<forms::GridColumn> listColumns()
{
    // RecordCounter is hidden but still takes place 0, which puts Uge at 1 and Farvekode at 2; a
    // new column belongs after these three.
    return {column("RecordCounter", "RecordCounter", "", false), column("Uge", "Uge"),
            column("Farvekode", "Farvekode"), column("Regi", "Regi"), column("Station", "Station"),
            column("Station", "Navn"), column("Slipdato", "SlipDato", "dd-mm-yyyy"), column("Sliptid", "Sliptid"),
            column("Design", "Design", "", false), column("Duer", "Antal duer"), column("Hanner", "Hanner"),
            column("Hunner", "Hunner"), column("Unger", "Unger")};
}

} // namespace

KapflyvningerList::KapflyvningerList(QWidget* parent)
    : QWidget(parent), DataListContract(this, kinds::KapflyvningerList, QStringLiteral("Kapflyvninger"), QStringLiteral("RecordCounter"))
{
    setObjectName(kName);
    setWindowTitle(QStringLiteral("Kapflyvninger"));
    source_ = new forms::DataControl(this, QStringLiteral("DataSource"));
    // A snapshot holds the rows as they were when it was opened, so a race stored later shows only
    // after another refresh().
    source_->setRecordsetType(dao::RecordsetType::Snapshot);
    source_->setReadOnly(true);
    // The contract base is constructed before source_ exists, so it gets the source here.
    setContractSource(source_);
    new forms::ActivationWatch(this, [this] { announce(); });
    grid_ = new forms::DataGrid(this);
    grid_->setObjectName(QStringLiteral("DBGrid"));
    grid_->setAllowAddNew(false);
    grid_->setAllowUpdate(false);
    grid_->setAllowDelete(false);
    grid_->setDataSource(source_);

    auto* status = new QWidget(this);
    status->setObjectName(QStringLiteral("picStatus"));
    auto* cmdNew = new QPushButton(QStringLiteral("&Ny"), status);
    cmdNew->setObjectName(QStringLiteral("cmdNew"));
    auto* cmdEdit = new QPushButton(QStringLiteral("&Rediger"), status);
    cmdEdit->setObjectName(QStringLiteral("cmdEdit"));
    auto* cmdDelete = new QPushButton(QStringLiteral("&Slet"), status);
    cmdDelete->setObjectName(QStringLiteral("cmdDelete"));
    visTaellere_ = new QCheckBox(QStringLiteral("Vis tællere"), status);
    visTaellere_->setObjectName(QStringLiteral("VisTællere"));
    // The three buttons and the box, each as wide as "&Ny", with five equal gaps.
    auto* strip = new QHBoxLayout(status);
    strip->addStretch(1);
    for (QWidget* w : {static_cast<QWidget*>(cmdNew), static_cast<QWidget*>(cmdEdit), static_cast<QWidget*>(cmdDelete),
                       static_cast<QWidget*>(visTaellere_)}) {
        w->setFixedWidth(cmdNew->sizeHint().width() + 24);
        strip->addWidget(w);
        strip->addStretch(1);
    }

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(grid_, 1);
    layout->addWidget(status);

    connect(cmdNew, &QPushButton::clicked, this, [this] { issue(commands::dispatch::NewDialog); });
    connect(cmdEdit, &QPushButton::clicked, this, [this] { issue(commands::dispatch::ShowDialog); });
    connect(cmdDelete, &QPushButton::clicked, this, [this] { issue(commands::dispatch::Delete); });
    connect(grid_, &QAbstractItemView::doubleClicked, this, [this] { issue(commands::dispatch::ShowDialog); });
    connect(grid_, &forms::DataGrid::keyDown, this, [this](forms::KeyDownEvent& e) {
        if (e.key == Qt::Key_Return || e.key == Qt::Key_Enter) {
            e.key = 0;
            issue(commands::dispatch::ShowDialog);
        }
    });
    // clicked fires for the user's action but not for setChecked(), so load() can set the box
    // without calling switchCounters() and, through it, itself again.
    connect(visTaellere_, &QCheckBox::clicked, this, [this] { switchCounters(); });
    resize(720, 400);
    // Comes last because load() uses the source, the grid and the box.
    load();
}

void KapflyvningerList::load()
{
    forms::BusySection busy;
    const bool counters = settings::visTaellere();
    visTaellere_->setChecked(counters);
    Session& s = session();
    source_->setDatabase(s.Db);
    source_->setRecordSource(raceListSource(counters));
    try {
        source_->refresh();
        // Set after the refresh, and again in the catch, so the grid has its columns whether or
        // not the rows could be read.
        grid_->setColumns(listColumns());
        // Without an opening key no search is made.
        if (const std::optional<int> key = raceListOpeningKey(s.Db, s.AktuelUge))
            source_->findFirst(QStringLiteral("RecordCounter = ?"), {Variant(*key)});
    } catch (const RuntimeError&) {
        // A list whose source cannot be opened shows no rows.
        grid_->setColumns(listColumns());
    }
}

void KapflyvningerList::refreshOn(int key)
{
    source_->refresh();
    // The new-race dialog passes 0 when the list has no current row; the search is then skipped.
    if (key > 0)
        source_->findFirst(QStringLiteral("RecordCounter = ?"), {Variant(key)});
}

void KapflyvningerList::switchCounters()
{
    // Must precede load(), which reads the setting back and sets the box from it; otherwise the
    // old choice would return.
    settings::setVisTaellere(visTaellere_->isChecked());
    load();
}

void KapflyvningerList::announce()
{
    session().AktivListe = kName;
}

void KapflyvningerList::issue(const QString& kommando)
{
    issueListCommand(kName, kommando);
}

void KapflyvningerList::closeEvent(QCloseEvent* event)
{
    QWidget::closeEvent(event);
    // A refused close leaves the window open, so it withdraws only once the event stands accepted.
    if (event->isAccepted())
        withdraw();
}

KapflyvningerList* openRaceList()
{
    return qobject_cast<KapflyvningerList*>(forms::findForm(kName));
}

KapflyvningerList* showRaceList()
{
    // A list already open is returned as it stands, without a reload.
    if (KapflyvningerList* list = openRaceList())
        return list;
    auto* list = new KapflyvningerList;
    forms::showChildWindow(list);
    return list;
}

} // namespace pv::races
