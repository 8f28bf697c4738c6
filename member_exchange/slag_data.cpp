/*
 * Builds the loft-data text of one loft as a sequence of records read from the club database.
 * ExportSlagdata checks the loft, reads the season year and passes both to a SlagData object made
 * for that one call. Its build method runs the section methods one after another, and they share
 * only the growing text, so the order of those calls is the order of the records. The first digit
 * of a record tells its kind. A RuntimeError raised in any section ends in ExportSlagdata, which
 * drops the partial text and shows the error.
 */
#include "member_exchange/slag_data.h"

#include "core/helpers.h"
#include "federation_import/statistics_file.h"
#include "platform/dao/database.h"
#include "platform/interaction/interaction.h"
#include "platform/value/conversions.h"
#include "platform/value/errors.h"
#include "platform/value/format.h"
#include "platform/value/text_functions.h"

#include <QSet>

namespace pv::members {

namespace {

const QString kFejl = QStringLiteral("Fejl");

// Week, colour code and ring of a result, compared as the database compares texts (any case).
QString resultKey(double week, const Variant& kk, const Variant& ring)
{
    // Week 12, colour "BL" and ring "A1" give "12|bl|a1". Null and empty text give the same key,
    // so both loops in results must build their keys here to match each other.
    return QString::number(week) + QLatin1Char('|') + CStr(NullToEmpty(kk)).toCaseFolded() + QLatin1Char('|')
           + CStr(NullToEmpty(ring)).toCaseFolded();
}

// Values go in as parameters for the ? marks, so a loft name with a quote in it cannot break the
// SQL.
dao::Recordset query(dao::Database& db, const QString& sql, const dao::Parameters& parameters = {})
{
    return db.openRecordset(sql, dao::RecordsetType::Snapshot, dao::dbReadOnly, parameters);
}

QString fmt(const Variant& v, const char* picture) { return FormatS(v, QString::fromLatin1(picture)); }
// A number whose Null counts as 0.
QString zero(const Variant& v, const char* picture) { return fmt(NullToZero(v), picture); }
// Null counts as not set.
bool isSet(const Variant& v) { return !v.isNull() && CBool(v); }
// An unset flag still takes one blank, which keeps the fields after it in their columns.
QString flag(const Variant& v, char letter) { return QString(QLatin1Char(isSet(v) ? letter : ' ')); }
// A field of fixed width whose Null writes blanks.
QString orBlanks(const Variant& v, const char* picture, int width)
{
    // The width is used for Null only, so it must equal the length the picture gives, as "ddmmyy"
    // does with 6.
    return v.isNull() ? QString(width, QLatin1Char(' ')) : fmt(v, picture);
}

// One object makes one text: nothing resets text_ and first_, so a second build would append to
// the first result.
class SlagData {
public:
    SlagData(dao::Database& db, const QString& mode)
        : db_(db), file_(mode == QLatin1String("file")), separator_(file_ ? QStringLiteral("\r\n") : QStringLiteral("|"))
    {
    }

    QString build(std::int16_t kodenr, const QString& navn, const Variant& year)
    {
        // This row stays open and unmoved until the section record near the end. With no row in
        // Generelt, both the "0" and the "7" record are left out.
        dao::Recordset generelt = query(db_, QStringLiteral("SELECT * FROM Generelt"));
        if (!generelt.eof())
            add(QLatin1Char('0') + fmt(generelt.value(QStringLiteral("Version")), "0000")
                + fmt(generelt.value(QStringLiteral("Forening")), "@@@@") + name(generelt.value(QStringLiteral("Navn"))));
        // Loft number 7 gives "1007", followed by the name in mode "file".
        add(QLatin1Char('1') + fmt(Variant::integer(kodenr), "000") + name(Variant(navn)));
        limits();
        stakes();
        stations(kodenr);
        races();
        pigeons(navn);
        if (!generelt.eof())
            add(QLatin1Char('7') + fmt(generelt.value(QStringLiteral("Sektion")), "00"));
        results(kodenr, navn, year);
        return text_;
    }

private:
    void add(const QString& record)
    {
        // The separator goes before each record except the first, so the text never ends in one.
        if (!first_)
            text_ += separator_;
        first_ = false;
        text_ += record;
    }
    // A name, trimmed, in mode "file" only.
    QString name(const Variant& v) const { return file_ ? CStr(NullToEmpty(Trim(v))) : QString(); }

