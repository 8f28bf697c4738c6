// The race dialog's entries tab: the loft box, the loft's pigeons that may still be entered, the
// counts, entering by "Anmeld", by double click and by serial, and the entries grid with its
// column locks, cell rules and quotas; and the sport-pigeon review.
#include "races/ui/KapflyvningerDialog.h"

#include "core/session.h"
#include "core/window_kinds.h"
#include "lofts/ring_chooser.h"
#include "platform/forms/data_control.h"
#include "platform/forms/data_grid.h"
#include "platform/forms/tab_widget.h"
#include "platform/forms/window_helpers.h"
#include "platform/interaction/interaction.h"
#include "platform/shell/registry.h"
#include "platform/shell/windows.h"
#include "platform/value/conversions.h"
#include "platform/value/errors.h"
#include "printing/print_form_request.h"
#include "races/entries.h"
#include "races/race_texts.h"
#include "races/ui/grid_columns.h"
#include "races/ui/loft_box.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace pv::races {

namespace {

// Positions in the column list that buildEntriesTab gives DBGrid1; the gaps at 1 and 13 are
// columns that the handlers do not address by number. Several handlers test ranges, such as
// ColSekA to ColGrpB or ColPulje to ColZone, so the order within these groups matters as well as
// the numbers.
enum EntryColumn {
    ColRing = 0,
    ColSport = 2,
    ColSekA = 3,
    ColSekB = 4,
    ColGrpA = 5,
    ColGrpB = 6,
    ColPulje = 7,
    ColElite = 8,
    ColZone = 9,
    ColDM = 10,
    ColMark = 11,
    ColForening = 12,
    ColChanged = 14
};

// Null and empty values give an empty string without reaching CStr, so callers can test for
// emptiness alone.
QString text(const Variant& v)
{
    return v.isNull() || v.isEmpty() ? QString() : CStr(v);
}

// The counts are shown and not typed: the box is locked, and CalcAntal fills it.
QLineEdit* countBox(QWidget* parent, const char* name)
{
    auto* b = new QLineEdit(parent);
    b->setObjectName(QString::fromUtf8(name));
    forms::lockBox(b);
    return b;
}

} // namespace

// Creates and lays out the widgets; connectEntriesTab connects them afterwards through the
// pointers set here.
QWidget* KapflyvningerDialog::buildEntriesTab()
{
    auto* tab = new QWidget;
    auto* frame = new QGroupBox(QStringLiteral("Emner "), tab);
    DBCombo1 = new QComboBox(frame);
    DBCombo1->setObjectName(QStringLiteral("DBCombo1"));
    DBCombo1->setEditable(true);
    // A typed loft text must not become a new entry in the list of lofts.
    DBCombo1->setInsertPolicy(QComboBox::NoInsert);
    DBList1 = new QListWidget(frame);
    DBList1->setObjectName(QStringLiteral("DBList1"));
    // Several pigeons can be marked at once, which enterSelected enters together.
    DBList1->setSelectionMode(QAbstractItemView::ExtendedSelection);
    chkAnmUnger = new QCheckBox(QStringLiteral("Vis unger"), frame);
    chkAnmUnger->setObjectName(QStringLiteral("chkAnmUnger"));
    chkAnmUnger->setChecked(true);
    chkAnmGamle = new QCheckBox(QStringLiteral("Vis gamle"), frame);
    chkAnmGamle->setObjectName(QStringLiteral("chkAnmGamle"));
    chkAnmGamle->setChecked(true);
    TastLnr = new QLineEdit(frame);
    TastLnr->setObjectName(QStringLiteral("TastLnr"));
    auto button = [frame](const char* name, const char* caption) {
        auto* b = new QPushButton(QString::fromUtf8(caption), frame);
        b->setObjectName(QString::fromUtf8(name));
        return b;
    };
    btnTilmeld = button("btnTilmeld", "Anmeld");
    btnSlag = button("btnSlag", "Vis slag");
    cmdSletAnmeldelse = button("cmdSletAnmeldelse", "Slet");
    cmdPrintAnmeld = button("cmdPrintAnmeld", "Udskriv");
    // CalcAntal fills the boxes by the same indexes: row 0 is the whole race and row 1 the chosen
    // loft, with the columns in the order of the headings below.
    const char* names[2][3] = {{"txtAntalIaltA", "txtAntalIaltU", "txtAntalIaltX"},
                               {"txtAntalForSlagA", "txtAntalForSlagU", "txtAntalForSlagX"}};
    auto* counts = new QGridLayout;
    counts->addWidget(new QLabel(QStringLiteral("Han"), frame), 0, 1);
    counts->addWidget(new QLabel(QStringLiteral("Hun"), frame), 0, 2);
    counts->addWidget(new QLabel(QStringLiteral("Unger"), frame), 0, 3);
    counts->addWidget(new QLabel(QStringLiteral("Antal duer ialt"), frame), 1, 0);
    counts->addWidget(new QLabel(QStringLiteral("Antal duer for slag"), frame), 2, 0);
    for (int r = 0; r < 2; ++r)
        for (int c = 0; c < 3; ++c) {
            countBoxes[r][c] = countBox(frame, names[r][c]);
            counts->addWidget(countBoxes[r][c], r + 1, c + 1);
        }
    auto* left = new QFormLayout;
    left->addRow(QStringLiteral("Slag:"), DBCombo1);
    left->addRow(QStringLiteral("Aktive duer :"), DBList1);
    auto* filters = new QHBoxLayout;
    filters->addWidget(chkAnmUnger);
    filters->addWidget(chkAnmGamle);
    left->addRow(filters);
    left->addRow(QStringLiteral("Indtast løbenummer:"), TastLnr);
    auto* right = new QVBoxLayout;
    right->addLayout(counts);
    right->addStretch();
    auto* upper = new QHBoxLayout(frame);
    upper->addLayout(left, 1);
    upper->addLayout(right);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(new QLabel(QStringLiteral("Anmeldte duer :"), tab));
    buttons->addStretch();
    for (QPushButton* b : {btnTilmeld, btnSlag, cmdSletAnmeldelse, cmdPrintAnmeld})
        buttons->addWidget(b);

    DBGrid1 = new forms::DataGrid(tab);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->setDataSource(R1_deltagere);
    // Rows are added by entering pigeons, which checks the limit and the refusals; a blank row in
    // the grid would pass these by.
    DBGrid1->setAllowAddNew(false);
    DBGrid1->setAllowDelete(true);
    // KapflyvningREF takes position 13 though no handler addresses it; taking it out would shift
    // the changed mark away from ColChanged.
    DBGrid1->setColumns({gridColumn("Ring Nr.", "Ring nummer", "", true, true), gridColumn("Køn", "Køn", "", true, true),
                         gridColumn("Sport", "Sportsdue"), gridColumn("Sek. A", "Sektion A"),
                         gridColumn("Sek. B", "Sektion B"), gridColumn("Grp. A", "Gruppe A"),
                         gridColumn("Grp. B", "Gruppe B"), gridColumn("Pulje", "Pulje"), gridColumn("Elite", "Elite"),
                         gridColumn("Zone", "Z_spil"), gridColumn("DM", "R_spil"), gridColumn("Markering", "DueMarkering"),
                         gridColumn("Forening", "Forening"), gridColumn("KapflyvningREF", "KapflyvningREF", "", false),
                         gridColumn("Ændret", "RgnManÆndret", "", false)});
    // The frame and the grid share what the window grows.
    auto* layout = new QVBoxLayout(tab);
    layout->addWidget(frame, 1);
    layout->addLayout(buttons);
    layout->addWidget(DBGrid1, 1);
    return tab;
}

