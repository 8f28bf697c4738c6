/*
 * Edits one loft's pigeons in a grid, carrying a row through a chain of events: cells are checked
 * before they are taken, the sex is filled in after the ring, the row is checked before it is
 * written, and the counters are redone afterwards. A ring held by another loft can be moved here:
 * the agreement is noted at the ring cell, the old pigeon is deleted in a transaction opened at
 * the row check, and the commit waits for the new row's write. A failed write drops the
 * transaction; leaving the row or undoing drops the agreement too.
 */
#include "lofts/ui/PigeonTab.h"

#include "core/session.h"
#include "lofts/loft_register.h"
#include "lofts/pigeon_inventory.h"
#include "lofts/ui/grid_columns.h"
#include "lofts/ui/ring_cell.h"
#include "platform/dao/dao_error.h"
#include "platform/dao/transaction.h"
#include "platform/forms/data_control.h"
#include "platform/forms/data_grid.h"
#include "platform/forms/read_only_refusal.h"
#include "platform/forms/stored_into.h"
#include "platform/forms/window_helpers.h"
#include "platform/interaction/interaction.h"
#include "platform/system/clock.h"
#include "platform/value/conversions.h"
#include "platform/value/errors.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

namespace pv::lofts {

namespace {

// These are positions in the list given to setColumns, so the two must change together. Position 5
// is the column without caption or field; 6 to 10 are the marks Kode1 to Kode5, which the handlers
// test as one range.
enum Column { ColRing = 0, ColSex = 1, ColAktiv = 2, ColSlagRef = 3, ColLnr = 4, ColFirstMark = 6, ColLastMark = 10 };

const QString kOwnerTitle = QStringLiteral("Ringnummer er tilmeldt");

// Null and Empty both read as an empty string, so the callers can compare cells without testing
// for a missing value first.
QString textOf(const Variant& v)
{
    return v.isNull() || v.isEmpty() ? QString() : CStr(v);
}

// A message of this tab without a title of its own.
void plain(const QString& text)
{
    msgBox(text);
}

} // namespace

PigeonTab::PigeonTab(forms::DataControl* source, std::function<QString()> slagnavn, QWidget* parent)
    : QWidget(parent), source_(source), slagnavn_(std::move(slagnavn))
{
    grid_ = new forms::DataGrid(this);
    grid_->setObjectName(QStringLiteral("DBGrid2"));
    auto column = [](const char* caption, const char* field, int width = -1, bool visible = true) {
        return editableColumn(caption, field, width, visible);
    };
    // A new pigeon is an old bird ("A") until its ring says otherwise, and the row shows it so.
    forms::GridColumn kon = column("Køn", "Køn", 40);
    kon.preset = Variant("A");
    grid_->setColumns({column("Ring nummer", "Ring nummer", 110), kon,
                       column("Aktiv", "Aktiv", -1, false), column("SlagRef", "SlagRef", -1, false),
                       column("Lnr", "Lnr", -1, false), column("", "", -1, false), column("A", "Kode1", 24),
                       column("B", "Kode2", 24), column("C", "Kode3", 24), column("D", "Kode4", 24),
                       column("E", "Kode5", 24)});
    grid_->setAllowAddNew(true);
    grid_->setAllowDelete(true);
    // Enter: ring, sex, the five marks, then the next row's ring.
    grid_->setEnterWalk(ColRing, ColLastMark);
    grid_->setDataSource(source_);
    forms::storesInto(this, session().Db); // the tab's new pigeons, whose first key tells (newPigeon)

    auto* side = new QGridLayout;
    const struct {
        const char* name;
        const char* caption;
    } counters[] = {{"txtAntalDuer", "Antal duer"},
                    {"txtAntalAktive", "Antal aktive"},
                    {"txtAntalUnger", "Antal unger"},
                    {"txtAntalUngerAktive", "Antal unger aktive"}};
    // The boxes are filled by index in CalcAntal, so this order has to match the order of `values`
    // there.
    for (int i = 0; i < 4; ++i) {
        counters_[i] = new QLineEdit(this);
        counters_[i]->setObjectName(QString::fromUtf8(counters[i].name));
        forms::lockBox(counters_[i]);
        forms::storesNoText(counters_[i]); // counted, never typed
        counters_[i]->setMaximumWidth(60);
        side->addWidget(new QLabel(QString::fromUtf8(counters[i].caption), this), i, 0);
        side->addWidget(counters_[i], i, 1);
    }
    auto* nyDue = new QPushButton(QStringLiteral("&Ny"), this);
    nyDue->setObjectName(QStringLiteral("NyDue"));
    auto* sletDue = new QPushButton(QStringLiteral("Slet"), this);
    sletDue->setObjectName(QStringLiteral("SletDue"));
    auto* btnUndo = new QPushButton(QStringLiteral("Fortryd"), this);
    btnUndo->setObjectName(QStringLiteral("btnUndo"));
    side->addWidget(nyDue, 4, 0, 1, 2);
    side->addWidget(sletDue, 5, 0, 1, 2);
    side->addWidget(btnUndo, 6, 0, 1, 2);

    // The ring range.
    side->addWidget(new QLabel(QStringLiteral("Nummer serier :"), this), 7, 0, 1, 2);
    for (int i = 0; i < 2; ++i) {
        lnummer_[i] = new QLineEdit(this);
        lnummer_[i]->setObjectName(QStringLiteral("Lnummer(%1)").arg(i));
        lnummer_[i]->setMaxLength(4);
        forms::storesNoText(lnummer_[i]); // a serial number the new pigeons' rings are made of
        lnummer_[i]->setMaximumWidth(60);
        lnummer_[i]->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), lnummer_[i]));
        side->addWidget(new QLabel(i == 0 ? QStringLiteral("Start:") : QStringLiteral("Slut:"), this), 8 + i, 0);
        side->addWidget(lnummer_[i], 8 + i, 1);
        // A full box moves on as Enter would.
        connect(lnummer_[i], &QLineEdit::textEdited, this, [this, i](const QString& text) {
            if (text.size() == 4)
                forms::SendKeys(QStringLiteral("{Enter}"));
        });
    }
    auto* command2 = new QPushButton(QStringLiteral("&Opret ringnumre"), this);
    command2->setObjectName(QStringLiteral("Command2"));
    side->addWidget(command2, 10, 0, 1, 2);
    // An empty container with a layout of its own, so that addButton can add to this place later
    // without knowing the grid positions around it.
    buttons_ = new QWidget(this);
    new QVBoxLayout(buttons_);
    buttons_->layout()->setContentsMargins(0, 0, 0, 0);
    side->addWidget(buttons_, 11, 0, 1, 2);
    side->setRowStretch(12, 1);

    auto* layout = new QHBoxLayout(this);
    layout->addWidget(grid_, 1);
    layout->addLayout(side);

    connect(nyDue, &QPushButton::clicked, this, &PigeonTab::newPigeon);
    // "Slet" and "Fortryd" act on the press, before the grid could check or save a half-typed row.
    for (auto [button, action] : {std::pair{sletDue, &PigeonTab::deletePigeon}, std::pair{btnUndo, &PigeonTab::undo}}) {
        button->setFocusPolicy(Qt::NoFocus);
        connect(button, &QPushButton::pressed, this, [this, action] {
            // With the flag down, cellCheck and leftGrid do nothing while the pending events run,
            // so a half-typed cell brings up no message before it is thrown away. Both
            // deletePigeon and undo raise the flag again as their first step.
            kontrolAktiv_ = false;
            // The events let run may close the loft window: a tab gone or no longer shown does
            // nothing more.
            if (!forms::letPendingEventsRun(this) || !isVisible())
                return;
            (this->*action)();
        });
    }
    connect(command2, &QPushButton::clicked, this, &PigeonTab::createRange);

    connect(grid_, &forms::DataGrid::beforeColUpdate, this, &PigeonTab::cellCheck);
    connect(grid_, &forms::DataGrid::afterColUpdate, this, &PigeonTab::cellCommitted);
    connect(grid_, &forms::DataGrid::beforeUpdate, this, &PigeonTab::rowCheck);
    connect(grid_, &forms::DataGrid::afterUpdate, this, &PigeonTab::rowWritten);
    // Once a new row is stored, the prefix that rowCheck took from its ring becomes the one
    // newPigeon passes on for the next pigeon.
    connect(grid_, &forms::DataGrid::afterInsert, this, [this] { nytPrefix_ = senestePrefix_; });
    connect(grid_, &forms::DataGrid::afterDelete, this, &PigeonTab::CalcAntal);
    connect(grid_, &forms::DataGrid::error, this, &PigeonTab::gridError);
    connect(grid_, &forms::DataGrid::rowColChange, this, [this](int lastRow, int) { rowChanged(lastRow); });
    connect(grid_, &forms::DataGrid::keyDown, this, &PigeonTab::keyDown);
    connect(grid_, &forms::DataGrid::keyPress, this, &PigeonTab::keyPressed);
    connect(grid_, &forms::DataGrid::change, this, &PigeonTab::typed);
    connect(grid_, &forms::DataGrid::lostFocus, this, &PigeonTab::leftGrid);
    // A reposition brings no previous row number. The -2 stands in for it so that rowChanged does
    // not take the move for one within the same row and skip its work.
    connect(source_, &forms::DataControl::reposition, this, [this] { rowChanged(-2); });
}

