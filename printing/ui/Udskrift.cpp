#include "printing/ui/Udskrift.h"

#include "core/session.h"
#include "platform/dao/recordset.h"
#include "platform/forms/activation_watch.h"
#include "platform/forms/data_control.h"
#include "platform/forms/mdi_frame.h"
#include "platform/forms/tab_widget.h"
#include "platform/forms/window_helpers.h"
#include "platform/forms/window_registry.h"
#include "platform/interaction/interaction.h"
#include "platform/shell/windows.h"
#include "platform/value/conversions.h"
#include "printing/ui/OlympiadPage.h"
#include "printing/ui/Udskrivbox.h"
#include "printing/ui/loft_tab.h"
#include "printing/ui/race_tab.h"
#include "printing/ui/season_tab.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QLineEdit>
#include <QVBoxLayout>

namespace pv::printing {

Udskrift::Udskrift(dao::Database db, QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("Udskrift"));
    setWindowTitle(QStringLiteral("Udskriv"));
    setAttribute(Qt::WA_DeleteOnClose);

    context_.db = std::move(db);
    context_.prints = std::make_shared<PrintDatabase>(context_.db);
    context_.form = this;
    context_.unload = [this] { forms::unloadForm(this); };
    context_.slag = new forms::DataControl(this, QStringLiteral("Slag"));
    context_.slag->setRecordSource(QStringLiteral("Q_slag"));
    context_.slag->setReadOnly(true);
    context_.kapflyvninger = new forms::DataControl(this, QStringLiteral("Kapflyvninger"));
    context_.kapflyvninger->setRecordSource(QStringLiteral("Q_Kapflyvninger"));
    context_.mesterskaber = new forms::DataControl(this, QStringLiteral("Mesterskaber"));
    context_.mesterskaber->setRecordSource(QStringLiteral("Select * From Mesterskaber Order By Kode, Tittel"));

    mainTab = new forms::TabWidget(this);
    mainTab->setObjectName(QStringLiteral("MainTab"));
    slagTab = new LoftTab(context_, mainTab);
    kapflTab = new RaceTab(context_, mainTab);
    andreTab = new SeasonTab(context_, mainTab);
    mainTab->addTab(slagTab, QStringLiteral("Slag"));
    mainTab->addTab(kapflTab, QStringLiteral("Kapflyvninger"));
    mainTab->addTab(andreTab, QString::fromUtf8("Mesterskaber/Statistik"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(mainTab);
}

Udskrift::~Udskrift() = default;

void Udskrift::load()
{
    // The performance card's share starts at 25 %; from here on one sort box of the club
    // accounts stays ticked.
    andreTab->cards->proc->setText(QStringLiteral("25"));
    kapflTab->accounts->armSortBoxes();
    // A loaded window, centred as it is shown, its data controls reading the club file.
    forms::loadForm(this);
    forms::CenterForm(this);
    forms::BindDataControls(this, context_.db);
    fillLoftCombos();
    andreTab->diplomas->fillChampionships();
    andreTab->diplomas->mesterskab->setCurrentIndex(-1); // no championship chosen at start
    // The week boxes show the session's week, the stamping list's week the clock list's, and its
    // race list that week's races; the race grids stand at the first race of that week or later.
    kapflTab->setWeekBoxes(session().AktuelUge);
    DiversePage* diverse = kapflTab->diverse;
    diverse->stemplUge->setEditText(kapflTab->clocks->uge->currentText());
    diverse->stampingWeekChanged();
    kapflTab->moveRacesToWeek();
    // What follows fails no load: an error is passed over and the load goes on.
    const auto passOver = [](const auto& step) {
        try {
            step();
        } catch (const std::exception&) {
            // Passed over: the form opens without this step's part.
        }
    };
    passOver([this] { saveOpenDialogEdits(); });
    passOver([this] { andreTab->olympiad->fillLists(); });
    // A championship made or changed in its own window while this form is open is listed when
    // the user comes back here; a loft number typed before leaving starts again.
    new forms::ActivationWatch(this, [this] {
        slagTab->clearTypedNumber();
        andreTab->rereadChampionships();
    });
    // Made at the least size its filled pages need: in a small main window the form reaches past
    // the area, whose scroll bars bring the rest into view, rather than squeezing its controls
    // over each other. Where the area has room it opens larger, as its pages ask.
    resize(minimumSizeHint());
}

void Udskrift::fillLoftCombos()
{
    QStringList lofts;
    dao::Recordset rs = context_.db.openRecordset(QStringLiteral("Select * From Slag Order By Kodenr"),
                                                  dao::RecordsetType::Snapshot);
    for (; !rs.eof(); rs.moveNext())
        lofts << loftComboText(rs.value(QStringLiteral("Kodenr")), CStr(rs.value(QStringLiteral("Navn"))));
    for (QComboBox* c : slagTab->loftCombos() + kapflTab->loftCombos() + andreTab->loftCombos()) {
        c->addItems(lofts);
        c->setCurrentIndex(-1);
        c->setEditText(QString());
    }
}

void Udskrift::saveOpenDialogEdits()
{
    // The pending edits of every open record dialog, written as they stand.
    for (shell::RecordWindow* w : shell::openRecordWindows()) {
        try {
            w->savePendingEdits();
        } catch (const std::exception&) {
            // Passed over, as at the end of the load: a dialog whose edits cannot be saved leaves the
            // others to be saved.
        }
    }
}

void Udskrift::applyRequest(const PrintFormRequest& r)
{
    if (r.mainTab) {
        mainTab->setCurrentIndex(*r.mainTab);
        if (r.innerTab)
            qobject_cast<QTabWidget*>(mainTab->widget(*r.mainTab))->setCurrentIndex(*r.innerTab);
    }
    const auto moveTo = [](forms::DataControl* data, const char* field, const Variant& key) {
        if (data->hasRecordset())
            data->findFirst(QString::fromUtf8(field) + QStringLiteral(" = ?"), dao::Parameters{key});
    };
    if (r.loftKodenr)
        moveTo(context_.slag, "Kodenr", Variant(*r.loftKodenr));
    if (r.loftText)
        kapflTab->entries->slag->setEditText(*r.loftText);
    if (r.raceKey)
        moveTo(context_.kapflyvninger, "RecordCounter", Variant(*r.raceKey));
    if (r.week)
        kapflTab->clocks->uge->setEditText(*r.week);
    if (r.championshipKey)
        moveTo(context_.mesterskaber, "RecordCounter", Variant(*r.championshipKey));
    if (r.dmChoice)
        andreTab->championships->dm->setChecked(true);
    if (r.dmLoftText)
        andreTab->championships->slagDM->setEditText(*r.dmLoftText);
}

void Udskrift::closeEvent(QCloseEvent* event)
{
    // Unloading the print form unloads the print box too.
    if (QWidget* box = forms::findForm(QStringLiteral("Udskrivbox")))
        if (auto* b = qobject_cast<Udskrivbox*>(box))
            b->unload();
    event->accept();
}

void openFreshPrintForm(const PrintFormRequest& request)
{
    if (QWidget* old = forms::findForm(QStringLiteral("Udskrift")))
        forms::unloadForm(old);
    auto* form = new Udskrift(session().Db);
    try {
        form->load();
    } catch (const std::exception& e) {
        forms::unloadForm(form);
        delete form;
        showError(errorText(e));
        return;
    }
    form->applyRequest(request);
    forms::showChildWindow(form);
}

} // namespace pv::printing
