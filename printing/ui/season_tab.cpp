/*
 * Builds the pages of the season tab and turns their controls into print requests. In the five
 * pages defined here, the constructor creates and lays out the widgets and connects the print
 * button to print(). That method copies the controls into a plain struct, passes it to a form
 * function or a prepare function, and opens the print box only on a positive result. The pages
 * share one PrintFormContext, which supplies the database, the championship data control and the
 * standings. The diploma page's championship combo starts empty and gets its titles from
 * rereadChampionships.
 */
#include "printing/ui/season_tab.h"

#include "platform/dao/recordset.h"
#include "platform/forms/data_control.h"
#include "platform/interaction/interaction.h"
#include "platform/value/conversions.h"
#include "platform/value/errors.h"
#include "platform/value/operators.h"
#include "printing/championship_prints.h"
#include "printing/performance_cards.h"
#include "printing/season_prints.h"
#include "printing/ui/OlympiadPage.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QVBoxLayout>

namespace pv::printing {

using namespace build;

namespace {

// The "Mindste afstand" row of a race kind on the performance card page.
QHBoxLayout* distanceRow(QWidget* p, QCheckBox* kind, QLineEdit* minimum)
{
    return row({kind, new QLabel(QStringLiteral("Mindste afstand"), p), minimum});
}

} // namespace

ChampionshipPage::ChampionshipPage(PrintFormContext& context, QWidget* parent) : PrintPage(context, parent)
{
    // The grid's "Titel" column reads a field spelled "Tittel", the same spelling that
    // fillChampionships uses on the Mesterskaber table. Correcting the field name here would break
    // the link to the stored column.
    mesterskaber = grid(this, "dbgMesterskaber", context.mesterskaber,
                        {column("Kode", "Kode", 60), column("Titel", "Tittel", 200), column("Type", "Type", 90)});
    kapflPoint = check(this, "chkVisKapflPoint", "Specificér point");
    decimaler = check(this, "chkDecimaler", "Vis decimaler");
    dm = check(this, "chkDM", "Udskriv DM-valg");
    slagDM = combo(this, "cmbSlagDM");
    auto* m = new QGridLayout(this);
    m->addWidget(mesterskaber, 0, 0, 6, 1);
    m->addWidget(kapflPoint, 0, 1);
    m->addWidget(decimaler, 1, 1);
    m->addWidget(dm, 2, 1);
    m->addLayout(row({label(this, "Label10", "Slag:"), slagDM}), 3, 1);
    // Each constructor calls buttons() before it uses udskriv or luk, and that order has to stay:
    // the connect below needs the button to exist.
    m->addLayout(buttons("btnPrintMesterskab", "btnClose7"), 5, 1);
    connect(udskriv, &QPushButton::clicked, this, &ChampionshipPage::print);
}

void ChampionshipPage::print()
{
    // Both checks come before anything is read or prepared. The loft is checked only with the DM
    // box ticked, although its text is handed over in either case.
    if (!chosenStillStored(context_.mesterskaber))
        return;
    if (dm->isChecked() && !comboLoftStillStored(slagDM))
        return;
    ChampionshipPrintChoices choices;
    choices.dmChoices = dm->isChecked();
    choices.dmLoftText = slagDM->currentText();
    // Without a current row, key and type keep their defaults and the preparation still runs, so
    // it has to cope with no championship chosen. A row that gives a key but no type passes an
    // Empty type.
    if (const std::optional<Variant> key = currentValue(context_.mesterskaber, QStringLiteral("Recordcounter"))) {
        choices.key = *key;
        choices.type = currentValue(context_.mesterskaber, QStringLiteral("Type")).value_or(Variant());
    }
    choices.perRace = kapflPoint->isChecked();
    choices.decimals = decimaler->isChecked();
    bool print = false;
    try {
        // Preparation can end in three ways: true opens the print box, false ends the command with
        // no message from here, and a RuntimeError shows its text and returns before the box can
        // open.
        print = prepareChampionshipPrint(context_.prints->db(), choices, context_.standings);
    } catch (const RuntimeError& e) {
        showPrintFailure(e.text());
        return;
    }
    if (print)
        showPrintBox();
}

YearlyAccountsPage::YearlyAccountsPage(PrintFormContext& context, QWidget* parent) : PrintPage(context, parent)
{
    forening = option(this, "radForening", "Forening", true);
    slag = option(this, "radSlag", "Slag");
    praemier = option(this, "radPræmier", "Præmier");
    auto* frame1 = frame(this, "Frame1", "Regnskabstype", {forening, slag, praemier});
    slagLabel = label(this, "lblSlag", "Slag:");
    slagCombo = combo(this, "cmbSlag");
    ugeTotaler = check(this, "chkVisUgeTotaler", "Udskriv ugetotaler");
    auto* a = new QVBoxLayout(this);
    a->addWidget(frame1);
    a->addLayout(row({slagLabel, slagCombo}));
    a->addWidget(ugeTotaler);
    a->addStretch();
    a->addLayout(buttons("Command12", "Command11"));
    // The loft combo serves "Slag" and "Præmier".
    const auto showLoft = [this] {
        const bool loft = slag->isChecked() || praemier->isChecked();
        slagLabel->setVisible(loft);
        slagCombo->setVisible(loft);
    };
    for (QRadioButton* o : {forening, slag, praemier})
        connect(o, &QRadioButton::clicked, this, showLoft);
    // Qt sends clicked for a click, not when an option is ticked by code, so the first state needs
    // this direct call. With "Forening" preselected, loft is false and both the label and the
    // combo start hidden.
    showLoft();
    completesLoftNumber(slagCombo);
    connect(udskriv, &QPushButton::clicked, this, &YearlyAccountsPage::print);
}

void YearlyAccountsPage::print()
{
    form::YearlyAccountsState s;
    // The first ticked option decides. With no option ticked the kind is None, which skips the
    // loft check and is still passed to form::yearlyAccounts to be answered there.
    s.kind = forening->isChecked() ? form::AccountsKind::Club
             : slag->isChecked()   ? form::AccountsKind::Loft
             : praemier->isChecked() ? form::AccountsKind::Prizes
                                     : form::AccountsKind::None;
    // The loft combo counts where it shows: for a loft's accounts and prizes.
    if ((s.kind == form::AccountsKind::Loft || s.kind == form::AccountsKind::Prizes) && !comboLoftStillStored(slagCombo))
        return;
    s.loftText = slagCombo->currentText();
    s.weekTotals = ugeTotaler->isChecked();
    if (write(form::yearlyAccounts(s)))
        showPrintBox();
}

StatisticsPage::StatisticsPage(PrintFormContext& context, QWidget* parent) : PrintPage(context, parent)
{
    antDuer = option(this, "radAntDuer", "Antal duer afsendt og beregnet pr. regi");
    foreningStat = option(this, "radForeningStat", "Foreningens årsstatistik");
    medlStat = option(this, "radMedlStat", "Medlems årsstatistik");
    auto* frame2 = frame(this, "Frame2", "Statistikrapport", {antDuer, foreningStat, medlStat});
    alleDuer = option(this, "radAlleDuer", "Alle duer sorteret efter uge/kapflyvning");
    alleDuerPrSlag = option(this, "radAlleDuerPrSlag", "Alle duer sorteret efter medlem/ringnr");
    duerMedHjemk = option(this, "radDuerMedHjemk", "Duer med hjemkomst");
    medtagForenFlyvn = check(this, "chkStatMedtagForenFlyvn", "Medtag foreningsflyvninger");
    rapValg = frame(this, "fraRapValg", "Rapportvalg", {alleDuer, alleDuerPrSlag, duerMedHjemk, medtagForenFlyvn});
    slagLabel = label(rapValg, "lblSlag2", "Slag: ");
    slag = combo(rapValg, "cmbSlag2");
    // The loft row is added once frame() has filled the group, so it lands below the check box.
    // The cast relies on the group having a QVBoxLayout; with another layout class it would give
    // null and the call would fail.
    qobject_cast<QVBoxLayout*>(rapValg->layout())->addLayout(row({slagLabel, slag}));
    rapValg->setVisible(false);
    auto* s = new QVBoxLayout(this);
    s->addWidget(frame2);
    s->addWidget(rapValg);
    s->addStretch();
    QHBoxLayout* bottom = buttons("Command13", "Command14");
    import = button(this, "btnImportStat", "Import");
    import->setVisible(false);
    bottom->insertWidget(1, import);
    s->addLayout(bottom);

    // The list options serve the season statistics, the loft a member's.
    connect(antDuer, &QRadioButton::clicked, this, [this] {
        rapValg->setVisible(false);
        import->setVisible(false);
    });
    // The member flag is fixed when the connection is made, so one lambda serves both options: the
    // club's statistics show the report choices without the loft, a member's show them with it.
    for (QRadioButton* o : {foreningStat, medlStat})
        connect(o, &QRadioButton::clicked, this, [this, member = o == medlStat] {
            rapValg->setVisible(true);
            slagLabel->setVisible(member);
            slag->setVisible(member);
        });
    completesLoftNumber(slag);
    connect(udskriv, &QPushButton::clicked, this, &StatisticsPage::print);
}

// Translates a control id from the form logic into this page's widget. An id the page does not
// hold gives null.
QWidget* StatisticsPage::control(form::Control c) const
{
    if (c == form::Control::cmbSlag2)
        return slag;
    return c == form::Control::chkStatMedtagForenFlyvn ? medtagForenFlyvn : nullptr;
}

void StatisticsPage::print()
{
    form::StatisticsState s;
    s.kind = antDuer->isChecked()        ? form::StatisticsKind::PigeonsPerRegistry
             : foreningStat->isChecked() ? form::StatisticsKind::Club
             : medlStat->isChecked()     ? form::StatisticsKind::Member
                                         : form::StatisticsKind::None;
    // The order is read whatever the kind, even while its frame is hidden. A choice made for the
    // club's statistics therefore stays in the state after a switch to the pigeon count.
    s.order = alleDuer->isChecked()         ? form::StatisticsOrder::ByWeek
              : alleDuerPrSlag->isChecked() ? form::StatisticsOrder::ByMember
              : duerMedHjemk->isChecked()   ? form::StatisticsOrder::WithArrival
                                            : form::StatisticsOrder::None;
    if (s.kind == form::StatisticsKind::Member && !comboLoftStillStored(slag))
        return;
    s.loftText = slag->currentText();
    // The request is judged before any season data is prepared. A refused outcome skips the
    // preparation and goes straight to write(); an accepted one that needs the season must have
    // its data ready before the box opens. Preparation can fail by returning a text or by
    // throwing, and both ways stop before write().
    const form::Outcome out = form::statistics(s);
    if (!out.refusal && form::needsSeason(s)) {
        try {
            if (const auto error = prepareSeasonStatistics(context_.prints->db(), medtagForenFlyvn->isChecked())) {
                showPrintFailure(*error);
                return;
            }
        } catch (const RuntimeError& e) {
            showPrintFailure(e.text());
            return;
        }
    }
    if (write(out))
        showPrintBox();
}

PerformanceCardPage::PerformanceCardPage(PrintFormContext& context, QWidget* parent) : PrintPage(context, parent)
{
    praestationskort = option(this, "optPræstationskort", "Præstationskort", true);
    udstilling = option(this, "optUdstillingsanmeldelse", "Udstillingsanmeldelse");
    auto* frame6 = frame(this, "Frame6", "", {praestationskort, udstilling});
    ringnumre = box(this, "PræsKortRingnumre");
    // Each kind of race with its distance beside it: Tab takes them row by row.
    qvn = check(this, "chkPræstationskortQVNflyvninger", "QVN-flyvninger", true);
    // Qt's default tab order follows the order of construction, so each distance box is created
    // directly after its check box. Creating the three check boxes first would change the order in
    // which Tab moves.
    qvnMinAfst = box(this, "QVNMinAfst");
    sektion = check(this, "chkPræstationskortSektionsflyvninger", "Sektionsflyvninger", true);
    sekMinAfst = box(this, "SekMinAfst");
    privat = check(this, "chkPræstationskortPrivatflyvninger", "Private flyvninger", true);
    privMinAfst = box(this, "PrivMinAfst");
    proc = box(this, "PræsKortProc");
    auto* k = new QVBoxLayout(this);
    k->addWidget(frame6);
    k->addLayout(row({label(this, "Label71", "Ringnummer:"), ringnumre}));
    k->addLayout(distanceRow(this, qvn, qvnMinAfst));
    k->addLayout(distanceRow(this, sektion, sekMinAfst));
    k->addLayout(distanceRow(this, privat, privMinAfst));
    k->addLayout(row({label(this, "Label4", "Medtag kun placeringer indenfor"), proc, label(this, "Label5", "%")}));
    k->addStretch();
    k->addLayout(buttons("Command19", "Command20"));

    // Nine digits become a ring number; the distance boxes take numbers only.
    onFocusOut(ringnumre, [this] {
        // setText also moves the cursor and clears the undo history, so it is called only when
        // formatting changed the text.
        const QString formatted = formatRingNumber(ringnumre->text());
        if (formatted != ringnumre->text())
            ringnumre->setText(formatted);
    });
    digitsOnly(proc, true);
    // Only statementNumber's acceptance of the text counts here. The converted number is dropped,
    // and print() passes the text on as typed.
    for (QLineEdit* b : {qvnMinAfst, sekMinAfst, privMinAfst})
        numberCheck(b, [](const QString& t) { return bool(statementNumber(t)); }, luk);
    connect(udskriv, &QPushButton::clicked, this, &PerformanceCardPage::print);
}

QWidget* PerformanceCardPage::control(form::Control c) const
{
    switch (c) {
    case form::Control::PraesKortRingnumre:
        return ringnumre;
    case form::Control::PraesKortProc:
        return proc;
    case form::Control::QVNMinAfst:
        return qvnMinAfst;
    case form::Control::SekMinAfst:
        return sekMinAfst;
    case form::Control::PrivMinAfst:
        return privMinAfst;
    default:
        return nullptr;
    }
}

void PerformanceCardPage::print()
{
    form::PerformanceCardState s;
    s.rings = ringnumre->text();
    // The second option is not read: whatever is not "Præstationskort" counts as the exhibition
    // entry.
    s.showEntry = !praestationskort->isChecked();
    // Comparing with Qt::Checked leaves out a partially checked box, which isChecked() would count
    // as ticked.
    s.federation = qvn->checkState() == Qt::Checked;
    s.section = sektion->checkState() == Qt::Checked;
    s.privateRaces = privat->checkState() == Qt::Checked;
    s.share = proc->text();
    // The minimum distances are passed on even when their kind of race is unticked, so the flags
    // above decide whether they matter.
    s.federationMinimum = qvnMinAfst->text();
    s.sectionMinimum = sekMinAfst->text();
    s.privateMinimum = privMinAfst->text();
    if (write(form::performanceCard(s)))
        showPrintBox();
}

DiplomaPage::DiplomaPage(PrintFormContext& context, QWidget* parent) : PrintPage(context, parent)
{
    mesterskaber = option(this, "optDiplomMestersk", "Mesterskaber", true);
    kapflyvninger = option(this, "optDiplomKapfl", "Kapflyvninger");
    auto* frame11 = frame(this, "Frame11", "", {mesterskaber, kapflyvninger});
    mesterskabLabel = label(this, "lblDiplMestersk", "Mesterskab");
    mesterskab = combo(this, "cboDiplMestersk", {}, false);
    ugeLabel = label(this, "lblDiplUge", "Uge");
    uge = combo(this, "cboDiplUge", weeks());
    antal = box(this, "txtDiplAnt", QStringLiteral("3"));
    sport = check(this, "chkDiplSport", "Kun sportsduer");
    // Sets the same visibility as showOption(false), to match the preselected "Mesterskaber"; the
    // count box already starts at 3.
    for (QWidget* w : std::initializer_list<QWidget*>{ugeLabel, uge, sport})
        w->setVisible(false);
    auto* p = new QVBoxLayout(this);
    p->addWidget(frame11);
    p->addLayout(row({mesterskabLabel, mesterskab}));
    p->addLayout(row({ugeLabel, uge}));
    p->addLayout(row({label(this, "Label9", "Antal"), antal, sport}));
    p->addStretch();
    p->addLayout(buttons("cmdPrintDiplomer", "cmdCancelDiplomer"));
    connect(mesterskaber, &QRadioButton::clicked, this, [this] { showOption(false); });
    connect(kapflyvninger, &QRadioButton::clicked, this, [this] { showOption(true); });
    numberCheck(antal, isDiplomaCount, luk);
    connect(udskriv, &QPushButton::clicked, this, &DiplomaPage::print);
}

// Each click on an option also resets the count, to 1 for races and 3 for championships, so a
// typed number is lost: 5 typed under "Mesterskaber" becomes 1 on a click on "Kapflyvninger".
void DiplomaPage::showOption(bool races)
{
    for (QWidget* w : std::initializer_list<QWidget*>{ugeLabel, uge, sport})
        w->setVisible(races);
    mesterskabLabel->setVisible(!races);
    mesterskab->setVisible(!races);
    antal->setText(races ? QStringLiteral("1") : QStringLiteral("3"));
}

void DiplomaPage::fillChampionships()
{
    // The titles are collected in full before the combo is cleared. If the database throws, the
    // old list is still in place, which rereadChampionships relies on when it swallows the error.
    QStringList titles;
    dao::Recordset rs = context_.db.openRecordset(QStringLiteral("Select * From Mesterskaber Order By Kode, Tittel"),
                                                  dao::RecordsetType::Snapshot);
    // A championship just made with "Ny" has no code or title yet: its parts count as empty.
    for (; !rs.eof(); rs.moveNext())
        titles << CStr(concat(concat(rs.value(QStringLiteral("Kode")), Variant(QStringLiteral(" - "))),
                              rs.value(QStringLiteral("Tittel"))));
    // This sort compares whole strings and overrides the query's order: "10 - A" comes before "2 -
    // B".
    titles.sort(); // the list is sorted
    // Text and index must be read before clear() wipes them. The choice is found again by its text
    // because positions shift: with one new title sorted in before it, index 2 becomes 3. A title
    // that is gone gives -1, no choice. The explicit -1 is needed because filling an empty combo
    // makes Qt select its first entry.
    const QString shown = mesterskab->currentText();
    const int chosen = mesterskab->currentIndex();
    mesterskab->clear();
    mesterskab->addItems(titles);
    mesterskab->setCurrentIndex(chosen < 0 ? -1 : static_cast<int>(titles.indexOf(shown)));
}

void DiplomaPage::print()
{
    const bool championships = mesterskaber->isChecked();
    if (!championships && !kapflyvninger->isChecked())
        return;
    // Values of the hidden option are copied too, so a sport box ticked earlier is still passed
    // for championships; the championships flag tells which values apply.
    DiplomaChoices choices;
    choices.championships = championships;
    choices.championshipText = mesterskab->currentText();
    choices.week = uge->currentText();
    choices.count = antal->text();
    choices.sportOnly = sport->isChecked();
    DiplomaStep step = DiplomaStep::Stop;
    try {
        step = prepareDiplomaPrint(context_.prints->db(), choices, context_.standings);
    } catch (const RuntimeError& e) {
        showPrintFailure(e.text());
        return;
    }
    // FocusChampionship sends the user back to the championship combo, and Stop ends the command
    // with nothing more done here.
    if (step == DiplomaStep::FocusChampionship)
        mesterskab->setFocus();
    else if (step == DiplomaStep::Print)
        showPrintBox();
}

SeasonTab::SeasonTab(PrintFormContext& context, QWidget* parent) : forms::TabWidget(parent), context_(context)
{
    setObjectName(QStringLiteral("AndreTab"));
    championships = new ChampionshipPage(context, this);
    accounts = new YearlyAccountsPage(context, this);
    statistics = new StatisticsPage(context, this);
    cards = new PerformanceCardPage(context, this);
    diplomas = new DiplomaPage(context, this);
    // "Olympiade": the category editor and the olympiad standings.
    olympiad = new OlympiadPage(context.db, context.prints, this);
    // The olympiad page receives the database and the print services but not the context, so its
    // close button is connected to unload() from here.
    connect(olympiad->lukButton(), &QPushButton::clicked, this, [this] { context_.unload(); });
    addTab(championships, QStringLiteral("Mestersk.res."));
    addTab(accounts, u("Årsregnskab"));
    addTab(statistics, QStringLiteral("Statistik"));
    addTab(cards, QStringLiteral("Præst.kort"));
    addTab(diplomas, QStringLiteral("Diplomer"));
    addTab(olympiad, QStringLiteral("Olympiade"));
}

QList<QComboBox*> SeasonTab::loftCombos() const
{
    // A loft combo added to a page must be added here too, or code that works through this list
    // passes it by. The card and diploma pages have none.
    return {accounts->slagCombo, statistics->slag, championships->slagDM};
}

void SeasonTab::rereadChampionships()
{
    try {
        forms::DataControl* data = context_.mesterskaber;
        // The grid and the diploma combo are reread separately, since the combo runs its own
        // query. If the refresh throws, the combo is not refilled either.
        data->refresh(); // stays on the championship chosen
        diplomas->fillChampionships();
    } catch (const RuntimeError&) {
        // The lists stay as they were; the print commands say what is wrong when used.
    }
}

} // namespace pv::printing