// Defined here because the header only forward declares dao::Transaction, and destroying the
// unique_ptr member needs the complete type.
PigeonTab::~PigeonTab() = default;

void PigeonTab::addButton(QPushButton* button)
{
    button->setParent(buttons_);
    buttons_->layout()->addWidget(button);
}

// The loft's name is asked for at each call, so after a rename the count runs under the current
// name. If the count fails, the boxes keep their former numbers.
void PigeonTab::CalcAntal()
{
    try {
        const PigeonCounts c = countPigeons(session().Db, slagnavn_());
        const long values[] = {c.pigeons, c.active, c.young, c.youngActive};
        for (int i = 0; i < 4; ++i)
            counters_[i]->setText(QString::number(values[i]));
    } catch (const RuntimeError& e) {
        // The counts come again at every activation: a damaged file is told once for the window.
        if (!forms::tellDamagedRead(this, e))
            showError(e.text());
    }
}

// With nytPrefix_ empty, the next newPigeon has only the current row's ring, the club number and
// the date to build its prefix from.
void PigeonTab::activated()
{
    CalcAntal();
    nytPrefix_.clear();
}

// Runs before a cell's value is taken. A handler answers through the event: it may replace
// event.value with a normalised form, or set event.cancel after telling why.
void PigeonTab::cellCheck(forms::ColUpdateEvent& event)
{
    if (!kontrolAktiv_)
        return;
    const QString text = textOf(event.value);
    if (event.column == ColRing) {
        ringCellCheck(event);
    } else if (event.column == ColSex) {
        // An accepted entry is written back in its normalised form; no value means the text is not
        // a sex the register knows, and the cell is refused.
        if (const std::optional<QString> sex = normaliseSex(text)) {
            event.value = Variant(*sex);
        } else {
            event.cancel = true;
            plain(QString::fromUtf8(kSexCell));
        }
    } else if (event.column >= ColFirstMark && event.column <= ColLastMark && text.size() > 1) {
        event.cancel = true;
        plain(QString::fromUtf8(kOneCharacter));
    }
}

