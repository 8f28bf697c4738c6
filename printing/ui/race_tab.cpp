/*
 * Builds the five race pages of the print form and turns the boxes of each into the input of a
 * form:: command, whose Outcome goes to the print job. Three pages show the same kapflyvninger
 * control, so a race chosen in one of their grids is the race of the others too. The week is
 * shared as well: it is kept in session().AktuelUge and shown in the week boxes of the clock list
 * and Diverse pages, which other pages reach through the RaceTab. The session's week must be set
 * before moveRacesToWeek(), which reads it.
 */
#include "printing/ui/race_tab.h"

#include "core/session.h"
#include "platform/dao/recordset.h"
#include "platform/forms/data_control.h"
#include "platform/interaction/interaction.h"
#include "platform/shell/busy.h"
#include "platform/value/conversions.h"
#include "printing/race_result.h"
#include "printing/statement_values.h"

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

// Ticking one of two boxes clears the other.
void excludeEachOther(QCheckBox* a, QCheckBox* b)
{
    // Uses clicked, which setChecked() does not emit, so clearing the other box does not run that
    // box's handler. Unticking a box clears nothing, and both may be off.
    for (auto [box, other] : {std::pair{a, b}, std::pair{b, a}})
        QObject::connect(box, &QCheckBox::clicked, box, [box, other] {
            if (box->isChecked())
                other->setChecked(false);
        });
}

} // namespace

RacePage::RacePage(RaceTab& tab) : PrintPage(tab.context(), &tab), tab_(tab) {}

// The session's week and the week boxes follow the race only when there is a race and the command
// has set `valg`; otherwise they stay as they are. This happens before write(), so it does not
// depend on whether the outcome is a refusal.
bool RacePage::writeForRace(const std::optional<form::RaceRow>& race, const form::Outcome& outcome)
{
    if (race && outcome.request.valg)
        tab_.showWeek(race->uge);
    return write(outcome);
}

RaceResultPage::RaceResultPage(RaceTab& tab) : RacePage(tab)
{
    // Made in the order Tab takes them: the race grid, then the boxes beside it.
    auto* races = raceGrid(this, "DBGrid", context_.kapflyvninger);
    helUge = check(this, "chkVisAlleKapflyvninger3", "Udskriv alle ugens kapflyvninger");
    alleBeregnede = check(this, "VisAlleBeregnede", "Udskriv alle beregnede duer", true);
    alleOverMM = check(this, "VisAlleOverMM", "Udskriv alle duer over min. fart");
    lastPosition = box(this, "LastPosition");
    slagUdenHjemk = check(this, "VisSlagUdenHjemk", "Vis slag uden beregnede duer");
    noPoints = check(this, "NoPoints", "NO points");
    auto* r = new QGridLayout(this);
    r->setColumnStretch(0, 1); // the race grid takes the width the page has to spare
    // The grid spans rows 0 to 7, which lets the buttons in row 7 stand level with its lower edge.
    r->addWidget(races, 0, 0, 8, 1);
    r->addWidget(helUge, 0, 1);
    r->addWidget(alleBeregnede, 1, 1);
    r->addWidget(alleOverMM, 2, 1);
    r->addLayout(row({label(this, "Label2", "Antal duer til udskrift:"), lastPosition}), 3, 1);
    r->addWidget(slagUdenHjemk, 4, 1);
    r->addWidget(noPoints, 5, 1);
    r->addLayout(buttons("Command7", "Command8"), 7, 1);
    // The two list modes exclude each other.
    excludeEachOther(alleBeregnede, alleOverMM);
    digitsOnly(lastPosition, false);
    connect(udskriv, &QPushButton::clicked, this, &RaceResultPage::print);
}

// The number box is the one control a command can name here; for others write() gets nullptr and
// moves no focus.
QWidget* RaceResultPage::control(form::Control c) const
{
    return c == form::Control::LastPosition ? lastPosition : nullptr;
}

