// The random-input test's own main(): the program's application, with every exception an event
// handler lets out (and the program's end) reported by the run with its seed and events.
#include "platform/forms/application.h"
#include "tests/support/failures_at_the_end.h"
#include "tests/support/random_input.h"
#include "tests/support/test_platform.h"

#include <QApplication>

#include <gtest/gtest.h>


namespace {

class GuardedApplication : public pv::forms::Application {
public:
    using pv::forms::Application::Application;

    bool notify(QObject* receiver, QEvent* event) override
    {
        // The main window's close ends the program: the pass goes on with the next window.
        if (receiver == this && event->type() == QEvent::Quit)
            return true;
        return pv::forms::Application::notify(receiver, event);
    }

protected:
    void programEnded(int exitCode) override
    {
        pv::test::RandomInput::reportEscape(QStringLiteral("the program ended with status %1").arg(exitCode));
    }
    // The program shows the error and goes on; for the pass it is a failure all the same.
    void handlerFailed(const QString& text) override
    {
        pv::test::RandomInput::reportEscape(text);
        pv::forms::Application::handlerFailed(text);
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
    if (!pv::test::chooseTestPlatform(true))
        return 2;
    GuardedApplication app(argc, argv);
    if (!pv::test::runsOnItsPlatform(true))
        return 2;
    QApplication::setQuitOnLastWindowClosed(false);
    ::testing::InitGoogleTest(&argc, argv);
    pv::test::tellFailuresAtTheEnd();
    return RUN_ALL_TESTS();
}
