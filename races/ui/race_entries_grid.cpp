// The entries grid of the race dialog's entries tab: its column locks, its cell rules and quotas,
// Enter and F8.
#include "core/session.h"
#include "platform/forms/current_record_gate.h"
#include "platform/forms/data_control.h"
#include "platform/forms/data_grid.h"
#include "platform/forms/read_only_refusal.h"
#include "platform/forms/window_helpers.h"
#include "platform/interaction/interaction.h"
#include "platform/value/errors.h"
#include "races/entries.h"
#include "races/ui/KapflyvningerDialog.h"
#include "races/ui/RaceEntriesTab.h"
#include "races/ui/race_tab_support.h"

#include <QApplication>

namespace pv::races {

using namespace entry_grid;

// Wires the entries grid and carries a typed cell from keystroke to database. While typing,
// cellChanged may replace the text or send a follow key; checkCell then normalises or refuses the
// value, and cellStored checks the stake and writes the record. Leaving the grid saves what is
// still pending. F8 goes around the grid's own editing: deleteByKey removes the entry with SQL and
// reads the rows again. Changes are noted in DeltagereChanged, while Grid1ChangeDone and the
// dialog's GridKeyBusy keep cellChanged from acting on changes it should pass over.
void RaceEntriesTab::connectGrid()
{
    connect(DBGrid1, &forms::DataGrid::beforeColUpdate, this, &RaceEntriesTab::checkCell);
    connect(DBGrid1, &forms::DataGrid::afterColUpdate, this, &RaceEntriesTab::cellStored);
    connect(DBGrid1, &forms::DataGrid::beforeUpdate, this, [this](forms::CancelEvent&) {
        for (int c = 0; c < DBGrid1->columnCount(); ++c) {
            const Variant v = DBGrid1->columnValue(c);
            // Only empty text becomes Null; a single space, which is how a blank mark is held,
            // stays as it is.
            if (v.isText() && v.rawText().isEmpty())
                DBGrid1->setColumnValue(c, Variant::null());
        }
        DBGrid1->setColumnValue(Changed, Variant(true));
    });
    connect(DBGrid1, &forms::DataGrid::afterUpdate, this, [this] { DeltagereChanged = true; });
    connect(DBGrid1, &forms::DataGrid::afterDelete, this, [this] {
        UpdateDueList();
        DeltagereChanged = true;
        CalcAntal();
    });
    connect(DBGrid1, &forms::DataGrid::keyDown, this, &RaceEntriesTab::gridKey);
    connect(DBGrid1, &forms::DataGrid::keyPress, this, [this](forms::KeyPressEvent& e) {
        // Each key press lets cellChanged send a follow key once more.
        Grid1ChangeDone = false;
        if (DBGrid1->col() == Forening && e.character > QLatin1Char(' '))
            e.character = e.character.toUpper();
    });
    connect(DBGrid1, &forms::DataGrid::change, this, &RaceEntriesTab::cellChanged);
    connect(DBGrid1, &forms::DataGrid::rowColChange, this, [this](int, int lastCol) {
        const int c = DBGrid1->col();
        // The lock is asked for only when the column index is valid; outside the grid's columns it
        // counts as unlocked.
        const int to = entryColumnAfterMove(c, lastCol, c >= 0 && c < DBGrid1->columnCount() && DBGrid1->columnLocked(c));
        if (to != c)
            DBGrid1->setCol(to);
    });
    connect(DBGrid1, &forms::DataGrid::error, this, [](forms::GridErrorEvent& e) {
        // A handler that cancels has shown its own message, so the grid's would be a second one
        // for the same refusal.
        if (e.dataError == forms::kCancelledByHandler)
            e.showMessage = false;
    });
    connect(DBGrid1, &forms::DataGrid::lostFocus, this, [this] {
        // With no edit open in the record and no unsaved change in the grid there is nothing to
        // save.
        if (R1_deltagere->editMode() == 0 && !DBGrid1->dataChanged())
            return;
        (void)DBGrid1->saveRowOrHold();
    });
}

// The two range tests rely on the column constants from SekA to GrpB and from Pulje to Zone
// standing in unbroken order. Columns named in no test are accepted as typed.
void RaceEntriesTab::checkCell(forms::ColUpdateEvent& event)
{
    const int c = event.column;
    const QString t = valueText(event.value);
    if (c >= SekA && c <= GrpB) {
        if (const std::optional<QString> refusal = classCellRefusal(t)) {
            msgBox(*refusal, Buttons::OkOnly, Icon::None, QStringLiteral("Fejl i indtastning"));
            event.cancel = true;
        }
        return;
    }
    if (c >= Pulje && c <= Zone) {
        event.value = Variant(flagCell(t, false));
        return;
    }
    if (c == Sport || c == DM || c == Markering)
        checkMarkCell(event);
}

// Sport, DM and Markering: a mark within the race's quota of the loft.
void RaceEntriesTab::checkMarkCell(forms::ColUpdateEvent& event)
{
    const int c = event.column;
    const QString flag = flagCell(valueText(event.value), c == Sport);
    event.value = Variant(flag);
    // Taking a mark away cannot exceed a quota, so a blank one is accepted without reading any
    // limit.
    if (flag == QLatin1String(" "))
        return;
    Session& s = session();
    const RaceHeader race = dialog_.raceHeader();
    std::optional<MarkRefusal> refusal;
    try {
        const std::optional<int> limit = c == Sport ? sportLimit(s.Db, race)
                                         : c == DM  ? dmLimit(s.Db, race)
                                                    : std::optional<int>(markLimit(race));
        const races::Mark mark = c == Sport ? races::Mark::Sport : c == DM ? races::Mark::DM : races::Mark::Marking;
        // Without a limit no marks are counted, and 0 is passed on. The row's ring goes along with
        // the race and loft to tell this entry from the others.
        const int others =
            limit ? otherMarked(s.Db, dialog_.raceKey(), loft(), valueText(DBGrid1->columnValue(Ring)), mark) : 0;
        refusal = markQuotaRefusal(c, limit, others);
    } catch (const RuntimeError& e) {
        showError(e.text());
        // A quota that cannot be read refuses the mark, whereas cellStored keeps the cell when the
        // stakes cannot be read.
        event.cancel = true;
        return;
    }
    if (refusal) {
        msgBox(refusal->message, Buttons::OkOnly, refusal->exclamation ? Icon::Exclamation : Icon::None,
               refusal->title);
        event.cancel = true;
        event.value = Variant(QStringLiteral(" "));
    }
}

void RaceEntriesTab::cellStored(int column)
{
    const std::optional<StakeNeed> need = entryStakeNeed(column, valueText(DBGrid1->columnValue(column)));
    bool missing = false;
    if (need) {
        try {
            dao::Recordset rs = session().Db.openRecordset(
                QStringLiteral("SELECT * FROM Indskud WHERE Regi = ?"), dao::RecordsetType::Snapshot, dao::dbReadOnly,
                {Variant(stakeRegistry(dialog_.raceHeader().regi))});
            // No stake row for the registry is judged as a Null stake, the same as a row whose
            // field is Null.
            missing = stakeMissing(*need, rs.eof() ? Variant::null() : rs.value(need->field));
        } catch (const RuntimeError& e) {
            // The stakes cannot be read: said, and the cell is stored as typed.
            showError(e.text());
        }
    }
    if (missing) {
        // The cell is emptied before the record is written below, so the mark or class without a
        // stake is not what gets stored.
        DBGrid1->setColumnValue(column, Variant(QString()));
        msgBox(need->message, Buttons::OkOnly, Icon::None, QStringLiteral("Manglende værdi"));
    }
    // Every stored cell is written at once; a refused write says why and the cell stays.
    try {
        R1_deltagere->updateRecord();
    } catch (const RuntimeError& e) {
        // A race no longer stored is told once for the window, naming what was typed.
        if (!(dao::isOwnRecordGone(e) && forms::tellReadOnlyRefusal(this, e)))
            showError(e.text());
    }
}

void RaceEntriesTab::cellChanged()
{
    if (Grid1ChangeDone || dialog_.shared().GridKeyBusy || !DBGrid1->editActive())
        return;
    const CellTyping typed = entryCellTyping(DBGrid1->col(), DBGrid1->text());
    if (typed.replace) {
        // Grid1ChangeDone stays false here, so a change raised by the replaced text can still send
        // its follow key.
        DBGrid1->setText(*typed.replace);
        return;
    }
    if (typed.key == FollowKey::None)
        return;
    // Set before the key is sent, so that changes it causes do not send another.
    Grid1ChangeDone = true;
    sendFollowKey(typed.key, false);
}

void RaceEntriesTab::gridKey(forms::KeyDownEvent& event)
{
    if (event.key == Qt::Key_F8) {
        // The key is zeroed before the delete so that F8 is not handled further as a key.
        event.key = 0;
        deleteByKey();
        return;
    }
    // The last step: nothing of the tab is read after the walk, whose events may delete it.
    (void)walkOnEnter(DBGrid1, event, entryGridEnter, dialog_.shared().GridKeyBusy);
}

void RaceEntriesTab::deleteByKey()
{
    if (!forms::currentRecordStored(R1_deltagere, DBGrid1))
        return;
    const QString ring = valueText(DBGrid1->columnValue(Ring));
    if (ring.isEmpty())
        return;
    // The row is noted before the refresh, which can move the grid's current row.
    int row = DBGrid1->row();
    try {
        Session& s = session();
        // A ring not entered in this race leaves nothing to delete, so no counts or lists are
        // renewed.
        if (!enteredInRace(s.Db, dialog_.raceKey(), ring))
            return;
        forms::writeForWindow(this, [&] {
            // The race key is part of the condition because the same ring can be entered in other
            // races, whose entries must stay.
            s.Db.execute(QStringLiteral("DELETE FROM Deltagere WHERE [Ring nummer] = ? AND [KapflyvningREF] = ?"),
                         dao::dbFailOnError, {Variant(ring), Variant(dialog_.raceKey())});
        });
        R1_deltagere->refresh();
        DeltagereChanged = true;
        CalcAntal();
        UpdateDueList();
        // The selection goes back to the same row or the nearest one above. If row 4 was the last
        // of five, setRow(4) fails and row 3 is taken; in an empty grid the loop ends at -1.
        while (row >= 0 && !DBGrid1->setRow(row))
            --row;
    } catch (const RuntimeError& e) {
        if (!(dao::isOwnRecordGone(e) && forms::tellReadOnlyRefusal(this, e)))
            showError(e.text());
    }
}

} // namespace pv::races
