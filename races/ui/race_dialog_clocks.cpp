// The race dialog's clocks tab: the loft list that registers a loft's next clock, the default
// boxes of new clocks, the week's clock grid with its checks and recomputation, and its buttons.
#include "races/ui/KapflyvningerDialog.h"

#include "core/session.h"
#include "platform/forms/data_control.h"
#include "platform/forms/data_grid.h"
#include "platform/forms/data_list.h"
#include "platform/forms/leave_check.h"
#include "platform/forms/window_helpers.h"
#include "platform/value/conversions.h"
#include "platform/value/errors.h"
#include "platform/value/format.h"
#include "printing/print_form_request.h"
#include "races/clocks.h"
#include "races/race_texts.h"
#include "races/ui/grid_columns.h"

#include <QApplication>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace pv::races {

namespace {

// Columns of the clock grid.
enum ClockColumn {
    // These values are positions in the column list that buildClocksTab gives DBGrid2, so
    // inserting or moving a column there means changing this order too. The handlers also compare
    // positions: clockGridKey steps right while the column is below ColUdviser.
    ColKey = 0,
    ColSlag,
    ColUr,
    ColStartDato,
    ColStartTid,
    ColKontrolDato,
    ColKontrolTid,
    ColUdviser,
    ColFejlgangOk,
    ColFejlgangSek
};

// This predicate and the next one choose the parser for a cell. A column that neither accepts,
// such as the clock number, passes the typing help and the cell check untouched.
bool isDateColumn(int c)
{
    return c == ColStartDato || c == ColKontrolDato;
}

// Udviser counts as a time, as it is typed and checked in the same form as the start and control
// times.
bool isTimeColumn(int c)
{
    return c == ColStartTid || c == ColKontrolTid || c == ColUdviser;
}

// A date or time cell as text: a stored date or time in the form its check leaves, a typed text
// as it stands.
QString cellText(const Variant& v, bool date)
{
    // Null and empty both become an empty string, which checkClockCell lets pass and checkClockRow
    // treats as a field not filled in.
    if (v.isNull() || v.isEmpty())
        return {};
    // A date variant can hold a day or a time of day, so the caller's flag decides which of the
    // two is shown.
    if (v.isDate())
        return FormatS(v, date ? QStringLiteral("dd\\-mm\\-yy") : QStringLiteral("hh:nn:ss"));
    return CStr(v);
}

// Divides before it takes the remainder: 3725 gives 3725 / 3600 = 1, 3725 / 60 % 60 = 2 and 3725 %
// 60 = 5, so "01:02:05". Hours do not wrap at a day: 90000 becomes "25:00:00".
QString timeText(int seconds)
{
    return QStringLiteral("%1:%2:%3")
        .arg(seconds / 3600, 2, 10, QLatin1Char('0'))
        .arg(seconds / 60 % 60, 2, 10, QLatin1Char('0'))
        .arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

// The loft name of a SlagId text: what follows its first " - ", the whole text without one.
QString loftNameOfSlagId(const QString& slagId)
{
    // The 3 is the length of the separator. Later separators stay in the name: "104 - Nord - Syd"
    // gives "Nord - Syd".
    const qsizetype at = slagId.indexOf(QStringLiteral(" - "));
    return at < 0 ? slagId : slagId.mid(at + 3);
}

} // namespace

// Creates and lays out the widgets without connecting them. connectClocksTab uses the pointers set
// here, so it has to run afterwards.
QWidget* KapflyvningerDialog::buildClocksTab()
{
    auto* tab = new QWidget;
    auto* frame = new QGroupBox(QStringLiteral("Emner "), tab);
    DBList2 = new forms::DataList(frame);
    DBList2->setObjectName(QStringLiteral("DBList2"));
    // The shown field and the bound field differ: registerClock parses the shown Slag text, while
    // typeLoftNumber selects a row by its Navn value.
    DBList2->setListField(QStringLiteral("Slag"));
    DBList2->setBoundColumn(QStringLiteral("Navn"));
    DBList2->setRowSource(R2_Slag);
    // The length of 8 passed for the four boxes fits both dd-mm-yy and hh:nn:ss.
    auto box = [frame](const char* name, int length) {
        auto* b = new QLineEdit(frame);
        b->setObjectName(QString::fromUtf8(name));
        b->setMaxLength(length);
        return b;
    };
    Startdato = box("Startdato", 8);
    Starttid = box("Starttid", 8);
    Kontroldato = box("Kontroldato", 8);
    Kontroltid = box("Kontroltid", 8);
    cmdOpretUre = new QPushButton(QStringLiteral("Opret ure"), frame);
    cmdOpretUre->setObjectName(QStringLiteral("cmdOpretUre"));
    cmdSletUr = new QPushButton(QStringLiteral("Slet"), frame);
    cmdSletUr->setObjectName(QStringLiteral("cmdSletUr"));
    cmdPrintUropl = new QPushButton(QStringLiteral("Udskriv"), frame);
    cmdPrintUropl->setObjectName(QStringLiteral("cmdPrintUropl"));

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

    DBGrid2 = new forms::DataGrid(tab);
    DBGrid2->setObjectName(QStringLiteral("DBGrid2"));
    DBGrid2->setDataSource(R_Uroplysninger);
    // New rows come from registerClock and createClocks instead of a blank last row. Deleting in
    // the grid is allowed, but passes guardClockDelete first.
    DBGrid2->setAllowAddNew(false);
    DBGrid2->setAllowDelete(true);
    // The last two columns have no heading, yet must stay in the list: checkClockRow writes its
    // result into them through the grid, so that it is saved with the row.
    DBGrid2->setColumns({gridColumn("", "RecordCounter", "", false), gridColumn("Slag", "SlagId"),
                         gridColumn("Ur nr", "Ur nr"), gridColumn("Start dato", "Start dato", "dd-mm-yy"),
                         gridColumn("Start tid", "Start tid", "hh:nn:ss"),
                         gridColumn("Kontrol dato", "Kontrol dato", "dd-mm-yy"),
                         gridColumn("Kontrol tid", "Kontrol tid", "hh:nn:ss"),
                         gridColumn("Udviser", "Udvisen", "hh:nn:ss"), gridColumn("", "Fejlgang_OK", "", false),
                         gridColumn("", "Fejlgang/sek", "", false)});
    // The frame and the grid share what the window grows.
    auto* layout = new QVBoxLayout(tab);
    layout->addWidget(frame, 1);
    layout->addWidget(DBGrid2, 1);
    return tab;
}

void KapflyvningerDialog::connectClocksTab()
{
    connect(DBList2, &QAbstractItemView::doubleClicked, this, [this] { registerClock(); });
    // Digits typed on an earlier visit would otherwise be put in front of the next loft number.
    connect(DBList2, &forms::DataList::gotFocus, this, [this] { TastetKodenr.clear(); });
    connect(DBList2, &forms::DataList::keyPress, this,
            [this](forms::KeyPressEvent& e) { typeLoftNumber(DBList2, e); });
    for (QLineEdit* b : {Startdato, Kontroldato, Starttid, Kontroltid}) {
        const bool date = b == Startdato || b == Kontroldato;
        // Qt emits textEdited for the user's typing and not for setText, so the correction below
        // does not call this handler again.
        connect(b, &QLineEdit::textEdited, this, [this, b, date] {
            const TypedText typed = date ? clockDateTyping(b->text()) : clockTimeTyping(b->text());
            // Compared first because setText puts the cursor at the end, which would disturb
            // typing in the middle of a text that needs no correction.
            if (typed.text != b->text())
                b->setText(typed.text);
            if (typed.moveOn)
                moveOn(b);
        });
        forms::SetLeaveCheck(b, [this, b] { return defaultBoxLeft(b); });
    }
    connect(DBGrid2, &forms::DataGrid::change, this, &KapflyvningerDialog::clockCellChanged);
    // An edit passes these handlers in turn: checkClockCell for the cell, checkClockRow for the
    // row before it is written, and clockRowWritten for the recomputation. The last one relies on
    // the loft and clock number that the row check stored in clockRowSlag_ and clockRowUr_.
    connect(DBGrid2, &forms::DataGrid::beforeColUpdate, this, &KapflyvningerDialog::checkClockCell);
    connect(DBGrid2, &forms::DataGrid::beforeUpdate, this, &KapflyvningerDialog::checkClockRow);
    connect(DBGrid2, &forms::DataGrid::afterUpdate, this, &KapflyvningerDialog::clockRowWritten);
    connect(DBGrid2, &forms::DataGrid::beforeDelete, this, &KapflyvningerDialog::guardClockDelete);
    // Serves deletions made by the grid itself; deleteClock runs its own statement and refreshes
    // on its own.
    connect(DBGrid2, &forms::DataGrid::afterDelete, this, [this] {
        if (DBGrid2->hasFocus())
            R_Uroplysninger->refresh();
    });
    connect(DBGrid2, &forms::DataGrid::keyDown, this, &KapflyvningerDialog::clockGridKey);
    connect(DBGrid2, &forms::DataGrid::error, this, [](forms::GridErrorEvent& e) {
        // A refusal of the grid's own handlers has said why already.
        if (e.dataError == forms::kCancelledByHandler)
            e.showMessage = false;
    });
    connect(DBGrid2, &forms::DataGrid::lostFocus, this, [this] {
        // The clock-information dialog takes the focus while the row waits for it.
        if (QWidget* active = QApplication::activeWindow(); active && active->objectName() == QLatin1String("Uroplysn"))
            return;
        // Leaving the grid writes a pending row. If the row check refuses it, the focus returns so
        // that the unsaved row is not left behind.
        if (DBGrid2->dataChanged() && !DBGrid2->saveRow())
            DBGrid2->setFocus();
    });
    connect(cmdOpretUre, &QPushButton::clicked, this, &KapflyvningerDialog::createClocks);
    connect(cmdSletUr, &QPushButton::clicked, this, [this] { deleteClock(false); });
    connect(cmdPrintUropl, &QPushButton::clicked, this, &KapflyvningerDialog::printClocks);
}

int KapflyvningerDialog::weekNumber() const
{
    // A null CurrentWeek becomes week 0 instead of reaching the number conversion.
    return CLng(Nz(CurrentWeek, Variant(0)));
}

// Returns the refusal for the leave check to use, or nothing when the box may be left. An empty
// box may be left here; createClocks demands the four values later, while registerClock accepts
// empty ones.
std::optional<Message> KapflyvningerDialog::defaultBoxLeft(QLineEdit* b)
{
    if (b->text().isEmpty())
        return std::nullopt;
    // The two date boxes differ in the kind of date they are checked as; the remaining two boxes
    // fall through to the time check.
    const ClockCheck check = b == Startdato     ? checkClockDate(b->text(), weekNumber(), ClockDate::Start)
                             : b == Kontroldato ? checkClockDate(b->text(), weekNumber(), ClockDate::Control)
                                                : checkClockTime(b->text());
    // The text from the check replaces the typed one even when it is refused, so the user corrects
    // the form that was judged.
    b->setText(check.text);
    if (!check.refusal)
        return std::nullopt;
    Message m;
    m.text = *check.refusal;
    return m;
}

// Finds a loft while its number is being typed: after 1, 0 and 4 the searches are for 1, 10 and
// 104, and the selection follows each hit. The digits gather in TastetKodenr until Escape or a new
// visit to the list clears them.
void KapflyvningerDialog::typeLoftNumber(forms::DataList* list, forms::KeyPressEvent& event)
{
    const QChar c = event.character;
    if (c == QChar(27)) {
        TastetKodenr.clear();
        return;
    }
    // Other characters go on to the list and leave the digits gathered so far as they are.
    if (c < QLatin1Char('0') || c > QLatin1Char('9'))
        return;
    TastetKodenr += c;
    // Blanking the character marks the digit as used, so that it is not handled a second time as
    // ordinary list input.
    event.character = QChar();
    forms::DataControl* rows = list->rowSource();
    if (!rows || !rows->hasRecordset())
        return;
    dao::Recordset& rs = rows->recordset();
    // toInt drops leading zeros, so "007" searches for 7, and gives 0 for a number too large for
    // an int. Without a match the earlier selection stays.
    rs.findFirst(QStringLiteral("Kodenr = ?"), {Variant(TastetKodenr.toInt())});
    if (!rs.noMatch())
        list->setBoundText(rs.value(list->boundColumn()));
}

// Registers the next clock of the chosen loft for the current week, then places the cursor where
// typing should go on. Failures are reported before the focus moves to the grid.
void KapflyvningerDialog::registerClock()
{
    const QString listText = DBList2->text();
    const QString slag = GetSlag(listText);
    // A double-click without a loft registers nothing.
    if (slag.isEmpty())
        return;
    Session& s = session();
    const int week = weekNumber();
    QString urNr;
    try {
        // No next number means that nothing is registered and no message is shown from here.
        const std::optional<QString> next = nextClockNumber(s.Db, slag, week);
        if (!next)
            return;
        urNr = *next;
        // The default boxes are passed as they stand, empty ones included, so the new row can have
        // gaps that the cursor search below looks for.
        addClock(s.Db, slag, urNr, week,
                 {Startdato->text(), Starttid->text(), Kontroldato->text(), Kontroltid->text()});
        R_Uroplysninger->refresh();
    } catch (const dao::DaoError& e) {
        // A duplicate key gets a message of its own; other database errors share the general one.
        msgBox(e.number() == dao::jet::DuplicateKey ? QStringLiteral("Ur nummer %1 er tilmeldt !").arg(listText)
                                                    : QStringLiteral("Fejl med tilmelding af ur."));
        return;
    } catch (const RuntimeError&) {
        msgBox(QStringLiteral("Fejl med tilmelding af ur."));
        return;
    }
    DBGrid2->setFocus();
    // The number was asked for by loft and week, so both are part of the search for the new row.
    if (!R_Uroplysninger->findFirst(QStringLiteral("[Ur nr] = ? AND [UgeRef] = ? AND [Slag] = ?"),
                                    {Variant(urNr), Variant(week), Variant(slag)}))
        return;
    // The cursor waits in the first shown empty cell of the new row, which stays edited so that
    // the row check and the recomputation run when it is written.
    const int row = DBGrid2->row();
    for (int c = 0; c < DBGrid2->columnCount(); ++c) {
        if (!DBGrid2->columnVisible(c))
            continue;
        const Variant v = DBGrid2->cellValue(row, c);
        // An unfilled cell can be null, an empty variant or a text of no length; testing for just
        // one of them would miss the others.
        if (v.isNull() || v.isEmpty() || (v.isText() && v.rawText().isEmpty())) {
            DBGrid2->setCol(c);
            break;
        }
    }
    // Writing the clock number back to its own column changes no value, but marks the row as
    // edited.
    DBGrid2->setColumnValue(ColUr, DBGrid2->columnValue(ColUr));
}

// Corrects a date or time cell while it is typed. It stands back while clockGridKey is moving the
// cursor, so that change events from the move are not taken for typing.
void KapflyvningerDialog::clockCellChanged()
{
    const int c = DBGrid2->col();
    if (GridKeyBusy || !DBGrid2->editActive() || (!isDateColumn(c) && !isTimeColumn(c)))
        return;
    const QString text = DBGrid2->text();
    const TypedText typed = isDateColumn(c) ? clockDateTyping(text) : clockTimeTyping(text);
    // Since setText raises the change event again, the typing functions must return their own
    // result unchanged; otherwise this handler would keep calling itself.
    if (typed.text != text) {
        DBGrid2->setText(typed.text); // a change too: handled again for the whole text
        return;
    }
    // The sent Enter arrives at clockGridKey, which goes one column right or, from Udviser, saves
    // the row.
    if (typed.moveOn)
        forms::SendKeysNumLock(QStringLiteral("{Enter}"));
}

void KapflyvningerDialog::checkClockCell(forms::ColUpdateEvent& event)
{
    const int c = event.column;
    if (!isDateColumn(c) && !isTimeColumn(c))
        return;
    // Stored dates and typed texts are brought to one text form, so that the same check serves
    // both.
    const QString text = cellText(event.value, isDateColumn(c));
    // An empty cell may be left, so the user can move about in an unfinished row; checkClockRow
    // refuses the gap when the row is to be written.
    if (text.isEmpty())
        return;
    const ClockCheck check = c == ColStartDato     ? checkClockDate(text, weekNumber(), ClockDate::Start)
                             : c == ColKontrolDato ? checkClockDate(text, weekNumber(), ClockDate::Control)
                                                   : checkClockTime(text);
    event.value = Variant(check.text);
    if (check.refusal) {
        msgBox(*check.refusal);
        event.cancel = true;
    }
}

// Last check before a row is written: it demands the five fields, computes the deviation, lets it
// be accepted and puts the results into the same row, so that they are stored by the same write.
void KapflyvningerDialog::checkClockRow(forms::CancelEvent& event)
{
    auto text = [this](int c) { return cellText(DBGrid2->columnValue(c), isDateColumn(c)); };
    auto refuse = [&](const QString& message) {
        msgBox(message);
        event.cancel = true;
        DBGrid2->setFocus();
    };
    // Runs before the conversions below, so these are not given an empty text. The first gap ends
    // the check, so several gaps give one message.
    for (int c : {ColStartDato, ColStartTid, ColKontrolDato, ColKontrolTid, ColUdviser}) {
        if (text(c).isEmpty())
            return refuse(QStringLiteral("FEJL - Alle felter skal være udfyldt."));
    }
    ClockReading reading{clockDay(text(ColStartDato)), clockSeconds(text(ColStartTid)), clockDay(text(ColKontrolDato)),
                         clockSeconds(text(ColKontrolTid)), clockSeconds(text(ColUdviser))};
    const Deviation deviation = clockDeviation(reading, ClockForm::Grid);
    if (deviation.refused)
        return refuse(clockOrderMessage(ClockForm::Grid));
    // The computed reading can differ from the typed one. It is written back so that the stored
    // cell agrees with the rate worked out from it.
    if (deviation.udviser != reading.udviser)
        DBGrid2->setColumnValue(ColUdviser, Variant(timeText(deviation.udviser)));
    // There are three outcomes: no value cancels the write, while true and false both let it go on
    // and are stored as the flag.
    const std::optional<bool> accepted = acceptDeviation(deviation, ClockForm::Grid);
    DBGrid2->setFocus();
    if (!accepted) {
        event.cancel = true;
        return;
    }
    DBGrid2->setColumnValue(ColFejlgangOk, Variant(*accepted));
    DBGrid2->setColumnValue(ColFejlgangSek, Variant(deviation.rate));
    // Kept for clockRowWritten, which needs the bare loft name: "104 - Nord" is remembered as
    // "Nord".
    clockRowSlag_ = loftNameOfSlagId(CStr(Nz(DBGrid2->columnValue(ColSlag), Variant(""))));
    clockRowUr_ = CStr(Nz(DBGrid2->columnValue(ColUr), Variant("")));
}

// Runs after the write, so that the recomputation can use the stored row. If it reports failure,
// the focus returns to the grid.
void KapflyvningerDialog::clockRowWritten()
{
    forms::BusySection busy;
    if (!recomputeClock(session().Db, weekNumber(), clockRowSlag_, clockRowUr_))
        DBGrid2->setFocus();
}

// Shared by the grid's own delete and by deleteClock. A lookup that fails cancels as well, since
// it leaves open whether arrivals depend on the clock.
void KapflyvningerDialog::guardClockDelete(forms::CancelEvent& event)
{
    if (!R_Uroplysninger->hasCurrentRow())
        return;
    dao::Recordset& rs = R_Uroplysninger->recordset();
    try {
        if (clockHasArrivals(session().Db, weekNumber(), CStr(Nz(rs.value(QStringLiteral("Slag")), Variant(""))),
                             CStr(Nz(rs.value(QStringLiteral("Ur nr")), Variant(""))))) {
            showError(QStringLiteral("Der er registreret hjemkomster på dette ur. Uret kan ikke slettes."));
            event.cancel = true;
        }
    } catch (const RuntimeError& e) {
        showError(e.text());
        event.cancel = true;
    }
}

// Deletes the current clock for F8 (byKey true) and for the button (byKey false). Only the key
// keeps the cursor near its old place.
void KapflyvningerDialog::deleteClock(bool byKey)
{
    if (!R_Uroplysninger->hasCurrentRow())
        return;
    // Read before the delete, because the refresh can move the current row.
    const int visible = DBGrid2->visibleRow();
    // Every way of deleting a clock checks for its arrivals first.
    forms::CancelEvent guard;
    guardClockDelete(guard);
    if (guard.cancel)
        return;
    try {
        const Variant key = R_Uroplysninger->recordset().value(QStringLiteral("RecordCounter"));
        // dbFailOnError makes a failed delete raise an error, which the handler below shows,
        // instead of passing unnoticed.
        session().Db.execute(QStringLiteral("DELETE FROM Uroplysninger WHERE RecordCounter = ?"), dao::dbFailOnError,
                             {key});
        R_Uroplysninger->refresh();
        // The limit matters when the last row goes: with position 4 and four rows left, qMin(4, 3)
        // selects row 3.
        if (byKey && DBGrid2->rowCount() > 0)
            DBGrid2->setRow(qMin(visible, DBGrid2->rowCount() - 1));
    } catch (const RuntimeError& e) {
        showError(e.text());
    }
    DBGrid2->setFocus();
}

void KapflyvningerDialog::clockGridKey(forms::KeyDownEvent& event)
{
    if (event.key == Qt::Key_F8) {
        event.key = 0;
        deleteClock(true);
        return;
    }
    if ((event.key != Qt::Key_Return && event.key != Qt::Key_Enter) || (event.modifiers & Qt::ShiftModifier))
        return;
    // A zero key marks Enter as handled, so that the grid does not add a move of its own.
    event.key = 0;
    GridKeyBusy = true;
    // The destructor clears the flag on each way out, including a refused save; a flag left set
    // would switch off the typing help in clockCellChanged.
    struct Clear {
        bool& flag;
        ~Clear() { flag = false; }
    } clear{GridKeyBusy};
    if (DBGrid2->col() < ColUdviser) {
        DBGrid2->setCol(DBGrid2->col() + 1);
        return;
    }
    // A refused row keeps the cursor where it is, so the user can correct it before going on.
    if (!DBGrid2->saveRow())
        return;
    DBGrid2->setCol(ColSlag);
    forms::SendKeysNumLock(QStringLiteral("{Down}"));
    // Lets the sent Down take effect while GridKeyBusy is still set, so the move to the next row
    // is not treated as typing.
    QApplication::processEvents();
}

void KapflyvningerDialog::createClocks()
{
    const struct {
        QLineEdit* box;
        const char* message;
    } required[] = {{Startdato, "Angiv startdato."}, {Starttid, "Angiv starttid."},
                    {Kontroldato, "Angiv kontroldato."}, {Kontroltid, "Angiv kontroltid."}};
    // Checked in the order of the table; the first empty box gives the message and takes the
    // focus, and nothing is created.
    for (const auto& r : required) {
        if (r.box->text().isEmpty()) {
            showError(QString::fromUtf8(r.message));
            r.box->setFocus();
            return;
        }
    }
    // The error text outlives the busy section, so the message is shown after that section has
    // ended.
    QString error;
    {
        forms::BusySection busy;
        try {
            // The namespace is needed: inside the class, the plain name would find this method
            // instead of the free function.
            races::createClocks(session().Db, weekNumber(),
                                {Startdato->text(), Starttid->text(), Kontroldato->text(), Kontroltid->text()});
            R_Uroplysninger->refresh();
        } catch (const RuntimeError& e) {
            error = e.text();
        }
    }
    if (!error.isEmpty())
        showError(error);
}

void KapflyvningerDialog::printClocks()
{
    try {
        // Pending edits are saved first, so that the printout can include what was just typed.
        savePendingEdits();
        printing::openPrintForm(printing::PrintFormRequest::raceClocks(CurrentWeek));
    } catch (const RuntimeError& e) {
        showError(e.text());
    }
}

} // namespace pv::races
