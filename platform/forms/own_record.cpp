#include "platform/forms/own_record.h"

#include "platform/dao/dao_error.h"
#include "platform/forms/data_control.h"
#include "platform/forms/data_grid.h"
#include "platform/forms/read_only_refusal.h"
#include "platform/forms/stored_into.h"
#include "platform/forms/write_refusal.h"
#include "platform/value/errors.h"

#include <QLineEdit>
#include <QWidget>

#include <algorithm>

namespace pv::forms {

OwnRecord::OwnRecord(QWidget* window, const dao::Database& db, dao::OwnRecord record)
    : QObject(window), db_(db), record_(std::move(record))
{
    setObjectName(QStringLiteral("ownRecord"));
}

OwnRecord* OwnRecord::set(QWidget* window, const dao::Database& db, dao::OwnRecord record)
{
    if (OwnRecord* own = window->findChild<OwnRecord*>(QString(), Qt::FindDirectChildrenOnly)) {
        own->db_ = db;
        own->record_ = std::move(record);
        own->gone_ = false;
        return own;
    }
    return new OwnRecord(window, db, std::move(record));
}

OwnRecord* OwnRecord::of(const QObject* inside)
{
    for (const QObject* o = inside; o; o = o->parent()) {
        if (auto* own = o->findChild<OwnRecord*>(QString(), Qt::FindDirectChildrenOnly))
            return own;
    }
    return nullptr;
}

QWidget* OwnRecord::window() const
{
    return static_cast<QWidget*>(parent());
}

bool OwnRecord::stillStored(dao::Database& db)
{
    if (!gone_ && !record_.stored(db))
        gone_ = true;
    return !gone_;
}

bool ownRecordGone(const QObject* inside)
{
    const OwnRecord* own = OwnRecord::of(inside);
    return own && own->gone();
}

bool recordOfWindowGone(QWidget* window)
{
    OwnRecord* own = window ? window->findChild<OwnRecord*>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
    if (!own)
        return false;
    try {
        return !own->stillStored();
    } catch (const RuntimeError&) {
        return false; // a record that cannot be read may still be there: the window's checks stand
    }
}

namespace {

// What is typed in `window` beyond its data controls' pending rows: a grid's open cell, and
// `leftBox` where the window's code stores it (a box bound to a data control is named with it).
QStringList typedBeyondTheRows(QWidget* window, QWidget* leftBox)
{
    QStringList typed;
    for (const DataGrid* grid : window->findChildren<DataGrid*>()) {
        if (!grid->holdsTyping() || grid->col() < 0 || grid->col() >= grid->columnCount())
            continue;
        const GridColumn& column = grid->column(grid->col());
        typed << QStringLiteral("%1 \"%2\"").arg(column.caption.isEmpty() ? column.field : column.caption, grid->text());
    }
    const auto* box = qobject_cast<const QLineEdit*>(leftBox);
    if (!box || !box->isModified() || !fileStoredInto(box))
        return typed;
    const QList<DataControl*> controls = window->findChildren<DataControl*>();
    if (std::none_of(controls.begin(), controls.end(), [box](const DataControl* c) { return c->bindingOf(box); }))
        typed << QStringLiteral("%1 \"%2\"").arg(captionOf(box), box->text());
    return typed;
}

} // namespace

bool closesForGoneRecord(QWidget* window, QWidget* leftBox)
{
    if (!recordOfWindowGone(window))
        return false;
    QStringList lost = typedBeyondTheRows(window, leftBox);
    if (const QString rows = dropWindowEdits(window); !rows.isEmpty())
        lost << rows;
    if (!lost.isEmpty())
        (void)tellReadOnlyRefusal(window, dao::DaoError::ownRecordGone(lost.join(QStringLiteral(", "))));
    return true;
}

} // namespace pv::forms
