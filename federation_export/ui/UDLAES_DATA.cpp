/*
 * Lets the user choose an export item, a week and a medium, and runs the export from these
 * choices. The constructor builds the controls, connects them and only then loads the stored
 * settings, because selecting a medium works through the connected signals. A new item brings its
 * own recipient address and allowed media; medie_ and recipientKey_ remember what is to be stored.
 * Udlaes_Click gathers the controls into an ExportRequest, has it checked and runs it under host_,
 * which also keeps the dialog open meanwhile. unload writes the settings back once.
 */
#include "federation_export/ui/UDLAES_DATA.h"

#include "core/ui/disk_folder_hint.h"
#include "core/ui/Filplacering.h"
#include "core/ui/dialog_parts.h"
#include "core/settings.h"
#include "federation_export/export_dispatch.h"
#include "platform/forms/leave_check.h"
#include "platform/forms/long_work_host.h"
#include "platform/forms/stored_into.h"
#include "platform/forms/window_helpers.h"
#include "platform/forms/window_registry.h"
#include "platform/interaction/interaction.h"

#include <QApplication>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace pv::fedexport {

namespace {

// Makes a control with its object name and text. The choice has to be made at compile time, since
// QListWidget has no setText and a plain if would not compile for it; a text given for a list is
// dropped.
template <class W>
W* named(QWidget* parent, const char* name, const QString& text = {})
{
    W* w = new W(parent);
    w->setObjectName(QString::fromLatin1(name));
    if constexpr (std::is_base_of_v<QLineEdit, W>)
        w->setText(text);
    else if constexpr (!std::is_base_of_v<QListWidget, W>)
        w->setText(text);
    return w;
}

} // namespace