    void limits()
    {
        // Only the first row is read, and an empty table gives no "2" record at all.
        dao::Recordset rs = query(db_, QStringLiteral("SELECT * FROM Markering"));
        if (rs.eof())
            return;
        QString record = QStringLiteral("2");
        // The order of this list is the order of the columns in the record. Two digits each for
        // eight limits, after the kind digit, make 17 characters.
        for (const char* field : {"Sport_Qvn_L", "Sport_Qvn_M", "Sport_Qvn", "Sport_Sektion", "Sport_Privat",
                                  "Max_DM_marathon", "Max_DM_lang", "Max_DM_mellem"})
            record += zero(rs.value(QString::fromLatin1(field)), "00");
        add(record);
    }

    void stakes()
    {
        dao::Recordset rs = query(db_, QStringLiteral("SELECT * FROM Indskud ORDER BY Regi"));
        for (; !rs.eof(); rs.moveNext()) {
            const Variant regi = rs.value(QStringLiteral("Regi"));
            // Exactly "Qvn" gives "3D"; any other value, Null included, gives "3S".
            QString record = regi.isText() && regi.rawText() == QLatin1String("Qvn") ? QStringLiteral("3D") : QStringLiteral("3S");
            // Column names are put together here: A_Klasse1 to A_Klasse6, then B_Klasse1 to
            // B_Klasse6. With the five fields below that makes 17 amounts of three digits each,
            // with Null written as "000".
            for (const char* klasse : {"A_Klasse", "B_Klasse"})
                for (int n = 1; n <= 6; ++n)
                    record += zero(rs.value(QString::fromLatin1(klasse) + QString::number(n)), "000");
            for (const char* field : {"KL_P", "KL_E", "KL_Z", "KL_R", "Slagspil"})
                record += zero(rs.value(QString::fromLatin1(field)), "000");
            add(record);
        }
    }

    void stations(std::int16_t kodenr)
    {
        // The distance is a subquery, not a join, so a station without a distance for this loft is
        // still listed, with Null. SlagRef holds the loft number in Afstandsliste, but the loft
        // name in Duebestand and Deltagere.
        dao::Recordset rs = query(db_,
                                  QStringLiteral("SELECT Stationer.Stationsnr, Stationer.Navn, (SELECT Afstand FROM Afstandsliste "
                                                 "WHERE Afstandsliste.SlagRef = ? AND Afstandsliste.Stationsnr = Stationer.Stationsnr) "
                                                 "AS Afstand FROM Stationer ORDER BY Stationer.Stationsnr"),
                                  {Variant::integer(kodenr)});
        for (; !rs.eof(); rs.moveNext()) {
            const Variant afstand = rs.value(2);
            // The distance is written times 1000 in seven digits: 123.456 becomes "0123456", and a
            // missing distance becomes "0000000".
            add(QLatin1Char('4') + fmt(rs.value(0), "@@@")
                + fmt(afstand.isNull() ? Variant(0) : Variant(CDbl(afstand) * 1000), "0000000") + name(rs.value(1)));
        }
    }

    void races()
    {
        dao::Recordset rs = query(db_, QStringLiteral("SELECT * FROM Kapflyvninger ORDER BY RecordCounter"));
        // Reads a field of the current row. The name is decoded as UTF-8 because some names, such
        // as Tillæg_Due, have letters outside ASCII.
        const auto v = [&](const char* field) { return rs.value(QString::fromUtf8(field)); };
        for (; !rs.eof(); rs.moveNext()) {
            const Variant station = v("Station");
            // The fields have no separators between them, so a Null station, date, time or LMU is
            // replaced by blanks of its full width to hold the later columns in place.
            QString record = QLatin1Char('5') + fmt(v("Uge"), "00") + CStr(NullToEmpty(Left(v("Farvekode"), Variant(2))))
                             + (station.isNull() ? QStringLiteral("   ") : fmt(Left(station, Variant(3)), "@@@"))
                             + orBlanks(v("SlipDato"), "ddmmyy", 6) + orBlanks(v("Sliptid"), "hhnn", 4)
                             + (v("LMU").isNull() ? QStringLiteral(" ") : CStr(v("LMU")));
            record += flag(v("Kl_P"), 'P') + flag(v("Kl_E"), 'E') + flag(v("Kl_Z"), 'Z') + flag(v("Kl_R"), 'R')
                      + flag(v("Slagspil_S"), 'S') + flag(v("Slagspil_A"), 'A') + flag(v("Slagspil_U"), 'U')
                      + flag(v("Slagspil_X"), 'X');
            // The second half of the picture is for negative amounts and has one digit less to
            // make room for the sign: 250 gives "000250" and -250 gives "-00250", both six wide.
            for (const char* amount : {"Gebyr", "Tillæg_Due", "Tillæg_Fast"})
                record += zero(v(amount), "000000;-00000");
            record += zero(v("GratisDuer"), "000");
            // A Null limit is written as blanks and a limit of 0 as "000", so the two stay
            // distinct. GratisDuer above makes no such difference.
            for (const char* limit : {"MaxAntDuer", "MaxAntSport", "MaxAntMark", "MaxAntDM"})
                record += orBlanks(v(limit), "000", 3);
            record += zero(v("GebyrSlag"), "000000;-00000");
            add(record);
        }
    }