void KapflyvningerDialog::connectEntriesTab()
{
    // Typing and picking from the list raise different signals, so both are led to the same
    // method. Completing the text in code does not raise textEdited, so it does not start the
    // handler again.
    connect(DBCombo1->lineEdit(), &QLineEdit::textEdited, this, [this] { entryLoftChanged(); });
    connect(DBCombo1, qOverload<int>(&QComboBox::activated), this, [this] { entryLoftChanged(); });
    DBCombo1->installEventFilter(this);
    TastLnr->installEventFilter(this);
    for (QCheckBox* filter : {chkAnmUnger, chkAnmGamle})
        connect(filter, &QCheckBox::clicked, this, [this] { UpdateDueList(); });
    connect(btnTilmeld, &QPushButton::clicked, this, &KapflyvningerDialog::enterSelected);
    connect(DBList1, &QListWidget::itemDoubleClicked, this, [this] { enterDoubleClicked(); });
    connect(btnSlag, &QPushButton::clicked, this, &KapflyvningerDialog::showLoft);
    connect(cmdSletAnmeldelse, &QPushButton::clicked, this, [this] {
        if (!R1_deltagere->hasCurrentRow())
            return;
        DBGrid1->setFocus();
        // As the grid's own delete: the pigeon returns to the list and the counts follow.
        DBGrid1->deleteRow();
    });
    connect(cmdPrintAnmeld, &QPushButton::clicked, this, [this] {
        try {
            // Saves pending edits before the print form opens, so that the form can find them in
            // the stored entries.
            savePendingEdits();
            const QString loft = DBCombo1->currentText();
            printing::openPrintForm(printing::PrintFormRequest::raceEntries(
                CurrentRecord.toInt(), Variant(GetSlagKode(loft).toInt()), GetSlag(loft)));
        } catch (const RuntimeError& e) {
            showError(e.text());
        }
    });
    connect(DBGrid1, &forms::DataGrid::beforeColUpdate, this, &KapflyvningerDialog::checkEntryCell);
    connect(DBGrid1, &forms::DataGrid::afterColUpdate, this, &KapflyvningerDialog::entryCellStored);
    // Prepares a changed row for writing: cells emptied in the grid are stored as null instead of
    // as a text of no length, and the row is marked as changed.
    connect(DBGrid1, &forms::DataGrid::beforeUpdate, this, [this](forms::CancelEvent&) {
        for (int c = 0; c < DBGrid1->columnCount(); ++c) {
            const Variant v = DBGrid1->columnValue(c);
            if (v.isText() && v.rawText().isEmpty())
                DBGrid1->setColumnValue(c, Variant::null());
        }
        DBGrid1->setColumnValue(ColChanged, Variant(true));
    });
    // A set DeltagereChanged makes the next ChkSportsduer look at the loft again; without it that
    // review returns at once.
    connect(DBGrid1, &forms::DataGrid::afterUpdate, this, [this] { DeltagereChanged = true; });
    // The deleted pigeon can be entered again, so the list is read afresh, and the counts that the
    // limit check uses are renewed.
    connect(DBGrid1, &forms::DataGrid::afterDelete, this, [this] {
        UpdateDueList();
        DeltagereChanged = true;
        CalcAntal();
    });
    connect(DBGrid1, &forms::DataGrid::keyDown, this, &KapflyvningerDialog::entryGridKey);
    connect(DBGrid1, &forms::DataGrid::keyPress, this, [this](forms::KeyPressEvent& e) {
        // A new key press permits one more automatic move down; entryCellChanged sets the flag
        // again when it sends that move.
        Grid1ChangeDone = false;
        // Characters up to the blank, such as the control codes of Enter and Backspace, are left
        // alone. Only the Forening column is put in capitals.
        if (DBGrid1->col() == ColForening && e.character > QLatin1Char(' '))
            e.character = e.character.toUpper();
    });
    connect(DBGrid1, &forms::DataGrid::change, this, &KapflyvningerDialog::entryCellChanged);
    connect(DBGrid1, &forms::DataGrid::rowColChange, this, [this](int, int lastCol) {
        const int c = DBGrid1->col();
        // Does nothing for a move within the same column, for the columns outside the range from
        // ColSport to ColMark, or for an open column.
        if (c == lastCol || c < ColSport || c > ColMark || !DBGrid1->columnLocked(c))
            return;
        // A locked column is crossed in the direction of the move.
        DBGrid1->setCol(c > lastCol ? c + 1 : c - 1);
    });
    connect(DBGrid1, &forms::DataGrid::error, this, [](forms::GridErrorEvent& e) {
        if (e.dataError == forms::kCancelledByHandler)
            e.showMessage = false;
    });
    connect(DBGrid1, &forms::DataGrid::lostFocus, this, [this] {
        // An edit can be pending in the data control or in the grid, so both are asked before the
        // save is skipped.
        if (R1_deltagere->editMode() == 0 && !DBGrid1->dataChanged())
            return;
        // If the row cannot be saved, the focus returns to the grid, so that the edit is not left
        // behind unseen.
        if (!DBGrid1->saveRow())
            DBGrid1->setFocus();
    });
}

