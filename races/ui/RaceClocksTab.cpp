/*
 * Shows the clocks entered for the race week in a grid, below a loft list and four boxes of
 * default dates and times. A new clock comes from a double-click on a loft or from the button that
 * creates them together; both paths take the texts of the four boxes and re-read the grid
 * afterwards. What is typed in the grid passes through cellChanged while typing, checkCell for the
 * single value, checkRow before the row is written and rowWritten after it. The typed loft number
 * and the flag for a busy grid key live in the dialog's shared state. Neither data control has a
 * record source until load has run.
 */
#include "races/ui/RaceClocksTab.h"

#include "core/loft_item.h"
#include "core/session.h"
#include "platform/dao/dao_error.h"
#include "platform/dao/stored_record.h"
#include "platform/forms/read_only_refusal.h"
#include "platform/forms/current_record_gate.h"
#include "platform/forms/data_control.h"
#include "platform/forms/data_grid.h"
#include "platform/forms/data_list.h"
#include "platform/forms/leave_check.h"
#include "platform/forms/row_as_stored.h"
#include "platform/forms/stored_into.h"
#include "platform/forms/window_helpers.h"
#include "platform/interaction/interaction.h"
#include "platform/value/conversions.h"
#include "platform/value/errors.h"
#include "printing/print_form_request.h"
#include "races/clocks.h"
#include "races/race_texts.h"
#include "races/ui/KapflyvningerDialog.h"
#include "races/ui/grid_columns.h"
#include "races/ui/race_tab_support.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace pv::races {

using namespace clock_grid;

RaceClocksTab::RaceClocksTab(KapflyvningerDialog& dialog) : dialog_(dialog)
{
    // The order matters: build hands both data controls to the list and the grid, and
    // connectControls attaches to the widgets that build creates.
    R2_Slag = new forms::DataControl(this, QStringLiteral("R2_Slag"));
    R_Uroplysninger = new forms::DataControl(this, QStringLiteral("R_Uroplysninger"));
    build();
    connectControls();
}

void RaceClocksTab::build()
{
    auto* frame = new QGroupBox(QStringLiteral("Emner "), this);
    DBList2 = new forms::DataList(frame);
    DBList2->setObjectName(QStringLiteral("DBList2"));
    DBList2->setListField(QStringLiteral("Slag"));
    // The list shows the computed text of number and name, while its bound value is the loft's
    // name alone.
    DBList2->setBoundColumn(QStringLiteral("Navn"));
    DBList2->setRowSource(R2_Slag);
    Startdato = namedLineEdit(frame, "Startdato", 8);
    Starttid = namedLineEdit(frame, "Starttid", 8);
    Kontroldato = namedLineEdit(frame, "Kontroldato", 8);
    Kontroltid = namedLineEdit(frame, "Kontroltid", 8);
    for (QLineEdit* b : {Startdato, Starttid, Kontroldato, Kontroltid})
        forms::storesNoText(b); // the new clocks' dates and times, stored converted
    cmdOpretUre = namedButton(frame, "cmdOpretUre", "Opret ure");
    cmdSletUr = namedButton(frame, "cmdSletUr", "Slet");
    cmdPrintUropl = namedButton(frame, "cmdPrintUropl", "Udskriv");

    auto* defaults = new QFormLayout;
    defaults->addRow(QStringLiteral("Start dato:"), Startdato);
    defaults->addRow(QStringLiteral("Start tid:"), Starttid);
    defaults->addRow(QStringLiteral("Kontrol dato:"), Kontroldato);
    defaults->addRow(QStringLiteral("Kontrol tid:"), Kontroltid);
    auto* loftColumn = new QVBoxLayout;
    loftColumn->addWidget(new QLabel(QStringLiteral("Slag:"), frame));
    loftColumn->addWidget(DBList2);
    auto* upper = new QHBoxLayout;
    upper->addLayout(loftColumn, 1);
    upper->addLayout(defaults);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(new QLabel(QStringLiteral("Tilmeldte ure :"), frame));
    buttons->addStretch();
    for (QPushButton* b : {cmdOpretUre, cmdSletUr, cmdPrintUropl})
        buttons->addWidget(b);
    auto* frameLayout = new QVBoxLayout(frame);
    frameLayout->addWidget(new QLabel(QStringLiteral("Aktuelt slag :"), frame));
    frameLayout->addLayout(upper, 1);
    frameLayout->addLayout(buttons);

    DBGrid2 = new forms::DataGrid(this);
    DBGrid2->setObjectName(QStringLiteral("DBGrid2"));
    DBGrid2->setDataSource(R_Uroplysninger);
    // Rows are not typed into existence here: registerClock and createClocks add them, and the
    // grid re-reads them.
    DBGrid2->setAllowAddNew(false);
    DBGrid2->setAllowDelete(true);
    // The handlers address these columns by the constants of clock_grid, so the order here and
    // those constants have to change together. The untitled columns carry the record's key and the
    // two results that checkRow stores with the row.
    DBGrid2->setColumns({gridColumn("", "RecordCounter", "", false), gridColumn("Slag", "SlagId"),
                         gridColumn("Ur nr", "Ur nr"), gridColumn("Start dato", "Start dato", "dd-mm-yy"),
                         gridColumn("Start tid", "Start tid", "hh:nn:ss"),
                         gridColumn("Kontrol dato", "Kontrol dato", "dd-mm-yy"),
                         gridColumn("Kontrol tid", "Kontrol tid", "hh:nn:ss"),
                         gridColumn("Udviser", "Udvisen", "hh:nn:ss"), gridColumn("", "Fejlgang_OK", "", false),
                         gridColumn("", "Fejlgang/sek", "", false)});
    // The frame and the grid share what the window grows.
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(frame, 1);
    layout->addWidget(DBGrid2, 1);
}

