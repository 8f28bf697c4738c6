#include "lofts/ui/SlagDialog.h"

#include "core/helpers.h"
#include "core/session.h"
#include "core/window_kinds.h"
#include "lofts/loft_changes.h"
#include "lofts/ui/grid_columns.h"
#include "lofts/ui/CheckTab.h"
#include "lofts/ui/PigeonTab.h"
#include "lofts/ui/SlagList.h"
#include "platform/forms/activation_watch.h"
#include "platform/dao/database.h"
#include "platform/forms/data_control.h"
#include "platform/forms/data_grid.h"
#include "platform/forms/enter_as_tab.h"
#include "platform/forms/flag_guard.h"
#include "platform/forms/leave_check.h"
#include "platform/forms/read_only_refusal.h"
#include "platform/forms/stored_into.h"
#include "platform/forms/tab_widget.h"
#include "platform/forms/window_focus.h"
#include "platform/forms/window_helpers.h"
#include "platform/forms/window_registry.h"
#include "platform/interaction/interaction.h"
#include "platform/system/clock.h"
#include "platform/value/conversions.h"
#include "platform/value/errors.h"
#include "platform/value/format.h"
#include "printing/print_form_request.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

#include <algorithm>

namespace pv::lofts {

namespace {

enum Tab { General = 0, Pigeons = 1, Vaccination = 2, Ownership = 3, Distances = 4 };

QLineEdit* box(QWidget* parent, const char* name, int maxLength = 0)
{
    auto* b = new QLineEdit(parent);
    b->setObjectName(QString::fromUtf8(name));
    if (maxLength > 0)
        b->setMaxLength(maxLength);
    return b;
}

QLabel* label(QWidget* parent, const char* name, const char* text)
{
    auto* l = new QLabel(QString::fromUtf8(text), parent);
    if (name)
        l->setObjectName(QString::fromUtf8(name));
    return l;
}

// The error text of a refused write, kept by the validate handler for its caller.
struct ValidateFailure : RuntimeError {
    using RuntimeError::RuntimeError;
};

} // namespace

SlagDialog::SlagDialog(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("SlagDialog"));
    build();
}