QString KapflyvningerDialog::entryLoft() const
{
    return GetSlag(DBCombo1->currentText());
}

// Collects the header from the boxes on screen and not from the stored race, so locks and limits
// follow edits that are not yet saved. A check box in its partial state counts as off.
RaceHeader KapflyvningerDialog::raceHeader() const
{
    return RaceHeader{Regi->text(),
                      LMU->text(),
                      Farvekode->currentText(),
                      KLP->checkState() == Qt::Checked,
                      KLE->checkState() == Qt::Checked,
                      KLZ->checkState() == Qt::Checked,
                      MaxAntDuer->text(),
                      MaxAntSport->text(),
                      MaxAntDM->text(),
                      MaxAntMark->text()};
}

// Counts the race and the chosen loft again. Besides filling the boxes it sets AntalForSlag, which
// the three ways of entering compare with the maximum, so it has to run after a change of loft or
// entries.
void KapflyvningerDialog::CalcAntal()
{
    const EntryCounts c = countEntries(session().Db, CurrentRecord.toInt(), entryLoft());
    const int values[2][3] = {{c.raceA, c.raceU, c.raceX}, {c.loftA, c.loftU, c.loftX}};
    for (int r = 0; r < 2; ++r)
        for (int k = 0; k < 3; ++k)
            countBoxes[r][k]->setText(QString::number(values[r][k]));
    AntalForSlag = c.loft;
}

// Applies the locks computed from the current header to both places they concern: the header boxes
// with their labels, and the game columns of the entries grid.
void KapflyvningerDialog::CheckRegi()
{
    Session& s = session();
    const EntryLocks locks = entryLocks(s.Db, raceHeader());
    for (QWidget* w : std::initializer_list<QWidget*>{Text3, GebyrSlag, MaxAntDuer, MaxAntSport, LMU, KLP, KLE, KLZ, KLR,
                                                      Slagspil}) {
        // A race without a race kind must get one before its entries tab opens, so its box
        // stays open until it has one.
        const bool enabled = locks.headerEnabled || (w == LMU && LMU->text().trimmed().isEmpty());
        w->setEnabled(enabled);
        // A box may have no label, so the pointer is tested before use.
        if (QWidget* label = labelOf(w))
            label->setEnabled(enabled);
    }
    // These two boxes are disabled here whatever the locks say.
    for (QWidget* w : std::initializer_list<QWidget*>{MaxAntMark, MaxAntDM}) {
        w->setEnabled(false);
        if (QWidget* label = labelOf(w))
            label->setEnabled(false);
    }
    // Pairs each lock with its grid column. A locked column refers to the rowColChange handler,
    // which carries the cursor across it.
    const struct {
        int column;
        bool locked;
    } columns[] = {{ColSekA, locks.sekA},   {ColSekB, locks.sekB},   {ColGrpA, locks.grpA}, {ColGrpB, locks.grpB},
                   {ColPulje, locks.pulje}, {ColElite, locks.elite}, {ColZone, locks.zone}, {ColSport, locks.sport},
                   {ColDM, locks.dm},       {ColMark, locks.mark}};
    for (const auto& c : columns)
        DBGrid1->setColumnLocked(c.column, c.locked);
}