void RaceClocksTab::connectControls()
{
    DBList2->installEventFilter(this);
    // The loft chosen is asked of the file as the list shows it (number and name): another writer
    // may have deleted it, or given its number to another loft, while no re-read ran.
    clockLoft_ = new forms::CurrentKeeper(DBList2, [](const QString& item) {
        // A text that names no loft passes this check, as there is nothing to compare;
        // registerClock turns such a text away itself.
        const std::optional<LoftAsRead> loft = loftOfItem(item);
        try {
            return !loft || dao::recordStillAsRead(session().Db, recordAsRead(*loft));
        } catch (const RuntimeError&) {
            return true; // a file that cannot be read: the clock's own write tells why
        }
    });
    // A press is checked by the row's shown text, the same form that loftOfItem takes apart above.
    clockLoft_->guardPresses(DBList2, [this](int row) { return DBList2->model()->index(row, 0).data().toString(); });
    connect(DBList2, &QAbstractItemView::doubleClicked, this, [this] { registerClock(); });
    // Digits typed on an earlier visit to the list must not run together with the new ones, so
    // each entry starts an empty number.
    connect(DBList2, &forms::DataList::gotFocus, this, [this] { dialog_.shared().TastetKodenr.clear(); });
    connect(DBList2, &forms::DataList::keyPress, this,
            [this](forms::KeyPressEvent& e) { typeLoftNumber(dialog_.shared().TastetKodenr, DBList2, e); });
    for (QLineEdit* b : {Startdato, Kontroldato, Starttid, Kontroltid}) {
        // Decided once for each box and captured by value, since the handlers run long after the
        // loop's variables are gone.
        const bool date = b == Startdato || b == Kontroldato;
        connect(b, &QLineEdit::textEdited, this, [b, date] { followTyping(b, date ? clockDateTyping : clockTimeTyping); });
        forms::SetLeaveCheck(b, [this, b] { return defaultBoxLeft(b); });
    }
    connect(DBGrid2, &forms::DataGrid::change, this, &RaceClocksTab::cellChanged);
    connect(DBGrid2, &forms::DataGrid::beforeColUpdate, this, &RaceClocksTab::checkCell);
    connect(DBGrid2, &forms::DataGrid::beforeUpdate, this, &RaceClocksTab::checkRow);
    connect(DBGrid2, &forms::DataGrid::afterUpdate, this, &RaceClocksTab::rowWritten);
    connect(DBGrid2, &forms::DataGrid::beforeDelete, this, &RaceClocksTab::guardDelete);
    // This serves rows the grid deletes itself; deleteClock runs its own statement and re-reads
    // the grid on its own.
    connect(DBGrid2, &forms::DataGrid::afterDelete, this, [this] {
        if (DBGrid2->hasFocus())
            R_Uroplysninger->refresh();
    });
    connect(DBGrid2, &forms::DataGrid::keyDown, this, &RaceClocksTab::gridKey);
    connect(DBGrid2, &forms::DataGrid::error, this, [](forms::GridErrorEvent& e) {
        // A refusal of the grid's own handlers has said why already.
        if (e.dataError == forms::kCancelledByHandler)
            e.showMessage = false;
    });
    // A row still being edited is saved when the keyboard leaves the grid, which sends it through
    // checkRow like a save by Enter.
    connect(DBGrid2, &forms::DataGrid::lostFocus, this, [this] {
        if (DBGrid2->dataChanged())
            (void)DBGrid2->saveRowOrHold();
    });
    connect(cmdOpretUre, &QPushButton::clicked, this, &RaceClocksTab::createClocks);
    connect(cmdSletUr, &QPushButton::clicked, this, [this] { deleteClock(false); });
    connect(cmdPrintUropl, &QPushButton::clicked, this, &RaceClocksTab::printClocks);
}

