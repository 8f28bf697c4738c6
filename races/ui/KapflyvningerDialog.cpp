#include "races/ui/KapflyvningerDialog.h"

#include "core/record_commands.h"
#include "core/session.h"
#include "core/window_kinds.h"
#include "platform/forms/data_control.h"
#include "platform/forms/data_grid.h"
#include "platform/forms/data_list.h"
#include "platform/forms/enter_as_tab.h"
#include "platform/forms/leave_check.h"
#include "platform/forms/tab_widget.h"
#include "platform/forms/teardown.h"
#include "platform/forms/window_helpers.h"
#include "platform/forms/window_registry.h"
#include "platform/interaction/interaction.h"
#include "platform/value/conversions.h"
#include "platform/value/errors.h"
#include "platform/value/format.h"
#include "races/race_dialog_data.h"
#include "races/race_header.h"
#include "races/release.h"
#include "races/race_texts.h"
#include "races/ui/KapflyvningerList.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

namespace pv::races {

namespace {

const QString kName = QStringLiteral("KapflyvningerDialog");

enum Tab { General = 0, Entries = 1, Clocks = 2, Arrivals = 3, LoftGame = 4, Prizes = 5, Misc = 6 };

QString text(const Variant& v)
{
    return v.isNull() || v.isEmpty() ? QString() : CStr(v);
}

Message fejl(const QString& text)
{
    Message m;
    m.text = text;
    m.title = QStringLiteral("Fejl");
    m.icon = Icon::Exclamation;
    return m;
}


// Gives the focus back to a box after a refusal that has already been told.
void keepFocus(QWidget* box)
{
    QTimer::singleShot(0, box, [box] { box->setFocus(); });
}

QLineEdit* lineEdit(QWidget* parent, const char* name)
{
    auto* box = new QLineEdit(parent);
    box->setObjectName(QString::fromUtf8(name));
    return box;
}

QComboBox* comboBox(QWidget* parent, const char* name)
{
    auto* box = new QComboBox(parent);
    box->setObjectName(QString::fromUtf8(name));
    box->setEditable(true);
    box->setInsertPolicy(QComboBox::NoInsert);
    return box;
}

QCheckBox* checkBox(QWidget* parent, const char* name, const char* caption)
{
    auto* box = new QCheckBox(QString::fromUtf8(caption), parent);
    box->setObjectName(QString::fromUtf8(name));
    return box;
}

// Binds a box of the race row and adds it to a form with its caption.
template <typename Box>
Box* boundRow(forms::DataControl* source, QFormLayout* form, Box* box, const char* caption, const char* field)
{
    source->bind(box, QString::fromUtf8(field));
    form->addRow(QString::fromUtf8(caption), box);
    return box;
}

// The loft name of a loft box's text.
Variant loftNameOf(const QComboBox* box)
{
    return Variant(GetSlag(box->currentText()));
}

} // namespace

bool raceShownInDialog(int raceKey)
{
    return shell::isRecordWindowOpen(kinds::KapflyvningerDialog, raceKey);
}

KapflyvningerDialog::KapflyvningerDialog(QWidget* parent) : QWidget(parent)
{
    setObjectName(kName);
    buildWindow();
    connectEntriesTab();
    connectClocksTab();
    connectArrivalsTab();
    connectGameTabs();
    for (QWidget* list : std::initializer_list<QWidget*>{DBList2, DBList4, DBList5})
        list->installEventFilter(this);
    // The serial box handles Enter itself; the grids do anyway.
    forms::EnterAsTab(this, {TastLnr});
    for (QWidget* box : std::initializer_list<QWidget*>{Combo0, Farvekode, DBCombo2, LMU, Slipdato, SlipTid, IndlevDato,
                                                        StipLoesladelsesdato, Text3, GebyrSlag, Text4, Text5, GratisDuer})
        box->installEventFilter(this);
    // Leaving these boxes checks them; a refusal keeps the focus in the box.
    forms::SetLeaveCheck(Combo0, [this] { return weekLeft(); });
    forms::SetLeaveCheck(Farvekode, [this] { return colourCodeLeft(); });
    forms::SetLeaveCheck(DBCombo2, [this] { return stationLeft(); });
    for (QLineEdit* box : {Slipdato, IndlevDato, StipLoesladelsesdato})
        forms::SetLeaveCheck(box, [this, box] { return dateLeft(box); });
    forms::SetLeaveCheck(SlipTid, [this] { return timeLeft(); });
    load();
}

KapflyvningerDialog::~KapflyvningerDialog()
{
    // Deleted at once (not later), the dialog is quieted here, before its members go.
    forms::quietForDestruction(this);
}

void KapflyvningerDialog::buildWindow()
{
    auto data = [this](const char* name) {
        auto* control = new forms::DataControl(this, QString::fromUtf8(name));
        return control;
    };
    R_Kapflyvning = data("R_Kapflyvning");
    R1_deltagere = data("R1_deltagere");
    R2_Slag = data("R2_Slag");
    R_Uroplysninger = data("R_Uroplysninger");
    R3_deltagere = data("R3_deltagere");
    Slag_Slagspil = data("Slag_Slagspil");
    Slag_SlagspilDeltagere = data("Slag_SlagspilDeltagere");
    KPramie = data("KPramie");
    SPramie = data("SPramie");

    SSTab1 = new forms::TabWidget(this);
    SSTab1->setObjectName(QStringLiteral("SSTab1"));

    // Tab 0: the race header, the release and the games.
    auto* general = new QWidget;
    {
        auto* race = new QGroupBox(QStringLiteral("Kapflyvning "), general);
        auto* form = new QFormLayout(race);
        Combo0 = comboBox(race, "Combo0");
        form->addRow(QStringLiteral("Uge:"), Combo0);
        Farvekode = comboBox(race, "Farvekode");
        form->addRow(QStringLiteral("Farvekode:"), Farvekode);
        Regi = boundRow(R_Kapflyvning, form, lineEdit(race, "Regi"), "Regi:", "Regi");
        forms::lockBox(Regi);
        DBCombo2 = comboBox(race, "DBCombo2");
        form->addRow(QStringLiteral("Station:"), DBCombo2);
        txtStation = lineEdit(race, "txtStation");
        R_Kapflyvning->bind(txtStation, QStringLiteral("Station"));
        txtStation->hide();

        auto* release = new QGroupBox(QStringLiteral("Slip oplysninger"), general);
        auto* releaseForm = new QFormLayout(release);
        Slipdato = lineEdit(release, "Slipdato");
        Slipdato->setMaxLength(10);
        releaseForm->addRow(QStringLiteral("Dato :"), Slipdato);
        SlipTid = boundRow(R_Kapflyvning, releaseForm, lineEdit(release, "SlipTid"), "Klokkeslæt :", "Sliptid");
        SlipDatoDB = lineEdit(release, "SlipDatoDB");
        R_Kapflyvning->bind(SlipDatoDB, QStringLiteral("SlipDato"));
        SlipDatoDB->hide();

        auto* games = new QGroupBox(QStringLiteral("Spil"), general);
        auto* left = new QFormLayout;
        auto* right = new QFormLayout;
        Text3 = boundRow(R_Kapflyvning, left, lineEdit(games, "Text3"), "Gebyr pr. due i øre:", "Gebyr");
        GebyrSlag = boundRow(R_Kapflyvning, left, lineEdit(games, "GebyrSlag"), "Fast gebyr i øre:", "GebyrSlag");
        Text4 = boundRow(R_Kapflyvning, left, lineEdit(games, "Text4"), "Tillæg pr. due i øre:", "Tillæg_Due");
        Text5 = boundRow(R_Kapflyvning, left, lineEdit(games, "Text5"), "Fast tillæg i øre:", "Tillæg_Fast");
        MaxAntDuer = boundRow(R_Kapflyvning, left, lineEdit(games, "MaxAntDuer"), "Max. antal duer:", "MaxAntDuer");
        MaxAntSport = boundRow(R_Kapflyvning, left, lineEdit(games, "MaxAntSport"), "Max. antal sportsduer:",
                               "MaxAntSport");
        MaxAntMark = boundRow(R_Kapflyvning, left, lineEdit(games, "MaxAntMark"), "Max. antal duemark.:", "MaxAntMark");
        MaxAntDM = boundRow(R_Kapflyvning, left, lineEdit(games, "MaxAntDM"), "Max. antal DM-duer:", "MaxAntDM");
        GratisDuer = boundRow(R_Kapflyvning, left, lineEdit(games, "GratisDuer"), "Antal gratis duer:", "GratisDuer");
        for (QLineEdit* box : {MaxAntSport, MaxAntMark, MaxAntDM, GratisDuer})
            box->setMaxLength(3);
        LMU = boundRow(R_Kapflyvning, right, lineEdit(games, "LMU"), "L/M/U/O:", "LMU");
        LMU->setMaxLength(1);
        KLP = boundRow(R_Kapflyvning, right, checkBox(games, "KLP", ""), "Kl. P:", "Kl_P");
        KLE = boundRow(R_Kapflyvning, right, checkBox(games, "KLE", ""), "Kl. E:", "Kl_E");
        KLZ = boundRow(R_Kapflyvning, right, checkBox(games, "KLZ", ""), "Kl. Z:", "Kl_Z");
        KLR = checkBox(games, "KLR", "Kl. R:");
        R_Kapflyvning->bind(KLR, QStringLiteral("Kl_R"));
        KLR->hide();
        Slagspil = checkBox(games, "Slagspil", "Slagspil");
        R_Kapflyvning->bind(Slagspil, QStringLiteral("Slagspil_S"));
        right->addRow(Slagspil);
        Check4 = boundRow(R_Kapflyvning, right, checkBox(games, "Check4", ""), "Kontantpræmier:", "Kontantpræmier");
        Check5 = boundRow(R_Kapflyvning, right, checkBox(games, "Check5", ""), "Slagpræmier:", "Slagpræmier");
        EnKontPraemiePrSlag = checkBox(games, "EnKontPræmiePrSlag", "En kontantpræmie pr. slag");
        R_Kapflyvning->bind(EnKontPraemiePrSlag, QStringLiteral("Kun_en_kontpræmie_pr_slag"));
        right->addRow(EnKontPraemiePrSlag);
        auto* gamesLayout = new QHBoxLayout(games);
        gamesLayout->addLayout(left);
        gamesLayout->addLayout(right);

        auto* grid = new QGridLayout(general);
        grid->addWidget(race, 0, 0);
        grid->addWidget(release, 1, 0);
        grid->addWidget(games, 0, 1, 2, 1);
        grid->setRowStretch(2, 1);
    }
    SSTab1->addTab(general, QStringLiteral("Generelle Informationer"));

    SSTab1->addTab(buildEntriesTab(), QStringLiteral("Anmeldelse af duer"));

    SSTab1->addTab(buildClocksTab(), QStringLiteral("Uroplysninger"));

    SSTab1->addTab(buildArrivalsTab(), QStringLiteral("Hjemk. og plac."));
    SSTab1->addTab(buildLoftGameTab(), QStringLiteral("Slagspil"));
    SSTab1->addTab(buildPrizesTab(), QStringLiteral("Præmier"));

    // Tab 6: the race's other dates and texts, and the week's Forfald marks.
    auto* misc = new QWidget;
    {
        auto* form = new QFormLayout;
        IndlevDato = boundRow(R_Kapflyvning, form, lineEdit(misc, "IndlevDato"), "Indleveringsdato :", "IndlevDato");
        auto* text2 = boundRow(R_Kapflyvning, form, lineEdit(misc, "Text2"), "Ærespræmier :", "Ærespræmier");
        auto* text6 = boundRow(R_Kapflyvning, form, lineEdit(misc, "Text6"), "Kommentarer :", "Kommentarer");
        StipLoesladelsesdato = boundRow(R_Kapflyvning, form, lineEdit(misc, "StipLøsladelsesdato"),
                                        "Stip. løsladelsesdato :", "Stipuleret_løsladelsesdato");
        for (QLineEdit* box : {IndlevDato, StipLoesladelsesdato})
            box->setMaxLength(10);
        for (QLineEdit* box : {text2, text6})
            box->setMaxLength(255);
        auto* layout = new QHBoxLayout(misc);
        layout->addLayout(form, 1);
        layout->addWidget(buildForfaldFrame(misc));
    }
    SSTab1->addTab(misc, QStringLiteral("Diverse"));

    Command1 = new QPushButton(QStringLiteral("Luk"), this);
    Command1->setObjectName(QStringLiteral("Command1"));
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
    connect(R_Kapflyvning, &forms::DataControl::reposition, this, &KapflyvningerDialog::repositionRace);
    connect(SSTab1, &forms::TabWidget::tabChanged, this, [this] { chooseTab(SSTab1->currentIndex()); });
    connect(DBCombo2, &QComboBox::editTextChanged, this, &KapflyvningerDialog::stationChanged);
    connect(Command1, &QPushButton::clicked, this, &QWidget::close);
    for (QCheckBox* box : {Check4, Check5, EnKontPraemiePrSlag}) {
        // A click moves on; a change made by showing another race does not.
        connect(box, &QCheckBox::clicked, this, [this, box] { moveOn(box); });
    }
    for (QCheckBox* box : {KLP, KLE, Slagspil}) {
        // Every tick is checked against the stakes, also one that showing a race makes.
        connect(box, &QCheckBox::stateChanged, this, [this, box](int state) {
            if (state == Qt::Checked)
                stakedBoxTicked(box);
        });
        connect(box, &QCheckBox::clicked, this, [this, box] {
            if (box->checkState() != Qt::Checked)
                moveOn(box);
        });
    }
    connect(LMU, &QLineEdit::textEdited, this, &KapflyvningerDialog::raceKindEdited);
    for (QLineEdit* box : {MaxAntDuer, MaxAntSport, MaxAntMark, MaxAntDM}) {
        connect(box, &QLineEdit::textEdited, this, [this, box] {
            if (box->text().size() == 3)
                moveOn(box);
        });
    }
    for (QLineEdit* box : {Slipdato, IndlevDato, StipLoesladelsesdato})
        connect(box, &QLineEdit::textEdited, this, [this, box] { dateEdited(box); });
    connect(SlipTid, &QLineEdit::textEdited, this, &KapflyvningerDialog::timeEdited);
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
        }
    };
    forms::BusySection busy;
    Session& s = session();
    DesignHeight = height();
    step([&] {
        CurrentRecord = text(s.ValgtPost);
        CurrentWeek = s.ValgtUge;
        CurrentFarvekode = text(s.ValgtFarvekode);
    });
    forms::CenterForm(this);
    R_Kapflyvning->setRecordSource(QStringLiteral("SELECT * FROM [Kapflyvninger] Where [RecordCounter] = ?"),
                                   {Variant(CurrentRecord.toInt())});
    Slag_Slagspil->setRecordSource(QStringLiteral(
        "SELECT Kodenr & ' - ' & Navn As Kode, Kodenr, Navn FROM Slag WHERE Not Temp ORDER BY Kodenr"));
    Slag_SlagspilDeltagere->setRecordSource(
        QStringLiteral("SELECT Kodenr & ' - ' & Navn As Kode, Kodenr FROM Slagspil INNER JOIN Slag ON Slagspil.SlagRef "
                       "= Slag.Kodenr WHERE [KapRef] = ? ORDER BY Kodenr"),
        {Variant(CurrentRecord.toInt())});
    step([&] { DBCombo2->addItems(stationTexts(s.Db)); });
    step([&] {
        const QList<LoftItem> lofts = dialogLofts(s.Db);
        AntalSlag = static_cast<int>(lofts.size());
        if (AntalSlag > 11)
            vscrlForfald->setMaximum(AntalSlag - 11);
        else if (AntalSlag > 0)
            vscrlForfald->hide();
        for (const LoftItem& loft : lofts) {
            SlagKodenr << loft.kodenr;
            SlagNavn << loft.navn;
            ForfaldValgt << false;
            DB_Slag->addItem(loft.text());
            if (loft.hasHerdNumber)
                DBCombo1->addItem(loft.text());
        }
        // The first loft is shown in both boxes, with or without a herd number.
        if (!lofts.isEmpty()) {
            DBCombo1->setEditText(lofts.first().text());
            DB_Slag->setEditText(lofts.first().text());
        }
    });
    step([&] {
        Combo0->clear();
        Combo0->addItems(raceWeeks(s.Db));
    });
    step([&] {
        Farvekode->clear();
        Farvekode->addItems(weekColourCodes(s.Db, CurrentWeek));
    });
    Combo0->setEditText(text(CurrentWeek));
    step([&] { LoadForfald(); });
    Farvekode->setEditText(CurrentFarvekode);
    forms::BindDataControls(this, s.Db);
    step([&] { CheckRegi(); });
}

