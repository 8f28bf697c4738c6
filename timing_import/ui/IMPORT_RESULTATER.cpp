/*
 * Lets the user pick a timing system, a port and a week, and runs the import from the dialog. The
 * constructor builds the widgets and then loads the stored choices. A start button leads to
 * btnOk_Click, which checks the week, asks for races when remote strike is on, finds the source
 * and drives ImportRun through host_. Clicks and close requests can arrive during the run, so
 * ImportRunning decides what they mean. form_ carries state from the dialog into the run, and done
 * stores the system and port when the dialog ends.
 */
#include "timing_import/ui/IMPORT_RESULTATER.h"

#include "core/session.h"
#include "core/settings.h"
#include "platform/forms/long_work_host.h"
#include "platform/forms/modal.h"
#include "platform/forms/stored_into.h"
#include "platform/forms/window_helpers.h"
#include "platform/interaction/interaction.h"
#include "platform/system/clock.h"
#include "platform/value/conversions.h"
#include "platform/value/format.h"
#include "timing_import/remote_strike.h"
#include "timing_import/ui/KelvorRemoteStrikeDialog.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace pv::timing {

using forms::named;

namespace {

// Shared by the constructor and setRunning, which puts this caption back after the button has
// shown the cancel text.
const QString kEntries = QStringLiteral("Indlæs &anmeldelser");

} // namespace

IMPORT_RESULTATER::IMPORT_RESULTATER(QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("IMPORT_RESULTATER"));
    setWindowTitle(QStringLiteral("Importer resultater"));
    setWindowFlags((windowFlags() & ~Qt::WindowContextHelpButtonHint) | Qt::MSWindowsFixedSizeDialogHint);

    ElSystem = named(new QGroupBox(QStringLiteral("System")), QStringLiteral("ElSystem"));
    auto* systems = new QVBoxLayout(ElSystem);
    Unicom = named(new QRadioButton(QStringLiteral("Unikon")), QStringLiteral("Unicom"));
    Tipes = named(new QRadioButton(QStringLiteral("Tipes")), QStringLiteral("Tipes"));
    Kelvor = named(new QRadioButton(QStringLiteral("Kelvor")), QStringLiteral("Kelvor"));
    KelvorRemoteStrike = named(new QCheckBox(QStringLiteral("Remote Strike")), QStringLiteral("KelvorRemoteStrike"));
    KelvorRemoteStrike->setVisible(false); // its state comes from the settings only
    for (QWidget* w : {static_cast<QWidget*>(Unicom), static_cast<QWidget*>(Tipes), static_cast<QWidget*>(Kelvor),
                       static_cast<QWidget*>(KelvorRemoteStrike)})
        systems->addWidget(w);

    KommPort = named(new QGroupBox(QStringLiteral("Kommunikationsport")), QStringLiteral("KommPort"));
    auto* ports = new QGridLayout(KommPort);
    for (int i = 1; i <= 6; ++i) {
        const QString name = QStringLiteral("COM%1").arg(i);
        COM << named(new QRadioButton(name), name);
        // The ports fill the grid column by column: COM1 to COM3 stand in the first column, and
        // COM4 starts the second at row 0.
        ports->addWidget(COM.last(), (i - 1) % 3, (i - 1) / 3);
    }

    auto* week = new QHBoxLayout;
    week->addWidget(named(new QLabel(QStringLiteral("Uge :")), QStringLiteral("Label1")));
    Uge = named(new QComboBox, QStringLiteral("Uge"));
    Uge->setEditable(true);
    Uge->setInsertPolicy(QComboBox::NoInsert);
    forms::storesNoText(Uge->lineEdit()); // the week imported
    // Weeks are offered and shown with the two digits the start buttons ask for.
    for (int i = 1; i <= 53; ++i)
        Uge->addItem(FormatS(i, QStringLiteral("00")));
    Uge->lineEdit()->installEventFilter(this);
    week->addWidget(Uge);
    week->addStretch();

    btnOk[0] = named(new QPushButton(kEntries), QStringLiteral("btnOk(0)"));
    btnOk[1] = named(new QPushButton(QStringLiteral("Indlæs &resultater")), QStringLiteral("btnOk(1)"));
    btnCancel = named(new QPushButton(QStringLiteral("&Luk")), QStringLiteral("btnCancel"));
    Status = named(new QLabel, QStringLiteral("Status"));

    auto* top = new QHBoxLayout;
    top->addWidget(ElSystem);
    top->addWidget(KommPort);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(btnOk[0]);
    buttons->addWidget(btnOk[1]);
    buttons->addWidget(btnCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addLayout(week);
    layout->addLayout(buttons);
    layout->addWidget(Status);

    host_ = new forms::LongWorkHost(this, Status, btnOk[0]);
    for (int index : {0, 1})
        connect(btnOk[index], &QPushButton::clicked, this, [this, index] { btnOk_Click(index); });
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    // clicked comes from the user and not from setChecked, so loading the stored choices below
    // does not trigger it and the constructor has to call SetEnableState itself.
    for (QAbstractButton* b : {static_cast<QAbstractButton*>(Unicom), static_cast<QAbstractButton*>(Tipes),
                               static_cast<QAbstractButton*>(Kelvor),
                               static_cast<QAbstractButton*>(KelvorRemoteStrike)})
        connect(b, &QAbstractButton::clicked, this, [this] { SetEnableState(); });

    // Load.
    const QString system = settings::importSystem();
    if (system == QLatin1String("Tipes"))
        Tipes->setChecked(true);
    else if (system == QLatin1String("Kelvor"))
        Kelvor->setChecked(true);
    else
        Unicom->setChecked(true);
    const QString port = settings::importPort();
    // COM1 is chosen first so that an empty or unknown stored port still leaves a choice. A
    // matching port then takes over, because radio buttons with the same parent exclude one
    // another.
    COM[0]->setChecked(true);
    for (QRadioButton* option : std::as_const(COM))
        if (option->objectName() == port)
            option->setChecked(true);
    loadImportForm(form_, session().Db);
    // loadImportForm has to come first, as the version is read from form_. With version 0 or 1 the
    // hidden box stays unchecked, so remote strike remains off whatever the settings say.
    if (form_.KelvorVersion > 1) {
        KelvorRemoteStrike->setChecked(settings::kelvorRemoteStrike());
        SetEnableState();
    }
    const Variant aktuel = session().AktuelUge;
    Uge->setEditText(aktuel.isNull() || aktuel.isEmpty() ? QString() : FormatS(aktuel, QStringLiteral("00")));
    forms::setDefaultButton(this, nullptr);
    forms::CenterForm(this);
}

