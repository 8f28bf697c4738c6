#include "core/logon_check.h"
#include "core/startup.h"
#include "platform/interaction/interaction.h"
#include "platform/report/report_engine.h"
#include "platform/shell/registry.h"
#include "platform/system/program.h"
#include "schema/upgrade.h"

namespace pv {

namespace {

// The upgrade as the session runs it: the splash moves on, the run ends with the logon check, and
// the entry calculation comes from the host that the calculation installed.
class SessionUpgradeHost : public schema::UpgradeHost {
public:
    explicit SessionUpgradeHost(Session& s) : s_(s) {}

    void progress() override { UpdateSplash(s_.StartTick); }

    void logon() override
    {
        const LogonOutcome outcome = runLogonCheck(s_, [this] { return sessionUi().showLogon(s_); });
        if (outcome == LogonOutcome::Refused) {
            msgBox(kProgramEnds, Buttons::OkOnly, Icon::Exclamation, QStringLiteral("Info"));
            Program::end(kStartFailedExitCode);
        }
    }

    void beregnFlyvetid(const schema::FlyvetidArgs& args, Variant& tid, Variant& meterPrMin,
                        Variant& korrigeretHjemkomst) override
    {
        if (!calculation_)
            calculation_ = shell::registry().host<UpgradeCalculation>().make(s_.Db);
        calculation_->beregnFlyvetid(args, tid, meterPrMin, korrigeretHjemkomst);
    }

private:
    Session& s_;
    std::unique_ptr<schema::UpgradeHost> calculation_;
};

} // namespace

void OpdaterSessionDatabase(Session& s)
{
    SessionUpgradeHost host(s);
    schema::OpdaterDatabase(s.Db, host);
}

void attachReportEngine(Session& s)
{
    s.ReportApplication = &report::reportService();
}

} // namespace pv
