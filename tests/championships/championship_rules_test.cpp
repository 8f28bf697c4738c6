#include "championships/championship_rules.h"

#include <gtest/gtest.h>

using namespace pv::champs;

namespace {
QString u(const char* s)
{
    return QString::fromUtf8(s);
}
} // namespace

TEST(ChampionshipTypes, UnknownTextsBecomePointAndEachGroupHasItsLabels)
{
    EXPECT_EQ(championshipTypes().size(), 12);
    for (const char* unknown : {"", "point", "DM ", "Ukendt"})
        EXPECT_EQ(normalisedType(u(unknown)), u("Point")) << unknown;
    for (const QString& type : championshipTypes())
        EXPECT_EQ(normalisedType(type), type);

    const QStringList perPigeon{u("due(r) pr. slag"), u("kapflyvning(er) pr. due"), u("langflyvning(er) pr. due"),
                                u("mellemflyvning(er) pr. due"), u("sektionsflyvning(er) pr. due"),
                                u("private flyvning(er) pr. due")};
    const QStringList perLoft{u("due(r) pr. flyvning"), u("kapflyvning(er) pr. slag"), u("langflyvning(er) pr. slag"),
                              u("mellemflyvning(er) pr. slag"), u("sektionsflyvning(er) pr. slag"),
                              u("private flyvning(er) pr. slag")};
    for (const QString& type : championshipTypes()) {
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
    const Case cases[] = {{8, "Point"}, {'P', "Point"}, {'p', "Point"}, {'m', "Mpm"}, {'E', "Es-due-koefficient"},
                          {'d', "Due/point"}, {'D', "Due/point"}, {'u', "Due/mpm"}, {'h', "HB"}, {'x', ""}, {'N', ""}};
    for (const Case& c : cases) {
        const auto type = typeForKey(QChar(c.key));
        EXPECT_EQ(type.value_or(QString()), u(c.type)) << c.key;
    }
    EXPECT_EQ(sexKey(QChar('u')), QChar('U'));
    EXPECT_EQ(sexKey(QChar('X')), QChar('X'));
    EXPECT_EQ(sexKey(QChar(8)), QChar(8));
    EXPECT_FALSE(sexKey(QChar('m')));
}

TEST(ChampionshipRingBox, KeysDashesAndPattern)
{
    EXPECT_TRUE(ringKeyAccepted(QChar('7')));
    EXPECT_TRUE(ringKeyAccepted(QChar('-')));
    EXPECT_TRUE(ringKeyAccepted(QChar(8)));
    EXPECT_FALSE(ringKeyAccepted(QChar('a')));
    EXPECT_FALSE(ringKeyAccepted(QChar(' ')));

    EXPECT_EQ(dashedRing(u("123240007")), u("123-24-0007"));
    for (const char* kept : {"12324000", "1232400071", "12324000a", "123-240007"})
        EXPECT_EQ(dashedRing(u(kept)), u(kept));
    EXPECT_TRUE(isRingNumber(u("123-24-0007")));
    EXPECT_FALSE(isRingNumber(u("1234-2-0007")));
    EXPECT_FALSE(isRingNumber(u("123-24-000a")));
}

TEST(ChampionshipLoftLists, TypedNumberFindsTheLoftByValue)
{
    const QStringList items{u("1 - Alfa"), u("7 - Beta"), u("12 - Gamma"), u("123 - Delta")};
    EXPECT_EQ(loftItemForTyped(items, u("1")), 0);
    EXPECT_EQ(loftItemForTyped(items, u("12")), 2);
    EXPECT_EQ(loftItemForTyped(items, u("012")), 2);
    EXPECT_EQ(loftItemForTyped(items, u("123")), 3);
    EXPECT_FALSE(loftItemForTyped(items, u("1234")));
    EXPECT_FALSE(loftItemForTyped({u("12 Gamma")}, u("12")));
}

TEST(ChampionshipRaceItem, WeekAndColourCode)
{
    const RaceItem full = parseRaceItem(u("17 - 95 - Blå skema (Hamborg)"));
    EXPECT_EQ(full.uge, u("17"));
    EXPECT_EQ(full.farvekode, u("95 - Blå skema"));
    const RaceItem open = parseRaceItem(u("17 - 95"));
    EXPECT_EQ(open.farvekode, u("95"));
    const RaceItem none = parseRaceItem(QString());
    EXPECT_EQ(none.uge, u("00"));
    EXPECT_EQ(none.farvekode, u("00"));
}
