/*
 * Runs a grid of pigeons in which a date and a controller, typed once in the boxes above, are
 * stamped into rows by space, Ctrl+click or a click on a column header. One class serves both
 * kinds of check; kind_ picks the fields, the record source and the rules. The constructor only
 * builds and connects, and reload() points the data control at the rows for the current loft and
 * filter. Edits of single rows go through the grid and are judged by rowCheck() on saving, while
 * header stamps and the bulk delete write to the database directly, so they save the current row
 * first.
 */
#include "lofts/ui/CheckTab.h"

#include "core/record_commands.h"
#include "core/session.h"
#include "lofts/ui/grid_columns.h"
#include "lofts/ui/ring_cell.h"
#include "platform/forms/data_control.h"
#include "platform/forms/data_grid.h"
#include "platform/forms/focus_selection.h"
#include "platform/forms/leave_check.h"
#include "platform/forms/stored_into.h"
#include "platform/forms/window_helpers.h"
#include "platform/interaction/interaction.h"
#include "platform/system/clock.h"
#include "platform/value/conversions.h"
#include "platform/value/dates.h"
#include "platform/value/errors.h"

#include <QCheckBox>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScopedValueRollback>

namespace pv::lofts {

namespace {

// Positions in the column lists given to setColumns(), so the two must change together. Position
// 5, the second controller, is reached as ColDate2 + 1. The ownership grid ends at ColController,
// so ColDate2 and ColActive may be used only when vaccination() holds.
enum Column { ColRing = 0, ColSex = 1, ColDate = 2, ColController = 3, ColDate2 = 4, ColActive = 6 };

// An error with this number ends a mouse stamp without a message, see mouseUp().
constexpr int kSilentError = 524;

// Null, Empty and an empty text all come out as an empty text, so the rules below can ask one
// isEmpty() of a cell.
QString textOf(const Variant& v)
{
    return v.isNull() || v.isEmpty() ? QString() : CStr(v);
}

} // namespace

// The flags are held by reference and must outlive the tab. The functions in `loft` are called
// anew whenever the source is built, so the tab follows the loft the dialog shows at that moment.
CheckTab::CheckTab(CheckKind kind, forms::DataControl* source, Loft loft, CheckFlags& flags, QWidget* parent)
    : QWidget(parent), kind_(kind), source_(source), loft_(std::move(loft)), flags_(flags)
{
    const bool vacc = vaccination();
    auto* top = new QHBoxLayout;
    auto* dateLabel = new QLabel(QStringLiteral("Dato"), this);
    dateLabel->setObjectName(vacc ? QStringLiteral("Label20") : QStringLiteral("Label6"));
    date_ = new QLineEdit(this);
    date_->setObjectName(vacc ? QStringLiteral("vacDato") : QStringLiteral("ejerDato"));
    date_->setMaximumWidth(81);
    auto* controllerLabel = new QLabel(QStringLiteral("Kontrollant"), this);
    controllerLabel->setObjectName(vacc ? QStringLiteral("Label21") : QStringLiteral("Label5"));
    controller_ = new QLineEdit(this);
    controller_->setObjectName(vacc ? QStringLiteral("vacKontrollant") : QStringLiteral("ejerKontrollant"));
    controller_->setMaxLength(25);
    dateLabel->setBuddy(date_); // a message names the boxes by their captions
    controllerLabel->setBuddy(controller_);
    // Both go into the rows the grid marks: the date converted, the name as it stands.
    forms::storesNoText(date_);
    forms::storesInField(controller_, session().Db, QStringLiteral("Duebestand"),
                         vacc ? QStringLiteral("VaccKontrollant1") : QStringLiteral("EjerKontrollant"));
    top->addWidget(dateLabel);
    top->addWidget(date_);
    top->addSpacing(40);
    top->addWidget(controllerLabel);
    top->addWidget(controller_, 1);

    grid_ = new forms::DataGrid(this);
    grid_->setObjectName(vacc ? QStringLiteral("dbgVac") : QStringLiteral("dbgEjer"));
    // Column widths in pixels, the layout's twips at 15 to the pixel.
    if (vacc) {
        grid_->setColumns({editableColumn("Ringnummer", "Ring nummer", 146), editableColumn("Køn", "Køn", 58),
                           editableColumn("Dato", "VaccDato1", 93), editableColumn("Kontrollant", "VaccKontrollant1", 164),
                           editableColumn("Dato", "VaccDato2", 93, false),
                           editableColumn("Kontrollant", "VaccKontrollant2", 164, false),
                           editableColumn("Aktiv", "Aktiv", 58)});
    } else {
        grid_->setColumns({editableColumn("Ringnummer", "Ring nummer", 146), editableColumn("Køn", "Køn", 58),
                           editableColumn("Dato", "EjerKontrolDato", 93),
                           editableColumn("Kontrollant", "EjerKontrollant", 164)});
    }
    grid_->setAllowAddNew(false);
    grid_->setAllowDelete(false);
    grid_->setDataSource(source_);

    auto* bottom = new QHBoxLayout;
    onlyOld_ = new QCheckBox(QStringLiteral("Vis kun gamle duer"), this);
    onlyOld_->setObjectName(vacc ? QStringLiteral("chkVaccKunGamle") : QStringLiteral("chkEjerKunGamle"));
    onlyYoung_ = new QCheckBox(QStringLiteral("Vis kun unger"), this);
    onlyYoung_->setObjectName(vacc ? QStringLiteral("chkVaccKunUnger") : QStringLiteral("chkEjerKunUnger"));
    bottom->addWidget(onlyOld_);
    bottom->addWidget(onlyYoung_);
    bottom->addStretch();
    if (vacc) {
        auto* cmdSletEjVacc = new QPushButton(QStringLiteral("&Slet ikke vaccinerede"), this);
        cmdSletEjVacc->setObjectName(QStringLiteral("cmdSletEjVacc"));
        bottom->addWidget(cmdSletEjVacc);
        connect(cmdSletEjVacc, &QPushButton::clicked, this, &CheckTab::deleteNotVaccinated);
    }

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(grid_, 1);
    layout->addLayout(bottom);

    connect(onlyOld_, &QCheckBox::clicked, this, [this](bool on) { filterClicked(onlyOld_, onlyYoung_, on); });
    connect(onlyYoung_, &QCheckBox::clicked, this, [this](bool on) { filterClicked(onlyYoung_, onlyOld_, on); });
    connect(date_, &QLineEdit::textChanged, this, &CheckTab::dateBoxChanged);
    // The shared leave rule: a close checks the box first and stays open on a refusal, where a
    // focus-out of its own told the refusal as the window went all the same.
    forms::SetLeaveCheck(date_, [this]() -> std::optional<Message> {
        const std::optional<QString> refusal = dateBoxRefusal(date_->text(), Clock::today(), kind_);
        if (!refusal) {
            lastGoodDate_ = date_->text();
            return std::nullopt;
        }
        return Message{*refusal, QStringLiteral("Fejl"), Buttons::OkOnly, Icon::Exclamation};
    });
    // Esc brings back the last date the box held that its check took, as its refusal says.
    date_->installEventFilter(this);
    forms::storesThrough(date_, source_); // the date goes into the rows the grid marks
    connect(grid_, &forms::DataGrid::change, this, &CheckTab::cellChanged);
    connect(grid_, &forms::DataGrid::beforeColUpdate, this, &CheckTab::cellCheck);
    // Covers a value that came in through the cell's editor; setActive() calls the rule itself.
    connect(grid_, &forms::DataGrid::afterColUpdate, this, [this](int column) {
        if (vaccination() && column == ColActive)
            activeRule();
    });
    connect(grid_, &forms::DataGrid::keyPress, this, &CheckTab::keyPressed);
    connect(grid_, &forms::DataGrid::keyDown, this, &CheckTab::keyDown);
    connect(grid_, &forms::DataGrid::mouseUp, this, &CheckTab::mouseUp);
    connect(grid_, &forms::DataGrid::beforeUpdate, this, &CheckTab::rowCheck);
    connect(grid_, &forms::DataGrid::error, this, &CheckTab::gridError);
}

// Remembers the date box's text on entry if its check takes it, and puts it back on Esc. The Esc
// is then swallowed, so it does not also reach the dialog; with the text unchanged there is
// nothing to restore and the key goes on as usual.
bool CheckTab::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != date_)
        return false;
    if (event->type() == QEvent::FocusIn) {
        // A date the box is entered with is good unless a refusal it could not hold left it there
        // (a file that stores nothing lets the keyboard go to another window).
        if (!dateBoxRefusal(date_->text(), Clock::today(), kind_))
            lastGoodDate_ = date_->text();
    } else if (event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Escape && key->modifiers() == Qt::NoModifier && date_->text() != lastGoodDate_) {
            // The date comes back as it was: complete, it does not move on as a typed one does.
            const QScopedValueRollback<bool> back(restoringDate_, true);
            date_->setText(lastGoodDate_);
            date_->selectAll();
            return true;
        }
    }
    return false;
}

