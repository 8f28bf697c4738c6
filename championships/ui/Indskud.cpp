#include "championships/ui/Indskud.h"

#include "core/session.h"
#include "core/window_kinds.h"
#include "platform/forms/activation_watch.h"
#include "platform/forms/data_control.h"
#include "platform/forms/enter_as_tab.h"
#include "platform/forms/leave_check.h"
#include "platform/forms/tab_widget.h"
#include "platform/forms/window_helpers.h"
#include "platform/forms/window_registry.h"
#include "platform/shell/busy.h"
#include "platform/value/conversions.h"
#include "platform/value/errors.h"
#include "printing/print_form_request.h"
#include "races/ui/PrizeGrid.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QSet>
#include <QVBoxLayout>

#include <exception>

namespace pv::champs {

namespace {

QString u(const char* s)
{
    return QString::fromUtf8(s);
}

template <typename W>
W* make(QWidget* parent, const QString& name, const QString& text = QString())
{
    W* w = new W(parent);
    w->setObjectName(name);
    if constexpr (!std::is_same_v<W, QLineEdit> && !std::is_same_v<W, QComboBox> && !std::is_same_v<W, QScrollBar>)
        w->setText(text);
    return w;
}

QLabel* label(QWidget* parent, const QString& text)
{
    return new QLabel(text, parent);
}

// The text of a failure, for the error box.
QString failureText(const std::exception& e)
{
    if (const auto* r = dynamic_cast<const RuntimeError*>(&e))
        return r->text();
    return QString::fromUtf8(e.what());
}

const int kDmRows = 9;

} // namespace

Indskud::Indskud(QWidget* parent) : QWidget(parent)
{
    shell::BusySection busy;
    setObjectName(kinds::Indskud);
    setWindowTitle(u("Indskud, præmier og markeringer"));
    setWindowFlags(windowFlags() & ~(Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint));

    tabs_ = new forms::TabWidget(this);
    tabs_->setObjectName(u("tabs"));
    tabs_->addTab(buildStakesTab(), u("Indskud"));
    tabs_->addTab(buildPrizesTab(), u("Præmier"));
    tabs_->addTab(buildMarkingsTab(), u("Markeringer"));
    tabs_->addTab(buildSpeedTab(), u("Hastighed"));
    tabs_->addTab(buildSupplementsTab(), u("Tillæg"));
    tabs_->addTab(buildPointsTab(), u("Max.point"));
    tabs_->addTab(buildDmTab(), u("DM"));
    luk_ = make<QPushButton>(this, u("Command1"), u("&Luk"));
    connect(luk_, &QPushButton::clicked, this, [this] { forms::unloadForm(this); });
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(tabs_);
    auto* bottom = new QHBoxLayout;
    bottom->addStretch();
    bottom->addWidget(luk_);
    layout->addLayout(bottom);

    // Opening: the federation's row first, then the settings, the templates and the DM lists.
    option1_->setChecked(true);
    showRegistry(u("Qvn"));
    dao::Database& db = session().Db;
    const QHash<QString, QString> settings = readSettings(db);
    settingsFound_ = !settings.isEmpty();
    for (auto it = settingBoxes_.cbegin(); it != settingBoxes_.cend(); ++it) {
        it.value()->setText(settings.value(it.key()));
        it.value()->setEnabled(settingsFound_ && it.value()->isEnabled());
    }
    for (auto it = settingChecks_.cbegin(); it != settingChecks_.cend(); ++it) {
        const QString stored = settings.value(it.key());
        it.value()->setChecked(!stored.isEmpty() && stored != u("0") && stored.compare(u("False"), Qt::CaseInsensitive) != 0);
        it.value()->setEnabled(settingsFound_);
    }
    // Placing points set from the row counts as no change.
    connect(chkPlacPoint_, &QCheckBox::toggled, this, &Indskud::placingPointsChanged);

    for (forms::DataControl* c : {kPraemie_, sPraemie_}) {
        c->setDatabase(db);
        try {
            c->refresh();
        } catch (const RuntimeError&) {
            // A template that cannot be read shows no rows.
        }
    }

    dmLofts_ = dmLoftEntries(db);
    dbcboDMSlag_->addItems(dmLofts_);
    dbcboDMSlag_->setCurrentIndex(-1);
    dbcboDMSlag_->setEditText(QString());
    dmRaces_ = loadDmRaces(db);
    showDmRaceCount();
    loadDmValg();
    setDmEditing(false);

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

// ---- stakes -------------------------------------------------------------------------------------

QWidget* Indskud::buildStakesTab()
{
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    layout->addWidget(label(page, u("Alle indskud angives i hele kroner")));
    auto* games = new QHBoxLayout;
    auto classFrame = [&](const char* frameName, const char* caption, const char* game) {
        auto* frame = new QGroupBox(u(caption), page);
        frame->setObjectName(u(frameName));
        auto* grid = new QGridLayout(frame);
        for (int i = 1; i <= 6; ++i) {
            const QString field = u(game) + QString::number(i);
            QLabel* l = label(frame, QStringLiteral("Kl. %1").arg(i));
            auto* box = make<QLineEdit>(frame, field);
            grid->addWidget(l, i - 1, 0);
            grid->addWidget(box, i - 1, 1);
            stakeBoxes_.insert(field, box);
            stakeWidgets_ << l << box;
        }
        stakeWidgets_ << frame;
        games->addWidget(frame);
        return frame;
    };
    aFrame_ = qobject_cast<QFrame*>(static_cast<QWidget*>(classFrame("A_frame", "A-spil", "A_Klasse")));
    bFrame_ = qobject_cast<QFrame*>(static_cast<QWidget*>(classFrame("B_frame", "B-spil", "B_Klasse")));
    layout->addLayout(games);
    auto* others = new QGridLayout;
    const struct {
        const char* box;
        const char* field;
        const char* caption;
    } singles[] = {{"P_Klasse", "KL_P", "Kl. P"}, {"E_Klasse", "KL_E", "Kl. E"}, {"Slagspil", "Slagspil", "Slagspil"},
                   {"KL_Z", "KL_Z", "Zone"},      {"KL_R", "KL_R", "DM"}};
    int row = 0;
    for (const auto& s : singles) {
        QLabel* l = label(page, u(s.caption));
        auto* box = make<QLineEdit>(page, u(s.box));
        others->addWidget(l, row, 0);
        others->addWidget(box, row++, 1);
        stakeBoxes_.insert(u(s.field), box);
        stakeWidgets_ << l << box;
        if (QLatin1String(s.field) == QLatin1String("KL_R"))
            lblDm_ = l;
    }
    layout->addLayout(others);
    // Class, pool, elite and loft-game stakes: blank becomes 0 on leaving; zone and DM at once.
    for (auto it = stakeBoxes_.cbegin(); it != stakeBoxes_.cend(); ++it) {
        QLineEdit* box = it.value();
        if (it.key() == u("KL_Z") || it.key() == u("KL_R"))
            connect(box, &QLineEdit::textChanged, box, [box](const QString& text) {
                if (blankStake(text) != text)
                    box->setText(blankStake(text));
            });
        else
            connect(box, &QLineEdit::editingFinished, box, [box] {
                if (blankStake(box->text()) != box->text())
                    box->setText(blankStake(box->text()));
            });
    }

    auto* frame = new QGroupBox(u("Vælg regi"), page);
    auto* options = new QHBoxLayout(frame);
    option1_ = make<QRadioButton>(frame, u("Option1"), u("Qvn"));
    option2_ = make<QRadioButton>(frame, u("Option2"), u("Sektion"));
    options->addWidget(option1_);
    options->addWidget(option2_);
    layout->addWidget(frame);
    regi_ = make<QLineEdit>(page, u("Regi"));
    regi_->hide();
    connect(option1_, &QRadioButton::clicked, this, [this] {
        if (regi_->text() == u("Sektion") && !leaveSection())
            option2_->setChecked(true);
        else if (regi_->text() == u("Sektion"))
            showRegistry(u("Qvn"));
    });
    connect(option2_, &QRadioButton::clicked, this, [this] {
        if (regi_->text() == u("Qvn"))
            showRegistry(u("Sektion"));
    });
    return page;
}

void Indskud::showRegistry(const QString& regi)
{
    // Each row is found by its registry, whatever order the table holds them in.
    const std::optional<QHash<QString, QString>> row = readStakes(session().Db, regi);
    const bool section = regi == u("Sektion");
    if (section)
        sectionFound_ = row.has_value();
    regi_->setText(regi);
    for (auto it = stakeBoxes_.cbegin(); it != stakeBoxes_.cend(); ++it)
        it.value()->setText(row ? row->value(it.key()) : QString());
    for (QWidget* w : stakeWidgets_)
        w->setEnabled(section && row.has_value());
    stakeBoxes_.value(u("KL_R"))->setVisible(!section);
    lblDm_->setVisible(!section);
}

bool Indskud::leaveSection()
{
    if (regi_->text() != u("Sektion") || !sectionFound_)
        return true;
    QHash<QString, QString> texts;
    for (auto it = stakeBoxes_.cbegin(); it != stakeBoxes_.cend(); ++it)
        if (it.key() != u("KL_R"))
            texts.insert(it.key(), it.value()->text());
    try {
        saveSectionStakes(session().Db, texts);
    } catch (const RuntimeError& e) {
        showError(e.text());
        return false;
    }
    return true;
}

// ---- prize templates ----------------------------------------------------------------------------

QWidget* Indskud::buildPrizesTab()
{
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    auto* grids = new QHBoxLayout;
    auto templ = [&](const char* caption, const char* controlName, const char* table, const char* gridName,
                     forms::DataControl*& control, races::PrizeGrid*& grid) {
        auto* frame = new QGroupBox(u(caption), page);
        auto* l = new QVBoxLayout(frame);
        control = new forms::DataControl(this, u(controlName));
        control->setObjectName(u(controlName));
        control->setRecordSource(QStringLiteral("Select *, IIf(UdbetalesIkke,'','X') As Udbetales From %1 "
                                                "Order By Værdi Desc, Række")
                                     .arg(u(table)));
        grid = new races::PrizeGrid(frame);
        grid->setObjectName(u(gridName));
        grid->setDataSource(control);
        l->addWidget(grid);
        grids->addWidget(frame);
    };
    templ("Kontantpræmier", "KPræmie", "KontantPræmieInit", "DBGrid2", kPraemie_, dbGrid2_);
    templ("Slagpræmier", "SPramie", "SlagPræmieInit", "DBGrid1", sPraemie_, dbGrid1_);
    layout->addLayout(grids);
    auto* check2 = make<QCheckBox>(page, u("Check2"), u("Uddel kun en kontantpræmie pr slag"));
    settingChecks_.insert(u("Kun_en_kontpræmie_pr_slag"), check2);
    layout->addWidget(check2);
    return page;
}

// ---- settings -----------------------------------------------------------------------------------

QLineEdit* Indskud::settingBox(QWidget* parent, const QString& name, const QString& field, bool editable)
{
    auto* box = make<QLineEdit>(parent, name);
    box->setEnabled(editable);
    settingBoxes_.insert(field, box);
    return box;
}

namespace {

// A box whose blank text becomes `value`, at every change or when the focus leaves it.
void blankBecomes(QLineEdit* box, const QString& value, bool atOnce)
{
    auto fill = [box, value] {
        if (box->text().isEmpty())
            box->setText(value);
    };
    if (atOnce)
        QObject::connect(box, &QLineEdit::textChanged, box, fill);
    else
        QObject::connect(box, &QLineEdit::editingFinished, box, fill);
}

} // namespace

QWidget* Indskud::buildMarkingsTab()
{
    auto* page = new QWidget;
    auto* layout = new QGridLayout(page);
    layout->addWidget(label(page, u("Antal sportsduer for:")), 0, 0, 1, 2);
    const struct {
        const char* caption;
        const char* box;
        const char* field;
        bool editable;
    } sport[] = {{"Qvn lang", "Text16", "Sport_Qvn_L", false},
                 {"Qvn mellem", "Text3", "Sport_Qvn_M", false},
                 {"Qvn land", "Text4", "Sport_Qvn", false},
                 {"Sektion", "Text17", "Sport_Sektion", true},
                 {"Privat", "Sport_Privat", "Sport_Privat", true}};
    int row = 1;
    for (const auto& s : sport) {
        layout->addWidget(label(page, u(s.caption)), row, 0);
        QLineEdit* box = settingBox(page, u(s.box), u(s.field), s.editable);
        layout->addWidget(box, row++, 1);
        if (u(s.box) == u("Sport_Privat"))
            blankBecomes(box, u("0"), true);
        else
            blankBecomes(box, u("0"), false);
    }
    layout->addWidget(label(page, u("Antal DM-duer for:")), 0, 2, 1, 2);
    const char* dm[] = {"Marathon", "Lang", "Mellem"};
    const char* dmFields[] = {"Max_DM_marathon", "Max_DM_lang", "Max_DM_mellem"};
    for (int i = 0; i < 3; ++i) {
        layout->addWidget(label(page, u(dm[i])), i + 1, 2);
        QLineEdit* box = settingBox(page, QStringLiteral("DM(%1)").arg(i + 1), u(dmFields[i]), false);
        blankBecomes(box, u("0"), true);
        layout->addWidget(box, i + 1, 3);
    }
    auto* check1 = make<QCheckBox>(page, u("Check1"), u("Anvend mpm-systemet ved mesterskabsberegning"));
    settingChecks_.insert(u("Anvend_mpm"), check1);
    layout->addWidget(check1, 7, 0, 1, 4);
    chkPlacPoint_ = make<QCheckBox>(page, u("chkPlacPoint"), u("Anvend placeringspoint"));
    settingChecks_.insert(u("Anvend_Plac_Point"), chkPlacPoint_);
    chkPlacPoint_->installEventFilter(this);
    layout->addWidget(chkPlacPoint_, 8, 0, 1, 4);
    // The rows keep together under their captions; the room left over lies below them.
    layout->setRowStretch(layout->rowCount(), 1);
    return page;
}

QWidget* Indskud::buildSpeedTab()
{
    auto* page = new QWidget;
    auto* outer = new QVBoxLayout(page);
    auto* frame = new QGroupBox(u("Min. hastighed for duer til eksport"), page);
    auto* layout = new QGridLayout(frame);
    const char* captions[] = {"Lang:", "Mellem:"};
    const char* fields[] = {"Hastighed_9192", "Hastighed_Andre"};
    for (int i = 0; i < 2; ++i) {
        layout->addWidget(label(frame, u(captions[i])), i, 0);
        QLineEdit* box = settingBox(frame, QStringLiteral("Text%1").arg(i + 1), u(fields[i]), false);
        blankBecomes(box, u("0"), false);
        layout->addWidget(box, i, 1);
        layout->addWidget(label(frame, u("Meter/Minut")), i, 2);
    }
    outer->addWidget(frame);
    outer->addStretch();
    return page;
}

QWidget* Indskud::buildSupplementsTab()
{
    auto* page = new QWidget;
    auto* layout = new QGridLayout(page);
    const char* captions[] = {"Tillæg pr. due:", "Fast tillæg:"};
    const char* fields[] = {"Tillæg_per_due", "Fast_tillæg"};
    for (int i = 0; i < 2; ++i) {
        layout->addWidget(label(page, u(captions[i])), i, 0);
        QLineEdit* box = settingBox(page, QStringLiteral("Text%1").arg(i + 5), u(fields[i]), true);
        blankBecomes(box, u("0"), false);
        layout->addWidget(box, i, 1);
    }
    layout->setRowStretch(2, 1);
    return page;
}

QWidget* Indskud::buildPointsTab()
{
    auto* page = new QWidget;
    auto* layout = new QHBoxLayout(page);
    QGridLayout* groups[2] = {new QGridLayout, new QGridLayout};
    for (QGridLayout* g : groups) {
        g->addWidget(label(page, u("Max. point")), 0, 1);
        g->addWidget(label(page, u("Duer pr. slag")), 0, 2);
        g->addWidget(label(page, u("Step")), 0, 3);
        // Both blocks start at the top, their captions on one line, their rows close together.
        layout->addLayout(g);
        g->setAlignment(Qt::AlignTop);
    }
    int rows[2] = {1, 1};
    for (int cc : pointColourCodes()) {
        // 88 to 96 on the left; 81 to 85, 97 and 98 on the right; 99 is kept hidden.
        const int side = cc >= 88 && cc <= 96 ? 0 : 1;
        QGridLayout* g = groups[side];
        const int r = rows[side]++;
        QLabel* l = label(page, QString::number(cc));
        QLineEdit* maxPoint = settingBox(page, QStringLiteral("MestPoint(%1)").arg(cc), maxPointField(cc), true);
        QLineEdit* pigeons = settingBox(page, QStringLiteral("SE_PointPrSlag(%1)").arg(cc), stepPigeonsField(cc), true);
        QLineEdit* step = settingBox(page, QStringLiteral("SE_PointStep(%1)").arg(cc), stepField(cc), true);
        blankBecomes(maxPoint, u("1000"), true);
        connect(pigeons, &QLineEdit::editingFinished, this, [pigeons, step] {
            const StepPoints after = afterLeavingPigeons({pigeons->text(), step->text()});
            step->setText(after.step);
        });
        connect(step, &QLineEdit::editingFinished, this, [pigeons, step] {
            const StepPoints after = afterLeavingStep({pigeons->text(), step->text()});
            pigeons->setText(after.pigeons);
        });
        g->addWidget(l, r, 0);
        g->addWidget(maxPoint, r, 1);
        g->addWidget(pigeons, r, 2);
        g->addWidget(step, r, 3);
        if (cc == 99)
            for (QWidget* w : {static_cast<QWidget*>(l), static_cast<QWidget*>(maxPoint), static_cast<QWidget*>(pigeons),
                               static_cast<QWidget*>(step)})
                w->hide();
    }
    return page;
}

bool Indskud::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == chkPlacPoint_ && event->type() == QEvent::FocusIn)
        oldPlacPoint_ = chkPlacPoint_->isChecked();
    return QWidget::eventFilter(watched, event);
}