void SlagDialog::build()
{
    dataSource1_ = new forms::DataControl(this, QStringLiteral("DataSource1"));
    dataSource2_ = new forms::DataControl(this, QStringLiteral("DataSource2"));
    dataSource3_ = new forms::DataControl(this, QStringLiteral("DataSource3"));
    dataVac_ = new forms::DataControl(this, QStringLiteral("dataVac"));
    dataEjer_ = new forms::DataControl(this, QStringLiteral("dataEjer"));
    dataSource2_->setReadOnly(true);

    tabs_ = new forms::TabWidget(this);
    tabs_->setObjectName(QStringLiteral("SSTab1"));
    tabs_->addTab(buildGeneralTab(), QStringLiteral("Generelle Informationer"));
    pigeons_ = new PigeonTab(dataSource3_, [this] { return slagnavn_; }, tabs_);
    tabs_->addTab(pigeons_, QStringLiteral("Duebestand"));
    // The two check tabs: one family, set up twice.
    const CheckTab::Loft loft{[this] { return slagnavn_; }, [this] { return clubNumber3_; }};
    vacTab_ = new CheckTab(CheckKind::Vaccination, dataVac_, loft, checkFlags_, tabs_);
    tabs_->addTab(vacTab_, QStringLiteral("Vaccination"));
    ejerTab_ = new CheckTab(CheckKind::Ownership, dataEjer_, loft, checkFlags_, tabs_);
    tabs_->addTab(ejerTab_, QStringLiteral("Fremmede duer"));
    tabs_->addTab(buildDistanceTab(), QStringLiteral("Stationer og afstande"));
    // The controller boxes carry the last controller from one loft dialog to the next.
    vacDato_ = vacTab_->dateBox();
    vacKontrollant_ = vacTab_->controllerBox();
    ejerDato_ = ejerTab_->dateBox();
    ejerKontrollant_ = ejerTab_->controllerBox();

    cmdPrintBestand_ = new QPushButton(QStringLiteral("Udskriv"), pigeons_);
    cmdPrintBestand_->setObjectName(QStringLiteral("cmdPrintBestand"));
    pigeons_->addButton(cmdPrintBestand_);
    // The print form, loaded afresh on the inventory or distance tab and this loft.
    // A print form that cannot open says why; the dialog's edits stay.
    auto print = [this](const printing::PrintFormRequest& request) {
        try {
            printing::openPrintForm(request);
        } catch (const RuntimeError& e) {
            showError(e.text());
        }
    };
    connect(cmdPrintBestand_, &QPushButton::clicked, this,
            [this, print] { print(printing::PrintFormRequest::loftInventory(CInt(currentRecord_))); });
    connect(cmdPrintAfst_, &QPushButton::clicked, this,
            [this, print] { print(printing::PrintFormRequest::loftDistances(CInt(currentRecord_))); });

    command1_ = new QPushButton(QStringLiteral("&Luk"), this);
    command1_->setObjectName(QStringLiteral("Command1"));
    forms::SetWayOut(command1_);
    auto* bottom = new QHBoxLayout;
    bottom->addStretch();
    bottom->addWidget(command1_);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(tabs_, 1);
    layout->addLayout(bottom);
    resize(518, 381); // 7770 x 5715 twips

    connect(command1_, &QPushButton::clicked, this, [this] { forms::unloadForm(this); });
    connect(tabs_, &forms::TabWidget::tabChanged, this, &SlagDialog::tabClicked);
    connect(dataSource1_, &forms::DataControl::reposition, this, &SlagDialog::generalRepositioned);
    connect(dataSource1_, &forms::DataControl::validate, this, &SlagDialog::generalValidate);
    // A new number or name is stored as its box is left, and refused there.
    forms::SetLeaveCheck(kodenr_, [this] { return numberLeft(); });
    forms::SetLeaveCheck(navn_, [this] { return nameLeft(); });
    forms::EnterAsTab(this);
    // Every activation counts the pigeons again and forgets the ring prefix offered before.
    new forms::ActivationWatch(this, [this] {
        if (loaded_)
            pigeons_->activated();
    });
}