// Reads the loft's available pigeons from the database again and restores the place in the list.
// Use it when pigeons may have come back or a filter has changed; UpdDueList is the way that
// removes known rings without a query.
void KapflyvningerDialog::UpdateDueList()
{
    // The text is copied before clear, which deletes the item it comes from.
    const QString remembered = DBList1->currentItem() ? DBList1->currentItem()->text() : QString();
    DBList1->clear();
    const QString slag = entryLoft();
    // Without a loft the list stays empty.
    if (slag.isEmpty())
        return;
    const QStringList rings = availablePigeons(session().Db, slag, weekNumber(), Farvekode->currentText(),
                                               chkAnmUnger->isChecked(), chkAnmGamle->isChecked());
    DBList1->addItems(rings);
    // Chooses the first ring that is equal to or follows the remembered text. With "A1" and "A3"
    // read and "A2" remembered, "A3" is chosen; with nothing remembered it is the first ring.
    int chosen = -1;
    for (int i = 0; i < rings.size(); ++i)
        if (rings[i] >= remembered) {
            chosen = i;
            break;
        }
    // When no ring follows, the last one is taken. For an empty list this gives -1, and nothing is
    // selected.
    if (chosen < 0)
        chosen = static_cast<int>(rings.size()) - 1;
    if (chosen >= 0) {
        DBList1->setCurrentRow(chosen);
        DBList1->item(chosen)->setSelected(true);
    }
}

// Takes entered rings out of the list without a query, then selects the pigeon that comes next, so
// that entering can go on from there. The rings arrive as one text, separated by character 27.
void KapflyvningerDialog::UpdDueList(const QString& rings)
{
    // Copied as text because the current item may be among those deleted below.
    const QString remembered = DBList1->currentItem() ? DBList1->currentItem()->text() : QString();
    // The text from storeEntries starts with a separator; skipping empty parts keeps that from
    // becoming an empty ring.
    for (const QString& ring : rings.split(QChar(27), Qt::SkipEmptyParts)) {
        const QList<QListWidgetItem*> found = DBList1->findItems(ring, Qt::MatchExactly);
        // Deleting the item also takes it out of the list widget.
        if (!found.isEmpty())
            delete found.first();
    }
    DBList1->clearSelection();
    // The place is found by the last four characters, not by the whole ring as in UpdateDueList.
    // After a ring ending in 0123 is removed, the first one ending in 0123 or higher, say 0130, is
    // selected.
    const QString serial = remembered.right(4);
    int chosen = -1;
    for (int i = 0; i < DBList1->count(); ++i)
        if (DBList1->item(i)->text().right(4) >= serial) {
            chosen = i;
            break;
        }
    // Past the highest serial the last pigeon is taken; with an empty list the result is -1 and no
    // row is selected.
    if (chosen < 0)
        chosen = DBList1->count() - 1;
    if (chosen >= 0) {
        DBList1->setCurrentRow(chosen);
        DBList1->item(chosen)->setSelected(true);
    }
}

// Follows a new loft text: it completes the text, then loads the grid and the pigeon list, then
// the counts. It runs while the user types, and errors in either part end that part without a
// message.
void KapflyvningerDialog::entryLoftChanged()
{
    completeLoftText(DBCombo1);
    try {
        // The grid and the list are loaded just for a recognised loft while the tab at index 1 is
        // shown; the counts below are renewed in any case.
        if (!entryLoft().isEmpty() && SSTab1->currentIndex() == 1) {
            R1_deltagere->setRecordSource(
                QStringLiteral("SELECT * FROM [Deltagere] Where [KapflyvningREF] = ? And [SlagRef] = ? ORDER BY [Lnr] "),
                {Variant(CurrentRecord.toInt()), Variant(entryLoft())});
            R1_deltagere->refresh();
            UpdateDueList();
            if (DBList1->count() > 0) {
                // UpdateDueList has tried to keep the place from the former loft; a new loft
                // starts at its first pigeon instead.
                DBList1->clearSelection();
                DBList1->setCurrentRow(0);
                DBList1->item(0)->setSelected(true);
            }
        }
    } catch (const RuntimeError&) {
    }
    // A separate try, so that a failure in loading the grid does not keep the counts from being
    // renewed.
    try {
        CalcAntal();
    } catch (const RuntimeError&) {
    }
}

void KapflyvningerDialog::entryLoftLeft()
{
    // The handler is passed along so that a text changed on leaving can be followed in the same
    // way as a typed one.
    leaveLoftBox(DBCombo1, [this] { entryLoftChanged(); });
}

