/*
 * Asks for the dates and times of one clock and stores them as a clock row once they pass the
 * checks. Each change of a box's text goes through typed, which reformats it and moves the
 * keyboard on when the helper says so. The button "&Ok" runs ok, which checks for empty boxes
 * first, then each box's form, then the values together, and writes last. The outcome reaches the
 * opener through the session's UroplysnGemt, cleared at each show and set after a successful
 * write, so it is to be read once exec returns. An event filter can hold back the keys that would
 * leave a box, for a limited time.
 */
#include "races/ui/Uroplysn.h"

#include "core/session.h"
#include "platform/forms/read_only_refusal.h"
#include "platform/forms/data_control.h"
#include "platform/forms/stored_into.h"
#include "platform/forms/window_helpers.h"
#include "platform/interaction/interaction.h"
#include "platform/value/conversions.h"
#include "platform/value/errors.h"
#include "races/clocks.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace pv::races {

Uroplysn::Uroplysn(const QString& slag, const QString& urNr, const Variant& week, QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("Uroplysn"));
    setWindowTitle(QStringLiteral("Uroplysninger"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::CustomizeWindowHint);
    setModal(true);
    // A Null or Empty week becomes 0, and the date checks and the stored row then get week 0.
    week_ = week.isNull() || week.isEmpty() ? 0 : CLng(week);

    auto label = [this](const char* name, const QString& text) {
        auto* l = new QLabel(text, this);
        l->setObjectName(QString::fromUtf8(name));
        l->setFrameShape(QFrame::Box);
        l->setAutoFillBackground(true);
        l->setStyleSheet(QStringLiteral("background: white"));
        return l;
    };
    auto box = [this](const char* name) {
        auto* b = new QLineEdit(this);
        b->setObjectName(QString::fromUtf8(name));
        // The limit also cuts texts set from code, so the reformatted text that typed and ok write
        // back has to fit in eight characters.
        b->setMaxLength(8);
        forms::storesNoText(b); // a date or a time, stored converted
        return b;
    };
    Slag = label("Slag", slag);
    Urnr = label("Urnr", urNr);
    Startdato = box("Startdato");
    Starttid = box("Starttid");
    Kontroldato = box("Kontroldato");
    Kontroltid = box("Kontroltid");
    Udviser = box("Udviser");
    auto* cmdOK = new QPushButton(QStringLiteral("&Ok"), this);
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    auto* cmdAnnuller = new QPushButton(QStringLiteral("&Annuller"), this);
    cmdAnnuller->setObjectName(QStringLiteral("cmdAnnuller"));

    auto* grid = new QGridLayout;
    grid->addWidget(new QLabel(QStringLiteral("Slag:"), this), 0, 0);
    grid->addWidget(Slag, 0, 1, 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("Ur-nr:"), this), 1, 0);
    grid->addWidget(Urnr, 1, 1);
    grid->addWidget(new QLabel(QStringLiteral("Dato"), this), 2, 1);
    grid->addWidget(new QLabel(QStringLiteral("Tid"), this), 2, 2);
    grid->addWidget(new QLabel(QStringLiteral("Start:"), this), 3, 0);
    grid->addWidget(Startdato, 3, 1);
    grid->addWidget(Starttid, 3, 2);
    grid->addWidget(new QLabel(QStringLiteral("Kontrol:"), this), 4, 0);
    grid->addWidget(Kontroldato, 4, 1);
    grid->addWidget(Kontroltid, 4, 2);
    grid->addWidget(new QLabel(QStringLiteral("Udviser:"), this), 5, 0);
    grid->addWidget(Udviser, 5, 2);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdOK);
    buttons->addWidget(cmdAnnuller);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addLayout(buttons);
    // The focusNextChild call in typed follows this chain too, so the order here is also the order
    // in which completed boxes hand the keyboard on.
    setTabOrder(Startdato, Starttid);
    setTabOrder(Starttid, Kontroldato);
    setTabOrder(Kontroldato, Kontroltid);
    setTabOrder(Kontroltid, Udviser);

    // textChanged also fires for setText, unlike textEdited; typed relies on that to see its own
    // reformatted text.
    for (QLineEdit* b : {Startdato, Kontroldato})
        connect(b, &QLineEdit::textChanged, this, [this, b] { typed(b, true); });
    for (QLineEdit* b : {Starttid, Kontroltid, Udviser})
        connect(b, &QLineEdit::textChanged, this, [this, b] { typed(b, false); });
    connect(cmdOK, &QPushButton::clicked, this, &Uroplysn::ok);
    connect(cmdAnnuller, &QPushButton::clicked, this, &QDialog::reject);
    forms::setDefaultButton(this, cmdOK);
    // A key goes to the control with the keyboard first: each may be the one that has it.
    for (QWidget* control : findChildren<QWidget*>())
        if (control->focusPolicy() != Qt::NoFocus)
            control->installEventFilter(this);
}

// Arms eventFilter. Since exec blocks, the call has to come before it; without the call
// typingEnds_ stays empty and keys are handled as usual.
void Uroplysn::keyboardFollowsTypedClock(QDeadlineTimer typingEnds)
{
    typingEnds_ = typingEnds;
}

