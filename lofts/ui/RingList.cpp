/*
 * Shows the ring series in an editable grid and turns them into pigeons on request. Opening
 * settles which year the window works with, then connects the grid to the table and loads the loft
 * names, which serve both the drop-down list and the check of typed names. Edits pass a filter on
 * keys, a check per cell and a check per row; a refusal in the row check is told there, and the
 * grid's error that follows is silenced. The buttons first deal with a row still being typed where
 * their action would disturb it.
 */
#include "lofts/ui/RingList.h"

#include "core/session.h"
#include "lofts/loft_register.h"
#include "lofts/ring_series.h"
#include "lofts/ui/grid_columns.h"
#include "platform/forms/activation_watch.h"
#include "platform/forms/current_record_gate.h"
#include "platform/forms/data_control.h"
#include "platform/forms/data_grid.h"
#include "platform/forms/mdi_frame.h"
#include "platform/forms/read_only_refusal.h"
#include "platform/forms/window_focus.h"
#include "platform/forms/window_helpers.h"
#include "platform/forms/window_registry.h"
#include "platform/interaction/interaction.h"
#include "platform/system/clock.h"
#include "platform/value/conversions.h"
#include "platform/value/errors.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace pv::lofts {

namespace {

// Positions in the column list given to setColumns, to be changed together with it. ColAar is
// hidden and is filled by rowCheck, not by the user.
enum Column { ColSlag = 0, ColFra = 1, ColTil = 2, ColSupplerende = 3, ColAar = 4 };

// The error number showRingList throws when open() returns false.
constexpr int kUnloaded = 364;

// `button` gives the cell a button whose click arrives in dropDown.
forms::GridColumn column(const char* caption, const char* field, bool button = false)
{
    forms::GridColumn c = editableColumn(caption, field);
    c.button = button;
    return c;
}

// Null and Empty both read as an empty string, so an untouched cell and a blanked one are treated
// alike.
QString cellText(const Variant& v)
{
    return v.isNull() || v.isEmpty() ? QString() : CStr(v);
}

void refuse(const QString& message)
{
    msgBox(message, Buttons::OkOnly, Icon::Exclamation, QStringLiteral("Fejl"));
}

} // namespace

RingList::RingList(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("RingList"));
    // The source has no database or query yet; open() supplies them, so the grid has nothing to
    // show until then.
    source_ = new forms::DataControl(this, QStringLiteral("DataSource"));
    source_->setObjectName(QStringLiteral("DataSource"));

    grid_ = new forms::DataGrid(this);
    grid_->setObjectName(QStringLiteral("DBGrid"));
    forms::GridColumn aar = column("År", "År");
    aar.visible = false;
    grid_->setColumns({column("Slag", "SlagRef", true), column("Fra", "Fra"), column("Til", "Til"),
                       column("Supplerende", "Supplerende"), aar});
    grid_->setAllowAddNew(true);
    grid_->setAllowDelete(true);
    grid_->setDataSource(source_);

    lstPopup_ = new QListWidget(this);
    lstPopup_->setObjectName(QStringLiteral("lstPopup"));
    lstPopup_->hide();
    lstPopup_->installEventFilter(this);
    // Qt delivers the list's keys to the list itself but its mouse events to the viewport, so both
    // need the filter.
    lstPopup_->viewport()->installEventFilter(this);

    auto* picStatus = new QWidget(this);
    picStatus->setObjectName(QStringLiteral("picStatus"));
    auto* strip = new QHBoxLayout(picStatus);
    strip->addStretch();
    const struct {
        const char* name;
        const char* text;
        void (RingList::*action)();
    } buttons[] = {{"cmdCreate", "&Opret", &RingList::createSeries},
                   {"cmdNew", "&Ny", &RingList::newRow},
                   {"cmdDelete", "&Slet", &RingList::deleteSeries},
                   {"cmdCreatePigeons", "Opret &Duer", &RingList::createPigeons}};
    for (const auto& b : buttons) {
        auto* button = new QPushButton(QString::fromUtf8(b.text), picStatus);
        button->setObjectName(QString::fromUtf8(b.name));
        button->setFixedWidth(105);
        connect(button, &QPushButton::clicked, this, b.action);
        strip->addWidget(button);
        strip->addStretch();
    }

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(grid_, 1);
    layout->addWidget(picStatus);
    resize(560, 400);

    connect(grid_, &forms::DataGrid::keyPress, this, &RingList::keyPressed);
    connect(grid_, &forms::DataGrid::beforeColUpdate, this, &RingList::cellCheck);
    connect(grid_, &forms::DataGrid::beforeUpdate, this, &RingList::rowCheck);
    connect(grid_, &forms::DataGrid::error, this, &RingList::gridError);
    connect(grid_, &forms::DataGrid::buttonClick, this, &RingList::dropDown);
    // When the window becomes active, its name is put into the session as the current list and the
    // grid takes the keyboard.
    new forms::ActivationWatch(this, [this] {
        session().AktivListe = objectName();
        grid_->setFocus();
    });
}