// Asks form::raceResult() twice. The first answer only checks the state, so that a refusal costs
// no calculation. The second is made after the races are computed, when the ones to leave out are
// known, and is the one that is printed.
void RaceResultPage::print()
{
    if (!chosenStillStored(context_.kapflyvninger))
        return;
    form::RaceResultState s;
    s.race = tab_.currentRace();
    s.wholeWeek = helUge->isChecked();
    s.allCalculated = alleBeregnede->isChecked();
    s.allOverMinimum = alleOverMM->isChecked();
    s.loftsWithoutArrival = slagUdenHjemk->isChecked();
    s.noPoints = noPoints->isChecked();
    form::Outcome out = form::raceResult(s);
    // Past this point s.race is dereferenced without a test, so raceResult() has to refuse a state
    // that has no race.
    if (out.refusal) {
        write(out);
        return;
    }
    // The races are computed as they print; a race that fails is told and left out (one race
    // alone: nothing prints). The others of a week are said to print only once their rows are
    // known to read.
    shell::BusySection busy;
    // Declared outside the try so that the catch can put what was already refused before the
    // failure, in one message.
    QString refusal;
    bool metDamage = false;
    try {
        // Set before the calculation, which takes the week from the session.
        session().AktuelUge = s.race->uge;
        const RacesToPrint races = recomputeForPrint(context_.prints->db(), s.wholeWeek, s.race->key, session().AktuelUge);
        refusal = context_.prints->shownText(races.refusal);
        metDamage = races.metDamage;
        // With nothing left to print the method ends here, and the print job is not written. The
        // busy section is released before a message is shown.
        if (!races.any) {
            busy.release();
            // A race whose rows could not be read says that the print failed and what to do.
            if (races.metDamage)
                showPrintFailure(races.refusal);
            else if (!refusal.isEmpty())
                showError(refusal);
            return;
        }
        // The left-out races go to the command as one text: "12" and "15" become "12,15".
        s.leftOut = races.leftOut.join(QLatin1Char(','));
        out = form::raceResult(s);
        tab_.setWeekBoxes(session().AktuelUge);
        if (!write(out))
            return;
        // The rows read here are discarded. The call is made so that an error in reading them
        // reaches the catch now, before the user is told that the other races print. It must
        // follow write(), since it reads by the print job just filled.
        if (!refusal.isEmpty())
            readRaceResultRows(udskriftsjob(), context_.prints->db());
    } catch (const std::exception& e) {
        busy.release();
        showPrintFailure(errorText(e), refusal);
        return;
    }
    busy.release();
    if (metDamage)
        refusal += QStringLiteral("\r\n\r\n") + context_.prints->damageText();
    if (!refusal.isEmpty())
        showError(refusal + QStringLiteral("\n\n") + othersOfTheWeekPrintText());
    showPrintBox();
}

RaceEntriesPage::RaceEntriesPage(RaceTab& tab) : RacePage(tab)
{
    auto* races = raceGrid(this, "KapAnm_DBGrid", context_.kapflyvninger);
    slag = combo(this, "DBCombo1");
    helUge = check(this, "chkVisAlleKapflyvninger", "Udskriv alle ugens kapflyvninger");
    alleSlag = check(this, "VisAlleSlag", "Udskriv for alle slag");
    regi = combo(this, "cboAnmRegi", registries());
    korrSkema = check(this, "KorrSkema", "Udskriv korrektionsskema");
    tomtKorrSkema = check(this, "TomtKorrSkema", "Tomt");
    deltListe = check(this, "chkDeltListe", "Udskriv deltagerliste");
    auto* n = new QGridLayout(this);
    n->setColumnStretch(0, 1); // the race grid takes the width the page has to spare
    n->addWidget(races, 0, 0, 9, 1);
    n->addLayout(row({label(this, "Label3", "Slag:"), slag}), 0, 1);
    n->addWidget(helUge, 1, 1);
    n->addWidget(alleSlag, 2, 1);
    n->addLayout(row({label(this, "Label7", "Kun regi:"), regi}), 3, 1);
    n->addWidget(korrSkema, 4, 1);
    n->addWidget(tomtKorrSkema, 5, 1);
    n->addWidget(deltListe, 6, 1);
    n->addLayout(buttons("Command10", "Command9"), 8, 1);
    // The combo has no entries yet; completion looks them up when the focus leaves.
    completesLoftNumber(slag);

    // The correction form and the participant list exclude each other; "Tomt" is a kind of
    // correction form.
    connect(korrSkema, &QCheckBox::clicked, this, [this] {
        if (korrSkema->isChecked())
            deltListe->setChecked(false);
        else
            tomtKorrSkema->setChecked(false);
    });
    // Unticking "Tomt" changes nothing else, and the ordinary correction form stays chosen.
    connect(tomtKorrSkema, &QCheckBox::clicked, this, [this] {
        if (tomtKorrSkema->isChecked()) {
            korrSkema->setChecked(true);
            deltListe->setChecked(false);
        }
    });
    connect(deltListe, &QCheckBox::clicked, this, [this] {
        if (deltListe->isChecked()) {
            korrSkema->setChecked(false);
            tomtKorrSkema->setChecked(false);
        }
    });
    connect(udskriv, &QPushButton::clicked, this, &RaceEntriesPage::print);
}

