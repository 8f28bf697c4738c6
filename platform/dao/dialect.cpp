#include "platform/dao/dialect.h"

#include "platform/dao/collation.h"

namespace pv::dao {

// Pass-through until the Jet translator lands: the SQL is taken as SQLite text.
TranslatedStatement translateJet(const QString& jetSql, const Catalog&)
{
    TranslatedStatement t;
    t.sql = jetSql;
    const QString head = jetSql.trimmed().section(QLatin1Char(' '), 0, 0).toUpper();
    if (head == QLatin1String("SELECT"))
        t.kind = TranslatedStatement::Kind::Select;
    else if (head == QLatin1String("INSERT"))
        t.kind = TranslatedStatement::Kind::Insert;
    else if (head == QLatin1String("UPDATE"))
        t.kind = TranslatedStatement::Kind::Update;
    else if (head == QLatin1String("DELETE"))
        t.kind = TranslatedStatement::Kind::Delete;
    return t;
}

void prepareConnection(sqlite3* db)
{
    registerJetCollation(db);
}

} // namespace pv::dao
