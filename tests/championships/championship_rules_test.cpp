/*
 * Checks the plain rules behind the championship dialog: texts and keys become types, ring
 * numbers, list rows, captions and loft choices, with no window or club database opened. Each test
 * calls free functions and compares the results with literal values, often by walking a table of
 * cases in one loop. The tests share only the helper for UTF-8 literals and keep no state, so they
 * can run in any order. Where a rule may have no answer, the function returns an empty optional,
 * and the tests check that with EXPECT_FALSE or std::nullopt.
 */
#include "championships/championship_rules.h"

#include "championships/championship_data.h"

#include <gtest/gtest.h>

using namespace pv::champs;
using pv::Variant;

namespace {
// Decodes as UTF-8 because labels and field names hold Danish letters. An empty literal gives an
// empty QString, which compares equal to a null one.
QString u(const char* s)
{
    return QString::fromUtf8(s);
}
} // namespace

TEST(ChampionshipTypes, UnknownTextsBecomePointAndEachGroupHasItsLabels)
{
    EXPECT_EQ(championshipTypes().size(), 12);
    // The match is exact: "point" and "DM " (with a trailing blank) differ from a listed type only
    // by case or a blank, yet both fall back to "Point".
    for (const char* unknown : {"", "point", "DM ", "Ukendt"})
        EXPECT_EQ(normalisedType(u(unknown)), u("Point")) << unknown;
    // A listed type maps to itself, so normalising a stored type twice changes nothing.
    for (const QString& type : championshipTypes())
        EXPECT_EQ(normalisedType(type), type);

    // The lists are compared position by position, so the order of the six labels is part of the
    // rule.
    const QStringList perPigeon{u("due(r) pr. slag"), u("kapflyvning(er) pr. due"), u("langflyvning(er) pr. due"),
                                u("mellemflyvning(er) pr. due"), u("sektionsflyvning(er) pr. due"),
                                u("private flyvning(er) pr. due")};
    const QStringList perLoft{u("due(r) pr. flyvning"), u("kapflyvning(er) pr. slag"), u("langflyvning(er) pr. slag"),
                              u("mellemflyvning(er) pr. slag"), u("sektionsflyvning(er) pr. slag"),
                              u("private flyvning(er) pr. slag")};
    for (const QString& type : championshipTypes()) {
        // A type added to championshipTypes() without being named here is expected to carry the
        // loft labels.
        const bool pigeons = type == u("Es-due-koefficient") || type == u("Es-due-kilometer") ||
                             type == u("Due/point") || type == u("Due/mpm");
        EXPECT_EQ(countLabels(type), pigeons ? perPigeon : perLoft) << type.toStdString();
    }
}

TEST(ChampionshipTypes, TypeAndSexKeys)
{
    struct Case {
        char key;
        const char* type; // empty: no type
    };
    // Key 8 is Backspace and resets to "Point". Case does not matter, as 'd' and 'D' show. Two
    // types begin with "Due", so 'D' picks the point one and 'u' the mpm one.
    const Case cases[] = {{8, "Point"}, {'P', "Point"}, {'p', "Point"}, {'m', "Mpm"}, {'E', "Es-due-koefficient"},
                          {'d', "Due/point"}, {'D', "Due/point"}, {'u', "Due/mpm"}, {'h', "HB"}, {'x', ""}, {'N', ""}};
    for (const Case& c : cases) {
        const auto type = typeForKey(QChar(c.key));
        // value_or folds "no type" into the empty text, which is how the table writes it.
        EXPECT_EQ(type.value_or(QString()), u(c.type)) << c.key;
    }
    // The result is the character to put in the box, in upper case. Backspace comes back
    // unchanged, and no result means the key is refused.
    EXPECT_EQ(sexKey(QChar('u')), QChar('U'));
    EXPECT_EQ(sexKey(QChar('X')), QChar('X'));
    EXPECT_EQ(sexKey(QChar(8)), QChar(8));
    EXPECT_FALSE(sexKey(QChar('m')));
}