bool IMPORT_RESULTATER::ImportRunning() const { return host_->isRunning(); }
bool IMPORT_RESULTATER::CancelRequested() const { return host_->cancelRequested(); }

TimingSystem IMPORT_RESULTATER::chosenSystem() const
{
    if (Tipes->isChecked())
        return TimingSystem::Tipes;
    if (Kelvor->isChecked())
        return TimingSystem::Kelvor;
    return TimingSystem::Unikon;
}

QString IMPORT_RESULTATER::chosenPort() const
{
    for (QRadioButton* option : COM)
        if (option->isChecked())
            return option->objectName();
    return QString();
}

// With Kelvor and remote strike both checked, the ports and the entries button are disabled, which
// leaves the results button as the way to start.
void IMPORT_RESULTATER::SetEnableState()
{
    KelvorRemoteStrike->setEnabled(Kelvor->isChecked());
    const bool remote = Kelvor->isChecked() && KelvorRemoteStrike->isChecked();
    KommPort->setEnabled(!remote);
    // The port buttons are disabled one by one as well as through their group box. setRunning
    // enables the box again after a run, and buttons disabled in their own right stay disabled
    // then.
    for (QRadioButton* option : std::as_const(COM))
        option->setEnabled(!remote);
    btnOk[0]->setEnabled(!remote);
}

// During a run the first button carries the cancel caption and the second is hidden, while the
// choices are locked so that they still match the import in progress. The status text is cleared
// at the end, not at the start.
void IMPORT_RESULTATER::setRunning(bool running)
{
    ElSystem->setEnabled(!running);
    KommPort->setEnabled(!running);
    Uge->setEnabled(!running);
    btnCancel->setEnabled(!running);
    btnOk[0]->setText(running ? QStringLiteral("&Annuller") : kEntries);
    btnOk[1]->setVisible(!running);
    if (!running)
        Status->clear();
}

