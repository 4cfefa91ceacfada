#pragma once

#include "platform/db/Db.h"

namespace platform::db {

// One consistent state of the database for all the statements of a reader, without a write lock:
// on SQLite BEGIN DEFERRED; on PostgreSQL a READ ONLY, REPEATABLE READ transaction, which also
// refuses writes (SQLite's query_only would do the same, but setting it throws away every prepared
// statement of the connection, the whole point of a reader's statements). Inside a transaction
// already open on the connection it joins that one, and its end, committed or not, leaves that one
// as it was: a read that gives up changes nothing. Ends (rolls back) unless commit() succeeded.
class ReadTransaction {
public:
    explicit ReadTransaction(Db &db);
    ~ReadTransaction();
    ReadTransaction(const ReadTransaction &) = delete;
    ReadTransaction &operator=(const ReadTransaction &) = delete;

    Status commit();
    void rollback();
    const Status &begun() const { return m_begun; }
    // False when it joined a transaction that was open before it.
    bool ownsTransaction() const { return m_own; }

private:
    Status end(bool commit);

    Db *m_db;
    bool m_own = false;
    bool m_open = false;
    Status m_begun;
};

// Runs read() (returning a Result) inside one ReadTransaction. A failure of read() ends the
// transaction and is returned as it is.
template <typename F> auto inReadTransaction(Db &db, F &&read) -> decltype(read())
{
    ReadTransaction tx(db);
    if (!tx.begun())
        return tx.begun().error();
    auto r = read();
    if (!r)
        return r;
    if (auto s = tx.commit(); !s)
        return s.error();
    return r;
}

} // namespace platform::db