// Brings the window up to date after enter has succeeded; the entries themselves are already
// stored by then. Calling it after a refusal would remove pigeons from the list that were not
// entered.
void KapflyvningerDialog::storeEntries(const QString& slag, const QStringList& rings)
{
    // Entered: the entries changed, the counts, the grid and the list follow.
    DeltagereChanged = true;
    CalcAntal();
    R1_deltagere->refresh();
    // Puts the separator in front of each ring, the form that UpdDueList splits again.
    QString entered;
    for (const QString& ring : rings)
        entered += QChar(27) + ring;
    UpdDueList(entered);
    // Looks for the last ring entered, so that the grid ends up at the newest entry.
    if (!rings.isEmpty() && R1_deltagere->findFirst(QStringLiteral("[Ring nummer] = ?"), {Variant(rings.last())}))
        DBGrid1->setRow(DBGrid1->row());
    (void)slag;
}

// Returns nothing when the pigeons were entered and a text when they were refused. A database
// failure comes as an exception instead, so callers have three outcomes to handle.
std::optional<QString> KapflyvningerDialog::enter(const QString& slag, const QStringList& rings)
{
    return enterPigeons(session().Db, {CurrentRecord.toInt(), weekNumber(), LMU->text()}, slag, rings);
}

// Enters the marked pigeons as one group: the limit is checked for the whole selection, and the
// group is passed to enter in a single call.
void KapflyvningerDialog::enterSelected()
{
    // The processEvents call below can deliver another click while this one is still being
    // handled; the flag makes that click return at once.
    if (TilmeldBusy)
        return;
    TilmeldBusy = true;
    struct Clear {
        bool& flag;
        ~Clear() { flag = false; }
    } clear{TilmeldBusy};
    // The rings are gathered as texts first, because storeEntries deletes list items.
    QStringList rings;
    for (int i = 0; i < DBList1->count(); ++i)
        if (DBList1->item(i)->isSelected())
            rings << DBList1->item(i)->text();
    if (rings.isEmpty()) {
        msgBox(QStringLiteral("Der er ikke valgt nogen aktive duer."));
        return;
    }
    // The size of the selection is given along with the loft's present count. With 18 entered and
    // 3 marked, the limit is judged for the three together, so the group is not entered in part.
    if (const std::optional<QString> refusal = limitRefusal(MaxAntDuer->text(), static_cast<int>(AntalForSlag),
                                                            static_cast<int>(rings.size()))) {
        showError(*refusal);
        return;
    }
    const QString slag = entryLoft();
    // The refusal and the error are kept until the busy section has ended, and the messages are
    // shown after it.
    std::optional<QString> refused;
    QString error;
    {
        forms::BusySection busy;
        try {
            refused = enter(slag, rings);
            if (!refused)
                storeEntries(slag, rings);
            QApplication::processEvents();
        } catch (const RuntimeError& e) {
            error = e.text();
        }
    }
    if (refused) {
        // A stale list offered a pigeon entered meanwhile: nothing of the click is stored, and
        // the list and counts are read afresh.
        msgBox(*refused);
        CalcAntal();
        UpdateDueList();
    } else if (!error.isEmpty()) {
        showError(error);
    }
}

// Enters the one current pigeon, whatever else is marked in the list. Otherwise it takes the same
// steps as enterSelected, with a busy flag of its own.
void KapflyvningerDialog::enterDoubleClicked()
{
    if (DblClickBusy)
        return;
    DblClickBusy = true;
    struct Clear {
        bool& flag;
        ~Clear() { flag = false; }
    } clear{DblClickBusy};
    QListWidgetItem* current = DBList1->currentItem();
    // The list can be empty after the last pigeon was entered; then there is no current item to
    // read.
    if (!current || current->text().isEmpty()) {
        showError(QStringLiteral("Ikke flere aktive duer."));
        return;
    }
    if (const std::optional<QString> refusal = limitRefusal(MaxAntDuer->text(), static_cast<int>(AntalForSlag), 1)) {
        showError(*refusal);
        return;
    }
    // A copy is needed: storeEntries deletes this item, and the pointer must not be used after
    // that.
    const QString ring = current->text();
    std::optional<QString> refused;
    QString error;
    {
        forms::BusySection busy;
        try {
            refused = enter(entryLoft(), {ring});
            if (!refused)
                storeEntries(entryLoft(), {ring});
            QApplication::processEvents();
        } catch (const RuntimeError& e) {
            error = e.text();
        }
    }
    if (refused)
        msgBox(*refused);
    else if (!error.isEmpty())
        showError(error);
}

