#include "races/ui/KapflyvningerDialog.h"

#include "core/record_commands.h"
#include "core/session.h"
#include "core/window_kinds.h"
#include "platform/forms/activation_watch.h"
#include "platform/forms/blocked_presses.h"
#include "platform/forms/data_control.h"
#include "platform/forms/data_grid.h"
#include "platform/forms/enter_as_tab.h"
#include "platform/forms/events.h"
#include "platform/forms/leave_check.h"
#include "platform/forms/own_record.h"
#include "platform/forms/read_only_refusal.h"
#include "platform/forms/tab_widget.h"
#include "platform/forms/teardown.h"
#include "platform/forms/window_focus.h"
#include "platform/forms/window_helpers.h"
#include "platform/forms/window_registry.h"
#include "platform/interaction/interaction.h"
#include "platform/value/conversions.h"
#include "platform/value/errors.h"
#include "races/race_dialog_data.h"
#include "races/race_header.h"
#include "races/race_texts.h"
#include "races/release.h"
#include "races/ui/KapflyvningerList.h"
#include "races/ui/RaceArrivalsTab.h"
#include "races/ui/RaceClocksTab.h"
#include "races/ui/RaceEntriesTab.h"
#include "races/ui/RaceHeaderTab.h"
#include "races/ui/RaceLoftGameTab.h"
#include "races/ui/RaceMiscTab.h"
#include "races/ui/RacePrizesTab.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace pv::races {

bool raceShownInDialog(int raceKey)
{
    return shell::isRecordWindowOpen(kinds::KapflyvningerDialog, raceKey);
}

KapflyvningerDialog::KapflyvningerDialog(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("KapflyvningerDialog"));
    buildWindow();
    // A secretary types the release first.
    forms::setFirstControl(this, header_->Slipdato);
    // The serial box handles Enter itself; the grids do anyway.
    forms::EnterAsTab(this, {entries_->TastLnr});
    for (QWidget* box : std::initializer_list<QWidget*>{header_->Combo0, header_->Farvekode, header_->DBCombo2})
        box->installEventFilter(this);
    // Leaving these boxes checks them; a refusal keeps the focus in the box.
    forms::SetLeaveCheck(header_->Combo0, [this] { return weekLeft(); });
    forms::SetLeaveCheck(header_->Farvekode, [this] { return colourCodeLeft(); });
    forms::SetLeaveCheck(header_->DBCombo2, [this] { return stationLeft(); });
    load();
    new forms::ActivationWatch(this, [this] { activate(); });
}

KapflyvningerDialog::~KapflyvningerDialog()
{
    // Deleted at once (not later), the dialog is quieted here, before its members go.
    forms::quietForDestruction(this);
}

void KapflyvningerDialog::buildWindow()
{
    R_Kapflyvning = new forms::DataControl(this, QStringLiteral("R_Kapflyvning"));
    SSTab1 = new forms::TabWidget(this);
    SSTab1->setObjectName(QStringLiteral("SSTab1"));
    header_ = new RaceHeaderTab(*this, R_Kapflyvning);
    entries_ = new RaceEntriesTab(*this);
    clocks_ = new RaceClocksTab(*this);
    arrivals_ = new RaceArrivalsTab(*this);
    loftGame_ = new RaceLoftGameTab(*this);
    prizes_ = new RacePrizesTab;
    misc_ = new RaceMiscTab(*this, R_Kapflyvning);
    SSTab1->addTab(header_, QStringLiteral("Generelle Informationer"));
    SSTab1->addTab(entries_, QStringLiteral("Anmeldelse af duer"));
    SSTab1->addTab(clocks_, QStringLiteral("Uroplysninger"));
    SSTab1->addTab(arrivals_, QStringLiteral("Hjemk. og plac."));
    SSTab1->addTab(loftGame_, QStringLiteral("Slagspil"));
    SSTab1->addTab(prizes_, QStringLiteral("Præmier"));
    SSTab1->addTab(misc_, QStringLiteral("Diverse"));

    Command1 = namedButton(this, "Command1", "Luk");
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(Command1);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(SSTab1, 1);
    layout->addLayout(buttons);

    for (forms::DataControl* c : findChildren<forms::DataControl*>())
        c->setDatabase(session().Db);
    connect(R_Kapflyvning, &forms::DataControl::validate, this,
            [this](forms::ValidateEvent& e) { validateRace(&e); });
    connect(R_Kapflyvning, &forms::DataControl::reposition, header_, &RaceHeaderTab::showRelease);
    connect(SSTab1, &forms::TabWidget::tabChanged, this, [this] {
        const QPointer<KapflyvningerDialog> alive(this);
        chooseTab(SSTab1->currentIndex());
        // Every entry into the arrivals tab starts in its loft box, as the first one does: a loft
        // number typed at once chooses the loft, never a locked cell of the grid or "Udskriv".
        if (alive && SSTab1->currentIndex() == TabArrivals)
            arrivals_->enterLoftBox();
    });
    connect(header_->DBCombo2, &QComboBox::editTextChanged, this, &KapflyvningerDialog::stationChanged);
    connect(Command1, &QPushButton::clicked, this, &QWidget::close);
    forms::SetWayOut(Command1);
    resize(780, 520);
}

