#include "printing/ui/Udskrift.h"
#include "printing/ui/OlympiadPage.h"

#include "calculation/race_calculation.h"
#include "core/helpers.h"
#include "core/session.h"
#include "platform/dao/dao_error.h"
#include "platform/dao/recordset.h"
#include "platform/forms/activation_watch.h"
#include "platform/forms/data_control.h"
#include "platform/forms/data_grid.h"
#include "platform/forms/leave_check.h"
#include "platform/forms/mdi_frame.h"
#include "platform/forms/tab_widget.h"
#include "platform/forms/window_helpers.h"
#include "platform/forms/window_registry.h"
#include "platform/interaction/interaction.h"
#include "platform/shell/windows.h"
#include "platform/value/conversions.h"
#include "platform/value/errors.h"
#include "platform/value/operators.h"
#include "printing/ui/Udskrivbox.h"
#include "printing/ui/member_list_command.h"
#include "printing/championship_prints.h"
#include "printing/member_lists.h"
#include "printing/performance_cards.h"
#include "printing/race_result.h"
#include "printing/season_prints.h"
#include "printing/statement_values.h"
#include "printing/ui/request_controls.h"
#include "printing/udskriftsjob.h"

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
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QVBoxLayout>

namespace pv::printing {

namespace {

QString u(const char* s) { return QString::fromUtf8(s); }

template <typename T>
T* named(T* w, const char* name)
{
    w->setObjectName(u(name));
    return w;
}

QCheckBox* check(QWidget* p, const char* name, const char* caption, bool checked = false)
{
    auto* c = named(new QCheckBox(u(caption), p), name);
    c->setChecked(checked);
    return c;
}

QRadioButton* option(QWidget* p, const char* name, const char* caption, bool chosen = false)
{
    auto* o = named(new QRadioButton(u(caption), p), name);
    o->setChecked(chosen);
    return o;
}

QPushButton* button(QWidget* p, const char* name, const char* caption)
{
    auto* b = named(new QPushButton(u(caption), p), name);
    b->setAutoDefault(false);
    return b;
}

QComboBox* combo(QWidget* p, const char* name, const QStringList& items = {}, bool editable = true)
{
    auto* c = named(new QComboBox(p), name);
    c->setEditable(editable);
    c->addItems(items);
    c->setCurrentIndex(-1);
    if (editable)
        c->setEditText(QString());
    return c;
}

QLineEdit* box(QWidget* p, const char* name, const QString& text = {})
{
    auto* b = named(new QLineEdit(text, p), name);
    return b;
}

QLabel* label(QWidget* p, const char* name, const char* caption)
{
    return named(new QLabel(u(caption), p), name);
}

// A row of widgets.
QHBoxLayout* row(std::initializer_list<QWidget*> widgets)
{
    auto* l = new QHBoxLayout;
    for (QWidget* w : widgets)
        l->addWidget(w);
    l->addStretch();
    return l;
}

// A page's "&Udskriv" and "&Luk", at its right edge: in the same place on every page, so that a
// click where the button was on the last page still finds it.
QHBoxLayout* buttonRow(std::initializer_list<QWidget*> widgets)
{
    auto* l = new QHBoxLayout;
    l->addStretch();
    for (QWidget* w : widgets)
        l->addWidget(w);
    return l;
}

QStringList weeks()
{
    QStringList w;
    for (int i = 1; i <= 53; ++i)
        w << QString::number(i);
    return w;
}

const QStringList kRegier{QStringLiteral("QVN"), QStringLiteral("Sektion"), QStringLiteral("Privat")};

// Digits and Backspace pass; other typed characters are dropped, control characters too unless
// `controls` lets them through. Keys that type nothing (arrows, Delete) and the window's own keys
// (Tab, Enter, Esc) pass.
bool dropsNonDigit(const QKeyEvent* e, bool controls = false)
{
    const QString text = e->text();
    if (text.isEmpty() || e->key() == Qt::Key_Delete)
        return false;
    for (const QChar c : text)
        if (!((c.isDigit() && c.unicode() < 128) || c == QChar(8) || c == QLatin1Char('\t')
              || c == QLatin1Char('\r') || c == QChar(27) || (controls && c.unicode() < 32)))
            return true;
    return false;
}

forms::GridColumn col(const char* caption, const char* field, int width, const char* format = "")
{
    forms::GridColumn c;
    c.caption = u(caption);
    c.field = u(field);
    c.width = width;
    c.format = u(format);
    c.visible = width > 0;
    return c;
}

// The loft grids of the "Slag" tab list the loft number and name.
const QList<forms::GridColumn> kLoftColumns{col("Kodenr", "Kodenr", 60), col("Navn", "Navn", 220)};

// The leave check of a number box: "Ugyldig talværdi." (title "Fejl") unless `valid` takes the text;
// `close` passes without it.
void setNumberCheck(QLineEdit* box, std::function<bool(const QString&)> valid, QWidget* close)
{
    forms::SetLeaveCheck(
        box,
        [box, valid = std::move(valid)]() -> std::optional<Message> {
            if (valid(box->text()))
                return std::nullopt;
            return Message{QString::fromUtf8("Ugyldig talværdi."), QStringLiteral("Fejl"), Buttons::OkOnly,
                           Icon::Exclamation, 1};
        },
        {close});
}

// A field of the row a grid stands on; none when it stands on no row or on one deleted in another
// window since the grid was read (the print then has nothing chosen instead of failing).
std::optional<Variant> currentValue(forms::DataControl* control, const QString& field)
{
    if (!control->hasCurrentRow())
        return std::nullopt;
    try {
        return control->recordset().value(field);
    } catch (const dao::DaoError& e) {
        if (e.number() != dao::jet::RecordDeleted)
            throw;
        return std::nullopt;
    }
}

} // namespace

Udskrift::Udskrift(dao::Database db, QWidget* parent) : QWidget(parent), db_(std::move(db))
{
    setObjectName(QStringLiteral("Udskrift"));
    setWindowTitle(QStringLiteral("Udskriv"));
    setAttribute(Qt::WA_DeleteOnClose);

    slag_ = new forms::DataControl(this, QStringLiteral("Slag"));
    slag_->setRecordSource(QStringLiteral("Q_slag"));
    slag_->setReadOnly(true);
    kapflyvninger_ = new forms::DataControl(this, QStringLiteral("Kapflyvninger"));
    kapflyvninger_->setRecordSource(QStringLiteral("Q_Kapflyvninger"));
    mesterskaber_ = new forms::DataControl(this, QStringLiteral("Mesterskaber"));
    mesterskaber_->setRecordSource(QStringLiteral("Select * From Mesterskaber Order By Kode, Tittel"));

    auto* main = named(new forms::TabWidget(this), "MainTab");
    auto* slagTab = named(new forms::TabWidget(main), "SlagTab");
    auto* kapflTab = named(new forms::TabWidget(main), "KapflTab");
    auto* andreTab = named(new forms::TabWidget(main), "AndreTab");
    main->addTab(slagTab, QStringLiteral("Slag"));
    main->addTab(kapflTab, QStringLiteral("Kapflyvninger"));
    main->addTab(andreTab, u("Mesterskaber/Statistik"));
    buildSlagTab(slagTab);
    buildKapflTab(kapflTab);
    buildAndreTab(andreTab);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(main);

    // Every "&Luk" unloads the form.
    for (const char* name : {"Command2", "Command4", "Command15", "Command21", "Command8", "Command9", "btnClose6",
                             "Command6", "Command18", "btnClose7", "Command11", "Command14", "Command20",
                             "cmdCancelDiplomer", "cmdCancelOL"})
        connect(child<QPushButton>(u(name)), &QPushButton::clicked, this, &Udskrift::Luk_Click);
    connect(child<QPushButton>("Command7"), &QPushButton::clicked, this, &Udskrift::Command7_Click);
    connect(child<QPushButton>("Command10"), &QPushButton::clicked, this, &Udskrift::Command10_Click);
    connect(child<QPushButton>("btnPrintMesterskab"), &QPushButton::clicked, this, &Udskrift::btnPrintMesterskab_Click);
    connectDiplomas();

    // The correction form and the participant list exclude each other; "Tomt" is a kind of
    // correction form.
    auto* korr = child<QCheckBox>("KorrSkema");
    auto* tomt = child<QCheckBox>("TomtKorrSkema");
    auto* delt = child<QCheckBox>("chkDeltListe");
    connect(korr, &QCheckBox::clicked, this, [korr, tomt, delt] {
        if (korr->isChecked())
            delt->setChecked(false);
        else
            tomt->setChecked(false);
    });
    connect(tomt, &QCheckBox::clicked, this, [korr, tomt, delt] {
        if (tomt->isChecked()) {
            korr->setChecked(true);
            delt->setChecked(false);
        }
    });
    connect(delt, &QCheckBox::clicked, this, [korr, tomt, delt] {
        if (delt->isChecked()) {
            korr->setChecked(false);
            tomt->setChecked(false);
        }
    });
    connect(child<QPushButton>("Command16"), &QPushButton::clicked, this, [this] {
        QString kind;
        for (const MemberListOption& o : memberListOptions())
            if (child<QRadioButton>(o.objectName)->isChecked())
                kind = o.kind;
        UdskrivMedlemmerLabels(kind, db_, this);
    });

    // The two list modes of the race result exclude each other.
    auto* alle = child<QCheckBox>("VisAlleBeregnede");
    auto* overMM = child<QCheckBox>("VisAlleOverMM");
    connect(alle, &QCheckBox::clicked, this, [alle, overMM] {
        if (alle->isChecked())
            overMM->setChecked(false);
    });
    connect(overMM, &QCheckBox::clicked, this, [alle, overMM] {
        if (overMM->isChecked())
            alle->setChecked(false);
    });

    // The inventory boxes call the option logic with their token when ticked, empty when cleared.
    const struct {
        const char* box;
        const char* token;
    } duebest[] = {{"chkFremmedeDuer", "FremmedeDuer"},
                   {"chkVaccinationsskema", "Vaccinationsskema"},
                   {"chkVaccSamleBilag", "VaccSamleBilag"},
                   {"chkRingserier", "Fodringserier"}};
    for (const auto& d : duebest) {
        QCheckBox* b = child<QCheckBox>(u(d.box));
        const QString token = u(d.token);
        connect(b, &QCheckBox::toggled, this, [this, token](bool on) { SetDuebestControls(on ? token : QString()); });
    }

    for (const char* name : {"LastPosition", "txtAntPlac"})
        child<QLineEdit>(u(name))->installEventFilter(this);
    for (const char* name : {"SlagList", "Slaglist2"})
        child<forms::DataGrid>(u(name))->installEventFilter(this);
    for (const char* name : {"DBCombo1", "cboStemplSlag", "cboStemplUge"})
        child<QComboBox>(u(name))->installEventFilter(this);

    // "Foren. kap.regns.": the sort boxes serve the whole week; exactly one of them is ticked.
    auto* sortKfk = child<QCheckBox>("chkSorterKFK");
    auto* sortSlag = child<QCheckBox>("chkSorterSlag");
    connect(child<QCheckBox>("chkVisAlleKapflyvninger2"), &QCheckBox::toggled, this, [sortKfk, sortSlag](bool on) {
        sortKfk->setEnabled(on);
        sortSlag->setEnabled(on);
    });
    connect(sortKfk, &QCheckBox::clicked, this, [this, sortKfk, sortSlag] { sortBoxClicked(sortKfk, sortSlag); });
    connect(sortSlag, &QCheckBox::clicked, this, [this, sortKfk, sortSlag] { sortBoxClicked(sortSlag, sortKfk); });
    connect(child<QPushButton>("Command1"), &QPushButton::clicked, this, &Udskrift::Command1_Click);
    connect(child<QPushButton>("Command3"), &QPushButton::clicked, this, &Udskrift::Command3_Click);
    connect(child<QPushButton>("Command22"), &QPushButton::clicked, this, &Udskrift::Command22_Click);
    auto* matrix = child<QCheckBox>("chkMatrix");
    connect(child<QCheckBox>("VisAlleSlagIAfstand"), &QCheckBox::toggled, matrix, &QCheckBox::setEnabled);
    auto* dato = child<QLineEdit>("VaccBilagDato");
    connect(dato, &QLineEdit::textEdited, this, &Udskrift::vaccBilagDatoEdited);
    forms::SetLeaveCheck(
        dato,
        [dato]() -> std::optional<Message> {
            if (dato->text().isEmpty() || IsDate(Variant(dato->text())))
                return std::nullopt;
            return Message{QString::fromUtf8("Angiv dato i formatet DD-MM-ÅÅ."), QStringLiteral("Fejl"),
                           Buttons::OkOnly, Icon::Exclamation, 1};
        },
        {child<QPushButton>("Command2")});
    connect(child<QPushButton>("Command19"), &QPushButton::clicked, this, &Udskrift::Command19_Click);
    // "Præst.kort": nine digits become a ring number; the distance boxes take numbers only.
    child<QLineEdit>(u("PræsKortRingnumre"))->installEventFilter(this);
    child<QLineEdit>(u("PræsKortProc"))->installEventFilter(this);
    for (const char* name : {"QVNMinAfst", "SekMinAfst", "PrivMinAfst"}) {
        setNumberCheck(child<QLineEdit>(u(name)), [](const QString& t) { return bool(statementNumber(t)); },
                       child<QPushButton>("Command20"));
    }
    connect(child<QPushButton>("Command12"), &QPushButton::clicked, this, &Udskrift::Command12_Click);
    connect(child<QPushButton>("Command13"), &QPushButton::clicked, this, &Udskrift::Command13_Click);
    // "Årsregnskab": the loft combo serves "Slag" and "Præmier".
    const auto accountsLoft = [this] {
        const bool loft = child<QRadioButton>("radSlag")->isChecked() || child<QRadioButton>(u("radPræmier"))->isChecked();
        child<QWidget>("lblSlag")->setVisible(loft);
        child<QWidget>("cmbSlag")->setVisible(loft);
    };
    for (const char* name : {"radForening", "radSlag", "radPræmier"})
        connect(child<QRadioButton>(u(name)), &QRadioButton::clicked, this, accountsLoft);
    accountsLoft();
    // "Statistik": the list options for the season statistics, the loft for a member's.
    connect(child<QRadioButton>("radAntDuer"), &QRadioButton::clicked, this, [this] {
        child<QWidget>("fraRapValg")->setVisible(false);
        child<QWidget>("btnImportStat")->setVisible(false);
    });
    connect(child<QRadioButton>("radForeningStat"), &QRadioButton::clicked, this, [this] {
        child<QWidget>("fraRapValg")->setVisible(true);
        child<QWidget>("lblSlag2")->setVisible(false);
        child<QWidget>("cmbSlag2")->setVisible(false);
    });
    connect(child<QRadioButton>("radMedlStat"), &QRadioButton::clicked, this, [this] {
        child<QWidget>("fraRapValg")->setVisible(true);
        child<QWidget>("lblSlag2")->setVisible(true);
        child<QWidget>("cmbSlag2")->setVisible(true);
    });
    for (const char* name : {"cmbSlag", "cmbSlag2"})
        child<QComboBox>(u(name))->installEventFilter(this);
    connect(child<QPushButton>("btnPrint6"), &QPushButton::clicked, this, &Udskrift::btnPrint6_Click);
    connect(child<QPushButton>("Command5"), &QPushButton::clicked, this, &Udskrift::Command5_Click);
    connect(child<QPushButton>("Command17"), &QPushButton::clicked, this, &Udskrift::Command17_Click);
    for (const char* name : {"optKapflyvningsplan", "optIndberetningsliste", "optBoxKontrol", "optStemplingsliste",
                             "optForenvindere"})
        connect(child<QRadioButton>(u(name)), &QRadioButton::clicked, this, &Udskrift::showDiverseOption);
    connect(child<QComboBox>("cboStemplUge"), &QComboBox::activated, this, [this] { cboStemplUge_Change(); });
    child<QLineEdit>("txtAntPlac")->setText(QStringLiteral("1"));
    showDiverseOption();
}

Udskrift::~Udskrift() = default;

void Udskrift::buildSlagTab(QTabWidget* tab)
{
    // "Duebestand"
    auto* duebest = new QWidget(tab);
    auto* slagList = named(new forms::DataGrid(duebest), "SlagList");
    slagList->setDataSource(slag_);
    slagList->setColumns(kLoftColumns);
    slagList->setAllowUpdate(false);
    auto* frame4 = named(new QGroupBox(duebest), "Frame4");
    auto* f4 = new QVBoxLayout(frame4);
    f4->addWidget(option(frame4, "optVisAlle", "Udskriv alle duer", true));
    f4->addWidget(option(frame4, "optVisUnger", "Udskriv unger"));
    f4->addWidget(option(frame4, "optVisGamle", "Udskriv gamle"));
    auto* tomt = option(frame4, "optTomtSkema", "Udskriv tomt skema");
    tomt->setEnabled(false);
    f4->addWidget(tomt);
    auto* dato = box(duebest, "VaccBilagDato");
    dato->setEnabled(false);
    auto* kontrol = check(duebest, "optKontrolliste", "Udskriv kontrolliste (ikke vaccinerede duer)");
    kontrol->setEnabled(false);
    auto* d = new QGridLayout(duebest);
    d->addWidget(slagList, 0, 0, 9, 1);
    d->addWidget(check(duebest, "VisAlleSlagIBestand", "Udskriv alle slag"), 0, 1);
    d->addWidget(check(duebest, "chkFremmedeDuer", "Udskriv fremmede duer"), 1, 1);
    d->addWidget(check(duebest, "chkVaccinationsskema", "Udskriv vaccinationsskema"), 2, 1);
    d->addLayout(row({check(duebest, "chkVaccSamleBilag", "Udskriv samlebilag for dato:"), dato}), 3, 1);
    d->addWidget(check(duebest, "chkRingserier", "Udskriv fodringserier"), 4, 1);
    d->addWidget(frame4, 5, 1);
    d->addWidget(kontrol, 6, 1);
    d->addLayout(buttonRow({button(duebest, "Command1", "&Udskriv"), button(duebest, "Command2", "&Luk")}), 8, 1);
    tab->addTab(duebest, QStringLiteral("Duebestand"));

    // "Afstandsliste"
    auto* afst = new QWidget(tab);
    auto* slagList2 = named(new forms::DataGrid(afst), "Slaglist2");
    slagList2->setDataSource(slag_);
    slagList2->setColumns(kLoftColumns);
    slagList2->setAllowUpdate(false);
    auto* a = new QGridLayout(afst);
    a->addWidget(slagList2, 0, 0, 4, 1);
    a->addWidget(check(afst, "VisAlleSlagIAfstand", "Udskriv alle slag", true), 0, 1);
    a->addWidget(check(afst, "chkMatrix", "Udskriv medlemmer separat"), 1, 1);
    a->addLayout(buttonRow({button(afst, "Command3", "&Udskriv"), button(afst, "Command4", "&Luk")}), 3, 1);
    tab->addTab(afst, QStringLiteral("Afstandsliste"));

    // "Medlemmer/Labels"
    auto* medl = new QWidget(tab);
    auto* frame3 = named(new QGroupBox(QStringLiteral("Labelformat"), medl), "Frame3");
    auto* f3 = new QVBoxLayout(frame3);
    bool first = true;
    for (const MemberListOption& o : memberListOptions()) {
        auto* opt = new QRadioButton(o.caption, frame3);
        opt->setObjectName(o.objectName);
        opt->setChecked(first);
        first = false;
        f3->addWidget(opt);
    }
    auto* m = new QVBoxLayout(medl);
    m->addWidget(frame3);
    m->addStretch();
    m->addLayout(buttonRow({button(medl, "Command16", "&Udskriv"), button(medl, "Command15", "&Luk")}));
    tab->addTab(medl, QStringLiteral("Medlemmer/Labels"));

    // "Blanketter"
    auto* blank = new QWidget(tab);
    auto* frame7 = named(new QGroupBox(QStringLiteral("Blanket"), blank), "Frame7");
    auto* f7 = new QVBoxLayout(frame7);
    f7->addWidget(option(frame7, "optBlanketBrevduehold", "Anmeldelse om brevduehold"));
    f7->addWidget(option(frame7, "optBlanketImportørReg", "Ansøgning om importørregistrering"));
    auto* b = new QVBoxLayout(blank);
    b->addWidget(frame7);
    b->addLayout(row({label(blank, "Label8", "Slag: "), combo(blank, "cmbSlag3")}));
    b->addStretch();
    b->addLayout(buttonRow({button(blank, "Command22", "&Udskriv"), button(blank, "Command21", "&Luk")}));
    tab->addTab(blank, QStringLiteral("Blanketter"));
}

QWidget* Udskrift::raceGrid(const QString& name, QWidget* parent)
{
    auto* grid = new forms::DataGrid(parent);
    grid->setObjectName(name);
    grid->setDataSource(kapflyvninger_);
    grid->setColumns({col("Nr", "RecordCounter", 0), col("Uge", "Uge", 40), col("Farvekode", "Farvekode", 70),
                      col("Regi", "Regi", 60), col("Station", "Station", 50), col("Navn", "Navn", 120),
                      col("Slipdato", "SlipDato", 80, "dd-mm-yyyy"), col("Sliptid", "Sliptid", 60, "hh:nn")});
    grid->setAllowUpdate(false);
    return grid;
}

void Udskrift::buildKapflTab(QTabWidget* tab)
{
    // "Kapflyvn.res."
    auto* res = new QWidget(tab);
    auto* r = new QGridLayout(res);
    r->addWidget(raceGrid(QStringLiteral("DBGrid"), res), 0, 0, 8, 1);
    r->addWidget(check(res, "chkVisAlleKapflyvninger3", "Udskriv alle ugens kapflyvninger"), 0, 1);
    r->addWidget(check(res, "VisAlleBeregnede", "Udskriv alle beregnede duer", true), 1, 1);
    r->addWidget(check(res, "VisAlleOverMM", "Udskriv alle duer over min. fart"), 2, 1);
    r->addLayout(row({label(res, "Label2", "Antal duer til udskrift:"), box(res, "LastPosition")}), 3, 1);
    r->addWidget(check(res, "VisSlagUdenHjemk", "Vis slag uden beregnede duer"), 4, 1);
    r->addWidget(check(res, "NoPoints", "NO points"), 5, 1);
    r->addLayout(buttonRow({button(res, "Command7", "&Udskriv"), button(res, "Command8", "&Luk")}), 7, 1);
    tab->addTab(res, QStringLiteral("Kapflyvn.res."));

    // "Kapflyvningsanm."
    auto* anm = new QWidget(tab);
    auto* n = new QGridLayout(anm);
    n->addWidget(raceGrid(QStringLiteral("KapAnm_DBGrid"), anm), 0, 0, 9, 1);
    n->addLayout(row({label(anm, "Label3", "Slag:"), combo(anm, "DBCombo1")}), 0, 1);
    n->addWidget(check(anm, "chkVisAlleKapflyvninger", "Udskriv alle ugens kapflyvninger"), 1, 1);
    n->addWidget(check(anm, "VisAlleSlag", "Udskriv for alle slag"), 2, 1);
    n->addLayout(row({label(anm, "Label7", "Kun regi:"), combo(anm, "cboAnmRegi", kRegier)}), 3, 1);
    n->addWidget(check(anm, "KorrSkema", "Udskriv korrektionsskema"), 4, 1);
    n->addWidget(check(anm, "TomtKorrSkema", "Tomt"), 5, 1);
    n->addWidget(check(anm, "chkDeltListe", "Udskriv deltagerliste"), 6, 1);
    n->addLayout(buttonRow({button(anm, "Command10", "&Udskriv"), button(anm, "Command9", "&Luk")}), 8, 1);
    tab->addTab(anm, QStringLiteral("Kapflyvningsanm."));

    // "Foren. kap.regns."
    auto* regn = new QWidget(tab);
    auto* g = new QGridLayout(regn);
    g->addWidget(raceGrid(QStringLiteral("DBGrid6"), regn), 0, 0, 6, 1);
    g->addWidget(check(regn, "chkVisAlleKapflyvninger2", "Udskriv alle ugens kapflyvninger"), 0, 1);
    auto* kfk = check(regn, "chkSorterKFK", "Sorter efter KFK", true);
    kfk->setEnabled(false);
    auto* kodenr = check(regn, "chkSorterSlag", "Sorter efter kodenr");
    kodenr->setEnabled(false);
    g->addWidget(kfk, 1, 1);
    g->addWidget(kodenr, 2, 1);
    g->addLayout(row({label(regn, "Label6", "Kun regi:"), combo(regn, "cboRegnskRegi", kRegier)}), 3, 1);
    g->addLayout(buttonRow({button(regn, "btnPrint6", "&Udskriv"), button(regn, "btnClose6", "&Luk")}), 5, 1);
    tab->addTab(regn, QStringLiteral("Foren. kap.regns."));

    // "Urliste"
    auto* ur = new QWidget(tab);
    auto* l = new QVBoxLayout(ur);
    l->addLayout(row({label(ur, "Label1", "Vælg uge:"), combo(ur, "UgeList", weeks())}));
    l->addStretch();
    l->addLayout(buttonRow({button(ur, "Command5", "&Udskriv"), button(ur, "Command6", "&Luk")}));
    tab->addTab(ur, QStringLiteral("Urliste"));

    // "Diverse"
    auto* div = new QWidget(tab);
    auto* frame5 = named(new QGroupBox(QStringLiteral("Regnskabstype"), div), "Frame5");
    auto* f5 = new QVBoxLayout(frame5);
    f5->addWidget(option(frame5, "optKapflyvningsplan", "Kapflyvningsplan", true));
    f5->addWidget(option(frame5, "optIndberetningsliste", "Indberetningsliste"));
    f5->addWidget(option(frame5, "optBoxKontrol", "Box-kontrolliste"));
    f5->addWidget(option(frame5, "optStemplingsliste", "Stemplingsliste"));
    f5->addWidget(option(frame5, "optForenvindere", "Foreningsvindere"));
    auto* v = new QGridLayout(div);
    v->addWidget(frame5, 0, 0, 8, 1);
    v->addWidget(check(div, "chkKapPlanQVN", "QVN-flyvninger", true), 0, 1);
    v->addWidget(check(div, "chkKapPlanSektion", "Sektionsflyvninger", true), 1, 1);
    v->addWidget(check(div, "chkKapPlanPriv", "Private flyvninger", true), 2, 1);
    v->addLayout(row({label(div, "lblIndbUr", "Vælg uge:"), combo(div, "cboIndbUge", weeks())}), 3, 1);
    v->addLayout(row({label(div, "lblStemplSlag", "Slag:"), combo(div, "cboStemplSlag")}), 4, 1);
    v->addLayout(row({label(div, "lblStemplUge", "Uge:"), combo(div, "cboStemplUge", weeks()),
                      label(div, "lblStemplKapfl", "Kapflyvning:"), combo(div, "cboStemplKapfl")}),
                 5, 1);
    v->addLayout(row({label(div, "lblAntPlac", "Antal plac.:"), box(div, "txtAntPlac"),
                      check(div, "chkSport", "Kun Sportsduer")}),
                 6, 1);
    v->addLayout(buttonRow({button(div, "Command17", "&Udskriv"), button(div, "Command18", "&Luk")}), 8, 1);
    tab->addTab(div, QStringLiteral("Diverse"));
}

void Udskrift::buildAndreTab(QTabWidget* tab)
{
    // "Mestersk.res."
    auto* mest = new QWidget(tab);
    auto* grid = named(new forms::DataGrid(mest), "dbgMesterskaber");
    grid->setDataSource(mesterskaber_);
    grid->setColumns({col("Kode", "Kode", 60), col("Titel", "Tittel", 200), col("Type", "Type", 90)});
    grid->setAllowUpdate(false);
    auto* m = new QGridLayout(mest);
    m->addWidget(grid, 0, 0, 6, 1);
    m->addWidget(check(mest, "chkVisKapflPoint", "Specificér point"), 0, 1);
    m->addWidget(check(mest, "chkDecimaler", "Vis decimaler"), 1, 1);
    m->addWidget(check(mest, "chkDM", "Udskriv DM-valg"), 2, 1);
    m->addLayout(row({label(mest, "Label10", "Slag:"), combo(mest, "cmbSlagDM")}), 3, 1);
    m->addLayout(buttonRow({button(mest, "btnPrintMesterskab", "&Udskriv"), button(mest, "btnClose7", "&Luk")}), 5, 1);
    tab->addTab(mest, QStringLiteral("Mestersk.res."));

    // "Årsregnskab"
    auto* aars = new QWidget(tab);
    auto* frame1 = named(new QGroupBox(QStringLiteral("Regnskabstype"), aars), "Frame1");
    auto* f1 = new QVBoxLayout(frame1);
    f1->addWidget(option(frame1, "radForening", "Forening", true));
    f1->addWidget(option(frame1, "radSlag", "Slag"));
    f1->addWidget(option(frame1, "radPræmier", "Præmier"));
    auto* a = new QVBoxLayout(aars);
    a->addWidget(frame1);
    a->addLayout(row({label(aars, "lblSlag", "Slag:"), combo(aars, "cmbSlag")}));
    a->addWidget(check(aars, "chkVisUgeTotaler", "Udskriv ugetotaler"));
    a->addStretch();
    a->addLayout(buttonRow({button(aars, "Command12", "&Udskriv"), button(aars, "Command11", "&Luk")}));
    tab->addTab(aars, u("Årsregnskab"));

    // "Statistik"
    auto* stat = new QWidget(tab);
    auto* frame2 = named(new QGroupBox(QStringLiteral("Statistikrapport"), stat), "Frame2");
    auto* f2 = new QVBoxLayout(frame2);
    f2->addWidget(option(frame2, "radAntDuer", "Antal duer afsendt og beregnet pr. regi"));
    f2->addWidget(option(frame2, "radForeningStat", "Foreningens årsstatistik"));
    f2->addWidget(option(frame2, "radMedlStat", "Medlems årsstatistik"));
    auto* valg = named(new QGroupBox(QStringLiteral("Rapportvalg"), stat), "fraRapValg");
    auto* fv = new QVBoxLayout(valg);
    fv->addWidget(option(valg, "radAlleDuer", "Alle duer sorteret efter uge/kapflyvning"));
    fv->addWidget(option(valg, "radAlleDuerPrSlag", "Alle duer sorteret efter medlem/ringnr"));
    fv->addWidget(option(valg, "radDuerMedHjemk", "Duer med hjemkomst"));
    fv->addWidget(check(valg, "chkStatMedtagForenFlyvn", "Medtag foreningsflyvninger"));
    fv->addLayout(row({label(valg, "lblSlag2", "Slag: "), combo(valg, "cmbSlag2")}));
    valg->setVisible(false);
    auto* import = button(stat, "btnImportStat", "Import");
    import->setVisible(false);
    auto* s = new QVBoxLayout(stat);
    s->addWidget(frame2);
    s->addWidget(valg);
    s->addStretch();
    s->addLayout(buttonRow({import, button(stat, "Command13", "&Udskriv"), button(stat, "Command14", "&Luk")}));
    tab->addTab(stat, QStringLiteral("Statistik"));

    // "Præst.kort"
    auto* kort = new QWidget(tab);
    auto* frame6 = named(new QGroupBox(kort), "Frame6");
    auto* f6 = new QVBoxLayout(frame6);
    f6->addWidget(option(frame6, "optPræstationskort", "Præstationskort", true));
    f6->addWidget(option(frame6, "optUdstillingsanmeldelse", "Udstillingsanmeldelse"));
    auto* k = new QVBoxLayout(kort);
    k->addWidget(frame6);
    k->addLayout(row({label(kort, "Label71", "Ringnummer:"), box(kort, "PræsKortRingnumre")}));
    k->addLayout(row({check(kort, "chkPræstationskortQVNflyvninger", "QVN-flyvninger", true),
                      new QLabel(QStringLiteral("Mindste afstand"), kort), box(kort, "QVNMinAfst")}));
    k->addLayout(row({check(kort, "chkPræstationskortSektionsflyvninger", "Sektionsflyvninger", true),
                      new QLabel(QStringLiteral("Mindste afstand"), kort), box(kort, "SekMinAfst")}));
    k->addLayout(row({check(kort, "chkPræstationskortPrivatflyvninger", "Private flyvninger", true),
                      new QLabel(QStringLiteral("Mindste afstand"), kort), box(kort, "PrivMinAfst")}));
    k->addLayout(row({label(kort, "Label4", "Medtag kun placeringer indenfor"), box(kort, "PræsKortProc"),
                      label(kort, "Label5", "%")}));
    k->addStretch();
    k->addLayout(buttonRow({button(kort, "Command19", "&Udskriv"), button(kort, "Command20", "&Luk")}));
    tab->addTab(kort, QStringLiteral("Præst.kort"));

    // "Diplomer"
    auto* dipl = new QWidget(tab);
    auto* frame11 = named(new QGroupBox(dipl), "Frame11");
    auto* f11 = new QVBoxLayout(frame11);
    f11->addWidget(option(frame11, "optDiplomMestersk", "Mesterskaber", true));
    f11->addWidget(option(frame11, "optDiplomKapfl", "Kapflyvninger"));
    auto* mestersk = combo(dipl, "cboDiplMestersk", {}, false);
    auto* uge = combo(dipl, "cboDiplUge", weeks());
    auto* ugeLabel = label(dipl, "lblDiplUge", "Uge");
    uge->setVisible(false);
    ugeLabel->setVisible(false);
    auto* sport = check(dipl, "chkDiplSport", "Kun sportsduer");
    sport->setVisible(false);
    auto* p = new QVBoxLayout(dipl);
    p->addWidget(frame11);
    p->addLayout(row({label(dipl, "lblDiplMestersk", "Mesterskab"), mestersk}));
    p->addLayout(row({ugeLabel, uge}));
    p->addLayout(row({label(dipl, "Label9", "Antal"), box(dipl, "txtDiplAnt", QStringLiteral("3")), sport}));
    p->addStretch();
    p->addLayout(buttonRow({button(dipl, "cmdPrintDiplomer", "&Udskriv"), button(dipl, "cmdCancelDiplomer", "&Luk")}));
    tab->addTab(dipl, QStringLiteral("Diplomer"));

    // "Olympiade": the category editor and the olympiad standings.
    auto* ol = new OlympiadPage(db_, tab);
    tab->addTab(ol, QStringLiteral("Olympiade"));
}

void Udskrift::fillChampionshipDiplomaList()
{
    auto* diplom = child<QComboBox>("cboDiplMestersk");
    QStringList titles;
    dao::Recordset rs = db_.openRecordset(QStringLiteral("Select * From Mesterskaber Order By Kode, Tittel"),
                                          dao::RecordsetType::Snapshot);
    // A championship just made with "Ny" has no code or title yet: its parts count as empty.
    for (; !rs.eof(); rs.moveNext())
        titles << CStr(concat(concat(rs.value(QStringLiteral("Kode")), Variant(QStringLiteral(" - "))),
                              rs.value(QStringLiteral("Tittel"))));
    titles.sort(); // the list is sorted
    const QString shown = diplom->currentText();
    const int chosen = diplom->currentIndex();
    diplom->clear();
    diplom->addItems(titles);
    diplom->setCurrentIndex(chosen < 0 ? -1 : static_cast<int>(titles.indexOf(shown)));
}

void Udskrift::rereadChampionships()
{
    try {
        const std::optional<Variant> key = currentValue(mesterskaber_, QStringLiteral("Recordcounter"));
        mesterskaber_->refresh();
        if (key)
            mesterskaber_->findFirst(QStringLiteral("RecordCounter = ?"), dao::Parameters{*key});
        fillChampionshipDiplomaList();
    } catch (const RuntimeError&) {
        // The lists stay as they were; the print commands say what is wrong when used.
    }
}

void Udskrift::load()
{
    // 1.
    child<QLineEdit>(u("PræsKortProc"))->setText(QStringLiteral("25"));
    sortGuard_ = true;
    // 2.
    forms::loadForm(this);
    forms::CenterForm(this);
    forms::BindDataControls(this, db_);
    // 3.
    fillLoftCombos();
    // 4.
    fillChampionshipDiplomaList();
    child<QComboBox>("cboDiplMestersk")->setCurrentIndex(-1); // no championship chosen at start
    // 5.
    setWeekBoxes(session().AktuelUge);
    child<QComboBox>("cboStemplUge")->setEditText(child<QComboBox>("UgeList")->currentText());
    cboStemplUge_Change();
    // 6.
    moveRacesToWeek();
    // 7. to 9.: errors are passed over.
    const auto passOver = [](const auto& step) {
        try {
            step();
        } catch (const std::exception&) {
        }
    };
    passOver([this] { saveOpenDialogEdits(); });
    passOver([this] { centreInMainWindow(); });
    passOver([this] { fillOlympiadLists(); });
    // A championship made or changed in its own window while this form is open is listed when
    // the user comes back here.
    new forms::ActivationWatch(this, [this] { rereadChampionships(); });
}

void Udskrift::fillLoftCombos()
{
    QStringList lofts;
    dao::Recordset rs = db_.openRecordset(QStringLiteral("Select * From Slag Order By Kodenr"),
                                          dao::RecordsetType::Snapshot);
    for (; !rs.eof(); rs.moveNext())
        lofts << loftComboText(rs.value(QStringLiteral("Kodenr")), CStr(rs.value(QStringLiteral("Navn"))));
    for (const char* name : {"DBCombo1", "cmbSlag", "cmbSlag2", "cmbSlag3", "cmbSlagDM", "cboStemplSlag"}) {
        auto* c = child<QComboBox>(u(name));
        c->addItems(lofts);
        c->setCurrentIndex(-1);
        c->setEditText(QString());
    }
}

void Udskrift::setWeekBoxes(const Variant& week)
{
    const QString text = week.isNull() || week.isEmpty() ? QString() : CStr(week);
    for (const char* name : {"UgeList", "cboIndbUge"})
        child<QComboBox>(u(name))->setEditText(text);
}

void Udskrift::cboStemplUge_Change()
{
    const QString week = child<QComboBox>("cboStemplUge")->currentText();
    if (week == stemplWeek_)
        return;
    stemplWeek_ = week;
    auto* races = child<QComboBox>("cboStemplKapfl");
    races->clear();
    races->setEditText(QString());
    if (week.isEmpty())
        return;
    try {
        dao::Recordset rs = db_.openRecordset(
            QStringLiteral("Select Navn As Station, Farvekode From Kapflyvninger Left Join Stationer On "
                           "Kapflyvninger.Station = Stationer.Stationsnr Where Uge = ")
                + weekText(Variant(week)) + QStringLiteral(" Order By Farvekode"),
            dao::RecordsetType::Snapshot);
        for (; !rs.eof(); rs.moveNext()) {
            // A colour code without " - " is listed whole.
            const QString code = CStr(rs.value(QStringLiteral("Farvekode")));
            const int sep = code.indexOf(QStringLiteral(" - "));
            races->addItem((sep < 0 ? code : code.left(sep)) + QStringLiteral(" - ")
                           + CStr(rs.value(QStringLiteral("Station"))));
        }
    } catch (const RuntimeError& e) {
        showError(e.text());
    } catch (const std::exception& e) {
        showError(QString::fromUtf8(e.what()));
    }
    races->setCurrentIndex(-1);
    races->setEditText(QString());
}

void Udskrift::showDiverseOption()
{
    const auto chosen = [this](const char* name) { return child<QRadioButton>(u(name))->isChecked(); };
    const bool plan = chosen("optKapflyvningsplan");
    const bool week = chosen("optIndberetningsliste") || chosen("optBoxKontrol");
    const bool stempl = chosen("optStemplingsliste");
    const bool winners = chosen("optForenvindere");
    for (const char* name : {"chkKapPlanQVN", "chkKapPlanSektion", "chkKapPlanPriv"})
        child<QWidget>(u(name))->setVisible(plan);
    for (const char* name : {"lblIndbUr", "cboIndbUge"})
        child<QWidget>(u(name))->setVisible(week);
    for (const char* name : {"lblStemplSlag", "cboStemplSlag", "lblStemplUge", "cboStemplUge", "lblStemplKapfl",
                             "cboStemplKapfl"})
        child<QWidget>(u(name))->setVisible(stempl);
    for (const char* name : {"lblAntPlac", "txtAntPlac", "chkSport"})
        child<QWidget>(u(name))->setVisible(winners);
}

void Udskrift::sortBoxClicked(QCheckBox* clicked, QCheckBox* other)
{
    if (!sortGuard_)
        return;
    sortGuard_ = false;
    clicked->setChecked(true);
    other->setChecked(false);
    sortGuard_ = true;
}

QString Udskrift::currentLoftName() const
{
    const std::optional<Variant> name = currentValue(slag_, QStringLiteral("Navn"));
    return name ? CStr(*name) : QString();
}

void Udskrift::vaccBilagDatoEdited(const QString& text)
{
    // Typing aids: six digits become "DD-MM-ÅÅ", a four-digit year is cut to two.
    static const QRegularExpression sixDigits(QStringLiteral("^\\d{6}$"));
    static const QRegularExpression longYear(QStringLiteral("^\\d\\d-\\d\\d-\\d{4}$"));
    auto* box = child<QLineEdit>("VaccBilagDato");
    if (sixDigits.match(text).hasMatch())
        box->setText(text.left(2) + QLatin1Char('-') + text.mid(2, 2) + QLatin1Char('-') + text.right(2));
    else if (longYear.match(text).hasMatch())
        box->setText(text.left(6) + text.right(2));
}

void Udskrift::Command1_Click()
{
    forms::SetBusy(true);
    Udskriftsjob& job = udskriftsjob();
    job.Rapporttype = QStringLiteral("Duebestand");
    job.Valg = currentLoftName();
    job.Param1 = controlParam(child<QCheckBox>("VisAlleSlagIBestand"));
    const auto chosen = [this](const char* name) { return child<QRadioButton>(u(name))->isChecked(); };
    job.Param2 = Variant(chosen("optVisUnger") ? 1 : chosen("optVisGamle") ? 2 : chosen("optTomtSkema") ? 3 : 0);
    const auto ticked = [this](const char* name) { return child<QCheckBox>(u(name))->isChecked(); };
    const int kind = ticked("chkFremmedeDuer")        ? 3
                     : ticked("chkVaccinationsskema") ? 1
                     : ticked("chkVaccSamleBilag")    ? 2
                     : ticked("chkRingserier")        ? 4
                                                      : 0;
    job.Param3 = Variant(kind);
    if (kind == 3 || kind == 1)
        job.Param4 = controlParam(child<QCheckBox>("optKontrolliste"));
    else if (kind == 2)
        job.Param4 = controlParam(child<QLineEdit>("VaccBilagDato"));
    forms::SetBusy(false);
    Udskrivbox::showModal(db_, this);
}

void Udskrift::Command3_Click()
{
    forms::SetBusy(true);
    Udskriftsjob& job = udskriftsjob();
    job.Rapporttype = QStringLiteral("Afstandsliste");
    job.Valg = currentLoftName();
    job.Param1 = controlParam(child<QCheckBox>("VisAlleSlagIAfstand"));
    job.Param2 = controlParam(child<QCheckBox>("chkMatrix"));
    forms::SetBusy(false);
    Udskrivbox::showModal(db_, this);
}

void Udskrift::Command22_Click()
{
    forms::SetBusy(true);
    Udskriftsjob& job = udskriftsjob();
    job.Rapporttype = QStringLiteral("Blanket");
    if (child<QRadioButton>("optBlanketBrevduehold")->isChecked()) {
        job.Valg = QStringLiteral("Brevduehold");
    } else if (child<QRadioButton>(u("optBlanketImportørReg"))->isChecked()) {
        job.Valg = QString::fromUtf8("ImportørReg");
    } else {
        forms::SetBusy(false);
        showError(QString::fromUtf8("Vælg en blanket."));
        return;
    }
    job.Param1 = controlParam(child<QComboBox>("cmbSlag3"));
    forms::SetBusy(false);
    Udskrivbox::showModal(db_, this);
}

void Udskrift::Command19_Click()
{
    auto* ringBox = child<QLineEdit>(u("PræsKortRingnumre"));
    if (ringBox->text().isEmpty()) {
        ringBox->setFocus();
        showError(QString::fromUtf8("Indtast et eller flere ringnumre i formatet ###-##-####. Flere ringnumre "
                                    "adskilles med komma."));
        return;
    }
    const RingList rings = parseRingList(ringBox->text());
    if (!rings.ok()) {
        ringBox->setFocus();
        ringBox->setSelection(rings.faultStart, rings.faultLength);
        showError(QString::fromUtf8("Ugyldigt ringnummer. Angiv ringnumre i formen ###-##-####"));
        return;
    }
    // The distances and the share are read before the print box opens, so a wrong one is told here.
    for (const char* name : {"PræsKortProc", "QVNMinAfst", "SekMinAfst", "PrivMinAfst"}) {
        auto* box = child<QLineEdit>(u(name));
        if (!statementNumber(box->text())) {
            box->setFocus();
            showError(QString::fromUtf8("Ugyldig talværdi."));
            return;
        }
    }
    Udskriftsjob& job = udskriftsjob();
    job.Rapporttype = child<QRadioButton>(u("optPræstationskort"))->isChecked() ? QString::fromUtf8("Præstationskort")
                                                                              : QStringLiteral("Udstillingsanmeldelse");
    job.Valg = rings.inList;
    const auto mark = [this](const char* box, QChar letter) {
        return child<QCheckBox>(u(box))->checkState() == Qt::Checked ? letter : QLatin1Char(' ');
    };
    job.Param1 = Variant(QString(mark("chkPræstationskortQVNflyvninger", QLatin1Char('D')))
                         + mark("chkPræstationskortSektionsflyvninger", QLatin1Char('S'))
                         + mark("chkPræstationskortPrivatflyvninger", QLatin1Char('P')));
    job.Param2 = controlParam(child<QLineEdit>(u("PræsKortProc")));
    job.Param3 = controlParam(child<QLineEdit>("QVNMinAfst"));
    job.Param4 = controlParam(child<QLineEdit>("SekMinAfst"));
    job.Param5 = controlParam(child<QLineEdit>("PrivMinAfst"));
    Udskrivbox::showModal(db_, this);
}

void Udskrift::Command12_Click()
{
    Udskriftsjob& job = udskriftsjob();
    if (child<QRadioButton>("radForening")->isChecked())
        job.Valg = QStringLiteral("Forening");
    else if (child<QRadioButton>("radSlag")->isChecked())
        job.Valg = QStringLiteral("Slag");
    else if (child<QRadioButton>(u("radPræmier"))->isChecked())
        job.Valg = QString::fromUtf8("Præmier");
    else {
        showError(QString::fromUtf8("Der er ikke valgt regnskabstype."));
        return;
    }
    // A loft text without " - " names no loft.
    job.Param1 = Variant(loftNameOf(child<QComboBox>("cmbSlag")->currentText()).value_or(QString()));
    job.Flag = child<QCheckBox>("chkVisUgeTotaler")->isChecked() ? -1 : 0;
    job.Rapporttype = QString::fromUtf8("Årsregnskab");
    Udskrivbox::showModal(db_, this);
}

void Udskrift::Command13_Click()
{
    Udskriftsjob& job = udskriftsjob();
    const auto chosen = [this](const char* name) { return child<QRadioButton>(u(name))->isChecked(); };
    if (chosen("radAntDuer")) {
        job.Valg = QStringLiteral("AntalDuer");
    } else if (chosen("radForeningStat") || chosen("radMedlStat")) {
        auto* loftBox = child<QComboBox>("cmbSlag2");
        const bool member = chosen("radMedlStat");
        const std::optional<QString> loft = loftNameOf(loftBox->currentText());
        if (member && (!loft || loft->isEmpty())) {
            loftBox->setFocus();
            showError(QString::fromUtf8("Der er ikke angivet noget slag."));
            return;
        }
        if (!chosen("radAlleDuer") && !chosen("radAlleDuerPrSlag") && !chosen("radDuerMedHjemk")) {
            showError(QString::fromUtf8("Vælg alle duer eller kun duer med hjemkomst."));
            return;
        }
        const Variant year = GetKapflyvningsAar(db_);
        if (year.isNull()) {
            showError(QString::fromUtf8("Statistikår kunne ikke udledes af slipdata. Enten findes ingen slipdata "
                                        "under kapflyvninger, eller også findes datoer med forskelligt år."));
            return;
        }
        if (child<QCheckBox>("chkStatMedtagForenFlyvn")->isChecked()) {
            // The club's own races are recomputed first; a failure has told its error and stops.
            forms::SetBusy(true);
            try {
                dao::Recordset races = db_.openRecordset(ownRacesToRecompute(year), dao::RecordsetType::Snapshot);
                for (; !races.eof(); races.moveNext()) {
                    const calc::KapflyvningOutcome outcome =
                        calc::calculateRace(db_, races.value(QStringLiteral("Recordcounter")));
                    if (!outcome.ok) {
                        forms::SetBusy(false);
                        showError(outcome.error);
                        return;
                    }
                }
            } catch (const RuntimeError& e) {
                forms::SetBusy(false);
                showError(e.text());
                return;
            }
            forms::SetBusy(false);
        }
        job.Sortering = chosen("radAlleDuer") ? 1 : chosen("radAlleDuerPrSlag") ? 2 : 3;
        job.Valg = QStringLiteral("Stat");
        job.Param1 = Variant(member ? *loft : QString());
        job.Param2 = controlParam(child<QCheckBox>("chkStatMedtagForenFlyvn"));
    } else {
        showError(QString::fromUtf8("Der er ikke valgt statistikrapport."));
        return;
    }
    job.Rapporttype = QStringLiteral("Statistik");
    Udskrivbox::showModal(db_, this);
}

void Udskrift::btnPrint6_Click()
{
    Udskriftsjob& job = udskriftsjob();
    const bool week = child<QCheckBox>("chkVisAlleKapflyvninger2")->isChecked();
    if (week) {
        const QString regi = child<QComboBox>("cboRegnskRegi")->currentText();
        job.Param2 = Variant(regi.isEmpty() ? QStringLiteral("Uge") : regi);
        job.Param1 = Variant(child<QCheckBox>("chkSorterKFK")->isChecked() ? QStringLiteral("KFK")
                                                                         : QStringLiteral("Slag"));
    } else {
        job.Param2 = Variant(QStringLiteral("Kapflyvning"));
    }
    job.Valg.clear();
    if (const std::optional<Variant> raceWeek = currentValue(kapflyvninger_, QStringLiteral("Uge"))) {
        job.Valg = CStr(week ? *raceWeek : currentRace(QStringLiteral("RecordCounter")));
        session().AktuelUge = *raceWeek;
        setWeekBoxes(session().AktuelUge);
    }
    if (job.Valg.isEmpty()) {
        msgBox(QString::fromUtf8("Der er ikke valgt nogen kapflyvning."));
        return;
    }
    job.Rapporttype = QStringLiteral("Foreningens kapflyvn.regnsk.");
    Udskrivbox::showModal(db_, this);
}

void Udskrift::Command5_Click()
{
    // Every step goes on after an error in it.
    forms::SetBusy(true);
    const QString week = child<QComboBox>("UgeList")->currentText();
    Udskriftsjob& job = udskriftsjob();
    job.Rapporttype = QStringLiteral("Urliste");
    job.Valg = week;
    session().AktuelUge = week.isEmpty() ? Variant() : Variant(week);
    child<QComboBox>("cboIndbUge")->setEditText(week);
    try {
        moveRacesToWeek();
    } catch (const std::exception&) {
    }
    forms::SetBusy(false);
    Udskrivbox::showModal(db_, this);
}

void Udskrift::Command17_Click()
{
    const auto chosen = [this](const char* name) { return child<QRadioButton>(u(name))->isChecked(); };
    Udskriftsjob& job = udskriftsjob();
    try {
        if (chosen("optKapflyvningsplan")) {
            job.Rapporttype = QStringLiteral("Kapflyvningsplan");
            job.Valg = child<QCheckBox>("chkKapPlanQVN")->isChecked() ? QStringLiteral("1") : QStringLiteral("0");
            job.Param1 = controlParam(child<QCheckBox>("chkKapPlanSektion"));
            job.Param2 = controlParam(child<QCheckBox>("chkKapPlanPriv"));
        } else if (chosen("optIndberetningsliste") || chosen("optBoxKontrol")) {
            auto* weekBox = child<QComboBox>("cboIndbUge");
            const QString week = weekBox->currentText();
            if (week.isEmpty()) {
                weekBox->setFocus();
                showError(QStringLiteral("Angiv uge."));
                return;
            }
            job.Rapporttype = chosen("optIndberetningsliste") ? QStringLiteral("Indberetningsliste")
                                                              : QStringLiteral("Box-kontrolliste");
            session().AktuelUge = Variant(week);
            child<QComboBox>("UgeList")->setEditText(week);
            moveRacesToWeek();
            job.Valg = week;
        } else if (chosen("optStemplingsliste")) {
            job.Rapporttype = QStringLiteral("Stemplingsliste");
            job.Valg = loftNameOf(child<QComboBox>("cboStemplSlag")->currentText()).value_or(QString());
            job.Param1 = controlParam(child<QComboBox>("cboStemplUge"));
            const QString race = child<QComboBox>("cboStemplKapfl")->currentText();
            const int sep = race.indexOf(QStringLiteral(" - "));
            job.Param2 = Variant(sep < 0 ? QString() : race.left(sep));
        } else {
            job.Rapporttype = QStringLiteral("Foreningsvindere");
            job.Valg = child<QLineEdit>("txtAntPlac")->text();
            job.Param1 = controlParam(child<QCheckBox>("chkSport"));
        }
    } catch (const RuntimeError& e) {
        showError(e.text());
        return;
    } catch (const std::exception& e) {
        showError(QString::fromUtf8(e.what()));
        return;
    }
    Udskrivbox::showModal(db_, this);
}

void Udskrift::moveRacesToWeek()
{
    if (!kapflyvninger_->hasRecordset())
        return;
    // The week as a number: a typed week compares with the races' weeks by value.
    Variant week = session().AktuelUge;
    if (week.isText())
        week = Variant(int(CLng(Variant(weekText(week)))));
    if (!kapflyvninger_->findFirst(QStringLiteral("Uge >= ?"), dao::Parameters{week}))
        kapflyvninger_->moveLast();
}

void Udskrift::saveOpenDialogEdits()
{
    // The pending edits of every open record dialog, written as they stand.
    for (shell::RecordWindow* w : shell::openRecordWindows()) {
        try {
            w->savePendingEdits();
        } catch (const std::exception&) {
        }
    }
}

void Udskrift::centreInMainWindow()
{
    QMdiArea* area = forms::mainMdiArea();
    if (!area)
        return;
    QWidget* frame = parentWidget() && qobject_cast<QMdiSubWindow*>(parentWidget()) ? parentWidget() : this;
    const QSize inner = area->viewport()->size();
    QPoint at = frame->pos();
    if (frame->width() < inner.width())
        at.setX((inner.width() - frame->width()) / 2);
    if (frame->height() < inner.height())
        at.setY((inner.height() - frame->height()) / 2);
    frame->move(at);
}

void Udskrift::fillOlympiadLists()
{
    auto* categories = child<QComboBox>("cboOL(0)");
    dao::Recordset rs = db_.openRecordset(QStringLiteral("Select Kategori From OL_Kategorier Order By Kategori"),
                                          dao::RecordsetType::Snapshot);
    for (; !rs.eof(); rs.moveNext())
        categories->addItem(CStr(rs.value(0)));
    child<QComboBox>("cboOL(6)")->addItems({QStringLiteral("100 points"), QStringLiteral("Plac.koefficient")});
}

void Udskrift::applyRequest(const PrintFormRequest& r)
{
    auto* main = child<QTabWidget>("MainTab");
    if (r.mainTab) {
        main->setCurrentIndex(*r.mainTab);
        if (r.innerTab)
            qobject_cast<QTabWidget*>(main->widget(*r.mainTab))->setCurrentIndex(*r.innerTab);
    }
    if (r.loftKodenr && slag_->hasRecordset())
        slag_->findFirst(QStringLiteral("Kodenr = ?"), dao::Parameters{Variant(*r.loftKodenr)});
    if (r.loftText)
        child<QComboBox>("DBCombo1")->setEditText(*r.loftText);
    if (r.raceKey && kapflyvninger_->hasRecordset())
        kapflyvninger_->findFirst(QStringLiteral("RecordCounter = ?"), dao::Parameters{Variant(*r.raceKey)});
    if (r.week)
        child<QComboBox>("UgeList")->setEditText(*r.week);
    if (r.championshipKey && mesterskaber_->hasRecordset())
        mesterskaber_->findFirst(QStringLiteral("RecordCounter = ?"), dao::Parameters{Variant(*r.championshipKey)});
    if (r.dmChoice)
        child<QCheckBox>("chkDM")->setChecked(true);
    if (r.dmLoftText)
        child<QComboBox>("cmbSlagDM")->setEditText(*r.dmLoftText);
}

void Udskrift::SetDuebestControls(const QString& choice)
{
    if (duebestGuard_)
        return;
    duebestGuard_ = true;
    struct Row {
        const char* choice;
        const char* age; // the age option chosen, or nullptr: unchanged
        const char* keep; // the box that stays as it is
        bool alleSlag, dato, ages, tomt, kontrol;
    };
    static const Row rows[] = {
        {"FremmedeDuer", "optVisAlle", "chkFremmedeDuer", true, false, true, false, true},
        {"Vaccinationsskema", "optVisGamle", "chkVaccinationsskema", true, false, true, true, true},
        {"VaccSamleBilag", "optVisAlle", "chkVaccSamleBilag", false, true, true, true, false},
        {"Fodringserier", nullptr, "chkRingserier", false, false, false, false, false},
    };
    static const Row other{"", "optVisAlle", nullptr, true, false, true, false, false};
    const Row* r = &other;
    for (const Row& candidate : rows)
        if (choice == u(candidate.choice))
            r = &candidate;
    if (r->age)
        child<QRadioButton>(u(r->age))->setChecked(true);
    for (const char* b : {"chkFremmedeDuer", "chkVaccinationsskema", "chkVaccSamleBilag", "chkRingserier"})
        if (!r->keep || qstrcmp(b, r->keep) != 0)
            child<QCheckBox>(u(b))->setChecked(false);
    child<QCheckBox>("VisAlleSlagIBestand")->setEnabled(r->alleSlag);
    child<QLineEdit>("VaccBilagDato")->setEnabled(r->dato);
    for (const char* o : {"optVisAlle", "optVisUnger", "optVisGamle"})
        child<QRadioButton>(u(o))->setEnabled(r->ages);
    child<QRadioButton>("optTomtSkema")->setEnabled(r->tomt);
    child<QCheckBox>("optKontrolliste")->setEnabled(r->kontrol);
    duebestGuard_ = false;
}

Variant Udskrift::currentRace(const QString& field) const
{
    if (!kapflyvninger_->hasCurrentRow())
        throw RuntimeError(3021, QStringLiteral("Der er ingen aktuel post."));
    return kapflyvninger_->recordset().value(field);
}

void Udskrift::Command7_Click()
{
    forms::SetBusy(true);
    try {
        session().AktuelUge = currentRace(QStringLiteral("Uge"));
        const bool week = child<QCheckBox>("chkVisAlleKapflyvninger3")->isChecked();
        const Variant key = currentRace(QStringLiteral("RecordCounter"));
        if (!recomputeForPrint(db_, week, key, session().AktuelUge)) {
            forms::SetBusy(false);
            return;
        }
        setWeekBoxes(session().AktuelUge);
        Udskriftsjob& job = udskriftsjob();
        job.Rapporttype = QStringLiteral("Kapflyvningsresultat");
        job.Valg = week ? QStringLiteral("-1") : CStr(key);
        job.Param1 = Variant(child<QCheckBox>("VisAlleBeregnede")->isChecked()
                                 ? 2
                                 : (child<QCheckBox>("VisAlleOverMM")->isChecked() ? 1 : 0));
        job.Param2 = controlParam(child<QLineEdit>("LastPosition"));
        job.Param3 = Variant(child<QCheckBox>("VisSlagUdenHjemk")->isChecked() ? 1 : 0);
        job.Param4 = Variant(child<QCheckBox>("NoPoints")->isChecked() ? 1 : 0);
    } catch (const RuntimeError& e) {
        forms::SetBusy(false);
        showError(e.text());
        return;
    } catch (const std::exception& e) {
        forms::SetBusy(false);
        showError(QString::fromUtf8(e.what()));
        return;
    }
    forms::SetBusy(false);
    Udskrivbox::showModal(db_, this);
}

void Udskrift::Command10_Click()
{
    Udskriftsjob& job = udskriftsjob();
    try {
        const bool week = child<QCheckBox>("chkVisAlleKapflyvninger")->isChecked();
        const QString regi = child<QComboBox>("cboAnmRegi")->currentText();
        job.Param2 = Variant(week ? (regi.isEmpty() ? QStringLiteral("Uge") : regi) : QStringLiteral("Kapflyvning"));
        job.Valg = kapflyvninger_->hasCurrentRow() ? CStr(currentRace(week ? QStringLiteral("Uge")
                                                                           : QStringLiteral("RecordCounter")))
                                                   : QString();
        if (kapflyvninger_->hasCurrentRow()) {
            session().AktuelUge = currentRace(QStringLiteral("Uge"));
            setWeekBoxes(session().AktuelUge);
        }
        // A loft text without " - " names no loft.
        job.Param1 = Variant(loftNameOf(child<QComboBox>("DBCombo1")->currentText()).value_or(QString()));
        job.Flag = child<QCheckBox>("VisAlleSlag")->isChecked() ? -1 : 0;
    } catch (const RuntimeError& e) {
        showError(e.text());
        return;
    }
    if (job.Valg.isEmpty()) {
        msgBox(QString::fromUtf8("Der er ikke valgt nogen kapflyvning."));
        return;
    }
    if (CStr(job.Param1.value()).isEmpty() && job.Flag == 0) {
        msgBox(QString::fromUtf8("Der er ikke valgt noget slag."));
        return;
    }
    if (child<QCheckBox>("KorrSkema")->isChecked()) {
        job.Rapporttype = QStringLiteral("Korrektionsskema");
        job.Param3 = Variant(child<QCheckBox>("TomtKorrSkema")->isChecked());
    } else if (child<QCheckBox>("chkDeltListe")->isChecked()) {
        job.Rapporttype = QStringLiteral("Deltagerliste");
    } else {
        job.Rapporttype = QStringLiteral("Kapflyvningsanmeldelse");
    }
    Udskrivbox::showModal(db_, this);
}

void Udskrift::btnPrintMesterskab_Click()
{
    ChampionshipPrintChoices choices;
    choices.dmChoices = child<QCheckBox>("chkDM")->isChecked();
    choices.dmLoftText = child<QComboBox>("cmbSlagDM")->currentText();
    if (const std::optional<Variant> key = currentValue(mesterskaber_, QStringLiteral("Recordcounter"))) {
        choices.key = *key;
        choices.type = currentValue(mesterskaber_, QStringLiteral("Type")).value_or(Variant());
    }
    choices.perRace = child<QCheckBox>("chkVisKapflPoint")->isChecked();
    choices.decimals = child<QCheckBox>("chkDecimaler")->isChecked();
    bool print = false;
    try {
        print = prepareChampionshipPrint(db_, choices, standingsRoutines_);
    } catch (const RuntimeError& e) {
        showError(e.text());
        return;
    }
    if (print)
        Udskrivbox::showModal(db_, this);
}

void Udskrift::connectDiplomas()
{
    const auto show = [this](bool races) {
        for (const char* name : {"lblDiplUge", "cboDiplUge", "chkDiplSport"})
            child<QWidget>(u(name))->setVisible(races);
        for (const char* name : {"lblDiplMestersk", "cboDiplMestersk"})
            child<QWidget>(u(name))->setVisible(!races);
        child<QLineEdit>("txtDiplAnt")->setText(races ? QStringLiteral("1") : QStringLiteral("3"));
    };
    connect(child<QRadioButton>("optDiplomMestersk"), &QRadioButton::clicked, this, [show] { show(false); });
    connect(child<QRadioButton>("optDiplomKapfl"), &QRadioButton::clicked, this, [show] { show(true); });
    setNumberCheck(child<QLineEdit>("txtDiplAnt"), isDiplomaCount, child<QPushButton>("cmdCancelDiplomer"));
    connect(child<QPushButton>("cmdPrintDiplomer"), &QPushButton::clicked, this, &Udskrift::cmdPrintDiplomer_Click);
}

void Udskrift::cmdPrintDiplomer_Click()
{
    const bool championships = child<QRadioButton>("optDiplomMestersk")->isChecked();
    if (!championships && !child<QRadioButton>("optDiplomKapfl")->isChecked())
        return;
    DiplomaChoices choices;
    choices.championships = championships;
    choices.championshipText = child<QComboBox>("cboDiplMestersk")->currentText();
    choices.week = child<QComboBox>("cboDiplUge")->currentText();
    choices.count = child<QLineEdit>("txtDiplAnt")->text();
    choices.sportOnly = child<QCheckBox>("chkDiplSport")->isChecked();
    DiplomaStep step = DiplomaStep::Stop;
    try {
        step = prepareDiplomaPrint(db_, choices, standingsRoutines_);
    } catch (const RuntimeError& e) {
        showError(e.text());
        return;
    }
    if (step == DiplomaStep::FocusChampionship)
        child<QComboBox>("cboDiplMestersk")->setFocus();
    else if (step == DiplomaStep::Print)
        Udskrivbox::showModal(db_, this);
}

void Udskrift::completeLoftCombo(QComboBox* combo)
{
    QStringList entries;
    for (int i = 0; i < combo->count(); ++i)
        entries << combo->itemText(i);
    const QString completed = completeLoftText(combo->currentText(), entries);
    if (completed != combo->currentText())
        combo->setEditText(completed);
}

bool Udskrift::eventFilter(QObject* watched, QEvent* event)
{
    const QString name = watched->objectName();
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (name == QLatin1String("LastPosition") || name == QLatin1String("txtAntPlac"))
            return dropsNonDigit(key, name == QLatin1String("txtAntPlac"));
        if (name == QString::fromUtf8("PræsKortProc"))
            return dropsNonDigit(key, true);
        if (name == QLatin1String("SlagList") || name == QLatin1String("Slaglist2")) {
            if (key->key() == Qt::Key_Escape) {
                typedLoftNumber_.clear();
                return false;
            }
            const QString text = key->text();
            if (text.size() == 1 && text[0].isDigit() && text[0].unicode() < 128) {
                typedLoftNumber_ += text;
                if (slag_->hasRecordset())
                    slag_->findFirst(QStringLiteral("Kodenr = ?"), dao::Parameters{Variant(typedLoftNumber_)});
                return true;
            }
            return false;
        }
    } else if (event->type() == QEvent::FocusIn
               && (name == QLatin1String("SlagList") || name == QLatin1String("Slaglist2"))) {
        typedLoftNumber_.clear();
    } else if (event->type() == QEvent::FocusOut
               && (name == QLatin1String("DBCombo1") || name == QLatin1String("cboStemplSlag")
                   || name == QLatin1String("cmbSlag") || name == QLatin1String("cmbSlag2"))) {
        completeLoftCombo(static_cast<QComboBox*>(watched));
    } else if (event->type() == QEvent::FocusOut && name == QString::fromUtf8("PræsKortRingnumre")) {
        auto* box = static_cast<QLineEdit*>(watched);
        const QString formatted = formatRingNumber(box->text());
        if (formatted != box->text())
            box->setText(formatted);
    } else if (event->type() == QEvent::FocusOut && name == QLatin1String("cboStemplUge")) {
        cboStemplUge_Change();
    }
    return QWidget::eventFilter(watched, event);
}

void Udskrift::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        typedLoftNumber_.clear();
    QWidget::changeEvent(event);
}

void Udskrift::Luk_Click()
{
    forms::unloadForm(this);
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
    } catch (const RuntimeError& e) {
        forms::unloadForm(form);
        delete form;
        showError(e.text());
        return;
    } catch (const std::exception& e) {
        forms::unloadForm(form);
        delete form;
        showError(QString::fromUtf8(e.what()));
        return;
    }
    form->applyRequest(request);
    if (QMdiArea* area = forms::mainMdiArea())
        forms::addMdiChild(area, form)->show();
    else
        form->show();
}

} // namespace pv::printing
