/*
 * Answers where a box's value goes: the file that stores it and the text field that bounds its
 * length. Two tables keyed by the box hold functions, not results, so each question runs the
 * lookup again and gets the state of that moment. Entries go when their box is destroyed. A hidden
 * box names the box it is shown in through a small child object, and the first-word rule joins
 * both parts: the shown box asks for the hidden box's field whenever its text is validated.
 */
#include "platform/forms/stored_into.h"

#include "platform/dao/database.h"
#include "platform/dao/tabledef.h"
#include "platform/value/errors.h"

#include <QComboBox>
#include <QHash>
#include <QLineEdit>
#include <QPointer>
#include <QValidator>
#include <QWidget>

#include <algorithm>

namespace pv::forms {

namespace {

// Kept as a child of the hidden box, so it goes with it; found by its name.
const QString kShownIn = QStringLiteral("pvRefusalShownIn");
class ShownIn : public QObject {
public:
    ShownIn(QWidget* hidden, QWidget* shown) : QObject(hidden), shown(shown) { setObjectName(kShownIn); }
    QPointer<QWidget> shown;
};

QHash<const QObject*, StoredFile>& files()
{
    static QHash<const QObject*, StoredFile> byBox;
    return byBox;
}
QHash<const QObject*, TextFieldLookup>& fields()
{
    static QHash<const QObject*, TextFieldLookup> byBox;
    return byBox;
}

void registerField(QLineEdit* box, TextFieldLookup field)
{
    // Connected only with a box's first entry: a later registration replaces the value, and would
    // otherwise add another connection each time. The box is captured as a bare key, because it is
    // already partly destroyed when the signal comes.
    if (!fields().contains(box))
        QObject::connect(box, &QObject::destroyed, [key = static_cast<const QObject*>(box)] { fields().remove(key); });
    fields().insert(box, std::move(field));
}

// Holds the first word of a box's text to its field's size. What goes past it is what was typed
// or pasted last, just before the cursor, and is cut there, as a box's own limit cuts a paste.
class FirstWordLimit : public QValidator {
public:
    FirstWordLimit(QLineEdit* hidden, QObject* parent) : QValidator(parent), hidden_(hidden) {}

    // Refuses nothing: the text is shortened in place and called acceptable, so the line edit
    // takes the cut text instead of dropping the whole edit.
    State validate(QString& input, int& pos) const override
    {
        const std::optional<TextField> field = hidden_ ? textFieldOf(hidden_) : std::nullopt;
        const qsizetype blank = input.indexOf(QLatin1Char(' '));
        const qsizetype end = blank < 0 ? input.size() : blank;
        // With a size of 3, a 4 typed to make "1234 Name" gives end 4 and excess 1; the cursor at
        // 4 puts the cut at 3, leaving "123 Name" with the cursor at 3.
        const qsizetype excess = field && field->size > 0 ? end - field->size : 0;
        if (excess <= 0)
            return Acceptable;
        // A cursor past the word, or with fewer characters before it than the excess, cannot mark
        // the surplus, so the word's tail is cut.
        const qsizetype from = pos >= excess && pos <= end ? pos - excess : end - excess;
        input.remove(from, excess);
        if (pos > from)
            pos = int(std::max<qsizetype>(from, pos - excess));
        return Acceptable;
    }

private:
    QPointer<QLineEdit> hidden_;
};
} // namespace

void storesInto(QWidget* box, StoredFile file)
{
    if (!box)
        return;
    if (!files().contains(box))
        QObject::connect(box, &QObject::destroyed, [key = static_cast<const QObject*>(box)] { files().remove(key); });
    files().insert(box, std::move(file));
}

void storesInto(QWidget* box, const dao::Database& file)
{
    storesInto(box, [&file] { return &file; });
}

const dao::Database* fileStoredInto(const QObject* box)
{
    const auto it = files().constFind(box);
    return it != files().constEnd() && *it ? (*it)() : nullptr;
}

void storesInField(QLineEdit* box, const dao::Database& file, const QString& table, const QString& field)
{
    if (!box)
        return;
    // Size 0 sets no limit, and stays for a field that is not text or whose lookup throws.
    TextField stored{table + QLatin1Char('.') + field, 0};
    try {
        const dao::Field f = file.tableDef(table).field(field);
        if (f.type() == dao::FieldType::Text)
            stored.size = f.size();
    } catch (const RuntimeError&) {
        // A field the file lacks takes what its save refuses; the save says why.
    }
    // Only lowers the limit: a box set to 10 keeps 10 for a field of 20.
    if (stored.size > 0 && stored.size < box->maxLength())
        box->setMaxLength(stored.size);
    registerField(box, [stored] { return stored; });
}

void storesInField(QLineEdit* box, TextFieldLookup field)
{
    if (box)
        registerField(box, std::move(field));
}

void storesNoText(QLineEdit* box)
{
    if (box)
        registerField(box, [] { return TextField{}; });
}

void storesFirstWordThrough(QWidget* shown, QLineEdit* hidden)
{
    auto* combo = qobject_cast<QComboBox*>(shown);
    QLineEdit* box = combo ? combo->lineEdit() : qobject_cast<QLineEdit*>(shown);
    if (!box || !hidden)
        return;
    refusalShownIn(hidden, shown);
    registerField(box, [hidden = QPointer<QLineEdit>(hidden)]() -> std::optional<TextField> {
        return hidden ? textFieldOf(hidden) : std::nullopt;
    });
    box->setValidator(new FirstWordLimit(hidden, box));
}

std::optional<TextField> textFieldOf(const QLineEdit* box)
{
    const auto it = fields().constFind(box);
    if (it == fields().constEnd())
        return std::nullopt;
    // A registered box whose lookup finds nothing answers with size 0, which keeps it distinct
    // from a box never registered.
    return (*it)().value_or(TextField{});
}

bool nothingCanBeStoredFrom(const QObject* box)
{
    const dao::Database* file = fileStoredInto(box);
    return file && file->nothingCanBeStored();
}

void refusalShownIn(QWidget* hidden, QWidget* shown)
{
    if (hidden && shown)
        new ShownIn(hidden, shown);
}

QWidget* refusalPlaceOf(QWidget* box)
{
    if (!box)
        return nullptr;
    // If the shown box is gone, its pointer is null and the hidden box itself is the answer.
    if (QObject* found = box->findChild<QObject*>(kShownIn, Qt::FindDirectChildrenOnly))
        if (auto* link = static_cast<ShownIn*>(found); link->shown)
            return link->shown;
    return box;
}

} // namespace pv::forms