void Indskud::placingPointsChanged(bool ticked)
{
    if (ticked == oldPlacPoint_.value_or(false))
        return;
    try {
        markEveryRace(session().Db);
        oldPlacPoint_ = ticked;
    } catch (const RuntimeError& e) {
        showError(e.text());
    }
}

void Indskud::onActivated()
{
    for (const char* name : {"Text1", "Text2", "Text3", "Text4", "Text5", "Text6", "Text16", "Text17"})
        if (auto* box = findChild<QLineEdit*>(u(name)); box && box->text().isEmpty())
            box->setText(u("0"));
    refreshDmRaces();
}

// Races may have been added or deleted while the window stood in the background: the list is read
// again, the distances and stored choice with it, and marks being edited stay on the races kept.
void Indskud::refreshDmRaces()
{
    const bool editing = cmdDMgem_->isEnabled();
    QSet<int> marked;
    for (const DmRace& race : dmRaces_)
        if (race.valgt)
            marked.insert(race.recordcounter);
    try {
        dmRaces_ = loadDmRaces(session().Db);
        loadDmChoice(session().Db, dmRaces_, dmLoft());
    } catch (const RuntimeError& e) {
        showError(e.text());
    }
    if (editing)
        for (DmRace& race : dmRaces_)
            race.valgt = marked.contains(race.recordcounter);
    showDmRaceCount();
    displayDmValg();
    calcDmTotaler();
}

