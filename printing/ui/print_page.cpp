/*
 * Holds the print steps common to the form's pages and the builders of their controls. A page
 * usually asks a gate whether the chosen record is still stored, gets an Outcome from a command
 * and hands it to write(), which returns true when the print box may open. write() fills the
 * shared print job and finds widgets through the page's own control(). The builders return widgets
 * that already have a parent and an object name, and the key filters and leave checks are then
 * attached to them.
 */
#include "printing/ui/print_page.h"

#include "core/loft_item.h"
#include "platform/dao/dao_error.h"
#include "platform/dao/recordset.h"
#include "platform/forms/current_record_gate.h"
#include "platform/forms/data_control.h"
#include "platform/forms/leave_check.h"
#include "platform/forms/record_gone.h"
#include "platform/forms/stored_into.h"
#include "platform/interaction/interaction.h"
#include "platform/value/errors.h"
#include "printing/print_form_request.h"
#include "printing/ui/Udskrivbox.h"
#include "printing/ui/request_controls.h"
#include "printing/udskriftsjob.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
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

// Runs a function on the events of one widget; it returns true for an event it takes.
class EventHook : public QObject {
public:
    // The watched widget is the parent, so it deletes the hook with itself and callers need not
    // keep the pointer.
    EventHook(QWidget* watched, std::function<bool(QEvent*)> hook) : QObject(watched), hook_(std::move(hook))
    {
        watched->installEventFilter(this);
    }

protected:
    // True ends the event here, before the widget sees it.
    bool eventFilter(QObject*, QEvent* event) override { return hook_(event); }

private:
    std::function<bool(QEvent*)> hook_;
};

// Judges the text a key press would type. "5" stays, "a" is dropped, and a control character such
// as code 22 is dropped unless `controls` is set. One unwanted character drops the whole key
// press.
bool dropsNonDigit(const QKeyEvent* e, bool controls)
{
    const QString text = e->text();
    // Delete is let through by its key, because the text it may carry (code 127) would fail the
    // test below.
    if (text.isEmpty() || e->key() == Qt::Key_Delete)
        return false;
    // isDigit() also accepts the digits of other scripts, hence the limit to codes below 128.
    for (const QChar c : text)
        if (!((c.isDigit() && c.unicode() < 128) || c == QChar(8) || c == QLatin1Char('\t')
              || c == QLatin1Char('\r') || c == QChar(27) || (controls && c.unicode() < 32)))
            return true;
    return false;
}

} // namespace

PrintPage::PrintPage(PrintFormContext& context, QWidget* parent) : QWidget(parent), context_(context) {}

// Creates `udskriv` and `luk`, so a page can connect its print only after this call. The layout
// has no parent until the page adds it to its own.
QHBoxLayout* PrintPage::buttons(const char* printName, const char* closeName)
{
    udskriv = build::button(this, printName, "&Udskriv");
    luk = build::button(this, closeName, "&Luk");
    connect(luk, &QPushButton::clicked, this, [this] { context_.unload(); });
    // In the same place on every page, so that a click where the button was on the last page
    // still finds it.
    auto* l = new QHBoxLayout;
    l->addStretch();
    l->addWidget(udskriv);
    l->addWidget(luk);
    return l;
}

// The request is applied before the refusal is looked at, so a refused command still leaves in the
// print job whatever its request has set. A true result only means there was no refusal; opening
// the box is left to the caller.
bool PrintPage::write(const form::Outcome& outcome)
{
    form::apply(outcome.request, udskriftsjob(), [this](form::Control c) { return controlParam(control(c)); });
    if (!outcome.refusal)
        return true;
    const form::Refusal& r = *outcome.refusal;
    if (QWidget* focus = r.focus ? control(*r.focus) : nullptr) {
        focus->setFocus();
        // The selection is set after the focus, as gaining the focus can change it. A negative
        // start leaves it alone.
        if (auto* line = qobject_cast<QLineEdit*>(focus); line && r.selectionStart >= 0)
            line->setSelection(r.selectionStart, r.selectionLength);
    }
    if (r.titled)
        showError(r.text);
    else
        msgBox(r.text);
    return false;
}

