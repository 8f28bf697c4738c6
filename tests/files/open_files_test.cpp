/*
 * Checks that isOpenByAnyProcess tells a file held open, here by the test process itself, from a
 * closed or missing one.
 */
#include "platform/files/open_files.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace pv::files {
namespace {

TEST(OpenFiles, SeesAFileHeldOpenUntilItIsClosed)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("W001002.D00"));
    EXPECT_FALSE(isOpenByAnyProcess(path)) << "a missing file";
    {
        // The block ends the life of f, whose destructor closes the file before the last check.
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("0\r\n");
        EXPECT_TRUE(isOpenByAnyProcess(path));
        EXPECT_TRUE(isOpenByAnyProcess(dir.path() + QStringLiteral("/./W001002.D00"))) << "the same file by another path";
    }
    EXPECT_FALSE(isOpenByAnyProcess(path));
}

} // namespace
} // namespace pv::files
