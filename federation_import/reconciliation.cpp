/*
 * Brings the stored lofts into line with those a federation file lists. The calls come in a fixed
 * order: build() loads the lofts, check() enters the file's names and may refuse the file,
 * questions() and answer() put losses and renames to the user, and apply() carries out the result.
 * They share lofts_, where newName holds the decision: empty means delete, equal to current means
 * leave alone, anything else means rename. Nothing is written before apply(), so a run can be
 * dropped at any point up to there.
 */
#include "federation_import/reconciliation.h"

#include "core/record_commands.h"
#include "federation_import/fetch.h"
#include "federation_import/field_rules.h"
#include "federation_import/sectioned_file.h"
#include "lofts/loft_changes.h"
#include "platform/dao/database.h"

#include <QSet>

namespace pv::fedimport {

namespace {

// Emptied whole at the season start. Deltagere, Uroplysninger and Slagspil are among them, which
// is why the orphan deletes on those three run for the adjustments only.
const char* const kSeasonReset[] = {
    "Afstandsliste", "DMKapflyvningerSlag", "Deltagere", "Kapflyvninger", "Kontantpræmier",
    "Mesterskabsdeltagere", "Nattid", "Slag_Slagspil", "SlagPræmier", "Slagspil",
    "Stationer", "Uroplysninger", "BrugereMedlProg",
};

// Entries, clock data and loft games of lofts that no longer exist (adjustments).
const char* const kAdjustmentOrphans[] = {
    "DELETE DISTINCTROW Deltagere.* FROM Deltagere LEFT JOIN Slag ON Deltagere.SlagRef = Slag.Navn WHERE Slag.Navn Is Null",
    "DELETE DISTINCTROW Uroplysninger.* FROM Uroplysninger LEFT JOIN Slag ON Uroplysninger.Slag = Slag.Navn WHERE Slag.Navn Is Null",
    "DELETE DISTINCTROW Slagspil.* FROM Slagspil LEFT JOIN Slag ON Slagspil.SlagRef = Slag.Kodenr WHERE Slag.Kodenr Is Null",
};

// Pigeons and feeding series of lofts that no longer exist (both federation items).
const char* const kPigeonOrphans[] = {
    "DELETE DISTINCTROW Duebestand.* FROM Duebestand LEFT JOIN Slag ON Duebestand.SlagRef = Slag.Navn WHERE Slag.Navn Is Null",
    "DELETE DISTINCTROW Fodringsserier.* FROM Fodringsserier LEFT JOIN Slag ON Fodringsserier.SlagRef = Slag.Navn WHERE Slag.Navn Is Null",
};

// Club numbers compared as the fetch forms them: padded on the left to three digits.
QString padded(const QString& club) { return club.rightJustified(3, QLatin1Char('0')); }

} // namespace

Reconciliation Reconciliation::build(dao::Database& db)
{
    Reconciliation r;
    // Ordered by number, which is also the order the user gets the questions in.
    dao::Recordset rs = db.openRecordset(QStringLiteral("SELECT Kodenr, Navn, Temp FROM Slag ORDER BY Kodenr"),
                                         dao::RecordsetType::Snapshot, dao::dbReadOnly);
    for (; !rs.eof(); rs.moveNext()) {
        Loft loft;
        loft.number = int(rs.value(0).numberValue());
        loft.current = rs.value(1).isText() ? rs.value(1).rawText() : QString();
        // A loft marked Temp stays even if the file never mentions it. An unmarked one starts with
        // an empty newName and so stands for deletion until check() finds its line.
        if (rs.value(2).numberValue() != 0) {
            loft.newName = loft.current;
            loft.keep = true;
        }
        r.lofts_ << loft;
    }
    return r;
}

std::optional<Message> Reconciliation::check(dao::Database& db, const QString& text, const QString& typedClub)
{
    std::optional<Message> refusal;
    forEachFirstSlagLine(text, [&](const QString& line) {
        const auto number = spelledNumber(field(line, 1, 2));
        // After the first refusal the remaining lines are passed over, as are lines whose first
        // two positions spell no number.
        if (refusal || !number)
            return;
        // Number 99 is no loft: its line carries the club number in positions 20 to 22.
        if (*number == 99) {
            dao::Recordset rs = db.openRecordset(QStringLiteral("SELECT Forening FROM Generelt"),
                                                 dao::RecordsetType::Snapshot, dao::dbReadOnly);
            const Variant stored = rs.eof() ? Variant::null() : rs.value(0);
            QString club = stored.isText() ? stored.rawText() : QString();
            if (club.isEmpty() || club == QStringLiteral("000"))
                club = typedClub; // a new club's number, as the user gave it for this import
            const QString fileClub = field(line, 20, 22).toString();
            // Padding both sides lets a stored "7" match "007" in the file. With neither a stored
            // nor a typed number there is nothing to compare, and the file passes.
            if (!club.isEmpty() && padded(fileClub) != padded(club))
                refusal = Message{QStringLiteral("Den læste fil indeholder forkert foreningsnummer %1. Denne database tilhører forening %2.")
                                      .arg(fileClub, club),
                                  QStringLiteral("Fejl"), Buttons::OkOnly, Icon::Exclamation, 1};
            return;
        }
        const QStringView name = field(line, 3, 19);
        // A line that ends before position 3 has no name and leaves the loft as build() set it.
        if (name.isEmpty() || *number <= 0)
            return;
        // A number the database lacks matches no entry, so a new loft raises no question.
        for (Loft& loft : lofts_) {
            if (loft.number == *number) {
                // The file's name replaces even one kept for its Temp mark. Clearing keep records
                // that the name now comes from the file, which the duplicate check relies on.
                loft.newName = trimBlanks(name).toString();
                loft.keep = false;
                break;
            }
        }
    });
    if (refusal)
        return refusal;

    // The duplicate-name check: names compared exactly, upper and lower case distinct.
    QSet<QString> taken;
    for (int i = 0; i < lofts_.size(); ++i) {
        const Loft& loft = lofts_[i];
        if (loft.newName.isEmpty())
            continue;
        if (!taken.contains(loft.newName)) {
            taken.insert(loft.newName);
            continue;
        }
        // The number reported is the one the file uses for the name. If the file calls loft 3
        // "Nord" and loft 7 is a kept "Nord", the clash shows at 7 and j walks back to 3. If loft
        // 3 is the kept one and the file names 7, the clash shows at 7 again and j stays there.
        // The walk finds an earlier holder, since the name got into taken from one.
        int j = i;
        if (loft.keep) {
            do
                --j;
            while (j > 0 && lofts_[j].newName != loft.newName);
        }
        return Message{QStringLiteral("Slagnavn %1 er oprettet manuelt men under et forkert kodenummer. Ret kodenummeret i "
                                      "databasen til %2 og importer igen.")
                           .arg(loft.newName)
                           .arg(lofts_[j].number),
                       QStringLiteral("Fejl"), Buttons::OkOnly, Icon::Exclamation, 1};
    }
    return std::nullopt;
}

QList<Reconciliation::Question> Reconciliation::questions() const
{
    QList<Question> out;
    for (int i = 0; i < lofts_.size(); ++i) {
        const Loft& loft = lofts_[i];
        // Number 0 is left alone: it gets no question here, and apply() skips it as well.
        if (loft.number == 0)
            continue;
        if (loft.newName.isEmpty())
            out << Question{Kind::Delete, i,
                            Message{QStringLiteral("Slag %1 (%2) findes ikke længere. Vil du fortsætte og dermed miste slaget samt "
                                                   "dets duebestand?")
                                        .arg(loft.number)
                                        .arg(loft.current),
                                    QStringLiteral("Slet slag"), Buttons::YesNo, Icon::Question, 1}};
        else if (loft.newName != loft.current)
            out << Question{Kind::Rename, i,
                            Message{QStringLiteral("Slag %1 er omdøbt fra %2 til %3. Vil du overføre duebestanden til det nye navn?")
                                        .arg(loft.number)
                                        .arg(loft.current, loft.newName),
                                    QStringLiteral("Overfør duer"), Buttons::YesNoCancel, Icon::Question, 1}};
    }
    return out;
}

bool Reconciliation::answer(const Question& question, Answer answer)
{
    // Yes changes nothing, since newName already says what apply() is to do.
    if (answer == Answer::Yes)
        return true;
    if (question.kind == Kind::Rename && answer == Answer::No) {
        // The loft is deleted with everything on it and comes back empty under the new name.
        lofts_[question.loft].newName.clear();
        return true;
    }
    // No to a deletion or Cancel to a rename gives up the whole import, not just this loft.
    return false;
}

void Reconciliation::apply(dao::Database& db, bool seasonStart) const
{
    if (seasonStart) {
        for (const char* table : kSeasonReset)
            db.execute(QStringLiteral("DELETE FROM [%1]").arg(QString::fromUtf8(table)), dao::dbFailOnError);
    } else {
        for (const char* sql : kAdjustmentOrphans)
            db.execute(QString::fromUtf8(sql), dao::dbFailOnError);
    }
    // Comes before the renames: pigeons left under "Nord" with no such loft would otherwise match
    // a loft that is about to become "Nord" and no longer count as orphans.
    for (const char* sql : kPigeonOrphans)
        db.execute(QString::fromUtf8(sql), dao::dbFailOnError);

    LoftDeletion deletion;
    deletion.keepDistances = true;
    deletion.withEntriesAndLoftGames = true;
    // Uses the current name, which the database still holds, and runs ahead of the renames so that
    // the name is free again: loft 3 "Nord" can go while loft 4 becomes "Nord". Lofts whose rename
    // was answered with No are deleted here too.
    for (const Loft& loft : lofts_)
        if (loft.number != 0 && loft.newName.isEmpty())
            deleteLoft(db, loft.number, loft.current, deletion);

    // Renames go through temporary names first, so a chain (A to B, B to C) or a swap never meets
    // a name that another loft still holds, and two lofts' rows never merge.
    QList<const Loft*> renamed;
    // The pointers stay valid because lofts_ is not changed in this const method.
    for (const Loft& loft : lofts_)
        if (loft.number != 0 && !loft.newName.isEmpty() && loft.newName != loft.current)
            renamed << &loft;
    // The leading control character keeps a temporary name apart from ordinary loft names, and the
    // number tells the lofts apart. When lofts 3 and 4 swap names, both first move to their
    // temporary names, and only then does each take the other's old one; a single pass would give
    // loft 3 a name that loft 4 still has.
    for (const Loft* loft : renamed)
        lofts::renameLoft(db, loft->current, QStringLiteral("\x01%1").arg(loft->number));
    for (const Loft* loft : renamed)
        lofts::renameLoft(db, QStringLiteral("\x01%1").arg(loft->number), loft->newName);
}

} // namespace pv::fedimport
