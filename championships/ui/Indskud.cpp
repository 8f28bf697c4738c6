#include "championships/ui/Indskud.h"

#include "championships/stakes.h"
#include "championships/stakes_tab_rules.h"
#include "championships/ui/DmChoiceTab.h"
#include "championships/ui/PrizeTemplatesTab.h"
#include "championships/ui/SettingsTab.h"
#include "championships/ui/StakesTab.h"
#include "core/session.h"
#include "core/window_kinds.h"
#include "platform/forms/activation_watch.h"
#include "platform/forms/data_grid.h"
#include "platform/forms/enter_as_tab.h"
#include "platform/forms/mdi_frame.h"
#include "platform/forms/read_only_refusal.h"
#include "platform/forms/tab_widget.h"
#include "platform/forms/window_focus.h"
#include "platform/forms/window_helpers.h"
#include "platform/forms/window_registry.h"
#include "platform/interaction/interaction.h"
#include "platform/shell/busy.h"
#include "platform/value/errors.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace pv::champs {

namespace {

QString u(const char* s)
{
    return QString::fromUtf8(s);
}

} // namespace

Indskud::Indskud(QWidget* parent) : QWidget(parent)
{
    shell::BusySection busy;
    setObjectName(kinds::Indskud);
    setWindowTitle(u("Indskud, præmier og markeringer"));
    setWindowFlags(windowFlags() & ~(Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint));

    tabs_ = new forms::TabWidget(this);
    tabs_->setObjectName(u("tabs"));
    tabs_->addTab(stakes_ = new StakesTab, u("Indskud"));
    tabs_->addTab(prizes_ = new PrizeTemplatesTab, u("Præmier"));
    tabs_->addTab(markings_ = new MarkingsTab, u("Markeringer"));
    tabs_->addTab(speed_ = new SpeedTab, u("Hastighed"));
    tabs_->addTab(supplements_ = new SupplementsTab, u("Tillæg"));
    tabs_->addTab(maxPoints_ = new MaxPointsTab, u("Max.point"));
    tabs_->addTab(dm_ = new DmChoiceTab, u("DM"));
    luk_ = new QPushButton(u("&Luk"), this);
    luk_->setObjectName(u("Command1"));
    connect(luk_, &QPushButton::clicked, this, [this] { forms::unloadForm(this); });
    dm_->checkLoftBox(luk_);
    // The stakes and the settings are stored as the window is left (the DM list by its own button).
    forms::tellAtFirstEditWithin(stakes_, session().Db);
    for (SettingsTab* tab : settingsTabs())
        forms::tellAtFirstEditWithin(tab, session().Db);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(tabs_);
    auto* bottom = new QHBoxLayout;
    bottom->addStretch();
    bottom->addWidget(luk_);
    layout->addLayout(bottom);

    // Opening: the federation's row first, then the settings, the templates and the DM lists.
    stakes_->Option1->setChecked(true);
    stakes_->showRegistry(u("Qvn"));
    const QHash<QString, QString> settings = readSettings(session().Db);
    settingsFound_ = !settings.isEmpty();
    for (SettingsTab* tab : settingsTabs())
        tab->showSettings(settings, settingsFound_);
    // Placing points set from the row counts as no change.
    markings_->watchPlacingPoints();
    prizes_->load();
    dm_->load();

    forms::EnterAsTab(this);
    new forms::ActivationWatch(this, [this] { onActivated(); });
    adjustSize();
    setFixedSize(sizeHint());
    forms::CenterForm(this);
}

Indskud::~Indskud()
{
    withdraw();
}

QString Indskud::kind() const
{
    return kinds::Indskud;
}

void Indskud::bringToFront()
{
    forms::bringToFront(this);
}

QList<SettingsTab*> Indskud::settingsTabs() const
{
    return {prizes_, markings_, speed_, supplements_, maxPoints_};
}

void Indskud::onActivated()
{
    QHash<QString, QString> texts;
    QHash<QString, bool> checks;
    for (SettingsTab* tab : settingsTabs())
        tab->readSettings(texts, checks);
    const QHash<QString, QString> filled = zeroFilledOnActivation(texts);
    for (SettingsTab* tab : settingsTabs())
        tab->setTexts(filled);
    dm_->refreshRaces();
}

bool Indskud::saveSettingsShowingError()
{
    if (!settingsFound_)
        return true;
    QHash<QString, QString> texts;
    QHash<QString, bool> checks;
    for (SettingsTab* tab : settingsTabs())
        tab->readSettings(texts, checks);
    // A read-only file stores nothing: the window closes without them. Other refusals keep the
    // settings in their boxes and the window open, to be mended and closed again.
    return forms::storeOrTellRefusal(this, [&] { saveSettings(session().Db, texts, checks); });
}

bool Indskud::passCloseChecks()
{
    // A message's events may delete the window: then nothing of it is read, and nothing of it is
    // left to keep, so the checks end there as passed.
    const QPointer<Indskud> alive(this);
    if (dm_->editing() && !dmLeftUnsaved_) {
        const Answer answer =
            msgBox(dmUnsavedQuestion(dm_->loftText()), Buttons::YesNoCancel, Icon::Critical, u("Gem"), 1);
        if (!alive)
            return true;
        if (answer == Answer::Cancel)
            return false;
        if (answer == Answer::Yes) {
            dm_->gem();
            if (!alive)
                return true;
            if (dm_->editing()) {
                tabs_->setCurrentIndex(Dm);
                return false;
            }
        } else {
            dmLeftUnsaved_ = true; // asked once for this close
        }
    }
    // The rows shown are stored; a failure keeps the window open with its edits.
    const bool left = stakes_->leaveSection();
    if (!alive)
        return true;
    if (!left)
        return false;
    switch (prizes_->saveRows()) {
    case forms::RowSave::Refused:
        return false;
    case forms::RowSave::Gone:
        return true;
    case forms::RowSave::Stored:
        break;
    }
    return saveSettingsShowingError();
}

void Indskud::closeEvent(QCloseEvent* event)
{
    event->ignore();
    const QPointer<Indskud> alive(this);
    const bool passed = passCloseChecks();
    if (!alive)
        return; // a message's events deleted the window
    dmLeftUnsaved_ = false;
    if (!passed)
        return;
    event->accept();
    QWidget::closeEvent(event);
    withdraw();
}

Indskud* showStakesWindow()
{
    auto* window = new Indskud;
    forms::showChildWindow(window);
    return window;
}

} // namespace pv::champs