void RaceEntriesPage::print()
{
    if (!chosenStillStored(context_.kapflyvninger))
        return;
    // With all lofts ticked the combo's loft is not used as the choice, so a loft that went must
    // not stop the print.
    if (!alleSlag->isChecked() && !comboLoftStillStored(slag))
        return;
    form::RaceEntriesState s;
    s.race = tab_.currentRace();
    s.wholeWeek = helUge->isChecked();
    s.regi = regi->currentText();
    s.loftText = slag->currentText();
    s.allLofts = alleSlag->isChecked();
    s.correction = korrSkema->isChecked();
    s.emptyCorrection = tomtKorrSkema->isChecked();
    s.participants = deltListe->isChecked();
    if (writeForRace(s.race, form::raceEntries(s)))
        showPrintBox();
}

ClubAccountsPage::ClubAccountsPage(RaceTab& tab) : RacePage(tab)
{
    auto* races = raceGrid(this, "DBGrid6", context_.kapflyvninger);
    helUge = check(this, "chkVisAlleKapflyvninger2", "Udskriv alle ugens kapflyvninger");
    sorterKFK = check(this, "chkSorterKFK", "Sorter efter KFK", true);
    // Both sort boxes start disabled to match the unticked week box, as the toggled handler below
    // runs only on a change.
    sorterKFK->setEnabled(false);
    sorterSlag = check(this, "chkSorterSlag", "Sorter efter kodenr");
    sorterSlag->setEnabled(false);
    regi = combo(this, "cboRegnskRegi", registries());
    auto* g = new QGridLayout(this);
    g->setColumnStretch(0, 1); // the race grid takes the width the page has to spare
    g->addWidget(races, 0, 0, 6, 1);
    g->addWidget(helUge, 0, 1);
    g->addWidget(sorterKFK, 1, 1);
    g->addWidget(sorterSlag, 2, 1);
    g->addLayout(row({label(this, "Label6", "Kun regi:"), regi}), 3, 1);
    g->addLayout(buttons("btnPrint6", "btnClose6"), 5, 1);
    // The sort boxes serve the whole week.
    connect(helUge, &QCheckBox::toggled, this, [this](bool on) {
        sorterKFK->setEnabled(on);
        sorterSlag->setEnabled(on);
    });
    connect(sorterKFK, &QCheckBox::clicked, this, [this] { sortBoxClicked(sorterKFK, sorterSlag); });
    connect(sorterSlag, &QCheckBox::clicked, this, [this] { sortBoxClicked(sorterSlag, sorterKFK); });
    connect(udskriv, &QPushButton::clicked, this, &ClubAccountsPage::print);
}

// Makes the two boxes act like radio buttons. Clicking the box that is already ticked unticks it
// first, and this ticks it again, so one sort order is in force at any time. `sortArmed_` makes a
// call that comes in while another is running return at once.
void ClubAccountsPage::sortBoxClicked(QCheckBox* clicked, QCheckBox* other)
{
    if (!sortArmed_)
        return;
    sortArmed_ = false;
    clicked->setChecked(true);
    other->setChecked(false);
    sortArmed_ = true;
}

void ClubAccountsPage::print()
{
    if (!chosenStillStored(context_.kapflyvninger))
        return;
    form::ClubAccountsState s;
    s.race = tab_.currentRace();
    s.wholeWeek = helUge->isChecked();
    s.regi = regi->currentText();
    // One box is enough: exactly one of the two is ticked, so false means the order of the other.
    s.byKfk = sorterKFK->isChecked();
    if (writeForRace(s.race, form::clubRaceAccounts(s)))
        showPrintBox();
}

