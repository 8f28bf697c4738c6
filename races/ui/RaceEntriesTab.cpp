#include "races/ui/RaceEntriesTab.h"

#include "core/session.h"
#include "core/window_kinds.h"
#include "lofts/ring_chooser.h"
#include "platform/dao/dao_error.h"
#include "platform/dao/stored_record.h"
#include "platform/forms/current_record_gate.h"
#include "platform/forms/data_control.h"
#include "platform/forms/data_grid.h"
#include "platform/forms/press_aim.h"
#include "platform/forms/read_only_refusal.h"
#include "platform/forms/stored_into.h"
#include "platform/forms/window_helpers.h"
#include "platform/interaction/interaction.h"
#include "platform/shell/registry.h"
#include "platform/shell/windows.h"
#include "platform/value/conversions.h"
#include "platform/value/errors.h"
#include "printing/print_form_request.h"
#include "races/entries.h"
#include "races/race_dialog_data.h"
#include "races/race_texts.h"
#include "races/ui/KapflyvningerDialog.h"
#include "races/ui/grid_columns.h"
#include "races/ui/loft_box.h"
#include "races/ui/race_tab_support.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QScopedValueRollback>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace pv::races {

using namespace entry_grid;

RaceEntriesTab::RaceEntriesTab(KapflyvningerDialog& dialog) : dialog_(dialog)
{
    R1_deltagere = new forms::DataControl(this, QStringLiteral("R1_deltagere"));
    build();
    connectControls();
    connectGrid();
}

void RaceEntriesTab::build()
{
    auto* frame = new QGroupBox(QStringLiteral("Emner "), this);
    DBCombo1 = namedComboBox(frame, "DBCombo1");
    DBList1 = new QListWidget(frame);
    DBList1->setObjectName(QStringLiteral("DBList1"));
    DBList1->setSelectionMode(QAbstractItemView::ExtendedSelection);
    forms::keepPressAim(DBList1); // read again as the window is activated
    // The file is asked too: another writer may have deleted the pigeon while no re-read ran (the
    // window in front, or a return from another program).
    duePigeon_ = new forms::CurrentKeeper(DBList1, [this](const QString& ring) {
        try {
            return pigeonStillActive(session().Db, ring, listedLoft_);
        } catch (const RuntimeError&) {
            return true; // a file that cannot be read: the entry's own write tells why
        }
    });
    duePigeon_->guardPresses(DBList1, [this](int row) { return DBList1->item(row)->text(); });
    chkAnmUnger = namedCheckBox(frame, "chkAnmUnger", "Vis unger");
    chkAnmUnger->setChecked(true);
    chkAnmGamle = namedCheckBox(frame, "chkAnmGamle", "Vis gamle");
    chkAnmGamle->setChecked(true);
    TastLnr = namedLineEdit(frame, "TastLnr");
    // The serial typed finds a pigeon to enter; the loft box finds a loft.
    forms::storesNoText(TastLnr);
    forms::storesNoText(DBCombo1->lineEdit());
    btnTilmeld = namedButton(frame, "btnTilmeld", "Anmeld");
    btnSlag = namedButton(frame, "btnSlag", "Vis slag");
    cmdSletAnmeldelse = namedButton(frame, "cmdSletAnmeldelse", "Slet");
    cmdPrintAnmeld = namedButton(frame, "cmdPrintAnmeld", "Udskriv");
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
            countBoxes[r][c] = namedLineEdit(frame, names[r][c]);
            forms::lockBox(countBoxes[r][c]);
            forms::storesNoText(countBoxes[r][c]); // counted, never typed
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
    buttons->addWidget(new QLabel(QStringLiteral("Anmeldte duer :"), this));
    buttons->addStretch();
    for (QPushButton* b : {btnTilmeld, btnSlag, cmdSletAnmeldelse, cmdPrintAnmeld})
        buttons->addWidget(b);

    DBGrid1 = new forms::DataGrid(this);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->setDataSource(R1_deltagere);
    DBGrid1->setAllowAddNew(false);
    DBGrid1->setAllowDelete(true);
    DBGrid1->setColumns({gridColumn("Ring Nr.", "Ring nummer", "", true, true), gridColumn("Køn", "Køn", "", true, true),
                         gridColumn("Sport", "Sportsdue"), gridColumn("Sek. A", "Sektion A"),
                         gridColumn("Sek. B", "Sektion B"), gridColumn("Grp. A", "Gruppe A"),
                         gridColumn("Grp. B", "Gruppe B"), gridColumn("Pulje", "Pulje"), gridColumn("Elite", "Elite"),
                         gridColumn("Zone", "Z_spil"), gridColumn("DM", "R_spil"), gridColumn("Markering", "DueMarkering"),
                         gridColumn("Forening", "Forening"), gridColumn("KapflyvningREF", "KapflyvningREF", "", false),
                         gridColumn("Ændret", "RgnManÆndret", "", false)});
    // The frame and the grid share what the window grows.
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(frame, 1);
    layout->addLayout(buttons);
    layout->addWidget(DBGrid1, 1);
}