QWidget* SlagDialog::buildGeneralTab()
{
    auto* page = new QWidget;
    auto* frame = new QGroupBox(QStringLiteral("Slag oplysninger "), page);
    auto* grid = new QGridLayout(frame);
    int row = 0;
    auto add = [&](QLabel* l, QWidget* w) {
        grid->addWidget(l, row, 0);
        grid->addWidget(w, row, 1);
        ++row;
    };

    lblKodenr_ = label(frame, "lblKodenr", "Kode nummer :");
    kodenr_ = box(frame, "Kodenr", 3);
    // Digits only, typed or pasted: a paste holding anything else is refused whole.
    kodenr_->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), kodenr_));
    lblNavn_ = label(frame, "lblNavn", "Navn :");
    navn_ = box(frame, "Navn", 50);
    // Stored by code: the number and name as the loft is renamed, the marking and codes with
    // its row.
    forms::storesInField(kodenr_, session().Db, QStringLiteral("Slag"), QStringLiteral("Kodenr"));
    forms::storesInField(navn_, session().Db, QStringLiteral("Slag"), QStringLiteral("Navn"));
    for (QWidget* w : {static_cast<QWidget*>(lblKodenr_), static_cast<QWidget*>(kodenr_),
                       static_cast<QWidget*>(lblNavn_), static_cast<QWidget*>(navn_)})
        w->setEnabled(false);
    add(lblKodenr_, kodenr_);
    add(lblNavn_, navn_);

    auto* lblCHR = label(frame, "lblCHR", "CHR :");
    auto* chr = box(frame, "CHR", 10);
    auto* label3 = label(frame, "Label3", "Junior/Pensionist:");
    text1_ = box(frame, "Text1", 1);
    forms::storesInField(text1_, session().Db, QStringLiteral("Slag"), QStringLiteral("Markering"));
    auto* label15 = label(frame, "Label15", "Begynder:");
    auto* text2 = box(frame, "Text2");
    for (QLabel* l : {lblCHR, label3, label15})
        l->setEnabled(false);
    for (QLineEdit* b : {chr, text1_, text2})
        forms::lockBox(b);
    add(lblCHR, chr);
    add(label3, text1_);
    add(label15, text2);
    dataSource1_->bind(chr, QStringLiteral("CHR"));
    dataSource1_->bind(text2, QStringLiteral("XBegynder"));

    const struct {
        const char* caption;
        const char* name;
        const char* field;
    } bound[] = {{"Adresse :", "Adresse", "Adreese"}, {"Post nummer:", "Postnr", "Postnummer"},
                 {"By :", "By", "By"},                {"Telefon :", "Telefon", "Telefon"},
                 {"Telefax :", "Fax", "Fax"},         {"Email:", "Email", "Email"}};
    for (const auto& b : bound) {
        QLineEdit* w = box(frame, b.name);
        add(label(frame, nullptr, b.caption), w);
        dataSource1_->bind(w, QString::fromUtf8(b.field));
    }

    auto* codes = new QHBoxLayout;
    for (int i = 0; i < 3; ++i) {
        kode_[i] = box(frame, QStringLiteral("Kode%1").arg(i + 1).toUtf8().constData(), 1);
        kode_[i]->setMaximumWidth(30);
        forms::tellAtFirstEdit(kode_[i], session().Db); // stored with the loft's row, by code
        forms::storesInField(kode_[i], session().Db, QStringLiteral("Slag"), QStringLiteral("Kode%1").arg(i + 1));
        codes->addWidget(kode_[i]);
    }
    codes->addStretch();
    grid->addWidget(label(frame, nullptr, "Koder:"), row, 0);
    grid->addLayout(codes, row, 1);

    auto* layout = new QVBoxLayout(page);
    layout->addWidget(frame);
    layout->addStretch();
    return page;
}

QWidget* SlagDialog::buildDistanceTab()
{
    auto* page = new QWidget;
    dbGrid1_ = new forms::DataGrid(page);
    dbGrid1_->setObjectName(QStringLiteral("DBGrid1"));
    // Distances are kept to the metre: three decimals, aligned on the comma.
    forms::GridColumn afstand = lockedColumn("Afstand", "Afstand");
    afstand.format = QStringLiteral("0.000");
    afstand.alignment = Qt::AlignRight | Qt::AlignVCenter;
    dbGrid1_->setColumns({lockedColumn("SlagRef", "SlagRef", false), lockedColumn("Nummer", "Stationsnr"),
                          lockedColumn("Station", "Stationer.Navn"), afstand, lockedColumn("Design", "Design", false)});
    dbGrid1_->setAllowAddNew(false);
    dbGrid1_->setAllowUpdate(false);
    dbGrid1_->setAllowDelete(false);
    // Enter walks "Nummer", "Station", "Afstand", then "Nummer" of the next row.
    dbGrid1_->setEnterWalk(1, 3);
    dbGrid1_->setDataSource(dataSource2_);
    cmdPrintAfst_ = new QPushButton(QStringLiteral("Udskriv"), page);
    cmdPrintAfst_->setObjectName(QStringLiteral("cmdPrintAfst"));
    auto* layout = new QVBoxLayout(page);
    layout->addWidget(dbGrid1_, 1);
    layout->addWidget(cmdPrintAfst_, 0, Qt::AlignLeft);
    return page;
}