// Decides whether a typed ring may stand in this row: first its form, then whether it changed,
// then who holds it. The result reaches the grid through event.cancel, and cellCheck ignores the
// returned bool. Agreeing to take over another loft's ring changes nothing in the database yet; it
// only leaves a Move for rowCheck.
bool PigeonTab::ringCellCheck(forms::ColUpdateEvent& event)
{
    auto refuse = [&](const QString& text, Icon icon = Icon::None, const QString& title = {}) {
        event.cancel = true;
        msgBox(text, Buttons::OkOnly, icon, title);
        return false;
    };
    // takeTypedRing works on the event itself, so event.value has to be read again afterwards and
    // not before.
    if (!takeTypedRing(event))
        return false;
    const std::optional<QString> ring = textOf(event.value);
    // A new row's ring counts as changed from nothing, so the owner checks come at once.
    if (*ring == textOf(event.oldValue) || *ring == aktuelRing_)
        return true;
    try {
        dao::Database& db = session().Db;
        const std::optional<QString> holder = ringHolder(db, *ring);
        if (!holder)
            return true;
        // The holder is compared without regard to case, so a name that differs only in case still
        // counts as this loft and is not offered as a move.
        if (QString::compare(*holder, slagnavn_(), Qt::CaseInsensitive) == 0)
            return refuse(QStringLiteral("Ringnummer %1 er allerede oprettet for det aktuelle slag.").arg(*ring),
                          Icon::Exclamation, kOwnerTitle);
        // Asked before the question below, so a ring entered in races is refused outright and its
        // transfer is never offered.
        if (const std::optional<QString> entered = ringEntryLoft(db, *ring))
            return refuse(QStringLiteral("Ringnummer %1 er tilmeldt kapflyvninger hos slag %2.").arg(*ring, *entered),
                          Icon::Exclamation, kOwnerTitle);
        const Answer answer =
            msgBox(QStringLiteral("Ringnummer %1 er oprettet hos slag %2. Ønskes ringnummeret frameldt dette slag?")
                       .arg(*ring, *holder),
                   Buttons::YesNo, Icon::Question, kOwnerTitle);
        if (answer != Answer::Yes) {
            event.cancel = true;
            return false;
        }
        // The other loft's pigeon goes when this row is saved, in the same transaction.
        move_ = Move{*ring, *holder};
        grid_->setFocus();
        return true;
    } catch (const RuntimeError& e) {
        return refuse(e.text(), Icon::Exclamation, QStringLiteral("Fejl"));
    }
}