TEST(ChampionshipRingBox, KeysDashesAndPattern)
{
    EXPECT_TRUE(ringKeyAccepted(QChar('7')));
    EXPECT_TRUE(ringKeyAccepted(QChar('-')));
    // Backspace has to pass the filter along with digits and the dash, or a typed number could not
    // be corrected.
    EXPECT_TRUE(ringKeyAccepted(QChar(8)));
    EXPECT_FALSE(ringKeyAccepted(QChar('a')));
    EXPECT_FALSE(ringKeyAccepted(QChar(' ')));

    // Nine bare digits are cut 3-2-4. Eight or ten characters, a letter, or a dash already present
    // leave the text untouched.
    EXPECT_EQ(dashedRing(u("123240007")), u("123-24-0007"));
    for (const char* kept : {"12324000", "1232400071", "12324000a", "123-240007"})
        EXPECT_EQ(dashedRing(u(kept)), u(kept));
    EXPECT_TRUE(isRingNumber(u("123-24-0007")));
    // This has nine digits and two dashes like a valid number, so only the position of the dashes
    // refuses it.
    EXPECT_FALSE(isRingNumber(u("1234-2-0007")));
    EXPECT_FALSE(isRingNumber(u("123-24-000a")));
}

TEST(ChampionshipLoftLists, TypedNumberFindsTheLoftByValue)
{
    const QStringList items{u("1 - Alfa"), u("7 - Beta"), u("12 - Gamma"), u("123 - Delta")};
    // The number before " - " is compared whole and by value: "1" does not stop at 12 or 123, and
    // "012" equals 12.
    EXPECT_EQ(loftItemForTyped(items, u("1")), 0);
    EXPECT_EQ(loftItemForTyped(items, u("12")), 2);
    EXPECT_EQ(loftItemForTyped(items, u("012")), 2);
    EXPECT_EQ(loftItemForTyped(items, u("123")), 3);
    EXPECT_FALSE(loftItemForTyped(items, u("1234")));
    // Without the " - " separator the item carries no number to compare.
    EXPECT_FALSE(loftItemForTyped({u("12 Gamma")}, u("12")));
}

TEST(ChampionshipRaceItem, WeekAndColourCode)
{
    // The first " - " ends the week and the bracketed station is dropped. What lies between is the
    // colour code, including its own " - ".
    const RaceItem full = parseRaceItem(u("17 - 95 - Blå skema (Hamborg)"));
    EXPECT_EQ(full.uge, u("17"));
    EXPECT_EQ(full.farvekode, u("95 - Blå skema"));
    const RaceItem open = parseRaceItem(u("17 - 95"));
    EXPECT_EQ(open.farvekode, u("95"));
    // An empty text gives "00" for both parts instead of empty strings.
    const RaceItem none = parseRaceItem(QString());
    EXPECT_EQ(none.uge, u("00"));
    EXPECT_EQ(none.farvekode, u("00"));
}

TEST(ChampionshipDialogRules, CaptionFollowsCodeAndTitleUnlessBothAreEmpty)
{
    EXPECT_EQ(championshipCaption(u("K1"), u("Klubmesterskab")), u("Mesterskab K1 - Klubmesterskab"));
    // An empty code keeps its place, which leaves two blanks before the dash.
    EXPECT_EQ(championshipCaption(QString(), u("Titel")), u("Mesterskab  - Titel"));
    EXPECT_EQ(championshipCaption(u("K1"), QString()), u("Mesterskab K1 - "));
    EXPECT_FALSE(championshipCaption(QString(), QString()));
}

TEST(ChampionshipDialogRules, TheRaceAfterTheEnrolledOneBecomesCurrent)
{
    // The list as it is read after the enrolment: the enrolled race is gone from it.
    const QList<PossibleRace> races{{14, u("91")}, {17, u("88")}, {17, u("95")}, {19, u("91")}};
    struct Case {
        const char* uge;
        const char* farvekode;
        std::optional<int> row;
    };
    const Case cases[] = {
        {"17", "91", 2},          // same week, a later colour code
        {"17", "95", 2},          // same week and code counts as following
        {"17", "96", 3},          // past every code of the week: the next week
        {"15", "99", 1},          // between weeks: the next week's first race
        {"03", "91", 0},          // before every race
        {"20", "91", std::nullopt}, // after every race: none
    };
    // In this list, sorted by week and then code, the wanted row is the first whose pair is not
    // below the enrolled one. For 15/99 that is row 1 (17/88), because the week outranks the code.
    for (const Case& c : cases)
        EXPECT_EQ(rowAfterEnrolled(races, {u(c.uge), u(c.farvekode)}), c.row) << c.uge << " " << c.farvekode;
    EXPECT_FALSE(rowAfterEnrolled({}, {u("17"), u("91")}));
}