void SlagDialog::open(const LoftDialogRequest& request)
{
    currentRecord_ = request.kodenr;
    slagnavn_ = request.navn;
    load();
    if (request.fromList) {
        const QString number = FormatS(request.kodenr, QStringLiteral("000"));
        // A new loft's number may pass three digits: the box shows it whole, or leaving it would
        // carry a cut number to the loft (refused where another loft has it, every way out then).
        kodenr_->setMaxLength(std::max(kodenr_->maxLength(), int(number.size())));
        kodenr_->setText(number);
        navn_->setText(request.navn);
        if (request.temp) {
            for (QWidget* w : {static_cast<QWidget*>(lblKodenr_), static_cast<QWidget*>(kodenr_),
                               static_cast<QWidget*>(lblNavn_), static_cast<QWidget*>(navn_)})
                w->setEnabled(true);
        }
    }
    setCaption();
}

void SlagDialog::load()
{
    if (loaded_)
        return;
    loaded_ = true;
    forms::BusySection busy;
    forms::CenterForm(this);
    Session& s = session();
    try {
        clubNumber3_ = clubNumberThreeDigits(s.Db);
    } catch (const RuntimeError& e) {
        clubNumber3_ = padClubNumber(QString());
        showError(e.text());
    }
    const RecordSource row = loftRowSource(currentRecord_);
    dataSource1_->setRecordSource(row.sql, row.parameters);
    const QString today = Clock::today().toString(QStringLiteral("dd-MM-yy"));
    vacDato_->setText(today);
    vacKontrollant_->setText(CStr(NullToEmpty(s.SenesteVaccKontrollant)));
    ejerDato_->setText(today);
    ejerKontrollant_->setText(CStr(NullToEmpty(s.SenesteEjerKontrollant)));
    // Only the general tab reads now; every other tab reads its rows when it is entered.
    forms::BindDataControls(this, s.Db);
}

void SlagDialog::setCaption()
{
    setWindowTitle(QStringLiteral("Slag %1 (%2)").arg(CStr(currentRecord_), slagnavn_));
}

void SlagDialog::tabClicked(int previousTab)
{
    const int now = tabs_->currentIndex();
    if (now == previousTab || tabReentry_)
        return;
    try {
        saveTab(previousTab);
        loadTab(now);
        if (now == Pigeons)
            pigeons_->grid()->setFocus();
    } catch (const RuntimeError& e) {
        // A damaged file: the tab opens on what could be read; the window says once why rows are missing.
        if (forms::tellDamagedRead(this, e)) {
            if (now == Pigeons)
                pigeons_->grid()->setFocus();
            return;
        }
        // Any other error selects the tab that was left again, without a message of its own.
        tabReentry_ = true;
        tabs_->setCurrentIndex(previousTab);
        tabReentry_ = false;
    }
}

forms::DataControl* SlagDialog::controlOf(int tab) const
{
    switch (tab) {
    case Pigeons:
        return dataSource3_;
    case Vaccination:
        return dataVac_;
    case Ownership:
        return dataEjer_;
    case Distances:
        return dataSource2_;
    default:
        return nullptr;
    }
}

void SlagDialog::saveTab(int tab)
{
    forms::DataControl* control = tab == Distances ? nullptr : controlOf(tab);
    if (control && control->hasRecordset() && control->editMode() != 0)
        control->updateRecord();
}

void SlagDialog::loadTab(int tab)
{
    Session& s = session();
    auto point = [&](forms::DataControl* control, const RecordSource& source) {
        control->setDatabase(s.Db);
        control->setRecordSource(source.sql, source.parameters);
        control->refresh();
    };
    switch (tab) {
    case Pigeons:
        point(dataSource3_, pigeonSource(slagnavn_));
        break;
    case Vaccination:
        vacTab_->reload();
        break;
    case Ownership:
        ejerTab_->reload();
        break;
    case Distances:
        point(dataSource2_, distanceSource(currentRecord_));
        break;
    default:
        break;
    }
}

