/*
 * Supplies the choices and checks for a new race and then creates it. The input is expected to
 * pass checkNewRace before createRace, which converts the week without testing it again and looks
 * only for a duplicate. The race row comes first because its generated key links the prize rows
 * copied from the templates.
 */
#include "races/new_race.h"

#include "core/helpers.h"
#include "platform/dao/transaction.h"
#include "platform/value/conversions.h"

namespace pv::races {

QString registryOf(const QString& farvekode)
{
    if (farvekode.isEmpty())
        return {};
    const QString kk = farvekode.left(2);
    // Text order works here because both bounds have two digits. A lone "9" also falls in the
    // range, since it sorts after "88" and before "94", while a lone "8" sorts before "88" and
    // ends as "Privat".
    if (kk >= QLatin1String("88") && kk <= QLatin1String("94"))
        return QStringLiteral("Qvn");
    if (kk == QLatin1String("95") || kk == QLatin1String("96"))
        return QStringLiteral("Sektion");
    return QStringLiteral("Privat");
}

const QStringList& newRaceWeeks()
{
    static const QStringList weeks = [] {
        QStringList w;
        // The numbers carry no leading zero, so checkNewRace accepts "7" but refuses "07".
        for (int i = 1; i <= 53; ++i)
            w << QString::number(i);
        return w;
    }();
    return weeks;
}

const QStringList& newRaceColourCodes()
{
    // The whole text is what createRace stores and compares for duplicates, so rewording an item
    // here stops it from matching races already stored under the old wording.
    static const QStringList codes = {
        QStringLiteral("81 - Privat"), QStringLiteral("82 - Privat"), QStringLiteral("83 - Privat"),
        QStringLiteral("84 - Privat"), QStringLiteral("85 - Privat"), QStringLiteral("95 - Blå skema"),
        QStringLiteral("96 - Gul skema"), QStringLiteral("97 - Privat"), QStringLiteral("98 - Privat"),
    };
    return codes;
}

std::optional<QString> completeColourCode(const QString& typed)
{
    if (typed.size() != 2 || !typed[0].isDigit() || !typed[1].isDigit())
        return std::nullopt;
    std::optional<QString> found;
    // Typing "95" gives "95 - Blå skema"; "90" starts none of the items and gives nothing.
    for (const QString& code : newRaceColourCodes())
        if (code.left(2) == typed)
            found = code;
    return found;
}

std::optional<NewRaceRefusal> checkNewRace(const QString& uge, const QString& farvekode, const QString& regi)
{
    using F = NewRaceRefusal::Focus;
    // Empty boxes are reported before invalid ones, so a bad week together with an empty colour
    // code gives the message about the colour code. The registry is tested only for being empty.
    if (uge.isEmpty())
        return NewRaceRefusal{QStringLiteral("Der er ikke angivet nogen uge."), F::Uge};
    if (farvekode.isEmpty())
        return NewRaceRefusal{QStringLiteral("Der er ikke angivet nogen farvekode."), F::Farvekode};
    if (regi.isEmpty())
        return NewRaceRefusal{QStringLiteral("Der er ikke angivet noget regi."), F::Regi};
    if (!newRaceWeeks().contains(uge))
        return NewRaceRefusal{QStringLiteral("Ugyldig Uge."), F::Uge};
    if (!newRaceColourCodes().contains(farvekode))
        return NewRaceRefusal{QStringLiteral("Ugyldig farvekode."), F::Farvekode};
    return std::nullopt;
}

namespace {

// Copies the rows of a prize template into the race's prize table; an empty template copies
// nothing.
void copyPrizeTemplate(dao::Database& db, const QString& templ, const QString& target, int key)
{
    // Table names cannot be bound as parameters, so they are put into the text, while the key is
    // bound and repeated on every copied row. With dbFailOnError a failing insert raises, and
    // createRace then never reaches its commit.
    db.execute(QStringLiteral("INSERT INTO [%1] (KapRef, Række, Antal, Værdi, UdbetalesIkke) "
                              "SELECT ?, Række, Antal, Værdi, UdbetalesIkke FROM [%2]")
                   .arg(target, templ),
               dao::dbFailOnError, {Variant(key)});
}

} // namespace

std::variant<CreatedRace, NewRaceRefusal> createRace(dao::Database& db, const QString& uge, const QString& farvekode,
                                                     const QString& regi)
{
    const Variant week(uge.toInt());
    {
        // Compares the full colour-code text, although the refusal shows only its first two
        // characters. The scope closes the recordset before the transaction starts.
        dao::Recordset dup = db.openRecordset(
            QStringLiteral("Select * From Kapflyvninger Where Uge = ? And Farvekode = ?"),
            dao::RecordsetType::Snapshot, dao::dbReadOnly, {week, Variant(farvekode)});
        if (!dup.eof())
            return NewRaceRefusal{QStringLiteral("Der er allerede oprettet kapflyvning af farvekode %1 i uge %2.")
                                      .arg(farvekode.left(2), uge),
                                  NewRaceRefusal::Focus::None};
    }

    // The race row and its prize rows are stored together or not at all.
    CreatedRace created;
    dao::Transaction transaction(db);
    dao::Recordset markering = db.openRecordset(QStringLiteral("Markering"), dao::RecordsetType::Snapshot,
                                                dao::dbReadOnly);
    dao::Recordset rs = db.openRecordset(QStringLiteral("Kapflyvninger"), dao::RecordsetType::Dynaset);
    rs.addNew();
    rs.setValue(QStringLiteral("Uge"), week);
    rs.setValue(QStringLiteral("Farvekode"), Variant(farvekode));
    rs.setValue(QStringLiteral("Regi"), Variant(regi));
    // Without a row in Markering the two supplements are left unset and the race is still created.
    if (!markering.eof()) {
        rs.setValue(QStringLiteral("Tillæg_Due"), markering.value(QStringLiteral("Tillæg_per_due")));
        rs.setValue(QStringLiteral("Tillæg_Fast"), markering.value(QStringLiteral("Fast_tillæg")));
    }
    rs.setValue(QStringLiteral("Kun_en_kontpræmie_pr_slag"), GetMarkering(db, QStringLiteral("Kun_en_kontpræmie_pr_slag")));
    rs.update();
    // After the update of an added row, DAO does not make that row current. Moving to the last
    // modified bookmark does, and without it the key below would be read from another record or
    // from none.
    rs.setBookmark(rs.lastModified());
    created.key = CLng(rs.value(QStringLiteral("RecordCounter")));
    created.uge = rs.value(QStringLiteral("Uge"));
    created.farvekode = rs.value(QStringLiteral("Farvekode"));
    copyPrizeTemplate(db, QStringLiteral("KontantPræmieInit"), QStringLiteral("KontantPræmier"), created.key);
    copyPrizeTemplate(db, QStringLiteral("SlagPræmieInit"), QStringLiteral("SlagPræmier"), created.key);
    transaction.commit();
    return created;
}

} // namespace pv::races
