#include "core/logon.h"
#include "core/startup.h"
#include "platform/interaction/interaction.h"
#include "platform/report/report_engine.h"
#include "platform/system/program.h"
#include "schema/upgrade.h"

namespace pv {

namespace {

UpgradeHostFactory& hostFactory()
{
    static UpgradeHostFactory factory;
    return factory;
}

// The upgrade as the session runs it: the splash moves on, the run ends with the logon check, and
// the entry calculation comes from the host that the program installed.
class SessionUpgradeHost : public schema::UpgradeHost {
public:
    explicit SessionUpgradeHost(Session& s) : s_(s)
    {
        if (hostFactory())
            calculation_ = hostFactory()(s.Db);
    }

    void progress() override { UpdateSplash(s_.StartTick); }

    void logon() override
    {
        const LogonOutcome outcome = runLogonCheck(s_, [this] { return sessionUi().showLogon(s_); });
        if (outcome == LogonOutcome::Refused) {
            msgBox(kProgramEnds, Buttons::OkOnly, Icon::Exclamation, QStringLiteral("Info"));
            Program::end(0);
        }
    }

    void beregnFlyvetid(const schema::FlyvetidArgs& args, Variant& tid, Variant& meterPrMin,
                        Variant& korrigeretHjemkomst) override
    {
        if (calculation_)
            calculation_->beregnFlyvetid(args, tid, meterPrMin, korrigeretHjemkomst);
        else
            schema::UpgradeHost::beregnFlyvetid(args, tid, meterPrMin, korrigeretHjemkomst);
    }

private:
    Session& s_;
    std::unique_ptr<schema::UpgradeHost> calculation_;
};

} // namespace

void setUpgradeHostFactory(UpgradeHostFactory factory)
{
    hostFactory() = std::move(factory);
}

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
