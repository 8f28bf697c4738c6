#include "lofts/ui/SlagDialog.h"

#include "core/helpers.h"
#include "core/session.h"
#include "core/window_kinds.h"
#include "lofts/loft_changes.h"
#include "lofts/ui/CheckTab.h"
#include "lofts/ui/DistanceTab.h"
#include "lofts/ui/LoftGeneralTab.h"
#include "lofts/ui/PigeonTab.h"
#include "lofts/ui/SlagList.h"
#include "platform/forms/activation_watch.h"
#include "platform/dao/database.h"
#include "platform/dao/stored_record.h"
#include "platform/forms/data_control.h"
#include "platform/forms/data_grid.h"
#include "platform/forms/enter_as_tab.h"
#include "platform/forms/flag_guard.h"
#include "platform/forms/leave_check.h"
#include "platform/forms/own_record.h"
#include "platform/forms/read_only_refusal.h"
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
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace pv::lofts {

namespace {

enum Tab { General = 0, Pigeons = 1, Vaccination = 2, Ownership = 3, Distances = 4 };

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
    general_ = new LoftGeneralTab(dataSource1_);
    tabs_->addTab(general_, QStringLiteral("Generelle Informationer"));
    pigeons_ = new PigeonTab(dataSource3_, [this] { return slagnavn_; }, tabs_);
    tabs_->addTab(pigeons_, QStringLiteral("Duebestand"));
    // The two check tabs: one family, set up twice.
    const CheckTab::Loft loft{[this] { return slagnavn_; }, [this] { return clubNumber3_; }};
    vacTab_ = new CheckTab(CheckKind::Vaccination, dataVac_, loft, checkFlags_, tabs_);
    tabs_->addTab(vacTab_, QStringLiteral("Vaccination"));
    ejerTab_ = new CheckTab(CheckKind::Ownership, dataEjer_, loft, checkFlags_, tabs_);
    tabs_->addTab(ejerTab_, QStringLiteral("Fremmede duer"));
    distances_ = new DistanceTab(dataSource2_);
    tabs_->addTab(distances_, QStringLiteral("Stationer og afstande"));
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
    connect(distances_->cmdPrintAfst, &QPushButton::clicked, this,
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
    forms::SetLeaveCheck(general_->Kodenr, [this] { return numberLeft(); });
    forms::SetLeaveCheck(general_->Navn, [this] { return nameLeft(); });
    forms::EnterAsTab(this);
    // Every activation counts the pigeons again and forgets the ring prefix offered before.
    new forms::ActivationWatch(this, [this] {
        if (loaded_)
            pigeons_->activated();
    });
}

void SlagDialog::open(const LoftDialogRequest& request)
{
    currentRecord_ = request.kodenr;
    slagnavn_ = request.navn;
    // Every write of the window asks for its loft, by its number and name as read.
    forms::OwnRecord::set(this, session().Db, loftRecord(currentRecord_, slagnavn_));
    load();
    if (request.fromList) {
        const QString number = FormatS(request.kodenr, QStringLiteral("000"));
        // A new loft's number may pass three digits: the box shows it whole, or leaving it would
        // carry a cut number to the loft (refused where another loft has it, every way out then).
        general_->Kodenr->setMaxLength(std::max(general_->Kodenr->maxLength(), int(number.size())));
        general_->Kodenr->setText(number);
        general_->Navn->setText(request.navn);
        if (request.temp)
            general_->setIdentityEditable(true);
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
        enterTab(now);
    } catch (const RuntimeError& e) {
        // A damaged file: the tab opens on what could be read; the window says once why rows are missing.
        if (forms::tellDamagedRead(this, e)) {
            enterTab(now);
            return;
        }
        // Any other error selects the tab that was left again, without a message of its own.
        tabReentry_ = true;
        tabs_->setCurrentIndex(previousTab);
        tabReentry_ = false;
    }
}

void SlagDialog::enterTab(int tab)
{
    // The pigeons are typed in their grid; the checks begin with the date to stamp.
    if (tab == Pigeons)
        pigeons_->grid()->setFocus();
    else if (tab == Vaccination)
        vacTab_->enterDateBox();
    else if (tab == Ownership)
        ejerTab_->enterDateBox();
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
    general_->Text1->setText(field("Markering"));
    for (int i = 0; i < 3; ++i)
        general_->Kode[i]->setText(field(QStringLiteral("Kode%1").arg(i + 1).toUtf8().constData()));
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
        const QList<QPair<QString, QLineEdit*>> unbound = {{QStringLiteral("Markering"), general_->Text1},
                                                           {QStringLiteral("Kode1"), general_->Kode[0]},
                                                           {QStringLiteral("Kode2"), general_->Kode[1]},
                                                           {QStringLiteral("Kode3"), general_->Kode[2]}};
        bool differs = false;
        for (const auto& [field, w] : unbound)
            differs = differs || !NullEqual(rs.value(field), EmptyToNull(Variant(w->text())));
        if (!differs)
            return;
        forms::writeForWindow(this, [&] {
            rs.edit();
            try {
                for (const auto& [field, w] : unbound)
                    rs.setValue(field, EmptyToNull(Variant(w->text())));
                rs.update();
            } catch (...) {
                rs.cancelUpdate();
                throw;
            }
        });
    } catch (const RuntimeError&) {
        // The row stays with its edits; the caller reports the failure, as it was raised.
        event.action = forms::DataAction::Cancel;
        validateFailure_ = std::current_exception();
    }
}

void SlagDialog::saveGeneral()
{
    validateFailure_ = nullptr;
    if (!dataSource1_->runValidate(forms::DataAction::Update) && validateFailure_)
        std::rethrow_exception(std::exchange(validateFailure_, nullptr));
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
    if (changing_ || !general_->Kodenr->isEnabled())
        return std::nullopt;
    const LoftChangePlan plan = planNumberChange(general_->Kodenr->text(), currentRecord_);
    return changeLoft(general_->Kodenr, plan, [&] {
        forms::writeForWindow(this, [&] { renumberLoft(session().Db, CLng(currentRecord_), plan.kodenr); });
        forms::OwnRecord::of(this)->record().setKey(QStringLiteral("Kodenr"), Variant(plan.kodenr));
    }, [&] {
        currentRecord_ = Variant(plan.kodenr);
        general_->Kodenr->setText(Format(double(plan.kodenr), QStringLiteral("000")));
        setCaption();
        const RecordSource row = loftRowSource(currentRecord_);
        dataSource1_->setRecordSource(row.sql, row.parameters);
        dataSource1_->refresh();
        unloadSteps();
    });
}

std::optional<Message> SlagDialog::nameLeft()
{
    if (changing_ || !general_->Navn->isEnabled())
        return std::nullopt;
    const LoftChangePlan plan = planNameChange(general_->Navn->text(), slagnavn_);
    return changeLoft(general_->Navn, plan, [&] {
        forms::writeForWindow(this, [&] { renameLoft(session().Db, slagnavn_, plan.navn); });
        forms::OwnRecord::of(this)->record().setKey(QStringLiteral("Navn"), Variant(plan.navn));
    }, [&] {
        slagnavn_ = plan.navn;
        // The box's undo starts at the stored name, as the number box's does at the stored
        // number: Ctrl+Z never brings back a name the loft no longer has, which another loft
        // may have taken, so that every way out would be refused with nothing left to undo.
        general_->Navn->setText(plan.navn);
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
            box->setText(box == general_->Kodenr ? Format(double(CLng(currentRecord_)), QStringLiteral("000")) : slagnavn_);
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
        // A loft another program deleted has nothing left to store: told once, the window goes.
        if (!forms::CloseDataControlsOrDiscard(this, [this] { savePendingEdits(); }))
            return; // a message's events deleted the window
    } catch (const RuntimeError& e) {
        // The edits stay for correction; the window stays open.
        const QPointer<SlagDialog> alive(this);
        showError(e.text());
        if (alive)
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
