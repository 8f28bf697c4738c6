// The race dialog's moves to another race: the week, colour-code and station boxes as they are
// left, and the race shown read again.
#include "core/record_commands.h"
#include "core/session.h"
#include "platform/forms/data_control.h"
#include "platform/forms/leave_check.h"
#include "platform/forms/read_only_refusal.h"
#include "platform/forms/tab_widget.h"
#include "platform/forms/window_helpers.h"
#include "platform/interaction/interaction.h"
#include "platform/value/errors.h"
#include "races/race_dialog_data.h"
#include "races/race_header.h"
#include "races/race_texts.h"
#include "races/ui/KapflyvningerDialog.h"
#include "races/ui/RaceHeaderTab.h"
#include "races/ui/race_tab_support.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPointer>

namespace pv::races {

std::optional<QString> KapflyvningerDialog::saveRaceShown()
{
    try {
        R_Kapflyvning->updateRecord();
    } catch (const RuntimeError& e) {
        // A file that stores nothing says so once; the edits go and the switch goes on.
        if (forms::tellReadOnlyRefusal(this, e))
            return std::nullopt;
        return QStringLiteral("Fejl ved opdatering af kapflyvning.");
    }
    return std::nullopt;
}

bool KapflyvningerDialog::InitKapflyvning()
{
    // It lets pending events run, among which it may be asked again (a refresh, another race):
    // that read runs after this one, not inside it.
    if (initialising_) {
        initAgain_ = true;
        return true;
    }
    FlagGuard running(initialising_, this);
    do {
        initAgain_ = false;
        if (!readRaceAgain())
            return false; // nothing of the window may be read now, its flags included
    } while (initAgain_);
    return true;
}

bool KapflyvningerDialog::readRaceAgain()
{
    const int shown = SSTab1->currentIndex();
    Session& s = session();
    R_Kapflyvning->setRecordSource(QStringLiteral("SELECT * FROM [Kapflyvninger] Where [RecordCounter] = ?"),
                                   {Variant(raceKey())});
    R_Kapflyvning->refresh();
    // A race reached by a switch is marked for recalculation, as one opened from the list is.
    markRaceForRecalculation(s.Db, raceKey());
    CheckRegi();
    header_->DBCombo2->setEditText(stationText(s.Db, header_->txtStation->text()));
    CalcAntal();
    // The events let run may close the window, or delete it: a closed window reads no tab again.
    if (!forms::letPendingEventsRun(this) || !isVisible())
        return false;
    SSTab1->setCurrentIndex(TabGeneral);
    SSTab1->setCurrentIndex(shown);
    return true;
}

std::optional<Message> KapflyvningerDialog::weekLeft()
{
    QComboBox* weekBox = header_->Combo0;
    QComboBox* colourBox = header_->Farvekode;
    const QString week = weekBox->currentText();
    if (week == OldUge) {
        writeCaption();
        return std::nullopt;
    }
    Session& s = session();
    std::optional<QString> refusal;
    {
        forms::BusySection busy;
        refusal = saveRaceShown();
        const WeekSwitch found =
            refusal ? WeekSwitch() : findWeekSwitch(s.Db, week, colourBox->currentText(), raceShownInDialog);
        if (!refusal && found.outcome != WeekSwitch::Outcome::Switched)
            refusal = found.message(week);
        if (!refusal) {
            CurrentWeek = found.week;
            s.AktuelUge = found.week;
            setCurrentRecord(found.key);
            CurrentFarvekode = found.farvekode;
            colourBox->clear();
            colourBox->addItems(found.farvekoder);
            colourBox->setEditText(CurrentFarvekode);
            OldFarvekode = CurrentFarvekode;
            try {
                // The read lets the waiting events run; a close queued before the switch (Ctrl+F4
                // as the program sends keys) closes the window there, and nothing of it is read.
                if (!InitKapflyvning())
                    return std::nullopt;
                LoadForfald();
            } catch (const RuntimeError& e) {
                // A guard: nothing known deletes the window inside the message's own loop (the
                // person's keys and clicks go to the message); should something, nothing of the
                // window is read after it.
                const QPointer<KapflyvningerDialog> alive(this);
                showError(e.text());
                if (!alive)
                    return std::nullopt;
            }
            OldUge = week;
        }
    }
    if (refusal) {
        // The race shown stays; the box gets its week back and keeps the focus.
        weekBox->setEditText(OldUge);
        return fejl(*refusal);
    }
    writeCaption();
    return std::nullopt;
}

std::optional<Message> KapflyvningerDialog::colourCodeLeft()
{
    QComboBox* colourBox = header_->Farvekode;
    const QString typed = colourBox->currentText();
    if (typed == OldFarvekode) {
        writeCaption();
        return std::nullopt;
    }
    const QString week = header_->Combo0->currentText();
    std::optional<QString> refusal;
    {
        forms::BusySection busy;
        refusal = saveRaceShown();
        if (!refusal) {
            const ColourCodeSwitch found = findColourCodeSwitch(session().Db, week, typed, raceShownInDialog);
            if (found.outcome == ColourCodeSwitch::Outcome::Switched) {
                CurrentWeek = found.week;
                setCurrentRecord(found.key);
                CurrentFarvekode = found.farvekode;
                try {
                    // As for the week: a close queued before the switch ends it with the window.
                    if (!InitKapflyvning())
                        return std::nullopt;
                } catch (const RuntimeError& e) {
                    // A guard, as for the week's message.
                    const QPointer<KapflyvningerDialog> alive(this);
                    showError(e.text());
                    if (!alive)
                        return std::nullopt;
                }
                OldFarvekode = typed;
            } else {
                refusal = found.message(week, typed);
            }
        }
    }
    if (refusal) {
        // The race shown stays; the box gets its colour code back and keeps the focus.
        colourBox->setEditText(OldFarvekode);
        return fejl(*refusal);
    }
    writeCaption();
    return std::nullopt;
}

void KapflyvningerDialog::stationChanged(const QString& station)
{
    QLineEdit* stored = header_->txtStation;
    const QString number = stationNumberOf(station);
    if (stored->text() != number) {
        stored->setText(number);
        if (forms::FieldBinding* binding = R_Kapflyvning->bindingOf(stored))
            binding->setDataChanged(true);
    }
    header_->takeRelease();
    writeCaption();
}

std::optional<Message> KapflyvningerDialog::stationLeft()
{
    QComboBox* box = header_->DBCombo2;
    if (box->currentText() != OldStation && !GemNySlipTid()) {
        // GemNySlipTid has said why; the box gets its station back and keeps the focus.
        box->setEditText(OldStation);
        return forms::toldRefusal();
    }
    return std::nullopt;
}

} // namespace pv::races