// When this moves the focus into the box, eventFilter() sees the FocusIn and remembers a valid
// date for Esc.
void CheckTab::enterDateBox()
{
    date_->setFocus(Qt::TabFocusReason);
    forms::selectWholeText(date_);
}

// All rows are fetched first, because rows the grid has not read yet would otherwise be missing
// from the rings. If the source has no ring field the index is negative, the loop does not run and
// the list stays empty.
ShownPigeons CheckTab::shownPigeons()
{
    ShownPigeons shown{source(), {}};
    source_->fetchAll();
    const int ring = source_->fieldIndex(QStringLiteral("Ring nummer"));
    for (int r = 0; ring >= 0 && r < source_->fetchedRows(); ++r)
        shown.rings << CStr(source_->rowValues(r).value(ring));
    return shown;
}

// Old pigeons win if both boxes are ticked; filterClicked() unticks the partner, so a user's click
// does not lead there.
RecordSource CheckTab::source() const
{
    const AgeFilter filter = onlyOld_->isChecked() ? AgeFilter::OnlyOld
                             : onlyYoung_->isChecked() ? AgeFilter::OnlyYoung
                                                       : AgeFilter::All;
    return vaccination() ? vaccinationSource(loft_.slagnavn(), filter)
                         : ownershipSource(loft_.slagnavn(), loft_.clubNumber(), filter);
}