// A ring of this year sets the sex to "X" even over another value. An older ring only fills an
// empty sex on the new row, so a sex already stored is left for rowCheck to judge.
void PigeonTab::cellCommitted(int column)
{
    if (column != ColRing)
        return;
    const QString ring = textOf(grid_->columnValue(ColRing));
    if (isRingPattern(ring) && isThisYearsRing(ring, Clock::today()))
        grid_->setColumnValue(ColSex, Variant("X"));
    else if (grid_->onAddRow() && textOf(grid_->columnValue(ColSex)).isEmpty())
        grid_->setColumnValue(ColSex, Variant("A"));
}

// Last step before the grid writes the row: it validates, fills the hidden columns and, for an
// agreed move, deletes the other loft's pigeon. Setting event.cancel stops the write, and
// refusalShown_ then tells gridError that the user has already been told.
void PigeonTab::rowCheck(forms::CancelEvent& event)
{
    const QString ring = textOf(grid_->columnValue(ColRing));
    // Seven characters reach through the second dash, as the dashes stand at positions 3 and 6:
    // "123-05-0042" gives "123-05-".
    senestePrefix_ = ring.left(7);
    const PigeonRowCheck check = checkPigeonRow(ring, textOf(grid_->columnValue(ColSex)), Clock::today());
    if (!check.ok) {
        event.cancel = true;
        refusalShown_ = true;
        // check.column is used directly as a grid position, so checkPigeonRow has to number its
        // columns as the enum above does.
        grid_->setCol(check.column);
        plain(check.message);
        return;
    }
    grid_->setColumnValue(ColSex, Variant(check.sex));
    grid_->setColumnValue(ColSlagRef, Variant(slagnavn_()));
    // Lnr is the ring's last four characters as a number, without leading zeros: "123-05-0042"
    // gives 42.
    grid_->setColumnValue(ColLnr, Variant(ring.right(4).toInt()));
    dao::Database& db = session().Db;
    try {
        // The agreement counts only for the ring it was given for; if another ring was typed
        // since, the Move is passed over. The delete has to come before the grid's write, because
        // the table's key allows a ring only once. The transaction stays open on return and is
        // ended by rowWritten, gridError or abandonMove.
        if (move_ && move_->ring == ring) {
            moveTx_ = std::make_unique<dao::Transaction>(db);
            lofts::deletePigeon(db, ring);
            return;
        }
        // An unchanged ring is found under this very row, so looking for a holder then would warn
        // about the pigeon being edited.
        if (ring != aktuelRing_) {
            if (const std::optional<QString> holder = ringHolder(db, ring)) {
                // The table's key refuses the write that follows; this warning is its only message.
                refusalShown_ = true;
                msgBox(QStringLiteral("Ringnummer %1 er oprettet hos slag %2 ").arg(ring, *holder), Buttons::OkOnly,
                       Icon::Exclamation, kOwnerTitle);
            }
        }
    } catch (const RuntimeError& e) {
        // The transaction is dropped before the message appears, so the other loft's pigeon is not
        // held half deleted while the user reads.
        moveTx_.reset();
        event.cancel = true;
        refusalShown_ = true;
        showError(e.text());
    }
}

