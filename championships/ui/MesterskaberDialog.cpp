#include "championships/ui/MesterskaberDialog.h"

#include "championships/championship_data.h"
#include "championships/championship_rules.h"
#include "core/session.h"
#include "core/window_kinds.h"
#include "platform/dao/dao_error.h"
#include "platform/forms/activation_watch.h"
#include "platform/forms/data_control.h"
#include "platform/forms/data_grid.h"
#include "platform/forms/enter_as_tab.h"
#include "platform/forms/window_helpers.h"
#include "platform/forms/window_registry.h"
#include "platform/interaction/interaction.h"
#include "platform/shell/registry.h"
#include "platform/value/conversions.h"
#include "platform/value/errors.h"
#include "printing/print_form_request.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>

#include <stdexcept>

namespace pv::champs {

namespace {

QString u(const char* s)
{
    return QString::fromUtf8(s);
}

QString shown(const Variant& v)
{
    return v.isNull() || v.isEmpty() ? QString() : CStr(v);
}

template <typename W>
W* named(W* widget, const char* name)
{
    widget->setObjectName(QString::fromUtf8(name));
    return widget;
}

void showFejl(const QString& text)
{
    msgBox(text, Buttons::OkOnly, Icon::Exclamation, u("Fejl"));
}

enum ListRole { RaceKeyRole = Qt::UserRole, WeekRole, ColourRole };

} // namespace

MesterskaberDialog::MesterskaberDialog(const shell::RecordRequest& request, QWidget* parent)
    : QWidget(parent)
{
    forms::BusySection busy;
    setObjectName(kinds::MesterskaberDialog);
    key_ = request.key.value_or(static_cast<shell::RecordKey>(session().ValgtPost.numberValue()));
    CurrentRecord = QString::number(key_);
    build();
    if (!request.caption.isEmpty())
        setWindowTitle(request.caption);
    FillSlagLister();
    FillDueListe();
    loadRow();
    forms::EnterAsTab(this);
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
    SSTab1->addTab(buildGeneralTab(), u("Generelle Informationer"));
    SSTab1->addTab(buildCountsTab(), u("Medtag antal..."));
    SSTab1->addTab(buildRacesTab(), u("Tildeling af kapflyvninger"));
    SSTab1->addTab(buildLoftsTab(), u("Deltagende slag"));
    SSTab1->addTab(buildPigeonsTab(), u("Deltagende duer"));
    connect(SSTab1, &QTabWidget::currentChanged, this, &MesterskaberDialog::tabChanged);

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

QWidget* MesterskaberDialog::buildGeneralTab()
{
    auto* tab = new QWidget;
    auto* frame = new QGroupBox(u("Mesterskab "), tab);
    auto* top = new QGridLayout(frame);
    Text1 = named(new QLineEdit(frame), "Text1");
    Text2 = named(new QLineEdit(frame), "Text2");
    Mesterskabstype = named(new QComboBox(frame), "Mesterskabstype");
    Mesterskabstype->addItems(championshipTypes());
    Mesterskabstype->installEventFilter(this);
    top->addWidget(new QLabel(u("Kode :"), frame), 0, 0);
    top->addWidget(Text1, 0, 1);
    top->addWidget(new QLabel(u("Titel :"), frame), 1, 0);
    top->addWidget(Text2, 1, 1);
    top->addWidget(new QLabel(u("Type"), frame), 2, 0);
    top->addWidget(Mesterskabstype, 2, 1);
    for (QLineEdit* box : {Text1, Text2})
        connect(box, &QLineEdit::editingFinished, this, &MesterskaberDialog::SetCaption);
    connect(Mesterskabstype, &QComboBox::currentTextChanged, this, &MesterskaberDialog::typeRule);

    auto* criteria = new QGroupBox(u("Deltager kriterier "), tab);
    auto* grid = new QGridLayout(criteria);
    // The check boxes in the order of checkFields(): Check1, Check2, Check3, Check4, Check5 (on the
    // counting tab), Check6, Check7.
    const char* const checkNames[] = {"Check1", "Check2", "Check3", "Check4", "Check5", "Check6", "Check7"};
    const char* const checkCaptions[] = {"Kun juniorer:", "Kun sportsduer:", "Udelad sportsduer:", "Kun DM-duer:",
                                         "Medtag duer under min-mpm", "Kun pensionister:", "Kun begyndere:"};
    for (int i = 0; i < 7; ++i) {
        auto* check = named(new QCheckBox(u(checkCaptions[i]), criteria), checkNames[i]);
        checks_ << check;
        if (i < 4) // Check1 to Check4 move on after a click
            connect(check, &QCheckBox::clicked, this, [this] { focusNextChild(); });
    }
    int row = 0;
    for (int i : {0, 5, 6, 1, 2, 3})
        grid->addWidget(checks_[i], row++, 0, 1, 2);

    auto box = [&](const char* field, const char* name, const char* label, int maxLength, int moveOnAt) {
        auto* b = named(new QLineEdit(criteria), name);
        if (maxLength > 0)
            b->setMaxLength(maxLength);
        boxes_.insert(u(field), b);
        grid->addWidget(new QLabel(u(label), criteria), row, 0);
        grid->addWidget(b, row++, 1);
        if (moveOnAt > 0)
            connect(b, &QLineEdit::textEdited, this, [this, b, moveOnAt](const QString& text) {
                if (text.size() == moveOnAt && b->hasFocus())
                    focusNextChild();
            });
        return b;
    };
    box("Foreningsmarkering", "Foreningsmarkering", "Foreningsmarkeringer:", 3, 0);
    box("Foreningsmarkering1", "Foreningsmarkering1", "Kun foreningsmarkering:", 1, 1);
    box("Kun_kode1", "Kode0", "Kun kode1    =", 1, 1);
    box("Kun_kode2", "Kode1", "Kun kode2    =", 1, 1);
    box("Kun_kode3", "Kode2", "Kun kode3    =", 1, 1);
    box("Kun årgang", "Kun_årgang", "Kun årgang ... indgår", 2, 2);
    box("Ekskl_Årgang", "Ekskl_Årgang", "Årgang ... indgår IKKE", 2, 2);
    box("Køn", "Køn", "Kun køn ... indgår", 1, 0)->installEventFilter(this);

    auto* layout = new QVBoxLayout(tab);
    layout->addWidget(frame);
    layout->addWidget(criteria);
    layout->addStretch();
    return tab;
}

QWidget* MesterskaberDialog::buildCountsTab()
{
    auto* tab = new QWidget;
    auto* frame = new QGroupBox(u("Kriterier"), tab);
    auto* grid = new QGridLayout(frame);
    struct Row {
        const char* field;
        const char* name;
        const char* label; // empty: a count label that follows the type
    };
    const Row rows[] = {{"Medtag duer", "Antal_duer", "lblDuerPrFlyvn"},
                        {"TopProc", "ProcentAfsendte", ""},
                        {"Antal_flyvninger", "Antal_flyvninger", "lblKapflPrSlag"},
                        {"Antal_L_flyvninger", "Antal_L_flyvninger", "lblLKapflPrSlag"},
                        {"Antal_M_flyvninger", "Antal_M_flyvninger", "lblMKapflPrSlag"},
                        {"Antal_S_flyvninger", "Antal_S_flyvninger", "lblSKapflPrSlag"},
                        {"Antal_P_flyvninger", "Antal_P_flyvninger", "lblPKapflPrSlag"}};
    int r = 0;
    for (const Row& row : rows) {
        auto* b = named(new QLineEdit(frame), row.name);
        boxes_.insert(u(row.field), b);
        QLabel* right = *row.label ? named(new QLabel(frame), row.label) : new QLabel(u("procent af afsendte duer"), frame);
        if (*row.label)
            countLabels_ << right;
        grid->addWidget(new QLabel(u("Medtag"), frame), r, 0);
        grid->addWidget(b, r, 1);
        grid->addWidget(right, r++, 2);
    }
    checks_[4]->setParent(frame);
    grid->addWidget(checks_[4], r, 0, 1, 3);
    auto* layout = new QVBoxLayout(tab);
    layout->addWidget(frame);
    layout->addStretch();
    return tab;
}

QWidget* MesterskaberDialog::buildRacesTab()
{
    auto* tab = new QWidget;
    lblMulige = named(new QLabel(u("Mulige kapflyvninger :"), tab), "lblMulige");
    DBList1 = named(new QListWidget(tab), "DBList1");
    connect(DBList1, &QListWidget::itemDoubleClicked, this, [this] { enrolCurrentRace(); });
    lblTilmeldte = named(new QLabel(u("Tilmeldte kapflyvninger :"), tab), "lblTilmeldte");
    DataSource3 = new forms::DataControl(this, u("DataSource3"));
    DataSource3->setRecordsetType(dao::RecordsetType::Snapshot);
    DataSource3->setReadOnly(true);
    DBGrid1 = named(new forms::DataGrid(tab), "DBGrid1");
    DBGrid1->setAllowAddNew(false);
    DBGrid1->setAllowUpdate(false);
    DBGrid1->setAllowDelete(false); // Delete removes the race through the championship, as "Slet"
    DBGrid1->setDataSource(DataSource3);
    auto column = [](const char* caption, const char* field) {
        forms::GridColumn c;
        c.caption = u(caption);
        c.field = u(field);
        c.locked = true;
        return c;
    };
    DBGrid1->setColumns({column("Uge", "Uge"), column("Farvekode", "Farvekode"), column("Regi", "Regi"),
                         column("Station", "Station2"), column("SlipDato", "SlipDato"), column("Sliptid", "Sliptid")});
    connect(DBGrid1, &forms::DataGrid::keyDown, this, [this](forms::KeyDownEvent& e) {
        if (e.key == Qt::Key_Delete && !(e.modifiers & Qt::ShiftModifier)) {
            e.key = 0;
            removeCurrentRace();
        }
    });
    cmdSlet = named(new QPushButton(u("Slet"), tab), "cmdSlet");
    connect(cmdSlet, &QPushButton::clicked, this, &MesterskaberDialog::removeCurrentRace);

    auto* layout = new QVBoxLayout(tab);
    layout->addWidget(lblMulige);
    layout->addWidget(DBList1, 1);
    auto* enrolledHead = new QHBoxLayout;
    enrolledHead->addWidget(lblTilmeldte);
    enrolledHead->addStretch();
    enrolledHead->addWidget(cmdSlet);
    layout->addLayout(enrolledHead);
    layout->addWidget(DBGrid1, 1);
    auto* generators = new QGridLayout;
    const char* const captions[] = {"Generer langdistancemesterskab", "Generer mellemdistancemesterskab",
                                    "Generer junior/begynder-mesterskab", "Generer mesterskab for alle flyvninger"};
    for (int i = 0; i < 4; ++i) {
        auto* b = new QPushButton(u(captions[i]), tab);
        b->setObjectName(QStringLiteral("cmdGenerer%1").arg(i));
        connect(b, &QPushButton::clicked, this, [this, i] { generate(i); });
        cmdGenerer << b;
        generators->addWidget(b, i / 2, i % 2);
    }
    layout->addLayout(generators);
    return tab;
}

QWidget* MesterskaberDialog::buildLoftsTab()
{
    auto* tab = new QWidget;
    lstIkkeDeltagendeSlag = named(new QListWidget(tab), "lstIkkeDeltagendeSlag");
    lstDeltagendeSlag = named(new QListWidget(tab), "lstDeltagendeSlag");
    for (QListWidget* list : {lstIkkeDeltagendeSlag, lstDeltagendeSlag}) {
        list->setSelectionMode(QAbstractItemView::MultiSelection);
        list->installEventFilter(this);
    }
    auto* buttons = new QVBoxLayout;
    buttons->addStretch();
    auto button = [&](const char* name, const char* symbol, bool add, bool all) {
        auto* b = named(new QPushButton(u(symbol), tab), name);
        b->setToolTip(u(name));
        connect(b, &QPushButton::clicked, this, [this, add, all] { moveLofts(add, all); });
        buttons->addWidget(b);
    };
    button("cmdVælgAlle", ">>", true, true);
    button("cmdVælg", ">", true, false);
    button("cmdFravælg", "<", false, false);
    button("cmdFravælgAlle", "<<", false, true);
    buttons->addStretch();
    auto* grid = new QGridLayout(tab);
    grid->addWidget(new QLabel(u("Slag"), tab), 0, 0);
    grid->addWidget(new QLabel(u("Deltagende slag"), tab), 0, 2);
    grid->addWidget(lstIkkeDeltagendeSlag, 1, 0);
    grid->addLayout(buttons, 1, 1);
    grid->addWidget(lstDeltagendeSlag, 1, 2);
    return tab;
}

QWidget* MesterskaberDialog::buildPigeonsTab()
{
    auto* tab = new QWidget;
    txtRingnr = named(new QLineEdit(tab), "txtRingnr");
    txtRingnr->setMaxLength(11);
    txtRingnr->installEventFilter(this);
    connect(txtRingnr, &QLineEdit::textChanged, this, [this](const QString& text) {
        const QString dashed = dashedRing(text);
        if (dashed != text)
            txtRingnr->setText(dashed);
    });
    auto* cmdAddRingnr = named(new QPushButton(u("Tilføj"), tab), "cmdAddRingnr");
    auto* cmdDelRingnr = named(new QPushButton(u("Slet"), tab), "cmdDelRingnr");
    auto* cmdClearRingnr = named(new QPushButton(u("Slet alle"), tab), "cmdClearRingnr");
    lstDeltagendeDuer = named(new QListWidget(tab), "lstDeltagendeDuer");
    lstDeltagendeDuer->setSelectionMode(QAbstractItemView::MultiSelection);
    lstDeltagendeDuer->installEventFilter(this);
    connect(cmdAddRingnr, &QPushButton::clicked, this, &MesterskaberDialog::addRingNumber);
    connect(cmdDelRingnr, &QPushButton::clicked, this, [this] { removeRingNumbers(false); });
    connect(cmdClearRingnr, &QPushButton::clicked, this, [this] { removeRingNumbers(true); });

    auto* grid = new QGridLayout(tab);
    grid->addWidget(new QLabel(u("Ringnummer"), tab), 0, 0);
    grid->addWidget(txtRingnr, 0, 1);
    grid->addWidget(cmdAddRingnr, 0, 2);
    grid->addWidget(new QLabel(u("Deltagende ringnumre"), tab), 1, 0);
    grid->addWidget(lstDeltagendeDuer, 2, 0, 1, 2);
    auto* side = new QVBoxLayout;
    side->addWidget(cmdDelRingnr);
    side->addWidget(cmdClearRingnr);
    side->addStretch();
    grid->addLayout(side, 2, 2);
    return tab;
}

// ---- the row ----------------------------------------------------------------------------------

void MesterskaberDialog::loadRow()
{
    const ChampionshipRow row = readChampionshipRow(session().Db, key_);
    Text1->setText(shown(row.value(u("Kode"))));
    Text2->setText(shown(row.value(u("Tittel"))));
    const QString type = normalisedType(shown(row.value(u("Type"))));
    Mesterskabstype->setCurrentText(type);
    typeRule();
    for (int i = 0; i < checks_.size(); ++i) {
        const Variant v = row.value(checkFields()[i]);
        checks_[i]->setChecked(!v.isNull() && v.numberValue() != 0);
    }
    for (const QString& field : unboundFields())
        boxes_.value(field)->setText(shown(row.value(field)));
}

void MesterskaberDialog::savePendingEdits()
{
    ChampionshipEdits edits;
    edits.kode = Text1->text();
    edits.tittel = Text2->text();
    edits.type = Mesterskabstype->currentText();
    for (int i = 0; i < checks_.size(); ++i)
        edits.checks.insert(checkFields()[i], checks_[i]->isChecked());
    for (const QString& field : unboundFields())
        edits.texts.insert(field, boxes_.value(field)->text());
    saveChampionship(session().Db, key_, edits);
    applyDmRule();
}

bool MesterskaberDialog::saveShowingError()
{
    try {
        savePendingEdits();
        return true;
    } catch (const RuntimeError& e) {
        showFejl(e.text());
        return false;
    }
}

void MesterskaberDialog::applyDmRule()
{
    const bool enabled = !isDmType(Mesterskabstype->currentText());
    for (QWidget* w : {static_cast<QWidget*>(DBList1), static_cast<QWidget*>(DBGrid1), static_cast<QWidget*>(cmdSlet),
                       static_cast<QWidget*>(lblMulige), static_cast<QWidget*>(lblTilmeldte)})
        w->setEnabled(enabled);
    for (QPushButton* b : cmdGenerer)
        b->setEnabled(enabled);
}

void MesterskaberDialog::typeRule()
{
    const QString text = Mesterskabstype->currentText();
    const QString type = normalisedType(text);
    if (type != text) {
        Mesterskabstype->setCurrentText(type); // runs this rule again
        return;
    }
    const QStringList labels = countLabels(type);
    for (int i = 0; i < countLabels_.size(); ++i)
        countLabels_[i]->setText(labels[i]);
}

void MesterskaberDialog::SetCaption()
{
    if (Text1->text().isEmpty() && Text2->text().isEmpty())
        return;
    setWindowTitle(QStringLiteral("Mesterskab %1 - %2").arg(Text1->text(), Text2->text()));
}

// ---- activation, tabs, closing ----------------------------------------------------------------

void MesterskaberDialog::activate()
{
    TastetSlagnr.clear();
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
        loadRaceTab();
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
    FillSlagLister();
    FillDueListe();
    if (SSTab1->currentIndex() == Races)
        loadRaceTab();
}

bool MesterskaberDialog::tryClose()
{
    return forms::unloadForm(this);
}

void MesterskaberDialog::print()
{
    try {
        savePendingEdits();
        printing::openPrintForm(printing::PrintFormRequest::championship(key_));
    } catch (const RuntimeError& e) {
        showFejl(e.text());
    } catch (const std::logic_error& e) {
        showFejl(QString::fromUtf8(e.what()));
    }
}

// ---- keys ---------------------------------------------------------------------------------------

bool MesterskaberDialog::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::FocusIn) {
        if (watched == lstIkkeDeltagendeSlag || watched == lstDeltagendeSlag)
            TastetSlagnr.clear();
        else if (watched == txtRingnr)
            QTimer::singleShot(0, txtRingnr, [box = txtRingnr] { box->selectAll(); });
        return false;
    }
    if (event->type() != QEvent::KeyPress)
        return false;
    auto* key = static_cast<QKeyEvent*>(event);
    const int code = key->key();
    if (code == Qt::Key_Return || code == Qt::Key_Enter || code == Qt::Key_Tab || code == Qt::Key_Backtab)
        return false;
    const QString text = key->text();
    const QChar c = text.isEmpty() ? QChar() : text.at(0);