bool Indskud::saveSettingsShowingError()
{
    if (!settingsFound_)
        return true;
    QHash<QString, QString> texts;
    for (auto it = settingBoxes_.cbegin(); it != settingBoxes_.cend(); ++it)
        texts.insert(it.key(), it.value()->text());
    QHash<QString, bool> checks;
    for (auto it = settingChecks_.cbegin(); it != settingChecks_.cend(); ++it)
        checks.insert(it.key(), it.value()->isChecked());
    try {
        saveSettings(session().Db, texts, checks);
    } catch (const RuntimeError& e) {
        showError(e.text());
        return false;
    }
    return true;
}

// ---- national-championship choice ---------------------------------------------------------------

QWidget* Indskud::buildDmTab()
{
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    auto* top = new QHBoxLayout;
    top->addWidget(label(page, u("Aktuelt slag :")));
    dbcboDMSlag_ = make<QComboBox>(page, u("dbcboDMSlag"));
    dbcboDMSlag_->setEditable(true);
    dbcboDMSlag_->setInsertPolicy(QComboBox::NoInsert);
    top->addWidget(dbcboDMSlag_, 1);
    layout->addLayout(top);

    auto* rows = new QGridLayout;
    for (int r = 0; r < kDmRows; ++r) {
        auto* box = make<QCheckBox>(page, QStringLiteral("DMmark(%1)").arg(r));
        dmMark_ << box;
        rows->addWidget(box, r, 0);
        int column = 1;
        for (auto* list : {&dmUge_, &dmKfk_, &dmStat_, &dmLmu_}) {
            static const char* names[] = {"DMuge", "DMkfk", "DMstat", "DMlmu"};
            auto* l = make<QLabel>(page, QStringLiteral("%1(%2)").arg(u(names[column - 1])).arg(r));
            *list << l;
            rows->addWidget(l, r, column++);
        }
        connect(box, &QCheckBox::toggled, this, [this, r](bool ticked) { mark(r, ticked); });
    }
    vscrlDM_ = make<QScrollBar>(page, u("vscrlDM"));
    vscrlDM_->setOrientation(Qt::Vertical);
    vscrlDM_->setSingleStep(1);
    vscrlDM_->setPageStep(8);
    connect(vscrlDM_, &QScrollBar::valueChanged, this, [this] { displayDmValg(); });
    rows->addWidget(vscrlDM_, 0, 5, kDmRows, 1);
    layout->addLayout(rows);

    auto* totals = new QGridLayout;
    totals->addWidget(label(page, u("Antal langflyvninger :")), 0, 0);
    lblDMnLang_ = make<QLabel>(page, u("lblDMnLang"), u("0"));
    totals->addWidget(lblDMnLang_, 0, 1);
    totals->addWidget(label(page, u("Samlet afstand :")), 1, 0);
    lblDMtotAfst_ = make<QLabel>(page, u("lblDMtotAfst"), u("0"));
    totals->addWidget(lblDMtotAfst_, 1, 1);
    layout->addLayout(totals);

    auto* buttons = new QHBoxLayout;
    cmdDMgem_ = make<QPushButton>(page, u("cmdDMgem"), u("Gem"));
    cmdDMannuller_ = make<QPushButton>(page, u("cmdDMannuller"), u("Annuller"));
    cmdDMslet_ = make<QPushButton>(page, u("cmdDMslet"), u("Nulstil"));
    cmdUdskrivDM_ = make<QPushButton>(page, u("cmdUdskrivDM"), u("Udskriv"));
    for (QPushButton* b : {cmdDMgem_, cmdDMannuller_, cmdDMslet_, cmdUdskrivDM_})
        buttons->addWidget(b);
    layout->addLayout(buttons);
    connect(cmdDMgem_, &QPushButton::clicked, this, &Indskud::gem);
    connect(cmdDMannuller_, &QPushButton::clicked, this, &Indskud::annuller);
    connect(cmdDMslet_, &QPushButton::clicked, this, &Indskud::nulstil);
    connect(cmdUdskrivDM_, &QPushButton::clicked, this, &Indskud::udskriv);

    connect(dbcboDMSlag_, &QComboBox::editTextChanged, this, &Indskud::loftTextChanged);
    connect(dbcboDMSlag_, &QComboBox::activated, this, [this] {
        if (!udfylderDM_)
            loadDmValg();
    });
    forms::SetLeaveCheck(dbcboDMSlag_, [this] { return loftLeft(); });
    return page;
}

