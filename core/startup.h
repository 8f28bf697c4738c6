#pragma once

#include "core/session.h"

#include <QDate>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>

namespace pv::schema {
class UpgradeHost;
}

namespace pv {

class LongWork;

// ---- The windows start-up talks to ---------------------------------------------------------

// The splash window and the logon dialog as start-up and the upgrade's logon check use them.
// The program uses the windows (startup_windows.h); tests may install their own.
class StartupUi {
public:
    virtual ~StartupUi();
    // Shows the splash modeless: the federation by `land`, the picture file when not empty.
    virtual void showSplash(const QString& land, const QString& picturePath) = 0;
    // The splash's bar, 0 to kSplashMillis; no effect without a splash.
    virtual void setSplashProgress(int elapsedMs) = 0;
    virtual void closeSplash() = 0;
    // One line on the splash saying what start-up waits for ("": none); no effect without a splash.
    virtual void setSplashStatus(const QString& text) { (void)text; }
    // Shows the logon dialog modally; true when the entry was accepted (LogonOK).
    virtual bool showLogon(Session& s) = 0;
};

// The user interface of the session: the one installed last (the core's install installs the
// windows, WindowStartupUi). Asking with none installed raises std::logic_error.
StartupUi& sessionUi();
// Installs `ui` (nullptr: none) and returns the one it replaces; the caller keeps ownership.
StartupUi* setSessionUi(StartupUi* ui);

// ---- Start-up steps ---------------------------------------------------------------------

inline constexpr int kSplashMillis = 5000;

// The program's status when start-up ends it (the database does not open, the logon or the upgrade
// is cancelled, a clean-up question is cancelled); "&Afslut" ends with 0.
inline constexpr int kStartFailedExitCode = 1;

// Moves the splash's bar to the time since `startTick` (at most kSplashMillis) and lets pending
// window events run. Outside start-up only the events run.
void UpdateSplash(std::int64_t startTick);
// The bar's value after the last UpdateSplash.
int splashProgress();

// The program folder with exactly one trailing "/".
QString withTrailingSlash(const QString& folder);

// The federation's display name on the splash, by country code (compared exactly).
QString federationName(const QString& land);

// The current race week: the ISO week of today, or of a week ago on Monday and Tuesday.
int currentRaceWeek(const QDate& today);

// The first file of the folder whose name matches "OPSTART.*" (any case), or "".
QString findOpstartPicture(const QString& folder);

// Opens the session's data.mdb shared: without a password, else with the built-in one (then
// DbPassword holds it). False when neither opens, and when the file is no club database of any
// version (it is then left as it was). A club file that fails the quick check, or that this
// process cannot write, is opened read-only, every write refused with the reason, and the reason
// goes to `warning` (else it is emptied).
bool openClubDatabase(Session& s, QString* warning = nullptr);

// The club's settings row.
struct ClubSettings {
    bool found = false; // a row with ID 1
    QString foreningsnr;
    QString dataTime; // Generelt.DataImporteret, "" when Null
};
// Raises RuntimeError when Generelt cannot be read.
ClubSettings readClubSettings(dao::Database& db);

// Asks the secretariat service for the time of its latest season data, for country "DK" and a
// club number other than "000". True when it answered with a time other than `storedTime`; any
// failure is silent (false) and leaves FejlTekst as it was. The start-up waits for it at most
// kStartupCheckMs (or the shorter deadline of net::defaultTimeouts()), however the server answers.
// Given long work, it says what it waits for and how long at most (setStatus, "" when done) and
// yields to it while it waits.
inline constexpr int kStartupCheckMs = 10000;
bool newSeasonDataAvailable(const QString& land, const QString& foreningsnr, const QString& storedTime,
                            LongWork* work = nullptr);
// What the splash says while the check waits, at most `limitMs`.
QString newDataCheckStatus(int limitMs);

inline const QString kDatabaseOpenError = QString::fromUtf8("Fejl ved åbning af databasen.");
// Start-up's message when the club file `dataPath` does not open: kDatabaseOpenError, then the
// file and why (missing, or damaged or no club file).
QString databaseOpenErrorText(const QString& dataPath);
inline const QString kInitError = QString::fromUtf8("Fejl i initialisering af data");
inline const QString kNewDataText = QString::fromUtf8(
    "Nye kapflyvnings- og foreningsdata er tilgængelige. Importer sæsonstart eller justeringer fra Qvn.");
inline const QString kProgramEnds = QString::fromUtf8("Programmet afsluttes.");

// ---- Session operations ------------------------------------------------------------------

// Brings the session database to the current schema and ends with the logon check; a refused
// logon or a cancelled upgrade ends the program.
void OpdaterSessionDatabase(Session& s);

// The entry calculation of the upgrade lives with the calculations, which are built on this
// library: the calculation's install registers this host (shell::Registry::addHost). An upgrade
// that must recompute an entry without it raises shell::NotInstalled.
struct UpgradeCalculation {
    std::function<std::unique_ptr<schema::UpgradeHost>(const dao::Database&)> make;
};

// Gives the session the report engine's application object.
void attachReportEngine(Session& s);

// Reopens data.mdb shared with the session's DbPassword (read-only, as start-up opens it, when it
// fails the quick check or cannot be written), runs the upgrade with its logon check and reopens
// the shared recordsets. Raises the open's error (RuntimeError) to the caller.
void ReopenDatabase();
void ReopenDatabase(Session& s);

// The "Start_Application" branch of the dispatcher: the whole start-up of the program, run once
// by the main window's load. Ends the program when the database cannot be opened, the logon is
// refused or a clean-up question is cancelled.
void Start_Application();
void Start_Application(Session& s, StartupUi& ui);

} // namespace pv
