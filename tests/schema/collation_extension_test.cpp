// The loadable extension in the program folder lets a plain SQLite connection (as the sqlite3
// shell opens one) check, query and change a club file in the program's text order and under its
// field rules.

#include "tests/support/club_database.h"

#include <sqlite3.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TEST(CollationExtension, PlainConnectionChecksAndOrdersAClubFile)
{
    pv::test::ClubDatabase club;
    int number = 0;
    for (const char* name : {"Åse", "bo", "Ørn", "Anders", "ærø", "Zink", "Carl"})
        club.exec(QStringLiteral("INSERT INTO Slag (Kodenr, Navn) VALUES (?, ?)"),
                  {pv::Variant(++number), pv::Variant(QString::fromUtf8(name))});
    club.db.close();

    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open_v2(club.path().toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    auto query = [db](const char* sql, std::vector<std::string>& rows) {
        sqlite3_stmt* st = nullptr;
        int rc = sqlite3_prepare_v2(db, sql, -1, &st, nullptr);
        while (rc == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW)
            rows.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
        sqlite3_finalize(st);
        return rc == SQLITE_OK ? std::string() : std::string(sqlite3_errmsg(db));
    };

    // Without the extension the standard tools cannot read the indexes.
    std::vector<std::string> rows;
    EXPECT_NE(query("PRAGMA integrity_check", rows).find("no such collation sequence"), std::string::npos);

    ASSERT_EQ(sqlite3_enable_load_extension(db, 1), SQLITE_OK);
    char* error = nullptr;
    const int rc = sqlite3_load_extension(db, PEL_PROGRAM_DIR "/jettext", nullptr, &error);
    EXPECT_EQ(rc, SQLITE_OK) << (error ? error : "");
    sqlite3_free(error);

    rows.clear();
    EXPECT_EQ(query("PRAGMA integrity_check", rows), "");
    EXPECT_EQ(rows, std::vector<std::string>{"ok"});

    rows.clear();
    EXPECT_EQ(query("SELECT Navn FROM Slag ORDER BY Navn", rows), "");
    const std::vector<std::string> order = {"Anders", "bo", "Carl", "Zink", "ærø", "Ørn", "Åse"};
    EXPECT_EQ(rows, order);
    rows.clear();
    EXPECT_EQ(query("SELECT Navn FROM Slag WHERE Navn = 'ØRN'", rows), "");
    EXPECT_EQ(rows, std::vector<std::string>{"Ørn"});
    sqlite3_close(db);
}

// Changes made outside the program meet the same field rules: a value that breaks one is refused
// and the row keeps what it had; a sound change goes through.
TEST(CollationExtension, PlainConnectionWritesAreCheckedByTheFieldRules)
{
    pv::test::ClubDatabase club;
    club.exec(QStringLiteral("INSERT INTO Kapflyvninger (Uge, Farvekode) VALUES (20, '88')"));
    club.db.close();

    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(club.path().toUtf8().constData(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_enable_load_extension(db, 1), SQLITE_OK);
    char* error = nullptr;
    ASSERT_EQ(sqlite3_load_extension(db, PEL_PROGRAM_DIR "/jettext", nullptr, &error), SQLITE_OK) << (error ? error : "");
    sqlite3_free(error);
    const auto run = [db](const char* sql) {
        const int rc = sqlite3_exec(db, sql, nullptr, nullptr, nullptr);
        return rc == SQLITE_OK ? std::string() : std::string(sqlite3_errmsg(db));
    };
    const auto week = [db] {
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(db, "SELECT Uge FROM Kapflyvninger", -1, &st, nullptr);
        const int value = sqlite3_step(st) == SQLITE_ROW ? sqlite3_column_int(st, 0) : -1;
        sqlite3_finalize(st);
        return value;
    };

    const struct {
        const char* sql;
        const char* refusal; // part of the error, or "" when the change is taken
    } cases[] = {
        {"UPDATE Kapflyvninger SET Uge = 60", "Uge skal være mellem 1 og 53"},
        {"UPDATE Kapflyvninger SET Farvekode = printf('%060d', 1)", "3163"},
        {"INSERT INTO Kapflyvninger (Uge, Farvekode) VALUES (0, '89')", "Uge skal være mellem 1 og 53"},
        {"UPDATE Kapflyvninger SET Uge = 21", ""},
    };
    for (const auto& c : cases) {
        const std::string result = run(c.sql);
        if (*c.refusal)
            EXPECT_NE(result.find(c.refusal), std::string::npos) << c.sql << ": " << result;
        else
            EXPECT_EQ(result, "") << c.sql;
    }
    EXPECT_EQ(week(), 21);
    sqlite3_close(db);
}

} // namespace