// Enters a pigeon by the four characters typed in TastLnr: check the limit, search for candidates,
// let the user choose if there are several, then enter the chosen ring for the loft that its
// candidate names.
void KapflyvningerDialog::enterSerial()
{
    const QString serial = TastLnr->text();
    // A text of any other length starts no search; the focus just goes on to the next control, so
    // an empty box can be passed.
    if (serial.size() != 4) {
        focusNextChild();
        return;
    }
    // Checked before the search, so the user is not asked to choose a ring that the limit would
    // then refuse.
    if (const std::optional<QString> refusal = limitRefusal(MaxAntDuer->text(), static_cast<int>(AntalForSlag), 1)) {
        showError(*refusal);
        return;
    }
    Session& s = session();
    QList<SerialCandidate> candidates;
    try {
        forms::BusySection busy;
        candidates = serialCandidates(s.Db, entryLoft(), serial, weekNumber(), Regi->text(), Farvekode->currentText());
    } catch (const RuntimeError& e) {
        // A failed search is no "no candidate": it says why and keeps the text.
        showError(e.text());
        return;
    }
    if (candidates.isEmpty()) {
        msgBox(QStringLiteral("Løbenummer %1 er allerede afsendt eller er ikke oprettet").arg(serial), Buttons::OkOnly,
               Icon::Exclamation, QStringLiteral("Ringnummer ikke oprettet"));
        return;
    }
    SerialCandidate chosen = candidates.first();
    // Different rings can share the same serial, so the user chooses among them. A single
    // candidate is taken without asking.
    if (candidates.size() > 1) {
        QStringList rings;
        for (const SerialCandidate& c : candidates)
            rings << c.ring;
        const Variant answer = shell::registry().host<lofts::RingNumberChooser>().choose(rings);
        // Closing the chooser without an answer enters nothing and leaves the typed serial in
        // place.
        if (answer.isNull() || answer.isEmpty())
            return;
        // The rings were added in the order of the candidates, so the position found here is also
        // the candidate's position.
        const qsizetype at = rings.indexOf(CStr(answer));
        if (at < 0) {
            showError(QStringLiteral("Fejl ved databasesøgning."));
            return;
        }
        chosen = candidates[at];
    }
    std::optional<QString> refused;
    QString error;
    {
        forms::BusySection busy;
        try {
            // The race is checked first, so that a pigeon already in this race gets its own
            // message instead of the text that enter would return.
            if (enteredInRace(s.Db, CurrentRecord.toInt(), chosen.ring)) {
                refused = QStringLiteral("Ringnummer %1 er allerede afsendt.").arg(serial);
            } else if (const std::optional<QString> duplicate = enter(chosen.slag, {chosen.ring})) {
                error = *duplicate;
            } else {
                // Passes the candidate's own loft, which need not be read from the loft box.
                storeEntries(chosen.slag, {chosen.ring});
                // Cleared after a successful entry, which makes the box ready for the next serial.
                TastLnr->clear();
            }
        } catch (const RuntimeError& e) {
            error = e.text();
        }
    }
    if (refused)
        msgBox(*refused, Buttons::OkOnly, Icon::Exclamation, QStringLiteral("Ringnummer er tilmeldt"));
    else if (!error.isEmpty())
        showError(error); // the text stays for correction
}

// Opens the window of the loft in the box. If a window for that number is already open, it is
// brought forward instead, so the same loft does not get two.
void KapflyvningerDialog::showLoft()
{
    const QString loft = DBCombo1->currentText();
    const int kodenr = GetSlagKode(loft).toInt();
    // A text without a usable loft number gives 0, and no window is opened.
    if (kodenr <= 0)
        return;
    if (shell::RecordWindow* open = shell::findRecordWindow(kinds::SlagDialog, kodenr)) {
        open->bringToFront();
        return;
    }
    shell::RecordRequest request;
    request.kind = kinds::SlagDialog;
    request.key = kodenr;
    request.name = GetSlag(loft);
    request.caption = QStringLiteral("Slag %1 (%2)").arg(kodenr).arg(GetSlag(loft));
    try {
        shell::registry().openRecordWindow(request);
        UpdateDueList();
    } catch (const RuntimeError& e) {
        showError(e.text());
    }
}