bool Indskud::hasLoft() const
{
    return !dbcboDMSlag_->currentText().isEmpty();
}

void Indskud::loftTextChanged(const QString& text)
{
    if (udfylderDM_)
        return;
    const QString entry = findDmLoft(dmLofts_, text, false);
    if (entry.isEmpty())
        return;
    udfylderDM_ = true;
    dbcboDMSlag_->setEditText(entry);
    udfylderDM_ = false;
    loadDmValg();
    dbcboDMSlag_->setFocus();
}

std::optional<Message> Indskud::loftLeft()
{
    // Editing disables the combo: the focus it loses then is no choice of a loft.
    if (!dbcboDMSlag_->isEnabled())
        return std::nullopt;
    const QString text = dbcboDMSlag_->currentText();
    if (!text.isEmpty()) {
        const QString entry = findDmLoft(dmLofts_, text, true);
        if (entry.isEmpty()) {
            Message m;
            m.text = u("Slag er ikke defineret.");
            m.title = u("Fejl");
            m.icon = Icon::Exclamation;
            return m;
        }
        udfylderDM_ = true;
        dbcboDMSlag_->setEditText(entry);
        udfylderDM_ = false;
    }
    loadDmValg();
    return std::nullopt;
}

std::optional<int> Indskud::dmLoft() const
{
    if (!hasLoft())
        return std::nullopt;
    return dmLoftNumber(dbcboDMSlag_->currentText());
}