// The commit comes first, so the move is final before anything else can fail. The saved ring then
// becomes the row's known ring, and a second save of the same row is not taken for a change of
// ring.
void PigeonTab::rowWritten()
{
    if (moveTx_) {
        moveTx_->commit();
        moveTx_.reset();
    }
    move_.reset();
    aktuelRing_ = textOf(grid_->columnValue(ColRing));
    CalcAntal();
}

void PigeonTab::gridError(forms::GridErrorEvent& event)
{
    // A failed write of a moved ring leaves both lofts as they were.
    moveTx_.reset();
    // The tab tells errors itself, in the cases below, so the grid's own message is turned off for
    // all of them.
    event.showMessage = false;
    // The flag covers one error: it is cleared here so that the next, unrelated failure is shown
    // again.
    if (refusalShown_) {
        refusalShown_ = false;
        return;
    }
    // A write stopped by one of the handlers is no error of its own and passes without a message.
    if (event.dataError != forms::kCancelledByHandler)
        showError(event.text);
}

// Called for column moves as well; an unchanged row number means the row is still being edited,
// and its agreed move must survive. On a real change the agreement lapses, and the new row's ring
// becomes the one that later edits are compared with. The add row has none, so whatever is typed
// there counts as changed.
void PigeonTab::rowChanged(int lastRow)
{
    if (lastRow == grid_->row())
        return;
    abandonMove();
    aktuelRing_ = grid_->onAddRow() ? QString() : textOf(grid_->cellValue(grid_->row(), ColRing));
}

// Dropping the uncommitted transaction comes with forgetting the agreement, so no delete at the
// other loft can outlive the row it was made for.
void PigeonTab::abandonMove()
{
    moveTx_.reset();
    move_.reset();
}

void PigeonTab::keyDown(forms::KeyDownEvent& event)
{
    // With Shift, Ctrl or Alt held the key is left to the grid. For the keys handled below,
    // event.key is set to 0 to mark them as used before the action runs.
    if (event.modifiers & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier))
        return;
    switch (event.key) {
    case Qt::Key_F4:
        event.key = 0;
        newPigeon();
        break;
    case Qt::Key_F8:
        event.key = 0;
        deletePigeon();
        break;
    case Qt::Key_Escape:
        event.key = 0;
        undo();
        break;
    default:
        break;
    }
}