// ---- Load and activation ----------------------------------------------------------------------

void KapflyvningerDialog::load()
{
    // Each step that fails is passed over and loading goes on.
    auto step = [](auto&& work) {
        try {
            work();
        } catch (const RuntimeError&) {
            // The load passes over every error: a failed step leaves its boxes and lists as they were.
        }
    };
    forms::BusySection busy;
    Session& s = session();
    DesignHeight = height();
    step([&] {
        CurrentRecord = valueText(s.ValgtPost);
        CurrentWeek = s.ValgtUge;
        CurrentFarvekode = valueText(s.ValgtFarvekode);
    });
    setCurrentRecord(raceKey());
    forms::CenterForm(this);
    R_Kapflyvning->setRecordSource(QStringLiteral("SELECT * FROM [Kapflyvninger] Where [RecordCounter] = ?"),
                                   {Variant(raceKey())});
    loftGame_->setSources();
    step([&] { header_->DBCombo2->addItems(stationTexts(s.Db)); });
    step([&] {
        const QList<LoftItem> lofts = dialogLofts(s.Db);
        misc_->setLofts(lofts);
        arrivals_->setLofts(lofts);
        entries_->setLofts(lofts);
    });
    step([&] {
        header_->Combo0->clear();
        header_->Combo0->addItems(raceWeeks(s.Db));
    });
    step([&] {
        header_->Farvekode->clear();
        header_->Farvekode->addItems(weekColourCodes(s.Db, CurrentWeek));
    });
    header_->Combo0->setEditText(valueText(CurrentWeek));
    step([&] { LoadForfald(); });
    header_->Farvekode->setEditText(CurrentFarvekode);
    forms::BindDataControls(this, s.Db);
    step([&] { CheckRegi(); });
}

void KapflyvningerDialog::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Its frame, the main window's child window that holds it, has no minimise button.
    if (auto* frame = qobject_cast<QMdiSubWindow*>(parentWidget()); frame && !framed_) {
        framed_ = true;
        frame->setWindowFlag(Qt::WindowMinimizeButtonHint, false);
    }
}

void KapflyvningerDialog::activate()
{
    // A message box the activation shows lets events run, among them the activation again (the
    // window brought forward once more, by the list's double-click): that one is this one,
    // already under way, and goes no deeper.
    if (activating_)
        return;
    FlagGuard running(activating_, this);
    // The activation runs inside the event that brought the window forward (a click on one of its
    // buttons among them): a read that meets the damage of the club file ends these steps, told
    // once, and never takes that event with it. The first activation's steps are not tried again.
    try {
        shared_.TastetKodenr.clear();
        if (!Activated) {
            header_->DBCombo2->setEditText(stationText(session().Db, header_->txtStation->text()));
            writeCaption();
            CalcAntal();
            // No events run inside an activation, which Qt's show or activation of the window
            // delivers and goes on after: the waiting events run once it has ended.
            Activated = true;
        }
        session().AktuelUge = CurrentWeek;
        chooseTab(SSTab1->currentIndex());
    } catch (const RuntimeError& e) {
        if (!forms::tellDamagedRead(this, e))
            throw;
        Activated = true;
    }
}

void KapflyvningerDialog::writeCaption()
{
    setWindowTitle(raceCaption(header_->Combo0->currentText(), header_->Farvekode->currentText(),
                               header_->DBCombo2->currentText()));
}

void KapflyvningerDialog::setCurrentRecord(int key)
{
    CurrentRecord = QString::number(key);
    // Every write of the window asks for the race shown.
    forms::OwnRecord::set(this, session().Db,
                          dao::OwnRecord(QStringLiteral("Kapflyvninger"), {{QStringLiteral("RecordCounter"), Variant(key)}}));
}