// Checks and normalises a cell before it is stored. The class columns accept or refuse the text,
// the game columns are turned into flags, and the sport, DM and marking columns must also keep
// within a quota for the loft.
void KapflyvningerDialog::checkEntryCell(forms::ColUpdateEvent& event)
{
    const int c = event.column;
    const QString t = text(event.value);
    // These four neighbouring columns share one rule; the text is not altered, only accepted or
    // refused.
    if (c >= ColSekA && c <= ColGrpB) {
        if (const std::optional<QString> refusal = classCellRefusal(t)) {
            msgBox(*refusal, Buttons::OkOnly, Icon::None, QStringLiteral("Fejl i indtastning"));
            event.cancel = true;
        }
        return;
    }
    if (c >= ColPulje && c <= ColZone) {
        // These flags have no quota here; whether the game has a stake is checked in
        // entryCellStored, once the value is in the cell.
        event.value = Variant(flagCell(t, false));
        return;
    }
    if (c != ColSport && c != ColDM && c != ColMark)
        return;
    const QString flag = flagCell(t, c == ColSport);
    event.value = Variant(flag);
    // A single blank is the unmarked state. Taking a mark away cannot exceed a quota, so the
    // counting is skipped.
    if (flag == QLatin1String(" "))
        return;
    Session& s = session();
    const RaceHeader race = raceHeader();
    const QString ring = text(DBGrid1->columnValue(ColRing));
    // Cancels the update and also sets the value back to unmarked, so that the refused mark is not
    // kept.
    auto refuse = [&](const QString& message, const QString& title, Icon icon) {
        msgBox(message, Buttons::OkOnly, icon, title);
        event.cancel = true;
        event.value = Variant(QStringLiteral(" "));
    };
    try {
        if (c == ColSport) {
            const std::optional<int> limit = sportLimit(s.Db, race);
            // A limit that was not filled in differs from a limit of 0: the first asks for the
            // number, while the second refuses the first mark, as 0 >= 0.
            if (!limit)
                return refuse(QStringLiteral("Der er ikke udfyldt antal sportsduer under 'Indskud, præmier og markeringer'"),
                              QStringLiteral("Manglende indtastning"), Icon::Exclamation);
            // The ring of this row is passed along, and the new mark comes on top of the count.
            // With a limit of 3, two others leave room for this one, while three others refuse it.
            if (otherMarked(s.Db, CurrentRecord.toInt(), entryLoft(), ring, Mark::Sport) >= *limit)
                return refuse(QStringLiteral("Der er registreret for mange sportsduer"),
                              QStringLiteral("Fejl: for mange sportsduer markeret"), Icon::None);
        } else if (c == ColDM) {
            const std::optional<int> limit = dmLimit(s.Db, race);
            if (!limit)
                return refuse(QStringLiteral("Der er ikke udfyldt antal DM-duer under 'Indskud, præmier og markeringer'"),
                              QStringLiteral("Manglende indtastning"), Icon::Exclamation);
            if (otherMarked(s.Db, CurrentRecord.toInt(), entryLoft(), ring, Mark::DM) >= *limit)
                return refuse(QStringLiteral("Der er registreret for mange DM-duer."),
                              QStringLiteral("Fejl: for mange DM-duer markeret"), Icon::None);
        } else if (otherMarked(s.Db, CurrentRecord.toInt(), entryLoft(), ring, Mark::Marking) >= markLimit(race)) {
            return refuse(QStringLiteral("Der er registreret for mange duermarkeringer"),
                          QStringLiteral("Fejl: for mange duemarkeringer"), Icon::None);
        }
    } catch (const RuntimeError& e) {
        showError(e.text());
        // If the quota cannot be read, the mark is not accepted.
        event.cancel = true;
    }
}

// Runs once a cell has its new value: it takes back a class or game that has no stake, and then
// writes the record.
void KapflyvningerDialog::entryCellStored(int column)
{
    const QString t = text(DBGrid1->columnValue(column));
    // A private race's classes and games are checked against the section's stakes, as its locks are.
    const QString regi = Regi->text() == QLatin1String("Qvn") ? QStringLiteral("Qvn") : QStringLiteral("Sektion");
    auto stake = [&](const QString& field) {
        dao::Recordset rs = session().Db.openRecordset(QStringLiteral("SELECT * FROM Indskud WHERE Regi = ?"),
                                                       dao::RecordsetType::Snapshot, dao::dbReadOnly, {Variant(regi)});
        // Without a row for the organiser the stake is null, which the callers treat as not filled
        // in.
        return rs.eof() ? Variant::null() : rs.value(field);
    };
    // For the stakes tested with this, an amount of 0 counts the same as none.
    auto missing = [](const Variant& v) { return v.isNull() || v.numberValue() == 0; };
    std::optional<QString> message;
    // A failed lookup leaves the message unset, so the cell keeps its value and is still written
    // below.
    try {
        if (column >= ColSekA && column <= ColGrpB && !t.isEmpty()) {
            const bool a = column == ColSekA || column == ColGrpA;
            // The field name is put together from the column and the typed class: a 2 in the Sek.
            // B or Grp. B column reads "B_Klasse2".
            if (missing(stake(QStringLiteral("%1_Klasse%2").arg(a ? "A" : "B").arg(t))))
                message = QStringLiteral("Indtast først en værdi i %1-Spil, under 'Indskud, præmier og markeringer'")
                              .arg(a ? "A" : "B");
        } else if (column == ColPulje && t == QLatin1String("X") && missing(stake(QStringLiteral("KL_P")))) {
            message = QStringLiteral("Der er ikke markeret P-Spil, under 'Indskud, præmier og markeringer'");
        } else if (column == ColElite && t == QLatin1String("X") && stake(QStringLiteral("KL_E")).isNull()) {
            message = QStringLiteral("Der er ikke markeret E-Spil, under 'Indskud, præmier og markeringer'");
        } else if (column == ColZone && t == QLatin1String("X") && missing(stake(QStringLiteral("KL_Z")))) {
            message = QStringLiteral("Der er ikke markeret Zone-spil, under 'Indskud, præmier og markeringer'");
        }
    } catch (const RuntimeError&) {
    }
    if (message) {
        // The cell is emptied before the message, so the write below stores it without the class
        // or game.
        DBGrid1->setColumnValue(column, Variant(QString()));
        msgBox(*message, Buttons::OkOnly, Icon::None, QStringLiteral("Manglende værdi"));
    }
    // Every stored cell is written at once; a refused write says why and the cell stays.
    try {
        R1_deltagere->updateRecord();
    } catch (const RuntimeError& e) {
        showError(e.text());
    }
}

