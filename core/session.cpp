/*
 * Holds the single Session of the process behind a pointer and opens and closes its database
 * objects. The recordsets are opened on s.Db, so the database comes first, and
 * closeSessionDatabase() closes them before it.
 */
#include "core/session.h"

#include "platform/value/errors.h"

#include <functional>

namespace pv {

namespace {
Session*& current()
{
    static Session* s = new Session;
    return s;
}
} // namespace

Session& session()
{
    return *current();
}

void resetSession()
{
    closeSessionDatabase(*current());
    // References obtained from session() earlier are invalid from here on.
    delete current();
    current() = new Session;
}

void openSharedRecordsets(Session& s, const std::function<void()>& progress)
{
    const std::pair<dao::Recordset Session::*, const char*> sources[] = {
        {&Session::RsKapflyvninger, kSqlRsKapflyvninger},
        {&Session::RsDeltagere, kSqlRsDeltagere},
        {&Session::RsUroplysninger, kSqlRsUroplysninger},
        {&Session::RsMesterskabsdeltagere, kSqlRsMesterskabsdeltagere},
        {&Session::RsSlag, kSqlRsSlag},
        {&Session::RsMesterskaber, kSqlRsMesterskaber},
    };
    for (const auto& [member, sql] : sources) {
        try {
            s.*member = s.Db.openRecordset(QString::fromUtf8(sql), dao::RecordsetType::Dynaset);
        } catch (const RuntimeError&) {
            s.*member = dao::Recordset(); // stays unset; its users fail on use
        }
        if (progress)
            progress();
    }
}

void closeSessionDatabase(Session& s)
{
    for (dao::Recordset* rs : {&s.RsKapflyvninger, &s.RsDeltagere, &s.RsUroplysninger,
                               &s.RsMesterskabsdeltagere, &s.RsSlag, &s.RsMesterskaber}) {
        if (rs->isOpen())
            rs->close();
        *rs = dao::Recordset();
    }
    if (s.Db.isOpen())
        s.Db.close();
    // Fresh objects replace the closed ones, so the same Session can be filled again, and a second
    // close finds nothing open.
    s.Db = dao::Database();
}

} // namespace pv
