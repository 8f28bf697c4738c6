#include "core/startup.h"

#include "platform/system/long_work.h"

#include "core/logon_check.h"
#include "core/season_cleanup.h"
#include "core/server_kald.h"
#include "core/settings.h"
#include "core/validators.h"
#include "platform/shell/busy.h"
#include "platform/interaction/interaction.h"
#include "platform/system/clock.h"
#include "platform/system/long_work.h"
#include "platform/system/program.h"
#include "platform/value/errors.h"
#include "platform/value/region.h"
#include "platform/value/value_functions.h"
#include "platform/dao/file_state.h"
#include "schema/club_file_check.h"
#include "schema/club_file_swap.h"
#include "schema/club_files.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <stdexcept>
#include <utility>

namespace pv {

namespace {
StartupUi*& installedUi()
{
    static StartupUi* ui = nullptr;
    return ui;
}
} // namespace

StartupUi& sessionUi()
{
    if (!installedUi())
        throw std::logic_error("No start-up windows are installed");
    return *installedUi();
}

StartupUi* setSessionUi(StartupUi* ui)
{
    return std::exchange(installedUi(), ui);
}

namespace {

int& splashValue()
{
    static int value = 0;
    return value;
}

// The splash window while start-up shows it.
StartupUi*& splashUi()
{
    static StartupUi* ui = nullptr;
    return ui;
}

// A step that fails is passed over: what it would have set stays as it was.
template <typename Step>
void passOver(Step&& step)
{
    try {
        step();
    } catch (const RuntimeError&) {
        // The start-up's pass-over mode: a failing step is passed over and the next one runs.
    }
}

[[noreturn]] void endProgram()
{
    Program::end(kStartFailedExitCode);
}

} // namespace

StartupUi::~StartupUi() = default;

void UpdateSplash(std::int64_t startTick)
{
    const std::int64_t elapsed = std::clamp<std::int64_t>(Clock::ticks() - startTick, 0, kSplashMillis);
    splashValue() = int(elapsed);
    if (splashUi())
        splashUi()->setSplashProgress(splashValue());
    QCoreApplication::processEvents();
}

int splashProgress()
{
    return splashValue();
}

QString withTrailingSlash(const QString& folder)
{
    return folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/');
}

QString federationName(const QString& land)
{
    if (land == QLatin1String("SE"))
        return QString::fromUtf8("Sorvik Dueförbund");
    if (land == QLatin1String("NO"))
        return QStringLiteral("Tarnes Dueforbund");
    return QStringLiteral("Mellvig Dueforbund");
}

int currentRaceWeek(const QDate& today)
{
    const int dow = today.dayOfWeek(); // Monday 1
    return GetUgeNr(dow == 1 || dow == 2 ? today.addDays(-7) : today);
}

QString findOpstartPicture(const QString& folder)
{
    const QStringList found = QDir(folder).entryList({QStringLiteral("OPSTART.*")}, QDir::Files,
                                                     QDir::Name | QDir::IgnoreCase);
    return found.isEmpty() ? QString() : QDir(folder).filePath(found.first());
}

namespace {

// The session's open of the club file: read-only when it cannot or must not be written, every
// write then refused with the reason; the reason, or "".
QString openSessionDatabase(Session& s, dao::Workspace& ws, const QString& connect, bool damaged)
{
    const QString dataPath = s.dataMdbPath();
    QStringList reasons;
    if (damaged)
        reasons << schema::damagedClubFileText(dataPath);
    if (!dao::canWriteFile(dataPath))
        reasons << schema::readOnlyClubFileText(dataPath);
    const QString reason = reasons.join(QStringLiteral("\r\n\r\n"));
    dao::setReadOnlyReason(dataPath, reason);
    s.Db = ws.openDatabase(dataPath, dao::OpenOptions{false, !reason.isEmpty(), connect, damaged});
    return reason;
}

} // namespace

bool openClubDatabase(Session& s, QString* warning)
{
    dao::Workspace& ws = s.Ws ? *s.Ws : dao::Workspace::defaultWorkspace();
    for (const QString& password : {QString(), settings::databasePassword()}) {
        const QString connect = password.isEmpty() ? QString() : QStringLiteral(";PWD=") + password;
        try {
            // Read first: a file that is no club database (another program's) is left untouched,
            // and a damaged one is found before anything writes to it.
            dao::Database probe = ws.openDatabase(s.dataMdbPath(), false, true, connect);
            const bool club = schema::isClubDatabase(probe);
            const bool damaged = club && !probe.passesCheck(dao::SoundnessCheck::Quick);
            probe.close();
            if (!club)
                return false;
            const QString reason = openSessionDatabase(s, ws, connect, damaged);
            if (warning)
                *warning = reason;
            if (!password.isEmpty())
                s.DbPassword = password;
            return true;
        } catch (const RuntimeError&) {
            // A file that does not open with this password is opened with the next; when none opens, the
            // caller ends the program with its message.
        }
    }
    return false;
}

QString databaseOpenErrorText(const QString& dataPath)
{
    const QString file = QDir::toNativeSeparators(dataPath);
    return kDatabaseOpenError + QStringLiteral("\r\n")
        + (QFileInfo::exists(dataPath) ? QString::fromUtf8("Filen '%1' er beskadiget eller er ikke en klubdatabase.").arg(file)
                                       : QString::fromUtf8("Filen '%1' findes ikke.").arg(file));
}

ClubSettings readClubSettings(dao::Database& db)
{
    ClubSettings result;
    dao::Recordset rs = db.openRecordset(QStringLiteral("Generelt"), dao::RecordsetType::Dynaset);
    rs.findFirst(QStringLiteral("[ID] = 1"));
    if (rs.noMatch() || rs.eof())
        return result;
    result.found = true;
    passOver([&] { result.foreningsnr = CStr(rs.value(QStringLiteral("Forening"))); });
    passOver([&] {
        const Variant time = rs.value(QStringLiteral("DataImporteret"));
        if (!time.isNull())
            result.dataTime = CStr(time);
    });
    return result;
}

QString newDataCheckStatus(int limitMs)
{
    const int seconds = (limitMs + 999) / 1000;
    return QString::fromUtf8("Spørger Qvn om nye kapflyvnings- og foreningsdata (højst %1) ...")
        .arg(seconds == 1 ? QStringLiteral("1 sekund") : QStringLiteral("%1 sekunder").arg(seconds));
}

bool newSeasonDataAvailable(const QString& land, const QString& foreningsnr, const QString& storedTime, LongWork* work)
{
    if (land != QLatin1String("DK") || foreningsnr == QLatin1String("000")
        || (!foreningsnr.isEmpty() && !isPathSafeClubNumber(foreningsnr)))
        return false;
    // The main window waits for this check: it is given up after the start-up deadline whatever
    // the server does, and fails silently.
    net::Timeouts limits = net::defaultTimeouts();
    limits.totalMs = std::min(limits.totalMs, kStartupCheckMs);
    if (work)
        work->setStatus(newDataCheckStatus(limits.totalMs));
    const ServiceReply reply = ServiceExchange(settings::secretariatUrl(),
                                               QStringLiteral("/api/club-program/data-time/") + foreningsnr,
                                               QStringLiteral("GET"), QByteArray(), work, limits);
    if (work)
        work->setStatus(QString());
    return reply.outcome == ServiceReply::Outcome::Reply && reply.text != storedTime;
}

void Start_Application()
{
    Start_Application(session(), sessionUi());
}

void Start_Application(Session& s, StartupUi& ui)
{
    const shell::BusySection busy;
    // 2-5: program folder, installation settings, working directory.
    passOver([&] { s.AppPath = withTrailingSlash(Program::appPath()); });
    passOver([&] { s.Land = settings::land(); });
    passOver([&] { s.LogAnlaeg = settings::logAnlaeg(); });
    setCurrentRegion(s.Land);
    QDir::setCurrent(s.AppPath);

    // 6-8: splash and current week.
    s.AktuelUge = Variant::integer(std::int16_t(currentRaceWeek(Clock::today())));
    ui.showSplash(s.Land, findOpstartPicture(s.AppPath));
    splashUi() = &ui;
    struct SplashGuard {
        StartupUi& ui;
        ~SplashGuard()
        {
            splashUi() = nullptr;
            ui.closeSplash();
        }
    } splashGuard{ui};
    s.StartTick = Clock::ticks();
    UpdateSplash(s.StartTick);

    // 9-10: the club database.
    s.Ws = &dao::Workspace::defaultWorkspace();
    schema::settleStoppedReplacement(s.AppPath);
    QString warning;
    if (!openClubDatabase(s, &warning)) {
        msgBox(databaseOpenErrorText(s.dataMdbPath()), Buttons::OkOnly, Icon::Exclamation, QStringLiteral("Fejl"));
        endProgram();
    }
    if (!warning.isEmpty())
        msgBox(warning, Buttons::OkOnly, Icon::Exclamation, QStringLiteral("Fejl"));

    // 11: schema upgrade with the logon.
    UpdateSplash(s.StartTick);
    OpdaterSessionDatabase(s);
    UpdateSplash(s.StartTick);

    // 12: season clean-up; Cancel ends the program. A club file that is not written to asks
    // nothing it could not do.
    if (warning.isEmpty()) {
        const CleanupOutcome cleanup = runSeasonCleanup(
            s.Db, Clock::today(),
            [](const QString& question) {
                return msgBox(question, Buttons::OkCancel, Icon::Critical, QStringLiteral("Info")) == Answer::Ok;
            },
            [](const QString& error) { msgBox(error, Buttons::OkOnly, Icon::Exclamation, QStringLiteral("Fejl")); });
        if (cleanup == CleanupOutcome::Refused)
            endProgram();
    }

    // 13: the shared recordsets.
    openSharedRecordsets(s, [&] { UpdateSplash(s.StartTick); });

    // 14: the club settings row.
    QString storedTime;
    passOver([&] {
        const ClubSettings club = readClubSettings(s.Db);
        UpdateSplash(s.StartTick);
        if (!club.found) {
            msgBox(kInitError, Buttons::OkOnly, Icon::None);
            return;
        }
        s.Foreningsnr = club.foreningsnr;
        storedTime = club.dataTime;
    });

    // 15: the report engine.
    UpdateSplash(s.StartTick);
    attachReportEngine(s);
    UpdateSplash(s.StartTick);

    // 16: the splash stays at least kSplashMillis.
    while (splashProgress() != kSplashMillis) {
        Clock::sleepMs(10);
        UpdateSplash(s.StartTick);
    }

    // 17: new season data at the secretariat? The splash says what the start waits for, and
    // keeps painting while it waits.
    struct SplashWait : LongWork {
        StartupUi& ui;
        std::int64_t startTick;
        SplashWait(StartupUi& u, std::int64_t t) : ui(u), startTick(t) {}
        void setStatus(const QString& text) override { ui.setSplashStatus(text); }
        bool cancelRequested() const override { return false; }
        void yield() override { UpdateSplash(startTick); }
    } splashWait{ui, s.StartTick};
    if (newSeasonDataAvailable(s.Land, s.Foreningsnr, storedTime, &splashWait))
        msgBox(kNewDataText, Buttons::OkOnly, Icon::Information, QStringLiteral("Info"));
}

void ReopenDatabase()
{
    ReopenDatabase(session());
}

void ReopenDatabase(Session& s)
{
    dao::Workspace& ws = s.Ws ? *s.Ws : dao::Workspace::defaultWorkspace();
    closeSessionDatabase(s);
    const QString connect = s.DbPassword.isEmpty() ? QString() : QStringLiteral(";PWD=") + s.DbPassword;
    // Checked as start-up checks it: a damaged file that was only closed and opened again (the
    // password change, a replacement that failed) stays read-only; one a repair replaced is written.
    bool damaged = false;
    {
        dao::Database probe = ws.openDatabase(s.dataMdbPath(), false, true, connect);
        damaged = !probe.passesCheck(dao::SoundnessCheck::Quick);
        probe.close();
    }
    openSessionDatabase(s, ws, connect, damaged);
    OpdaterSessionDatabase(s);
    openSharedRecordsets(s);
}

} // namespace pv