// Call once, after construction and before the window is shown. False means the user cancelled or
// an error was already told, and the window should then be discarded.
bool RingList::open()
{
    forms::BusySection busy;
    Session& s = session();
    try {
        ringAar_ = ringYear(Clock::today());
        // Series of another year must be settled first. With "25" as this year and "24" found, Yes
        // deletes the other years' series and stays with "25", No continues with "24", and Cancel
        // gives up opening.
        if (const std::optional<QString> other = otherSeriesYear(s.Db, ringAar_)) {
            const Answer answer = msgBox(yearChangeQuestion(*other, ringAar_), Buttons::YesNoCancel, Icon::Question,
                                         QStringLiteral("Årskift"), 2);
            if (answer == Answer::Cancel)
                return false;
            if (answer == Answer::Yes)
                deleteOtherSeriesYears(s.Db, ringAar_);
            else
                ringAar_ = *other;
        }
        // The query sets no condition on the year, so the grid shows whatever the answer above
        // left in the table.
        source_->setRecordSource(QStringLiteral("SELECT * FROM Fodringsserier ORDER BY SlagRef, Fra "));
        source_->setDatabase(s.Db);
        source_->refresh();
        setWindowTitle(QStringLiteral("Fodringserier 20") + ringAar_);
        lofts_ = loftListItems(s.Db);
        // addItems appends, so running open() twice on one window would list the lofts twice.
        lstPopup_->addItems(lofts_);
    } catch (const RuntimeError& e) {
        showError(e.text());
        return false;
    }
    return true;
}

// Filters characters before they reach the cell; an empty QChar swallows the key. The loft column
// takes anything here and is checked in cellCheck.
void RingList::keyPressed(forms::KeyPressEvent& event)
{
    const QChar c = event.character;
    switch (grid_->col()) {
    case ColFra:
    case ColTil:
        // isDigit() also accepts digits of other scripts, so the limit of 127 narrows it to 0 to
        // 9.
        if (!c.isDigit() || c.unicode() > 127)
            event.character = QChar();
        break;
    case ColSupplerende:
        // The mark is held as a capital X, so a small x is raised instead of refused.
        if (c == u'x') {
            event.character = u'X';
        } else if (c == u' ') {
            event.character = QChar();
            // While the cell is being edited its text is in the editor, otherwise in the row. The
            // toggle has to read and write the same place: a space on "X" leaves the cell empty,
            // and on an empty cell it gives "X".
            const bool marked = (grid_->editActive() ? grid_->text() : cellText(grid_->columnValue(ColSupplerende)))
                                == QLatin1String("X");
            const QString toggled = marked ? QString() : QStringLiteral("X");
            if (grid_->editActive())
                grid_->setText(toggled);
            else
                grid_->setColumnValue(ColSupplerende, Variant(toggled));
        } else if (c != u'X') {
            event.character = QChar();
        }
        break;
    default:
        break;
    }
}

// Checks one cell on its own. An empty cell passes, since whether it may stay empty depends on the
// rest of the row and is left to rowCheck. An accepted text is replaced by the value the check
// returns.
void RingList::cellCheck(forms::ColUpdateEvent& event)
{
    const QString text = cellText(event.value);
    if (text.isEmpty())
        return;
    CellCheck check;
    switch (event.column) {
    case ColSlag:
        check = checkLoftCell(text, lofts_);
        break;
    case ColFra:
    case ColTil:
        check = checkSerialCell(text);
        break;
    case ColSupplerende:
        check = checkSupplementCell(text);
        break;
    default:
        return;
    }
    if (!check.ok) {
        event.cancel = true;
        refuse(check.message);
        return;
    }
    event.value = Variant(check.value);
}