void Indskud::showDmRaceCount()
{
    vscrlDM_->setVisible(dmRaces_.size() > kDmRows);
    vscrlDM_->setRange(0, std::max<int>(0, static_cast<int>(dmRaces_.size()) - kDmRows));
}

void Indskud::loadDmValg()
{
    try {
        loadDmChoice(session().Db, dmRaces_, dmLoft());
    } catch (const RuntimeError& e) {
        showError(e.text());
    }
    displayDmValg();
    calcDmTotaler();
    for (QCheckBox* box : dmMark_)
        box->setEnabled(hasLoft());
    cmdDMslet_->setEnabled(hasLoft());
}

void Indskud::displayDmValg()
{
    udfylderDM_ = true;
    const int first = vscrlDM_->value();
    for (int r = 0; r < kDmRows; ++r) {
        const int i = first + r;
        if (i < dmRaces_.size()) {
            const DmRace& race = dmRaces_[i];
            dmMark_[r]->setVisible(true);
            dmMark_[r]->setChecked(race.valgt);
            dmUge_[r]->setText(QString::number(race.uge));
            dmKfk_[r]->setText(race.farvekode);
            dmStat_[r]->setText(race.stationNavn);
            dmLmu_[r]->setText(race.lmu);
        } else {
            dmMark_[r]->setVisible(false);
            for (auto* list : {&dmUge_, &dmKfk_, &dmStat_, &dmLmu_})
                (*list)[r]->clear();
        }
    }
    udfylderDM_ = false;
}