ClockListPage::ClockListPage(RaceTab& tab) : RacePage(tab)
{
    uge = combo(this, "UgeList", weeks());
    auto* l = new QVBoxLayout(this);
    l->addLayout(row({label(this, "Label1", "Vælg uge:"), uge}));
    l->addStretch();
    l->addLayout(buttons("Command5", "Command6"));
    connect(udskriv, &QPushButton::clicked, this, &ClockListPage::print);
}

// The result of write() is not used, so the print box opens whatever the command or the move to
// the week gave.
void ClockListPage::print()
{
    // Every step goes on after an error in it.
    shell::BusySection busy;
    const QString week = uge->currentText();
    write(form::clockList(week));
    // An empty box is kept as an empty Variant and not as an empty text.
    session().AktuelUge = week.isEmpty() ? Variant() : Variant(week);
    // Shows the same week in the Diverse page's box, the other place where the tab displays it.
    tab_.diverse->indbUge->setEditText(week);
    try {
        tab_.moveRacesToWeek();
    } catch (const std::exception&) {
        // Every step of this print goes on after an error in it: the race grids keep what they show.
    }
    busy.release();
    showPrintBox();
}

// The controls are built once and sorted into four lists, one for each group that showOption()
// shows or hides. A new control has to join a list, with its label, or it stays visible for every
// option.
DiversePage::DiversePage(RaceTab& tab) : RacePage(tab)
{
    plan = option(this, "optKapflyvningsplan", "Kapflyvningsplan", true);
    indberetning = option(this, "optIndberetningsliste", "Indberetningsliste");
    boxKontrol = option(this, "optBoxKontrol", "Box-kontrolliste");
    stempling = option(this, "optStemplingsliste", "Stemplingsliste");
    vindere = option(this, "optForenvindere", "Foreningsvindere");
    // Adding the options to the frame gives them a common parent, which is what makes Qt treat
    // them as one exclusive group.
    auto* frame5 = frame(this, "Frame5", "Regnskabstype", {plan, indberetning, boxKontrol, stempling, vindere});
    for (QRadioButton* o : {plan, indberetning, boxKontrol, stempling, vindere})
        connect(o, &QRadioButton::clicked, this, &DiversePage::showOption);
    planQVN = check(this, "chkKapPlanQVN", "QVN-flyvninger", true);
    planSektion = check(this, "chkKapPlanSektion", "Sektionsflyvninger", true);
    planPriv = check(this, "chkKapPlanPriv", "Private flyvninger", true);
    indbUge = combo(this, "cboIndbUge", weeks());
    stemplSlag = combo(this, "cboStemplSlag");
    stemplUge = combo(this, "cboStemplUge", weeks());
    stemplKapfl = combo(this, "cboStemplKapfl");
    antPlac = box(this, "txtAntPlac", QStringLiteral("1"));
    sport = check(this, "chkSport", "Kun Sportsduer");
    auto* indbLabel = label(this, "lblIndbUr", "Vælg uge:");
    QLabel* const labels[] = {label(this, "lblStemplSlag", "Slag:"), label(this, "lblStemplUge", "Uge:"),
                              label(this, "lblStemplKapfl", "Kapflyvning:")};
    auto* antLabel = label(this, "lblAntPlac", "Antal plac.:");
    auto* v = new QGridLayout(this);
    v->addWidget(frame5, 0, 0, 8, 1);
    v->addWidget(planQVN, 0, 1);
    v->addWidget(planSektion, 1, 1);
    v->addWidget(planPriv, 2, 1);
    v->addLayout(row({indbLabel, indbUge}), 3, 1);
    v->addLayout(row({labels[0], stemplSlag}), 4, 1);
    v->addLayout(row({labels[1], stemplUge, labels[2], stemplKapfl}), 5, 1);
    v->addLayout(row({antLabel, antPlac, sport}), 6, 1);
    v->addLayout(buttons("Command17", "Command18"), 8, 1);
    planControls_ = {planQVN, planSektion, planPriv};
    weekControls_ = {indbLabel, indbUge};
    stampingControls_ = {labels[0], stemplSlag, labels[1], stemplUge, labels[2], stemplKapfl};
    winnerControls_ = {antLabel, antPlac, sport};

    completesLoftNumber(stemplSlag);
    digitsOnly(antPlac, true);
    // A week picked from the list reports through activated, a typed one through the leave. Both
    // may come for the same week, and stampingWeekChanged() ignores the second.
    connect(stemplUge, &QComboBox::activated, this, &DiversePage::stampingWeekChanged);
    onFocusOut(stemplUge, [this] { stampingWeekChanged(); });
    connect(udskriv, &QPushButton::clicked, this, &DiversePage::print);
    // Needs the lists above filled and sets the first view, since no option has been clicked yet.
    showOption();
}