    if (watched == Mesterskabstype) {
        // The type box takes no typed text; a few letters choose a type.
        if (text.isEmpty() && code != Qt::Key_Backspace)
            return false; // arrows and the drop-down still work
        if (const auto type = typeForKey(code == Qt::Key_Backspace ? QChar(8) : c))
            Mesterskabstype->setCurrentText(*type);
        return true;
    }
    if (watched == boxes_.value(u("Køn"))) {
        if (text.isEmpty() || code == Qt::Key_Backspace)
            return false;
        if (const auto upper = sexKey(c))
            static_cast<QLineEdit*>(watched)->insert(QString(*upper));
        return true;
    }
    if (watched == txtRingnr)
        return !text.isEmpty() && !ringKeyAccepted(c);
    if (watched == lstIkkeDeltagendeSlag || watched == lstDeltagendeSlag) {
        if (code == Qt::Key_Escape) {
            TastetSlagnr.clear();
            return false;
        }
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
        TastetSlagnr += c;
        auto* list = static_cast<QListWidget*>(watched);
        QStringList items;
        for (int i = 0; i < list->count(); ++i)
            items << list->item(i)->text();
        if (const auto found = loftItemForTyped(items, TastetSlagnr))
            list->setCurrentRow(*found, QItemSelectionModel::NoUpdate);
        return true;
    }
    if (watched == lstDeltagendeDuer && code == Qt::Key_Delete && !(key->modifiers() & Qt::ShiftModifier)) {
        removeRingNumbers(false);
        return true;
    }
    return false;
}

