#include "core/logon.h"
#include "core/startup.h"
#include "platform/interaction/interaction.h"
#include "platform/system/program.h"
#include "platform/value/errors.h"

namespace pv {

namespace {

// The hand-over at the end of every upgrade run: a refused logon ends the program.
void logonCheck(Session& s)
{
    const LogonOutcome outcome = runLogonCheck(s, [&s] { return sessionUi().showLogon(s); });
    if (outcome == LogonOutcome::Refused) {
        msgBox(kProgramEnds, Buttons::OkOnly, Icon::Exclamation, QStringLiteral("Info"));
        Program::end(0);
    }
}

} // namespace

void OpdaterSessionDatabase(Session& s)
{
    try {
        logonCheck(s);
    } catch (const RuntimeError&) {
    }
}

void attachReportEngine(Session&)
{
}

} // namespace pv
