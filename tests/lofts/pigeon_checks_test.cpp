/*
 * Exercises the date entry, row checks and bulk commands for a loft's vaccination and ownership
 * control. The first three tests run tables of input through functions that need no database and
 * compare the returned text or refusal. The CheckStamping tests seed a club database, read a
 * grid's record source into a ShownPigeons list, hand that list to a command and then count rows
 * to see what changed. The list is a picture of one moment, so changes made after it was read
 * separate the pigeons a command may touch from those it must leave alone.
 */
#include "lofts/pigeon_checks.h"

#include "platform/dao/database.h"
#include "platform/value/conversions.h"
#include "platform/value/dates.h"
#include "tests/support/club_database.h"

#include <gtest/gtest.h>

#include <sqlite3.h>

namespace pv::lofts {
namespace {

using Kind = CheckKind;
// Two values for today on either side of 1 November, where the vaccination season turns. March
// 2025 lies in the season from 01-11-24 to 31-10-25, and November 2025 in the one that starts
// 01-11-25.
const QDate kMarch15(2025, 3, 15);
const QDate kNov20(2025, 11, 20);

// A vaccination date typed without a year gets the year that puts it inside the season of today.
// In March 2025 "0111" becomes 01-11-24, while on 20 November "0103" becomes 01-03-26. Ownership
// control has no season, so on that November day "0103" stays in the calendar year and becomes
// 01-03-25.
TEST(CheckRules, DatesAsTyped)
{
    const struct {
        QDate today;
        Kind kind;
        // True for a text box, false for a grid cell. A cell gets the same expansion of "0111" but
        // is not reported as complete.
        bool box;
        const char* typed;
        const char* becomes; // nullptr: unchanged
        // Whether the typed text amounts to a finished date, which can be so without a rewrite:
        // "01-03-25" is complete and left as it is, "01-03-2" is neither rewritten nor complete.
        bool complete;
    } cases[] = {
        {kMarch15, Kind::Vaccination, true, "0111", "01-11-24", true},
        {kMarch15, Kind::Vaccination, true, "0103", "01-03-25", true},
        {kNov20, Kind::Vaccination, true, "0103", "01-03-26", true},
        {kNov20, Kind::Vaccination, true, "0111", "01-11-25", true},
        {kNov20, Kind::Ownership, true, "0103", "01-03-25", true},
        {kMarch15, Kind::Vaccination, true, "010325", "01-03-25", true},
        {kMarch15, Kind::Vaccination, true, "01032025", "01-03-25", true},
        {kMarch15, Kind::Vaccination, true, "01-03-2025", "01-03-25", true},
        {kMarch15, Kind::Vaccination, true, "01-03-25", nullptr, true},
        {kMarch15, Kind::Vaccination, true, "01-03-2", nullptr, false},
        {kMarch15, Kind::Vaccination, true, "010", nullptr, false},
        {kMarch15, Kind::Vaccination, false, "0111", "01-11-24", false},
        {kMarch15, Kind::Vaccination, false, "01032025", nullptr, false}, // no eight-digit form in a cell
    };
    for (const auto& c : cases) {
        const DateTyping t = dateTyping(QString::fromUtf8(c.typed), c.today, c.kind, c.box);
        // A rewrite must be absent, not merely equal to the typed text, when nothing changes.
        EXPECT_EQ(t.text.has_value(), c.becomes != nullptr) << c.typed;
        if (c.becomes) {
            EXPECT_EQ(*t.text, QString::fromUtf8(c.becomes)) << c.typed;
        }
        EXPECT_EQ(t.complete, c.complete) << c.typed;
    }
}

TEST(CheckRules, DateBoxesAndTheSeason)
{
    // The season that holds kMarch15, with both end days allowed: 01-11-24 and 31-10-25 pass
    // below, 31-10-24 and 01-11-25 do not.
    const QString season = QStringLiteral("Dato skal ligge mellem 01-11-2024 og 31-10-2025.");
    // A box's refusal names its form, or the season, and Esc.
    const QString form[] = {
        QString::fromUtf8("Ugyldig dato.\r\n\r\nIndtast vaccinationsdatoen som dag og måned med fire cifre (DDMM), eller fortryd ændringen med Esc."),
        QString::fromUtf8("Ugyldig dato.\r\n\r\nIndtast ejerkontroldatoen som dag og måned med fire cifre (DDMM), eller fortryd ændringen med Esc."),
    };
    // A box adds the way out to the season text; a cell gives the season text alone.
    const QString seasonInBox = season + QString::fromUtf8("\r\n\r\nRet datoen, eller fortryd ændringen med Esc.");
    // In this table Season occurs for vaccination only, since an ownership date is held to its
    // form and not to a season.
    enum Outcome { Passes, Form, Season };
    // The form is judged before the season. 29-02-24 is a real leap day and fails only for lying
    // before November 2024, whereas 29-02-25 does not exist and is refused for both kinds. Day and
    // month need two digits, so "1-11-24" is refused, and an empty box passes.
    const struct {
        const char* text;
        Outcome vaccination;
        Outcome ownership;
    } cases[] = {
        {"", Passes, Passes},
        {"31-02-25", Form, Form},
        {"29-02-24", Season, Passes},
        {"29-02-25", Form, Form},
        {"01-11-24", Passes, Passes},
        {"31-10-25", Passes, Passes},
        {"01-11-25", Season, Passes},
        {"31-10-24", Season, Passes},
        {"1-11-24", Form, Form},
        {"01-13-24", Form, Form},
        {"32-05-25", Form, Form},
    };
    for (const auto& c : cases) {
        for (Kind kind : {Kind::Vaccination, Kind::Ownership}) {
            const Outcome expected = kind == Kind::Vaccination ? c.vaccination : c.ownership;
            const std::optional<QString> r = dateBoxRefusal(QString::fromUtf8(c.text), kMarch15, kind);
            EXPECT_EQ(r.has_value(), expected != Passes) << c.text;
            if (r && expected != Passes) {
                // The form text differs by kind, with vaccination at index 0 and ownership at
                // index 1.
                EXPECT_EQ(*r, expected == Season ? seasonInBox : form[kind == Kind::Vaccination ? 0 : 1]) << c.text;
            }
        }
    }
    // Reading a box's date does not involve the season, so this leap day is returned although the
    // vaccination check above refuses it.
    EXPECT_TRUE(boxDate("29-02-24").has_value());
    EXPECT_EQ(dateCellRefusal(Variant("31-10-25"), kMarch15, Kind::Vaccination), std::nullopt);
    EXPECT_EQ(dateCellRefusal(Variant("01-11-25"), kMarch15, Kind::Vaccination), season);
    // In a cell the form refusal is the short sentence without the instructions that a box gives.
    EXPECT_EQ(dateCellRefusal(Variant("ikke en dato"), kMarch15, Kind::Ownership), QStringLiteral("Ugyldig dato."));
    // The season opens on 1 November of the same year once that day has passed.
    EXPECT_EQ(vaccinationSeason(kNov20).first, QDate(2025, 11, 1));
}

TEST(CheckRules, RowChecksFirstFailingWins)
{
    const Variant d1 = dateVariant(QDate(2025, 1, 10)), d2 = dateVariant(QDate(2025, 2, 10));
    const Variant none = Variant::null(), k = Variant("Jens"), x = Variant("X");
    // The row's values run first date, first controller, second date, second controller, active
    // mark.
    const struct {
        VaccinationRow row;
        const char* message;
    } cases[] = {
        {{d1, none, d2, none, x}, "Dato og kontrollant for 1. vaccination skal begge angives eller være tomme."},
        {{none, k, none, none, none}, "Dato og kontrollant for 1. vaccination skal begge angives eller være tomme."},
        {{d1, k, d2, none, x}, "Dato og kontrollant for 2. vaccination skal begge angives eller være tomme."},
        {{d1, k, d1, k, x}, "Dato for 1. og 2. vaccination kan ikke være ens."},
        {{none, none, none, none, x}, "Due kan ikke gøres aktiv uden vaccination."},
        {{none, none, d2, k, x}, nullptr},
        {{d1, k, d2, k, x}, nullptr},
        {{none, none, none, none, none}, nullptr},
    };
    // Order matters where a row breaks several rules. The first case lacks both controllers, yet
    // only the message for the first vaccination is expected. An active pigeon needs just one
    // complete vaccination, and the second alone will do.
    for (const auto& c : cases) {
        const std::optional<QString> r = vaccinationRowRefusal(c.row);
        // QString compares null and empty as equal, so an accepted row, which has no refusal,
        // matches the missing message.
        EXPECT_EQ(r.value_or(QString()), QString::fromUtf8(c.message ? c.message : ""));
    }
    EXPECT_EQ(ownershipRowRefusal(d1, none), QStringLiteral("Dato og kontrollant skal begge angives eller være tomme."));
    EXPECT_EQ(ownershipRowRefusal(d1, k), std::nullopt);
}

// GoogleTest builds a new fixture object for each test, so every test starts from its own club and
// the rows that SetUp adds.
class CheckStamping : public ::testing::Test {
protected:
    // The three pigeons of the loft differ in what they hold: 0001 has no vaccination, 0002 has
    // both and 0003 has only the second.
    void SetUp() override
    {
        // A loft with a quote in its name: its pigeons are found through bound values.
        add("123-24-0001", "A", Variant::null(), Variant::null(), Variant::null());
        add("123-24-0002", "U", dateVariant(QDate(2025, 1, 5)), dateVariant(QDate(2025, 3, 1)), Variant("X"));
        add("123-24-0003", "X", Variant::null(), dateVariant(QDate(2025, 2, 1)), Variant("X"));
        // A row in another loft, which shows whether a command reaches beyond the loft of its
        // grid.
        club.exec("INSERT INTO Duebestand ([Ring nummer], SlagRef) VALUES ('123-24-0009', 'Andet')");
    }
    void add(const char* ring, const char* kon, const Variant& d1, const Variant& d2, const Variant& aktiv)
    {
        // Each date is bound twice, once for its own column and once for the IIf that sets the
        // controller. The controller is therefore 'Ole' exactly when the date is present, which
        // keeps the rule that the two go together. The value list must follow the order of the
        // question marks.
        club.exec("INSERT INTO Duebestand ([Ring nummer], SlagRef, Køn, VaccDato1, VaccKontrollant1, VaccDato2, "
                  "VaccKontrollant2, Aktiv) VALUES (?, ?, ?, ?, IIf(IsNull(?), Null, 'Ole'), ?, IIf(IsNull(?), Null, 'Ole'), ?)",
                  {Variant(ring), Variant(kLoft), Variant(kon), d1, d1, d2, d2, aktiv});
    }
    // The pigeons a grid over `source` shows once it has read its rows.
    ShownPigeons shown(const RecordSource& source)
    {
        // The source is kept next to the rings, since the commands receive both.
        ShownPigeons pigeons{source, {}};
        // A snapshot is not altered by later writes, so the rings are those present when it was
        // opened.
        for (dao::Recordset rs = club.db.openRecordset(source.sql, dao::RecordsetType::Snapshot, dao::dbReadOnly,
                                                       source.parameters);
             !rs.eof(); rs.moveNext())
            pigeons.rings << CStr(rs.value(QStringLiteral("Ring nummer")));
        return pigeons;
    }
    long count(const char* where)
    {
        // The condition becomes part of the SQL text and is not bound, so any quotes in it must
        // already be valid SQL. Passing "True" counts the whole table.
        return club.count(QStringLiteral("SELECT * FROM Duebestand WHERE %1").arg(QString::fromUtf8(where)));
    }
    const QString kLoft = QStringLiteral("Slag 'Nord'");
    test::ClubDatabase club;
};

TEST_F(CheckStamping, HeaderStampingOfTheShownPigeons)
{
    const QDate march1(2025, 3, 1);
    stampVaccination(club.db, shown(vaccinationSource(kLoft)), march1, "Jens");
    // 0002's second vaccination is on that day: its first stays.
    EXPECT_EQ(count("VaccDato1 = #2025-03-01# AND VaccKontrollant1 = 'Jens'"), 2);
    // The first vaccination keeps its January date. Stamping 1 March would have given both
    // vaccinations the same day, which the row check refuses.
    EXPECT_EQ(count("[Ring nummer] = '123-24-0002' AND VaccDato1 = #2025-01-05#"), 1);

    // No date and an empty controller clear the first vaccination instead of stamping it.
    stampVaccination(club.db, shown(vaccinationSource(kLoft)), std::nullopt, "");
    EXPECT_EQ(count("SlagRef <> 'Andet' AND VaccDato1 Is Null AND VaccKontrollant1 Is Null"), 3);
    // Those with a second vaccination stay active.
    EXPECT_EQ(count("Aktiv = 'X'"), 2);

    stampActive(club.db, shown(vaccinationSource(kLoft, AgeFilter::OnlyOld)), std::nullopt, "");
    EXPECT_EQ(count("Aktiv = 'X'"), 2); // 0001 has no date and the boxes are empty
    // With the boxes filled, activating a pigeon without a vaccination also stamps its first one,
    // so 0001 gets the date and becomes the third active pigeon.
    stampActive(club.db, shown(vaccinationSource(kLoft, AgeFilter::OnlyOld)), march1, "Jens");
    EXPECT_EQ(count("Aktiv = 'X' AND SlagRef <> 'Andet'"), 3);
    EXPECT_EQ(count("[Ring nummer] = '123-24-0001' AND VaccDato1 = #2025-03-01#"), 1);

    // All three pigeons of the loft are stamped, whatever their vaccinations.
    stampOwnership(club.db, shown(ownershipSource(kLoft, "005")), march1, "Jens");
    EXPECT_EQ(count("EjerKontrolDato = #2025-03-01# AND EjerKontrollant = 'Jens'"), 3);
    EXPECT_EQ(count("SlagRef = 'Andet' AND EjerKontrolDato Is Null"), 1);
}

// The grid read its rows; then another program adds a pigeon the grid does not show and deletes
// one it shows: the commands act on the shown pigeons still there and name the one that went.
TEST_F(CheckStamping, CommandsActOnTheShownPigeonsOnly)
{
    // The grid must be read before the two changes below, or it would already reflect them.
    const ShownPigeons grid = shown(vaccinationSource(kLoft));
    add("123-24-0004", "A", Variant::null(), Variant::null(), Variant::null()); // unseen
    club.exec("DELETE FROM Duebestand WHERE [Ring nummer] = '123-24-0003'");
    const QStringList gone{"123-24-0003"};
    const QDate march1(2025, 3, 1);

    // The command returns the rings of the grid that it no longer found in the table.
    EXPECT_EQ(stampActive(club.db, grid, march1, "Jens"), gone);
    EXPECT_EQ(count("[Ring nummer] = '123-24-0004' AND VaccDato1 Is Null AND Aktiv Is Null"), 1) << "the unseen pigeon was stamped";
    EXPECT_EQ(count("[Ring nummer] = '123-24-0001' AND VaccDato1 = #2025-03-01# AND Aktiv = 'X'"), 1);
    // The same grid is used again without being refreshed, so the missing ring is reported once
    // more.
    EXPECT_EQ(stampVaccination(club.db, grid, std::nullopt, ""), gone);
    EXPECT_EQ(count("[Ring nummer] = '123-24-0001' AND VaccDato1 Is Null"), 1);

    // Having no first vaccination is what counts: 0002 is listed although its second is still
    // there. 0004 also lacks one but was never in the grid.
    const NotVaccinated found = notVaccinated(club.db, grid, kLoft);
    EXPECT_EQ(found.others, (QStringList{"123-24-0001", "123-24-0002"}));
    EXPECT_EQ(found.gone, gone);
    // Neither pigeon is entered in a race, so the flag for entered pigeons can stay false and the
    // callback has nothing to do.
    deleteNotVaccinated(club.db, found, false, [](int) {});
    EXPECT_EQ(count("SlagRef <> 'Andet'"), 1) << "the unseen pigeon was deleted";
    EXPECT_EQ(count("[Ring nummer] = '123-24-0004'"), 1);
    EXPECT_EQ(passedOverText(gone), QStringLiteral("Posten er slettet.\r\n\r\nSprunget over: 123-24-0003"));
}

TEST_F(CheckStamping, DeletingNotVaccinatedPigeons)
{
    // Two entered and three other pigeons without a first vaccination.
    club.exec("DELETE FROM Duebestand");
    for (int i = 1; i <= 5; ++i)
        add(QStringLiteral("123-24-000%1").arg(i).toUtf8().constData(), "A", Variant::null(), Variant::null(), Variant::null());
    add("123-24-0006", "A", dateVariant(QDate(2025, 1, 5)), Variant::null(), Variant("X"));
    // Pigeon 0001 flies in two races, and race 2 has two of the pigeons that will be deleted. The
    // vaccinated 0006 has an entry in race 3 that must survive.
    for (const auto& [race, ring] : {std::pair{1, "123-24-0001"}, std::pair{2, "123-24-0001"}, std::pair{2, "123-24-0002"},
                                     std::pair{3, "123-24-0006"}})
        club.exec("INSERT INTO Deltagere (KapflyvningREF, [Ring nummer], SlagRef) VALUES (?, ?, ?)",
                  {Variant(race), Variant(ring), Variant(kLoft)});
    const NotVaccinated found = notVaccinated(club.db, shown(vaccinationSource(kLoft)), kLoft);
    // A pigeon is listed once however many races it is entered in.
    EXPECT_EQ(found.entered, (QStringList{"123-24-0001", "123-24-0002"}));
    EXPECT_EQ(found.others.size(), 3);

    // A failure halfway deletes nothing.
    ASSERT_EQ(sqlite3_exec(club.db.handle(),
                           "CREATE TRIGGER refuse BEFORE DELETE ON Duebestand WHEN OLD.[Ring nummer] = '123-24-0005' "
                           "BEGIN SELECT RAISE(ABORT, 'nej'); END",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    QList<int> marked;
    // True lets the entered pigeons be deleted too, along with their race entries. The trigger
    // stops the run at 0005, and both tables must then be as before.
    EXPECT_THROW(deleteNotVaccinated(club.db, found, true, [&](int race) { marked << race; }), RuntimeError);
    EXPECT_EQ(count("True"), 6);
    EXPECT_EQ(club.count("SELECT * FROM Deltagere"), 4);
    ASSERT_EQ(sqlite3_exec(club.db.handle(), "DROP TRIGGER refuse", nullptr, nullptr, nullptr), SQLITE_OK);

    // Drops whatever the failed run reported, so that only the second run is judged.
    marked.clear();
    deleteNotVaccinated(club.db, found, true, [&](int race) { marked << race; });
    // The order in which races are reported is not part of what is tested.
    std::sort(marked.begin(), marked.end());
    // Each race that loses a pigeon is reported once: race 2 loses two but appears once, and race
    // 3 loses none.
    EXPECT_EQ(marked, (QList<int>{1, 2}));
    EXPECT_EQ(count("True"), 1);
    EXPECT_EQ(club.count("SELECT * FROM Deltagere"), 1);
}

} // namespace
} // namespace pv::lofts