// Checks the row as a whole before it is written and completes it. A failure while reading the
// database is turned into a refusal, so the row is not written unchecked.
void RingList::rowCheck(forms::CancelEvent& event)
{
    SeriesRow row;
    // Nr has no column in the grid, so it is read from the record. A new row has no record yet,
    // and the Nulls tell checkSeriesRow and the year test below that it is new.
    const bool stored = !grid_->onAddRow() && source_->hasCurrentRow();
    row.nr = stored ? source_->recordset().value(QStringLiteral("Nr")) : Variant::null();
    row.aar = stored ? source_->recordset().value(QStringLiteral("År")) : Variant::null();
    row.slagRef = cellText(grid_->columnValue(ColSlag));
    row.fra = cellText(grid_->columnValue(ColFra));
    row.til = cellText(grid_->columnValue(ColTil));
    row.supplerende = cellText(grid_->columnValue(ColSupplerende));
    RowCheck check;
    try {
        check = checkSeriesRow(session().Db, row, ringAar_);
    } catch (const RuntimeError& e) {
        check.ok = false;
        check.message = e.text();
    }
    // The serials are shown padded once both passed their own checks.
    if (!check.fra.isEmpty() && check.fra != row.fra)
        grid_->setColumnValue(ColFra, Variant(check.fra));
    if (!check.til.isEmpty() && check.til != row.til)
        grid_->setColumnValue(ColTil, Variant(check.til));
    if (!check.ok) {
        event.cancel = true;
        // Set before the message, for the grid's error that the cancelled write brings with it;
        // gridError clears it.
        fejlVist_ = true;
        // A negative column means the refusal concerns no single cell, and the cursor stays where
        // it is.
        if (check.column >= 0)
            grid_->setCol(check.column);
        refuse(check.message);
        return;
    }
    // Only a row without a year gets the window's year; a stored row keeps its own, even if that
    // differs.
    if (row.aar.isNull())
        grid_->setColumnValue(ColAar, Variant(ringAar_));
    // Empty cells are stored as Null.
    for (int c : {ColSlag, ColFra, ColTil, ColSupplerende}) {
        const Variant v = grid_->columnValue(c);
        if (v.isText() && v.rawText().isEmpty())
            grid_->setColumnValue(c, Variant::null());
    }
}

// Only the error that follows a refusal of rowCheck is silenced, and only once. Others keep the
// grid's own message.
void RingList::gridError(forms::GridErrorEvent& event)
{
    if (!fejlVist_)
        return;
    fejlVist_ = false;
    event.showMessage = false;
    grid_->setFocus();
}

void RingList::dropDown(int column)
{
    if (column != ColSlag)
        return;
    // The selection and the current item are both cleared, so a loft chosen for an earlier row
    // cannot be taken by pressing Enter when this cell matches none.
    lstPopup_->clearSelection();
    lstPopup_->setCurrentItem(nullptr);
    // A name being typed counts before the stored one, so the list opens at what the user sees in
    // the cell.
    const QString current = grid_->editActive() ? grid_->text() : cellText(grid_->columnValue(ColSlag));
    for (int i = 0; i < lstPopup_->count(); ++i) {
        if (loftNameOfItem(lstPopup_->item(i)->text()) == current) {
            lstPopup_->setCurrentRow(i);
            break;
        }
    }
    forms::ShowDropDownList(lstPopup_, grid_, 0, 0);
}

// Puts the selected loft's name into the cell. With nothing selected the value is an empty string,
// which blanks the cell and is stored as Null by rowCheck.
void RingList::takeFromList()
{
    QListWidgetItem* item = lstPopup_->currentItem();
    const QString text = item && item->isSelected() ? item->text() : QString();
    const QString value = text.contains(QStringLiteral(" - ")) ? loftNameOfItem(text) : text;
    // The open editor is closed without keeping its text before the value is set, so a half-typed
    // name does not stand in the way of the chosen one.
    if (grid_->editActive())
        grid_->cancelCellEdit();
    grid_->setColumnValue(ColSlag, Variant(value));
    closeList();
}

void RingList::closeList()
{
    lstPopup_->hide();
    grid_->setFocus();
}