void RaceEntriesTab::connectControls()
{
    connect(DBCombo1->lineEdit(), &QLineEdit::textEdited, this, &RaceEntriesTab::loftTyped);
    connect(DBCombo1, qOverload<int>(&QComboBox::activated), this, [this] {
        if (leaveLoftShown())
            loftChanged();
    });
    DBCombo1->installEventFilter(this);
    TastLnr->installEventFilter(this);
    // A serial typed here is entered at once: told at the first key where nothing can be stored.
    forms::tellAtFirstEdit(TastLnr, session().Db);
    for (QCheckBox* filter : {chkAnmUnger, chkAnmGamle})
        connect(filter, &QCheckBox::clicked, this, [this] { UpdateDueList(); });
    connect(btnTilmeld, &QPushButton::clicked, this, &RaceEntriesTab::enterSelected);
    connect(DBList1, &QListWidget::itemDoubleClicked, this, [this] { enterDoubleClicked(); });
    // A pigeon the person chooses ends a gone one's state.
    connect(DBList1, &QListWidget::itemSelectionChanged, this, [this] {
        if (!fillingDueList_)
            duePigeon_->chosen(DBList1->currentItem() ? DBList1->currentItem()->text() : QString());
    });
    connect(btnSlag, &QPushButton::clicked, this, &RaceEntriesTab::showLoft);
    connect(cmdSletAnmeldelse, &QPushButton::clicked, this, [this] {
        if (!forms::currentRecordStored(R1_deltagere, DBGrid1) || !R1_deltagere->hasCurrentRow())
            return;
        DBGrid1->setFocus();
        // As the grid's own delete: the pigeon returns to the list and the counts follow.
        DBGrid1->deleteRow();
    });
    connect(cmdPrintAnmeld, &QPushButton::clicked, this, &RaceEntriesTab::printEntries);
}

QString RaceEntriesTab::loft() const
{
    return GetSlag(DBCombo1->currentText());
}

void RaceEntriesTab::setLofts(const QList<LoftItem>& lofts)
{
    for (const LoftItem& item : lofts)
        if (item.hasHerdNumber)
            DBCombo1->addItem(item.text());
    // The first loft is shown, with or without a herd number.
    if (!lofts.isEmpty())
        DBCombo1->setEditText(lofts.first().text());
}

void RaceEntriesTab::showLoftEntries()
{
    loftShown_ = DBCombo1->currentText();
    R1_deltagere->setRecordSource(QString::fromUtf8(kLoftEntriesSource),
                                  {Variant(dialog_.raceKey()), Variant(loft())});
    R1_deltagere->refresh();
    UpdateDueList();
}

void RaceEntriesTab::load()
{
    {
        const QScopedValueRollback<bool> again(readingAgain_, true);
        showLoftEntries();
    }
    dialog_.CheckRegi();
}

void RaceEntriesTab::lockColumns(const EntryLocks& locks)
{
    const struct {
        int column;
        bool locked;
    } columns[] = {{SekA, locks.sekA},   {SekB, locks.sekB},   {GrpA, locks.grpA}, {GrpB, locks.grpB},
                   {Pulje, locks.pulje}, {Elite, locks.elite}, {Zone, locks.zone}, {Sport, locks.sport},
                   {DM, locks.dm},       {Markering, locks.mark}};
    for (const auto& c : columns)
        DBGrid1->setColumnLocked(c.column, c.locked);
}

void RaceEntriesTab::CalcAntal()
{
    const EntryCounts c = countEntries(session().Db, dialog_.raceKey(), loft());
    const int values[2][3] = {{c.raceA, c.raceU, c.raceX}, {c.loftA, c.loftU, c.loftX}};
    for (int r = 0; r < 2; ++r)
        for (int k = 0; k < 3; ++k)
            countBoxes[r][k]->setText(QString::number(values[r][k]));
    AntalForSlag = c.loft;
}

void RaceEntriesTab::selectRow(int row)
{
    if (row < 0)
        return;
    DBList1->setCurrentRow(row);
    DBList1->item(row)->setSelected(true);
}