// Lets a mark be typed with one key: the cell keeps a single character, and the cursor then goes
// down to the same column of the next pigeon.
void KapflyvningerDialog::entryCellChanged()
{
    const int c = DBGrid1->col();
    // Grid1ChangeDone stops a second move for the same key press, and GridKeyBusy ignores changes
    // that come from entryGridKey's own moves.
    if (Grid1ChangeDone || GridKeyBusy || !DBGrid1->editActive() || c < ColSport || c > ColMark)
        return;
    const QString t = DBGrid1->text().trimmed();
    if (t.size() > 1) {
        // The newest character replaces the old one, so typing B after A leaves "B". Setting the
        // text is a change too, and that second pass sends the move down.
        DBGrid1->setText(t.right(1));
        return;
    }
    // Set before the key is sent, so that a change raised by the move does not send another.
    Grid1ChangeDone = true;
    forms::SendKeys(QStringLiteral("{Down}"));
}

void KapflyvningerDialog::entryGridKey(forms::KeyDownEvent& event)
{
    if (event.key == Qt::Key_F8) {
        event.key = 0;
        deleteEntryByKey();
        return;
    }
    // Enter with Shift, Ctrl or Alt is left to the grid.
    if ((event.key != Qt::Key_Return && event.key != Qt::Key_Enter)
        || (event.modifiers & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier)))
        return;
    event.key = 0;
    GridKeyBusy = true;
    try {
        // Goes right up to Forening, where the row is saved and the cursor returns to the first
        // column of the next row. Locked columns on the way are crossed by the rowColChange
        // handler.
        if (DBGrid1->col() < ColForening) {
            DBGrid1->setCol(DBGrid1->col() + 1);
        } else if (DBGrid1->saveRow()) {
            DBGrid1->setCol(ColRing);
            forms::SendKeysNumLock(QStringLiteral("{Down}"));
        }
        // The sent Down and the events of the move are handled here, while GridKeyBusy still keeps
        // entryCellChanged from reacting.
        QApplication::processEvents();
    } catch (const RuntimeError&) {
    }
    // Reached after a RuntimeError too, as that is caught above; a flag left set would stop the
    // one-key marking.
    GridKeyBusy = false;
}

// Deletes the current entry for F8 with its own statement instead of the grid's delete, so it has
// to renew the changed flag, the counts and the pigeon list itself.
void KapflyvningerDialog::deleteEntryByKey()
{
    const QString ring = text(DBGrid1->columnValue(ColRing));
    if (ring.isEmpty())
        return;
    // Remembered before the refresh, which can move the current row.
    int row = DBGrid1->row();
    try {
        Session& s = session();
        // An entry that is no longer in the race leaves the window as it is.
        if (!enteredInRace(s.Db, CurrentRecord.toInt(), ring))
            return;
        // Both conditions are needed: the ring alone would also delete the pigeon's entries in
        // other races.
        s.Db.execute(QStringLiteral("DELETE FROM Deltagere WHERE [Ring nummer] = ? AND [KapflyvningREF] = ?"),
                     dao::dbFailOnError, {Variant(ring), Variant(CurrentRecord.toInt())});
        R1_deltagere->refresh();
        DeltagereChanged = true;
        CalcAntal();
        UpdateDueList();
        // Goes upwards until the grid accepts a row. If the last row, 4, was deleted, row 3 is
        // tried next; in an empty grid the loop ends at -1.
        while (row >= 0 && !DBGrid1->setRow(row))
            --row;
    } catch (const RuntimeError& e) {
        showError(e.text());
    }
}

// Returns true when the caller may go on and false when the user should stay with the entries. It
// asks only if entries have changed since the last completed review.
bool KapflyvningerDialog::ChkSportsduer()
{
    if (!DeltagereChanged)
        return true;
    // Cleared at the start, and set again on Cancel or an error, so that the question comes back
    // at the next call.
    DeltagereChanged = false;
    Session& s = session();
    try {
        const SportReview review = reviewSport(s.Db, CurrentRecord.toInt(), entryLoft(), raceHeader());
        if (!review.ask)
            return true;
        // Yes can be answered just when marking is offered; otherwise the choice is between OK and
        // Cancel.
        const Answer answer = msgBox(review.question(), review.offerMarking ? Buttons::YesNoCancel : Buttons::OkCancel,
                                     Icon::None, QStringLiteral("Sportsduer"));
        if (answer == Answer::Cancel) {
            DeltagereChanged = true;
            return false;
        }
        // No and OK both go on without marking any pigeon.
        if (answer != Answer::Yes)
            return true;
        forms::BusySection busy;
        markAllSport(s.Db, CurrentRecord.toInt(), entryLoft());
        // The marks were set in the database, so the grid has to be read again to show them.
        R1_deltagere->refresh();
        return true;
    } catch (const RuntimeError& e) {
        showError(e.text());
        DeltagereChanged = true;
        return false;
    }
}

} // namespace pv::races
