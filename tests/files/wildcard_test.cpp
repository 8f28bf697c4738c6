/*
 * Checks Windows-style wildcard matching, first on names alone and then as a search of a real
 * folder.
 */
#include "platform/files/wildcard.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace pv::files {
namespace {

TEST(Wildcard, MatchesInAnyCase)
{
    // The pattern must cover the whole name, so "W*.D00" refuses "W01200321.d001". "?" takes one
    // character, while "*" may take none. As on Windows, the ".*" of "DM*.*" also accepts
    // "dm2024", which has no dot.
    const struct {
        const char* name;
        const char* pattern;
        bool matches;
    } cases[] = {
        {"W01200321.d00", "W*.D00", true},
        {"w01200321.D00", "W*.D00", true},
        {"W01200321.d001", "W*.D00", false},
        {"XW01.D00", "W*.D00", false},
        {"readme.txt", "*.TXT", true},
        {"readme.txt.bak", "*.TXT", false},
        {"DM2024.dat", "DM*.*", true},
        {"dm2024", "DM*.*", true},
        {"D2024.dat", "DM*.*", false},
        {"Æbler.TXT", "æ*.txt", true},
        {"AB.TXT", "A?.TXT", true},
        {"ABC.TXT", "A?.TXT", false},
        {"a.b.c", "*.c", true},
        {"abc", "*", true},
        {"abc", "a*b*c*", true},
        {"acb", "a*b*c", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(matchesWildcard(QString::fromUtf8(c.name), QString::fromUtf8(c.pattern)), c.matches)
            << c.name << " ~ " << c.pattern;
}

TEST(Wildcard, FindsPlainFilesInNameOrder)
{
    QTemporaryDir dir;
    for (const char* name : {"w3.d00", "W1.D00", "w2.D00", "W10.d00", "x.d00", ".~W4.D00.ab12cd"}) {
        QFile f(dir.filePath(QString::fromLatin1(name)));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    // A folder whose name fits the pattern, which the search must leave out.
    QDir(dir.path()).mkdir("W5.D00");

    // Digits are ordered as text, not as numbers, so W10 comes before w2.
    EXPECT_EQ(findFiles(dir.path(), "W*.D00"), (QStringList{"W1.D00", "W10.d00", "w2.D00", "w3.d00"}));
    EXPECT_TRUE(findFiles(dir.filePath("missing"), "*.*").isEmpty());
}

} // namespace
} // namespace pv::files