void DiversePage::showOption()
{
    // The pairs refer to the member lists and do not copy them. The week group serves two options,
    // so its condition joins both.
    const std::pair<const QList<QWidget*>&, bool> groups[] = {{planControls_, plan->isChecked()},
                                                              {weekControls_, indberetning->isChecked()
                                                                                  || boxKontrol->isChecked()},
                                                              {stampingControls_, stempling->isChecked()},
                                                              {winnerControls_, vindere->isChecked()}};
    for (const auto& [controls, shown] : groups)
        for (QWidget* w : controls)
            w->setVisible(shown);
}

// Refills the race combo for the week in stemplUge. For example, picking "12" loads its races;
// when the focus later leaves the week box the text is still "12", the method returns, and the
// race chosen meanwhile is kept.
void DiversePage::stampingWeekChanged()
{
    const QString week = stemplUge->currentText();
    if (week == stampingWeek_)
        return;
    // Remembered before the query, so a week that fails is reported once and not again at every
    // leave.
    stampingWeek_ = week;
    stemplKapfl->clear();
    stemplKapfl->setEditText(QString());
    if (week.isEmpty())
        return;
    try {
        // The left join keeps races whose station is not in Stationer; an inner join would drop
        // them from the list.
        dao::Recordset rs = context_.db.openRecordset(
            QStringLiteral("Select Navn As Station, Farvekode From Kapflyvninger Left Join Stationer On "
                           "Kapflyvninger.Station = Stationer.Stationsnr Where Uge = ")
                + weekText(Variant(week)) + QStringLiteral(" Order By Farvekode"),
            dao::RecordsetType::Snapshot);
        for (; !rs.eof(); rs.moveNext()) {
            // A colour code without " - " is listed whole. A race with no station yet (a new one)
            // is listed with an empty station name.
            const Variant none{QString()};
            const QString code = CStr(Nz(rs.value(QStringLiteral("Farvekode")), none));
            // Only the part before the first " - " is kept and the station put after it. "Rød - 2"
            // at station Padborg is listed as "Rød - Padborg", and so is a plain "Rød".
            const int sep = code.indexOf(QStringLiteral(" - "));
            stemplKapfl->addItem((sep < 0 ? code : code.left(sep)) + QStringLiteral(" - ")
                                 + CStr(Nz(rs.value(QStringLiteral("Station")), none)));
        }
    } catch (const std::exception& e) {
        showError(errorText(e));
    }
    // The first addItem() into an empty combo makes that entry current, so the choice is cleared
    // again. This also runs after an error, which leaves the entries read so far with none chosen.
    stemplKapfl->setCurrentIndex(-1);
    stemplKapfl->setEditText(QString());
}

// Lets write() find the widgets a command names, for the focus of a refusal or for a value of the
// request. Four of them, the Sektion and Priv boxes, the stamping week and the sport box, are not
// copied into the state by print(), so this lookup is how a command gets at them.
QWidget* DiversePage::control(form::Control c) const
{
    switch (c) {
    case form::Control::chkKapPlanSektion:
        return planSektion;
    case form::Control::chkKapPlanPriv:
        return planPriv;
    case form::Control::cboIndbUge:
        return indbUge;
    case form::Control::cboStemplUge:
        return stemplUge;
    case form::Control::chkSport:
        return sport;
    default:
        return nullptr;
    }
}

