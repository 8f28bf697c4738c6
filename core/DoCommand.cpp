#include "core/DoCommand.h"

#include "core/helpers.h"
#include "core/loft_item.h"
#include "core/record_commands.h"
#include "core/session.h"
#include "core/startup.h"
#include "core/window_kinds.h"
#include "platform/dao/dao_error.h"
#include "platform/dao/database.h"
#include "platform/dao/transaction.h"
#include "platform/shell/busy.h"
#include "platform/interaction/interaction.h"
#include "platform/shell/registry.h"
#include "platform/system/program.h"
#include "platform/value/conversions.h"
#include "platform/value/operators.h"

namespace pv {

namespace {

using shell::BusySection;

shell::Registry& windows()
{
    return shell::registry();
}

// The list kind a show command names, or nullptr.
const QString* shownList(const QString& kommando)
{
    for (const QString& kind : kinds::listWindows)
        if (kommando == commands::dispatch::showList(kind))
            return &kind;
    return nullptr;
}

// The current row's key of the active list, when that list is open and stands on a row.
std::optional<shell::RecordKey> activeKey(const QString& listKind)
{
    shell::ListWindow* list = shell::findListWindow(listKind);
    return list ? list->currentKey() : std::nullopt;
}

// Whether the list stands on a record that another program deleted meanwhile: the list has told
// it and its row has left, and the command opens and deletes nothing.
bool currentRecordGone(const QString& listKind)
{
    shell::ListWindow* list = shell::findListWindow(listKind);
    return list && !list->currentRecordStored();
}

// The loft the loft list stands on, as the list read it (the one the person chose).
std::optional<LoftAsRead> activeLoft()
{
    shell::ListWindow* list = shell::findListWindow(kinds::SlagList);
    const std::optional<shell::RecordKey> key = list ? list->currentKey() : std::nullopt;
    if (!key)
        return std::nullopt;
    return LoftAsRead{*key, list->currentName()};
}

// Runs `work` for the record the list stood on. Where the work finds it gone (3167), the list
// tells it, once, as for a record it finds gone itself, and its row leaves the list.
template <typename Work>
void forListedRecord(const QString& listKind, Work&& work)
{
    try {
        work();
    } catch (const dao::DaoError& e) {
        if (e.number() != dao::jet::RecordDeleted || !currentRecordGone(listKind))
            throw;
    }
}

// Brings the record's open window to the front; false when none is open.
bool frontIfOpen(const QString& kind, shell::RecordKey key)
{
    shell::RecordWindow* open = shell::findRecordWindow(kind, key);
    if (open)
        open->bringToFront();
    return open;
}

// Closes the record's open window; false when its close check kept it open.
bool closeIfOpen(const QString& kind, shell::RecordKey key)
{
    shell::RecordWindow* open = shell::findRecordWindow(kind, key);
    return !open || open->tryClose();
}

// After a deletion: the list reads its rows again and stands on `key` when there is one.
void reposition(const QString& listKind, std::optional<int> key)
{
    shell::ListWindow* list = shell::findListWindow(listKind);
    if (!list)
        return;
    list->refresh();
    if (key)
        list->goToKey(*key);
}

// A loft dialog on loft `kodenr` named `navn`; number and name editable for local lofts.
void openLoftDialog(int kodenr, const QString& navn, bool editable, bool isNew)
{
    shell::RecordRequest request;
    request.kind = kinds::SlagDialog;
    request.key = kodenr;
    request.isNew = isNew;
    request.caption = QStringLiteral("Slag %1 (%2)").arg(kodenr).arg(navn);
    request.name = navn;
    request.presets = {{QStringLiteral("Kodenr"), kodenr}, {QStringLiteral("Navn"), navn}};
    if (editable)
        request.editable = {QStringLiteral("Kodenr"), QStringLiteral("Navn")};
    windows().openRecordWindow(request);
}

void showRaceDialog(shell::RecordKey key)
{
    BusySection busy;
    if (frontIfOpen(kinds::KapflyvningerDialog, key))
        return;
    Session& s = session();
    const RaceRow race = readRace(s.Db, key);
    // A race that is no longer stored gets no window: whatever it took in would name no race.
    if (race.uge.isEmpty())
        throw dao::DaoError::of(dao::jet::RecordDeleted);
    s.ValgtPost = Variant(key);
    s.ValgtUge = race.uge;
    s.ValgtFarvekode = race.farvekode;
    markRaceForRecalculation(s.Db, key);
    busy.release();
    shell::RecordRequest request;
    request.kind = kinds::KapflyvningerDialog;
    request.key = key;
    windows().openRecordWindow(request);
}

void showLoftDialog(const LoftAsRead& chosen)
{
    BusySection busy;
    if (frontIfOpen(kinds::SlagDialog, chosen.kodenr))
        return;
    dao::Database& db = session().Db;
    std::optional<LoftRow> loft;
    // The loft chosen, not another one under its number: the window opens on no other loft.
    forListedRecord(kinds::SlagList, [&] {
        dao::transact(db, [&] {
            requireLoftAsRead(db, chosen);
            loft = readLoft(db, chosen.kodenr);
        });
    });
    if (!loft)
        return;
    busy.release();
    openLoftDialog(chosen.kodenr, loft->navn, isTrue(loft->temp), false);
}

void showChampionshipDialog(std::optional<shell::RecordKey> key)
{
    if (!key) {
        msgBox(QStringLiteral("Der er ikke oprettet noget mesterskab."), Buttons::OkOnly, Icon::Exclamation,
               QStringLiteral("Fejl"));
        return;
    }
    BusySection busy;
    if (frontIfOpen(kinds::MesterskaberDialog, *key))
        return;
    session().ValgtPost = Variant(*key);
    const ChampionshipRow row = readChampionship(session().Db, *key);
    shell::RecordRequest request;
    request.kind = kinds::MesterskaberDialog;
    request.key = *key;
    // A championship made by "Ny" and closed before it got a code or title has neither: its
    // caption shows them empty, as its row in the list does.
    request.caption = QStringLiteral("Mesterskab %1 - %2").arg(CStr(NullToEmpty(row.kode)), CStr(NullToEmpty(row.tittel)));
    busy.release();
    windows().openRecordWindow(request);
}

void newRace()
{
    shell::RecordRequest request;
    request.kind = kinds::KapflyvningerDialog;
    request.isNew = true;
    windows().openRecordWindow(request);
}

void newLoft()
{
    BusySection busy;
    Session& s = session();
    NewLoft loft;
    try {
        loft = createNewLoft(s.Db);
    } catch (const RuntimeError& e) {
        busy.release();
        msgBox(e.text(), Buttons::OkOnly, Icon::Exclamation, QStringLiteral("Fejl"));
        return;
    }
    // The shared loft recordset stands on the new loft.
    if (s.RsSlag.isOpen()) {
        s.RsSlag.requery();
        s.RsSlag.findFirst(QStringLiteral("Kodenr = ?"), {Variant(loft.kodenr)});
    }
    busy.release();
    openLoftDialog(loft.kodenr, loft.navn, true, true);
}

void newChampionship()
{
    BusySection busy;
    Session& s = session();
    const int key = createNewChampionship(s.Db);
    if (s.RsMesterskaber.isOpen()) {
        s.RsMesterskaber.requery();
        s.RsMesterskaber.moveLast();
    }
    s.ValgtPost = Variant(key);
    shell::RecordRequest request;
    request.kind = kinds::MesterskaberDialog;
    request.key = key;
    request.isNew = true;
    request.caption = QStringLiteral("Nyt mesterskab");
    busy.release();
    windows().openRecordWindow(request);
}

// `listKind` is the list named when the command came, kept by value: closing the record's window
// lets events run, and another list's activation among them names a new active list.
void deleteRecord(QString listKind)
{
    if (currentRecordGone(listKind))
        return;
    const Answer answer = msgBox(QStringLiteral("Ønsker du at slette posten?"), Buttons::YesNo, Icon::Exclamation,
                                 QStringLiteral("Bekræft sletning"), 2);
    if (answer != Answer::Yes)
        return;
    // Another program may have deleted it while the question was up.
    if (currentRecordGone(listKind))
        return;
    const std::optional<shell::RecordKey> key = activeKey(listKind);
    if (!key)
        return;
    // The loft as the list showed it when the person chose it.
    const std::optional<LoftAsRead> loft = listKind == kinds::SlagList ? activeLoft() : std::nullopt;
    dao::Database& db = session().Db;

    if (listKind == kinds::KapflyvningerList) {
        const RaceRow race = readRace(db, *key);
        // A race whose dialog refuses to close stays, with everything that belongs to it.
        if (!closeIfOpen(kinds::KapflyvningerDialog, *key))
            return;
        deleteRace(db, *key);
        reposition(listKind, raceKeyAfterDeletion(db, race.uge, race.farvekode));
    } else if (listKind == kinds::SlagList && loft) {
        if (const auto refusal = loftDeletionRefusal(db, loft->kodenr, loft->navn)) {
            msgBox(*refusal, Buttons::OkOnly, Icon::Exclamation, QStringLiteral("Fejl"));
            return;
        }
        if (!closeIfOpen(kinds::SlagDialog, loft->kodenr))
            return;
        // Deleted only while it is still the loft chosen: another loft under its number keeps
        // every row.
        bool deleted = false;
        forListedRecord(listKind, [&] {
            dao::transact(db, [&] {
                requireLoftAsRead(db, *loft);
                deleteLoft(db, loft->kodenr, loft->navn);
            });
            deleted = true;
        });
        if (deleted)
            reposition(listKind, loftKeyAfterDeletion(db, loft->kodenr));
    } else if (listKind == kinds::MesterskaberList) {
        const Variant kode = readChampionship(db, *key).kode;
        if (!closeIfOpen(kinds::MesterskaberDialog, *key))
            return;
        deleteChampionship(db, *key);
        reposition(listKind, championshipKeyAfterDeletion(db, kode));
    }
}

} // namespace

void DoCommand()
{
    Session& s = session();
    const QString kommando = s.Kommando;
    if (kommando == commands::dispatch::StartApplication) {
        Start_Application(s, sessionUi());
    } else if (kommando == commands::dispatch::ShowDialog) {
        if (currentRecordGone(s.AktivListe))
            return;
        const std::optional<shell::RecordKey> key = activeKey(s.AktivListe);
        if (s.AktivListe == kinds::KapflyvningerList) {
            if (key)
                showRaceDialog(*key);
        } else if (s.AktivListe == kinds::SlagList) {
            if (const std::optional<LoftAsRead> loft = activeLoft())
                showLoftDialog(*loft);
        } else if (s.AktivListe == kinds::MesterskaberList) {
            showChampionshipDialog(key);
        }
    } else if (kommando == commands::dispatch::NewDialog) {
        if (s.AktivListe == kinds::KapflyvningerList)
            newRace();
        else if (s.AktivListe == kinds::SlagList)
            newLoft();
        else if (s.AktivListe == kinds::MesterskaberList)
            newChampionship();
    } else if (kommando == commands::dispatch::Delete) {
        deleteRecord(s.AktivListe);
    } else if (kommando == commands::dispatch::ApplEnd) {
        Program::end(0);
    } else if (const QString* list = shownList(kommando)) {
        windows().showList(*list);
    } else {
        throw shell::NotInstalled(QStringLiteral("dispatcher command \"%1\"").arg(kommando));
    }
}

} // namespace pv
