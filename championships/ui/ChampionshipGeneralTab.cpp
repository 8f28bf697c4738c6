/*
 * Builds the general part of the championship dialog and moves its values to and from a
 * ChampionshipEdits. The check boxes and criteria boxes are listed with their row fields in
 * checks_ and boxes_, which show() and read() walk, while code, title and type are handled by
 * name. Each change of type passes through typeRule(), which settles on a normalised type before
 * it emits typeChanged. Keys for the type and Køn boxes go through eventFilter() first.
 */
#include "championships/ui/ChampionshipGeneralTab.h"

#include "championships/championship_data.h"
#include "championships/championship_rules.h"
#include "championships/ui/championship_tab_support.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace pv::champs {

namespace {

QString u(const char* s)
{
    return QString::fromUtf8(s);
}

} // namespace

ChampionshipGeneralTab::ChampionshipGeneralTab()
{
    auto* frame = new QGroupBox(u("Mesterskab "), this);
    auto* top = new QGridLayout(frame);
    Text1 = named(new QLineEdit(frame), "Text1");
    Text2 = named(new QLineEdit(frame), "Text2");
    storedIn(Text1, "Mesterskaber", u("Kode"));
    storedIn(Text2, "Mesterskaber", u("Tittel"));
    Mesterskabstype = named(new QComboBox(frame), "Mesterskabstype");
    Mesterskabstype->addItems(championshipTypes());
    Mesterskabstype->installEventFilter(this);
    top->addWidget(new QLabel(u("Kode :"), frame), 0, 0);
    top->addWidget(Text1, 0, 1);
    top->addWidget(new QLabel(u("Titel :"), frame), 1, 0);
    top->addWidget(Text2, 1, 1);
    top->addWidget(new QLabel(u("Type"), frame), 2, 0);
    top->addWidget(Mesterskabstype, 2, 1);
    for (QLineEdit* box : {Text1, Text2})
        connect(box, &QLineEdit::editingFinished, this, &ChampionshipGeneralTab::captionEdited);
    // Connected after addItems(), because filling an empty combo box selects its first item and
    // would otherwise run the rule during construction.
    connect(Mesterskabstype, &QComboBox::currentTextChanged, this, &ChampionshipGeneralTab::typeRule);

    auto* criteria = new QGroupBox(u("Deltager kriterier "), this);
    auto* grid = new QGridLayout(criteria);
    // Made in the order they are shown and Tab takes them, the loft classes first (Check5 is on
    // the counting tab).
    const QStringList& fields = checkFields();
    // The last argument is the position in checkFields(). The calls use 0, 5, 6, 1, 2 and 3;
    // position 4 is Check5 on the counting tab.
    auto check = [&](const char* name, const char* caption, int field) {
        auto* box = named(new QCheckBox(u(caption), criteria), name);
        checks_.append({fields[field], box});
        return box;
    };
    Check1 = check("Check1", "Kun juniorer:", 0);
    Check6 = check("Check6", "Kun pensionister:", 5);
    Check7 = check("Check7", "Kun begyndere:", 6);
    Check2 = check("Check2", "Kun sportsduer:", 1);
    Check3 = check("Check3", "Udelad sportsduer:", 2);
    Check4 = check("Check4", "Kun DM-duer:", 3);
    for (QCheckBox* box : {Check1, Check2, Check3, Check4}) // these move on after a click
        connect(box, &QCheckBox::clicked, this, [this] { focusNextChild(); });
    int row = 0;
    for (QCheckBox* box : {Check1, Check6, Check7, Check2, Check3, Check4})
        grid->addWidget(box, row++, 0, 1, 2);

    // A maxLength or moveOnAt of 0 switches that feature off. The row counter continues from the
    // check boxes above, so the order of the calls sets the order on screen.
    auto box = [&](const char* field, const char* name, const char* label, int maxLength, int moveOnAt) {
        auto* b = named(new QLineEdit(criteria), name);
        if (maxLength > 0)
            b->setMaxLength(maxLength);
        storedIn(b, "Mesterskaber", u(field));
        boxes_.append({u(field), b});
        grid->addWidget(new QLabel(u(label), criteria), row, 0);
        grid->addWidget(b, row++, 1);
        if (moveOnAt > 0)
            connect(b, &QLineEdit::textEdited, this, [this, b, moveOnAt](const QString& text) {
                if (text.size() == moveOnAt && b->hasFocus())
                    focusNextChild();
            });
        return b;
    };
    Foreningsmarkering = box("Foreningsmarkering", "Foreningsmarkering", "Foreningsmarkeringer:", 3, 0);
    Foreningsmarkering1 = box("Foreningsmarkering1", "Foreningsmarkering1", "Kun foreningsmarkering:", 1, 1);
    Kode0 = box("Kun_kode1", "Kode0", "Kun kode1    =", 1, 1);
    Kode1 = box("Kun_kode2", "Kode1", "Kun kode2    =", 1, 1);
    Kode2 = box("Kun_kode3", "Kode2", "Kun kode3    =", 1, 1);
    Kun_aargang = box("Kun årgang", "Kun_årgang", "Kun årgang ... indgår", 2, 2);
    Ekskl_Aargang = box("Ekskl_Årgang", "Ekskl_Årgang", "Årgang ... indgår IKKE", 2, 2);
    // Does not move on by itself; its letters are put in by eventFilter(), within the limit of one
    // character.
    Koen = box("Køn", "Køn", "Kun køn ... indgår", 1, 0);
    Koen->installEventFilter(this);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(frame);
    layout->addWidget(criteria);
    layout->addStretch();
}