void RaceClocksTab::load()
{
    // The shown text pads the loft number to three digits: number 7 with the name Nord reads "007
    // - Nord". Lofts marked Temp are left out.
    R2_Slag->setRecordSource(
        QStringLiteral("SELECT *, Format(Kodenr, '000') & ' - ' & Navn As Slag FROM [Slag] Where Not Temp"));
    // SlagId has the same form as the loft list's text, and checkRow takes the loft's name back
    // out of it. The inner join shows only clocks whose Slag matches a loft's name. The week is
    // bound as a parameter, so a change of week needs the source set again, as refreshClockGrid
    // does.
    R_Uroplysninger->setRecordSource(
        QStringLiteral("SELECT DISTINCTROW Format(Kodenr, '000') & ' - ' & Navn As SlagId, Uroplysninger.* FROM "
                       "[Uroplysninger] Inner Join Slag On Uroplysninger.Slag = Slag.Navn WHERE [UgeRef] = ? "
                       "ORDER BY Slag.Kodenr, [Ur nr]"),
        {dialog_.CurrentWeek});
    R2_Slag->refresh();
    R2_Slag->fetchAll(); // the loft list's type-ahead searches every loft
    R_Uroplysninger->refresh();
}

void RaceClocksTab::refreshClockGrid()
{
    // Before load has run there is no statement to bind the week to, and load itself will read the
    // current week.
    if (R_Uroplysninger->recordSource().isEmpty())
        return;
    // Same statement, bound anew to the week that is current now.
    R_Uroplysninger->setRecordSource(R_Uroplysninger->recordSource(), {dialog_.CurrentWeek});
    R_Uroplysninger->refresh();
}

// Leave check of a default box: returns the message that refuses leaving, or nothing when the box
// may be left.
std::optional<Message> RaceClocksTab::defaultBoxLeft(QLineEdit* b)
{
    // An empty box may be left; createClocks is where a missing default is refused.
    if (b->text().isEmpty())
        return std::nullopt;
    const int week = dialog_.weekNumber();
    // Dates are checked against the race week and by their role as start or control, times on
    // their own.
    const ClockCheck check = b == Startdato     ? checkClockDate(b->text(), week, ClockDate::Start)
                             : b == Kontroldato ? checkClockDate(b->text(), week, ClockDate::Control)
                                                : checkClockTime(b->text());
    // The checked text goes back into the box before the refusal is known, so a refused entry
    // shows it as well.
    b->setText(check.text);
    return refusalMessage(check.refusal);
}