TEST(ChampionshipDialogRules, RefusedEnrolmentsAndTheRowAfterARemoval)
{
    // Each error number has its own form of text: 3022 names the race, 3021 appends the number to
    // a handler name, and 3167 gives a fixed sentence.
    EXPECT_EQ(enrolRefusal(3022, u("17 - 91 (Hamborg)")),
              u("Kapflyvningen 17 - 91 (Hamborg) er allerede tilmeldt mesterskabet."));
    EXPECT_EQ(enrolRefusal(3021, u("17 - 91 (Hamborg)")), u("Error in DBList1_DblClick3021"));
    EXPECT_EQ(enrolRefusal(3167, u("17 - 91 (Hamborg)")), u("Posten er slettet."));

    // The second argument is the number of rows left after the removal, so row 4 of 4 lies past
    // the end and becomes 3.
    EXPECT_EQ(rowAfterRemoval(2, 5), 2);  // the race that followed moved up
    EXPECT_EQ(rowAfterRemoval(4, 4), 3);  // the last one removed: the new last
    EXPECT_EQ(rowAfterRemoval(0, 1), 0);
    EXPECT_FALSE(rowAfterRemoval(0, 0));  // nothing left
}

TEST(ChampionshipDialogRules, LoftButtonsTakeTheSelectedLoftsOrAll)
{
    // Only the first " - " separates number and name: loft 7 has an empty name, and loft 103 keeps
    // the later dash in its name.
    const QStringList selected{u("12 - Alfa"), u("7 - "), u("103 - Gamma - Delta")};
    struct Case {
        bool add, all;
        LoftMove move;
    };
    const Case cases[] = {{true, true, LoftMove::AddAll},
                          {true, false, LoftMove::Add},
                          {false, false, LoftMove::Remove},
                          {false, true, LoftMove::RemoveAll}};
    for (const Case& c : cases) {
        const LoftChange change = loftChange(c.add, c.all, selected);
        EXPECT_EQ(change.move, c.move) << c.add << c.all;
        QStringList chosen;
        for (const pv::LoftAsRead& loft : change.chosen)
            chosen << QStringLiteral("%1|%2").arg(loft.kodenr).arg(loft.navn);
        // With "all" the selection is ignored and chosen stays empty; the move alone says that
        // every loft is meant.
        EXPECT_EQ(chosen, c.all ? QStringList() : QStringList({u("12|Alfa"), u("7|"), u("103|Gamma - Delta")}))
            << c.add << c.all;
    }
    // Nothing selected also gives an empty list, so a caller must look at the move to tell Add
    // from AddAll.
    EXPECT_TRUE(loftChange(true, false, {}).chosen.isEmpty());
}

TEST(ChampionshipDialogRules, TheRowShownNormalisesTypeTextsAndChecks)
{
    ChampionshipRow row;
    row.set(u("Kode"), Variant(u("K1")));
    row.set(u("Tittel"), Variant::null());
    row.set(u("Type"), Variant(u("dm")));
    // A yes/no field arrives as a number or as null: -1 shows as ticked, 0 and null as not ticked.
    row.set(u("Kun junior duer"), Variant(-1));
    row.set(u("Kun sportsduer"), Variant(0));
    row.set(u("Kun_DM_Duer"), Variant::null());
    row.set(u("Medtag duer"), Variant(5));
    row.set(u("Køn"), Variant(u("U")));
    const ChampionshipEdits shownRow = shownChampionship(row);
    EXPECT_EQ(shownRow.kode, u("K1"));
    EXPECT_EQ(shownRow.tittel, QString());
    EXPECT_EQ(shownRow.type, u("Point")); // case counts: "dm" is no type
    EXPECT_TRUE(shownRow.checks.value(u("Kun junior duer")));
    EXPECT_FALSE(shownRow.checks.value(u("Kun sportsduer")));
    EXPECT_FALSE(shownRow.checks.value(u("Kun_DM_Duer")));
    // value() returns false for a missing key too, so the size is what proves that each check
    // field has an entry, even those this row never set.
    EXPECT_EQ(shownRow.checks.size(), checkFields().size());
    EXPECT_EQ(shownRow.texts.value(u("Medtag duer")), u("5"));
    EXPECT_EQ(shownRow.texts.value(u("Køn")), u("U"));
    // The row has no TopProc at all, and it shows as an empty text just as a null does.
    EXPECT_EQ(shownRow.texts.value(u("TopProc")), QString());
    EXPECT_EQ(shownRow.texts.size(), unboundFields().size());
}