    void pigeons(const QString& navn)
    {
        dao::Recordset rs = query(db_, QStringLiteral("SELECT [Ring nummer], Køn, Aktiv FROM Duebestand WHERE SlagRef = ? "
                                                      "ORDER BY [Ring nummer]"),
                                  {Variant(navn)});
        for (; !rs.eof(); rs.moveNext()) {
            const Variant aktiv = rs.value(2);
            // Whatever text Aktiv holds gives "X" as long as it is not empty; Null and empty text
            // give a blank.
            add(QLatin1Char('6') + CStr(NullToEmpty(rs.value(0))) + CStr(NullToEmpty(rs.value(1)))
                + (aktiv.isNull() || CStr(aktiv).isEmpty() ? QStringLiteral(" ") : QStringLiteral("X")));
        }
    }

    // The results records: the season's statistics rows of the loft, then its own entries that
    // they do not cover.
    void results(std::int16_t kodenr, const QString& navn, const Variant& year)
    {
        // One pass over the season's statistics (rows without a year included): the loft's federation
        // and section rows are written; every row of one of the loft's rings, of any type, keeps the
        // matching own entry out. Without a season year only the own entries are written.
        QSet<QString> covered;
        if (!year.isNull()) {
            // The ring condition also brings in rows that carry another loft number. They are not
            // written, but they do count as covering an own entry.
            dao::Recordset rs = query(db_,
                                      QStringLiteral("SELECT * FROM Statistik WHERE (År Is Null Or År = ?) AND (Kodenr = ? Or "
                                                     "Ringnummer IN (SELECT [Ring nummer] FROM Deltagere WHERE SlagRef = ?)) "
                                                     "ORDER BY Uge, KK, Ringnummer"),
                                      {year, Variant::integer(kodenr), Variant(navn)});
            const auto v = [&](const char* field) { return rs.value(QString::fromUtf8(field)); };
            for (; !rs.eof(); rs.moveNext()) {
                // Val turns the week into a number, so a week held as the text "07" gives the same
                // key as the number 7. The key must be stored before the filter below, or rows
                // skipped there would no longer keep the own entry out.
                if (!v("Uge").isNull() && !v("KK").isNull() && !v("Ringnummer").isNull()) // Null matches nothing
                    covered.insert(resultKey(Val(v("Uge")), v("KK"), v("Ringnummer")));
                const Variant type = v("Statistiktype");
                if (v("Kodenr").isNull() || CLng(v("Kodenr")) != kodenr || !type.isText()
                    || (type.rawText() != QLatin1String("1") && type.rawText() != QLatin1String("9")))
                    continue;
                fedimport::StatisticsLineFields f{v("Uge"), v("KK"), v("Hastighed"), v("Ringnummer"), v("Kodenr"), {},
                                                  v("Station"), v("Sektionspoint")};
                int i = 0;
                // The order fills counts[0] to counts[6] and must agree with the seven values
                // listed for the own entries further down.
                for (const char* count : {"Nr egne", "Antal egne", "Nr forening", "Antal forening", "Nr sektion",
                                          "Antal sektion", "Antal præmier"})
                    f.counts[std::size_t(i++)] = v(count);
                add(fedimport::statisticsLine(QLatin1Char('9'), f));
            }
        }
        // The inner joins let an entry through only when its race, its loft, the race's station
        // and the loft's distance to that station all exist. Points are taken for "Privat" races
        // and are Null for the others. The query has no condition on the year.
        dao::Recordset rs = query(
            db_,
            QStringLiteral("SELECT Kapflyvninger.Uge, Left(Kapflyvninger.Farvekode, 2) AS KK, Deltagere.[Meter / min], "
                           "Deltagere.[Ring nummer], Slag.Kodenr, Deltagere.Slagnr, Deltagere.Slagialt, Deltagere.Placering, "
                           "Deltagere.ForeningIalt, Deltagere.AntPræmier, Kapflyvninger.Station, "
                           "IIf(Kapflyvninger.Regi = 'Privat', Deltagere.Point, Null) AS Sektionspoint "
                           "FROM (((Deltagere INNER JOIN Kapflyvninger ON Deltagere.KapflyvningREF = Kapflyvninger.RecordCounter) "
                           "INNER JOIN Slag ON Deltagere.SlagRef = Slag.Navn) "
                           "INNER JOIN Stationer ON Kapflyvninger.Station = Stationer.Stationsnr) "
                           "INNER JOIN Afstandsliste ON Slag.Kodenr = Afstandsliste.SlagRef AND "
                           "Kapflyvninger.Station = Afstandsliste.Stationsnr WHERE Slag.Navn = ? "
                           "ORDER BY Kapflyvninger.Uge, Left(Kapflyvninger.Farvekode, 2), Deltagere.[Ring nummer]"),
            {Variant(navn)});
        for (; !rs.eof(); rs.moveNext()) {
            // Column 1 is the race's colour code cut to two characters, and that is what gets
            // compared with KK of the statistics rows.
            if (covered.contains(resultKey(CDbl(rs.value(0)), rs.value(1), rs.value(3))))
                continue;
            const Variant speed = rs.value(2);
            const Variant zeroVariant(0);
            // A speed of 0 is passed on as Null, while Null counts become 0. The two section
            // counts are fixed at 0 because the query reads none for own entries.
            fedimport::StatisticsLineFields f{rs.value(0), rs.value(1),
                                              speed.isNull() || CDbl(speed) == 0 ? Variant::null() : speed,
                                              rs.value(3), NullToZero(rs.value(4)),
                                              {NullToZero(rs.value(5)), NullToZero(rs.value(6)), NullToZero(rs.value(7)),
                                               NullToZero(rs.value(8)), zeroVariant, zeroVariant, NullToZero(rs.value(9))},
                                              Left(rs.value(10), Variant(3)), rs.value(11)};
            add(fedimport::statisticsLine(QLatin1Char('9'), f));
        }
    }