// Adds one clock for the loft chosen in the list, then finds its row in the grid and leaves it
// open for typing. Without a number from nextClockNumber nothing is stored.
void RaceClocksTab::registerClock()
{
    const QString listText = DBList2->text();
    const QString slag = GetSlag(listText);
    // A double-click without a loft registers nothing, nor one on a loft that went.
    const std::optional<LoftAsRead> loft = loftOfItem(listText);
    // The tests run left to right: the keeper is asked only for a text that gives both a loft name
    // and a loft.
    if (slag.isEmpty() || !loft || !clockLoft_->choose(listText, DBList2->selectedRow(), DBList2))
        return;
    Session& s = session();
    const int week = dialog_.weekNumber();
    QString urNr;
    try {
        const std::optional<QString> next = nextClockNumber(s.Db, slag, week);
        if (!next)
            return;
        urNr = *next;
        // The loft is checked again inside the same write as the insert, so a loft that changed in
        // between stops the clock from being added.
        forms::writeForWindow(this, [&] {
            requireLoftAsRead(s.Db, *loft); // the question above let another writer in
            addClock(s.Db, slag, urNr, week, {Startdato->text(), Starttid->text(), Kontroldato->text(), Kontroltid->text()});
        });
        // The new row must be in the grid's data before findFirst below can reach it.
        R_Uroplysninger->refresh();
    } catch (const dao::DaoError& e) {
        // A race no longer stored takes no clock: told once for the window.
        if (forms::tellReadOnlyRefusal(this, e) && dao::isOwnRecordGone(e))
            return;
        // Nor a loft that went meanwhile: told as the list's gone loft.
        if (e.number() == dao::jet::RecordDeleted && !clockLoft_->pass(DBList2))
            return;
        msgBox(e.number() == dao::jet::DuplicateKey ? QStringLiteral("Ur nummer %1 er tilmeldt !").arg(listText)
                                                    : QStringLiteral("Fejl med tilmelding af ur."));
        return;
    } catch (const RuntimeError&) {
        msgBox(QStringLiteral("Fejl med tilmelding af ur."));
        return;
    }
    // From here the clock is stored; the early return below only leaves the cursor where it is.
    DBGrid2->setFocus();
    // Number, week and loft are matched together, as the number alone does not say which loft's
    // clock is meant.
    if (!R_Uroplysninger->findFirst(QStringLiteral("[Ur nr] = ? AND [UgeRef] = ? AND [Slag] = ?"),
                                    {Variant(urNr), Variant(week), Variant(slag)}))
        return;
    // The cursor waits in the first shown empty cell of the new row, which stays edited so that
    // the row check and the recomputation run when it is written.
    const int row = DBGrid2->row();
    for (int c = 0; c < DBGrid2->columnCount(); ++c) {
        // Hidden columns are skipped even when empty, since nothing can be typed there.
        if (DBGrid2->columnVisible(c) && valueText(DBGrid2->cellValue(row, c)).isEmpty()) {
            DBGrid2->setCol(c);
            break;
        }
    }
    // The number is written back unchanged just to put the row in edit. Without it, a row left as
    // it is would count as unedited and would not pass through checkRow.
    DBGrid2->setColumnValue(Ur, DBGrid2->columnValue(Ur));
}

void RaceClocksTab::cellChanged()
{
    // While gridKey handles Enter, a change of text comes from moving or saving and not from
    // typing, so it must neither be rewritten nor send a key.
    if (dialog_.shared().GridKeyBusy || !DBGrid2->editActive())
        return;
    const CellTyping typed = clockCellTyping(DBGrid2->col(), DBGrid2->text());
    // Setting the text raises this handler again, and that inner run sends any follow key. Sending
    // one here too would move the cursor twice.
    if (typed.replace)
        DBGrid2->setText(*typed.replace); // a change too: handled again for the whole text
    else
        sendFollowKey(typed.key, true);
}

