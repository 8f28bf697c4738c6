#pragma once

#include "platform/dao/database.h"
#include "platform/value/variant.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace pv::test {

// A small club for print tests: `count` lofts (at most 40) with Danish names and addresses,
// stored out of loft-number order, some fields Null. Columns are those of the member-list query:
// every field of Slag that the lists show, with the club's number and name beside each loft.
struct ClubFixture {
    QStringList columns;
    QList<QList<Variant>> rows;
};

inline ClubFixture memberListFixture(int count = 40)
{
    static const char* const first[] = {"Søren", "Ærtebjerg", "Åse", "Bjørn", "Kåre", "Mette", "Jørgen", "Lærke"};
    static const char* const last[] = {"Østergård", "Hansen", "Æbelø", "Kjær", "Ågård"};
    static const char* const towns[] = {"Ærøskøbing", "Åbenrå", "Næstved", "Søborg", "Højby"};
    static const char* const posts[] = {"5970", "6200", "4700", "2860", "4573"};
    ClubFixture f;
    f.columns = QStringList{"Kodenr", "Navn", "Sektion", "Adreese", "Postnummer", "By", "Telefon",
                            "Fax", "Email", "Markering", "Begynder", "CHR", "Forening", "Foreningsnavn"};
    for (int i = 0; i < qMin(count, 40); ++i) {
        const int nr = (i * 17) % 40 + 1; // every number 1..40 once, out of order
        const QString name = QStringLiteral("%1 %2 %3").arg(QString::fromUtf8(first[nr % 8]),
                                                            QString::fromUtf8(last[nr % 5])).arg(nr);
        f.rows << QList<Variant>{
            Variant::integer(std::int16_t(nr)),
            Variant(name),
            Variant(QStringLiteral("0%1").arg(nr % 3 + 1)),
            Variant(QStringLiteral("Duevej %1").arg(nr * 3)),
            Variant(QString::fromUtf8(posts[nr % 5])),
            Variant(QString::fromUtf8(towns[nr % 5])),
            Variant(QStringLiteral("%1 %2 %3 %4").arg(20 + nr).arg(30 + nr).arg(40 + nr).arg(50 + nr)),
            nr % 4 == 0 ? Variant(QStringLiteral("%1 11 22 33").arg(60 + nr)) : Variant::null(),
            nr % 3 == 0 ? Variant::null() : Variant(QStringLiteral("slag%1@example.dk").arg(nr)),
            nr % 7 == 0 ? Variant("J") : (nr % 11 == 0 ? Variant("P") : Variant::null()),
            Variant(nr % 9 == 0),
            Variant(QStringLiteral("%1").arg(100000 + nr * 7)),
            Variant("123"),
            Variant(QString::fromUtf8("Brevdueforeningen Ørnen")),
        };
    }
    return f;
}

// Adds the fixture's lofts to the club database's Slag, the fields Slag has.
inline void addLofts(dao::Database& db, const ClubFixture& club)
{
    dao::Recordset rs = db.openRecordset(QStringLiteral("Slag"), dao::RecordsetType::Dynaset);
    for (const auto& row : club.rows) {
        rs.addNew();
        for (int c = 0; c < club.columns.size(); ++c)
            if (rs.fieldIndex(club.columns[c]) >= 0)
                rs.setValue(club.columns[c], row[c]);
        rs.update();
    }
}

} // namespace pv::test