bool PrintPage::chosenStillStored(forms::DataControl* control)
{
    return forms::currentRecordStored(control, this);
}

bool PrintPage::comboLoftStillStored(QComboBox* combo)
{
    // Only an entry the box listed is a loft chosen; a text typed freely is the command's to judge.
    const QString text = combo->currentText();
    const int entry = combo->findText(text);
    const std::optional<LoftAsRead> loft = loftOfItem(text);
    // Three cases pass: a text that is no entry, an entry that does not read as a loft, and a loft
    // still stored as it was read.
    if (entry < 0 || !loft || dao::recordStillAsRead(context_.db, recordAsRead(*loft)))
        return true;
    combo->removeItem(entry);
    // Removing the current entry makes Qt choose a neighbour, which would print a loft nobody
    // picked. Index -1 and the empty text leave none chosen.
    combo->setCurrentIndex(-1);
    if (combo->isEditable())
        combo->setEditText(QString());
    forms::tellCurrentRecordGone(this);
    return false;
}

void PrintPage::showPrintBox() { Udskrivbox::showModal(context_.prints, context_.form); }

void PrintPage::showPrintFailure(const QString& why, const QString& before)
{
    const QString failure = context_.prints->failureText(why);
    showError(before.isEmpty() ? failure : before + QStringLiteral("\n\n") + failure);
}

// An empty result means there is no usable row, which is different from a row whose field holds no
// value. Database errors other than a deleted record go on to the caller.
std::optional<Variant> currentValue(forms::DataControl* control, const QString& field)
{
    if (!control->hasCurrentRow())
        return std::nullopt;
    try {
        return control->recordset().value(field);
    } catch (const dao::DaoError& e) {
        if (e.number() != dao::jet::RecordDeleted)
            throw;
        return std::nullopt;
    }
}

// The program's own errors carry their text as a QString; for others what() is read as UTF-8.
QString errorText(const std::exception& e)
{
    if (const auto* r = dynamic_cast<const RuntimeError*>(&e))
        return r->text();
    return QString::fromUtf8(e.what());
}

