#include "championships/ui/MesterskaberDialog.h"

#include "championships/championship_data.h"
#include "championships/championship_rules.h"
#include "championships/ui/ChampionshipCountsTab.h"
#include "championships/ui/ChampionshipGeneralTab.h"
#include "championships/ui/ChampionshipLoftsTab.h"
#include "championships/ui/ChampionshipPigeonsTab.h"
#include "championships/ui/ChampionshipRacesTab.h"
#include "championships/ui/championship_tab_support.h"
#include "core/session.h"
#include "core/window_kinds.h"
#include "platform/dao/dao_error.h"
#include "platform/forms/activation_watch.h"
#include "platform/forms/data_control.h"
#include "platform/forms/enter_as_tab.h"
#include "platform/forms/own_record.h"
#include "platform/forms/read_only_refusal.h"
#include "platform/forms/stored_into.h"
#include "platform/forms/window_focus.h"
#include "platform/forms/window_helpers.h"
#include "platform/forms/window_registry.h"
#include "platform/interaction/interaction.h"
#include "platform/shell/registry.h"
#include "platform/value/errors.h"
#include "printing/print_form_request.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include <stdexcept>

namespace pv::champs {

namespace {

QString u(const char* s)
{
    return QString::fromUtf8(s);
}

} // namespace

MesterskaberDialog::MesterskaberDialog(const shell::RecordRequest& request, QWidget* parent)
    : QWidget(parent)
{
    forms::BusySection busy;
    setObjectName(kinds::MesterskaberDialog);
    key_ = request.key.value_or(static_cast<shell::RecordKey>(session().ValgtPost.numberValue()));
    CurrentRecord = QString::number(key_);
    // Every write of the window asks for its championship.
    forms::OwnRecord::set(this, session().Db,
                          dao::OwnRecord(u("Mesterskaber"), {{u("Recordcounter"), Variant(static_cast<int>(key_))}}));
    build();
    if (!request.caption.isEmpty())
        setWindowTitle(request.caption);
    lofts_->fill();
    pigeons_->fill();
    loadRow();
    forms::EnterAsTab(this);
    forms::CenterForm(this);
    new forms::ActivationWatch(this, [this] { activate(); });
}

MesterskaberDialog::~MesterskaberDialog()
{
    withdraw();
}

QString MesterskaberDialog::kind() const
{
    return kinds::MesterskaberDialog;
}

// ---- building ---------------------------------------------------------------------------------

void MesterskaberDialog::build()
{
    SSTab1 = named(new QTabWidget(this), "SSTab1");
    general_ = new ChampionshipGeneralTab;
    counts_ = new ChampionshipCountsTab;
    races_ = new ChampionshipRacesTab(static_cast<int>(key_));
    lofts_ = new ChampionshipLoftsTab(static_cast<int>(key_));
    pigeons_ = new ChampionshipPigeonsTab(static_cast<int>(key_));
    SSTab1->addTab(general_, u("Generelle Informationer"));
    SSTab1->addTab(counts_, u("Medtag antal..."));
    SSTab1->addTab(races_, u("Tildeling af kapflyvninger"));
    SSTab1->addTab(lofts_, u("Deltagende slag"));
    SSTab1->addTab(pigeons_, u("Deltagende duer"));
    connect(SSTab1, &QTabWidget::currentChanged, this, &MesterskaberDialog::tabChanged);
    // Their boxes are stored as the window is saved or left.
    for (QWidget* tab : std::initializer_list<QWidget*>{general_, counts_})
        forms::tellAtFirstEditWithin(tab, session().Db);
    connect(general_, &ChampionshipGeneralTab::captionEdited, this, &MesterskaberDialog::SetCaption);
    connect(general_, &ChampionshipGeneralTab::typeChanged, counts_, &ChampionshipCountsTab::showLabels);

    cmdPrint = named(new QPushButton(u("Udskriv"), this), "cmdPrint");
    Command1 = named(new QPushButton(u("Luk"), this), "Command1");
    connect(cmdPrint, &QPushButton::clicked, this, &MesterskaberDialog::print);
    connect(Command1, &QPushButton::clicked, this, [this] { forms::unloadForm(this); });

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdPrint);
    buttons->addWidget(Command1);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(SSTab1, 1);
    layout->addLayout(buttons);
    resize(640, 520);
}

