/*
 * Gives each test a database file in a temporary directory of its own, with helpers that fill its
 * tables and read single values back. SetUp creates the file and builds both tables, so a derived
 * fixture that overrides it must call it before using the database. Tests add rows through the
 * insert helpers, let the controls work on them, and compare what was stored as text.
 */
#pragma once

#include "platform/dao/database.h"
#include "platform/dao/tabledef.h"
#include "platform/forms/cell_text.h"
#include "platform/dao/transaction.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace pv::forms::testing {

// A fresh database with two small tables:
//   Slag: Kodenr Long (primary key), Navn Text(30) unique.
//   Duer: Ring Text(11) (primary key), Koen Text(1), Lnr Text(4), SlagNr Long.
class FormsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        db = dao::Workspace::defaultWorkspace().createDatabase(dir.filePath("data.mdb"));
        makeTable("Slag", {{"Kodenr", dao::FieldType::Long, 0}, {"Navn", dao::FieldType::Text, 30}},
                  "Kodenr", "Navn");
        makeTable("Duer",
                  {{"Ring", dao::FieldType::Text, 11},
                   {"Koen", dao::FieldType::Text, 1},
                   {"Lnr", dao::FieldType::Text, 4},
                   {"SlagNr", dao::FieldType::Long, 0}},
                  "Ring", QString());
    }
    void TearDown() override { db.close(); }

    // The size is the length of a Text field; the Long fields pass 0.
    struct FieldSpec {
        const char* name;
        dao::FieldType type;
        int size;
    };

    // Builds the fields first, then the indexes that name them, and hands the finished definition
    // to the database last. The second index takes its field's own name; an empty `unique` leaves
    // it out, as for Duer.
    void makeTable(const QString& name, std::initializer_list<FieldSpec> fields, const QString& key,
                   const QString& unique)
    {
        dao::TableDef t = db.createTableDef(name);
        for (const FieldSpec& f : fields)
            t.appendField(t.createField(QString::fromUtf8(f.name), f.type, f.size));
        dao::Index pk = t.createIndex("PrimaryKey");
        pk.addField(key);
        pk.setPrimary(true);
        t.appendIndex(pk);
        if (!unique.isEmpty()) {
            dao::Index u = t.createIndex(unique);
            u.addField(unique);
            u.setUnique(true);
            t.appendIndex(u);
        }
        db.appendTableDef(t);
    }

    void addSlag(int kodenr, const QString& navn)
    {
        // The values go in as parameters, so a quote in a name needs no escaping. With
        // dbFailOnError a repeated Kodenr or Navn is an error, not a row quietly left out.
        db.execute("INSERT INTO Slag (Kodenr, Navn) VALUES (?, ?)", dao::dbFailOnError,
                   dao::Parameters{Variant(kodenr), Variant(navn)});
    }
    void addDue(const QString& ring, const QString& koen, int slagNr)
    {
        // Lnr is the ring's last four characters: "111-24-0002" gives "0002". No relation ties
        // SlagNr to Slag, so a loft number without a row there is accepted.
        db.execute("INSERT INTO Duer (Ring, Koen, Lnr, SlagNr) VALUES (?, ?, ?, ?)", dao::dbFailOnError,
                   dao::Parameters{Variant(ring), Variant(koen), Variant(ring.right(4)), Variant(slagNr)});
    }
    // Many pigeons in one transaction.
    void addManyDuer(int count)
    {
        pv::dao::Transaction tx(db);
        // The number is padded to the full 11 characters of Ring, so 7 becomes "00000000007".
        // Counting starts at 0 on every call, so a second call in the same database would repeat
        // primary keys.
        for (int i = 0; i < count; ++i)
            addDue(QStringLiteral("%1").arg(i, 11, 10, QLatin1Char('0')), "A", 1);
        tx.commit();
    }
    // The first column of the first row of a query, or Null.
    Variant lookup(const QString& sql)
    {
        dao::Recordset rs = db.openRecordset(sql, dao::RecordsetType::Snapshot);
        return rs.eof() ? Variant::null() : rs.value(0);
    }
    // The same as text: "Null" for Null.
    QString stored(const QString& sql)
    {
        // A query without rows and a field holding Null both give "Null", so a test must know that
        // its row exists.
        const Variant v = lookup(sql);
        return v.isNull() ? QStringLiteral("Null") : cellText(v);
    }

    // Declared before the database, so it is destroyed after it, and the directory is removed once
    // nothing here holds the file.
    QTemporaryDir dir;
    dao::Database db;
};

} // namespace pv::forms::testing
