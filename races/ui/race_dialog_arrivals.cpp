// The race dialog's arrivals tab: the loft box and the grid of the loft's entries in which the
// arrivals are typed, each row recomputed at once, and the print of the race result.
#include "races/ui/KapflyvningerDialog.h"

#include "calculation/flight_time_db.h"
#include "core/fejltekst.h"
#include "core/session.h"
#include "platform/forms/data_control.h"
#include "platform/forms/data_grid.h"
#include "platform/forms/tab_widget.h"
#include "platform/forms/window_helpers.h"
#include "platform/interaction/interaction.h"
#include "platform/value/conversions.h"
#include "platform/value/errors.h"
#include "printing/print_form_request.h"
#include "races/arrivals.h"
#include "races/race_texts.h"
#include "races/ui/Uroplysn.h"
#include "races/ui/grid_columns.h"
#include "races/ui/loft_box.h"

#include <QApplication>
#include <QComboBox>
#include <QFocusEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace pv::races {

namespace {

// Columns of the arrivals grid.
enum ArrivalColumn {
    // The numbers are positions in the list given to setColumns in buildArrivalsTab, hidden
    // columns included: Ring nummer is 0, Sportsdue 1, Tid 2, and HjemKomst comes to 9 after six
    // hidden ones. Adding, removing or moving a column there means renumbering here, or values are
    // read from and written to the wrong fields.
    ColRing = 0,
    ColTid = 2,
    ColHjemkomst = 9,
    ColDoegn = 10,
    ColUr = 11,
    ColSpeed = 12,
    ColPlacering = 13,
    ColSlagRef = 16,
    ColKorrigeret = 18,
    ColResManAendret = 20
};

// Null, Empty and a text of no characters count as blank; the number 0 and a text of spaces do
// not.
bool blank(const Variant& v)
{
    return v.isNull() || v.isEmpty() || (v.isText() && v.rawText().isEmpty());
}

// Tests for blank first, so a Null cell becomes an empty text and is not passed to CStr.
QString text(const Variant& v)
{
    return blank(v) ? QString() : CStr(v);
}

} // namespace

QWidget* KapflyvningerDialog::buildArrivalsTab()
{
    auto* tab = new QWidget;
    DB_Slag = new QComboBox(tab);
    DB_Slag->setObjectName(QStringLiteral("DB_Slag"));
    DB_Slag->setEditable(true);
    DB_Slag->setInsertPolicy(QComboBox::NoInsert);
    DBGrid3 = new forms::DataGrid(tab);
    DBGrid3->setObjectName(QStringLiteral("DBGrid3"));
    DBGrid3->setDataSource(R3_deltagere);
    DBGrid3->setAllowAddNew(false);
    DBGrid3->setAllowDelete(false);
    // Hidden columns still belong to the row: Tid, SlagRef and ResManÆndret are read or written
    // through columnValue and setColumnValue, so they cannot be dropped for not being shown.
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
    cmdPrintRes = new QPushButton(QStringLiteral("Udskriv"), tab);
    cmdPrintRes->setObjectName(QStringLiteral("cmdPrintRes"));
    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("Vælg slag:"), tab));
    top->addWidget(DB_Slag, 1);
    top->addWidget(cmdPrintRes);
    auto* layout = new QVBoxLayout(tab);
    layout->addLayout(top);
    layout->addWidget(DBGrid3, 1);
    return tab;
}

void KapflyvningerDialog::connectArrivalsTab()
{
    // textEdited fires for the user's typing but not for setEditText, so the completion done in
    // arrivalLoftChanged does not call it again.
    connect(DB_Slag->lineEdit(), &QLineEdit::textEdited, this, [this] { arrivalLoftChanged(); });
    connect(DB_Slag, qOverload<int>(&QComboBox::activated), this, [this] { arrivalLoftChanged(); });
    DB_Slag->installEventFilter(this);
    connect(DBGrid3, &forms::DataGrid::change, this, &KapflyvningerDialog::arrivalCellChanged);
    connect(DBGrid3, &forms::DataGrid::keyDown, this, &KapflyvningerDialog::arrivalGridKey);
    // A typed cell is checked before it is taken over and the row recomputed after; beforeUpdate
    // then completes the row as a whole before it is saved.
    connect(DBGrid3, &forms::DataGrid::beforeColUpdate, this, &KapflyvningerDialog::checkArrivalCell);
    connect(DBGrid3, &forms::DataGrid::afterColUpdate, this, [this] { recomputeArrivalRow(); });
    connect(DBGrid3, &forms::DataGrid::beforeUpdate, this, &KapflyvningerDialog::completeArrivalRow);
    connect(DBGrid3, &forms::DataGrid::beforeDelete, this, [](forms::CancelEvent& e) { e.cancel = true; });
    connect(DBGrid3, &forms::DataGrid::error, this, [](forms::GridErrorEvent& e) { e.showMessage = false; });
    // The clock dialog opens in the middle of a cell or row update and takes the focus from the
    // grid. Saving at that moment would start a second update inside the first, so the row is left
    // alone while that dialog is the active window.
    connect(DBGrid3, &forms::DataGrid::lostFocus, this, [this] {
        if (QWidget* active = QApplication::activeWindow(); active && active->objectName() == QLatin1String("Uroplysn"))
            return;
        // A row that could not be saved keeps the keyboard, so the user stays with the edit that
        // needs attention.
        if (DBGrid3->dataChanged() && !DBGrid3->saveRow())
            DBGrid3->setFocus();
    });
    connect(cmdPrintRes, &QPushButton::clicked, this, [this] {
        try {
            // Pending edits are saved before the print form opens; if saving throws, the error is
            // shown and no form opens.
            savePendingEdits();
            printing::openPrintForm(printing::PrintFormRequest::raceResult(CurrentRecord.toInt()));
        } catch (const RuntimeError& e) {
            showError(e.text());
        }
    });
}