void IMPORT_RESULTATER::btnOk_Click(int index)
{
    // This test comes before the rest because a click during a run means cancel, and the steps
    // below would change form_ while the import is using it.
    if (ImportRunning()) {
        host_->requestCancel(); // the cancel click
        return;
    }
    form_.ImportTid = Clock::now();
    const QString week = Uge->currentText();
    if (const QString error = weekError(week); !error.isEmpty()) {
        msgBox(error, Buttons::OkOnly, Icon::Exclamation, QStringLiteral("Fejl"));
        Uge->setFocus();
        return;
    }
    const TimingSystem system = chosenSystem();
    // The box can stay checked after the user has moved to another system, so the system is tested
    // too.
    const bool remote = system == TimingSystem::Kelvor && KelvorRemoteStrike->isChecked();
    if (remote) {
        auto* dialog = new KelvorRemoteStrikeDialog(this);
        dialog->getRaces(week);
        const auto chosen = forms::ShowModalAndRead(dialog, [](KelvorRemoteStrikeDialog& d) {
            return std::make_pair(d.folder(), d.chosenRaces());
        });
        // Dismissing the race dialog ends the attempt here, before the session's week has changed
        // or the week has been marked for calculation.
        if (!chosen)
            return;
        form_.RemoteStrikeFolder = withSeparator(chosen->first);
        form_.RemoteStrikeRaces = raceFlags(chosen->second);
    }
    // The source is looked up before the week is marked, so a system that is not installed leaves
    // the session and database as they were.
    const SourceFactory* factory = findSource(system);
    if (!factory) {
        msgBox(QStringLiteral("Import fra %1 findes ikke i denne udgave af programmet.").arg(systemText(system)),
               Buttons::OkOnly, Icon::Exclamation, QStringLiteral("Fejl"));
        return;
    }

    forms::BusySection busy;
    // The week is kept as a number, "05" as 5; the constructor formats it back to two digits when
    // the dialog is next opened.
    session().AktuelUge = Variant(week.toInt());
    try {
        markWeekForCalculation(session().Db, week);
    } catch (const RuntimeError& e) {
        showError(e.text());
        return;
    }
    form_.startRun();
    setRunning(true);
    SourceRequest request;
    request.system = system;
    request.port = chosenPort();
    request.kelvorVersion = form_.KelvorVersion;
    request.remoteStrike = remote;
    // The work uses this method's locals by reference, so they have to outlive it; run must not
    // return before the work has ended.
    host_->run([&](LongWork& work) {
        // Errors are caught inside the work and shown there, so that control still reaches
        // setRunning(false) below and the dialog becomes usable again.
        try {
            std::unique_ptr<ImportSource> source = (*factory)(request, form_);
            RunSetup setup;
            setup.db = session().Db;
            setup.kind = index == 0 ? ImportKind::Entries : ImportKind::Results;
            setup.week = week;
            setup.appPath = session().AppPath;
            setup.logAnlaeg = session().LogAnlaeg;
            setup.work = &work;
            ImportRun(form_, *source, setup).run();
        } catch (const RuntimeError& e) {
            showError(e.text());
        } catch (const std::exception& e) {
            showError(QString::fromUtf8(e.what()));
        }
    });
    setRunning(false);
}

// The close button and Escape arrive here through reject. The request is dropped during a run,
// because the import still uses form_ and the widgets. Otherwise the choices are stored however
// the dialog was ended, even when nothing was imported.
void IMPORT_RESULTATER::done(int result)
{
    if (ImportRunning())
        return;
    // These texts have to match the ones the constructor compares with; one it does not know, or
    // an empty one, comes back as Unikon.
    settings::setImportSystem(Unicom->isChecked() ? QStringLiteral("Unikon")
                              : Tipes->isChecked() ? QStringLiteral("Tipes")
                              : Kelvor->isChecked() ? QStringLiteral("Kelvor")
                                                    : QString());
    settings::setImportPort(chosenPort());
    QDialog::done(result);
}

void IMPORT_RESULTATER::closeEvent(QCloseEvent* event)
{
    // Ignoring the event keeps the window open until the run has ended.
    if (ImportRunning()) {
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

bool IMPORT_RESULTATER::eventFilter(QObject* watched, QEvent* event)
{
    // The week box takes digits and control keys only.
    if (watched == Uge->lineEdit() && event->type() == QEvent::KeyPress) {
        // Arrow keys have an empty text and Backspace has code 8, so both pass, while "a" or a
        // space is swallowed. Ctrl+V passes too, so pasted text is left for the weekError check in
        // btnOk_Click.
        const QString text = static_cast<QKeyEvent*>(event)->text();
        if (!text.isEmpty() && text[0].unicode() >= 32 && !(text[0] >= QLatin1Char('0') && text[0] <= QLatin1Char('9')))
            return true;
    }
    return QDialog::eventFilter(watched, event);
}

} // namespace pv::timing