// ---- races --------------------------------------------------------------------------------------

template <typename Work>
bool MesterskaberDialog::change(Work&& work)
{
    forms::BusySection busy;
    try {
        work();
        return true;
    } catch (const RuntimeError& e) {
        busy.release();
        showFejl(e.text());
        return false;
    }
}

void MesterskaberDialog::loadRaceTab()
{
    fillPossibleRaces();
    DataSource3->setDatabase(session().Db);
    DataSource3->setRecordSource(enrolledRacesSource(key_));
    try {
        DataSource3->refresh();
    } catch (const RuntimeError& e) {
        showFejl(e.text());
    }
}

void MesterskaberDialog::fillPossibleRaces()
{
    DBList1->clear();
    try {
        dao::Recordset rs = session().Db.openRecordset(possibleRacesSource(key_), dao::RecordsetType::Snapshot,
                                                       dao::dbReadOnly);
        for (; !rs.eof(); rs.moveNext()) {
            auto* item = new QListWidgetItem(shown(rs.value(u("ID"))), DBList1);
            item->setData(RaceKeyRole, rs.value(u("RecordCounter")).numberValue());
            item->setData(WeekRole, rs.value(u("Uge")).numberValue());
            item->setData(ColourRole, shown(rs.value(u("Farvekode"))));
        }
    } catch (const RuntimeError& e) {
        showFejl(e.text());
    }
}