void KapflyvningerDialog::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (watchingActivation_)
        return;
    if (auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget())) {
        watchingActivation_ = true;
        sub->setWindowFlag(Qt::WindowMinimizeButtonHint, false);
        connect(sub->mdiArea(), &QMdiArea::subWindowActivated, this, [this, sub](QMdiSubWindow* active) {
            if (active == sub)
                activate();
        });
        if (sub->mdiArea()->activeSubWindow() == sub)
            activate();
    }
}

void KapflyvningerDialog::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::ActivationChange && isActiveWindow() && !parentWidget())
        activate();
}

void KapflyvningerDialog::activate()
{
    TastetKodenr.clear();
    if (!Activated) {
        DBCombo2->setEditText(stationText(session().Db, txtStation->text()));
        writeCaption();
        CalcAntal();
        QApplication::processEvents();
        QWidget* focus = QApplication::focusWidget();
        if (!focus || focus == SSTab1 || focus == Combo0 || Combo0->isAncestorOf(focus) || !isAncestorOf(focus))
            Slipdato->setFocus();
        Activated = true;
    }
    session().AktuelUge = CurrentWeek;
    chooseTab(SSTab1->currentIndex());
}

void KapflyvningerDialog::writeCaption()
{
    setWindowTitle(raceCaption(Combo0->currentText(), Farvekode->currentText(), DBCombo2->currentText()));
}

