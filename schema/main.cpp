// Writes the template TOM.MDB into the program folder, and an empty data.mdb beside it when the
// folder has none (an existing data.mdb holds a club's data and is never touched).

#include "platform/value/errors.h"
#include "schema/club_files.h"

#include <QCoreApplication>
#include <QDir>

#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_club_databases <program folder>\n");
        return 2;
    }
    const QDir folder(QString::fromLocal8Bit(argv[1]));
    if (!folder.exists() && !QDir().mkpath(folder.path())) {
        std::fprintf(stderr, "cannot make the folder %s\n", argv[1]);
        return 1;
    }
    try {
        const QString templatePath = folder.filePath("TOM.MDB");
        const QStringList errors = pv::schema::writeTemplate(templatePath);
        if (!errors.isEmpty()) {
            for (const QString& e : errors)
                std::fprintf(stderr, "%s\n", qPrintable(e));
            return 1;
        }
        pv::schema::writeEmptyDataDatabase(templatePath, folder.filePath("data.mdb"));
    } catch (const pv::RuntimeError& e) {
        std::fprintf(stderr, "%d: %s\n", e.number(), qPrintable(e.text()));
        return 1;
    }
    return 0;
}