void DiversePage::print()
{
    form::DiverseState s;
    // The plan is the fallback of the chain, so its own button is not asked.
    s.kind = indberetning->isChecked() ? form::DiverseKind::Reports
             : boxKontrol->isChecked() ? form::DiverseKind::BoxCheck
             : stempling->isChecked()  ? form::DiverseKind::Stamping
             : vindere->isChecked()    ? form::DiverseKind::Winners
                                       : form::DiverseKind::Plan;
    // The loft combo counts only for the stamping list; a loft that went does not stop the other
    // kinds.
    if (s.kind == form::DiverseKind::Stamping && !comboLoftStillStored(stemplSlag))
        return;
    s.planQvn = planQVN->isChecked();
    s.reportWeek = indbUge->currentText();
    s.stampingLoft = stemplSlag->currentText();
    s.stampingRace = stemplKapfl->currentText();
    s.winnerPlacings = antPlac->text();
    form::Outcome out = form::diverse(s);
    // A refused week must not become the session's week, so the move waits for the command's
    // answer.
    if (!out.refusal && (s.kind == form::DiverseKind::Reports || s.kind == form::DiverseKind::BoxCheck)) {
        // The report lists' week becomes the session's week and the race grids go to it.
        try {
            // The order matters: moveRacesToWeek() takes its week from the session.
            session().AktuelUge = Variant(s.reportWeek);
            tab_.clocks->uge->setEditText(s.reportWeek);
            tab_.moveRacesToWeek();
        } catch (const std::exception& e) {
            // After a failed move the request is still written, but without `valg`. The error is
            // told and the print box does not open, even though write() may have returned true.
            out.request.valg.reset();
            write(out);
            showError(errorText(e));
            return;
        }
    }
    if (write(out))
        showPrintBox();
}

// The context is stored before the pages are made, because RacePage's constructor asks the tab for
// it. The pages are made one after another, so a page's constructor must not use another page
// through the tab; their handlers may, once all five exist.
RaceTab::RaceTab(PrintFormContext& context, QWidget* parent) : forms::TabWidget(parent), context_(context)
{
    setObjectName(QStringLiteral("KapflTab"));
    result = new RaceResultPage(*this);
    entries = new RaceEntriesPage(*this);
    accounts = new ClubAccountsPage(*this);
    clocks = new ClockListPage(*this);
    diverse = new DiversePage(*this);
    addTab(result, QStringLiteral("Kapflyvn.res."));
    addTab(entries, QStringLiteral("Kapflyvningsanm."));
    addTab(accounts, QStringLiteral("Foren. kap.regns."));
    addTab(clocks, QStringLiteral("Urliste"));
    addTab(diverse, QStringLiteral("Diverse"));
}

std::optional<form::RaceRow> RaceTab::currentRace() const
{
    const std::optional<Variant> week = currentValue(context_.kapflyvninger, QStringLiteral("Uge"));
    if (!week)
        return std::nullopt;
    // The row can go between the two reads. The race then has a week but an empty key, and no
    // error is raised.
    return form::RaceRow{*week, currentValue(context_.kapflyvninger, QStringLiteral("RecordCounter")).value_or(Variant())};
}

// Sets the session's week and both boxes together so that they agree. The race grids are not
// moved; moveRacesToWeek() does that.
void RaceTab::showWeek(const Variant& week)
{
    session().AktuelUge = week;
    setWeekBoxes(week);
}

void RaceTab::setWeekBoxes(const Variant& week)
{
    // A null or empty week clears the boxes; CStr() is called only with a real value.
    const QString text = week.isNull() || week.isEmpty() ? QString() : CStr(week);
    clocks->uge->setEditText(text);
    diverse->indbUge->setEditText(text);
}

// Puts the shared race control on the first race, in its own order, whose week is at least the
// session's. With races in weeks 10, 11 and 13, week 12 stands on 13; week 20 finds none and goes
// to the last race. Without a recordset nothing moves.
void RaceTab::moveRacesToWeek()
{
    forms::DataControl* races = context_.kapflyvninger;
    if (!races->hasRecordset())
        return;
    // The week as a number: a typed week compares with the races' weeks by value.
    Variant week = session().AktuelUge;
    // As text "9" would sort after "12", so a typed week is turned into a number first. The
    // conversion can raise an error, and both callers catch it.
    if (week.isText())
        week = Variant(int(CLng(Variant(weekText(week)))));
    if (!races->findFirst(QStringLiteral("Uge >= ?"), dao::Parameters{week}))
        races->moveLast();
}

// The two combos whose typed loft numbers are completed. Another loft combo on this tab has to be
// added here for callers to reach it.
QList<QComboBox*> RaceTab::loftCombos() const { return {entries->slag, diverse->stemplSlag}; }

} // namespace pv::printing
