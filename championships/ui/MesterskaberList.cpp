/*
 * Builds the championship list window: a read-only grid over the stored championships and four
 * buttons below it. New, edit and delete leave as commands through `issueListCommand`, whereas a
 * copy is made here, from the current row to the record window opened on the new one. The window
 * shares the session with the rest of the program: `Db` feeds the grid, `AktivListe` names the
 * list activated last, and `ValgtPost` and `RsMesterskaber` are moved to a fresh copy. The source
 * is bound to the grid first and gets its database only at the end of construction, when the
 * controls are in place.
 */
#include "championships/ui/MesterskaberList.h"

#include "championships/championship_data.h"
#include "core/session.h"
#include "core/ui/list_command.h"
#include "core/window_kinds.h"
#include "platform/forms/activation_watch.h"
#include "platform/forms/current_record_gate.h"
#include "platform/forms/data_control.h"
#include "platform/forms/data_grid.h"
#include "platform/forms/mdi_frame.h"
#include "platform/forms/window_helpers.h"
#include "platform/forms/window_registry.h"
#include "platform/interaction/interaction.h"
#include "platform/shell/registry.h"
#include "platform/value/errors.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace pv::champs {

namespace {

// Each column is locked, since the grid only shows rows. The texts go through `fromUtf8` because
// captions and field names hold Danish letters, as in "Køn".
forms::GridColumn column(const char* caption, const char* field, bool visible = true)
{
    forms::GridColumn c;
    c.caption = QString::fromUtf8(caption);
    c.field = QString::fromUtf8(field);
    c.visible = visible;
    c.locked = true;
    return c;
}

// The dispatcher reads columns 0 to 2 as key, code and title: their places are fixed.
QList<forms::GridColumn> listColumns()
{
    // The second text is the field name and keeps its own spelling: the caption "Titel" stands
    // over the field "Tittel", and "Årgang" over "Kun årgang". The key and "Design" are carried
    // along hidden. A new column can go anywhere after the third without moving the fixed places.
    return {column("Recordcounter", "Recordcounter", false), column("Kode", "Kode"), column("Titel", "Tittel"),
            column("Type", "Type"), column("Junior", "KunJuniorDuer"), column("Begynder", "XKun_Begyndere"),
            column("Pensionist", "XKun_Pensionister"), column("Kode1", "Kun_kode1"), column("Kode2", "Kun_kode2"),
            column("Kode3", "Kun_kode3"), column("Sportsduer", "KunSportsduer"),
            column("Ekskl. sportsduer", "EksSportsduer"), column("DM-duer", "KunDM"),
            column("Markeringer", "Foreningsmarkering"), column("Kun markering", "Foreningsmarkering1"),
            column("Årgang", "Kun årgang"), column("Ekskl. år", "Ekskl_Årgang"), column("Køn", "Køn"),
            column("", "Design", false), column("Antal duer", "Medtag duer"), column("Procent", "TopProc"),
            column("Antal flyvn.", "Antal_flyvninger"), column("Antal L-flyvn.", "Antal_L_flyvninger"),
            column("Antal M-flyvn.", "Antal_M_flyvninger"), column("Antal S-flyvn.", "Antal_S_flyvninger"),
            column("Antal P-flyvn.", "Antal_P_flyvninger"), column("Alle duer", "AlleDuer")};
}

const QString kNoChampionship = QStringLiteral("Der er ikke oprettet noget mesterskab.");

} // namespace