// The database is taken from the session at each reload, and both it and the record source must be
// set before refresh() reads the rows.
void CheckTab::reload()
{
    const RecordSource s = source();
    source_->setDatabase(session().Db);
    source_->setRecordSource(s.sql, s.parameters);
    source_->refresh();
}

void CheckTab::filterClicked(QCheckBox* box, QCheckBox* partner, bool checked)
{
    // A pending edit is saved before the rows are replaced. If that save throws, the filter is not
    // applied. The click has already changed the box when this runs, so !checked is its earlier
    // state.
    try {
        if (source_->hasRecordset() && source_->editMode() != 0)
            source_->updateRecord();
        // Unticking the partner in code raises no click: the grid is read once.
        if (checked)
            partner->setChecked(false);
        reload();
    } catch (const RuntimeError&) {
        // Any error puts the box back as it was, without a message of its own.
        box->setChecked(!checked);
    }
}

void CheckTab::dateBoxChanged()
{
    // Only what the user types is completed; a text the program sets is left alone.
    if (!date_->hasFocus() || restoringDate_)
        return;
    // Setting the text enters this method again before setText() returns. The inner pass then
    // finds the completed text and, if it is a whole date, sends Enter to move on. This ends only
    // because dateTyping() offers no new text for one it has completed.
    const DateTyping t = dateTyping(date_->text(), Clock::today(), kind_, true);
    if (t.text)
        date_->setText(*t.text); // raises the change again
    else if (t.complete)
        forms::SendKeys(QStringLiteral("{Enter}"));
}

