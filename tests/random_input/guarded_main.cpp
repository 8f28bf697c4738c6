// The random-input test's own main(): an application that catches what an event handler lets out,
// so the run reports it with its seed and events instead of unwinding through Qt.
#include "platform/system/program.h"
#include "tests/support/random_input.h"

#include <QApplication>

#include <gtest/gtest.h>

#include <exception>

namespace {

class GuardedApplication : public QApplication {
public:
    using QApplication::QApplication;

    bool notify(QObject* receiver, QEvent* event) override
    {
        // The main window's close ends the program: the pass goes on with the next window.
        if (receiver == this && event->type() == QEvent::Quit)
            return true;
        try {
            return QApplication::notify(receiver, event);
        } catch (const pv::ProgramExit& e) {
            pv::test::RandomInput::reportEscape(QStringLiteral("the program ended with status %1").arg(e.exitCode));
        } catch (const std::exception& e) {
            pv::test::RandomInput::reportEscape(QString::fromUtf8(typeid(e).name()) + QStringLiteral(": ")
                                                + QString::fromUtf8(e.what()));
        } catch (...) {
            pv::test::RandomInput::reportEscape(QStringLiteral("not a std::exception"));
        }
        return true;
    }
};

} // namespace

// The offscreen platform's notes about what it cannot do, and QTest's about events a widget did
// not take, say nothing about the program.
void quietHandler(QtMsgType type, const QMessageLogContext& context, const QString& text)
{
    if (type == QtWarningMsg
        && (text.startsWith(QLatin1String("This plugin does not support"))
            || text.contains(QLatin1String("not accepted by receiving widget"))))
        return;
    qt_message_output(type, context, text);
}

int main(int argc, char** argv)
{
    qInstallMessageHandler(quietHandler);
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    GuardedApplication app(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