void MesterskaberDialog::enrolCurrentRace()
{
    QListWidgetItem* current = DBList1->currentItem();
    const RaceItem race = parseRaceItem(current ? current->text() : QString());
    const QString itemText = current ? current->text() : QString();
    int raceKey = 0;
    try {
        raceKey = enrolRace(session().Db, key_, race.uge, race.farvekode);
    } catch (const dao::DaoError& e) {
        if (e.number() == dao::jet::DuplicateKey)
            msgBox(QStringLiteral("Kapflyvningen %1 er allerede tilmeldt mesterskabet.").arg(itemText));
        else
            msgBox(QStringLiteral("Error in DBList1_DblClick%1").arg(e.number()));
        return;
    } catch (const RuntimeError& e) {
        msgBox(QStringLiteral("Error in DBList1_DblClick%1").arg(e.number()));
        return;
    }
    loadRaceTab();
    // The race that followed the enrolled one becomes current.
    const int week = race.uge.toInt();
    for (int i = 0; i < DBList1->count(); ++i) {
        const QListWidgetItem* item = DBList1->item(i);
        const int itemWeek = item->data(WeekRole).toInt();
        if (itemWeek > week || (itemWeek == week && item->data(ColourRole).toString() >= race.farvekode)) {
            DBList1->setCurrentRow(i);
            break;
        }
    }
    DataSource3->findFirst(QStringLiteral("RecordCounter = ?"), {Variant(raceKey)});
}