void SlagDialog::generalRepositioned()
{
    const bool row = dataSource1_->hasCurrentRow();
    auto field = [&](const char* name) {
        return row ? CStr(NullToEmpty(dataSource1_->recordset().value(QString::fromUtf8(name)))) : QString();
    };
    text1_->setText(field("Markering"));
    for (int i = 0; i < 3; ++i)
        kode_[i]->setText(field(QStringLiteral("Kode%1").arg(i + 1).toUtf8().constData()));
}

void SlagDialog::generalValidate(forms::ValidateEvent& event)
{
    if (!dataSource1_->hasCurrentRow())
        return;
    try {
        // The bound boxes first, then the boxes this dialog fills itself.
        dataSource1_->updateRecord();
        event.save = false;
        dao::Recordset& rs = dataSource1_->recordset();
        const QList<QPair<QString, QLineEdit*>> unbound = {{QStringLiteral("Markering"), text1_},
                                                           {QStringLiteral("Kode1"), kode_[0]},
                                                           {QStringLiteral("Kode2"), kode_[1]},
                                                           {QStringLiteral("Kode3"), kode_[2]}};
        bool differs = false;
        for (const auto& [field, w] : unbound)
            differs = differs || !NullEqual(rs.value(field), EmptyToNull(Variant(w->text())));
        if (!differs)
            return;
        rs.edit();
        try {
            for (const auto& [field, w] : unbound)
                rs.setValue(field, EmptyToNull(Variant(w->text())));
            rs.update();
        } catch (...) {
            rs.cancelUpdate();
            throw;
        }
    } catch (const RuntimeError& e) {
        // The row stays with its edits; the caller reports the failure.
        event.action = forms::DataAction::Cancel;
        validateError_ = e.text();
        validateErrorNumber_ = e.number();
    }
}

void SlagDialog::saveGeneral()
{
    validateError_.clear();
    if (!dataSource1_->runValidate(forms::DataAction::Update) && !validateError_.isEmpty())
        throw RuntimeError(validateErrorNumber_, validateError_);
}

void SlagDialog::savePendingEdits()
{
    saveGeneral();
    for (int tab : {int(Pigeons), int(Vaccination), int(Ownership)})
        saveTab(tab);
}

void SlagDialog::refresh()
{
    // The pigeon-inventory import's refresh: the pigeon list shows the table's rows again. The
    // loft's own boxes are left as typed (writing them here could fail for a reason of theirs,
    // and the import is no save of the loft); a tab not yet entered reads its rows when it is.
    if (controlOf(Pigeons)->hasRecordset())
        loadTab(Pigeons);
    pigeons_->CalcAntal();
}

std::optional<Message> SlagDialog::numberLeft()
{
    if (changing_ || !kodenr_->isEnabled())
        return std::nullopt;
    const LoftChangePlan plan = planNumberChange(kodenr_->text(), currentRecord_);
    return changeLoft(kodenr_, plan, [&] { renumberLoft(session().Db, CLng(currentRecord_), plan.kodenr); }, [&] {
        currentRecord_ = Variant(plan.kodenr);
        kodenr_->setText(Format(double(plan.kodenr), QStringLiteral("000")));
        setCaption();
        const RecordSource row = loftRowSource(currentRecord_);
        dataSource1_->setRecordSource(row.sql, row.parameters);
        dataSource1_->refresh();
        unloadSteps();
    });
}

std::optional<Message> SlagDialog::nameLeft()
{
    if (changing_ || !navn_->isEnabled())
        return std::nullopt;
    const LoftChangePlan plan = planNameChange(navn_->text(), slagnavn_);
    return changeLoft(navn_, plan, [&] { renameLoft(session().Db, slagnavn_, plan.navn); }, [&] {
        slagnavn_ = plan.navn;
        // The box's undo starts at the stored name, as the number box's does at the stored
        // number: Ctrl+Z never brings back a name the loft no longer has, which another loft
        // may have taken, so that every way out would be refused with nothing left to undo.
        navn_->setText(plan.navn);
        setCaption();
        dataSource1_->refresh();
        unloadSteps();
        repointPigeonGrids();
    });
}