void Indskud::calcDmTotaler()
{
    const QColor normal = palette().color(QPalette::ButtonText);
    auto show = [&](QLabel* l, const QString& text, bool below) {
        l->setText(text);
        QPalette p = l->palette();
        p.setColor(QPalette::WindowText, below ? QColor(Qt::red) : normal);
        l->setPalette(p);
    };
    if (!hasLoft()) {
        show(lblDMnLang_, u("0"), false);
        show(lblDMtotAfst_, u("0"), false);
        return;
    }
    const DmTotals totals = calcDmTotals(dmRaces_);
    show(lblDMnLang_, QString::number(totals.longRaces), totals.tooFewLongRaces());
    show(lblDMtotAfst_, CStr(Variant(totals.distance)), totals.tooShort());
}

void Indskud::setDmEditing(bool editing)
{
    dbcboDMSlag_->setEnabled(!editing);
    cmdDMgem_->setEnabled(editing);
    cmdDMannuller_->setEnabled(editing);
    cmdUdskrivDM_->setEnabled(!editing);
    const bool marks = editing || hasLoft();
    for (QCheckBox* box : dmMark_)
        box->setEnabled(marks);
    cmdDMslet_->setEnabled(marks);
}

void Indskud::mark(int row, bool ticked)
{
    if (udfylderDM_)
        return;
    const int i = vscrlDM_->value() + row;
    if (i >= dmRaces_.size())
        return;
    dmRaces_[i].valgt = ticked;
    setDmEditing(true);
    calcDmTotaler();
}

