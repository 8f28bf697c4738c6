/*
 * Checks that the program named in CONFIG.INI is the one that runs: a fake takes its place, the
 * setting is read back, and the fake is started through the ordinary runner.
 */
#include "core/settings.h"
#include "platform/files/run_program.h"

#include "tests/support/fake_program.h"
#include "tests/support/program_folder.h"
#include "tests/support/waits.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace pv {
namespace {

// The way timing-import tests put a scripted reader in place of the Tipes program.
TEST(OutsideProgram, TheProgrammerSettingPointsAtAFakeThatRuns)
{
    test::ProgramFolder folder;
    QTemporaryDir tipes;
    test::FakeProgram fake(tipes.path(), "TIPESDK.EXE");
    fake.writeFile("DUEDATA.TXT", "1;DK-012-24-0123\r\n");
    folder.write("CONFIG.INI", "[Programmer]\r\nTipes=" + fake.path().toUtf8() + "\r\n");

    ASSERT_EQ(settings::tipesProgram(), fake.path());
    const files::ProgramResult result =
        files::runProgram({.program = settings::tipesProgram(), .workingFolder = tipes.path(), .timeoutMs = pv::test::kEventWaitMs});
    ASSERT_TRUE(result.succeeded()) << result.error.toStdString();
    // The fake was told to write this file, so finding its exact bytes in the working folder shows
    // that it ran there, beyond what its success status tells.
    QFile written(tipes.filePath("DUEDATA.TXT"));
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    EXPECT_EQ(written.readAll(), "1;DK-012-24-0123\r\n");
}

} // namespace
} // namespace pv