void KapflyvningerDialog::setCurrentRecord(int key)
{
    CurrentRecord = QString::number(key);
}

// ---- Tabs ---------------------------------------------------------------------------------------

void KapflyvningerDialog::chooseTab(int tab)
{
    if (DeltagereChanged && tab != Entries) {
        // Leaving the entries with changes passes the sport-pigeon check first.
        SSTab1->setCurrentIndex(Entries);
        if (ChkSportsduer())
            SSTab1->setCurrentIndex(tab);
        else
            DBGrid1->setFocus();
        tab = SSTab1->currentIndex();
    }
    forms::BusySection busy;
    // A week box still being typed in (left for another window and back) is no week yet: the
    // race shown keeps its own until the box is left and checked.
    if (const std::optional<int> number = parseWeek(Combo0->currentText()))
        CurrentWeek = Variant(*number);

    const TabGate gate{Regi->text(), LMU->text(), Slipdato->text(), SlipTid->text(),
                        Slagspil->checkState() == Qt::Checked};
    if (const std::optional<TabRefusal> refusal = tabRefusal(tab, gate)) {
        SSTab1->setCurrentIndex(General);
        QWidget* focus = findChild<QWidget*>(refusal->focus);
        if (tab != LoftGame && focus)
            focus->setFocus();
        forms::SetBusy(false);
        showError(refusal->message);
        forms::SetBusy(true);
        if (tab == LoftGame && focus && focus->isEnabled())
            focus->setFocus();
        return;
    }
    const Variant key(CurrentRecord.toInt());
    try {
        switch (tab) {
        case Entries:
            R1_deltagere->setRecordSource(
                QStringLiteral("SELECT * FROM [Deltagere] Where [KapflyvningREF] = ? And [SlagRef] = ? ORDER BY [Lnr] "),
                {key, loftNameOf(DBCombo1)});
            R1_deltagere->refresh();
            UpdateDueList();
            CheckRegi();
            break;
        case Clocks:
            R2_Slag->setRecordSource(
                QStringLiteral("SELECT *, Format(Kodenr, '000') & ' - ' & Navn As Slag FROM [Slag] Where Not Temp"));
            R_Uroplysninger->setRecordSource(
                QStringLiteral("SELECT DISTINCTROW Format(Kodenr, '000') & ' - ' & Navn As SlagId, Uroplysninger.* FROM "
                               "[Uroplysninger] Inner Join Slag On Uroplysninger.Slag = Slag.Navn WHERE [UgeRef] = ? "
                               "ORDER BY Slag.Kodenr, [Ur nr]"),
                {CurrentWeek});
            R2_Slag->refresh();
            R2_Slag->fetchAll(); // the loft list's type-ahead searches every loft
            R_Uroplysninger->refresh();
            break;
        case Arrivals:
            R3_deltagere->setRecordSource(
                QStringLiteral("SELECT * FROM [Deltagere] Where [KapflyvningREF] = ? And [SlagRef] = ? ORDER BY [Lnr] "),
                {key, loftNameOf(DB_Slag)});
            R3_deltagere->refresh();
            break;
        case LoftGame:
            // The loft game of the race shown, also after a switch to another race.
            Slag_SlagspilDeltagere->setRecordSource(Slag_SlagspilDeltagere->recordSource(), {key});
            Slag_SlagspilDeltagere->refresh();
            Slag_SlagspilDeltagere->fetchAll();
            Slag_Slagspil->fetchAll(); // the lists' type-ahead searches every loft
            break;
        case Prizes:
            KPramie->setRecordSource(QStringLiteral("SELECT *, IIF(UdbetalesIkke, '', 'X') As Udbetales FROM "
                                                    "[KontantPræmier] Where [KapRef] = ? Order By Værdi Desc, Række"),
                                     {key});
            SPramie->setRecordSource(QStringLiteral("SELECT *, IIF(UdbetalesIkke, '', 'X') As Udbetales FROM "
                                                    "[SlagPræmier] Where [KapRef] = ? Order By Værdi Desc, Række"),
                                     {key});
            KPramie->refresh();
            SPramie->refresh();
            break;
        default:
            break;
        }
    } catch (const RuntimeError& e) {
        // A tab whose data cannot be read says why and shows what it has.
        forms::SetBusy(false);
        showError(e.text());
        forms::SetBusy(true);
    }
}