void ChampionshipGeneralTab::show(const ChampionshipEdits& row)
{
    Text1->setText(row.kode);
    Text2->setText(row.tittel);
    Mesterskabstype->setCurrentText(row.type);
    // Called directly because the combo box sends no signal when the row has the type already
    // shown. When the type does change, typeChanged is emitted more than once, so its receivers
    // must bear repeats.
    typeRule();
    for (const auto& [field, box] : checks_)
        box->setChecked(row.checks.value(field));
    for (const auto& [field, box] : boxes_)
        box->setText(row.texts.value(field));
}

void ChampionshipGeneralTab::read(ChampionshipEdits& edits) const
{
    edits.kode = Text1->text();
    edits.tittel = Text2->text();
    edits.type = Mesterskabstype->currentText();
    for (const auto& [field, box] : checks_)
        edits.checks.insert(field, box->isChecked());
    for (const auto& [field, box] : boxes_)
        edits.texts.insert(field, box->text());
}

void ChampionshipGeneralTab::typeRule()
{
    const QString text = Mesterskabstype->currentText();
    const QString type = normalisedType(text);
    if (type != text) {
        // The normalised type has to be one of the box's items: otherwise setCurrentText() changes
        // nothing and typeChanged is not emitted.
        Mesterskabstype->setCurrentText(type); // runs this rule again
        // The nested run has already emitted the final type; going on would emit it a second time.
        return;
    }
    emit typeChanged(type);
}

// Returning true swallows the key and false lets the box handle it. Events for which filteredKey()
// gives no key are passed on.
bool ChampionshipGeneralTab::eventFilter(QObject* watched, QEvent* event)
{
    const QKeyEvent* key = filteredKey(event);
    if (!key)
        return false;
    const int code = key->key();
    const QString text = key->text();
    const QChar c = text.isEmpty() ? QChar() : text.at(0);
    if (watched == Mesterskabstype) {
        // The type box takes no typed text; a few letters choose a type.
        if (text.isEmpty() && code != Qt::Key_Backspace)
            return false; // arrows and the drop-down still work
        // Backspace is handed over as character 8 whatever text the event carries. A key that
        // chooses no type is swallowed too, which keeps the combo box's own search by letter from
        // running.
        if (const auto type = typeForKey(code == Qt::Key_Backspace ? QChar(8) : c))
            Mesterskabstype->setCurrentText(*type);
        return true;
    }
    if (watched == Koen) {
        // Backspace and keys without text, such as the arrows, stay with the box so that it can
        // still be edited.
        if (text.isEmpty() || code == Qt::Key_Backspace)
            return false;
        // Only a character sexKey() accepts is inserted, in the form it returns; others are
        // dropped. insert() replaces selected text, so a filled box takes a new letter when its
        // old one is selected.
        if (const auto upper = sexKey(c))
            Koen->insert(QString(*upper));
        return true;
    }
    return false;
}

} // namespace pv::champs