void RaceClocksTab::checkCell(forms::ColUpdateEvent& event)
{
    const int c = event.column;
    // The clock number has no format to check; what matters is whether the stored number is in
    // use.
    if (c == Ur)
        return checkClockNumber(event);
    if (!isDate(c) && !isTime(c))
        return;
    const QString text = clockCellText(event.value, isDate(c));
    // An empty date or time is let through so that cells can be filled in any order; checkRow
    // refuses the row if one is still empty when it is saved.
    if (text.isEmpty())
        return;
    const int week = dialog_.weekNumber();
    const ClockCheck check = c == StartDato     ? checkClockDate(text, week, ClockDate::Start)
                             : c == KontrolDato ? checkClockDate(text, week, ClockDate::Control)
                                                : checkClockTime(text);
    // The event carries the checked text on in place of what was typed, also when the refusal
    // below cancels the update.
    event.value = Variant(check.text);
    if (check.refusal) {
        msgBox(*check.refusal);
        event.cancel = true;
    }
}

// Decides whether the row may be written. It needs all five readings, computes the clock's
// deviation from them and has it accepted, then puts the results in the row so that they are
// stored by the same write.
void RaceClocksTab::checkRow(forms::CancelEvent& event)
{
    // The deviation is computed from the row as it is stored: a time another program wrote while
    // the person typed counts, and is written again with it.
    (void)forms::takeStoredInputs(*DBGrid2, {StartDato, StartTid, KontrolDato, KontrolTid, Udviser});
    auto text = [this](int c) { return clockCellText(DBGrid2->columnValue(c), isDate(c)); };
    auto refuse = [&](const QString& message) {
        msgBox(message);
        event.cancel = true;
        DBGrid2->setFocus();
    };
    // One empty reading is enough to refuse the row, and this has to come before the texts are
    // converted below.
    for (int c : {StartDato, StartTid, KontrolDato, KontrolTid, Udviser}) {
        if (text(c).isEmpty())
            return refuse(QStringLiteral("FEJL - Alle felter skal være udfyldt."));
    }
    ClockReading reading{clockDay(text(StartDato)), clockSeconds(text(StartTid)), clockDay(text(KontrolDato)),
                         clockSeconds(text(KontrolTid)), clockSeconds(text(Udviser))};
    const Deviation deviation = clockDeviation(reading, ClockForm::Grid);
    if (deviation.refused)
        return refuse(clockOrderMessage(ClockForm::Grid));
    // The calculation may settle on another reading than the one typed. The row then takes that
    // one, so the stored reading and the stored deviation belong together.
    if (deviation.udviser != reading.udviser)
        DBGrid2->setColumnValue(Udviser, Variant(clockTimeText(deviation.udviser)));
    // There are three outcomes: no value cancels the write, while true and false both let the row
    // be stored and are kept in FejlgangOk. A deviation answered with false is thus still saved.
    const std::optional<bool> accepted = acceptDeviation(deviation, ClockForm::Grid);
    DBGrid2->setFocus();
    if (!accepted) {
        event.cancel = true;
        return;
    }
    DBGrid2->setColumnValue(FejlgangOk, Variant(*accepted));
    DBGrid2->setColumnValue(FejlgangSek, Variant(deviation.rate));
    // Kept for rowWritten, which takes the clock from these two fields and not from the grid's
    // current row. The loft column holds text such as "007 - Nord", from which only the name is
    // wanted.
    clockRowSlag_ = loftNameOfSlagId(CStr(Nz(DBGrid2->columnValue(Slag), Variant(""))));
    clockRowUr_ = CStr(Nz(DBGrid2->columnValue(Ur), Variant("")));
}