// Returning true swallows the key, false lets it go on to the control. Swallowing does not disarm:
// with Tab, Tab, 5 typed before the deadline, both Tabs vanish, the 5 reaches the box and disarms
// the filter, and the next Tab moves the keyboard again.
bool Uroplysn::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::KeyPress || !typingEnds_)
        return QDialog::eventFilter(watched, event);
    if (typingEnds_->hasExpired()) {
        typingEnds_.reset();
        return false;
    }
    const auto* key = static_cast<const QKeyEvent*>(event);
    switch (key->key()) {
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Shift is let through for Shift+Tab and the keypad flag for the Enter key of the number
        // pad. With any other modifier, such as Ctrl+Tab, the key counts as meant for this dialog.
        if (!(key->modifiers() & ~(Qt::ShiftModifier | Qt::KeypadModifier)))
            return true; // the cell's leave, already done
        break;
    // Shift arrives as a key press of its own before the Tab of Shift+Tab. If it disarmed the
    // filter, that Tab would get through.
    case Qt::Key_Shift:
    case Qt::Key_Control:
    case Qt::Key_Alt:
    case Qt::Key_Meta:
    case Qt::Key_AltGr:
        return false; // part of the key that follows
    default:
        break;
    }
    typingEnds_.reset(); // the person types here now
    return false;
}

void Uroplysn::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Cleared here so that a true left by an earlier clock is not taken for this one's outcome;
    // cancelling then leaves it false.
    session().UroplysnGemt = false;
    forms::CenterForm(this);
}

void Uroplysn::typed(QLineEdit* box, bool date)
{
    const TypedText t = date ? clockDateTyping(box->text()) : clockTimeTyping(box->text());
    // The nested run does any moving on, so this one must return or the keyboard could move twice.
    // The nesting ends when the helper gives back its input unchanged.
    if (t.text != box->text()) {
        box->setText(t.text); // runs this again for the whole text
        return;
    }
    // The focus test keeps texts that ok writes into other boxes from moving the keyboard.
    if (t.moveOn && box->hasFocus())
        focusNextChild();
}

void Uroplysn::ok()
{
    const struct {
        QLineEdit* box;
        const char* message;
    } required[] = {{Startdato, "Startdato skal udfyldes."}, {Starttid, "Starttid skal udfyldes."},
                    {Kontroldato, "Kontroldato skal udfyldes."}, {Kontroltid, "Kontroltid skal udfyldes."},
                    {Udviser, "Udviser skal udfyldes."}};
    // All five boxes are tested for emptiness before any is checked for form: with a malformed
    // Startdato and an empty Udviser, the message is about Udviser.
    for (const auto& r : required) {
        if (r.box->text().isEmpty()) {
            showError(QString::fromUtf8(r.message));
            r.box->setFocus();
            return;
        }
    }
    // Each box is checked in turn; a box that passed shows its normalised text.
    auto passes = [&](QLineEdit* box, const ClockCheck& check) {
        if (check.refusal) {
            msgBox(*check.refusal);
            box->setFocus();
            return false;
        }
        box->setText(check.text);
        return true;
    };
    // The || chain stops at the first refusal, so one message is shown and the boxes after it are
    // neither checked nor rewritten.
    if (!passes(Startdato, checkClockDate(Startdato->text(), week_, ClockDate::Start))
        || !passes(Starttid, checkClockTime(Starttid->text()))
        || !passes(Kontroldato, checkClockDate(Kontroldato->text(), week_, ClockDate::Control))
        || !passes(Kontroltid, checkClockTime(Kontroltid->text())) || !passes(Udviser, checkClockTime(Udviser->text())))
        return;

    // Read from the boxes again, not from the texts first typed, because passes has by now
    // replaced them with the normalised form.
    const ClockReading reading{clockDay(Startdato->text()), clockSeconds(Starttid->text()),
                               clockDay(Kontroldato->text()), clockSeconds(Kontroltid->text()),
                               clockSeconds(Udviser->text())};
    const Deviation deviation = clockDeviation(reading, ClockForm::Dialog);
    if (deviation.refused) {
        showError(clockOrderMessage(ClockForm::Dialog));
        return;
    }
    // No value means the dialog stays open and nothing is stored. Both true and false go on to the
    // write, and the answer is stored with the row.
    const std::optional<bool> accepted = acceptDeviation(deviation, ClockForm::Dialog);
    if (!accepted)
        return;
    // The text is carried out of the block below so that the busy section has ended before the
    // message is shown.
    QString error;
    {
        forms::BusySection busy;
        try {
            forms::writeForWindow(this, [&] {
                storeClockRow(session().Db, Slag->text(), Urnr->text(), week_, reading, *accepted, deviation.rate);
            });
        } catch (const RuntimeError& e) {
            if (dao::isOwnRecordGone(e)) {
                // The race went: no clock can be stored for it, and the dialog goes once told.
                busy.release();
                (void)forms::tellReadOnlyRefusal(this, e);
                // UroplysnGemt is still false here, so the opener sees that no clock was stored.
                reject();
                return;
            }
            error = e.text();
        }
    }
    if (!error.isEmpty()) {
        showError(error);
        return;
    }
    // Set before accept, because the opener reads it as soon as exec returns.
    session().UroplysnGemt = true;
    accept();
}

} // namespace pv::races