// Completes a date while it is typed in the first date column. Unlike the box, a complete date
// sends no Enter here, so the cell keeps the keyboard.
void CheckTab::cellChanged()
{
    if (grid_->col() != ColDate)
        return;
    const DateTyping t = dateTyping(grid_->text(), Clock::today(), kind_, false);
    if (t.text)
        grid_->setText(*t.text);
}

// Judges a cell before the grid takes its value. Only the ring and the first date are looked at
// here; the other cells wait for rowCheck().
void CheckTab::cellCheck(forms::ColUpdateEvent& event)
{
    if (event.column == ColRing) {
        takeTypedRing(event);
        return;
    }
    if (event.column != ColDate)
        return;
    try {
        if (const std::optional<QString> refusal = dateCellRefusal(event.value, Clock::today(), kind_)) {
            event.cancel = true;
            showError(*refusal);
        }
    } catch (const RuntimeError&) {
        // The edit stands.
    }
}

void CheckTab::keyPressed(forms::KeyPressEvent& event)
{
    const int column = grid_->col();
    const QChar c = event.character;
    // Every character is swallowed in this column, so it can hold only X or nothing: x or X sets
    // it, a space switches it, and other characters have no effect.
    if (vaccination() && column == ColActive) {
        event.character = QChar();
        if (c == u'x' || c == u'X')
            setActive(QStringLiteral("X"));
        else if (c == u' ')
            setActive(textOf(grid_->columnValue(ColActive)) == QLatin1String("X") ? QString() : QStringLiteral("X"));
        return;
    }
    if (c != u' ')
        return;
    // While the cell is being edited the typed text counts, not the value in the row.
    const QString controller = grid_->editActive() && column == ColController ? grid_->text()
                                                                               : textOf(grid_->columnValue(ColController));
    // A space in the date column always stamps. In the controller column it stamps only while the
    // cell is empty, since a name already begun may need the space as a character. Half-typed text
    // is dropped before the stamp is written.
    if (column == ColDate || (column == ColController && controller.isEmpty())) {
        event.character = QChar();
        if (grid_->editActive())
            grid_->cancelCellEdit();
        stampRow();
    }
}

// Backspace clears the mark at once; setting the key to 0 keeps the grid from handling it as well.
void CheckTab::keyDown(forms::KeyDownEvent& event)
{
    if (vaccination() && grid_->col() == ColActive && event.key == Qt::Key_Backspace) {
        event.key = 0;
        setActive(QString());
    }
}

// The one way in for keys and Ctrl+click. An open editor is cancelled first so that its text does
// not compete with the value set here. With an empty value the rule that follows does nothing.
void CheckTab::setActive(const QString& value)
{
    if (grid_->editActive())
        grid_->cancelCellEdit();
    grid_->setColumnValue(ColActive, Variant(value));
    activeRule();
}

// A pigeon marked active needs a vaccination to show for it, so the boxes are copied in when both
// of its dates are empty. If either date is filled, nothing is overwritten.
void CheckTab::activeRule()
{
    if (textOf(grid_->columnValue(ColActive)) == QLatin1String("X") && textOf(grid_->columnValue(ColDate)).isEmpty()
        && textOf(grid_->columnValue(ColDate2)).isEmpty()) {
        grid_->setColumnValue(ColDate, Variant(date_->text()));
        grid_->setColumnValue(ColController, Variant(controller_->text()));
    }
}

// Works on the current row only and does not save it. Empty boxes stamp empty texts, which
// rowCheck() turns into Null, so stamping with empty boxes clears the row's date and controller.
void CheckTab::stampRow()
{
    // A date the box holds is stamped as a date, shown as the column shows the stored ones.
    const std::optional<QDate> date = boxDate(date_->text());
    grid_->setColumnValue(ColDate, date ? dateVariant(*date) : Variant(date_->text()));
    grid_->setColumnValue(ColController, Variant(controller_->text()));
}

