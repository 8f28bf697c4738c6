#include "races/ui/NyKapfl.h"

#include "core/session.h"
#include "platform/forms/mdi_frame.h"
#include "platform/forms/stored_into.h"
#include "platform/forms/window_helpers.h"
#include "platform/interaction/interaction.h"
#include "platform/value/errors.h"
#include "races/new_race.h"
#include "races/ui/KapflyvningerDialog.h"
#include "races/ui/KapflyvningerList.h"

#include <QApplication>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace pv::races {

namespace {

QComboBox* typingCombo(QWidget* parent, const char* name, const QStringList& items)
{
    auto* box = new QComboBox(parent);
    box->setObjectName(QString::fromUtf8(name));
    box->setEditable(true);
    box->setInsertPolicy(QComboBox::NoInsert);
    box->addItems(items);
    box->setCurrentIndex(-1);
    box->setEditText(QString());
    return box;
}

void refuse(const QString& message)
{
    msgBox(message, Buttons::OkOnly, Icon::Exclamation, QStringLiteral("Fejl"));
}

} // namespace

NyKapfl::NyKapfl(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("NyKapfl"));
    setWindowTitle(QStringLiteral("Ny kapflyvning"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::CustomizeWindowHint);
    setModal(true);

    uge_ = typingCombo(this, "Uge", newRaceWeeks());
    farvekode_ = typingCombo(this, "Farvekode", newRaceColourCodes());
    regi_ = new QLineEdit(this);
    regi_->setObjectName(QStringLiteral("regi"));
    forms::lockBox(regi_);
    // The new race's row: its week converted, its colour code and registry as they stand.
    forms::storesNoText(uge_->lineEdit());
    forms::storesInField(farvekode_->lineEdit(), session().Db, QStringLiteral("Kapflyvninger"), QStringLiteral("Farvekode"));
    forms::storesInField(regi_, session().Db, QStringLiteral("Kapflyvninger"), QStringLiteral("Regi"));
    cmdOpret_ = new QPushButton(QStringLiteral("&Opret"), this);
    cmdOpret_->setObjectName(QStringLiteral("cmdOpret"));
    auto* cmdAnnuller = new QPushButton(QStringLiteral("&Annuller"), this);
    cmdAnnuller->setObjectName(QStringLiteral("cmdAnnuller"));

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Uge :"), uge_);
    form->addRow(QStringLiteral("Farvekode :"), farvekode_);
    form->addRow(QStringLiteral("Regi :"), regi_);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdOpret_);
    buttons->addWidget(cmdAnnuller);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(buttons);
    setTabOrder(uge_, farvekode_);
    setTabOrder(farvekode_, regi_);
    setTabOrder(regi_, cmdOpret_);
    setTabOrder(cmdOpret_, cmdAnnuller);

    // Typing reacts; a pick from the lists sends no keystroke.
    connect(uge_->lineEdit(), &QLineEdit::textEdited, this, &NyKapfl::weekChanged);
    connect(farvekode_->lineEdit(), &QLineEdit::textEdited, this, &NyKapfl::colourCodeChanged);
    connect(farvekode_, qOverload<int>(&QComboBox::activated), this, &NyKapfl::colourCodeChosen);
    connect(cmdOpret_, &QPushButton::clicked, this, &NyKapfl::create);
    connect(cmdAnnuller, &QPushButton::clicked, this, &QDialog::reject);
    forms::setDefaultButton(this, cmdOpret_);
    forms::CenterForm(this);
}

void NyKapfl::weekChanged(const QString& text)
{
    // Two digits complete a week; one digit waits for the user's own Tab.
    if (text.size() == 2 && text[0].isDigit() && text[1].isDigit())
        forms::SendKeysNumLock(QStringLiteral("{Tab}"));
}

void NyKapfl::colourCodeChanged(const QString& text)
{
    // Two digits become their whole entry; replacing the text is itself a change, handled for the
    // whole entry, before the typed digits' own handling. Either moves on from the colour-code box
    // to "Opret" (the registry box is no tab stop), and only once.
    if (const std::optional<QString> code = completeColourCode(text)) {
        farvekode_->setEditText(*code);
        colourCodeComplete();
    }
    colourCodeComplete();
}

void NyKapfl::colourCodeComplete()
{
    const QString text = farvekode_->currentText();
    if (newRaceColourCodes().contains(text)) {
        regi_->setText(registryOf(text));
        if (farvekode_->isAncestorOf(QApplication::focusWidget()) || farvekode_->hasFocus())
            forms::SendKeysNumLock(QStringLiteral("{Tab}"));
    }
}

void NyKapfl::colourCodeChosen(int index)
{
    if (index >= 0)
        regi_->setText(registryOf(farvekode_->itemText(index)));
}

void NyKapfl::create()
{
    const QString uge = uge_->currentText();
    const QString farvekode = farvekode_->currentText();
    if (const std::optional<NewRaceRefusal> refusal = checkNewRace(uge, farvekode, regi_->text())) {
        refuse(refusal->message);
        switch (refusal->focus) {
        case NewRaceRefusal::Focus::Uge:
            uge_->setFocus();
            break;
        case NewRaceRefusal::Focus::Farvekode:
            farvekode_->setFocus();
            break;
        case NewRaceRefusal::Focus::Regi:
            regi_->setFocus();
            break;
        case NewRaceRefusal::Focus::None:
            break;
        }
        return;
    }

    std::variant<CreatedRace, NewRaceRefusal> outcome;
    QString error;
    {
        forms::BusySection busy;
        try {
            outcome = createRace(session().Db, uge, farvekode, regi_->text());
        } catch (const RuntimeError& e) {
            error = e.text();
        }
    }
    // A failed creation stores nothing and leaves the dialog open with its entries.
    if (!error.isEmpty()) {
        refuse(error);
        return;
    }
    if (const auto* duplicate = std::get_if<NewRaceRefusal>(&outcome)) {
        refuse(duplicate->message);
        return;
    }
    const CreatedRace race = std::get<CreatedRace>(outcome);
    Session& s = session();
    s.ValgtPost = Variant(race.key);
    s.ValgtUge = race.uge;
    s.ValgtFarvekode = race.farvekode;

    // The list shows the new race but stays on the row it stood on.
    if (KapflyvningerList* list = openRaceList())
        list->refreshOn(list->currentKey().value_or(0));
    accept();
    forms::showChildWindow(new KapflyvningerDialog);
}

} // namespace pv::races