void RaceEntriesTab::UpdateDueList()
{
    const QString remembered = DBList1->currentItem() ? DBList1->currentItem()->text() : QString();
    QStringList selected;
    for (const QListWidgetItem* item : DBList1->selectedItems())
        selected << item->text();
    const QScopedValueRollback<bool> filling(fillingDueList_, true);
    if (readingAgain_)
        duePigeon_->noteCurrent(remembered, DBList1->currentRow());
    DBList1->clear();
    const QString slag = loft();
    listedLoft_ = slag;
    if (slag.isEmpty())
        return;
    const QStringList rings = availablePigeons(session().Db, slag, dialog_.weekNumber(),
                                               dialog_.raceHeader().farvekode, chkAnmUnger->isChecked(),
                                               chkAnmGamle->isChecked());
    DBList1->addItems(rings);
    if (!readingAgain_) {
        selectRow(rowAtOrAfter(rings, remembered));
        return;
    }
    // Read again at activation: the pigeons the person chose stay chosen by their rings; where the
    // current one went, none is chosen in its place.
    const int current = duePigeon_->placeAgain(rings);
    if (current < 0 && !remembered.isEmpty())
        return;
    selectRow(current >= 0 ? current : rowAtOrAfter(rings, remembered));
    for (int i = 0; i < DBList1->count(); ++i)
        if (selected.contains(DBList1->item(i)->text()))
            DBList1->item(i)->setSelected(true);
}

void RaceEntriesTab::UpdDueList(const QString& rings)
{
    const QString remembered = DBList1->currentItem() ? DBList1->currentItem()->text() : QString();
    for (const QString& ring : rings.split(QChar(27), Qt::SkipEmptyParts)) {
        const QList<QListWidgetItem*> found = DBList1->findItems(ring, Qt::MatchExactly);
        if (!found.isEmpty())
            delete found.first();
    }
    DBList1->clearSelection();
    QStringList left;
    for (int i = 0; i < DBList1->count(); ++i)
        left << DBList1->item(i)->text();
    selectRow(rowAtOrAfter(left, remembered, 4));
}

QString RaceEntriesTab::reviewedLoft() const
{
    return loftShown_.isEmpty() ? loft() : GetSlag(loftShown_);
}

void RaceEntriesTab::loftTyped()
{
    completeLoftText(DBCombo1);
    // A loft typed over the box while the entries shown wait for their review is shown when the
    // box is left: the review's question then comes after the typing, not in the middle of it.
    if (DeltagereChanged && DBCombo1->currentText() != loftShown_)
        return;
    loftChanged();
}

bool RaceEntriesTab::leaveLoftShown()
{
    if (!DeltagereChanged || DBCombo1->currentText() == loftShown_)
        return true;
    if (ChkSportsduer())
        return true;
    // Annuller: the loft shown stays, its text back in the box, and the entries grid has the focus.
    DBCombo1->setEditText(loftShown_);
    DBGrid1->setFocus();
    return false;
}

void RaceEntriesTab::loftChanged()
{
    completeLoftText(DBCombo1);
    if (loftBoxNamesGoneLoft())
        return;
    try {
        if (!loft().isEmpty() && dialog_.isShowing(TabEntries)) {
            showLoftEntries();
            if (DBList1->count() > 0) {
                DBList1->clearSelection();
                selectRow(0);
            }
        }
    } catch (const RuntimeError&) {
        // The loft box skips its errors and always ends with a recount.
    }
    try {
        CalcAntal();
    } catch (const RuntimeError&) {
        // The loft box skips its errors and always ends with a recount.
    }
}

bool RaceEntriesTab::loftBoxNamesGoneLoft()
{
    const QString slag = loft();
    const int item = DBCombo1->findText(DBCombo1->currentText(), Qt::MatchExactly);
    if (slag.isEmpty() || item < 0)
        return false;
    try {
        if (dao::recordStored(session().Db, QStringLiteral("Slag"), QStringLiteral("Navn"), Variant(slag)))
            return false;
    } catch (const RuntimeError&) {
        return false; // a loft that cannot be read may still be there: its entries' read tells why
    }
    const QString gone = DBCombo1->currentText();
    DBCombo1->removeItem(item);
    DBCombo1->setEditText(loftShown_ == gone ? QString() : loftShown_);
    if (loftShown_ == gone)
        DBList1->clear();
    // The counts follow the loft the box shows again: those of the text typed on the way to the
    // gone loft ("0", "00") stood otherwise.
    try {
        CalcAntal();
    } catch (const RuntimeError&) {
        // The loft box skips its errors.
    }
    showError(dao::DaoError::of(dao::jet::RecordDeleted).text());
    return true;
}

