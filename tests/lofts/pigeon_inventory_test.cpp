/*
 * Covers how ring numbers and sexes are typed, checked and stored, and how a loft's pigeons are
 * counted and created in ranges. The PigeonRules tests need no database and pass the date in where
 * a rule depends on it. The PigeonInventory tests fill a club database, call the function and
 * check both its return value and the rows left behind. The range test builds on its own earlier
 * steps, so the rings made by one call decide what the next one meets.
 */
#include "lofts/pigeon_inventory.h"

#include "platform/dao/database.h"
#include "platform/value/errors.h"
#include "tests/support/club_database.h"

#include <gtest/gtest.h>

#include <sqlite3.h>

namespace pv::lofts {
namespace {

// A ring is three, two and four digits, with the dashes optional on input. A short serial is
// padded, so "1232415" becomes 123-24-0015, and a dashed one that is too long is cut to four
// digits, so 12345 becomes 1234. The first two groups are never padded, which is why "12-24-0015"
// is refused.
TEST(PigeonRules, RingAsTyped)
{
    const struct {
        const char* typed;
        const char* ring; // nullptr: refused
    } cases[] = {
        {"123-24-15", "123-24-0015"},   {"123-24-0015", "123-24-0015"}, {"12324-15", "123-24-0015"},
        {"123-2415", "123-24-0015"},    {"1232415", "123-24-0015"},     {"123240015", "123-24-0015"},
        {"123-24-12345", "123-24-1234"}, {"12-24-0015", nullptr},        {"", nullptr},
        {"123-2", nullptr},             {"abc-24-0015", nullptr},       {"123-24-1a", nullptr},
    };
    for (const auto& c : cases) {
        const std::optional<QString> ring = normaliseRing(QString::fromUtf8(c.typed));
        EXPECT_EQ(ring.has_value(), c.ring != nullptr) << c.typed;
        if (c.ring) {
            EXPECT_EQ(*ring, QString::fromUtf8(c.ring)) << c.typed;
        }
    }
    // Typing "u" is turned into the capital here, whereas the save check below refuses a
    // lower-case "a".
    EXPECT_EQ(normaliseSex("u"), QStringLiteral("U"));
    EXPECT_EQ(normaliseSex(""), std::nullopt);
    EXPECT_EQ(normaliseSex("B"), std::nullopt);
}

// A ring from the current year counts as young through 31 August and must then have sex X; from 1
// September A and U are accepted too. An empty sex is filled in, with X for the young bird and A
// for the 2024 ring in January. The ring is not padded at this point, so "123-24-001" is refused.
TEST(PigeonRules, SaveRulesOverTheMonths)
{
    const struct {
        int month, day;
        const char* ring;
        const char* sex;
        const char* message; // nullptr: saved
        // The sex that is saved, which differs from the typed one when that was empty.
        const char* stored;
    } cases[] = {
        {8, 31, "123-25-0001", "A", "Køn skal være X for unger.", nullptr},
        {8, 31, "123-25-0001", "U", "Køn skal være X for unger.", nullptr},
        {8, 31, "123-25-0001", "X", nullptr, "X"},
        {8, 31, "123-25-0001", "", nullptr, "X"},
        {9, 1, "123-25-0001", "A", nullptr, "A"},
        {9, 1, "123-25-0001", "U", nullptr, "U"},
        {1, 10, "123-24-0001", "X", nullptr, "X"},
        {1, 10, "123-24-0001", "A", nullptr, "A"},
        {1, 10, "123-24-0001", "", nullptr, "A"},
        {1, 10, "123-24-001", "A", "Ringnummer skal bestå af ni cifre.", nullptr},
        {1, 10, "123-24-0001", "Q", "Køn skal være A, U eller X.", nullptr},
        {1, 10, "123-24-0001", "a", "Køn skal være A, U eller X.", nullptr},
    };
    for (const auto& c : cases) {
        const PigeonRowCheck r = checkPigeonRow(c.ring, QString::fromUtf8(c.sex), QDate(2025, c.month, c.day));
        EXPECT_EQ(r.ok, c.message == nullptr) << c.ring << " " << c.sex << " " << c.month;
        if (c.message) {
            EXPECT_EQ(r.message, QString::fromUtf8(c.message));
            // The column tells where the fault is, 0 for the ring and 1 for the sex. It is worked
            // out here from how the expected message begins.
            EXPECT_EQ(r.column, QString::fromUtf8(c.message).startsWith("Ring") ? 0 : 1);
        } else {
            EXPECT_EQ(r.sex, QString::fromUtf8(c.stored)) << c.ring << " " << c.sex;
        }
    }
}

TEST(PigeonRules, TypingAidsAndTheNewPrefix)
{
    const struct {
        const char* text;
        // Suppresses the automatic dash: "123" gets one when this is false and none when it is
        // true.
        bool prefix;
        bool dash;
        // Set once all nine digits are there, wherever the dashes are, so "12324-0015" advances
        // and "123-24-001" does not.
        bool advance;
    } aids[] = {
        {"123", false, true, false},  {"123", true, false, false},      {"123-24", false, true, false},
        {"12", false, false, false},  {"123-2", false, false, false},    {"123-24-001", false, false, false},
        {"123-24-0015", false, false, true}, {"123240015", false, false, true}, {"123-240015", false, false, true},
        {"12324-0015", false, false, true},
    };
    for (const auto& a : aids) {
        const RingTypingAid aid = ringTypingAid(a.text, a.prefix);
        EXPECT_EQ(aid.appendDash, a.dash) << a.text;
        EXPECT_EQ(aid.advance, a.advance) << a.text;
    }
    const QDate today(2025, 5, 1);
    // The prefix of a complete last ring comes first, then the given fallback prefix, then the
    // club number with the two-digit year, and finally an empty text. "123-24-001" lacks a digit,
    // so the second call uses the fallback.
    EXPECT_EQ(newPigeonPrefix("123-24-0015", "045-25-", QStringLiteral("005"), today), QStringLiteral("123-24-"));
    EXPECT_EQ(newPigeonPrefix("123-24-001", "045-25-", QStringLiteral("005"), today), QStringLiteral("045-25-"));
    EXPECT_EQ(newPigeonPrefix("", "", QStringLiteral("005"), today), QStringLiteral("005-25-"));
    EXPECT_EQ(newPigeonPrefix("", "", std::nullopt, today), QString());
}

class PigeonInventory : public ::testing::Test {
protected:
    // Sex and active mark are Variants so that a test can store Null in them.
    void addPigeon(const char* ring, const QString& slag, const Variant& kon, const Variant& aktiv)
    {
        club.exec("INSERT INTO Duebestand ([Ring nummer], SlagRef, Køn, Aktiv) VALUES (?, ?, ?, ?)",
                  {Variant(ring), Variant(slag), kon, aktiv});
    }
    test::ClubDatabase club;
};

TEST_F(PigeonInventory, CountersOfALoftWithAQuoteInItsName)
{
    const QString loft = QStringLiteral("Slag 'Nord'");
    addPigeon("123-24-0001", loft, Variant("A"), Variant("X"));
    addPigeon("123-25-0002", loft, Variant("X"), Variant("X"));
    addPigeon("123-25-0003", loft, Variant("X"), Variant::null());
    addPigeon("123-25-0004", "Syd", Variant("X"), Variant("X"));
    const PigeonCounts c = countPigeons(club.db, loft);
    // In order these are all pigeons, active, young and young active. Of the loft's three, 0001
    // and 0002 are active, 0002 and 0003 are young, and only 0002 is both. The pigeon in Syd is
    // left out.
    EXPECT_EQ((QList<long>{c.pigeons, c.active, c.young, c.youngActive}), (QList<long>{3, 2, 2, 1}));
    EXPECT_EQ(countPigeons(club.db, "Tom").pigeons, 0);

    club.exec("INSERT INTO Deltagere (KapflyvningREF, [Ring nummer], SlagRef) VALUES (1, '123-25-0004', 'Syd')");
    // The holder comes from the pigeon's own row and the entry loft from its race entry, so 0003,
    // which is in the stock but not entered, has no entry loft.
    EXPECT_EQ(ringHolder(club.db, "123-25-0004"), QStringLiteral("Syd"));
    EXPECT_EQ(ringEntryLoft(club.db, "123-25-0004"), QStringLiteral("Syd"));
    EXPECT_EQ(ringEntryLoft(club.db, "123-25-0003"), std::nullopt);
    EXPECT_EQ(ringHolder(club.db, "999-25-0003"), std::nullopt);
}

TEST_F(PigeonInventory, RingRange)
{
    // Without a settings row there is no club number, which is different from an empty one.
    club.exec("DELETE FROM Generelt");
    EXPECT_EQ(settingsClubNumber(club.db), std::nullopt);
    club.exec("INSERT INTO Generelt (ID, Forening) VALUES (1, '5')");
    // The stored '5' comes back padded to the three digits used in a ring.
    ASSERT_EQ(settingsClubNumber(club.db), QStringLiteral("005"));
    const QDate today(2025, 5, 1);
    // The loft needs a row in Slag, because a range for a loft that is not there is refused, as
    // the end of this test shows.
    club.exec("INSERT INTO Slag (Kodenr, Navn) VALUES (1, 'Nord')");
    addPigeon("005-25-0003", "Syd", Variant("X"), Variant::null());
    QStringList asked;
    // Builds the question callback, which notes each ring and its holder and gives a fixed answer.
    // The answer is captured by value because the returned lambda outlives the parameter; the list
    // is captured by reference and lives as long as the test.
    auto goOn = [&](bool answer) {
        return [&, answer](const QString& ring, const QString& loft) {
            asked << ring + u' ' + loft;
            return answer;
        };
    };
    // Ring 0003 is taken by Syd, so going on past it yields four of the five, and the question is
    // asked once.
    EXPECT_EQ(createRingRange(club.db, "Nord", "005", 1, 5, today, goOn(true)), 4);
    EXPECT_EQ(asked, QStringList{"005-25-0003 Syd"});
    EXPECT_EQ(club.count("SELECT * FROM Duebestand WHERE SlagRef = 'Nord' AND Køn = 'X' AND Aktiv Is Null "
                         "AND Lnr = Val(Right([Ring nummer], 4)) AND [Ring nummer] Like '005-25-000#'"),
              4);
    // Cancel keeps what was made before it.
    asked.clear();
    EXPECT_EQ(createRingRange(club.db, "Nord", "005", 6, 9, today, goOn(true)), 4);
    // Both rings are free, so the declining callback is not consulted. 9999 is the highest serial
    // that four digits can hold.
    EXPECT_EQ(createRingRange(club.db, "Nord", "005", 9998, 9999, today, goOn(false)), 2);
    // The question also comes up when the loft itself holds the ring. Declining at the first ring
    // creates nothing, not even the free 0010.
    EXPECT_EQ(createRingRange(club.db, "Nord", "005", 1, 10, today, goOn(false)), 0);
    EXPECT_EQ(asked, QStringList{"005-25-0001 Nord"});

    // A failure in the middle leaves none of the range.
    ASSERT_EQ(sqlite3_exec(club.db.handle(),
                           "CREATE TRIGGER refuse BEFORE INSERT ON Duebestand WHEN NEW.[Ring nummer] = '005-25-0103' "
                           "BEGIN SELECT RAISE(ABORT, 'nej'); END",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    const long before = club.count("SELECT * FROM Duebestand");
    // Rings 0101 and 0102 come before the refused 0103 and must be undone with it.
    EXPECT_THROW(createRingRange(club.db, "Nord", "005", 101, 105, today, goOn(true)), RuntimeError);
    EXPECT_EQ(club.count("SELECT * FROM Duebestand"), before);

    // A loft another program deleted since its window read it gets no ring.
    try {
        // Vest has no row in Slag. A try block is used here because the error number has to be
        // read, not only the type of the exception.
        createRingRange(club.db, "Vest", "005", 201, 203, today, goOn(true));
        ADD_FAILURE() << "a gone loft got rings";
    } catch (const RuntimeError& e) {
        EXPECT_EQ(e.number(), dao::jet::RecordDeleted);
    }
    EXPECT_EQ(club.count("SELECT * FROM Duebestand"), before);
}

} // namespace
} // namespace pv::lofts