void CheckTab::mouseUp(const forms::MouseUpEvent& event)
{
    // Ctrl must be held alone: Ctrl+Shift leaves two bits after the mask and is ignored.
    if ((event.modifiers & (Qt::ControlModifier | Qt::ShiftModifier | Qt::AltModifier)) != Qt::ControlModifier)
        return;
    const bool stampColumn = event.column == ColDate || event.column == ColController;
    const bool activeColumn = vaccination() && event.column == ColActive;
    if (!stampColumn && !activeColumn)
        return;
    try {
        // A negative row is the column header, which stamps all the pigeons shown instead of one.
        if (event.row < 0) {
            stampHeader(event.column);
            return;
        }
        if (event.row != grid_->row()) {
            // The row being left is saved without a word; a refused save keeps the user on it.
            flags_.quiet = true;
            const forms::RowSave saved = grid_->saveRow();
            // Gone is answered before any member is touched again. In the other cases the flag is
            // cleared before the grid moves, so later refusals speak as usual.
            if (saved == forms::RowSave::Gone)
                return;
            flags_.quiet = false;
            if (saved == forms::RowSave::Refused || !grid_->setRow(event.row))
                return;
        }
        if (stampColumn) {
            stampRow();
            // An empty date box has just cleared the first date. With no second date either, the
            // pigeon has no vaccination left and loses its active mark.
            if (vaccination() && textOf(grid_->columnValue(ColDate)).isEmpty()
                && textOf(grid_->columnValue(ColDate2)).isEmpty())
                grid_->setColumnValue(ColActive, Variant(QString()));
        } else {
            setActive(QStringLiteral("X"));
        }
    } catch (const RuntimeError& e) {
        // The save may have thrown while the flag was set; left on, it would silence later
        // refusals in both grids that share it.
        flags_.quiet = false;
        if (e.number() != kSilentError)
            showError(QStringLiteral("%1: %2").arg(e.number()).arg(e.text()));
    }
}

// Stamps all the pigeons the grid shows, straight in the database. The date and controller columns
// need both boxes filled or both empty: a date without a controller is refused, while two empty
// boxes go on with no date. The Aktiv column skips that test.
void CheckTab::stampHeader(int column)
{
    const bool stampColumn = column == ColDate || column == ColController;
    if (stampColumn && date_->text().isEmpty() != controller_->text().isEmpty()) {
        showError(boxesRefusal(kind_));
        return;
    }
    // An edit still open in the grid must be stored before the rows are written behind its back
    // and read again. Any result but Stored ends the stamping.
    if (grid_->row() >= 0 && grid_->saveRow() != forms::RowSave::Stored)
        return;
    if (!source_->hasRecordset() || !source_->hasCurrentRow())
        return;
    std::optional<QDate> date;
    if (!date_->text().isEmpty()) {
        date = boxDate(date_->text());
        if (!date) {
            showError(QStringLiteral("Ugyldig dato."));
            return;
        }
    }
    dao::Database& db = session().Db;
    const ShownPigeons shown = shownPigeons();
    // Rings the stamping passed over; they are told after the grid shows the new values.
    QStringList gone;
    if (!vaccination())
        gone = stampOwnership(db, shown, date, controller_->text());
    else if (stampColumn)
        gone = stampVaccination(db, shown, date, controller_->text());
    else
        gone = stampActive(db, shown, date, controller_->text());
    source_->refresh(); // stays on the pigeon it stood on
    if (!gone.isEmpty())
        showError(passedOverText(gone));
}