// Runs once the row is stored, because the recomputation works from the database. If it reports
// false, the keyboard returns to the grid.
void RaceClocksTab::rowWritten()
{
    forms::BusySection busy;
    if (!recomputeClock(session().Db, dialog_.weekNumber(), clockRowSlag_, clockRowUr_))
        DBGrid2->setFocus();
}

void RaceClocksTab::checkClockNumber(forms::ColUpdateEvent& event)
{
    // The arrivals timed on a clock name it by its stored number: a clock they use keeps it. The
    // refused number stays typed in its cell until the person undoes it.
    refuseStoredClockChange(event.cancel, [&](const QString& slag, const QString& stored) {
        // The slag and stored arguments come from the record, and event.value is the number just
        // typed, so the check sees both the old and the new one.
        return clockRenameRefusal(session().Db, dialog_.weekNumber(), slag, stored, valueText(event.value));
    });
}

// Shared by the grid's own delete and by deleteClock, so both refuse on the same grounds.
void RaceClocksTab::guardDelete(forms::CancelEvent& event)
{
    refuseStoredClockChange(event.cancel, [&](const QString& slag, const QString& stored) {
        return clockDeleteRefusal(session().Db, dialog_.weekNumber(), slag, stored);
    });
}

// Asks the given check about the current clock as it is stored, and sets cancel when there is a
// reason to refuse. It never clears cancel, so a refusal set earlier stands.
void RaceClocksTab::refuseStoredClockChange(
    bool& cancel, const std::function<std::optional<QString>(const QString& slag, const QString& urNr)>& refusal)
{
    // Without a current record there is no stored clock to protect, and the change goes on.
    if (!R_Uroplysninger->hasCurrentRow())
        return;
    dao::Recordset& rs = R_Uroplysninger->recordset();
    try {
        // Read from the recordset and not from the grid, whose cells may already hold typed
        // values. A null becomes an empty text.
        if (const std::optional<QString> why = refusal(CStr(Nz(rs.value(QStringLiteral("Slag")), Variant(""))),
                                                       CStr(Nz(rs.value(QStringLiteral("Ur nr")), Variant(""))))) {
            showError(*why);
            cancel = true;
        }
    } catch (const RuntimeError& e) {
        // A check that fails refuses too: the change must not go through when it is unknown
        // whether arrivals use the clock.
        showError(e.text());
        cancel = true;
    }
}

void RaceClocksTab::deleteClock(bool byKey)
{
    // An edit in progress has to be stored first; if it cannot be, or no row is current, nothing
    // is deleted.
    if (!forms::currentRecordStored(R_Uroplysninger, DBGrid2) || !R_Uroplysninger->hasCurrentRow())
        return;
    // Taken before the delete, as the re-read afterwards loses the place.
    const int visible = DBGrid2->visibleRow();
    // Every way of deleting a clock checks for its arrivals first.
    forms::CancelEvent guard;
    // The statement below goes straight to the database and not through the grid's delete, so the
    // guard is called by hand.
    guardDelete(guard);
    if (guard.cancel)
        return;
    try {
        // RecordCounter picks out exactly this record, whatever its loft and number.
        const Variant key = R_Uroplysninger->recordset().value(QStringLiteral("RecordCounter"));
        forms::writeForWindow(this, [&] {
            session().Db.execute(QStringLiteral("DELETE FROM Uroplysninger WHERE RecordCounter = ?"), dao::dbFailOnError,
                                 {key});
        });
        R_Uroplysninger->refresh();
        // After F8 the cursor stays at the same height, so that several clocks can be deleted in a
        // row. The place is capped at the last row: deleting at place 4 with 4 rows left gives
        // min(4, 3), which is row 3.
        if (byKey && DBGrid2->rowCount() > 0)
            DBGrid2->setRow(qMin(visible, DBGrid2->rowCount() - 1));
    } catch (const RuntimeError& e) {
        // A race that is gone is told through the window's own refusal; whatever that does not
        // cover is shown as plain error text.
        if (!(dao::isOwnRecordGone(e) && forms::tellReadOnlyRefusal(this, e)))
            showError(e.text());
    }
    DBGrid2->setFocus();
}

