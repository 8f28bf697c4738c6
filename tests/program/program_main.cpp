// The whole-program tests' own main(): the program's application, so that the events the tests
// send pass what they pass for a person. An error an event handler lets out, which the program
// would show and go on from, fails the test that sent the event.
#include "platform/forms/application.h"
#include "tests/support/failures_at_the_end.h"
#include "tests/support/test_platform.h"

#include <gtest/gtest.h>

namespace {

class ProgramApplication : public pv::forms::Application {
public:
    using pv::forms::Application::Application;

protected:
    void handlerFailed(const QString& text) override
    {
        ADD_FAILURE() << "an event handler let an error out: " << text.toStdString();
        pv::forms::Application::handlerFailed(text);
    }
};

} // namespace

int main(int argc, char** argv)
{
    if (!pv::test::chooseTestPlatform(true))
        return 2;
    ProgramApplication app(argc, argv);
    if (!pv::test::runsOnItsPlatform(true))
        return 2;
    ::testing::InitGoogleTest(&argc, argv);
    pv::test::tellFailuresAtTheEnd();
    return RUN_ALL_TESTS();
}
