#include "core/Appl.h"
#include "core/session.h"

#include <QApplication>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Pelvarik"));
    pv::Appl appl(pv::session());
    appl.load();
    appl.showMaximized();
    return app.exec();
}
