/*
 * Builds the four loft pages of the print form and turns their choices into print requests. Three
 * of them follow one path: check that the chosen loft is still stored, write the request and open
 * the print box only if the write succeeds; the label page hands its kind to
 * UdskrivMedlemmerLabels instead. The inventory and distance pages show the same data control, so
 * they share one current loft, and LoftTab lets the user find it by typing its number in either
 * grid. On the inventory page setChoice keeps the four sub-kind boxes exclusive and enables the
 * controls that go with each.
 */
#include "printing/ui/loft_tab.h"

#include "core/loft_item.h"
#include "platform/dao/recordset.h"
#include "platform/forms/data_control.h"
#include "platform/forms/leave_check.h"
#include "platform/forms/record_as_read.h"
#include "platform/interaction/interaction.h"
#include "platform/value/conversions.h"
#include "printing/member_lists.h"
#include "printing/ui/member_list_command.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QRegularExpression>
#include <QVBoxLayout>

namespace pv::printing {

using namespace build;

namespace {

// The loft grids list the loft number and name.
QList<forms::GridColumn> loftColumns() { return {column("Kodenr", "Kodenr", 60), column("Navn", "Navn", 220)}; }

// The loft of the loft grids' current row as the grids show it; none without one.
std::optional<LoftAsRead> shownLoft(const PrintFormContext& context)
{
    // Number and name are needed together, since the pair identifies the loft in the later check.
    // If either is missing or Null there is no loft, which also keeps a Null from the conversions
    // below.
    const std::optional<Variant> kodenr = forms::currentValueAsRead(context.slag, QStringLiteral("Kodenr"));
    const std::optional<Variant> navn = forms::currentValueAsRead(context.slag, QStringLiteral("Navn"));
    if (!kodenr || !navn || kodenr->isNull() || navn->isNull())
        return std::nullopt;
    return LoftAsRead{CLng(*kodenr), CStr(*navn)};
}

} // namespace

LoftGridPage::LoftGridPage(PrintFormContext& context, QWidget* parent) : PrintPage(context, parent) {}

bool LoftGridPage::chosenLoftStillStored()
{
    // The first check asks about the chosen row, the second compares its contents with what the
    // grid shows. A false answer makes the calling print method stop before it writes anything.
    if (!chosenStillStored(context_.slag))
        return false;
    // The loft the grid shows, not another that took its row or its number since the grid was read.
    const std::optional<LoftAsRead> loft = shownLoft(context_);
    // Without a current loft there is nothing to compare, so the answer is true and the print goes
    // on with the empty name chosenLoftName then gives.
    return !loft || forms::currentRecordAsRead(context_.slag, this, recordAsRead(*loft));
}

QString LoftGridPage::chosenLoftName() const
{
    const std::optional<LoftAsRead> loft = shownLoft(context_);
    return loft ? loft->navn : QString();
}

InventoryPage::InventoryPage(PrintFormContext& context, QWidget* parent) : LoftGridPage(context, parent)
{
    // Made in the order Tab takes them: the loft grid, then the boxes beside it from the top.
    slagList = grid(this, "SlagList", context.slag, loftColumns());
    visAlleSlag = check(this, "VisAlleSlagIBestand", "Udskriv alle slag");
    fremmede = check(this, "chkFremmedeDuer", "Udskriv fremmede duer");
    vaccinationsskema = check(this, "chkVaccinationsskema", "Udskriv vaccinationsskema");
    samleBilag = check(this, "chkVaccSamleBilag", "Udskriv samlebilag for dato:");
    bilagDato = box(this, "VaccBilagDato");
    // The date box, the empty-form option and the control list start disabled, just as setChoice
    // leaves them for an empty choice. It isn't called while the page is built, so the two places
    // must agree.
    bilagDato->setEnabled(false);
    ringserier = check(this, "chkRingserier", "Udskriv fodringserier");
    visAlle = option(this, "optVisAlle", "Udskriv alle duer", true);
    visUnger = option(this, "optVisUnger", "Udskriv unger");
    visGamle = option(this, "optVisGamle", "Udskriv gamle");
    tomtSkema = option(this, "optTomtSkema", "Udskriv tomt skema");
    tomtSkema->setEnabled(false);
    auto* frame4 = frame(this, "Frame4", "", {visAlle, visUnger, visGamle, tomtSkema});
    kontrolliste = check(this, "optKontrolliste", "Udskriv kontrolliste (ikke vaccinerede duer)");
    kontrolliste->setEnabled(false);
    auto* d = new QGridLayout(this);
    d->addWidget(slagList, 0, 0, 9, 1);
    d->addWidget(visAlleSlag, 0, 1);
    d->addWidget(fremmede, 1, 1);
    d->addWidget(vaccinationsskema, 2, 1);
    d->addLayout(row({samleBilag, bilagDato}), 3, 1);
    d->addWidget(ringserier, 4, 1);
    d->addWidget(frame4, 5, 1);
    d->addWidget(kontrolliste, 6, 1);
    d->addLayout(buttons("Command1", "Command2"), 8, 1);

    // The sub-kind boxes call the option logic with their token when ticked, empty when cleared.
    const std::pair<QCheckBox*, const char*> tokens[] = {{fremmede, "FremmedeDuer"},
                                                         {vaccinationsskema, "Vaccinationsskema"},
                                                         {samleBilag, "VaccSamleBilag"},
                                                         {ringserier, "Fodringserier"}};
    // The toggled signal also fires when code changes a box, so the boxes setChoice clears call it
    // again; its choosing_ flag stops those calls. The token is captured as a QString of its own,
    // because the lambda outlives the loop.
    for (const auto& [b, token] : tokens)
        connect(b, &QCheckBox::toggled, this, [this, token = u(token)](bool on) { setChoice(on ? token : QString()); });
    // textEdited fires for the user's typing only, so the setText calls in dateEdited don't start
    // it again.
    connect(bilagDato, &QLineEdit::textEdited, this, &InventoryPage::dateEdited);
    forms::SetLeaveCheck(bilagDato, [this] { return dateRefusal(); }, {luk});
    connect(udskriv, &QPushButton::clicked, this, &InventoryPage::print);
}

// Looks up the row for the choice and applies it to the whole page. Ticking chkVaccSamleBilag, for
// example, chooses optVisAlle, clears the other three boxes, disables VisAlleSlagIBestand and
// optKontrolliste, and enables the date, the age options and the empty form.
void InventoryPage::setChoice(const QString& choice)
{
    // Without this guard, clearing a box below would call setChoice with an empty text. That call
    // would apply the `other` row, which keeps no box, and so clear the very box the user just
    // ticked.
    if (choosing_)
        return;
    choosing_ = true;
    // Controls are named by pointers to members, so the static tables hold no widget of a
    // particular page and can serve each new one.
    struct Row {
        const char* choice;
        QRadioButton* InventoryPage::*age; // the age option chosen, or none: unchanged
        QCheckBox* InventoryPage::*keep;   // the box that stays as it is
        bool alleSlag, dato, ages, tomt, kontrol;
    };
    static const Row rows[] = {
        {"FremmedeDuer", &InventoryPage::visAlle, &InventoryPage::fremmede, true, false, true, false, true},
        {"Vaccinationsskema", &InventoryPage::visGamle, &InventoryPage::vaccinationsskema, true, false, true, true,
         true},
        {"VaccSamleBilag", &InventoryPage::visAlle, &InventoryPage::samleBilag, false, true, true, true, false},
        {"Fodringserier", nullptr, &InventoryPage::ringserier, false, false, false, false, false},
    };
    // Used when a box is cleared, and for a token that is not in the table: all four boxes end up
    // unticked and the page returns to its starting choices.
    static const Row other{"", &InventoryPage::visAlle, nullptr, true, false, true, false, false};
    const Row* r = &other;
    for (const Row& candidate : rows)
        if (choice == u(candidate.choice))
            r = &candidate;
    // Choosing an age also unticks the empty form, which shares its frame, before that option may
    // be disabled below. The ring series row names no age, so the earlier choice stands.
    if (r->age)
        (this->*(r->age))->setChecked(true);
    for (QCheckBox* b : {fremmede, vaccinationsskema, samleBilag, ringserier})
        if (!r->keep || b != this->*(r->keep))
            b->setChecked(false);
    // Enabling and disabling leaves ticks and text alone, so a control that is disabled and later
    // enabled again shows what it held before.
    visAlleSlag->setEnabled(r->alleSlag);
    bilagDato->setEnabled(r->dato);
    for (QRadioButton* o : {visAlle, visUnger, visGamle})
        o->setEnabled(r->ages);
    tomtSkema->setEnabled(r->tomt);
    kontrolliste->setEnabled(r->kontrol);
    choosing_ = false;
}

void InventoryPage::dateEdited(const QString& text)
{
    // Typing aids: six digits become "DD-MM-ÅÅ", a four-digit year is cut to two.
    static const QRegularExpression sixDigits(QStringLiteral("^\\d{6}$"));
    static const QRegularExpression longYear(QStringLiteral("^\\d\\d-\\d\\d-\\d{4}$"));
    // "050324" becomes "05-03-24", and "05-03-2024" keeps its first six characters and its last
    // two, also giving "05-03-24". Both patterns cover the whole text, so a half-typed date is
    // left alone.
    if (sixDigits.match(text).hasMatch())
        bilagDato->setText(text.left(2) + QLatin1Char('-') + text.mid(2, 2) + QLatin1Char('-') + text.right(2));
    else if (longYear.match(text).hasMatch())
        bilagDato->setText(text.left(6) + text.right(2));
}

QWidget* InventoryPage::control(form::Control c) const
{
    // These three controls are not copied into the InventoryState that print fills; they can be
    // looked up here by their form::Control. A null pointer means that this page does not offer
    // the control.
    switch (c) {
    case form::Control::VisAlleSlagIBestand:
        return visAlleSlag;
    case form::Control::optKontrolliste:
        return kontrolliste;
    case form::Control::VaccBilagDato:
        return bilagDato;
    default:
        return nullptr;
    }
}

std::optional<Message> InventoryPage::dateRefusal() const
{
    // An empty date is accepted, so the box can be left blank. For other text IsDate decides, not
    // the exact pattern named in the message.
    if (bilagDato->text().isEmpty() || IsDate(Variant(bilagDato->text())))
        return std::nullopt;
    return Message{u("Angiv dato i formatet DD-MM-ÅÅ."), QStringLiteral("Fejl"), Buttons::OkOnly, Icon::Exclamation, 1};
}

void InventoryPage::print()
{
    // The box's own check may have let a wrong date go (nothing stored: another window was
    // chosen); the voucher reads the date, so it is refused here as well.
    if (samleBilag->isChecked()) {
        if (const std::optional<Message> refusal = dateRefusal()) {
            interaction().message(*refusal);
            bilagDato->setFocus();
            return;
        }
    }
    if (!chosenLoftStillStored())
        return;
    form::InventoryState s;
    s.loftName = chosenLoftName();
    // When the young, old and empty-form flags are all false, optVisAlle is the chosen option; it
    // has no flag of its own.
    s.young = visUnger->isChecked();
    s.old = visGamle->isChecked();
    s.emptyForm = tomtSkema->isChecked();
    s.foreign = fremmede->isChecked();
    s.vaccination = vaccinationsskema->isChecked();
    s.voucher = samleBilag->isChecked();
    s.ringSeries = ringserier->isChecked();
    // The print box prints whatever request the session holds, so it must not open after a failed
    // write.
    if (write(form::inventory(s)))
        showPrintBox();
}

DistancePage::DistancePage(PrintFormContext& context, QWidget* parent) : LoftGridPage(context, parent)
{
    slagList = grid(this, "Slaglist2", context.slag, loftColumns());
    visAlleSlag = check(this, "VisAlleSlagIAfstand", "Udskriv alle slag", true);
    matrix = check(this, "chkMatrix", "Udskriv medlemmer separat");
    auto* a = new QGridLayout(this);
    a->addWidget(slagList, 0, 0, 4, 1);
    a->addWidget(visAlleSlag, 0, 1);
    a->addWidget(matrix, 1, 1);
    a->addLayout(buttons("Command3", "Command4"), 3, 1);
    // Separate members can be chosen only while all lofts are printed. The all-lofts box starts
    // ticked, so the matrix box needs no adjustment at the start.
    connect(visAlleSlag, &QCheckBox::toggled, matrix, &QCheckBox::setEnabled);
    connect(udskriv, &QPushButton::clicked, this, &DistancePage::print);
}

QWidget* DistancePage::control(form::Control c) const
{
    if (c == form::Control::VisAlleSlagIAfstand)
        return visAlleSlag;
    return c == form::Control::chkMatrix ? matrix : nullptr;
}

void DistancePage::print()
{
    if (!chosenLoftStillStored())
        return;
    if (write(form::distanceList(chosenLoftName())))
        showPrintBox();
}

MemberLabelsPage::MemberLabelsPage(PrintFormContext& context, QWidget* parent) : PrintPage(context, parent)
{
    auto* frame3 = frame(this, "Frame3", "Labelformat", {});
    for (const MemberListOption& o : memberListOptions()) {
        auto* opt = new QRadioButton(o.caption, frame3);
        opt->setObjectName(o.objectName);
        // The list is empty only on the first pass, so the first option starts ticked. The buttons
        // are added in the order of memberListOptions, and print relies on that to find the kind
        // by index.
        opt->setChecked(options.isEmpty());
        options << opt;
        frame3->layout()->addWidget(opt);
    }
    auto* m = new QVBoxLayout(this);
    m->addWidget(frame3);
    m->addStretch();
    m->addLayout(buttons("Command16", "Command15"));
    connect(udskriv, &QPushButton::clicked, this, &MemberLabelsPage::print);
}

void MemberLabelsPage::print()
{
    QString kind;
    // Position i in both lists is the same option. If no button is ticked, the kind stays empty.
    for (int i = 0; i < options.size(); ++i)
        if (options[i]->isChecked())
            kind = memberListOptions()[i].kind;
    UdskrivMedlemmerLabels(kind, context_.prints, context_.form);
}

BlankFormsPage::BlankFormsPage(PrintFormContext& context, QWidget* parent) : PrintPage(context, parent)
{
    brevduehold = option(this, "optBlanketBrevduehold", "Anmeldelse om brevduehold");
    importoerReg = option(this, "optBlanketImportørReg", "Ansøgning om importørregistrering");
    auto* frame7 = frame(this, "Frame7", "Blanket", {brevduehold, importoerReg});
    slag = combo(this, "cmbSlag3");
    auto* b = new QVBoxLayout(this);
    b->addWidget(frame7);
    b->addLayout(row({label(this, "Label8", "Slag: "), slag}));
    b->addStretch();
    b->addLayout(buttons("Command22", "Command21"));
    connect(udskriv, &QPushButton::clicked, this, &BlankFormsPage::print);
}

QWidget* BlankFormsPage::control(form::Control c) const { return c == form::Control::cmbSlag3 ? slag : nullptr; }

void BlankFormsPage::print()
{
    // This page has no loft grid, so the loft checked is the one in the combo box.
    if (!comboLoftStillStored(slag))
        return;
    const form::FormKind kind = brevduehold->isChecked()    ? form::FormKind::Brevduehold
                                : importoerReg->isChecked() ? form::FormKind::ImportoerReg
                                                            : form::FormKind::None;
    if (write(form::blankForm(kind)))
        showPrintBox();
}

LoftTab::LoftTab(PrintFormContext& context, QWidget* parent) : forms::TabWidget(parent), context_(context)
{
    setObjectName(QStringLiteral("SlagTab"));
    inventory = new InventoryPage(context, this);
    distances = new DistancePage(context, this);
    memberLabels = new MemberLabelsPage(context, this);
    blankForms = new BlankFormsPage(context, this);
    addTab(inventory, QStringLiteral("Duebestand"));
    addTab(distances, QStringLiteral("Afstandsliste"));
    addTab(memberLabels, QStringLiteral("Medlemmer/Labels"));
    addTab(blankForms, QStringLiteral("Blanketter"));
    typesLoftNumber(inventory->slagList);
    typesLoftNumber(distances->slagList);
}

// The form fills the combo boxes returned here with the stored lofts, so a new loft combo on this
// tab must be added to the list.
QList<QComboBox*> LoftTab::loftCombos() const { return {blankForms->slag}; }

void LoftTab::typesLoftNumber(forms::DataGrid* grid)
{
    // Being local to a member function, the class may use LoftTab's private members. Its parent is
    // the grid, so the filter is deleted along with it.
    class TypeAhead : public QObject {
    public:
        TypeAhead(LoftTab* tab, forms::DataGrid* grid) : QObject(grid), tab_(tab) { grid->installEventFilter(this); }

    protected:
        bool eventFilter(QObject*, QEvent* event) override
        {
            // Both grids add to the same typed number, so it starts again whenever one of them
            // gets the focus.
            if (event->type() == QEvent::FocusIn) {
                tab_->typedNumber_.clear();
                return false;
            }
            if (event->type() != QEvent::KeyPress)
                return false;
            auto* key = static_cast<QKeyEvent*>(event);
            if (key->key() == Qt::Key_Escape) {
                tab_->typedNumber_.clear();
                return false;
            }
            const QString text = key->text();
            // Keys without text and those that type something else go on to the grid. They don't
            // reset the number, so a digit typed after an arrow key still extends it.
            if (text.size() != 1 || !text[0].isDigit() || text[0].unicode() >= 128)
                return false;
            // Each digit searches again with the longer number: typing 1 and then 2 looks first
            // for loft 1, then for loft 12. Without a recordset the digits are still collected,
            // but nothing is searched.
            tab_->typedNumber_ += text;
            if (tab_->context_.slag->hasRecordset())
                tab_->context_.slag->findFirst(QStringLiteral("Kodenr = ?"),
                                               dao::Parameters{Variant(tab_->typedNumber_)});
            // The digit is used up here, so the grid doesn't also act on it.
            return true;
        }

    private:
        LoftTab* tab_;
    };
    new TypeAhead(this, grid);
}

} // namespace pv::printing