void RaceEntriesTab::storeEntries(const QStringList& rings)
{
    // Entered: the entries changed, the counts, the grid and the list follow.
    DeltagereChanged = true;
    CalcAntal();
    R1_deltagere->refresh();
    QString entered;
    for (const QString& ring : rings)
        entered += QChar(27) + ring;
    UpdDueList(entered);
    if (!rings.isEmpty() && R1_deltagere->findFirst(QStringLiteral("[Ring nummer] = ?"), {Variant(rings.last())}))
        DBGrid1->setRow(DBGrid1->row());
}

std::optional<QString> RaceEntriesTab::enter(const QString& slag, const QStringList& rings)
{
    std::optional<QString> refused;
    forms::writeForWindow(this, [&] {
        refused = enterPigeons(session().Db, {dialog_.raceKey(), dialog_.weekNumber(), dialog_.raceHeader().lmu},
                               slag, rings);
    });
    return refused;
}

void RaceEntriesTab::tellEntryError(const QString& error, bool readOnly, bool raceGone)
{
    // A race no longer stored is told once for the window, as every write of it tells it.
    if (raceGone) {
        (void)forms::tellReadOnlyRefusal(this, dao::DaoError::ownRecordGone());
        return;
    }
    // Where nothing can be stored, the file's reason is told once for the window: the entries go
    // where a typed serial goes.
    if (!readOnly || !forms::tellNothingCanBeStoredFrom(TastLnr))
        showError(error);
}

// "Anmeld" and a double-click on the pigeon list end before another press or double-click is
// handled: the events they let run hold back the person's clicks and keys, and their messages
// are modal. A second one comes after and acts on the list as it then is.
void RaceEntriesTab::enterRings(const QStringList& rings, bool readAfresh)
{
    std::optional<QString> refused;
    QString error;
    bool readOnly = false;
    bool raceGone = false;
    {
        forms::BusySection busy;
        try {
            refused = enter(loft(), rings);
            if (!refused)
                storeEntries(rings);
            // The events let run may close the window: a closed window counts and tells nothing.
            if (!forms::letPendingEventsRun(this) || !isVisible())
                return;
        } catch (const RuntimeError& e) {
            error = e.text();
            readOnly = dao::isReadOnlyRefusal(e);
            raceGone = dao::isOwnRecordGone(e);
        }
    }
    if (refused) {
        // A stale list offered a pigeon entered meanwhile: nothing of the click is stored. The
        // message's own loop may delete the window: nothing of it is read then.
        const QPointer<RaceEntriesTab> alive(this);
        msgBox(*refused);
        if (alive && readAfresh) {
            CalcAntal();
            UpdateDueList();
        }
    } else if (!error.isEmpty()) {
        tellEntryError(error, readOnly, raceGone);
    }
}

void RaceEntriesTab::enterSelected()
{
    if (!duePigeon_->pass(DBList1))
        return;
    QStringList rings;
    for (int i = 0; i < DBList1->count(); ++i)
        if (DBList1->item(i)->isSelected())
            rings << DBList1->item(i)->text();
    if (rings.isEmpty()) {
        msgBox(QStringLiteral("Der er ikke valgt nogen aktive duer."));
        return;
    }
    if (const std::optional<QString> refusal = limitRefusal(dialog_.raceHeader().maxAntDuer,
                                                            static_cast<int>(AntalForSlag), static_cast<int>(rings.size()))) {
        showError(*refusal);
        return;
    }
    // The list and counts are read afresh after a refusal.
    enterRings(rings, true);
}

void RaceEntriesTab::enterDoubleClicked()
{
    QListWidgetItem* current = DBList1->currentItem();
    if (!current || current->text().isEmpty()) {
        showError(QStringLiteral("Ikke flere aktive duer."));
        return;
    }
    if (const std::optional<QString> refusal =
            limitRefusal(dialog_.raceHeader().maxAntDuer, static_cast<int>(AntalForSlag), 1)) {
        showError(*refusal);
        return;
    }
    enterRings({current->text()}, false);
}

