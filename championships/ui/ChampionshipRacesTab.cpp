#include "championships/ui/ChampionshipRacesTab.h"

#include "championships/championship_data.h"
#include "championships/championship_rules.h"
#include "championships/ui/championship_tab_support.h"
#include "core/session.h"
#include "platform/dao/dao_error.h"
#include "platform/forms/current_record_gate.h"
#include "platform/forms/data_control.h"
#include "platform/forms/data_grid.h"
#include "platform/forms/press_aim.h"
#include "platform/interaction/interaction.h"
#include "platform/value/conversions.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QScopeGuard>
#include <QScopedValueRollback>
#include <QVBoxLayout>

namespace pv::champs {

namespace {

QString u(const char* s)
{
    return QString::fromUtf8(s);
}

QString shown(const Variant& v)
{
    return v.isNull() || v.isEmpty() ? QString() : CStr(v);
}

enum ListRole { RaceKeyRole = Qt::UserRole, WeekRole, ColourRole };

QString raceKeyOf(const QListWidgetItem* item)
{
    return item ? QString::number(item->data(RaceKeyRole).toLongLong()) : QString();
}

} // namespace

ChampionshipRacesTab::ChampionshipRacesTab(int championship) : championship_(championship)
{
    lblMulige = named(new QLabel(u("Mulige kapflyvninger :"), this), "lblMulige");
    DBList1 = named(new QListWidget(this), "DBList1");
    forms::keepPressAim(DBList1); // read again as the window is activated
    // The race left current is kept by its key, which never comes back; the file is asked for the
    // race chosen, as another writer may have deleted it while no re-read ran.
    possibleRace_ = new forms::CurrentKeeper(DBList1, [](const QString& raceKey) {
        try {
            return !session()
                        .Db.openRecordset(u("SELECT RecordCounter FROM Kapflyvninger WHERE RecordCounter = ?"),
                                          dao::RecordsetType::Snapshot, dao::dbReadOnly, {Variant(raceKey.toInt())})
                        .eof();
        } catch (const RuntimeError&) {
            return true; // a file that cannot be read: the enrolment's own read tells why
        }
    });
    possibleRace_->guardPresses(DBList1, [this](int row) { return raceKeyOf(DBList1->item(row)); });
    // A race the person (or the window, after an enrolment) makes current ends a gone one's state.
    connect(DBList1, &QListWidget::currentItemChanged, this, [this](QListWidgetItem* item) {
        if (!fillingPossibleRaces_)
            possibleRace_->chosen(raceKeyOf(item));
    });
    connect(DBList1, &QListWidget::itemDoubleClicked, this, [this] { enrolCurrentRace(); });
    lblTilmeldte = named(new QLabel(u("Tilmeldte kapflyvninger :"), this), "lblTilmeldte");
    // "Slet" stands above the enrolled races, beside their caption, and Tab reaches it there:
    // after the grid it would come only past every cell of every race.
    cmdSlet = named(new QPushButton(u("Slet"), this), "cmdSlet");
    connect(cmdSlet, &QPushButton::clicked, this, &ChampionshipRacesTab::removeCurrentRace);
    DataSource3 = new forms::DataControl(this, u("DataSource3"));
    // Read by its rows' keys (a snapshot's rows have none): the gate of "Slet" and Delete looks in
    // the file for the race's enrolment, which another writer may have deleted meanwhile.
    DataSource3->setReadOnly(true);
    DBGrid1 = named(new forms::DataGrid(this), "DBGrid1");
    DBGrid1->setAllowAddNew(false);
    DBGrid1->setAllowUpdate(false);
    DBGrid1->setAllowDelete(false); // Delete removes the race through the championship, as "Slet"
    DBGrid1->setDataSource(DataSource3);
    auto column = [](const char* caption, const char* field) {
        forms::GridColumn c;
        c.caption = u(caption);
        c.field = u(field);
        c.locked = true;
        return c;
    };
    DBGrid1->setColumns({column("Uge", "Uge"), column("Farvekode", "Farvekode"), column("Regi", "Regi"),
                         column("Station", "Station2"), column("SlipDato", "SlipDato"), column("Sliptid", "Sliptid")});
    connect(DBGrid1, &forms::DataGrid::keyDown, this, [this](forms::KeyDownEvent& e) {
        if (e.key == Qt::Key_Delete && !(e.modifiers & Qt::ShiftModifier)) {
            e.key = 0;
            removeCurrentRace();
        }
    });

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lblMulige);
    layout->addWidget(DBList1, 1);
    auto* enrolledHead = new QHBoxLayout;
    enrolledHead->addWidget(lblTilmeldte);
    enrolledHead->addStretch();
    enrolledHead->addWidget(cmdSlet);
    layout->addLayout(enrolledHead);
    layout->addWidget(DBGrid1, 1);
    auto* generators = new QGridLayout;
    const char* const captions[] = {"Generer langdistancemesterskab", "Generer mellemdistancemesterskab",
                                    "Generer junior/begynder-mesterskab", "Generer mesterskab for alle flyvninger"};
    for (int i = 0; i < 4; ++i) {
        auto* b = new QPushButton(u(captions[i]), this);
        b->setObjectName(QStringLiteral("cmdGenerer%1").arg(i));
        connect(b, &QPushButton::clicked, this, [this, i] { generate(i); });
        cmdGenerer << b;
        generators->addWidget(b, i / 2, i % 2);
    }
    layout->addLayout(generators);
}

