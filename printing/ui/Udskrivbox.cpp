/*
 * Lets the user choose a destination and a number of copies in a modal dialog, then builds the
 * session's print job and prints it or opens it in a viewer. The constructor does the whole load,
 * so the box is filled in before it is shown. The buttons, Esc, the title bar and a finished or
 * failed print all end in unload, whose flag keeps the settings from being written twice. A viewer
 * opened on the way is handed to showModal through a pointer, because it can be activated only
 * after the box has closed.
 */
#include "printing/ui/Udskrivbox.h"

#include "core/settings.h"
#include "platform/forms/data_control.h"
#include "platform/forms/mdi_frame.h"
#include "platform/forms/window_helpers.h"
#include "platform/forms/modal.h"
#include "platform/forms/stored_into.h"
#include "platform/forms/window_registry.h"
#include "platform/interaction/interaction.h"
#include "platform/report/ui/ReportForm.h"
#include "platform/value/conversions.h"
#include "platform/value/errors.h"
#include "printing/print_kinds.h"
#include "printing/udskriftsjob.h"

#include <QCloseEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace pv::printing {

namespace {

// Serves both as the caption of the screen choice and as the value stored in the destination
// setting. If the text changes, a choice stored earlier no longer matches and the box opens on the
// printer.
const QString kSkaerm = QString::fromUtf8("Skærm");

// The copies box takes the digits and backspace; other characters typed are dropped. Keys that
// type nothing (arrows, Delete) and the dialog's own keys (Tab, Enter, Esc) pass.
bool dropsKey(const QKeyEvent* e)
{
    const QString text = e->text();
    // Delete is recognised by its key code, because its text can be the control character 127,
    // which the loop would drop.
    if (text.isEmpty() || e->key() == Qt::Key_Delete)
        return false;
    for (const QChar c : text) {
        // The limit of 128 shuts out digits of other scripts, which isDigit accepts too.
        if (c.isDigit() && c.unicode() < 128)
            continue;
        if (c == QChar(8) || c == QLatin1Char('\t') || c == QLatin1Char('\r') || c == QLatin1Char('\n')
            || c == QChar(27))
            continue;
        return true;
    }
    return false;
}

} // namespace

Udskrivbox::Udskrivbox(std::shared_ptr<PrintDatabase> prints, QWidget* parent) : QDialog(parent), prints_(std::move(prints))
{
    setObjectName(QStringLiteral("Udskrivbox"));
    setWindowTitle(QStringLiteral("Udskrift"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint
                   | Qt::MSWindowsFixedSizeDialogHint);
    setModal(true);

    auto* criteria = new QGroupBox(QStringLiteral("Kriterier for udskrift"), this);
    auto* target = new QGroupBox(QStringLiteral("Udskriv til"), criteria);
    optionSkaerm_ = new QRadioButton(kSkaerm, target);
    optionSkaerm_->setObjectName(QString::fromUtf8("OptionSkærm"));
    optionPrinter_ = new QRadioButton(QStringLiteral("Printer"), target);
    optionPrinter_->setObjectName(QStringLiteral("OptionPrinter"));
    auto* targetLayout = new QVBoxLayout(target);
    targetLayout->addWidget(optionSkaerm_);
    targetLayout->addWidget(optionPrinter_);

    auto* copiesLabel = new QLabel(QStringLiteral("Antal kopier:"), criteria);
    kopi_ = new QLineEdit(criteria);
    kopi_->setObjectName(QStringLiteral("Kopi"));
    forms::storesNoText(kopi_); // the number of copies
    kopi_->setAlignment(Qt::AlignRight);
    kopi_->setMaximumWidth(60);
    kopi_->installEventFilter(this);
    copiesLabel->setBuddy(kopi_);
    auto* copies = new QHBoxLayout;
    copies->addWidget(copiesLabel);
    copies->addWidget(kopi_);
    copies->addStretch();

    auto* criteriaLayout = new QVBoxLayout(criteria);
    criteriaLayout->addWidget(target);
    criteriaLayout->addLayout(copies);

    auto* luk = new QPushButton(QStringLiteral("&Luk"), this);
    luk->setObjectName(QStringLiteral("Command1"));
    auto* udskriv = new QPushButton(QStringLiteral("&Udskriv"), this);
    udskriv->setObjectName(QStringLiteral("Udskriv"));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(luk);
    buttons->addWidget(udskriv);

    auto* layout = new QVBoxLayout(this);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    layout->addWidget(criteria);
    layout->addLayout(buttons);

    connect(luk, &QPushButton::clicked, this, &Udskrivbox::Command1_Click);
    connect(udskriv, &QPushButton::clicked, this, &Udskrivbox::Udskriv_Click);

    // Load.
    forms::loadForm(this);
    forms::setDefaultButton(this, nullptr); // Enter prints nothing by itself
    forms::CenterForm(this);
    // An empty setting gives 1 copy; other text is put back as it was stored, without a check.
    const QString kopier = settings::rapportKopier();
    kopi_->setText(kopier.isEmpty() ? QStringLiteral("1") : kopier);
    (settings::rapportDestination() == kSkaerm ? optionSkaerm_ : optionPrinter_)->setChecked(true);
    forms::BindDataControls(this, prints_->club());
}

Udskrivbox::~Udskrivbox()
{
    // A box deleted without passing through unload, for instance together with its parent, still
    // stores its choices here.
    if (!unloaded_)
        writeSettings();
}

void Udskrivbox::showModal(std::shared_ptr<PrintDatabase> prints, QWidget* parent)
{
    // Unloading deletes the box (the window registry's unload), so it lives on the heap. Its
    // close writes the settings (closeEvent), so the registry's unload is its own.
    auto* box = new Udskrivbox(std::move(prints), parent);
    // Kept in this function because the box may be gone when ShowModal returns. It stays null when
    // nothing was shown on the screen, and becomes null if the viewer is destroyed in the
    // meantime.
    QPointer<QWidget> shown;
    box->shownReport_ = &shown;
    forms::ShowModal(box);
    // The main window, active again as the box closes, would bring back the window that opened
    // the box, over the print just shown.
    if (shown)
        if (forms::MdiFrame* frame = forms::MdiFrame::instance())
            frame->activate(shown);
}

bool Udskrivbox::event(QEvent* event)
{
    const bool handled = QDialog::event(event);
    // The box opens with the keyboard on the chosen destination, and shows it there: the arrows
    // move between the destinations at once.
    if (event->type() == QEvent::WindowActivate && !opened_) {
        // Only the first activation moves the focus; later ones leave it where the user put it.
        opened_ = true;
        setAttribute(Qt::WA_KeyboardFocusChange);
        (optionSkaerm_->isChecked() ? optionSkaerm_ : optionPrinter_)->setFocus(Qt::TabFocusReason);
    }
    return handled;
}

bool Udskrivbox::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == kopi_) {
        // Returning true swallows the key before the line edit sees it. The focus-out case below
        // falls through instead, so the line edit still does its own work on losing focus.
        if (event->type() == QEvent::KeyPress && dropsKey(static_cast<QKeyEvent*>(event)))
            return true;
        if (event->type() == QEvent::FocusOut && kopi_->text().isEmpty())
            kopi_->setText(QStringLiteral("1"));
    }
    return QDialog::eventFilter(watched, event);
}