void RaceClocksTab::gridKey(forms::KeyDownEvent& event)
{
    if (event.key == Qt::Key_F8) {
        // The key is cleared because it is fully handled here.
        event.key = 0;
        deleteClock(true);
        return;
    }
    // Enter with Shift, like other keys, is left to the grid.
    if ((event.key != Qt::Key_Return && event.key != Qt::Key_Enter) || (event.modifiers & Qt::ShiftModifier))
        return;
    event.key = 0;
    // Set until this method returns, so that cellChanged ignores the changes that the save and the
    // moves below cause.
    FlagGuard busy(dialog_.shared().GridKeyBusy, DBGrid2);
    const GridStep step = clockGridEnter(DBGrid2->col());
    // The current column decides the step: either just on to another column, or save the row and
    // go on to the next clock.
    if (!step.saveRow) {
        DBGrid2->setCol(step.column);
        return;
    }
    // A row that was not stored keeps the cursor where it is, so the person can correct it.
    if (DBGrid2->saveRow() != forms::RowSave::Stored)
        return;
    // The column is set before the Down key is sent, so the next row is entered in the column
    // where its typing starts.
    DBGrid2->setCol(step.column);
    forms::SendKeysNumLock(QStringLiteral("{Down}"));
    // The last step: nothing of the tab is read after the events, which may delete the window.
    (void)forms::letPendingEventsRun(DBGrid2);
}

void RaceClocksTab::createClocks()
{
    // Same order as the texts handed to missingClockDefault, whose box index picks the box to
    // focus.
    QLineEdit* boxes[] = {Startdato, Starttid, Kontroldato, Kontroltid};
    if (const std::optional<MissingDefault> missing =
            missingClockDefault({Startdato->text(), Starttid->text(), Kontroldato->text(), Kontroltid->text()})) {
        showError(missing->message);
        boxes[missing->box]->setFocus();
        return;
    }
    // Carried out of the block so that the message appears after the busy state has ended.
    QString error;
    {
        forms::BusySection busy;
        try {
            forms::writeForWindow(this, [&] {
                // The qualifier is needed: inside this method the plain name would mean the member
                // itself.
                races::createClocks(session().Db, dialog_.weekNumber(),
                                    {Startdato->text(), Starttid->text(), Kontroldato->text(), Kontroltid->text()});
            });
            R_Uroplysninger->refresh();
        } catch (const RuntimeError& e) {
            if (dao::isOwnRecordGone(e)) {
                // The busy state is ended before the message, which waits for the person.
                busy.release();
                (void)forms::tellReadOnlyRefusal(this, e); // a race no longer stored takes no clocks
                return;
            }
            error = e.text();
        }
    }
    if (!error.isEmpty()) {
        showError(error);
        return;
    }
    // What is typed next is each clock's reading at the control: the keyboard goes to the grid's
    // "Udviser", not left on the button.
    DBGrid2->setFocus();
    // With no clock in the grid there is no cell to go to.
    if (DBGrid2->rowCount() > 0)
        DBGrid2->setCol(Udviser);
}

void RaceClocksTab::printClocks()
{
    try {
        // Edits still open are saved first, so the print includes them; an error thrown by the
        // save skips the print and is shown.
        dialog_.savePendingEdits();
        printing::openPrintForm(printing::PrintFormRequest::raceClocks(dialog_.CurrentWeek));
    } catch (const RuntimeError& e) {
        showError(e.text());
    }
}

bool RaceClocksTab::eventFilter(QObject* watched, QEvent* event)
{
    // Escape in the loft list starts the typed loft number afresh; the list gets the key too.
    if (watched == DBList2 && event->type() == QEvent::KeyPress
        && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape)
        dialog_.shared().TastetKodenr.clear();
    return false;
}

} // namespace pv::races
