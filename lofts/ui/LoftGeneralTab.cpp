/*
 * Builds the loft's general page as one framed form of captioned boxes, laid out from top to
 * bottom by a running row counter. The boxes get their content in two ways: CHR, XBegynder and the
 * six address fields are bound to `source` and follow its current row, while the number, name,
 * marking and codes are only registered against their fields in table Slag and are not bound. The
 * constructor reads session().Db, so the session's database has to be in place first. After
 * construction, the one thing that changes here is whether number and name are enabled.
 */
#include "lofts/ui/LoftGeneralTab.h"

#include "core/session.h"
#include "platform/forms/data_control.h"
#include "platform/forms/read_only_refusal.h"
#include "platform/forms/stored_into.h"
#include "platform/forms/window_helpers.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

namespace pv::lofts {

namespace {

// A maxLength of 0 sets no limit and leaves QLineEdit's own, as for the address boxes.
QLineEdit* box(QWidget* parent, const char* name, int maxLength = 0)
{
    auto* b = new QLineEdit(parent);
    b->setObjectName(QString::fromUtf8(name));
    if (maxLength > 0)
        b->setMaxLength(maxLength);
    return b;
}

// `name` may be null: the label then gets no object name, as with the captions nothing else refers
// to.
QLabel* label(QWidget* parent, const char* name, const char* text)
{
    auto* l = new QLabel(QString::fromUtf8(text), parent);
    if (name)
        l->setObjectName(QString::fromUtf8(name));
    return l;
}

} // namespace

LoftGeneralTab::LoftGeneralTab(forms::DataControl* source, QWidget* parent) : QWidget(parent)
{
    auto* frame = new QGroupBox(QStringLiteral("Slag oplysninger "), this);
    auto* grid = new QGridLayout(frame);
    int row = 0;
    // `row` is captured by reference, so the order of the calls is the order on screen and each
    // call takes the next grid row.
    auto add = [&](QLabel* l, QWidget* w) {
        l->setBuddy(w); // a message names the box by its caption
        grid->addWidget(l, row, 0);
        grid->addWidget(w, row, 1);
        ++row;
    };

    lblKodenr = label(frame, "lblKodenr", "Kode nummer :");
    Kodenr = box(frame, "Kodenr", 3);
    // Digits only, typed or pasted: a paste holding anything else is refused whole.
    Kodenr->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), Kodenr));
    lblNavn = label(frame, "lblNavn", "Navn :");
    Navn = box(frame, "Navn", 50);
    // Stored by code: the number and name as the loft is renamed, the marking and codes with
    // its row.
    forms::storesInField(Kodenr, session().Db, QStringLiteral("Slag"), QStringLiteral("Kodenr"));
    forms::storesInField(Navn, session().Db, QStringLiteral("Slag"), QStringLiteral("Navn"));
    // The page starts with number and name disabled; a caller that allows typing there has to
    // enable them afterwards.
    setIdentityEditable(false);
    add(lblKodenr, Kodenr);
    add(lblNavn, Navn);

    auto* lblCHR = label(frame, "lblCHR", "CHR :");
    auto* chr = box(frame, "CHR", 10);
    auto* label3 = label(frame, "Label3", "Junior/Pensionist:");
    Text1 = box(frame, "Text1", 1);
    forms::storesInField(Text1, session().Db, QStringLiteral("Slag"), QStringLiteral("Markering"));
    auto* label15 = label(frame, "Label15", "Begynder:");
    auto* text2 = box(frame, "Text2");
    for (QLabel* l : {lblCHR, label3, label15})
        l->setEnabled(false);
    for (QLineEdit* b : {chr, Text1, text2})
        forms::lockBox(b);
    add(lblCHR, chr);
    add(label3, Text1);
    add(label15, text2);
    source->bind(chr, QStringLiteral("CHR"));
    source->bind(text2, QStringLiteral("XBegynder"));

    const struct {
        const char* caption;
        const char* name;
        const char* field;
    } bound[] = {{"Adresse :", "Adresse", "Adreese"}, {"Post nummer:", "Postnr", "Postnummer"},
                 {"By :", "By", "By"},                {"Telefon :", "Telefon", "Telefon"},
                 {"Telefax :", "Fax", "Fax"},         {"Email:", "Email", "Email"}};
    for (const auto& b : bound) {
        QLineEdit* w = box(frame, b.name);
        add(label(frame, nullptr, b.caption), w);
        source->bind(w, QString::fromUtf8(b.field));
    }

    auto* codes = new QHBoxLayout;
    for (int i = 0; i < 3; ++i) {
        // The object names count from 1 while the array counts from 0: Kode[0] is "Kode1" and is
        // stored in field Kode1.
        Kode[i] = box(frame, QStringLiteral("Kode%1").arg(i + 1).toUtf8().constData(), 1);
        Kode[i]->setMaximumWidth(30);
        forms::tellAtFirstEdit(Kode[i], session().Db); // stored with the loft's row, by code
        forms::storesInField(Kode[i], session().Db, QStringLiteral("Slag"), QStringLiteral("Kode%1").arg(i + 1));
        codes->addWidget(Kode[i]);
    }
    codes->addStretch();
    // The codes are a layout, not a widget, so add() cannot place them. `row` still holds the
    // first free row here and is not advanced, because nothing follows.
    grid->addWidget(label(frame, nullptr, "Koder:"), row, 0);
    grid->addLayout(codes, row, 1);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(frame);
    layout->addStretch();
}

void LoftGeneralTab::setIdentityEditable(bool editable)
{
    // The casts give the braced list one element type, which the loop needs to mix labels and edit
    // boxes.
    for (QWidget* w : {static_cast<QWidget*>(lblKodenr), static_cast<QWidget*>(Kodenr), static_cast<QWidget*>(lblNavn),
                       static_cast<QWidget*>(Navn)})
        w->setEnabled(editable);
}

} // namespace pv::lofts
