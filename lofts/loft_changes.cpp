/*
 * Decides what a new number or name typed for a loft means and carries it through the database.
 * The plan functions only judge the text and return a LoftChangePlan; renumberLoft and renameLoft
 * do the writing. Both go through carry, which runs its updates in the order listed inside one
 * transaction.
 */
#include "lofts/loft_changes.h"

#include "lofts/digits.h"
#include "platform/dao/database.h"
#include "platform/dao/transaction.h"
#include "platform/value/conversions.h"
#include "platform/value/errors.h"

namespace pv::lofts {

namespace {

// UPDATE <table> SET <field> = new WHERE <field> = old, for each (table, field) in order.
void carry(dao::Database& db, std::initializer_list<std::pair<const char*, const char*>> references,
           const Variant& newValue, const Variant& oldValue)
{
    // Table and field names cannot be bound as parameters, so they are set into the text from the
    // literals below; the brackets allow a blank, as in "Slag Ref". The values are bound.
    // dbFailOnError makes a failed update raise, which ends the loop and the transaction.
    dao::transact(db, [&] {
        for (const auto& [table, field] : references) {
            db.execute(QStringLiteral("Update [%1] Set [%2] = ? Where [%2] = ?")
                           .arg(QString::fromUtf8(table), QString::fromUtf8(field)),
                       dao::dbFailOnError, {newValue, oldValue});
        }
    });
}

LoftChangePlan refused(const QString& message)
{
    LoftChangePlan plan;
    plan.kind = LoftChangePlan::Kind::Refused;
    plan.message = message;
    return plan;
}

} // namespace

LoftChangePlan planNumberChange(const QString& boxText, const Variant& currentRecord)
{
    if (boxText.isEmpty())
        return refused(QStringLiteral("Kodenr skal angives."));
    bool ok = digitsOnly(boxText);
    // toInt clears `ok` when the digits overflow an int, so 99999999999 is refused just as 40000
    // is by the limit.
    const int value = ok ? boxText.toInt(&ok) : 0;
    if (!ok || value > 32767)
        return refused(err::text(err::TypeMismatch));
    LoftChangePlan plan;
    plan.kodenr = value;
    // The tests for Null, empty and non-numeric stand before CDbl, and a record of that kind
    // counts as a change.
    const bool same = !currentRecord.isNull() && !currentRecord.isEmpty() && IsNumeric(currentRecord)
                      && CDbl(currentRecord) == value;
    plan.kind = same ? LoftChangePlan::Kind::Unchanged : LoftChangePlan::Kind::Change;
    return plan;
}

LoftChangePlan planNameChange(const QString& boxText, const QString& slagnavn)
{
    if (boxText.isEmpty())
        return refused(QStringLiteral("Slagnavn skal angives."));
    LoftChangePlan plan;
    plan.navn = boxText;
    plan.kind = boxText == slagnavn ? LoftChangePlan::Kind::Unchanged : LoftChangePlan::Kind::Change;
    return plan;
}

void renumberLoft(dao::Database& db, int oldKodenr, int newKodenr)
{
    // Slag first: a taken number fails there, before anything else moved.
    carry(db,
          {{"Slag", "Kodenr"},
           {"Afstandsliste", "SlagRef"},
           {"MesterskaberSlag", "Slag"},
           {"Slagspil", "SlagRef"},
           // These follow too, so that the next loft given the old number inherits nothing.
           {"DMKapflyvningerSlag", "Slag"},
           {"Forfald", "Slag"},
           {"BrugereMedlProg", "Slag"}},
          Variant(newKodenr), Variant(oldKodenr));
}

// Slag leads here too, so a name already taken stops the change before the referring tables are
// touched.
void renameLoft(dao::Database& db, const QString& oldNavn, const QString& newNavn)
{
    carry(db,
          {{"Slag", "Navn"},
           {"Deltagere", "SlagRef"},
           {"Duebestand", "SlagRef"},
           {"Fodringsserier", "SlagRef"},
           {"Fodserier", "SlagRef"},
           {"Ure", "Slag Ref"},
           {"Uroplysninger", "Slag"}},
          Variant(newNavn), Variant(oldNavn));
}

} // namespace pv::lofts