// Last check before a row is stored. Empty texts from date to last column become Null first, so a
// cleared cell is saved as no value and the rules below see it that way. The loop also covers the
// second controller on the vaccination tab.
void CheckTab::rowCheck(forms::CancelEvent& event)
{
    const int last = vaccination() ? ColActive : ColController;
    for (int c = ColDate; c <= last; ++c) {
        const Variant v = grid_->columnValue(c);
        if (v.isText() && v.rawText().isEmpty())
            grid_->setColumnValue(c, Variant::null());
    }
    std::optional<QString> refusal;
    try {
        refusal = vaccination() ? vaccinationRowRefusal({grid_->columnValue(ColDate), grid_->columnValue(ColController),
                                                         grid_->columnValue(ColDate2), grid_->columnValue(ColDate2 + 1),
                                                         grid_->columnValue(ColActive)})
                                : ownershipRowRefusal(grid_->columnValue(ColDate), grid_->columnValue(ColController));
    } catch (const RuntimeError& e) {
        refusal = e.text(); // a date cell the grid could not read
    }
    if (!refusal)
        return;
    event.cancel = true;
    // The row is still held back, only the message is left out. messageShown stays untouched, as
    // gridError() looks at `quiet` first.
    if (flags_.quiet)
        return;
    // The cancelled save comes back as a grid error; this flag tells gridError() that the user has
    // already been told.
    flags_.messageShown = true;
    showError(*refusal);
}

// `messageShown` is used up by the first error after a refusal, so the next one that rowCheck()
// did not explain gets the grid's own message.
void CheckTab::gridError(forms::GridErrorEvent& event)
{
    if (flags_.quiet) {
        event.showMessage = false;
    } else if (flags_.messageShown) {
        flags_.messageShown = false;
        event.showMessage = false;
    }
}

void CheckTab::deleteNotVaccinated()
{
    // The search reads stored rows, so a date just typed must be saved first, or its pigeon could
    // count as not vaccinated.
    if (grid_->row() >= 0 && grid_->saveRowOrHold() != forms::RowSave::Stored)
        return;
    // The keyboard goes back to the grid, where the next typing and Esc belong, whatever was
    // answered (the window may have gone meanwhile).
    const QPointer<forms::DataGrid> grid = grid_;
    deleteNotVaccinatedRows();
    if (grid)
        grid->setFocus();
}

void CheckTab::deleteNotVaccinatedRows()
{
    try {
        dao::Database& db = session().Db;
        // Starts from the rows the grid shows, so a ticked filter box also limits what can be
        // deleted.
        const NotVaccinated found = notVaccinated(db, shownPigeons(), loft_.slagnavn());
        if (!found.gone.isEmpty()) {
            // Told before the question, whose count leaves them out.
            const QPointer<CheckTab> alive(this);
            showError(passedOverText(found.gone));
            if (!alive)
                return;
        }
        const int entered = static_cast<int>(found.entered.size());
        const int others = static_cast<int>(found.others.size());
        // Stays No when no pigeon is entered in a race, and the question is then not asked. Cancel
        // stops everything, while No only spares the entered pigeons and goes on with the others.
        Answer withEntries = Answer::No;
        if (entered > 0) {
            withEntries = msgBox(QStringLiteral("En eller flere duer er tilmeldt kapflyvninger. Hvis disse slettes, fjernes "
                                                "også alle deres tilmeldinger. Ønskes duerne slettet?\r\n\r\nTilmeldte duer: ")
                                     + found.entered.join(QStringLiteral(", ")),
                                 Buttons::YesNoCancel, Icon::Exclamation, QStringLiteral("Slet tilmeldinger"), 2);
            if (withEntries == Answer::Cancel)
                return;
        }
        const bool yes = withEntries == Answer::Yes;
        if (others == 0 && !yes) {
            showError(QStringLiteral("Der er ikke fundet nogen data at slette."));
            return;
        }
        // With 3 entered and 5 other pigeons, Yes announces 8 and No announces 5. With 3 entered
        // and no others, No has already ended above with nothing to delete.
        const int count = yes ? entered + others : others;
        if (msgBox(QStringLiteral("%1 duer vil blive slettet. Ønsker du at fortsætte?").arg(count), Buttons::YesNo,
                   Icon::Question, QString(), 2)
            != Answer::Yes)
            return;
        // The namespace must be written out: inside the class the plain name finds the member
        // deleteNotVaccinated(), which hides the function. The callback marks the races it is
        // handed for recalculation.
        lofts::deleteNotVaccinated(db, found, yes, [&db](int race) { markRaceForRecalculation(db, race); });
        reload();
    } catch (const RuntimeError& e) {
        showError(e.text());
    }
}

} // namespace pv::lofts