namespace build {

QString u(const char* s) { return QString::fromUtf8(s); }

// Gives back the widget in its own type, so a builder can create and name it in one expression.
template <typename T>
T* named(T* w, const char* name)
{
    w->setObjectName(u(name));
    return w;
}

QCheckBox* check(QWidget* p, const char* name, const char* caption, bool checked)
{
    auto* c = named(new QCheckBox(u(caption), p), name);
    c->setChecked(checked);
    return c;
}

QRadioButton* option(QWidget* p, const char* name, const char* caption, bool chosen)
{
    auto* o = named(new QRadioButton(u(caption), p), name);
    o->setChecked(chosen);
    return o;
}

QPushButton* button(QWidget* p, const char* name, const char* caption)
{
    auto* b = named(new QPushButton(u(caption), p), name);
    // In a dialog an auto-default button can be pressed by Enter from another control; this
    // prevents an unintended print or close.
    b->setAutoDefault(false);
    return b;
}

QComboBox* combo(QWidget* p, const char* name, const QStringList& items, bool editable)
{
    auto* c = named(new QComboBox(p), name);
    c->setEditable(editable);
    c->addItems(items);
    // Qt makes the first entry current when entries go into an empty combo, so the choice is
    // cleared after addItems().
    c->setCurrentIndex(-1);
    if (editable) {
        c->setEditText(QString());
        forms::storesNoText(c->lineEdit()); // a print's choice, stored in no field
    }
    return c;
}

QLineEdit* box(QWidget* p, const char* name, const QString& text)
{
    auto* b = named(new QLineEdit(text, p), name);
    forms::storesNoText(b); // a print's choice, stored in no field
    return b;
}

QLabel* label(QWidget* p, const char* name, const char* caption) { return named(new QLabel(u(caption), p), name); }

QGroupBox* frame(QWidget* p, const char* name, const char* caption, std::initializer_list<QWidget*> items)
{
    auto* g = named(new QGroupBox(u(caption), p), name);
    auto* l = new QVBoxLayout(g);
    for (QWidget* w : items)
        l->addWidget(w);
    return g;
}

QHBoxLayout* row(std::initializer_list<QWidget*> widgets)
{
    auto* l = new QHBoxLayout;
    for (QWidget* w : widgets)
        l->addWidget(w);
    l->addStretch();
    return l;
}

QStringList weeks()
{
    // Up to 53, because some years have a week 53.
    QStringList w;
    for (int i = 1; i <= 53; ++i)
        w << QString::number(i);
    return w;
}

QStringList registries() { return {QStringLiteral("QVN"), QStringLiteral("Sektion"), QStringLiteral("Privat")}; }

// A width of 0 hides the column while keeping it in the list, as raceGrid() does with
// RecordCounter.
forms::GridColumn column(const char* caption, const char* field, int width, const char* format)
{
    forms::GridColumn c;
    c.caption = u(caption);
    c.field = u(field);
    c.width = width;
    c.format = u(format);
    c.visible = width > 0;
    return c;
}

forms::DataGrid* grid(QWidget* p, const char* name, forms::DataControl* data, const QList<forms::GridColumn>& columns)
{
    auto* g = named(new forms::DataGrid(p), name);
    g->setDataSource(data);
    g->setColumns(columns);
    g->setAllowUpdate(false);
    return g;
}

forms::DataGrid* raceGrid(QWidget* p, const char* name, forms::DataControl* races)
{
    return grid(p, name, races,
                {column("Nr", "RecordCounter", 0), column("Uge", "Uge", 40), column("Farvekode", "Farvekode", 70),
                 column("Regi", "Regi", 60), column("Station", "Station", 50), column("Navn", "Navn", 120),
                 column("Slipdato", "SlipDato", 80, "dd-mm-yyyy"), column("Sliptid", "Sliptid", 60, "hh:nn")});
}

void digitsOnly(QLineEdit* box, bool controls)
{
    new EventHook(box, [controls](QEvent* e) {
        return e->type() == QEvent::KeyPress && dropsNonDigit(static_cast<QKeyEvent*>(e), controls);
    });
}

void onFocusOut(QWidget* w, std::function<void()> left)
{
    // The shared leave check decides what is a leave (a look into a menu is none); it never refuses.
    forms::SetLeaveCheck(w, [left = std::move(left)]() -> std::optional<Message> {
        // `left` only acts on the leave. The empty result afterwards is what lets the focus go.
        left();
        return std::nullopt;
    });
}

// The entries are gathered at each leave and not once here, because the loft combos are created
// empty and get their lofts later.
void completesLoftNumber(QComboBox* combo)
{
    onFocusOut(combo, [combo] {
        QStringList entries;
        for (int i = 0; i < combo->count(); ++i)
            entries << combo->itemText(i);
        const QString completed = completeLoftText(combo->currentText(), entries);
        // The text is set only when it changed, so an ordinary leave causes no text change
        // signals.
        if (completed != combo->currentText())
            combo->setEditText(completed);
    });
}

// `valid` gets the text as it stands, an empty one too, and so decides whether an empty box may be
// left.
void numberCheck(QLineEdit* box, std::function<bool(const QString&)> valid, QWidget* close)
{
    forms::SetLeaveCheck(
        box,
        [box, valid = std::move(valid)]() -> std::optional<Message> {
            if (valid(box->text()))
                return std::nullopt;
            return Message{u("Ugyldig talværdi."), QStringLiteral("Fejl"), Buttons::OkOnly, Icon::Exclamation, 1};
        },
        {close});
}

} // namespace build

} // namespace pv::printing
