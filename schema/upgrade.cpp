#include "schema/upgrade.h"

#include "platform/dao/transaction.h"
#include "platform/interaction/interaction.h"
#include "platform/system/program.h"
#include "schema/upgrade_run.h"

#include <optional>

namespace pv::schema {

UpgradeAnswer UpgradeHost::askAboutError(const QString& text)
{
    switch (msgBox(text, Buttons::YesNoCancel, Icon::Question, "Fejl", 1)) {
    case Answer::Yes: return UpgradeAnswer::Yes;
    case Answer::No: return UpgradeAnswer::No;
    default: return UpgradeAnswer::Cancel;
    }
}

void UpgradeHost::showError(const QString& text) { pv::showError(text); }

void UpgradeHost::showInfo(const QString& text) { msgBox(text, Buttons::OkOnly, Icon::Information, "Info"); }

void UpgradeHost::beregnFlyvetid(const FlyvetidArgs&, Variant& tid, Variant& meterPrMin, Variant& korrigeretHjemkomst)
{
    tid = Variant::null();
    meterPrMin = Variant::integer(0);
    korrigeretHjemkomst = Variant::null();
}

QString newerDatabaseText(int version)
{
    return QString::fromUtf8("Databasen er lavet med en nyere version af programmet (databaseversion %1). "
                             "Den bliver ikke opgraderet.")
        .arg(version);
}

namespace {

// The version a database holds once the step has finished: the next step to run is the first
// one above it.
int versionAfter(const UpgradeStep& step) { return step.number + 1; }

bool stepRuns(const UpgradeStep& step, int version)
{
    return step.number == 0 ? version == 0 : version <= step.number;
}

} // namespace

UpgradeResult runUpgrade(dao::Database& db, UpgradeHost& host) { return runUpgradeSteps(db, host, upgradeSteps()); }

UpgradeResult runUpgradeSteps(dao::Database& db, UpgradeHost& host, const QList<UpgradeStep>& steps)
{
    UpgradeResult result;
    UpgradeRun run(db, host);
    if (!run.openSettings()) {
        result.opened = false;
        return result;
    }
    try {
        std::optional<int> read = run.readVersion();
        if (!read) {
            run.createVersionField();
            read = 0;
        }
        const int start = *read;
        result.startVersion = start;
        result.storedVersion = start;

        if (start > kCurrentVersion) {
            // A newer program made this file: change nothing in it.
            host.showInfo(newerDatabaseText(start));
        } else if (start < kCurrentVersion) {
            for (const UpgradeStep& step : steps) {
                if (!stepRuns(step, start))
                    continue;
                // A step is written in one go (what it did stays, also after an error in it) and,
                // when it finished, its version with it.
                std::optional<dao::Transaction> tx;
                run.attempt([&] { tx.emplace(db); });
                const auto commit = [&] {
                    if (tx)
                        run.attempt([&] { tx->commit(); });
                };
                try {
                    step.run(run);
                } catch (const UpgradeStopped&) {
                    commit();
                    result.stepsRun << step.number;
                    break;
                } catch (...) {
                    commit();
                    throw;
                }
                result.stepsRun << step.number;
                if (!run.failed()) {
                    // Recorded at once, so a later failure never makes a finished step run again.
                    run.writeVersion(versionAfter(step));
                    if (!run.failed())
                        result.storedVersion = versionAfter(step);
                }
                commit();
            }
            if (!run.failed() && result.storedVersion != kCurrentVersion) {
                run.writeVersion(kCurrentVersion);
                if (!run.failed())
                    result.storedVersion = kCurrentVersion;
            }
        }
        if (start <= kCurrentVersion && !run.failed()) {
            std::optional<dao::Transaction> tx;
            run.attempt([&] { tx.emplace(db); });
            widenLaterTypes(run);
            if (tx)
                run.attempt([&] { tx->commit(); });
        }
        if (start <= kCurrentVersion) {
            // Files made by earlier builds get the rule triggers written now, whatever their
            // version; where that cannot be done, the triggers they have still keep the rules.
            try {
                db.refreshRuleTriggers();
            } catch (const dao::DaoError&) {
            }
        }
        run.attempt([&] { host.logon(); });
    } catch (const UpgradeCancelled&) {
        result.cancelled = true;
    }
    result.failed = run.failed();
    return result;
}

void OpdaterDatabase(dao::Database& db, UpgradeHost& host)
{
    if (runUpgrade(db, host).cancelled)
        Program::end(kUpgradeCancelledExitCode);
}

} // namespace pv::schema