void MesterskaberDialog::generate(int button)
{
    change([&] { generateRaces(session().Db, key_, button); });
    loadRaceTab();
}

void MesterskaberDialog::removeCurrentRace()
{
    const int listRow = DBList1->currentRow();
    const QString remembered = listRow >= 0 ? DBList1->item(listRow)->text() : QString();
    const int gridRow = DBGrid1->row();
    if (!change([&] {
            if (!DataSource3->hasCurrentRow())
                throw dao::DaoError(3021, u("Der er ingen aktuel post."));
            removeRace(session().Db, key_, static_cast<int>(DataSource3->recordset().value(u("RecordCounter")).numberValue()));
        }))
        return;
    loadRaceTab();
    // The grid stands where the removed race stood, on the race that followed it.
    if (DBGrid1->rowCount() > 0)
        DBGrid1->setRow(qMin(gridRow, DBGrid1->rowCount() - 1));
    DBGrid1->setFocus();
    const QList<QListWidgetItem*> again = DBList1->findItems(remembered, Qt::MatchExactly);
    if (!again.isEmpty())
        DBList1->setCurrentItem(again.first());
}

// ---- lofts and pigeons --------------------------------------------------------------------------

void MesterskaberDialog::FillSlagLister()
{
    change([&] {
        const QStringList in = participatingLofts(session().Db, key_);
        const QStringList out = otherLofts(session().Db, key_);
        lstDeltagendeSlag->clear();
        lstIkkeDeltagendeSlag->clear();
        lstDeltagendeSlag->addItems(in);
        lstIkkeDeltagendeSlag->addItems(out);
    });
}

