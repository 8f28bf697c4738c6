/*
 * Lets the user put lofts into the shown race's loft game or take them out by double-clicking in
 * one of two lists. Each list is fed by its own data control: one reads the lofts not marked Temp,
 * the other the lofts joined to the race's key. setSources has to run before load, because load
 * reuses the participant query's text and swaps in the current race key. A double click turns the
 * list's text back into a loft, runs the database change through changeGame and, when it succeeds,
 * rereads the participants.
 */
#include "races/ui/RaceLoftGameTab.h"

#include "core/session.h"
#include "platform/dao/dao_error.h"
#include "platform/forms/data_control.h"
#include "platform/forms/data_list.h"
#include "platform/forms/read_only_refusal.h"
#include "platform/interaction/interaction.h"
#include "platform/value/errors.h"
#include "races/arrivals.h"
#include "races/ui/KapflyvningerDialog.h"
#include "races/ui/race_tab_support.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

namespace pv::races {

namespace {

// The queries in setSources must return columns named Kode (the text shown) and Kodenr (the bound
// number), since both lists are set up here in the same way.
forms::DataList* loftList(QWidget* parent, const char* name, forms::DataControl* source)
{
    auto* list = new forms::DataList(parent);
    list->setObjectName(QString::fromUtf8(name));
    list->setListField(QStringLiteral("Kode"));
    list->setBoundColumn(QStringLiteral("Kodenr"));
    list->setRowSource(source);
    return list;
}

} // namespace

RaceLoftGameTab::RaceLoftGameTab(KapflyvningerDialog& dialog) : dialog_(dialog)
{
    Slag_Slagspil = new forms::DataControl(this, QStringLiteral("Slag_Slagspil"));
    Slag_SlagspilDeltagere = new forms::DataControl(this, QStringLiteral("Slag_SlagspilDeltagere"));
    auto* left = new QGroupBox(QStringLiteral("Slag"), this);
    auto* right = new QGroupBox(QStringLiteral("Deltagende slag"), this);
    DBList4 = loftList(left, "DBList4", Slag_Slagspil);
    DBList5 = loftList(right, "DBList5", Slag_SlagspilDeltagere);
    auto* l = new QVBoxLayout(left);
    l->addWidget(DBList4);
    l->addWidget(new QLabel(QStringLiteral("Dobbeltklik på slag for at tilmelde det"), left));
    auto* r = new QVBoxLayout(right);
    r->addWidget(DBList5);
    r->addWidget(new QLabel(QStringLiteral("Dobbeltklik på slag for at afmelde det"), right));
    auto* lists = new QHBoxLayout;
    lists->addWidget(left);
    lists->addWidget(right);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("Vælg slag som skal deltage i slagspil"), this));
    layout->addLayout(lists, 1);

    connect(DBList4, &QAbstractItemView::doubleClicked, this, &RaceLoftGameTab::join);
    connect(DBList5, &QAbstractItemView::doubleClicked, this, &RaceLoftGameTab::leave);
    // Both lists share one buffer of typed digits in the dialog, so it is emptied when either gets
    // the focus; otherwise digits typed in one list would run on into a search in the other.
    for (forms::DataList* list : {DBList4, DBList5}) {
        list->installEventFilter(this);
        connect(list, &forms::DataList::gotFocus, this, [this] { dialog_.shared().TastetKodenr.clear(); });
        connect(list, &forms::DataList::keyPress, this,
                [this, list](forms::KeyPressEvent& e) { typeLoftNumber(dialog_.shared().TastetKodenr, list, e); });
    }
}

void RaceLoftGameTab::setSources()
{
    // Kode joins number and name, so loft 12 named Nord reads "12 - Nord". join and leave get the
    // loft back from this very text, so its form cannot change without them.
    Slag_Slagspil->setRecordSource(QStringLiteral(
        "SELECT Kodenr & ' - ' & Navn As Kode, Kodenr, Navn FROM Slag WHERE Not Temp ORDER BY Kodenr"));
    Slag_SlagspilDeltagere->setRecordSource(
        QStringLiteral("SELECT Kodenr & ' - ' & Navn As Kode, Kodenr FROM Slagspil INNER JOIN Slag ON Slagspil.SlagRef "
                       "= Slag.Kodenr WHERE [KapRef] = ? ORDER BY Kodenr"),
        {Variant(dialog_.raceKey())});
}

void RaceLoftGameTab::load()
{
    // The loft game of the race shown, also after a switch to another race.
    Slag_SlagspilDeltagere->setRecordSource(Slag_SlagspilDeltagere->recordSource(), {Variant(dialog_.raceKey())});
    showParticipants();
    Slag_Slagspil->fetchAll(); // the lists' type-ahead searches every loft
}

void RaceLoftGameTab::showParticipants()
{
    // Reread first, then fetch to the end, so that the list holds the rows as they are after the
    // change.
    Slag_SlagspilDeltagere->refresh();
    Slag_SlagspilDeltagere->fetchAll();
}

void RaceLoftGameTab::join()
{
    // The loft as the list shows it: its number and its name.
    const QString entry = DBList4->text();
    const std::optional<int> kodenr = loftNumberOfEntry(entry);
    const std::optional<LoftAsRead> loft = loftOfItem(entry);
    if (!kodenr || !loft)
        return;
    // Two outcomes are kept apart: changeGame returns false when the write threw and has dealt
    // with the refusal, while joined stays false when the write ran but the loft was already in
    // the game, which is told here.
    bool joined = false;
    if (!changeGame(Slag_Slagspil, [&] { joined = joinLoftGame(session().Db, dialog_.raceKey(), LoftAsRead{*kodenr, loft->navn}); }))
        return;
    if (!joined) {
        showError(QStringLiteral("Slag %1 er allerede tilmeldt slagspillet.").arg(entry));
        return;
    }
    showParticipants();
}

void RaceLoftGameTab::leave()
{
    // The loft as the list shows it, not another that took its number meanwhile.
    const std::optional<LoftAsRead> loft = loftOfItem(DBList5->text());
    if (!loft)
        return;
    if (changeGame(Slag_SlagspilDeltagere, [&] { leaveLoftGame(session().Db, dialog_.raceKey(), *loft); }))
        showParticipants();
}

// Only a RuntimeError is turned into false; any other exception passes on to the caller. After
// false the tab may no longer exist, so join and leave return without touching a member.
bool RaceLoftGameTab::changeGame(forms::DataControl* chosenFrom, const std::function<void()>& change)
{
    try {
        forms::writeForWindow(this, change);
        return true;
    } catch (const RuntimeError& e) {
        // On a file that cannot be written the first refusal says so, later ones are quiet.
        if (!forms::tellReadOnlyRefusal(this, e)) {
            // The message may run its own event loop, in which the tab can be deleted together
            // with the data controls it owns; chosenFrom is used only if the tab is still there.
            const QPointer<RaceLoftGameTab> alive(this);
            showError(e.text());
            // A loft deleted (or renumbered) meanwhile leaves the list it was chosen from.
            if (alive && e.number() == dao::jet::RecordDeleted)
                chosenFrom->refresh();
        }
        return false;
    }
}

bool RaceLoftGameTab::eventFilter(QObject* watched, QEvent* event)
{
    // Escape in a loft list starts the typed loft number afresh; the list gets the key too.
    if ((watched == DBList4 || watched == DBList5) && event->type() == QEvent::KeyPress
        && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape)
        dialog_.shared().TastetKodenr.clear();
    return false;
}

} // namespace pv::races
