#include "races/ui/RaceArrivalsTab.h"

#include "calculation/flight_time_db.h"
#include "core/fejltekst.h"
#include "core/session.h"
#include "platform/forms/blocked_presses.h"
#include "platform/forms/data_control.h"
#include "platform/forms/data_grid.h"
#include "platform/forms/focus_selection.h"
#include "platform/forms/modal_wait.h"
#include "platform/forms/row_as_stored.h"
#include "platform/forms/stored_into.h"
#include "platform/forms/window_close_policy.h"
#include "platform/interaction/interaction.h"
#include "platform/value/errors.h"
#include "printing/print_form_request.h"
#include "races/arrivals.h"
#include "races/race_dialog_data.h"
#include "races/race_texts.h"
#include "races/ui/KapflyvningerDialog.h"
#include "races/ui/RaceClocksTab.h"
#include "races/ui/Uroplysn.h"
#include "races/ui/grid_columns.h"
#include "races/ui/loft_box.h"
#include "races/ui/race_tab_support.h"

#include <QApplication>
#include <QComboBox>
#include <QDeadlineTimer>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QStyleHints>
#include <QVBoxLayout>

namespace pv::races {

using namespace arrival_grid;

RaceArrivalsTab::RaceArrivalsTab(KapflyvningerDialog& dialog) : dialog_(dialog)
{
    R3_deltagere = new forms::DataControl(this, QStringLiteral("R3_deltagere"));
    build();
    connectControls();
}

void RaceArrivalsTab::build()
{
    DB_Slag = namedComboBox(this, "DB_Slag");
    forms::storesNoText(DB_Slag->lineEdit()); // finds a loft
    DBGrid3 = new forms::DataGrid(this);
    DBGrid3->setObjectName(QStringLiteral("DBGrid3"));
    DBGrid3->setDataSource(R3_deltagere);
    DBGrid3->setAllowAddNew(false);
    DBGrid3->setAllowDelete(false);
    auto hidden = [](const char* caption, const char* field) { return gridColumn(caption, field, "", false, true); };
    DBGrid3->setColumns({gridColumn("Ringnummer", "Ring nummer", "", true, true),
                         gridColumn("Sportsdue", "Sportsdue", "", true, true), hidden("", "Tid"),
                         hidden("Sektion B", "Sektion B"), hidden("Gruppe A", "Gruppe A"), hidden("Gruppe B", "Gruppe B"),
                         hidden("Pulje", "Pulje"), hidden("Elite", "Elite"), hidden("Forening", "Forening"),
                         gridColumn("Hjemkomst", "HjemKomst", "hh:nn:ss"), gridColumn("Døgn", "Døgn"),
                         gridColumn("Urnr.", "Ur nr"), gridColumn("Meter / min", "Meter / min", "Fixed", true, true),
                         hidden("Placering", "Placering"), hidden("Point", "Point"),
                         hidden("KapflyvningREF", "KapflyvningREF"), hidden("SlagRef", "SlagRef"), hidden("", "Design"),
                         gridColumn("Korrigeret hjemkomst", "Korrigeret hjemkomst", "hh:nn:ss", true, true),
                         hidden("Låst", "HjemTidLåst"), hidden("Ændret", "ResManÆndret")});
    cmdPrintRes = namedButton(this, "cmdPrintRes", "Udskriv");
    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("Vælg slag:"), this));
    top->addWidget(DB_Slag, 1);
    top->addWidget(cmdPrintRes);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(DBGrid3, 1);
}

void RaceArrivalsTab::connectControls()
{
    connect(DB_Slag->lineEdit(), &QLineEdit::textEdited, this, [this] { loftChanged(); });
    connect(DB_Slag, qOverload<int>(&QComboBox::activated), this, [this] { loftChanged(); });
    DB_Slag->installEventFilter(this);
    connect(DBGrid3, &forms::DataGrid::change, this, &RaceArrivalsTab::cellChanged);
    connect(DBGrid3, &forms::DataGrid::keyDown, this, [this](forms::KeyDownEvent& e) {
        const auto rule = [this](int column) {
            const bool lastRow = DBGrid3->row() + 1 >= DBGrid3->rowCount() && !R3_deltagere->canFetchMore();
            return arrivalGridEnter(column, lastRow);
        };
        // The last step: nothing of the tab is read after the walk, whose events may delete it.
        (void)walkOnEnter(DBGrid3, e, rule, dialog_.shared().GridKeyBusy);
    });
    connect(DBGrid3, &forms::DataGrid::beforeColUpdate, this, &RaceArrivalsTab::checkCell);
    connect(DBGrid3, &forms::DataGrid::afterColUpdate, this, [this] { recomputeRow(rowInput()); });
    connect(DBGrid3, &forms::DataGrid::beforeUpdate, this, &RaceArrivalsTab::completeRow);
    connect(DBGrid3, &forms::DataGrid::beforeDelete, this, [](forms::CancelEvent& e) { e.cancel = true; });
    connect(DBGrid3, &forms::DataGrid::error, this, [](forms::GridErrorEvent& e) { e.showMessage = false; });
    connect(DBGrid3, &forms::DataGrid::lostFocus, this, [this] {
        // The clock dialog asked for a row's clock holds the row until it is answered.
        if (qobject_cast<Uroplysn*>(QApplication::activeWindow()))
            return;
        if (DBGrid3->dataChanged())
            (void)DBGrid3->saveRowOrHold();
    });
    connect(cmdPrintRes, &QPushButton::clicked, this, [this] {
        try {
            dialog_.savePendingEdits();
            printing::openPrintForm(printing::PrintFormRequest::raceResult(dialog_.raceKey()));
        } catch (const RuntimeError& e) {
            showError(e.text());
        }
    });
}