void PigeonTab::keyPressed(forms::KeyPressEvent& event)
{
    // A dash typed where the ring has its dash is that dash, not a second one: the typing aid
    // may have put it there already.
    QLineEdit* editor = grid_->editor();
    // The order matters: editActive() is tested before `editor` is used. With text selected, the
    // dash replaces the selection and is let through.
    if (event.character != u'-' || grid_->col() != ColRing || !grid_->editActive() || editor->hasSelectedText())
        return;
    const QString text = editor->text();
    const int at = editor->cursorPosition();
    // Example: in "123-" with the cursor at 4, position 3 is the dash, so the typed one is
    // dropped. In "123-05" with the cursor at 3, the cursor steps over the dash instead. A cursor
    // at 0 asks for position -1, which is neither 3 nor 6.
    const auto dashAt = [&](int i) { return (i == 3 || i == 6) && i < text.size() && text[i] == u'-'; };
    if (dashAt(at - 1)) {
        event.character = QChar();
    } else if (dashAt(at)) {
        editor->cursorForward(false);
        event.character = QChar();
    }
}

// Runs at each change of the cell's text and moves on once the cell is full. Sex and marks are
// full at one character; for the ring, ringTypingAid decides and may also ask for a dash.
void PigeonTab::typed()
{
    const QString text = grid_->text();
    const int column = grid_->col();
    bool advance = false;
    if (column == ColRing) {
        const RingTypingAid aid = ringTypingAid(text, skriverPrefix_);
        advance = aid.advance;
        if (aid.appendDash)
            grid_->setText(text + u'-');
    } else if (column == ColSex || (column >= ColFirstMark && column <= ColLastMark)) {
        advance = text.size() == 1;
    }
    // The move is made as a real Enter, so it follows the walk set in the constructor and passes
    // through the same cell checks.
    if (advance)
        forms::SendKeys(QStringLiteral("{Enter}"));
}

// Leaving the grid saves a changed row. While a press of "Slet" or "Fortryd" holds the flag down
// nothing is saved, as the row is about to be discarded.
void PigeonTab::leftGrid()
{
    if (!kontrolAktiv_ || !grid_->dataChanged())
        return;
    (void)grid_->saveRowOrHold();
}

// Goes to the empty last row and puts a ring prefix into its open editor. It returns early
// wherever the grid does not get that far, leaving the row as it stands.
void PigeonTab::newPigeon()
{
    // No new pigeon can be stored: said once for the window, and no row is begun.
    if (forms::tellNothingCanBeStoredFrom(this))
        return;
    try {
        dao::Database& db = session().Db;
        const QDate today = Clock::today();
        const QString current = grid_->row() >= 0 ? textOf(grid_->columnValue(ColRing)) : QString();
        const QString prefix = newPigeonPrefix(current, nytPrefix_, settingsClubNumber(db), today);
        // Kept at once, so the prefix is remembered even if one of the steps below returns early.
        nytPrefix_ = prefix;
        grid_->setFocus();
        // A pending new row is written first, as leaving it would; refused, it stays as it is.
        if (grid_->onAddRow() && grid_->dataChanged() && grid_->saveRow() != forms::RowSave::Stored)
            return;
        // Until the rows are fetched to the end, rowCount() - 1 need not be the add row. The ring
        // test below is the second guard: a last row that already has a ring is a stored pigeon
        // and must not be overwritten.
        source_->fetchAll();
        if (!grid_->setRow(grid_->rowCount() - 1) || !textOf(grid_->columnValue(ColRing)).isEmpty())
            return;
        grid_->setColumnValue(ColSex, Variant(isThisYearsRing(prefix, today) ? "X" : "A"));
        grid_->setCol(ColRing);
        // Raised only around setText, to let typed() tell ringTypingAid that the program is
        // writing and not the user. The catch lowers it too, or later typing would be taken for
        // the prefix.
        skriverPrefix_ = true;
        if (grid_->beginEdit())
            grid_->setText(prefix);
        skriverPrefix_ = false;
    } catch (const RuntimeError&) {
        // "&Ny" ignores errors in any step: the grid stays as far as it got.
        skriverPrefix_ = false;
    }
}