UDLAES_DATA::UDLAES_DATA(const QString& land, const ExportContext& context, QWidget* parent)
    : QDialog(parent, kFixedDialogFlags), land_(land), context_(context)
{
    setUpDialog(this, "UDLAES_DATA", QString::fromUtf8("Udlæs data til Qvn"));

    Label1 = named<QLabel>(this, "Label1", QString::fromUtf8("Vælg data der skal udlæses:"));
    List1 = named<QListWidget>(this, "List1");
    Label2 = named<QLabel>(this, "Label2", QStringLiteral("Ugenummer:"));
    Uge = named<QLineEdit>(this, "Uge");
    Landsflyvninger = new QGroupBox(this);
    Landsflyvninger->setObjectName(QStringLiteral("Landsflyvninger"));
    // Radio buttons exclude each other within one parent. These three belong to Landsflyvninger
    // and the media to Frame1, so a choice in one group leaves the other alone.
    AlleFlyvninger = named<QRadioButton>(Landsflyvninger, "AlleFlyvninger", QStringLiteral("Alle flyvninger"));
    Uden91 = named<QRadioButton>(Landsflyvninger, "Uden91", QStringLiteral("Uden landsflyvninger"));
    Kun91 = named<QRadioButton>(Landsflyvninger, "Kun91", QStringLiteral("Kun landsflyvninger"));
    auto* flights = new QVBoxLayout(Landsflyvninger);
    flights->addWidget(AlleFlyvninger);
    flights->addWidget(Uden91);
    flights->addWidget(Kun91);

    Label3 = named<QLabel>(this, "Label3", QString::fromUtf8("Udlæsningsmedie"));
    Frame1 = new QGroupBox(this);
    Frame1->setObjectName(QStringLiteral("Frame1"));
    optDiskette = named<QRadioButton>(Frame1, "optDiskette", QStringLiteral("Diskette"));
    optMail = named<QRadioButton>(Frame1, "optMail", QStringLiteral("E-mail (MAPI - Outlook Expres)"));
    optMailOutlook = named<QRadioButton>(Frame1, "optMailOutlook", QStringLiteral("E-mail (MS Outlook)"));
    optFil = named<QRadioButton>(Frame1, "optFil", QStringLiteral("Fil"));
    optAPI = named<QRadioButton>(Frame1, "optAPI", QString::fromUtf8("Overfør direkte"));
    lblEmailAdr = named<QLabel>(Frame1, "lblEmailAdr", QStringLiteral("E-mail-adresse:"));
    txtEmailAdr = named<QLineEdit>(Frame1, "txtEmailAdr");
    lblFilplacering = named<QLabel>(Frame1, "lblFilplacering", QStringLiteral("Filplacering:"));
    txtFilplacering = named<QLineEdit>(Frame1, "txtFilplacering");
    cmdGennemse = named<QPushButton>(Frame1, "cmdGennemse", QStringLiteral("Gennemse"));
    lblURL = named<QLabel>(Frame1, "lblURL", QStringLiteral("URL:"));
    txtURL = named<QLineEdit>(Frame1, "txtURL");
    // A week, and where the export goes: none is stored in the club file.
    for (QLineEdit* box : {Uge, txtEmailAdr, txtFilplacering, txtURL})
        forms::storesNoText(box);
    auto* media = new QGridLayout(Frame1);
    auto* diskette = new QHBoxLayout;
    diskette->addWidget(optDiskette);
    diskette->addWidget(diskFolderHint(Frame1), 1);
    media->addLayout(diskette, 0, 0, 1, 3);
    media->addWidget(optMail, 1, 0, 1, 3);
    media->addWidget(optMailOutlook, 2, 0, 1, 3);
    media->addWidget(lblEmailAdr, 3, 0);
    media->addWidget(txtEmailAdr, 3, 1, 1, 2);
    media->addWidget(optFil, 4, 0, 1, 3);
    media->addWidget(lblFilplacering, 5, 0);
    media->addWidget(txtFilplacering, 5, 1);
    media->addWidget(cmdGennemse, 5, 2);
    media->addWidget(optAPI, 6, 0, 1, 3);
    media->addWidget(lblURL, 7, 0);
    media->addWidget(txtURL, 7, 1, 1, 2);

    Udlaes = named<QPushButton>(this, "Udlaes", QString::fromUtf8("Udlæs"));
    Command2 = named<QPushButton>(this, "Command2", QStringLiteral("Luk"));

    auto* left = new QVBoxLayout;
    left->addWidget(Label1);
    left->addWidget(List1);
    auto* week = new QHBoxLayout;
    week->addWidget(Label2);
    week->addWidget(Uge);
    left->addLayout(week);
    left->addWidget(Landsflyvninger);
    auto* right = new QVBoxLayout;
    right->addWidget(Label3);
    right->addWidget(Frame1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(Udlaes);
    buttons->addWidget(Command2);
    right->addStretch();
    right->addLayout(buttons);
    auto* top = new QHBoxLayout(this);
    top->addLayout(left);
    top->addLayout(right);

    // The starting states.
    Landsflyvninger->setEnabled(false);
    for (QRadioButton* o : {AlleFlyvninger, Uden91, Kun91})
        o->setEnabled(false);
    txtFilplacering->setEnabled(false);
    lblFilplacering->setEnabled(false);
    cmdGennemse->setEnabled(false);
    txtURL->setEnabled(false);
    lblURL->setEnabled(false);

    connect(List1, &QListWidget::currentRowChanged, this, [this] {
        // Only the user's own choice counts: not the selection the load makes.
        if (List1->hasFocus())
            List1_Click();
    });
    // Leaving the list or the week (a move, not a look into a menu) offers the national races again.
    for (QWidget* w : std::initializer_list<QWidget*>{List1, Uge})
        forms::SetLeaveCheck(w, [this]() -> std::optional<Message> {
            CheckForLandsFlyvninger();
            return std::nullopt;
        });
    const std::pair<QRadioButton*, Medium> options[] = {{optDiskette, Medium::Diskette}, {optMail, Medium::Mail},
        {optMailOutlook, Medium::MailOutlook}, {optFil, Medium::Fil}, {optAPI, Medium::Api}};
    for (const auto& [option, medium] : options) {
        // toggled also comes from the button that is switched off, so only the one switched on is
        // handled. The medium is copied into the lambda because the loop variable is gone when the
        // signal arrives.
        connect(option, &QRadioButton::toggled, this, [this, m = medium](bool on) {
            if (on)
                optionClicked(m);
        });
    }
    connect(cmdGennemse, &QPushButton::clicked, this, &UDLAES_DATA::cmdGennemse_Click);
    connect(Udlaes, &QPushButton::clicked, this, &UDLAES_DATA::Udlaes_Click);
    host_ = new forms::LongWorkHost(this, nullptr, Command2);
    connect(Command2, &QPushButton::clicked, this, &QDialog::reject);

    // Load.
    for (int item = 0; item < kItemCount; ++item)
        List1->addItem(itemText(item));
    // Must be read before applyMedia, which passes medie_ to mediaFor and may change it through
    // optionClicked.
    medie_ = settings::eksportMedie();
    List1->setCurrentRow(0);
    // The list has no focus during the load, so List1_Click does not run and its steps are taken
    // here. Calling it would be wrong as well: it starts by saving the address box, which has not
    // been filled yet.
    applyMedia(0);
    GetMailAdr();
    txtFilplacering->setText(settings::eksportFilPlacering());
    txtURL->setText(settings::secretariatUrl());
    forms::loadForm(this);
    adjustSize();
    forms::setDefaultButton(this, nullptr);
    forms::CenterForm(this);
}

// Covers a dialog that is destroyed without being closed through done. The child controls still
// exist here, so unload can read their texts.
UDLAES_DATA::~UDLAES_DATA() { unload(); }

// Both reject and closing the window end here in QDialog, which makes this the one place to hold
// the dialog open.
void UDLAES_DATA::done(int result)
{
    // A "Luk" that came while an export waits stops the wait (the host took it); the dialog stays.
    if (host_->isRunning())
        return;
    unload();
    QDialog::done(result);
}

// Called from done and again from the destructor; the flag makes the second call do nothing.
void UDLAES_DATA::unload()
{
    if (unloaded_)
        return;
    unloaded_ = true;
    settings::setEksportMedie(medie_);
    settings::setEksportFilPlacering(txtFilplacering->text());
    SaveMailAdr();
}

// The key is kept together with the address it was loaded for, so that SaveMailAdr can store a
// changed address under the right recipient after the list has moved on.
void UDLAES_DATA::GetMailAdr()
{
    const int item = List1->currentRow();
    recipientKey_ = recipientKey(item);
    txtEmailAdr->setText(recipientAddress(item));
}

void UDLAES_DATA::SaveMailAdr() { saveRecipient(recipientKey_, txtEmailAdr->text()); }

// The save has to come first. The list already stands on the new row, but recipientKey_ and the
// address box still belong to the old one; after GetMailAdr an edited address would be lost.
void UDLAES_DATA::List1_Click()
{
    SaveMailAdr();
    GetMailAdr();
    applyMedia(List1->currentRow());
    CheckForLandsFlyvninger();
}

// Called at load and for each item the user chooses, since the allowed media depend on the item as
// well as on land_. The choice that mediaFor returns is selected last, when the buttons have their
// new states.
void UDLAES_DATA::applyMedia(int item)
{
    const MediaChoice choice = mediaFor(land_, item, medie_);
    optDiskette->setEnabled(choice.diskette);
    optMail->setEnabled(choice.mail);
    optMailOutlook->setEnabled(choice.mailOutlook);
    optFil->setEnabled(choice.fil);
    optAPI->setEnabled(choice.api);
    selectMedium(choice.selected);
}

// setChecked sends toggled only when the state changes, and that signal is what leads to
// optionClicked. A button that is already checked would send nothing, hence the direct call. A
// medium without a button of its own here falls to the diskette.
void UDLAES_DATA::selectMedium(Medium medium)
{
    QRadioButton* option = medium == Medium::Api ? optAPI
                           : medium == Medium::Fil ? optFil
                           : medium == Medium::Mail ? optMail
                           : medium == Medium::MailOutlook ? optMailOutlook
                                                            : optDiskette;
    if (option->isChecked())
        optionClicked(medium); // selecting it again runs its click handling, as on first selection
    else
        option->setChecked(true);
}

// Opens the fields that belong to the chosen medium and closes the others. The URL stays closed
// for every medium: it is shown, but comes from the settings.
void UDLAES_DATA::optionClicked(Medium medium)
{
    const bool mail = medium == Medium::Mail || medium == Medium::MailOutlook;
    const bool fil = medium == Medium::Fil;
    txtEmailAdr->setEnabled(mail);
    lblEmailAdr->setEnabled(mail);
    txtFilplacering->setEnabled(fil);
    lblFilplacering->setEnabled(fil);
    cmdGennemse->setEnabled(fil);
    txtURL->setEnabled(false);
    lblURL->setEnabled(false);
    // Direct transfer is not remembered. medie_ keeps the last other medium, which is what the
    // next item starts from and what unload stores.
    if (medium != Medium::Api)
        medie_ = mediumText(medium);
}

void UDLAES_DATA::clearLandsflyvninger()
{
    Landsflyvninger->setEnabled(false);
    for (QRadioButton* o : {AlleFlyvninger, Uden91, Kun91}) {
        o->setEnabled(false);
        // Qt does not let the checked button of an exclusive group be unchecked, so the exclusion
        // is lifted for a moment and then put back.
        o->setAutoExclusive(false);
        o->setChecked(false);
        o->setAutoExclusive(true);
    }
}

// Opens the choice only for ResultatQvn and only when the week has a national flight with entries.
// Otherwise it is closed and emptied, so that no old choice follows along to another week. When it
// opens, nothing is checked for the user, and a choice already made stays.
void UDLAES_DATA::CheckForLandsFlyvninger()
{
    if (List1->currentRow() != ResultatQvn) {
        clearLandsflyvninger();
        return;
    }
    bool found = false;
    try {
        found = nationalFlightWithEntries(context_.db, Uge->text());
    } catch (const std::exception&) {
        found = false; // an unusable week clears the choice without a word
    }
    if (!found) {
        clearLandsflyvninger();
        return;
    }
    Landsflyvninger->setEnabled(true);
    for (QRadioButton* o : {AlleFlyvninger, Uden91, Kun91})
        o->setEnabled(true);
}

void UDLAES_DATA::cmdGennemse_Click()
{
    // Without a chosen folder the box keeps its text.
    if (const std::optional<QString> folder = Filplacering::choose(txtFilplacering->text(), this))
        txtFilplacering->setText(*folder);
}

// Sets the choice in the request and returns whether the export may go on; on false the user has
// already had the message. The values are 0 for no national flight, 1 without them, 2 only them
// and 3 all flights.
bool UDLAES_DATA::takeLandsflyvningsvalg(ExportRequest& request)
{
    const QString notChosen = QString::fromUtf8("Der er ikke foretaget noget landsflyvningsvalg.");
    bool found = false;
    try {
        // The week is looked up again instead of relying on the state of the group. Here a
        // RuntimeError is shown, whereas CheckForLandsFlyvninger passes over it in silence.
        found = nationalFlightWithEntries(context_.db, request.week);
    } catch (const RuntimeError& e) {
        msgBox(e.text(), Buttons::OkOnly, Icon::Exclamation, QStringLiteral("Fejl"));
        return false;
    }
    if (!found) {
        request.landsflyvningsvalg = 0;
        return true;
    }
    // There is a national flight, but the choice has not been open to the user. It is opened now,
    // and the export has to be started again once a choice is made.
    if (!Landsflyvninger->isEnabled()) {
        CheckForLandsFlyvninger();
        msgBox(notChosen, Buttons::OkOnly, Icon::Exclamation, QStringLiteral("Fejl"));
        return false;
    }
    if (AlleFlyvninger->isChecked())
        request.landsflyvningsvalg = 3;
    else if (Uden91->isChecked())
        request.landsflyvningsvalg = 1;
    else if (Kun91->isChecked())
        request.landsflyvningsvalg = 2;
    else {
        msgBox(notChosen, Buttons::OkOnly, Icon::Exclamation, QStringLiteral("Fejl"));
        return false;
    }
    return true;
}

// Each step may end the export before it starts: first the general check, then, for ResultatQvn,
// the national flight choice. Only after both does the work begin.
void UDLAES_DATA::Udlaes_Click()
{
    ExportRequest request;
    // A list can have a current row that is not selected; that counts as no item and gives -1.
    request.item = List1->currentItem() && List1->currentItem()->isSelected() ? List1->currentRow() : -1;
    request.week = Uge->text();
    request.medium = optAPI->isChecked()            ? Medium::Api
                     : optFil->isChecked()          ? Medium::Fil
                     : optMail->isChecked()         ? Medium::Mail
                     : optMailOutlook->isChecked()  ? Medium::MailOutlook
                                                    : Medium::Diskette;
    request.folder = txtFilplacering->text();
    request.email = txtEmailAdr->text();
    request.url = txtURL->text();

    // The focus goes to the control that needs an answer: the list, the week, or for any other
    // refusal the address box.
    const Refusal refusal = checkRequest(request);
    if (refusal != Refusal::None) {
        msgBox(refusalText(refusal), Buttons::OkOnly, Icon::Exclamation, QStringLiteral("Fejl"));
        (refusal == Refusal::NoItem ? static_cast<QWidget*>(List1)
         : refusal == Refusal::NoWeek ? static_cast<QWidget*>(Uge)
                                      : static_cast<QWidget*>(txtEmailAdr))
            ->setFocus();
        return;
    }
    // Both mail media need the folder, so it is made before the export starts.
    if (request.medium == Medium::Mail || request.medium == Medium::MailOutlook)
        makeMailFolder(context_.appPath);
    if (request.item == ResultatQvn && !takeLandsflyvningsvalg(request))
        return;
    host_->run([&](LongWork& work) {
        // The work object belongs to this one run, so its address goes into a copy; context_ keeps
        // no pointer to it afterwards.
        ExportContext context = context_;
        context.work = &work;
        runExport(context, request);
    });
}

} // namespace pv::fedexport