int KapflyvningerDialog::weekNumber() const
{
    return raceWeekNumber(CurrentWeek);
}

RaceHeader KapflyvningerDialog::raceHeader() const
{
    return header_->raceHeader();
}

const RaceRelease& KapflyvningerDialog::release() const
{
    return header_->release();
}

bool KapflyvningerDialog::isShowing(RaceTab tab) const
{
    return SSTab1->currentIndex() == tab;
}

// ---- Tabs ---------------------------------------------------------------------------------------

void KapflyvningerDialog::chooseTab(int tab)
{
    if (entries_->entriesChanged() && tab != TabEntries) {
        // Leaving the entries with changes passes the sport-pigeon check first.
        SSTab1->setCurrentIndex(TabEntries);
        if (ChkSportsduer())
            SSTab1->setCurrentIndex(tab);
        else
            entries_->DBGrid1->setFocus();
        tab = SSTab1->currentIndex();
    }
    forms::BusySection busy;
    // A week box still being typed in (left for another window and back) is no week yet: the
    // race shown keeps its own until the box is left and checked.
    if (const std::optional<int> number = parseWeek(header_->Combo0->currentText()))
        CurrentWeek = Variant(*number);

    if (const std::optional<TabRefusal> refusal = tabRefusal(tab, header_->gate())) {
        SSTab1->setCurrentIndex(TabGeneral);
        QWidget* focus = header_->gateBox(refusal->focus);
        if (tab != TabLoftGame)
            focus->setFocus();
        forms::SetBusy(false);
        showError(refusal->message);
        forms::SetBusy(true);
        if (tab == TabLoftGame && focus->isEnabled())
            focus->setFocus();
        return;
    }
    try {
        loadTab(tab);
    } catch (const RuntimeError& e) {
        // A row waiting to be written that its own check refused as the tab was read: the check
        // has told why, where the row is; no second box.
        if (e.number() == forms::kCancelledByBoundControl)
            return;
        // A tab whose data cannot be read says why and shows what it has; the damage of the file
        // is told once for the window.
        if (forms::tellDamagedRead(this, e))
            return;
        forms::SetBusy(false);
        showError(e.text());
        forms::SetBusy(true);
    }
}

void KapflyvningerDialog::loadTab(int tab)
{
    switch (tab) {
    case TabEntries:
        entries_->load();
        break;
    case TabClocks:
        clocks_->load();
        break;
    case TabArrivals:
        arrivals_->load();
        break;
    case TabLoftGame:
        loftGame_->load();
        break;
    case TabPrizes:
        prizes_->load(raceKey());
        break;
    default:
        break;
    }
}

void KapflyvningerDialog::CalcAntal()
{
    entries_->CalcAntal();
}

void KapflyvningerDialog::CheckRegi()
{
    const EntryLocks locks = entryLocks(session().Db, raceHeader());
    header_->enableBoxes(locks);
    entries_->lockColumns(locks);
}

bool KapflyvningerDialog::ChkSportsduer()
{
    return entries_->ChkSportsduer();
}

void KapflyvningerDialog::LoadForfald()
{
    misc_->LoadForfald();
}

// ---- Record binding -----------------------------------------------------------------------------

void KapflyvningerDialog::validateRace(forms::ValidateEvent*)
{
    // The step writes the row itself when it stores emptied fields; that write must not run it again.
    if (validating_ || !R_Kapflyvning->hasCurrentRow())
        return;
    validating_ = true;
    try {
        header_->copyReleaseDate();
        QStringList emptied;
        for (QLineEdit* box : header_->nullableBoxes() + misc_->nullableBoxes()) {
            forms::FieldBinding* binding = R_Kapflyvning->bindingOf(box);
            if (binding && binding->dataChanged() && box->text().isEmpty()) {
                binding->setDataChanged(false);
                emptied << binding->field();
            }
        }
        if (!emptied.isEmpty()) {
            R_Kapflyvning->updateRecord();
            storeNullFields(session().Db, CurrentRecord, emptied);
            R_Kapflyvning->rowChangedExternally();
            R_Kapflyvning->updateControls();
            header_->showRelease();
        }
    } catch (const RuntimeError& e) {
        // An emptied box on a file that stores nothing: told once for the window, as at its first key.
        if (!forms::tellReadOnlyRefusal(this, e))
            showError(e.text());
    }
    validating_ = false;
}

