#include "races/ui/RaceHeaderTab.h"

#include "core/session.h"
#include "platform/forms/data_control.h"
#include "platform/forms/leave_check.h"
#include "platform/forms/modal_wait.h"
#include "platform/forms/own_record.h"
#include "platform/forms/read_only_refusal.h"
#include "platform/forms/stored_into.h"
#include "platform/forms/window_helpers.h"
#include "platform/forms/write_refusal.h"
#include "platform/interaction/interaction.h"
#include "platform/value/errors.h"
#include "platform/value/format.h"
#include "races/race_header.h"
#include "races/release.h"
#include "races/ui/KapflyvningerDialog.h"
#include "races/ui/race_tab_support.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPointer>

#include <utility>

namespace pv::races {

namespace {

// Binds a box of the race row and adds it to a form with its caption.
template <typename Box>
Box* boundRow(forms::DataControl* race, QFormLayout* form, Box* box, const char* caption, const char* field)
{
    race->bind(box, QString::fromUtf8(field));
    form->addRow(QString::fromUtf8(caption), box);
    return box;
}

// The caption of a check box, to the left of it as the frame lines its boxes up: a click on it
// is a click on the box, which takes the focus and changes, as a box's own caption does.
class CheckCaption : public QLabel {
public:
    CheckCaption(const QString& text, QCheckBox* box, QWidget* parent) : QLabel(text, parent), box_(box)
    {
        setBuddy(box);
    }

protected:
    void mouseReleaseEvent(QMouseEvent* event) override
    {
        QLabel::mouseReleaseEvent(event);
        if (event->button() != Qt::LeftButton || !rect().contains(event->position().toPoint()) || !box_->isEnabled())
            return;
        box_->setFocus(Qt::MouseFocusReason);
        box_->click();
    }

private:
    QCheckBox* box_;
};

// Binds a check box of the race row and adds it to a form with its caption.
QCheckBox* boundCheckRow(forms::DataControl* race, QFormLayout* form, QCheckBox* box, const char* caption, const char* field)
{
    race->bind(box, QString::fromUtf8(field));
    form->addRow(new CheckCaption(QString::fromUtf8(caption), box, box->parentWidget()), box);
    return box;
}

QWidget* labelOf(const QWidget* tab, QWidget* field)
{
    for (QLabel* label : tab->findChildren<QLabel*>())
        if (label->buddy() == field)
            return label;
    return nullptr;
}

} // namespace

RaceHeaderTab::RaceHeaderTab(KapflyvningerDialog& dialog, forms::DataControl* race) : dialog_(dialog), race_(race)
{
    build(race);
    connectBoxes();
}

void RaceHeaderTab::build(forms::DataControl* race)
{
    auto* header = new QGroupBox(QStringLiteral("Kapflyvning "), this);
    auto* form = new QFormLayout(header);
    Combo0 = namedComboBox(header, "Combo0");
    form->addRow(QStringLiteral("Uge:"), Combo0);
    Farvekode = namedComboBox(header, "Farvekode");
    form->addRow(QStringLiteral("Farvekode:"), Farvekode);
    Regi = boundRow(race, form, namedLineEdit(header, "Regi"), "Regi:", "Regi");
    forms::lockBox(Regi);
    DBCombo2 = namedComboBox(header, "DBCombo2");
    form->addRow(QStringLiteral("Station:"), DBCombo2);
    txtStation = namedLineEdit(header, "txtStation");
    race->bind(txtStation, QStringLiteral("Station"));
    txtStation->hide();

    auto* release = new QGroupBox(QStringLiteral("Slip oplysninger"), this);
    auto* releaseForm = new QFormLayout(release);
    Slipdato = namedLineEdit(release, "Slipdato", 10);
    releaseForm->addRow(QStringLiteral("Dato :"), Slipdato);
    SlipTid = boundRow(race, releaseForm, namedLineEdit(release, "SlipTid"), "Klokkeslæt :", "Sliptid");
    SlipDatoDB = namedLineEdit(release, "SlipDatoDB");
    race->bind(SlipDatoDB, QStringLiteral("SlipDato"));
    SlipDatoDB->hide();
    forms::refusalShownIn(SlipDatoDB, Slipdato); // the date is typed in "Dato" and stored from there
    // The week and colour code find a race; the station's number is stored, its name only shown;
    // the date is stored converted.
    for (QComboBox* choice : {Combo0, Farvekode})
        forms::storesNoText(choice->lineEdit());
    forms::storesFirstWordThrough(DBCombo2, txtStation);
    forms::storesNoText(Slipdato);

    auto* games = new QGroupBox(QStringLiteral("Spil"), this);
    auto* left = new QFormLayout;
    auto* right = new QFormLayout;
    Text3 = boundRow(race, left, namedLineEdit(games, "Text3"), "Gebyr pr. due i øre:", "Gebyr");
    GebyrSlag = boundRow(race, left, namedLineEdit(games, "GebyrSlag"), "Fast gebyr i øre:", "GebyrSlag");
    Text4 = boundRow(race, left, namedLineEdit(games, "Text4"), "Tillæg pr. due i øre:", "Tillæg_Due");
    Text5 = boundRow(race, left, namedLineEdit(games, "Text5"), "Fast tillæg i øre:", "Tillæg_Fast");
    MaxAntDuer = boundRow(race, left, namedLineEdit(games, "MaxAntDuer"), "Max. antal duer:", "MaxAntDuer");
    MaxAntSport = boundRow(race, left, namedLineEdit(games, "MaxAntSport", 3), "Max. antal sportsduer:", "MaxAntSport");
    MaxAntMark = boundRow(race, left, namedLineEdit(games, "MaxAntMark", 3), "Max. antal duemark.:", "MaxAntMark");
    MaxAntDM = boundRow(race, left, namedLineEdit(games, "MaxAntDM", 3), "Max. antal DM-duer:", "MaxAntDM");
    GratisDuer = boundRow(race, left, namedLineEdit(games, "GratisDuer", 3), "Antal gratis duer:", "GratisDuer");
    LMU = boundRow(race, right, namedLineEdit(games, "LMU", 1), "L/M/U/O:", "LMU");
    KLP = boundCheckRow(race, right, namedCheckBox(games, "KLP", ""), "Kl. P:", "Kl_P");
    KLE = boundCheckRow(race, right, namedCheckBox(games, "KLE", ""), "Kl. E:", "Kl_E");
    KLZ = boundCheckRow(race, right, namedCheckBox(games, "KLZ", ""), "Kl. Z:", "Kl_Z");
    KLR = namedCheckBox(games, "KLR", "Kl. R:");
    race->bind(KLR, QStringLiteral("Kl_R"));
    KLR->hide();
    Slagspil = namedCheckBox(games, "Slagspil", "Slagspil");
    race->bind(Slagspil, QStringLiteral("Slagspil_S"));
    right->addRow(Slagspil);
    Check4 = boundCheckRow(race, right, namedCheckBox(games, "Check4", ""), "Kontantpræmier:", "Kontantpræmier");
    Check5 = boundCheckRow(race, right, namedCheckBox(games, "Check5", ""), "Slagpræmier:", "Slagpræmier");
    EnKontPraemiePrSlag = namedCheckBox(games, "EnKontPræmiePrSlag", "En kontantpræmie pr. slag");
    race->bind(EnKontPraemiePrSlag, QStringLiteral("Kun_en_kontpræmie_pr_slag"));
    right->addRow(EnKontPraemiePrSlag);
    auto* gamesLayout = new QHBoxLayout(games);
    gamesLayout->addLayout(left);
    gamesLayout->addLayout(right);

    auto* grid = new QGridLayout(this);
    grid->addWidget(header, 0, 0);
    grid->addWidget(release, 1, 0);
    grid->addWidget(games, 0, 1, 2, 1);
    grid->setRowStretch(2, 1);
}

void RaceHeaderTab::connectBoxes()
{
    for (QWidget* box : std::initializer_list<QWidget*>{LMU, Slipdato, SlipTid, Text3, GebyrSlag, Text4, Text5, GratisDuer})
        box->installEventFilter(this);
    for (QCheckBox* box : {Check4, Check5, EnKontPraemiePrSlag}) {
        // A click stores the race's prize rules at once, so that a result computed from another
        // window while this one is open pays the prizes ticked here; then it moves on. A change
        // made by showing another race does neither.
        connect(box, &QCheckBox::clicked, this, [this, box] {
            storePrizeRules();
            moveOn(box);
        });
    }
    for (QCheckBox* box : {KLP, KLE, Slagspil}) {
        // Every tick is checked against the stakes, also one that showing a race makes. The check
        // runs as the box changes, inside the change's signal (a click, or a data control showing
        // a row), where no events may run: a refusal unticks the box there and is told after,
        // on the person's click or as a step of its own once the race is shown.
        connect(box, &QCheckBox::stateChanged, this, [this, box](int state) {
            if (state == Qt::Checked)
                checkStake(box);
        });
        connect(box, &QCheckBox::clicked, this, [this, box] {
            // A tick that stands, and an untick (the refusal's too), move on.
            if (heldRefusals_.isEmpty() || box->checkState() != Qt::Checked)
                moveOn(box);
            // The last step: nothing of the window is read after the events it lets run.
            if (!heldRefusals_.isEmpty())
                (void)tellRefusalsOfClick();
        });
    }
    connect(LMU, &QLineEdit::textEdited, this, &RaceHeaderTab::raceKindEdited);
    for (QLineEdit* box : {MaxAntDuer, MaxAntSport, MaxAntMark, MaxAntDM}) {
        connect(box, &QLineEdit::textEdited, this, [box] {
            if (box->text().size() == 3)
                moveOn(box);
        });
    }
    // Unbound, but written to the race's row by code as they are left: told at once where nothing
    // can be stored.
    for (QWidget* box : std::initializer_list<QWidget*>{Slipdato, DBCombo2})
        forms::tellAtFirstEdit(box, session().Db);
    connect(Slipdato, &QLineEdit::textEdited, this, [this] { followTyping(Slipdato, dateTyping); });
    connect(SlipTid, &QLineEdit::textEdited, this, [this] { followTyping(SlipTid, timeTyping); });
    // Leaving these boxes checks them; a refusal keeps the focus in the box.
    forms::SetLeaveCheck(Slipdato, [this] { return releaseDateLeft(); });
    forms::SetLeaveCheck(SlipTid, [this] { return releaseTimeLeft(); });
}

void RaceHeaderTab::storePrizeRules()
{
    try {
        dialog_.savePendingEdits();
    } catch (const RuntimeError& e) {
        // A read-only file stores nothing and says so once; any other failure is told, and the
        // row is stored again as the window is left.
        if (!forms::tellReadOnlyRefusal(this, e))
            showError(e.text());
    }
}

RaceHeader RaceHeaderTab::raceHeader() const
{
    return RaceHeader{Regi->text(),
                      LMU->text(),
                      Farvekode->currentText(),
                      KLP->checkState() == Qt::Checked,
                      KLE->checkState() == Qt::Checked,
                      KLZ->checkState() == Qt::Checked,
                      MaxAntDuer->text(),
                      MaxAntSport->text(),
                      MaxAntDM->text(),
                      MaxAntMark->text()};
}

TabGate RaceHeaderTab::gate() const
{
    return TabGate{Regi->text(), LMU->text(), Slipdato->text(), SlipTid->text(), Slagspil->checkState() == Qt::Checked};
}

QWidget* RaceHeaderTab::gateBox(TabRefusal::Box box) const
{
    switch (box) {
    case TabRefusal::Box::LMU:
        return LMU;
    case TabRefusal::Box::Slipdato:
        return Slipdato;
    case TabRefusal::Box::SlipTid:
        return SlipTid;
    case TabRefusal::Box::Slagspil:
        return Slagspil;
    }
    return nullptr;
}

void RaceHeaderTab::showRelease()
{
    const bool row = race_->hasCurrentRow();
    const Variant slipDato = row ? race_->recordset().value(QStringLiteral("SlipDato")) : Variant::null();
    shownReleaseDate_ = slipDato.isNull() || slipDato.isEmpty() ? QString()
                                                                : FormatS(slipDato, QStringLiteral("dd\\-mm\\-yy"));
    Slipdato->setText(shownReleaseDate_);
    // The release time shows as TT:MM, the form its box checks.
    const Variant slipTid = row ? race_->recordset().value(QStringLiteral("Sliptid")) : Variant::null();
    if (!slipTid.isNull() && !slipTid.isEmpty() && slipTid.isDate())
        SlipTid->setText(FormatS(slipTid, QStringLiteral("hh:nn")));
    // What a refusal gives back is the release shown, until the person enters a box anew: on a
    // desktop the window's first focus comes with its activation, which counts as no entry.
    if (QWidget* focus = QApplication::focusWidget(); !focus || focus == Slipdato || !dialog_.isAncestorOf(focus))
        dialog_.shared().OldDato = Slipdato->text();
    OldSlipTid = SlipTid->text();
    takeRelease();
}

void RaceHeaderTab::takeRelease()
{
    release_ = readRelease(txtStation->text(), Slipdato->text(), SlipTid->text());
}

void RaceHeaderTab::copyReleaseDate()
{
    if (SlipDatoDB->text() == Slipdato->text())
        return;
    // The box shows the date in a form of its own: the date the row showed is no change of it
    // (unless another date copied before it is still to be stored).
    const forms::FieldBinding* binding = race_->bindingOf(SlipDatoDB);
    if ((!binding || !binding->dataChanged()) && Slipdato->text() == shownReleaseDate_)
        return;
    SlipDatoDB->setText(Slipdato->text());
    markChanged(SlipDatoDB);
}

QList<QLineEdit*> RaceHeaderTab::nullableBoxes() const
{
    return {SlipDatoDB, MaxAntDuer, MaxAntSport, LMU};
}

void RaceHeaderTab::enableBoxes(const EntryLocks& locks)
{
    auto enable = [this](QWidget* w, bool enabled) {
        w->setEnabled(enabled);
        if (QWidget* label = labelOf(this, w))
            label->setEnabled(enabled);
    };
    for (QWidget* w : std::initializer_list<QWidget*>{Text3, GebyrSlag, MaxAntDuer, MaxAntSport, LMU, KLP, KLE, KLZ, KLR,
                                                      Slagspil}) {
        // A race without a race kind must get one before its entries tab opens, so its box
        // stays open until it has one.
        enable(w, locks.headerEnabled || (w == LMU && LMU->text().trimmed().isEmpty()));
    }
    for (QWidget* w : std::initializer_list<QWidget*>{MaxAntMark, MaxAntDM})
        enable(w, false);
}

QLineEdit* RaceHeaderTab::feeBox(QObject* watched) const
{
    for (QLineEdit* fee : {Text3, GebyrSlag, Text4, Text5, GratisDuer})
        if (watched == fee)
            return fee;
    return nullptr;
}

void RaceHeaderTab::markChanged(QWidget* box)
{
    if (forms::FieldBinding* binding = race_->bindingOf(box))
        binding->setDataChanged(true);
}

void RaceHeaderTab::checkStake(QCheckBox* box)
{
    const StakedBox which = box == KLP ? StakedBox::KLP : (box == KLE ? StakedBox::KLE : StakedBox::Slagspil);
    try {
        const std::optional<QString> refusal = stakeRefusal(session().Db, Regi->text(), which);
        if (!refusal)
            return;
        // Unticking is itself a change of the box, stored with the race.
        box->setCheckState(Qt::Unchecked);
        markChanged(box);
        heldRefusals_ << Message{*refusal, QStringLiteral("Manglende værdi"), Buttons::OkOnly, Icon::None};
    } catch (const RuntimeError& e) {
        heldRefusals_ << Message{e.text(), QStringLiteral("Fejl"), Buttons::OkOnly, Icon::Exclamation};
    }
    // A click tells it itself; a tick the row brought is told once the race is shown, and not
    // beneath a message that is up meanwhile (the file's, at the click's first edit): after it.
    if (!refusalStepQueued_) {
        refusalStepQueued_ = true;
        forms::afterModalWindowsAbove(this, [this] { tellRefusalsOfShownRow(); });
    }
}

bool RaceHeaderTab::tellRefusalsOfClick()
{
    const QList<Message> refusals = std::exchange(heldRefusals_, {});
    // The events let run may close or delete the window: a closed window tells no refusal.
    if (!forms::letPendingEventsRun(this) || !isVisible())
        return false;
    return tellEach(refusals);
}

void RaceHeaderTab::tellRefusalsOfShownRow()
{
    refusalStepQueued_ = false;
    const QList<Message> refusals = std::exchange(heldRefusals_, {});
    // A window closed, or closing, since the row was shown tells nothing; the last step.
    if (dialog_.isVisible() && raceShownInDialog(dialog_.raceKey()))
        (void)tellEach(refusals);
}

bool RaceHeaderTab::tellEach(const QList<Message>& refusals)
{
    // A message's own loop may delete the window: the rest is not told then.
    const QPointer<RaceHeaderTab> alive(this);
    for (const Message& refusal : refusals) {
        if (!alive)
            return false;
        interaction().message(refusal);
    }
    return alive;
}

void RaceHeaderTab::raceKindEdited()
{
    const QString kind = raceKindText(LMU->text());
    if (kind != LMU->text())
        LMU->setText(kind);
    if (kind.size() == 1)
        moveOn(LMU);
}

std::optional<Message> RaceHeaderTab::heldAfterRefusedRelease(const QWidget* box)
{
    // Where nothing can be stored (the file, or the race is gone) no retry would help: the box
    // shows the stored release and is left.
    if (forms::nothingCanBeStoredFrom(box) || forms::ownRecordGone(box))
        return std::nullopt;
    return forms::toldRefusal();
}

std::optional<Message> RaceHeaderTab::releaseDateLeft()
{
    const QString old = dialog_.shared().OldDato;
    const BoxLeave leave = leaveRaceDate(RaceDate::Release, Slipdato->text(), old, dialog_.weekNumber());
    // The stored date its check refuses (outside the race's week), where nothing can be stored:
    // no mend could be stored either, so it is told once for the window, not at every leave.
    if (leave.refusal && Slipdato->text() == old && forms::nothingCanBeStoredFrom(Slipdato)) {
        if (std::exchange(storedReleaseRefusalTold_, true))
            return std::nullopt;
    }
    if (std::optional<Message> refusal = applyLeave(Slipdato, leave))
        return refusal;
    if (leave.changed && !dialog_.GemNySlipTid()) {
        // GemNySlipTid has said why; the box gets its date back and keeps the focus, unless no
        // date could ever be stored.
        Slipdato->setText(old);
        takeRelease();
        return heldAfterRefusedRelease(Slipdato);
    }
    takeRelease();
    return std::nullopt;
}

std::optional<Message> RaceHeaderTab::releaseTimeLeft()
{
    const BoxLeave leave = leaveReleaseTime(SlipTid->text(), OldSlipTid);
    const bool rewritten = !leave.refusal && leave.text != SlipTid->text();
    if (std::optional<Message> refusal = applyLeave(SlipTid, leave))
        return refusal;
    if (rewritten)
        markChanged(SlipTid);
    if (leave.changed && !dialog_.GemNySlipTid()) {
        SlipTid->setText(OldSlipTid);
        takeRelease();
        return heldAfterRefusedRelease(SlipTid);
    }
    takeRelease();
    return std::nullopt;
}

bool RaceHeaderTab::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::KeyPress:
        if (watched == LMU) {
            // The race kind is typed in upper case.
            auto* key = static_cast<QKeyEvent*>(event);
            const QString typed = key->text();
            if (!typed.isEmpty() && typed != typed.toUpper()) {
                QKeyEvent upper(QEvent::KeyPress, key->key(), key->modifiers(), typed.toUpper());
                QApplication::sendEvent(LMU, &upper);
                return true;
            }
        }
        break;
    case QEvent::FocusIn:
        if (!entersBox(event))
            break;
        if (watched == Slipdato)
            dialog_.shared().OldDato = Slipdato->text();
        else if (watched == SlipTid)
            OldSlipTid = SlipTid->text();
        break;
    case QEvent::FocusOut:
        if (!leavesBox(event))
            break;
        if (watched == LMU) {
            dialog_.CheckRegi();
        } else if (QLineEdit* fee = feeBox(watched)) {
            if (const std::optional<QString> text = feeLeft(fee->text())) {
                fee->setText(*text);
                markChanged(fee);
            }
        }
        break;
    default:
        break;
    }
    return false;
}

} // namespace pv::races