std::optional<Message> SlagDialog::changeLoft(QLineEdit* box, const LoftChangePlan& plan,
                                              const std::function<void()>& change, const std::function<void()>& follow)
{
    if (plan.kind == LoftChangePlan::Kind::Unchanged)
        return std::nullopt;
    const forms::FlagGuard changing(changing_, this);
    // The messages' own loops may delete the window: then nothing of it is read.
    const QPointer<SlagDialog> alive(this);
    if (plan.kind == LoftChangePlan::Kind::Refused)
        return Message{plan.message, QStringLiteral("Fejl"), Buttons::OkOnly, Icon::Exclamation};
    // An error is shown, then the loft list shows what is stored; false when the window went.
    const auto showAndList = [&](const RuntimeError& e) {
        showError(e.text());
        if (!alive)
            return false;
        try {
            unloadSteps();
        } catch (const RuntimeError&) {
            // The unload steps pass over their own errors, as at closing.
        }
        return true;
    };
    try {
        saveGeneral();
        change();
    } catch (const RuntimeError& e) {
        if (forms::tellReadOnlyRefusal(this, e)) {
            if (!alive)
                return std::nullopt;
            // A read-only file takes no new number or name: the box shows the loft's own again.
            box->setText(box == kodenr_ ? Format(double(CLng(currentRecord_)), QStringLiteral("000")) : slagnavn_);
            return std::nullopt;
        }
        // Nothing changed: the typed text and the focus stay for correction.
        if (!showAndList(e))
            return std::nullopt;
        return forms::toldRefusal();
    }
    try {
        follow();
    } catch (const RuntimeError& e) {
        showAndList(e);
    }
    return std::nullopt;
}

void SlagDialog::repointPigeonGrids()
{
    // Tabs not yet entered build their sources from the new name when they are.
    saveTab(Vaccination);
    saveTab(Ownership);
    if (dataVac_->hasRecordset())
        loadTab(Vaccination);
    if (dataEjer_->hasRecordset())
        loadTab(Ownership);
}

void SlagDialog::unloadSteps()
{
    Session& s = session();
    s.SenesteVaccKontrollant = Variant(vacKontrollant_->text());
    s.SenesteEjerKontrollant = Variant(ejerKontrollant_->text());
    if (shell::ListWindow* list = shell::findListWindow(kinds::SlagList)) {
        list->refresh();
        list->goToKey(key());
    }
}

bool SlagDialog::passCloseChecks()
{
    // A read-only file's edits go at the close, told once; others stay for correction.
    return forms::storeOrTellRefusal(this, [this] {
        savePendingEdits();
        (void)forms::StoreDataControls(this); // the last step: a window gone meanwhile asks nothing more
    });
}

void SlagDialog::closeEvent(QCloseEvent* event)
{
    try {
        if (!forms::CloseDataControlsOrDiscard(this, [this] { savePendingEdits(); }))
            return; // a message's events deleted the window
    } catch (const RuntimeError& e) {
        // The edits stay for correction; the window stays open.
        showError(e.text());
        event->ignore();
        return;
    }
    try {
        unloadSteps();
    } catch (const RuntimeError&) {
        // Closing goes on whatever the list does.
    }
    QWidget::closeEvent(event);
    withdraw();
}

SlagDialog::~SlagDialog()
{
    withdraw();
}

QString SlagDialog::kind() const
{
    return kinds::SlagDialog;
}

shell::RecordKey SlagDialog::key() const
{
    return CLng(currentRecord_);
}

void SlagDialog::bringToFront()
{
    forms::bringToFront(this);
}

bool SlagDialog::tryClose()
{
    return forms::unloadForm(this);
}

} // namespace pv::lofts
