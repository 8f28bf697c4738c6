#pragma once

#include "calculation/flight_time.h"
#include "platform/dao/database.h"
#include "timing_import/sport_marking.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>

#include <array>
#include <bitset>
#include <functional>
#include <memory>
#include <stdexcept>

namespace pv {
class LongWork;
}

namespace pv::timing {

// 0: entries (the button "Indlæs &anmeldelser"), 1: results ("Indlæs &resultater").
enum class ImportKind { Entries = 0, Results = 1 };

// The import dialog's state that the run and the bookings use and that lives as long as the
// dialog (its names are the dialog's).
struct ImportForm {
    QDateTime ImportTid;
    SportLimitTable SportLimits{};
    SportCandidates SportKandidater;
    // The lofts seen in the run: "" or "," then each name between single quotes and a ",". The
    // names are kept apart too, so they reach SQL bound.
    QString SlagListe;
    QStringList slagNavne;
    QString SlettedeAnmeldelser;
    int KelvorVersion = 0;
    QString RemoteStrikeFolder;
    std::bitset<100> RemoteStrikeRaces;

    // What the OK handler empties before each run.
    void startRun();
};

// Reads the dialog's database state at load: the sport-pigeon limits and Generelt.KelvorVersion.
void loadImportForm(ImportForm& form, dao::Database db);

// One entry's calculation; by default calc::BeregnFlyvetid over the run's database. A refusal
// leaves its reason in FejlTekst.
using FlightCalc = std::function<calc::FlyvetidOutput(const calc::FlyvetidInput&)>;

struct BookingCache;

// The state of one run, shared by the bookings and the final pass.
struct RunState {
    ImportKind kind = ImportKind::Entries;
    QString week;
    QString AktuelUrNr = QStringLiteral("01");
    QString AdvaretKFK = QStringLiteral(",");
    QString SpurgtKFK = QStringLiteral(","); // Tipes: colour codes already asked about a missing race
    std::array<bool, 6> SkjulMeddelelse{}; // by result code 1 to 5
    bool DataIndlaest = false;
    QStringList UrSlagFilter; // lofts whose clock data passed the date checks
    QByteArray log;
    // The races and lofts the bookings looked up (neither changes during a run).
    std::shared_ptr<BookingCache> cache;
};

// How a booking of one record ended.
enum class Booking { Booked, Skipped, Stop };

// A failure of the run in its own words: a program that left no file, a field of a record that is
// not what the booking needs (a number, a known loft number). It ends the run by its phase.
class ImportError : public std::runtime_error {
public:
    explicit ImportError(const QString& text) : std::runtime_error(text.toStdString()), text_(text) {}
    const QString& text() const { return text_; }

private:
    QString text_;
};

class ImportRun;

// One timing system's way of getting the data and booking its records.
class ImportSource {
public:
    virtual ~ImportSource();

    // "Kelvor", "Tipes" or "Unikon": the start status names it.
    virtual QString systemName() const = 0;

    enum class Fetched { Ready, Cancelled };
    // Gets the data (starting a program and waiting, or reading the unit). Cancelled when the user
    // asked to stop while waiting. A failure throws (its text is shown under "Fejl").
    virtual Fetched fetch(ImportRun& run) = 0;
    // The next record, false at the end of the data.
    virtual bool nextRecord(QByteArray* record) = 0;
    virtual Booking book(ImportRun& run, const QByteArray& record) = 0;
    // Closes the data file (also after an error).
    virtual void close() {}

    // The log's file name in the program folder ("kelvor.log").
    virtual QString logFileName() const = 0;
    // Kelvor and Tipes log every record read during the reading; Unikon logs in fetch().
    virtual bool logsRecords() const { return true; }
    virtual bool runsFinalPass() const { return true; }
    // A remote-strike run ends after the final pass: no files deleted, no message.
    virtual bool endsAfterFinalPass() const { return false; }
    // Deletes the transfer files after the booking was committed.
    virtual void deleteTransferFiles() {}
};

struct RunSetup {
    dao::Database db;
    ImportKind kind = ImportKind::Entries;
    QString week; // two digits
    QString appPath; // the program folder, with its separator
    bool logAnlaeg = false;
    LongWork* work = nullptr; // required: the hosting window's long work (its cancel)
    FlightCalc calc; // empty: calc::BeregnFlyvetid over db
};

enum class RunEnd { Completed, Cancelled, Failed, RemoteStrike };

// One run: the data got by the source, every record booked, the final pass, the transfer files
// deleted, the sport pigeons marked and the closing message. Everything booked is one
// transaction: committed at the end and after a Cancel answer to a booking question (what was
// booked before it stays), rolled back by an error (the transfer file stays).
class ImportRun {
public:
    ImportRun(ImportForm& form, ImportSource& source, RunSetup setup);

    RunEnd run();

    // For the sources and bookings.
    dao::Database& db() { return setup_.db; }
    ImportForm& form() { return form_; }
    RunState& state() { return state_; }
    LongWork& work() { return *setup_.work; }
    const RunSetup& setup() const { return setup_; }
    ImportKind kind() const { return setup_.kind; }
    const QString& week() const { return setup_.week; }

    // Adds a loft to SlagListe (once, names compared with their letter case).
    void RegSlag(const QString& slag);
    // Offers to delete the week's entries of the lofts seen that no timing import booked.
    void DeleteDuer();
    // Recomputes every entry of the week of the lofts in UrSlagFilter.
    void OpdaterHastigheder();
    // One entry's calculation through the run's calculation.
    calc::FlyvetidOutput beregn(const calc::FlyvetidInput& in);
    // Writes the log text and a CR LF to the log file, replacing it whole.
    void writeLog(const QByteArray& text);
    // Appends a record to the log text.
    void logRecord(const QByteArray& record);

private:
    // An error that ends the run: the status is cleared and the error shown.
    void endWithError(const QString& text);

    ImportForm& form_;
    ImportSource& source_;
    RunSetup setup_;
    RunState state_;
};

// Sets Beregn on every race of the week (before the run, even when it then finds nothing).
void markWeekForCalculation(dao::Database db, const QString& week);

// The OK handler's week check: the message for an empty week or one that is not two digits,
// empty when the week is fine.
QString weekError(const QString& week);

} // namespace pv::timing
