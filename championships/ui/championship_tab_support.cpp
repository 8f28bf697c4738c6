/*
 * Ties the championship boxes to their database fields and holds small helpers for key filters and
 * error boxes. checkNumbers builds on storedIn, so a number box needs only the one call.
 */
#include "championships/ui/championship_tab_support.h"

#include "core/session.h"
#include "platform/dao/tabledef.h"
#include "platform/forms/leave_check.h"
#include "platform/forms/stored_into.h"
#include "platform/interaction/interaction.h"

#include <QKeyEvent>

namespace pv::champs {

void storedIn(QLineEdit* box, const char* table, const QString& field)
{
    forms::storesInField(box, session().Db, QString::fromUtf8(table), field);
}

void checkNumbers(QLineEdit* box, const char* table, const QString& field)
{
    storedIn(box, table, field);
    // The field's type is looked up inside the callback, not while the box is set up. `table` is
    // captured as a bare pointer, so it must outlive the box, as a string literal does.
    forms::SetNumberCheck(box, [table, field]() -> std::optional<dao::FieldType> {
        try {
            return session().Db.tableDef(QString::fromUtf8(table)).field(field).type();
        } catch (const RuntimeError&) {
            // A field the file lacks has nothing to check; its save says why.
            return std::nullopt;
        }
    });
}

const QKeyEvent* filteredKey(const QEvent* event)
{
    if (event->type() != QEvent::KeyPress)
        return nullptr;
    const auto* key = static_cast<const QKeyEvent*>(event);
    const int code = key->key();
    // Backtab is the key code Qt reports for Shift+Tab.
    if (code == Qt::Key_Return || code == Qt::Key_Enter || code == Qt::Key_Tab || code == Qt::Key_Backtab)
        return nullptr;
    return key;
}

void showFejl(const QString& text)
{
    msgBox(text, Buttons::OkOnly, Icon::Exclamation, QStringLiteral("Fejl"));
}

} // namespace pv::champs
