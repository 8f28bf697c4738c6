#include "platform/forms/read_only_refusal.h"

#include "platform/dao/dao_error.h"
#include "platform/dao/damaged_file.h"
#include "platform/dao/database.h"
#include "platform/forms/modal_wait.h"
#include "platform/forms/own_record.h"
#include "platform/forms/stored_into.h"
#include "platform/forms/window_focus.h"
#include "platform/interaction/interaction.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QVariant>
#include <QWidget>

#include <stdexcept>

namespace pv::forms {

namespace {
// What a form has told, kept on the form itself (and gone with it).
constexpr char kRefusalTold[] = "pv_readOnlyRefusalTold";
constexpr char kDamageTold[] = "pv_damagedReadTold";
constexpr char kOwnRecordGoneTold[] = "pv_ownRecordGoneTold";

// Whether the form of `window` told the refusal `told` before; marks it as told now.
bool toldBefore(QWidget* window, const char* told)
{
    QWidget* top = formOf(window);
    if (!top)
        return false;
    if (top->property(told).toBool())
        return true;
    top->setProperty(told, true);
    return false;
}
} // namespace

namespace {
void tellAfterTheEvent(QWidget* window, const QString& text);
} // namespace

bool tellReadOnlyRefusal(QWidget* window, const RuntimeError& e)
{
    if (dao::isOwnRecordGone(e)) {
        // Once for the window that stands for the record (a dialog of its own tells for it), when
        // the press or key that met it is done: a message in the middle of a press on "Luk" would
        // take its release, and the close the person asked for with it.
        const OwnRecord* own = OwnRecord::of(window);
        QWidget* form = own ? own->window() : window;
        if (!toldBefore(form, kOwnRecordGoneTold))
            tellAfterTheEvent(form, e.text());
        return true;
    }
    if (!dao::isReadOnlyRefusal(e))
        return false;
    if (!toldBefore(window, kRefusalTold))
        showError(e.text());
    return true;
}

bool storeOrTellRefusal(QWidget* window, const std::function<void()>& store)
{
    try {
        store();
    } catch (const RuntimeError& e) {
        if (tellReadOnlyRefusal(window, e))
            return true;
        showError(e.text());
        return false;
    }
    return true;
}

bool tellNothingCanBeStored(QWidget* window, const dao::Database& db)
{
    if (!db.nothingCanBeStored())
        return false;
    tellReadOnlyRefusal(window, db.writeRefusal());
    return true;
}

bool tellNothingCanBeStoredFrom(QWidget* box)
{
    const dao::Database* file = fileStoredInto(box);
    return file && tellNothingCanBeStored(box, *file);
}

void tellAtFirstEdit(QWidget* box, const dao::Database& db)
{
    storesInto(box, db);
    const auto tell = [box] {
        // An editable list chooses the item its text names as it loses the keyboard, also to a
        // message that takes the activation: told once that message is answered, not beneath it.
        if (modalWindowAbove(box))
            afterModalWindowsAbove(box, [box] { tellNothingCanBeStoredFrom(box); });
        else
            tellNothingCanBeStoredFrom(box);
    };
    if (auto* edit = qobject_cast<QLineEdit*>(box)) {
        QObject::connect(edit, &QLineEdit::textEdited, box, tell);
    } else if (auto* check = qobject_cast<QCheckBox*>(box)) {
        QObject::connect(check, &QCheckBox::clicked, box, tell);
    } else if (auto* combo = qobject_cast<QComboBox*>(box)) {
        QObject::connect(combo, &QComboBox::activated, box, tell);
        if (QLineEdit* edit = combo->lineEdit())
            QObject::connect(edit, &QLineEdit::textEdited, box, tell);
    }
}

void tellAtFirstEditWithin(QWidget* part, const dao::Database& db)
{
    storesInto(part, db); // the page as a whole, for its window's save
    for (QWidget* box : part->findChildren<QWidget*>()) {
        if (qobject_cast<QLineEdit*>(box) && qobject_cast<QComboBox*>(box->parentWidget()))
            continue; // told through its list
        if (qobject_cast<QLineEdit*>(box) || qobject_cast<QCheckBox*>(box) || qobject_cast<QComboBox*>(box))
            tellAtFirstEdit(box, db);
    }
}

namespace {
// Not inside the event that met it (a paint, a half-handled click), nor beneath a message that is
// up over the window that read: once it is done and answered. A dialog that read tells it over
// itself. Told also when the window went in the meantime: it is the file's message.
void tellAfterTheEvent(QWidget* window, const QString& text)
{
    afterModalWindowsAboveKept(window, [text] {
        try {
            showError(text);
        } catch (const std::logic_error&) {
            // No interaction service any more: the program is ending, and nothing is left to read.
        }
    });
}
} // namespace

namespace {
// What cannot be read of the damaged file, and so which lists stay empty.
QString unreadableText(const QStringList& tables)
{
    if (tables.isEmpty())
        return QString::fromUtf8("En del af databasen kan ikke læses, og vinduets lister derfra forbliver tomme.");
    QString names = tables.last();
    if (tables.size() > 1)
        names = tables.first(tables.size() - 1).join(QStringLiteral(", ")) + QStringLiteral(" og ") + names;
    return QString::fromUtf8(tables.size() == 1
                                 ? "Tabellen %1 kan ikke læses, og vinduets lister over dens rækker forbliver tomme."
                                 : "Tabellerne %1 kan ikke læses, og vinduets lister over deres rækker forbliver tomme.")
        .arg(names);
}

// The engine's line, what cannot be read, then why the file is read-only and what to do.
QString damagedReadText(const RuntimeError& e)
{
    const QString gap = QStringLiteral("\r\n\r\n");
    const QString text = e.text();
    const QString missing = unreadableText(dao::unreadableTablesOfOpenFiles());
    const qsizetype at = text.indexOf(gap);
    return at < 0 ? text + gap + missing : text.left(at) + gap + missing + text.mid(at);
}
} // namespace

bool tellDamagedRead(QWidget* window, const RuntimeError& e)
{
    if (!dao::isDamagedRead(e))
        return false;
    if (!toldBefore(window, kDamageTold))
        tellAfterTheEvent(window, damagedReadText(e));
    return true;
}

} // namespace pv::forms