void ChampionshipRacesTab::enableForType(const QString& type)
{
    const bool enabled = !isDmType(type);
    for (QWidget* w : {static_cast<QWidget*>(DBList1), static_cast<QWidget*>(DBGrid1), static_cast<QWidget*>(cmdSlet),
                       static_cast<QWidget*>(lblMulige), static_cast<QWidget*>(lblTilmeldte)})
        w->setEnabled(enabled);
    for (QPushButton* b : cmdGenerer)
        b->setEnabled(enabled);
}

void ChampionshipRacesTab::load()
{
    fillPossibleRaces();
    DataSource3->setDatabase(session().Db);
    DataSource3->setRecordSource(enrolledRacesSource(championship_));
    try {
        DataSource3->refresh();
    } catch (const RuntimeError& e) {
        // A list that cannot be read says why; the tab stays open with what it shows.
        showFejl(e.text());
    }
}

void ChampionshipRacesTab::fillPossibleRaces()
{
    // The race left current stays current; where it went, none takes its place.
    possibleRace_->noteCurrent(raceKeyOf(DBList1->currentItem()), DBList1->currentRow());
    const QScopedValueRollback<bool> filling(fillingPossibleRaces_, true);
    DBList1->clear();
    const auto keepCurrent = qScopeGuard([this] {
        QStringList keys;
        for (int i = 0; i < DBList1->count(); ++i)
            keys << raceKeyOf(DBList1->item(i));
        if (const int row = possibleRace_->placeAgain(keys); row >= 0)
            DBList1->setCurrentRow(row);
    });
    try {
        dao::Recordset rs = session().Db.openRecordset(possibleRacesSource(championship_),
                                                       dao::RecordsetType::Snapshot, dao::dbReadOnly);
        for (; !rs.eof(); rs.moveNext()) {
            auto* item = new QListWidgetItem(shown(rs.value(u("ID"))), DBList1);
            item->setData(RaceKeyRole, rs.value(u("RecordCounter")).numberValue());
            item->setData(WeekRole, rs.value(u("Uge")).numberValue());
            item->setData(ColourRole, shown(rs.value(u("Farvekode"))));
        }
    } catch (const RuntimeError& e) {
        // As the enrolled list: the failure is shown, the list keeps the races read so far.
        showFejl(e.text());
    }
}

void ChampionshipRacesTab::enrolCurrentRace()
{
    QListWidgetItem* current = DBList1->currentItem();
    const QString itemText = current ? current->text() : QString();
    if (!itemText.isEmpty() && !possibleRace_->choose(raceKeyOf(current), DBList1->currentRow(), DBList1))
        return;
    const RaceItem race = parseRaceItem(itemText);
    int raceKey = 0;
    try {
        forms::writeForWindow(this, [&] { raceKey = enrolRace(session().Db, championship_, race.uge, race.farvekode); });
    } catch (const RuntimeError& e) {
        if (dao::isOwnRecordGone(e) && forms::tellReadOnlyRefusal(this, e))
            return;
        // A refused enrolment (the race enrolled already, or gone) is told; nothing was stored.
        // A championship that is gone is told as the tabs' other changes tell it.
        if (e.number() == dao::jet::RecordDeleted)
            showFejl(enrolRefusal(e.number(), itemText));
        else
            msgBox(enrolRefusal(e.number(), itemText));
        return;
    }
    load();
    QList<PossibleRace> races;
    for (int i = 0; i < DBList1->count(); ++i)
        races << PossibleRace{DBList1->item(i)->data(WeekRole).toInt(), DBList1->item(i)->data(ColourRole).toString()};
    if (const std::optional<int> next = rowAfterEnrolled(races, race))
        DBList1->setCurrentRow(*next);
    DataSource3->findFirst(QStringLiteral("RecordCounter = ?"), {Variant(raceKey)});
}

void ChampionshipRacesTab::generate(int button)
{
    runWrite(this, [&] { generateRaces(session().Db, championship_, button); });
    load();
}

void ChampionshipRacesTab::removeCurrentRace()
{
    if (!forms::currentRecordStored(DataSource3, DBGrid1))
        return;
    const int listRow = DBList1->currentRow();
    const QString remembered = listRow >= 0 ? DBList1->item(listRow)->text() : QString();
    const int gridRow = DBGrid1->row();
    if (!runWrite(this, [&] {
            if (!DataSource3->hasCurrentRow())
                throw dao::DaoError(dao::jet::NoCurrentRecord, u("Der er ingen aktuel post."));
            removeRace(session().Db, championship_,
                       static_cast<int>(DataSource3->recordset().value(u("RecordCounter")).numberValue()));
        }))
        return;
    load();
    if (const std::optional<int> row = rowAfterRemoval(gridRow, DBGrid1->rowCount()))
        DBGrid1->setRow(*row);
    DBGrid1->setFocus();
    const QList<QListWidgetItem*> again = DBList1->findItems(remembered, Qt::MatchExactly);
    if (!again.isEmpty())
        DBList1->setCurrentItem(again.first());
}

} // namespace pv::champs