// ---- the row ----------------------------------------------------------------------------------

void MesterskaberDialog::loadRow()
{
    const ChampionshipEdits row = shownChampionship(readChampionshipRow(session().Db, static_cast<int>(key_)));
    general_->show(row);
    counts_->show(row);
    loaded_ = shownEdits();
}

ChampionshipEdits MesterskaberDialog::shownEdits() const
{
    ChampionshipEdits edits;
    general_->read(edits);
    counts_->read(edits);
    return edits;
}

void MesterskaberDialog::savePendingEdits()
{
    const ChampionshipEdits edits = shownEdits();
    // Where nothing can be stored an unchanged row needs no write, and no refusal is told for it:
    // the first edit tells it.
    if (edits == loaded_ && forms::nothingCanBeStoredFrom(general_))
        return;
    forms::writeForWindow(this, [&] { saveChampionship(session().Db, static_cast<int>(key_), edits); });
    races_->enableForType(edits.type);
}

bool MesterskaberDialog::saveShowingError(bool forCommand)
{
    try {
        savePendingEdits();
        return true;
    } catch (const RuntimeError& e) {
        if (e.number() == dao::jet::RecordDeleted) {
            // Nothing is stored for a championship that is gone, and the window may go: what was
            // typed is told lost once for the window, a command of the person's own each time.
            if (forCommand)
                showFejl(e.text());
            else if (shownEdits() != loaded_)
                (void)forms::tellReadOnlyRefusal(this, dao::DaoError::ownRecordGone());
            return !forCommand;
        }
        if (forms::tellReadOnlyRefusal(this, e)) {
            // A read-only file stores nothing: the row shows as stored, and the window goes on.
            try {
                loadRow();
            } catch (const RuntimeError&) {
                // A row that cannot be read again leaves the boxes as typed; nothing is stored.
            }
            return true;
        }
        // A text its field refuses is told and kept, to be mended where it was typed.
        showFejl(e.text());
        return false;
    }
}

void MesterskaberDialog::SetCaption()
{
    if (const std::optional<QString> caption = championshipCaption(general_->Text1->text(), general_->Text2->text()))
        setWindowTitle(*caption);
}

// ---- activation, tabs, closing ----------------------------------------------------------------

void MesterskaberDialog::activate()
{
    lofts_->forgetTyped();
    tabChanged(SSTab1->currentIndex());
}

void MesterskaberDialog::tabChanged(int index)
{
    forms::BusySection busy;
    if (!saveShowingError()) {
        // The edits stay, shown on the tab where they were made.
        if (index != shownTab_) {
            const QSignalBlocker block(SSTab1);
            SSTab1->setCurrentIndex(shownTab_);
        }
        return;
    }
    shownTab_ = index;
    if (index == Races)
        races_->load();
}

void MesterskaberDialog::closeEvent(QCloseEvent* event)
{
    if (!saveShowingError()) {
        event->ignore();
        return;
    }
    event->accept();
    QWidget::closeEvent(event);
    withdraw();
    // The championship list shows this championship, opened when it is closed.
    if (shell::ListWindow* list = shell::registry().showList(kinds::MesterskaberList)) {
        list->refresh();
        list->goToKey(key_);
    }
}

void MesterskaberDialog::bringToFront()
{
    forms::bringToFront(this);
}

void MesterskaberDialog::refresh()
{
    loadRow();
    lofts_->fill();
    pigeons_->fill();
    if (SSTab1->currentIndex() == Races)
        races_->load();
}

bool MesterskaberDialog::tryClose()
{
    return forms::unloadForm(this);
}

void MesterskaberDialog::print()
{
    // The row that cannot be saved is told and its edits stay; on a read-only file the row prints
    // as stored.
    if (!saveShowingError(true))
        return;
    try {
        printing::openPrintForm(printing::PrintFormRequest::championship(key_));
    } catch (const RuntimeError& e) {
        // A print form that cannot open is told.
        showFejl(e.text());
    } catch (const std::logic_error& e) {
        // The print form refuses a request it cannot serve: told the same way.
        showFejl(QString::fromUtf8(e.what()));
    }
}

} // namespace pv::champs