// Returning true keeps the event from the list. Both Enter keys take the choice and Escape closes
// without one; other keys go on to the list, so its arrow keys still work.
bool RingList::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == lstPopup_) {
        if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter) {
                takeFromList();
                return true;
            }
            if (key == Qt::Key_Escape) {
                closeList();
                return true;
            }
        } else if (event->type() == QEvent::FocusOut && lstPopup_->isVisible()) {
            closeList();
        }
    } else if (watched == lstPopup_->viewport() && event->type() == QEvent::MouseButtonRelease
               && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        // Acting on the release lets the list handle the press first, which makes the clicked item
        // the selected one that takeFromList reads.
        takeFromList();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void RingList::createSeries()
{
    forms::BusySection busy;
    try {
        // A waiting row goes through its check first: refused, it was told where it is typed
        // and nothing is made, so the refresh below never meets it.
        if (grid_->saveRowOrHold() != forms::RowSave::Stored)
            return;
        // The new series are written straight to the database, so the grid shows them only after
        // the refresh.
        createEmptySeries(session().Db, ringAar_);
        source_->refresh();
    } catch (const RuntimeError& e) {
        // A file that stores nothing is told once for the window, as at its first key.
        if (!forms::tellReadOnlyRefusal(this, e))
            showError(e.text());
    }
}

void RingList::newRow()
{
    try {
        grid_->setFocus();
        // A row that cannot be stored keeps the cursor, so its text is not lost by moving on.
        if (grid_->saveRow() != forms::RowSave::Stored)
            return;
        // All rows have to be fetched before rowCount() - 1 is sure to be the add row at the end.
        source_->fetchAll();
        grid_->setRow(grid_->rowCount() - 1);
    } catch (const RuntimeError& e) {
        showError(e.text());
    }
}

// Three cases are told apart: an untouched add row means nothing is chosen, a started new row is
// merely dropped, and a stored series is deleted. The last two are asked about first.
void RingList::deleteSeries()
{
    if (grid_->onAddRow() && !grid_->dataChanged()) {
        refuse(QStringLiteral("Vælg den fodringserie, der ønskes slettet."));
        grid_->setFocus();
        return;
    }
    // A series another writer deleted is told once; nothing is asked about it.
    try {
        if (!forms::currentRecordStored(source_, grid_)) {
            grid_->setFocus();
            return;
        }
    } catch (const RuntimeError& e) {
        showError(e.text());
        return;
    }
    const Answer answer = msgBox(QStringLiteral("Ønsker du at slette den aktuelt valgte fodringserie?"), Buttons::YesNo,
                                 Icon::Question, QStringLiteral("Slet"));
    // The focus returns to the grid before the answer is looked at, so it lands there after No as
    // well.
    grid_->setFocus();
    if (answer != Answer::Yes)
        return;
    if (grid_->onAddRow()) {
        // A new row not yet saved is dropped; nothing is deleted.
        grid_->cancelRowEdit();
        return;
    }
    try {
        // Unsaved changes are dropped first, so the row is not pending an update when its record
        // is deleted.
        grid_->cancelRowEdit();
        source_->deleteCurrent(grid_);
    } catch (const RuntimeError&) {
        refuse(QStringLiteral("Fejl ved sletning af fodringserie."));
    }
}

// Works from the series in the database, not from the grid's cells, so text still being typed in a
// row plays no part.
void RingList::createPigeons()
{
    forms::BusySection busy;
    try {
        dao::Database& db = session().Db;
        createPigeonsFromSeries(db, ringAar_, clubNumberThreeDigits(db));
    } catch (const RuntimeError& e) {
        if (!forms::tellReadOnlyRefusal(this, e))
            showError(e.text());
    }
}

// Keeps the window to one instance: an open one is brought to the front with its year and edits as
// they are.
void showRingList()
{
    if (QWidget* open = forms::findForm(QStringLiteral("RingList"))) {
        forms::bringToFront(open);
        return;
    }
    auto* window = new RingList;
    if (!window->open()) {
        // The window was never shown, so it is deleted directly. The exception then tells the
        // caller that no window came up, also when the user simply chose Cancel.
        delete window;
        throw RuntimeError(kUnloaded, QStringLiteral("Objektet er fjernet fra hukommelsen."));
    }
    forms::showChildWindow(window);
}

} // namespace pv::lofts
