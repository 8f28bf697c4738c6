/*
 * Keeps, as a direct child of a window, the record that window stands for, and remembers when it
 * was found gone. Lookups go by type among direct children, climbing the parents from an inner
 * object; gone_ turns true on a failed look, and only set() turns it back.
 */
#include "platform/forms/own_record.h"

#include "platform/value/errors.h"

namespace pv::forms {

OwnRecord::OwnRecord(QWidget* window, const dao::Database& db, dao::OwnRecord record)
    : QObject(window), db_(db), record_(std::move(record))
{
    setObjectName(QStringLiteral("ownRecord"));
}

OwnRecord* OwnRecord::set(QWidget* window, const dao::Database& db, dao::OwnRecord record)
{
    // A second call refills the existing object, so pointers to it stay valid.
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
    // Once gone_ is set the file is not asked, so a record stored again later still counts as
    // gone.
    if (!gone_ && !record_.stored(db))
        gone_ = true;
    return !gone_;
}

bool ownRecordGone(const QObject* inside)
{
    const OwnRecord* own = OwnRecord::of(inside);
    return own && own->gone();
}

bool recordOfWindowGone(QWidget* window, QWidget* leftForClose)
{
    OwnRecord* own = window ? window->findChild<OwnRecord*>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
    if (!own)
        return false;
    try {
        if (own->stillStored())
            return false;
    } catch (const RuntimeError&) {
        return false; // a record that cannot be read may still be there: the window's checks stand
    }
    // A call without a widget keeps the one noted earlier.
    if (leftForClose)
        own->setLeftForClose(leftForClose);
    return true;
}

} // namespace pv::forms