    dao::Database& db_;
    // Must stay declared before separator_, whose initialiser reads it: members are initialised in
    // the order of declaration.
    const bool file_;
    const QString separator_;
    bool first_ = true;
    QString text_;
};

} // namespace

QString ExportSlagdata(dao::Database& db, Interaction& ui, const QString& name, bool registerLoft, const QString& mode)
{
    const Message notGiven{QStringLiteral("Slagnummer eller slagnavn er ikke angivet."), kFejl, Buttons::OkOnly, Icon::Exclamation};
    if (name.isEmpty()) {
        ui.message(notGiven);
        return {};
    }
    try {
        // Null is accepted here; results then leaves out the statistics rows.
        const Variant year = GetKapflyvningsAar(db);
        dao::Recordset slag = query(db, QStringLiteral("SELECT Kodenr, Navn FROM Slag WHERE Navn = ?"), {Variant(name)});
        if (slag.eof()) {
            ui.message(Message{QStringLiteral("Slag ikke fundet."), kFejl, Buttons::OkOnly, Icon::Exclamation});
            return {};
        }
        const Variant kodenr = slag.value(0);
        // The name as stored is used from here on, because the lookup may have matched a spelling
        // that differs in case.
        const Variant navn = slag.value(1);
        slag.close();
        if (kodenr.isNull() || navn.isNull()) {
            ui.message(notGiven);
            return {};
        }
        // The loft is looked up first, so exporting it again adds no second row.
        if (registerLoft && query(db, QStringLiteral("SELECT Slag FROM BrugereMedlProg WHERE Slag = ?"), {kodenr}).eof())
            db.execute(QStringLiteral("INSERT INTO BrugereMedlProg (Slag) VALUES (?)"), dao::dbFailOnError, {kodenr});
        // Building inside the try is what keeps half a text from the caller: an error in a late
        // section still returns the empty text.
        return SlagData(db, mode).build(CInt(kodenr), CStr(navn), year);
    } catch (const RuntimeError& e) {
        ui.message(Message{e.text(), kFejl, Buttons::OkOnly, Icon::Exclamation});
        return {};
    }
}

} // namespace pv::members
