/*
 * Checks how a failed file operation is turned into a FileCause and a Danish sentence for the
 * person. Two routes are tried: an errno value together with a path, and a QFile whose last
 * operation failed. The path matters because the same refusal means write protection on a
 * read-only disk and lack of permission elsewhere. Real failures are provoked on mounted folders,
 * and those parts are skipped where the mount does not succeed.
 */
#include "platform/files/file_cause.h"
#include "platform/system/danish_texts.h"
#include "tests/support/disk_faults.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cerrno>

#include <gtest/gtest.h>

namespace pv::files {
namespace {

// The wording is spelled out here, so a changed text in the code under test makes these tests
// fail.
const QString kWriteProtected = QStringLiteral("disken eller mappen er skrivebeskyttet");
const QString kFull = QStringLiteral("disken er fuld");
const QString kMissing = QStringLiteral("filen eller mappen findes ikke");
const QString kNoPermission = QStringLiteral("programmet har ikke tilladelse til at bruge filen eller mappen");
const QString kInUse = QStringLiteral("filen er i brug af et andet program");

TEST(FileCause, TheCommonCausesAreNamedInDanish)
{
    QTemporaryDir dir;
    // Several errno values share one cause: ENOSPC and EDQUOT are both a full disk, for instance.
    // Zero means no error and gives an empty text.
    const struct {
        int error;
        FileCause cause;
        QString text;
    } cases[] = {
        {EROFS, FileCause::WriteProtected, kWriteProtected},
        {ENOSPC, FileCause::Full, kFull},
        {EDQUOT, FileCause::Full, kFull},
        {ENOENT, FileCause::Missing, kMissing},
        {ENOTDIR, FileCause::Missing, kMissing},
        {EACCES, FileCause::NoPermission, kNoPermission},
        {EPERM, FileCause::NoPermission, kNoPermission},
        {EBUSY, FileCause::InUse, kInUse},
        {ETXTBSY, FileCause::InUse, kInUse},
        {EWOULDBLOCK, FileCause::InUse, kInUse},
        {0, FileCause::None, QString()},
        // Another error keeps the system's own words.
        {EIO, FileCause::Other, qt_error_string(EIO)},
    };
    for (const auto& c : cases) {
        // The folder is an ordinary writable one, so EACCES and EPERM stay NoPermission here
        // instead of becoming WriteProtected.
        EXPECT_EQ(causeOf(c.error, dir.path()), c.cause) << c.error;
        EXPECT_EQ(causeText(c.error, dir.path()), c.text) << c.error;
    }
}

// A refusal on a disk mounted read-only is its write protection, wherever in it the file would be.
TEST(FileCause, ARefusalOnAReadOnlyDiskIsItsWriteProtection)
{
    QTemporaryDir dir;
    test::MountedFolder readOnly = test::MountedFolder::readOnlyView(dir.path());
    if (!readOnly.mounted())
        GTEST_SKIP() << readOnly.why().toStdString();
    for (const int error : {EACCES, EPERM}) {
        EXPECT_EQ(causeOf(error, readOnly.path()), FileCause::WriteProtected) << error;
        // The folder "ny" is never made, so the answer must be found even though the file's own
        // folder does not exist.
        EXPECT_EQ(causeText(error, readOnly.filePath(QStringLiteral("ny/BACKUP7.MDB"))), kWriteProtected) << error;
        // The same error in the writable folder behind the view keeps its plain meaning, which
        // shows that the path decides and not the errno alone.
        EXPECT_EQ(causeOf(error, dir.path()), FileCause::NoPermission) << error;
    }
}

// A file that failed is known by the text Qt gave it, in English or in Qt's Danish.
TEST(FileCause, AFailedFileIsNamedByItsCauseAlsoWithQtsDanishTexts)
{
    QTemporaryDir dir;
    test::MountedFolder readOnly = test::MountedFolder::readOnlyView(dir.path());
    test::MountedFolder small = test::MountedFolder::smallDisk(64 * 1024);
    // English must come first: no Danish translator has been installed by this test at that point.
    for (const bool danish : {false, true}) {
        SCOPED_TRACE(danish ? "Danish" : "English");
        const auto translator = danish ? installDanishQtTexts() : nullptr;
        if (danish && !translator)
            GTEST_SKIP() << "no Danish Qt texts on this machine";

        // QFile makes no folders, so opening for writing fails because "mangler" is missing.
        QFile missing(dir.filePath(QStringLiteral("mangler/BACKUP7.MDB")));
        EXPECT_FALSE(missing.open(QIODevice::WriteOnly));
        EXPECT_EQ(causeText(missing), kMissing) << missing.errorString().toStdString();

        if (readOnly.mounted()) {
            QFile file(readOnly.filePath(QStringLiteral("BACKUP7.MDB")));
            EXPECT_FALSE(file.open(QIODevice::WriteOnly));
            EXPECT_EQ(causeText(file), kWriteProtected) << file.errorString().toStdString();
        }
        if (small.mounted()) {
            QFile file(small.filePath(QStringLiteral("stor.bin")));
            // Unbuffered, so a full disk is met by write() itself and is recorded in the file's
            // error before causeText reads it.
            ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Unbuffered));
            const QByteArray block(16 * 1024, 'x');
            // Sixteen blocks of 16 KiB are 256 KiB, four times the disk's 64 KiB, so the loop
            // should end at a block not fully written. The count stops it in case the limit does
            // not hold.
            for (int i = 0; i < 16 && file.write(block) == block.size(); ++i) {
            }
            EXPECT_EQ(causeText(file), kFull) << file.errorString().toStdString();
            // Both languages use the same small disk, so the space must be given back before the
            // next pass fills it again.
            file.remove();
        }
    }
}

} // namespace
} // namespace pv::files
