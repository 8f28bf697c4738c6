// Another program's window for the tests: a top-level window with a text box, an X client of its
// own, that a test clicks (through the X server) to take the keyboard from the program it tests.
//   pel_other_window <x> <y>
// places the window's top-left corner at <x>,<y> on the screen. It writes one line on its
// standard output for each thing the test waits for:
//   shown <x> <y>   the window is on the screen; <x>,<y> is the text box's middle, in screen pixels
//   active          the window has the keyboard
//   inactive        it lost the keyboard
// and ends once its standard input closes (the test is over, or the test itself died).
#include <QApplication>
#include <QLineEdit>
#include <QSocketNotifier>
#include <QTimer>
#include <QWindow>

#include <cstdio>
#include <unistd.h>

namespace {

void tell(const QByteArray& line)
{
    std::fwrite(line.constData(), 1, static_cast<size_t>(line.size()), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    QLineEdit box;
    box.setWindowTitle(QStringLiteral("Another program"));
    box.setMinimumSize(240, 60);
    if (args.size() >= 3)
        box.move(args[1].toInt(), args[2].toInt());
    // Already there when the person looks: it takes the keyboard only when clicked. Shown as a new
    // window normally is, the window manager may give it the focus as it maps, now and then (on a
    // loaded machine), and the program under test loses the keyboard before any click.
    box.setAttribute(Qt::WA_ShowWithoutActivating);
    box.show();

    // The window manager places and frames the window a while after the show: it is there once
    // the server has exposed it.
    QTimer shown;
    QObject::connect(&shown, &QTimer::timeout, [&] {
        if (!box.windowHandle() || !box.windowHandle()->isExposed())
            return;
        shown.stop();
        const QPoint middle = box.mapToGlobal(box.rect().center());
        tell("shown " + QByteArray::number(middle.x()) + ' ' + QByteArray::number(middle.y()));
    });
    shown.start(10);

    QObject::connect(&app, &QGuiApplication::applicationStateChanged, [](Qt::ApplicationState state) {
        tell(state == Qt::ApplicationActive ? "active" : "inactive");
    });

    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, [&] {
        char buffer[256];
        if (::read(STDIN_FILENO, buffer, sizeof buffer) <= 0)
            app.quit();
    });
    return app.exec();
}