// Completion comes first so that GetSlag sees the whole item, not just the three typed characters.
// While the text yields no loft, or another tab is shown, the grid keeps its rows.
void KapflyvningerDialog::arrivalLoftChanged()
{
    completeLoftText(DB_Slag);
    const QString slag = GetSlag(DB_Slag->currentText());
    if (slag.isEmpty() || SSTab1->currentIndex() != 3)
        return;
    try {
        R3_deltagere->setRecordSource(
            QStringLiteral("SELECT * FROM [Deltagere] Where [KapflyvningREF] = ? And [SlagRef] = ? ORDER BY [Lnr] "),
            {Variant(CurrentRecord.toInt()), Variant(slag)});
        R3_deltagere->refresh();
    } catch (const RuntimeError&) {
    }
}

void KapflyvningerDialog::arrivalLoftLeft()
{
    leaveLoftBox(DB_Slag, [this] { arrivalLoftChanged(); });
}

// Reacts to each change of the cell being typed and sends the key that leaves it once the text is
// complete. Changes made while arrivalGridKey is at work are ignored, so its moves do not send
// further keys.
void KapflyvningerDialog::arrivalCellChanged()
{
    if (GridKeyBusy || !DBGrid3->editActive())
        return;
    const QString t = DBGrid3->text();
    switch (DBGrid3->col()) {
    case ColHjemkomst: {
        // Six digits get their colons, 143025 becoming 14:30:25. That change brings a second call,
        // where the text has eight characters with colons at positions 2 and 5, and Down is sent.
        const bool six = t.size() == 6 && std::all_of(t.begin(), t.end(), [](QChar c) { return c.isDigit(); });
        if (six) {
            DBGrid3->setText(t.left(2) + QLatin1Char(':') + t.mid(2, 2) + QLatin1Char(':') + t.right(2));
            return; // the new text is a change of its own
        }
        // The key arrives after this change is done, as a typed one would.
        if (t.size() == 8 && t[2] == QLatin1Char(':') && t[5] == QLatin1Char(':'))
            forms::SendKeys(QStringLiteral("{Down}"));
        break;
    }
    case ColUr:
        // Two characters complete a clock number. The Enter sent goes through arrivalGridKey,
        // which moves on from column 11 to 12; in the Døgn column a single character does the
        // same, from 10 to 11.
        if (t.size() == 2)
            forms::SendKeys(QStringLiteral("{Enter}"));
        break;
    case ColDoegn:
        if (t.size() == 1)
            forms::SendKeys(QStringLiteral("{Enter}"));
        break;
    default:
        break;
    }
}

// Makes a plain Enter walk the row: from 0 to 9, on through 10 and 11 to 12, then to 18. Enter
// there saves the row, returns to column 0 and sends Down for the next one. If the save fails, the
// cell stays where it is.
void KapflyvningerDialog::arrivalGridKey(forms::KeyDownEvent& event)
{
    if ((event.key != Qt::Key_Return && event.key != Qt::Key_Enter)
        || (event.modifiers & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier)))
        return;
    event.key = 0;
    GridKeyBusy = true;
    try {
        const int c = DBGrid3->col();
        if (c == ColRing) {
            DBGrid3->setCol(ColHjemkomst);
        } else if (c <= ColUr) {
            DBGrid3->setCol(c + 1);
        } else if (c == ColSpeed) {
            DBGrid3->setCol(ColKorrigeret);
        } else if (DBGrid3->saveRow()) {
            DBGrid3->setCol(ColRing);
            forms::SendKeysNumLock(QStringLiteral("{Down}"));
        }
        // Waiting events are run while GridKeyBusy is still set, so cell changes they bring are
        // ignored by arrivalCellChanged.
        QApplication::processEvents();
    } catch (const RuntimeError&) {
    }
    // Reached after a RuntimeError as well; a flag left set would stop arrivalCellChanged from
    // reacting to typing.
    GridKeyBusy = false;
}

