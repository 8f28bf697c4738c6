/*
 * Recalculates stored race entries and writes the results back, working through the database in
 * two passes. The first pass reads every selected entry into memory, and the second calculates
 * each one, finds its row by primary key, writes it and hands the result to the caller's callback.
 * The question to the user is separate, so a callback can ask it for an entry it has just
 * received.
 */
#include "races/entry_recomputation.h"

#include "calculation/flight_time_db.h"
#include "core/fejltekst.h"
#include "platform/dao/transaction.h"
#include "platform/value/conversions.h"
#include "platform/value/errors.h"

namespace pv::races {

bool recomputeEntries(dao::Database& db, const QString& select, const dao::Parameters& parameters,
                      const std::function<void(const RecomputedEntry&)>& report)
{
    bool failed = false;
    try {
        struct Entry {
            Variant race, ring;
            calc::FlyvetidInput in;
        };
        QList<Entry> entries;
        {
            // The scope closes this recordset before the same entries are edited through the table
            // below.
            dao::Recordset rs = db.openRecordset(select, dao::RecordsetType::Snapshot, dao::dbReadOnly, parameters);
            for (; !rs.eof(); rs.moveNext())
                entries << Entry{rs.value(QStringLiteral("KapflyvningREF")), rs.value(QStringLiteral("Ring nummer")),
                                 calc::flyvetidInput(rs)};
        }
        dao::Transaction transaction(db);
        dao::Recordset table = db.openRecordset(QStringLiteral("Deltagere"), dao::RecordsetType::Table);
        table.setIndex(QStringLiteral("PrimaryKey"));
        calc::TableLookups lookups(db);
        for (const Entry& entry : entries) {
            // Stands outside the inner try, so a RuntimeError here ends the whole run without the
            // commit.
            const calc::FlyvetidOutput out = calc::BeregnFlyvetid(lookups, entry.in);
            try {
                // An entry deleted since the first pass is not found; the throw below then counts
                // it as a failed write.
                table.seek(QStringLiteral("="), {entry.race, entry.ring});
                if (table.noMatch())
                    throw dao::DaoError::of(dao::jet::NoCurrentRecord);
                table.edit();
                calc::storeFlyvetid(table, out);
                table.update();
            } catch (const RuntimeError&) {
                // An entry that cannot be written sets the failure mark and the next entry goes on; the
                // caller reports the mark.
                if (table.editing())
                    table.cancelUpdate();
                failed = true;
            }
            // Runs before the commit, and also for an entry whose write failed.
            report(RecomputedEntry{entry.in.slagRef, entry.ring, out});
        }
        transaction.commit();
    } catch (const RuntimeError&) {
        // Entries that cannot be read set the failure mark; the caller reports it.
        failed = true;
    }
    return !failed;
}

Answer askAboutEntry(const RecomputedEntry& entry)
{
    const QString text = QStringLiteral("Slag: %1, Ringnummer: %2. %3 Vil du se flere af disse meddelelser?")
                             .arg(CStr(Nz(entry.slag, Variant(""))), CStr(Nz(entry.ring, Variant(""))), FejlTekst());
    return msgBox(text, Buttons::YesNo, Icon::Question, QStringLiteral("Fejl"));
}

} // namespace pv::races
