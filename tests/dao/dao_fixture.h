#pragma once

#include "platform/dao/database.h"
#include "tests/support/raised.h"
#include "tests/support/row_text.h"

#include <QTemporaryDir>

#include <functional>
#include <string>

#include <gtest/gtest.h>

namespace pv::dao::testing {

// A fresh database file in a temporary folder, with a small table of lofts.
class DaoTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        db = Workspace::defaultWorkspace().createDatabase(path("data.mdb"));
    }
    void TearDown() override { db.close(); }

    QString path(const QString& name) const { return dir.filePath(name); }

    // Slag: Kodenr Long (unique primary key), Navn Text(30) unique, Adresse Text(50) (empty
    // allowed), Aktiv Boolean default True.
    TableDef makeSlag()
    {
        TableDef t = db.createTableDef("Slag");
        t.appendField(t.createField("Kodenr", FieldType::Long));
        t.appendField(t.createField("Navn", FieldType::Text, 30));
        Field adr = t.createField("Adresse", FieldType::Text, 50);
        adr.setAllowZeroLength(true);
        t.appendField(adr);
        Field aktiv = t.createField("Aktiv", FieldType::Boolean);
        aktiv.setDefaultValue("True");
        t.appendField(aktiv);
        Index pk = t.createIndex("PrimaryKey");
        pk.addField("Kodenr");
        pk.setPrimary(true);
        t.appendIndex(pk);
        Index navn = t.createIndex("Navn");
        navn.addField("Navn");
        navn.setUnique(true);
        t.appendIndex(navn);
        db.appendTableDef(t);
        return t;
    }

    QTemporaryDir dir;
    Database db;
};

// The rows of a query or table as "a|b;c|d" (fields as test::cellText writes them).
inline std::string recordsetRows(Database& db, const QString& source, const Parameters& parameters = {})
{
    return test::joinedRows(db, source, parameters).join(u';').toStdString();
}

using test::errorOf;

} // namespace pv::dao::testing
