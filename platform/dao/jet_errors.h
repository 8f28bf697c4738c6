#pragma once

#include "platform/dao/dao_error.h"

#include <QString>

namespace pv::dao::jet {

// Errors of the dialect carry the engine's numbers (3075 syntax, 3085 unknown function, 3078
// unknown table or query, ...) and a Danish text naming the construct.
using Error = pv::dao::DaoError;

inline Error syntaxError(const QString& near, int pos)
{
    return Error(3075, QStringLiteral("Syntaksfejl ved '%1' (position %2) i forespørgselsudtrykket.").arg(near).arg(pos + 1));
}

inline Error unsupported(const QString& construct)
{
    return Error(3075, QStringLiteral("Konstruktionen '%1' kan ikke oversættes til databasen.").arg(construct));
}

} // namespace pv::dao::jet
