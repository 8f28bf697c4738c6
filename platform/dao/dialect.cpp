#include "platform/dao/dialect.h"

#include "platform/dao/collation.h"
#include "platform/dao/jet_errors.h"
#include "platform/dao/jet_functions.h"
#include "platform/dao/jet_translate.h"

namespace pv::dao {

QStringList Catalog::columnValues(const QString&) const
{
    throw jet::unsupported(QStringLiteral("TRANSFORM ... PIVOT uden IN-liste"));
}

TranslatedStatement translateJet(const QString& jetSql, const Catalog& catalog)
{
    return jet::translate(jetSql, catalog);
}

void prepareConnection(sqlite3* db, const Catalog* catalog)
{
    registerJetCollation(db);
    jet::registerFunctions(db, catalog);
}

} // namespace pv::dao