void RaceEntriesTab::enterSerial()
{
    const QString serial = TastLnr->text();
    if (serial.size() != 4) {
        focusNextChild();
        return;
    }
    const RaceHeader header = dialog_.raceHeader();
    if (const std::optional<QString> refusal =
            limitRefusal(header.maxAntDuer, static_cast<int>(AntalForSlag), 1)) {
        showError(*refusal);
        return;
    }
    Session& s = session();
    QList<SerialCandidate> candidates;
    try {
        forms::BusySection busy;
        candidates = serialCandidates(s.Db, loft(), serial, dialog_.weekNumber(), header.regi,
                                      header.farvekode);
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
    if (candidates.size() > 1) {
        QStringList rings;
        for (const SerialCandidate& c : candidates)
            rings << c.ring;
        const Variant answer = shell::registry().host<lofts::RingNumberChooser>().choose(rings);
        if (answer.isNull() || answer.isEmpty())
            return;
        const qsizetype at = rings.indexOf(CStr(answer));
        if (at < 0) {
            showError(QStringLiteral("Fejl ved databasesøgning."));
            return;
        }
        chosen = candidates[at];
    }
    std::optional<QString> refused;
    QString error;
    bool readOnly = false;
    bool raceGone = false;
    {
        forms::BusySection busy;
        try {
            if (enteredInRace(s.Db, dialog_.raceKey(), chosen.ring)) {
                refused = QStringLiteral("Ringnummer %1 er allerede afsendt.").arg(serial);
            } else if (const std::optional<QString> duplicate = enter(chosen.slag, {chosen.ring})) {
                error = *duplicate;
            } else {
                storeEntries({chosen.ring});
                TastLnr->clear();
            }
        } catch (const RuntimeError& e) {
            error = e.text();
            readOnly = dao::isReadOnlyRefusal(e);
            raceGone = dao::isOwnRecordGone(e);
        }
    }
    if (refused)
        msgBox(*refused, Buttons::OkOnly, Icon::Exclamation, QStringLiteral("Ringnummer er tilmeldt"));
    else if (!error.isEmpty())
        tellEntryError(error, readOnly, raceGone); // the text stays for correction
}

void RaceEntriesTab::showLoft()
{
    const QString text = DBCombo1->currentText();
    const int kodenr = GetSlagKode(text).toInt();
    if (kodenr <= 0)
        return;
    if (shell::RecordWindow* open = shell::findRecordWindow(kinds::SlagDialog, kodenr)) {
        open->bringToFront();
        return;
    }
    shell::RecordRequest request;
    request.kind = kinds::SlagDialog;
    request.key = kodenr;
    request.name = GetSlag(text);
    request.caption = QStringLiteral("Slag %1 (%2)").arg(kodenr).arg(GetSlag(text));
    try {
        shell::registry().openRecordWindow(request);
        UpdateDueList();
    } catch (const RuntimeError& e) {
        showError(e.text());
    }
}

void RaceEntriesTab::printEntries()
{
    try {
        dialog_.savePendingEdits();
        const QString text = DBCombo1->currentText();
        printing::openPrintForm(printing::PrintFormRequest::raceEntries(dialog_.raceKey(),
                                                                        Variant(GetSlagKode(text).toInt()), GetSlag(text)));
    } catch (const RuntimeError& e) {
        showError(e.text());
    }
}

bool RaceEntriesTab::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress && watched == TastLnr) {
        // Enter in the serial box enters the pigeon of that serial.
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            enterSerial();
            return true;
        }
    } else if (watched == DBCombo1 && leavesBox(event)) {
        // The loft shown is reviewed before another is shown (a click into the box asks nothing,
        // so what is typed next goes into the box).
        leaveLoftBox(DBCombo1, [this] {
            if (leaveLoftShown())
                loftChanged();
        });
        if (DBCombo1->currentText() != loftShown_ && leaveLoftShown())
            loftChanged();
    }
    return false;
}

bool RaceEntriesTab::ChkSportsduer()
{
    if (!DeltagereChanged)
        return true;
    DeltagereChanged = false;
    Session& s = session();
    try {
        const SportReview review = reviewSport(s.Db, dialog_.raceKey(), reviewedLoft(), dialog_.raceHeader());
        if (!review.ask)
            return true;
        const Answer answer = msgBox(review.question(), review.offerMarking ? Buttons::YesNoCancel : Buttons::OkCancel,
                                     Icon::None, QStringLiteral("Sportsduer"));
        if (answer == Answer::Cancel) {
            DeltagereChanged = true;
            return false;
        }
        if (answer != Answer::Yes)
            return true;
        forms::BusySection busy;
        markAllSport(s.Db, dialog_.raceKey(), reviewedLoft());
        R1_deltagere->refresh();
        return true;
    } catch (const RuntimeError& e) {
        showError(e.text());
        DeltagereChanged = true;
        return false;
    }
}

} // namespace pv::races
