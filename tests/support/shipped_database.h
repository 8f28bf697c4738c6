#pragma once

#include "schema/club_files.h"

#include <QFile>
#include <QString>

#include <gtest/gtest.h>

namespace pv::test {

// The empty club database the program ships: data.mdb made from the build's template TOM.MDB, as
// the build makes it for a new installation.
inline void writeShippedEmptyDatabase(const QString& dataPath)
{
    const QString tom = QStringLiteral(PEL_PROGRAM_DIR "/TOM.MDB");
    ASSERT_TRUE(QFile::exists(tom)) << "the build writes " << tom.toStdString();
    ASSERT_TRUE(schema::writeEmptyDataDatabase(tom, dataPath)) << dataPath.toStdString();
}

// The sample season start of a fictional club, as examples/make_season_start.py writes it.
inline QString sampleSeasonStartFile() { return QStringLiteral(PEL_SOURCE_DIR "/examples/KAR217.DAT"); }
inline QString sampleSeasonStartScript() { return QStringLiteral(PEL_SOURCE_DIR "/examples/make_season_start.py"); }

} // namespace pv::test