// ---- Record binding -----------------------------------------------------------------------------

void KapflyvningerDialog::repositionRace()
{
    const Variant slipDato = R_Kapflyvning->hasCurrentRow() ? R_Kapflyvning->recordset().value(QStringLiteral("SlipDato"))
                                                            : Variant::null();
    Slipdato->setText(slipDato.isNull() || slipDato.isEmpty() ? QString()
                                                              : FormatS(slipDato, QStringLiteral("dd\\-mm\\-yy")));
    // The release time shows as TT:MM, the form its box checks.
    const Variant slipTid = R_Kapflyvning->hasCurrentRow() ? R_Kapflyvning->recordset().value(QStringLiteral("Sliptid"))
                                                           : Variant::null();
    if (!slipTid.isNull() && !slipTid.isEmpty() && slipTid.isDate())
        SlipTid->setText(FormatS(slipTid, QStringLiteral("hh:nn")));
}

void KapflyvningerDialog::validateRace(forms::ValidateEvent*)
{
    // The step writes the row itself when it stores emptied fields; that write must not run it again.
    if (validating_ || !R_Kapflyvning->hasCurrentRow())
        return;
    validating_ = true;
    try {
        if (SlipDatoDB->text() != Slipdato->text()) {
            SlipDatoDB->setText(Slipdato->text());
            R_Kapflyvning->bindingOf(SlipDatoDB)->setDataChanged(true);
        }
        QStringList emptied;
        for (QLineEdit* box : {SlipDatoDB, MaxAntDuer, MaxAntSport, LMU, IndlevDato, StipLoesladelsesdato}) {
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
            repositionRace();
        }
    } catch (const RuntimeError& e) {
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

// ---- Header -------------------------------------------------------------------------------------

std::optional<QString> KapflyvningerDialog::saveRaceShown()
{
    try {
        R_Kapflyvning->updateRecord();
    } catch (const RuntimeError&) {
        return QStringLiteral("Fejl ved opdatering af kapflyvning.");
    }
    return std::nullopt;
}

void KapflyvningerDialog::InitKapflyvning()
{
    const int shown = SSTab1->currentIndex();
    Session& s = session();
    R_Kapflyvning->setRecordSource(QStringLiteral("SELECT * FROM [Kapflyvninger] Where [RecordCounter] = ?"),
                                   {Variant(CurrentRecord.toInt())});
    R_Kapflyvning->refresh();
    // A race reached by a switch is marked for recalculation, as one opened from the list is.
    markRaceForRecalculation(s.Db, CurrentRecord.toInt());
    CheckRegi();
    DBCombo2->setEditText(stationText(s.Db, txtStation->text()));
    CalcAntal();
    QApplication::processEvents();
    SSTab1->setCurrentIndex(General);
    SSTab1->setCurrentIndex(shown);
}

std::optional<Message> KapflyvningerDialog::weekLeft()
{
    const QString week = Combo0->currentText();
    if (week == OldUge) {
        writeCaption();
        return std::nullopt;
    }
    Session& s = session();
    std::optional<QString> refusal;
    {
        forms::BusySection busy;
        refusal = saveRaceShown();
        const WeekSwitch found = refusal ? WeekSwitch()
                                         : findWeekSwitch(s.Db, week, Farvekode->currentText(), raceShownInDialog);
        if (!refusal && found.outcome != WeekSwitch::Outcome::Switched)
            refusal = found.message(week);
        if (!refusal) {
            CurrentWeek = found.week;
            s.AktuelUge = found.week;
            setCurrentRecord(found.key);
            CurrentFarvekode = found.farvekode;
            Farvekode->clear();
            Farvekode->addItems(found.farvekoder);
            Farvekode->setEditText(CurrentFarvekode);
            OldFarvekode = CurrentFarvekode;
            try {
                InitKapflyvning();
                LoadForfald();
            } catch (const RuntimeError& e) {
                showError(e.text());
            }
            OldUge = week;
        }
    }
    if (refusal) {
        // The race shown stays; the box gets its week back and keeps the focus.
        Combo0->setEditText(OldUge);
        return fejl(*refusal);
    }
    writeCaption();
    return std::nullopt;
}

void KapflyvningerDialog::stationChanged(const QString& station)
{
    const QString number = stationNumberOf(station);
    if (txtStation->text() != number) {
        txtStation->setText(number);
        if (forms::FieldBinding* binding = R_Kapflyvning->bindingOf(txtStation))
            binding->setDataChanged(true);
    }
    writeCaption();
}

std::optional<Message> KapflyvningerDialog::stationLeft()
{
    if (DBCombo2->currentText() != OldStation && !GemNySlipTid()) {
        // GemNySlipTid has said why; the box gets its station back and keeps the focus.
        DBCombo2->setEditText(OldStation);
        keepFocus(DBCombo2);
    }
    return std::nullopt;
}

std::optional<Message> KapflyvningerDialog::colourCodeLeft()
{
    const QString typed = Farvekode->currentText();
    if (typed == OldFarvekode) {
        writeCaption();
        return std::nullopt;
    }
    const QString week = Combo0->currentText();
    std::optional<QString> refusal;
    {
        forms::BusySection busy;
        refusal = saveRaceShown();
        if (!refusal) {
            const ColourCodeSwitch found = findColourCodeSwitch(session().Db, week, typed, raceShownInDialog);
            if (found.outcome == ColourCodeSwitch::Outcome::Switched) {
                CurrentWeek = found.week;
                setCurrentRecord(found.key);
                CurrentFarvekode = found.farvekode;
                try {
                    InitKapflyvning();
                } catch (const RuntimeError& e) {
                    showError(e.text());
                }
                OldFarvekode = typed;
            } else {
                refusal = found.message(week, typed);
            }
        }
    }
    if (refusal) {
        // The race shown stays; the box gets its colour code back and keeps the focus.
        Farvekode->setEditText(OldFarvekode);
        return fejl(*refusal);
    }
    writeCaption();
    return std::nullopt;
}

void KapflyvningerDialog::stakedBoxTicked(QCheckBox* box)
{
    const StakedBox which = box == KLP ? StakedBox::KLP : (box == KLE ? StakedBox::KLE : StakedBox::Slagspil);
    std::optional<QString> refusal;
    try {
        refusal = stakeRefusal(session().Db, Regi->text(), which);
    } catch (const RuntimeError& e) {
        showError(e.text());
        return;
    }
    if (!refusal) {
        moveOn(box);
        return;
    }
    // Unticking is itself a change of the box, stored with the race.
    box->setCheckState(Qt::Unchecked);
    if (forms::FieldBinding* binding = R_Kapflyvning->bindingOf(box))
        binding->setDataChanged(true);
    moveOn(box);
    QApplication::processEvents();
    msgBox(*refusal, Buttons::OkOnly, Icon::None, QStringLiteral("Manglende værdi"));
}

void KapflyvningerDialog::raceKindEdited()
{
    const QString kind = raceKindText(LMU->text());
    if (kind != LMU->text())
        LMU->setText(kind);
    if (kind.size() == 1)
        moveOn(LMU);
}

void KapflyvningerDialog::dateEdited(QLineEdit* box)
{
    if (QApplication::focusWidget() != box)
        return;
    const TypedText typed = dateTyping(box->text());
    if (typed.text != box->text())
        box->setText(typed.text);
    if (typed.moveOn)
        moveOn(box);
}

std::optional<Message> KapflyvningerDialog::dateLeft(QLineEdit* box)
{
    const std::optional<CheckedDate> checked = checkRaceDate(box->text());
    auto refuse = [&](const QString& text) {
        box->setText(OldDato);
        Message m;
        m.text = text;
        return std::optional<Message>(m);
    };
    if (!checked) {
        const char* message = box == Slipdato ? kReleaseDateMessage
                              : box == IndlevDato ? kDeliveryDateMessage
                                                  : kStipulatedDateMessage;
        return refuse(QString::fromUtf8(message));
    }
    if (box != Slipdato) {
        box->setText(checked->text);
        return std::nullopt;
    }
    const int week = CLng(Nz(CurrentWeek, Variant(0)));
    if (checked->date.isValid() && !inWeekWindow(checked->date, week, WeekWindow::Release))
        return refuse(weekWindowMessage(week, WeekWindow::Release));
    box->setText(checked->text);
    if (checked->text != OldDato && !GemNySlipTid()) {
        box->setText(OldDato);
        keepFocus(box);
    }
    return std::nullopt;
}

void KapflyvningerDialog::timeEdited()
{
    if (QApplication::focusWidget() != SlipTid)
        return;
    const TypedText typed = timeTyping(SlipTid->text());
    if (typed.text != SlipTid->text())
        SlipTid->setText(typed.text);
    if (typed.moveOn)
        moveOn(SlipTid);
}

std::optional<Message> KapflyvningerDialog::timeLeft()
{
    const std::optional<QString> checked = checkReleaseTime(SlipTid->text());
    if (!checked) {
        SlipTid->setText(OldSlipTid);
        Message m;
        m.text = QString::fromUtf8(kReleaseTimeMessage);
        return m;
    }
    if (*checked != SlipTid->text()) {
        SlipTid->setText(*checked);
        if (forms::FieldBinding* binding = R_Kapflyvning->bindingOf(SlipTid))
            binding->setDataChanged(true);
    }
    if (*checked != OldSlipTid && !GemNySlipTid()) {
        SlipTid->setText(OldSlipTid);
        keepFocus(SlipTid);
    }
    return std::nullopt;
}

void KapflyvningerDialog::moveOn(QWidget* box)
{
    // Only the box the user works in moves on; a change made by showing a race does not.
    if (QApplication::focusWidget() == box)
        forms::SendKeysNumLock(QStringLiteral("{Enter}"));
}

// ---- Operations of the other tabs ---------------------------------------------------------------
// The tabs that enter pigeons, keep clocks, take arrivals and recompute the release fill these in;
// until then they leave the dialog as it is.

bool KapflyvningerDialog::GemNySlipTid()
{
    forms::BusySection busy;
    const bool saved = races::GemNySlipTid(session().Db, CurrentRecord.toInt(), [this] {
        validateRace(nullptr);
        R_Kapflyvning->updateRecord();
    });
    if (saved && R3_deltagere->hasRecordset()) {
        try {
            R3_deltagere->refresh();
        } catch (const RuntimeError&) {
        }
    }
    return saved;
}

QString KapflyvningerDialog::GetSlag(const QString& text)
{
    return races::GetSlag(text);
}

QString KapflyvningerDialog::GetSlagKode(const QString& text)
{
    return races::GetSlagKode(text);
}

QWidget* KapflyvningerDialog::labelOf(QWidget* field) const
{
    for (QLabel* label : findChildren<QLabel*>())
        if (label->buddy() == field)
            return label;
    return nullptr;
}

// ---- Keys, focus and closing --------------------------------------------------------------------

bool KapflyvningerDialog::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::KeyPress:
        // Escape in a loft list starts the typed loft number afresh; the list gets the key too.
        if (static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape
            && (watched == DBList2 || watched == DBList4 || watched == DBList5))
            TastetKodenr.clear();
        if (watched == TastLnr) {
            // Enter in the serial box enters the pigeon of that serial.
            const int key = static_cast<QKeyEvent*>(event)->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter) {
                enterSerial();
                return true;
            }
        }
        if (watched == LMU) {
            // The race kind is typed in upper case.
            auto* key = static_cast<QKeyEvent*>(event);
            const QString typed = key->text();
            if (!typed.isEmpty() && typed != typed.toUpper()) {
                QKeyEvent upper(QEvent::KeyPress, key->key(), key->modifiers(), typed.toUpper());
                QApplication::sendEvent(LMU, &upper);
                return true;
            }
        }
        break;
    case QEvent::FocusIn: {
        if (watched == DBCombo1) {
            if (!ChkSportsduer())
                DBGrid1->setFocus(); // the loft shown is reviewed before another is chosen
            break;
        }
        // The focus coming back from another window or a drop-down list does not enter the box
        // anew: what was typed before still counts as changed when the box is left.
        if (const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
            reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason)
            break;
        if (watched == Combo0)
            OldUge = Combo0->currentText();
        else if (watched == DBCombo2)
            OldStation = DBCombo2->currentText();
        else if (watched == Farvekode)
            OldFarvekode = Farvekode->currentText();
        else if (watched == Slipdato || watched == IndlevDato || watched == StipLoesladelsesdato)
            OldDato = static_cast<QLineEdit*>(watched)->text();
        else if (watched == SlipTid)
            OldSlipTid = SlipTid->text();
        break;
    }
    case QEvent::FocusOut:
        // A list dropping down or another window taking over is no leaving of the box.
        if (const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
            reason == Qt::PopupFocusReason || reason == Qt::ActiveWindowFocusReason)
            break;
        if (watched == LMU) {
            CheckRegi();
        } else if (watched == DB_Slag) {
            arrivalLoftLeft();
        } else if (watched == DBCombo1) {
            entryLoftLeft();
        } else if (auto* fee = qobject_cast<QLineEdit*>(watched);
                   fee && (fee == Text3 || fee == GebyrSlag || fee == Text4 || fee == Text5 || fee == GratisDuer)
                   && fee->text().isEmpty()) {
            // An empty fee is no fee.
            fee->setText(QStringLiteral("0"));
            if (forms::FieldBinding* binding = R_Kapflyvning->bindingOf(fee))
                binding->setDataChanged(true);
        }
        break;
    default:
        break;
    }
    return false;
}

void KapflyvningerDialog::closeEvent(QCloseEvent* event)
{
    if (DeltagereChanged) {
        SSTab1->setCurrentIndex(Entries);
        if (!ChkSportsduer()) {
            event->ignore();
            DBGrid1->setFocus();
            return;
        }
    }
    try {
        forms::CloseDataControls(this);
    } catch (const RuntimeError& e) {
        // The race's pending edits could not be written: the dialog stays open with them.
        showError(e.text());
        event->ignore();
        return;
    }
    event->accept();
    QWidget::closeEvent(event);
    withdraw();
    // The race list shows the race again, opened when it is closed.
    QApplication::processEvents();
    try {
        showRaceList()->refreshOn(CurrentRecord.toInt());
    } catch (const RuntimeError&) {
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

bool KapflyvningerDialog::tryClose()
{
    return forms::unloadForm(this);
}

} // namespace pv::races