void Indskud::nulstil()
{
    for (DmRace& race : dmRaces_)
        race.valgt = false;
    displayDmValg();
    calcDmTotaler();
    setDmEditing(true);
}

void Indskud::annuller()
{
    loadDmValg();
    setDmEditing(false);
    dbcboDMSlag_->setFocus();
}

void Indskud::gem()
{
    // The questions weigh the computed totals, the numbers that colour the labels.
    if (!confirmDmMinimums(dmRaces_))
        return;
    try {
        saveDmChoice(session().Db, dmLoftNumber(dbcboDMSlag_->currentText()), dmRaces_);
    } catch (const RuntimeError& e) {
        showError(e.text());
        if (e.number() == kRaceGone)
            refreshDmRaces();
        return;
    }
    setDmEditing(false);
    dbcboDMSlag_->setFocus();
}

void Indskud::udskriv()
{
    try {
        printing::openPrintForm(printing::PrintFormRequest::dmChoices(dbcboDMSlag_->currentText()));
    } catch (const std::exception& e) {
        showError(failureText(e));
    }
}

// ---- closing ------------------------------------------------------------------------------------

void Indskud::closeEvent(QCloseEvent* event)
{
    event->ignore();
    if (cmdDMgem_->isEnabled()) {
        const Answer answer =
            msgBox(u("DM-markeringer for slag ") + dbcboDMSlag_->currentText() +
                       u(" er ikke gemt. Ønsker du at gemme markeringerne?"),
                   Buttons::YesNoCancel, Icon::Critical, u("Gem"), 1);
        if (answer == Answer::Cancel)
            return;
        if (answer == Answer::Yes) {
            gem();
            if (cmdDMgem_->isEnabled()) {
                tabs_->setCurrentIndex(6);
                return;
            }
        }
    }
    // The rows shown are stored; a failure keeps the window open with its edits.
    if (!leaveSection())
        return;
    for (races::PrizeGrid* grid : {dbGrid2_, dbGrid1_})
        if (grid->dataChanged() && !grid->saveRow())
            return;
    if (!saveSettingsShowingError())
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