void RaceArrivalsTab::setLofts(const QList<LoftItem>& lofts)
{
    for (const LoftItem& item : lofts)
        DB_Slag->addItem(item.text());
    if (!lofts.isEmpty())
        DB_Slag->setEditText(lofts.first().text());
}

void RaceArrivalsTab::load()
{
    computed_.reset();
    R3_deltagere->setRecordSource(QString::fromUtf8(kLoftEntriesSource),
                                  {Variant(dialog_.raceKey()), Variant(GetSlag(DB_Slag->currentText()))});
    R3_deltagere->refresh();
}

void RaceArrivalsTab::enterLoftBox()
{
    if (!DB_Slag->isVisible() || !DB_Slag->isEnabled())
        return;
    DB_Slag->setFocus();
    forms::selectWholeText(DB_Slag);
}

void RaceArrivalsTab::loftChanged()
{
    completeLoftText(DB_Slag);
    if (GetSlag(DB_Slag->currentText()).isEmpty() || !dialog_.isShowing(TabArrivals))
        return;
    try {
        load();
    } catch (const RuntimeError&) {
        // Every failing step of a loft choice is skipped silently.
    }
}

bool RaceArrivalsTab::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == DB_Slag && leavesBox(event))
        leaveLoftBox(DB_Slag, [this] { loftChanged(); });
    return false;
}

void RaceArrivalsTab::cellChanged()
{
    if (dialog_.shared().GridKeyBusy || !DBGrid3->editActive())
        return;
    const CellTyping typed = arrivalCellTyping(DBGrid3->col(), DBGrid3->text());
    if (typed.replace) {
        DBGrid3->setText(*typed.replace); // the new text is a change of its own
        return;
    }
    if (DBGrid3->col() == Ur && typed.key != FollowKey::None)
        clockTyped_.start();
    // The key arrives after this change is done, as a typed one would.
    sendFollowKey(typed.key, false);
}

RaceArrivalsTab::Clock RaceArrivalsTab::clockReady(const QString& slag, const QString& urNr)
{
    if (clockExists(session().Db, slag, urNr, dialog_.CurrentWeek))
        return Clock::Ready;
    // A press on "Luk": the close it brings asks for the clock and says why the window stays.
    // Asked now, the clock dialog would take the press's release and the close with it, the
    // window staying without a word.
    if (dialog_.pressingAWayOut())
        return Clock::AskedAtClose;
    const bool closing = forms::windowClosingWithPendingRows() == &dialog_;
    // The close the person asked for while the clock was asked for: its answer stands.
    const auto& answered = closeAfterClockAnswer_;
    if (closing && answered && answered->slag == slag && answered->urNr == urNr) {
        tellCloseRefused(slag, urNr);
        return Clock::Refused;
    }
    // A clock without its information is asked for on the spot, for the week shown. The dialog's
    // own loop may delete the race window, and the dialog, its child, with it: the cell is then
    // refused, and nothing of the window is read.
    const QPointer<RaceArrivalsTab> alive(this);
    const forms::BlockedPresses presses;
    const QPointer<Uroplysn> ask = new Uroplysn(slag, urNr, dialog_.CurrentWeek, &dialog_);
    // Keys typed in one go with the clock number (a Tab or Enter to leave its cell) come within the
    // interval that makes them one typing, before the person could see the dialog.
    const int typing = QGuiApplication::styleHints()->keyboardInputInterval();
    if (clockTyped_.isValid() && !clockTyped_.hasExpired(typing))
        ask->keyboardFollowsTypedClock(QDeadlineTimer(typing - clockTyped_.elapsed()));
    clockTyped_.invalidate();
    ask->exec();
    delete ask.data();
    if (!alive)
        return Clock::Refused;
    const bool saved = session().UroplysnGemt;
    // "Luk" or the close box pressed while the dialog came up (typed clock numbers ask for it by
    // themselves, the moment the second digit is typed) reached no control: that close comes once
    // the dialog is answered, the clock not asked for again.
    if (!closing && dialog_.pressedAWayOut(presses))
        closeAfterClockAnswer(slag, urNr, saved);
    if (!saved) {
        // Elsewhere the cell kept in its editor shows what was refused. A close would otherwise
        // stay refused without a word, the clock asked for again at each try.
        if (closing)
            tellCloseRefused(slag, urNr);
        return Clock::Refused;
    }
    // The clock's details are new: a row computed before them is computed again.
    computed_.reset();
    dialog_.clocks().refreshClockGrid();
    return Clock::Ready;
}

