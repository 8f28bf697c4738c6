// Writes the template TOM.MDB into the program folder (--template), and an empty data.mdb beside
// it when the folder has none (--data); an existing data.mdb holds a club's data and is never
// touched.

#include "platform/value/errors.h"
#include "schema/club_files.h"

#include <QCoreApplication>
#include <QDir>

#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QString mode = argc == 3 ? QString::fromLocal8Bit(argv[1]) : QString();
    if (mode != "--template" && mode != "--data") {
        std::fprintf(stderr, "usage: make_club_databases --template|--data <program folder>\n");
        return 2;
    }
    const QDir folder(QString::fromLocal8Bit(argv[2]));
    if (!folder.exists() && !QDir().mkpath(folder.path())) {
        std::fprintf(stderr, "cannot make the folder %s\n", argv[2]);
        return 1;
    }
    const QString templatePath = folder.filePath("TOM.MDB");
    try {
        if (mode == "--template") {
            const QStringList errors = pv::schema::writeTemplate(templatePath);
            for (const QString& e : errors)
                std::fprintf(stderr, "%s\n", qPrintable(e));
            return errors.isEmpty() ? 0 : 1;
        }
        pv::schema::writeEmptyDataDatabase(templatePath, folder.filePath("data.mdb"));
    } catch (const pv::RuntimeError& e) {
        std::fprintf(stderr, "%d: %s\n", e.number(), qPrintable(e.text()));
        return 1;
    }
    return 0;
}
