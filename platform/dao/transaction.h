#pragma once

// One transaction for the length of a scope: the changes of one operation are written together or
// not at all.
//
//     dao::Transaction tx(db);
//     ...work that may throw...
//     tx.commit();
//
// Leaving the scope without commit() rolls the work back. Transactions nest: one begun inside
// another (scoped or begun by hand) is part of it, and the outer rollback undoes it as well. The
// rollback on scope exit never throws, so the error that ended the scope is the one the caller
// sees. transact(db, work) runs a callable the same way and returns what it returns.

#include "platform/dao/database.h"

#include <type_traits>
#include <utility>

namespace pv::dao {

class Transaction {
public:
    explicit Transaction(Database& db);
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

    // Writes the work; 3034 when this transaction has already ended.
    void commit();
    // Undoes the work now, raising what the engine raises.
    void rollback();

private:
    Database db_;
    int level_ = 0; // the database's transaction level this one opened
    bool open_ = false;
};

template <typename Work>
decltype(auto) transact(Database& db, Work&& work)
{
    Transaction tx(db);
    if constexpr (std::is_void_v<std::invoke_result_t<Work&>>) {
        work();
        tx.commit();
    } else {
        auto result = work();
        tx.commit();
        return result;
    }
}

} // namespace pv::dao