// True means a clock row exists for this loft, number and week, found or just stored. On false the
// callers cancel their update. The outcome is taken from UroplysnGemt, not from the result of
// exec.
bool KapflyvningerDialog::clockReady(const QString& slag, const QString& urNr)
{
    if (clockExists(session().Db, slag, urNr, CurrentWeek))
        return true;
    // A clock without its information is asked for on the spot, for the week shown.
    Uroplysn dialog(slag, urNr, CurrentWeek, this);
    dialog.exec();
    if (!session().UroplysnGemt)
        return false;
    refreshClockGrid();
    return true;
}

void KapflyvningerDialog::refreshClockGrid()
{
    // An empty record source means the clock rows have not been loaded yet, so there is nothing to
    // renew. Otherwise the same query is bound again to the current week.
    if (R_Uroplysninger->recordSource().isEmpty())
        return;
    try {
        R_Uroplysninger->setRecordSource(R_Uroplysninger->recordSource(), {CurrentWeek});
        R_Uroplysninger->refresh();
    } catch (const RuntimeError&) {
    }
}

// Checks the three typed columns before the grid takes the value; other columns, and an emptied
// clock number, pass untouched. Setting event.cancel refuses the value.
void KapflyvningerDialog::checkArrivalCell(forms::ColUpdateEvent& event)
{
    const int c = event.column;
    const QString t = text(event.value);
    CellCheck check{t, std::nullopt};
    try {
        if (c == ColHjemkomst) {
            check = checkArrival(t);
        } else if (c == ColDoegn) {
            check = checkArrivalDay(t);
        } else if (c == ColUr && !t.isEmpty()) {
            check = checkClockNumberForm(t);
            // The form is checked first, so the clock dialog opens only for a well-formed number.
            // If no clock is stored there, the cell is refused without a further message.
            if (!check.refusal && !clockReady(text(DBGrid3->columnValue(ColSlagRef)), t)) {
                event.cancel = true;
                return;
            }
        } else {
            return;
        }
    } catch (const RuntimeError&) {
        check.refusal = c == ColDoegn ? QStringLiteral("Døgnangivelse forkert.") : QStringLiteral("Ur-nr forkert udfyldt.");
    }
    if (check.refusal) {
        msgBox(*check.refusal);
        event.cancel = true;
        return;
    }
    // The checked text may be a normalised form of the typed one; it is handed back only when it
    // differs.
    if (check.text != t)
        event.value = Variant(check.text);
}

// Computes the flight from the row's cells and the race's release texts, and writes the results
// into Tid, the speed and the corrected arrival, columns the user cannot edit. The result code is
// ignored after a cell update; completeArrivalRow treats a value above 0 as an error to show.
std::int16_t KapflyvningerDialog::recomputeArrivalRow()
{
    const calc::FlyvetidInput in = arrivalInput(
        DBGrid3->columnValue(ColSlagRef), txtStation->text(), CurrentWeek, DBGrid3->columnValue(ColUr),
        Slipdato->text(), SlipTid->text(), DBGrid3->columnValue(ColDoegn), DBGrid3->columnValue(ColHjemkomst));
    const calc::FlyvetidOutput out = calc::BeregnFlyvetid(session().Db, in);
    DBGrid3->setColumnValue(ColTid, out.tid);
    DBGrid3->setColumnValue(ColSpeed, out.meterPrMin);
    DBGrid3->setColumnValue(ColKorrigeret, calc::korrigeretHjemkomstValue(out.korrigeretHjemkomst));
    if (out.result == calc::flyvetid::NoRelease || out.result == calc::flyvetid::BeforeRelease)
        QApplication::processEvents();
    return out.result;
}

// Last step before the row is saved. A missing clock or a RuntimeError cancels the save, while a
// result above 0 is shown without cancelling. Rows without a clock number skip the calculation but
// still get the steps below.
void KapflyvningerDialog::completeArrivalRow(forms::CancelEvent& event)
{
    try {
        const QString urNr = text(DBGrid3->columnValue(ColUr));
        if (!urNr.isEmpty()) {
            if (!clockReady(text(DBGrid3->columnValue(ColSlagRef)), urNr)) {
                event.cancel = true;
                return;
            }
            if (recomputeArrivalRow() > 0) {
                showError(FejlTekst());
                DBGrid3->setFocus();
            }
        }
    } catch (const RuntimeError& e) {
        showError(e.text());
        event.cancel = true;
        return;
    }
    // Emptied cells hold a text of no characters; they are turned into Null so that the fields are
    // stored without a value.
    for (int c = 0; c < DBGrid3->columnCount(); ++c) {
        const Variant v = DBGrid3->columnValue(c);
        if (v.isText() && v.rawText().isEmpty())
            DBGrid3->setColumnValue(c, Variant::null());
    }
    // Set for each row that gets this far, with or without a clock number; a cancelled row has
    // returned before it.
    DBGrid3->setColumnValue(ColResManAendret, Variant(true));
}

} // namespace pv::races