MesterskaberList::MesterskaberList(QWidget* parent)
    : QWidget(parent), DataListContract(this, kinds::MesterskaberList, QStringLiteral("Mesterskaber"), QStringLiteral("Recordcounter"))
{
    setObjectName(kinds::MesterskaberList);
    setWindowTitle(QStringLiteral("Mesterskaber"));
    source_ = new forms::DataControl(this, QStringLiteral("DataSource"));
    // A DAO snapshot is a fixed copy of the rows, so a later change in the database shows only
    // after the source is read again.
    source_->setRecordsetType(dao::RecordsetType::Snapshot);
    source_->setReadOnly(true);
    source_->setRecordSource(championshipListSource());
    setContractSource(source_);
    grid_ = new forms::DataGrid(this);
    grid_->setObjectName(QStringLiteral("DBGrid"));
    grid_->setAllowAddNew(false);
    grid_->setAllowUpdate(false);
    grid_->setAllowDelete(false);
    grid_->setDataSource(source_);

    auto* status = new QWidget(this);
    status->setObjectName(QStringLiteral("picStatus"));
    auto* strip = new QHBoxLayout(status);
    strip->addStretch(1);
    auto button = [&](const char* name, const char* text) {
        auto* b = new QPushButton(QString::fromUtf8(text), status);
        b->setObjectName(QString::fromUtf8(name));
        b->setFixedWidth(105);
        strip->addWidget(b);
        strip->addStretch(1); // five equal gaps around the four buttons
        return b;
    };
    QPushButton* cmdNew = button("cmdNew", "&Ny");
    QPushButton* cmdEdit = button("cmdEdit", "&Rediger");
    QPushButton* cmdDelete = button("cmdDelete", "&Slet");
    QPushButton* cmdKopier = button("cmdKopier", "&Kopier");

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(grid_, 1);
    layout->addWidget(status);

    connect(cmdNew, &QPushButton::clicked, this, [this] { issue(commands::dispatch::NewDialog); });
    connect(cmdEdit, &QPushButton::clicked, this, [this] { issue(commands::dispatch::ShowDialog); });
    connect(cmdDelete, &QPushButton::clicked, this, [this] { issue(commands::dispatch::Delete); });
    connect(cmdKopier, &QPushButton::clicked, this, [this] { copyCurrent(); });
    connect(grid_, &QAbstractItemView::doubleClicked, this, [this] { issue(commands::dispatch::ShowDialog); });
    // Qt reports the main key as `Key_Return` and the keypad's as `Key_Enter`; both open the
    // record as a double-click does. The key is zeroed through the reference before the command
    // goes out, so the sender of the event finds 0 in it afterwards.
    connect(grid_, &forms::DataGrid::keyDown, this, [this](forms::KeyDownEvent& e) {
        if (e.key == Qt::Key_Return || e.key == Qt::Key_Enter) {
            e.key = 0;
            issue(commands::dispatch::ShowDialog);
        }
    });
    new forms::ActivationWatch(this, [this] { announce(); });
    resize(720, 400);

    // Lasts to the end of the constructor and so covers both the reading and the setting of the
    // columns.
    forms::BusySection busy;
    source_->setDatabase(session().Db);
    try {
        source_->refresh();
    } catch (const RuntimeError&) {
        // A list whose source cannot be opened shows no rows.
    }
    // Stands outside the `try`, so that a list whose source failed still gets its columns.
    grid_->setColumns(listColumns());
}

// Stores the kind's name and no pointer, so the session holds nothing that dangles once this
// window is deleted.
void MesterskaberList::announce()
{
    session().AktivListe = kinds::MesterskaberList;
}

void MesterskaberList::issue(const QString& kommando)
{
    issueListCommand(kinds::MesterskaberList, kommando);
}

// The steps depend on each other: the key is read, the row copied, the shared set and `ValgtPost`
// moved, and only then the record window opened. Each early return comes before `RsMesterskaber`
// and `ValgtPost` are touched here. `busy` is released ahead of each message and of the new
// window, so that neither runs inside the busy section.
void MesterskaberList::copyCurrent()
{
    announce();
    if (forms::currentRecordWent(source_, this))
        return;
    forms::BusySection busy;
    const std::optional<shell::RecordKey> source = currentKey();
    if (!source) {
        busy.release();
        msgBox(kNoChampionship, Buttons::OkOnly, Icon::Exclamation, QStringLiteral("Fejl"));
        return;
    }
    Session& s = session();
    std::optional<int> copy;
    // There are two ways to fail: an exception, shown with its own text, and an empty result, told
    // below as a championship that could not be found again.
    try {
        copy = copyChampionship(s.Db, *source);
    } catch (const RuntimeError& e) {
        busy.release();
        msgBox(e.text(), Buttons::OkOnly, Icon::Exclamation, QStringLiteral("Fejl"));
        return;
    }
    if (!copy) {
        busy.release();
        msgBox(QStringLiteral("Mesterskab kunne ikke genfindes."), Buttons::OkOnly, Icon::Exclamation,
               QStringLiteral("Fejl"));
        return;
    }
    // The shared championship set stands on the copy, as after a new championship.
    if (s.RsMesterskaber.isOpen()) {
        // The requery has to come first: without it the set would not hold the new row, and
        // `moveLast` would stop on an older one. A set that is not open is left closed.
        s.RsMesterskaber.requery();
        s.RsMesterskaber.moveLast();
    }
    s.ValgtPost = Variant(*copy);
    // `isNew` and the caption present the copy as a new championship, although its row already
    // exists and is addressed by its key.
    shell::RecordRequest request;
    request.kind = kinds::MesterskaberDialog;
    request.key = *copy;
    request.isNew = true;
    request.caption = QStringLiteral("Nyt mesterskab");
    busy.release();
    try {
        // A window that fails to open only gives a message. The copy has been made by then and
        // nothing here takes it back.
        shell::registry().openRecordWindow(request);
    } catch (const RuntimeError& e) {
        showError(e.text());
    }
}

void MesterskaberList::closeEvent(QCloseEvent* event)
{
    // The base class handles the event first, because only then is it known whether the close was
    // accepted. After a refused close the list stays open and must not be withdrawn.
    QWidget::closeEvent(event);
    if (event->isAccepted())
        withdraw();
}

MesterskaberList* showChampionshipList()
{
    // The cast gives null when no such window is found, and only then is a new one made. An open
    // list is returned as it is, without being brought forward here.
    if (auto* list = qobject_cast<MesterskaberList*>(forms::findForm(kinds::MesterskaberList)))
        return list;
    auto* list = new MesterskaberList;
    forms::showChildWindow(list);
    return list;
}

} // namespace pv::champs