void RaceArrivalsTab::tellCloseRefused(const QString& slag, const QString& urNr)
{
    // Where no mend could store the row (a file that cannot be written) the close drops it and
    // goes on.
    if (DBGrid3->refusedLeaveFate() == forms::TypedFate::Dropped)
        return;
    showError(QStringLiteral("Vinduet kan ikke lukkes: ur %1 for %2 mangler sine uroplysninger.\r\n\r\n"
                             "Udfyld uroplysningerne, eller fortryd ændringen af rækken med Esc.")
                  .arg(urNr, slag));
}

void RaceArrivalsTab::closeAfterClockAnswer(const QString& slag, const QString& urNr, bool saved)
{
    forms::afterModalWindowsAbove(&dialog_, [this, slag, urNr, saved] {
        if (!saved)
            closeAfterClockAnswer_ = AnsweredClock{slag, urNr};
        const QPointer<RaceArrivalsTab> alive(this);
        dialog_.close();
        if (alive)
            closeAfterClockAnswer_.reset();
    });
}

void RaceArrivalsTab::checkCell(forms::ColUpdateEvent& event)
{
    const int c = event.column;
    const QString t = valueText(event.value);
    CellCheck check{t, std::nullopt};
    try {
        if (c == Hjemkomst) {
            const ArrivalCheck arrival = checkArrival(t);
            check.refusal = arrival.refusal;
            if (arrival.time)
                event.value = *arrival.time; // the row's calculation and its write take the time
        } else if (c == Doegn) {
            check = checkArrivalDay(t);
        } else if (c == Ur && !t.isEmpty()) {
            check = checkClockNumberForm(t);
            // A clock left to the close is asked for by the row's save, before anything is stored.
            if (!check.refusal && clockReady(valueText(DBGrid3->columnValue(SlagRef)), t) == Clock::Refused) {
                event.cancel = true;
                return;
            }
        } else {
            return;
        }
    } catch (const RuntimeError&) {
        check.refusal = c == Doegn ? QStringLiteral("Døgnangivelse forkert.") : QStringLiteral("Ur-nr forkert udfyldt.");
    }
    if (check.refusal) {
        msgBox(*check.refusal);
        event.cancel = true;
        return;
    }
    if (check.text != t)
        event.value = Variant(check.text);
}

calc::FlyvetidInput RaceArrivalsTab::rowInput() const
{
    return arrivalInput(dialog_.release(), dialog_.CurrentWeek, DBGrid3->columnValue(SlagRef),
                        DBGrid3->columnValue(Ur), DBGrid3->columnValue(Doegn), DBGrid3->columnValue(Hjemkomst));
}

void RaceArrivalsTab::recomputeRow(const calc::FlyvetidInput& in)
{
    const calc::FlyvetidOutput out = calc::BeregnFlyvetid(session().Db, in);
    DBGrid3->setColumnValue(Tid, out.tid);
    DBGrid3->setColumnValue(Speed, out.meterPrMin);
    DBGrid3->setColumnValue(Korrigeret, calc::korrigeretHjemkomstValue(out.korrigeretHjemkomst));
    computed_ = ComputedRow{in, out.result, out.result > 0 ? FejlTekst() : QString()};
}

void RaceArrivalsTab::completeRow(forms::CancelEvent& event)
{
    try {
        // The row's results are computed from the row as it is stored: a day or clock another
        // program wrote while the person typed counts, and is written again with them.
        (void)forms::takeStoredInputs(*DBGrid3, {SlagRef, Hjemkomst, Doegn, Ur});
        const QString urNr = valueText(DBGrid3->columnValue(Ur));
        if (!urNr.isEmpty() && clockReady(valueText(DBGrid3->columnValue(SlagRef)), urNr) != Clock::Ready) {
            event.cancel = true;
            return;
        }
        // The commit of the row's last cell computed it; only a row changed since (or its
        // clock's details just given) is computed again. That computation serves this save.
        const calc::FlyvetidInput in = rowInput();
        if (!computed_ || !sameArrivalInput(computed_->in, in))
            recomputeRow(in);
        const ComputedRow row = *computed_;
        computed_.reset();
        // Without a clock there is nothing to compute, and nothing to tell.
        if (!urNr.isEmpty() && row.result > 0) {
            showError(row.refusal);
            DBGrid3->setFocus();
        }
    } catch (const RuntimeError& e) {
        showError(e.text());
        event.cancel = true;
        return;
    }
    for (int c = 0; c < DBGrid3->columnCount(); ++c) {
        const Variant v = DBGrid3->columnValue(c);
        if (v.isText() && v.rawText().isEmpty())
            DBGrid3->setColumnValue(c, Variant::null());
    }
    DBGrid3->setColumnValue(ResManAendret, Variant(true));
}

} // namespace pv::races