void MesterskaberDialog::FillDueListe()
{
    change([&] {
        const QStringList rings = championshipRings(session().Db, key_);
        lstDeltagendeDuer->clear();
        lstDeltagendeDuer->addItems(rings);
    });
}

void MesterskaberDialog::moveLofts(bool add, bool all)
{
    QListWidget* from = add ? lstIkkeDeltagendeSlag : lstDeltagendeSlag;
    QList<int> chosen;
    for (int i = 0; i < from->count(); ++i)
        if (from->item(i)->isSelected())
            chosen << loftNumberOfItem(from->item(i)->text());
    dao::Database& db = session().Db;
    const bool done = change([&] {
        if (add && all)
            addAllLofts(db, key_);
        else if (add)
            addLofts(db, key_, chosen);
        else if (all)
            removeAllLofts(db, key_);
        else
            removeLofts(db, key_, chosen);
    });
    if (done)
        FillSlagLister();
}

void MesterskaberDialog::addRingNumber()
{
    const bool fromButton = !txtRingnr->hasFocus();
    RingAddition outcome = RingAddition::NotARingNumber;
    if (!change([&] { outcome = addRing(session().Db, key_, txtRingnr->text()); }))
        return;
    if (outcome != RingAddition::Added) {
        showFejl(ringAdditionMessage(outcome));
        return;
    }
    FillDueListe();
    txtRingnr->setFocus();
    if (fromButton)
        txtRingnr->selectAll();
}

void MesterskaberDialog::removeRingNumbers(bool all)
{
    QStringList chosen;
    for (QListWidgetItem* item : lstDeltagendeDuer->selectedItems())
        chosen << item->text();
    const bool done = change([&] {
        if (all)
            removeAllRings(session().Db, key_);
        else
            removeRings(session().Db, key_, chosen);
    });
    if (done)
        FillDueListe();
}

} // namespace pv::champs