void KapflyvningerDialog::savePendingEdits()
{
    if (!R_Kapflyvning->hasCurrentRow())
        return;
    validateRace(nullptr);
    R_Kapflyvning->updateRecord();
}

bool KapflyvningerDialog::GemNySlipTid()
{
    try {
        forms::BusySection busy;
        return races::GemNySlipTid(
            session().Db, raceKey(),
            [this] {
                validateRace(nullptr);
                R_Kapflyvning->updateRecord();
            },
            [this] {
                if (arrivals_->R3_deltagere->hasRecordset())
                    arrivals_->R3_deltagere->refresh();
            });
    } catch (const RuntimeError& e) {
        // The file's own reason, once for the window: no release can be stored in it.
        if (!forms::tellReadOnlyRefusal(this, e))
            throw;
        return false;
    }
}

// ---- Keys, focus and closing --------------------------------------------------------------------

bool KapflyvningerDialog::eventFilter(QObject* watched, QEvent* event)
{
    if (!entersBox(event))
        return false;
    if (watched == header_->Combo0)
        OldUge = header_->Combo0->currentText();
    else if (watched == header_->DBCombo2)
        OldStation = header_->DBCombo2->currentText();
    else if (watched == header_->Farvekode)
        OldFarvekode = header_->Farvekode->currentText();
    return false;
}

bool KapflyvningerDialog::entriesPassClose()
{
    if (!entries_->entriesChanged())
        return true;
    SSTab1->setCurrentIndex(TabEntries);
    if (ChkSportsduer())
        return true;
    entries_->DBGrid1->setFocus();
    return false;
}

bool KapflyvningerDialog::passCloseChecks()
{
    // As at the close: a race no longer stored has nothing left to check (the close guard asked).
    if (!forms::ownRecordGone(this) && !entriesPassClose())
        return false;
    try {
        if (!forms::StoreDataControls(this))
            return true; // a message's events deleted the window
    } catch (const RuntimeError& e) {
        // As at the close: a read-only file's edits go there, and those of a race no longer stored.
        if (forms::tellRefusedForGood(this, e))
            return true;
        showError(e.text());
        return false;
    }
    return true;
}

void KapflyvningerDialog::closeEvent(QCloseEvent* event)
{
    // A race no longer stored has nothing left to check: its window goes at the first close.
    if (!forms::ownRecordGone(this) && !entriesPassClose()) {
        event->ignore();
        return;
    }
    try {
        // Edits that no retry could store (a read-only file, a race no longer stored) are told
        // once and go; others keep the window open with them.
        if (!forms::CloseDataControlsOrDiscard(this))
            return; // a message's events deleted the window
    } catch (const RuntimeError& e) {
        // The message's own loop may delete the window: nothing of it is read then.
        const QPointer<KapflyvningerDialog> alive(this);
        showError(e.text());
        if (alive)
            event->ignore();
        return;
    }
    event->accept();
    QWidget::closeEvent(event);
    withdraw();
    // The race list shows the race again, opened when it is closed. The events let run may
    // delete this window (its frame closing with it), so its key is taken first.
    const auto key = raceKey();
    forms::letPendingEventsRun();
    try {
        showRaceList()->refreshOn(key);
    } catch (const RuntimeError&) {
        // The unload passes over every error: the list keeps the rows it shows.
    }
}

QString KapflyvningerDialog::kind() const
{
    return kinds::KapflyvningerDialog;
}

void KapflyvningerDialog::bringToFront()
{
    forms::bringToFront(this);
}

bool KapflyvningerDialog::pressingAWayOut() const
{
    // A press on "Luk" takes the focus before the button acts. A press on the frame's close box
    // takes none: the keyboard stays in the cell, and the close on its release finds the row.
    // A press on a tab hides the page shown first, and its keyboard goes on to the next control,
    // "Luk" among them: the page no longer shown, that is the person turning it, no way out.
    const QWidget* page = SSTab1->currentWidget();
    return (QGuiApplication::mouseButtons() & Qt::LeftButton) && QApplication::focusWidget() == Command1 && page
        && page->isVisible();
}

bool KapflyvningerDialog::pressedAWayOut(const forms::BlockedPresses& presses) const
{
    return presses.landedOn(Command1) || presses.landedOnCloseBox(qobject_cast<QMdiSubWindow*>(parentWidget()));
}

bool KapflyvningerDialog::tryClose()
{
    return forms::unloadForm(this);
}

} // namespace pv::races
