#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>

#include <gtest/gtest.h>

namespace pv::test {

// Compares bytes with a golden file of tests/federation_export/golden; with PEL_UPDATE_GOLDEN set
// in the environment it writes the file instead (then read it through before committing it).
inline void expectGolden(const QByteArray& actual, const QString& name)
{
    const QString path = QStringLiteral(PEL_SOURCE_DIR "/tests/federation_export/golden/") + name;
    if (qEnvironmentVariableIsSet("PEL_UPDATE_GOLDEN")) {
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(actual);
        return;
    }
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << "no golden file " << path.toStdString();
    const QByteArray expected = f.readAll();
    EXPECT_EQ(actual.toStdString(), expected.toStdString()) << name.toStdString();
}

} // namespace pv::test