void Udskrivbox::Command1_Click()
{
    unload();
}

void Udskrivbox::Udskriv_Click()
{
    shell::BusySection busy;
    // The box is only hidden here, not unloaded: printOrShow still reads its option buttons and
    // copy count.
    hide();
    try {
        printOrShow();
    } catch (const NothingToPrint& e) {
        // The busy state ends before the message waits for the user. This text is shown as it
        // stands, while the two branches below pass theirs through failureText.
        busy.release();
        showError(e.text());
        unload();
        return;
    } catch (const RuntimeError& e) {
        busy.release();
        showError(prints_->failureText(e.text()));
        unload();
        return;
    } catch (const std::exception& e) {
        busy.release();
        showError(prints_->failureText(QString::fromLocal8Bit(e.what())));
        unload();
        return;
    }
    unload();
}

void Udskrivbox::printOrShow()
{
    const std::shared_ptr<report::Report> report = preparePrintOut(udskriftsjob(), prints_->db(), EmptyPrint::SaysSo);
    if (!report)
        return; // a kind without a branch prints nothing
    if (optionPrinter_->isChecked()) {
        // The key filter sees only key presses, so stored text or text pasted from the menu may
        // not be a number. "3" prints three copies through printOutEx; blank or non-numeric text
        // uses the plain printOut.
        const Variant copies(kopi_->text());
        if (IsNumeric(copies) && !kopi_->text().trimmed().isEmpty())
            report->printOutEx(CLng(copies));
        else
            report->printOut();
    } else if (optionSkaerm_->isChecked()) {
        QWidget* shown = report::showReport(report);
        if (shownReport_)
            *shownReport_ = shown;
    }
}

void Udskrivbox::writeSettings()
{
    settings::setRapportDestination(optionSkaerm_->isChecked() ? kSkaerm : QStringLiteral("Printer"));
    settings::setRapportKopier(kopi_->text());
}

void Udskrivbox::unload()
{
    if (unloaded_)
        return;
    // Set before the rest, so that if unloadForm closes the box, closeEvent comes back here and
    // returns at once.
    unloaded_ = true;
    writeSettings();
    forms::unloadForm(this);
}

void Udskrivbox::closeEvent(QCloseEvent* event)
{
    unload();
    event->accept();
}

void Udskrivbox::reject()
{
    // Esc reaches a dialog through reject and not through closeEvent, so the unload has to be
    // started here as well.
    unload();
    QDialog::reject();
}

} // namespace pv::printing
