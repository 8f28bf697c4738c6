#include "platform/dao/transaction.h"

namespace pv::dao {

Transaction::Transaction(Database& db) : db_(db)
{
    db_.beginTrans();
    level_ = db_.transactionLevel();
    open_ = true;
}

Transaction::~Transaction()
{
    if (!open_)
        return;
    try {
        // Inner transactions left open by hand go with this one.
        while (db_.isOpen() && db_.transactionLevel() >= level_)
            db_.rollback();
    } catch (...) {
        // The error that left the scope is the one to report, not a failing rollback.
    }
}

void Transaction::commit()
{
    if (!open_)
        throw DaoError::of(jet::NoTransaction);
    db_.commitTrans();
    open_ = false;
}

void Transaction::rollback()
{
    if (!open_)
        throw DaoError::of(jet::NoTransaction);
    open_ = false;
    while (db_.isOpen() && db_.transactionLevel() >= level_)
        db_.rollback();
}

} // namespace pv::dao