// On the add row this only discards what was typed; otherwise unsaved edits are dropped first and
// the stored pigeon is deleted. The checks are switched on again at the start, since the button's
// press handler had switched them off.
void PigeonTab::deletePigeon()
{
    kontrolAktiv_ = true;
    grid_->setFocus();
    abandonMove();
    if (grid_->onAddRow()) {
        grid_->cancelCellEdit();
        grid_->cancelRowEdit();
        return;
    }
    try {
        grid_->cancelCellEdit();
        grid_->cancelRowEdit();
        // A pigeon another writer deleted is told once, and no other is deleted or made current.
        if (source_->deleteCurrent(grid_))
            CalcAntal();
    } catch (const RuntimeError& e) {
        // The loft gone (or the file read-only) is told once for the window, not as a failed delete.
        if (!forms::tellReadOnlyRefusal(this, e))
            plain(QStringLiteral("Fejl ved sletning af due."));
    }
}

// The agreed move goes before the edits, so undoing also takes back a delete already made at the
// other loft but not committed. The cell's edit is cancelled before the row's, from the inside
// out.
void PigeonTab::undo()
{
    kontrolAktiv_ = true;
    abandonMove();
    grid_->cancelCellEdit();
    grid_->cancelRowEdit();
    grid_->setFocus();
}

// Makes pigeons for a whole range of serial numbers. The checks run from cheap to costly, and
// nothing is stored before the user has confirmed the range.
void PigeonTab::createRange()
{
    auto refuse = [](const char* text) {
        msgBox(QString::fromUtf8(text), Buttons::OkOnly, Icon::Exclamation, QStringLiteral("Fejl"));
    };
    if (lnummer_[0]->text().isEmpty() || lnummer_[1]->text().isEmpty())
        return refuse("Angiv start- og slutnummer for nummerserie.");
    // The boxes admit at most four digits, so the conversion cannot overflow and yields 0 to 9999.
    const int start = lnummer_[0]->text().toInt();
    const int end = lnummer_[1]->text().toInt();
    // Testing the start is enough: an end of 0 with a start of 5 is caught by the next test, as 5
    // > 0.
    if (start == 0)
        return refuse("Løbenummer kan ikke være 0.");
    if (start > end)
        return refuse("Start kan ikke overstige slut.");
    const QString failed = QStringLiteral("Fejl ved oprettelse af duer. Oprettelsen annulleres.\r\n\r\n");
    Session& s = session();
    try {
        // The club number found here is kept in the session, so it stays set even if the user
        // declines the range below.
        s.Foreningsnr = ringRangeClubNumber(s.Db, s.Foreningsnr);
    } catch (const RuntimeError& e) {
        showError(failed + e.text());
        return;
    }
    if (!confirmRingRange(start, end))
        return;
    forms::BusySection busy;
    try {
        // The callback is asked about a ring that another loft holds: Ok answers true, any other
        // button false.
        createRingRange(s.Db, slagnavn_(), s.Foreningsnr, start, end, Clock::today(),
                        [](const QString& ring, const QString& loft) {
                            return msgBox(QStringLiteral("Ringnummer %1 er oprettet hos slag %2.").arg(ring, loft),
                                          Buttons::OkCancel, Icon::Exclamation, QStringLiteral("Fejl"))
                                   == Answer::Ok;
                        });
    } catch (const RuntimeError& e) {
        // A loft that is gone is told as every write of its window tells it: once, nothing made.
        if (e.number() == dao::jet::RecordDeleted) {
            if (!forms::tellRefusedForGood(this, e))
                showError(e.text());
            return;
        }
        showError(failed + e.text());
        return;
    }
    CalcAntal();
    // The numbers are cleared only after success; after a failure they stay in the boxes for
    // another try.
    lnummer_[0]->clear();
    lnummer_[1]->clear();
    // A separate try, because the pigeons exist by now: a failed refresh must not be told with the
    // text that says the creation is cancelled.
    try {
        source_->refresh();
    } catch (const RuntimeError& e) {
        if (!forms::tellDamagedRead(this, e))
            showError(e.text());
    }
}

} // namespace pv::lofts
