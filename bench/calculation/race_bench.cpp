// The race calculation on the club database's real schema, against its floor.
//
// Races of 1,250, 5,000 and 20,000 entries (25 per loft) and a season of 30 races of 2,000 (10
// per loft), with each loft's clock row, one station and its distances, and each week's night
// row. Each iteration starts from the entries as an import leaves them, before the race is
// calculated, so every iteration writes every entry.
//
// The floor is plain SQLite on a compacted copy of the same file without triggers, every race
// calculated once in both (a race's rows share their pages with the other races' rows, whose size
// counts): in one transaction, one prepared statement reads the entry fields the calculation
// reads and another writes the changed fields by row id, with values taken once from the
// calculation's end state, so it does none of the calculation's own work and reads none of its
// lookups. Both run in turn each iteration; at the end the two files' entries are checked equal.
// The counters give each time, the time per entry (the cost stays linear) and the ratio to the
// floor; repetitions give their median and min.
#include "bench/bench_main.h"
#include "calculation/entry_writes.h"
#include "calculation/race_calculation.h"
#include "platform/dao/collation.h"
#include "platform/dao/table_rows.h"
#include "platform/dao/transaction.h"
#include "schema/club_files.h"
#include "bench/side_by_side.h"

#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <map>
#include <stdexcept>
#include <vector>

namespace {

using namespace pv;

constexpr double kReleaseDay = 46174;
// Races 1 to 3: 1,250, 5,000 and 20,000 entries, 25 per loft; races 4 to 33: the season, 30 races
// of 2,000 entries, 10 per loft.
// A smoke run makes a fiftieth of each race and two races of the season.
constexpr int kSeasonFirst = 4;
const int kSeasonRaces = bench::scaled(30, 2);
const int kLastRace = kSeasonFirst + kSeasonRaces - 1;
const int kMaxLofts = bench::scaled(800, 16);
int entries(int race)
{
    const int full = race == 1 ? 1250 : race == 2 ? 5000 : race == 3 ? 20000 : 2000;
    return bench::scaled(full, full / 50);
}
int lofts(int race) { return race < kSeasonFirst ? entries(race) / 25 : bench::scaled(200, 4); }

// The entry fields the calculation writes.
constexpr const auto& kWritten = calc::kWrittenNames;
constexpr int kWrittenCount = int(std::size(kWritten));

QString quoted(const char* name) { return QLatin1Char('"') + QString::fromUtf8(name) + QLatin1Char('"'); }

void exec(sqlite3* db, const QString& sql)
{
    char* error = nullptr;
    if (sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, &error) != SQLITE_OK) {
        const std::string text = error ? error : "?";
        sqlite3_free(error);
        throw std::runtime_error(text + " in " + sql.toStdString());
    }
}

// A prepared statement of the plain connection.
class Stmt {
public:
    Stmt(sqlite3* db, const QString& sql)
    {
        const QByteArray utf8 = sql.toUtf8();
        if (sqlite3_prepare_v2(db, utf8.constData(), int(utf8.size()), &s_, nullptr) != SQLITE_OK)
            throw std::runtime_error(std::string(sqlite3_errmsg(db)) + " in " + sql.toStdString());
    }
    ~Stmt() { sqlite3_finalize(s_); }
    Stmt(const Stmt&) = delete;
    Stmt& operator=(const Stmt&) = delete;
    sqlite3_stmt* get() const { return s_; }
    Stmt& reset()
    {
        sqlite3_reset(s_);
        sqlite3_clear_bindings(s_);
        return *this;
    }
    Stmt& bind(int i, const Variant& v)
    {
        if (v.isNull())
            sqlite3_bind_null(s_, i);
        else if (v.isText()) {
            const QByteArray utf8 = v.rawText().toUtf8();
            sqlite3_bind_text(s_, i, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
        } else if (v.type() == VarType::Double || v.type() == VarType::Date || v.type() == VarType::Currency)
            sqlite3_bind_double(s_, i, v.numberValue());
        else
            sqlite3_bind_int64(s_, i, static_cast<sqlite3_int64>(v.numberValue()));
        return *this;
    }
    bool step()
    {
        const int rc = sqlite3_step(s_);
        if (rc != SQLITE_ROW && rc != SQLITE_DONE)
            throw std::runtime_error(sqlite3_errmsg(sqlite3_db_handle(s_)));
        return rc == SQLITE_ROW;
    }
    // Column values typed as the club database's fields are.
    Variant text(int c) const { return null(c) ? Variant::null() : Variant(QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(s_, c)))); }
    Variant date(int c) const { return null(c) ? Variant::null() : Variant::date(sqlite3_column_double(s_, c)); }
    Variant dbl(int c) const { return null(c) ? Variant::null() : Variant(sqlite3_column_double(s_, c)); }
    Variant integer(int c) const { return null(c) ? Variant::null() : Variant::integer(std::int16_t(sqlite3_column_int(s_, c))); }
    Variant longValue(int c) const { return null(c) ? Variant::null() : Variant::longValue(sqlite3_column_int(s_, c)); }
    Variant boolean(int c) const { return null(c) ? Variant::null() : Variant(sqlite3_column_int(s_, c) != 0); }
    bool null(int c) const { return sqlite3_column_type(s_, c) == SQLITE_NULL; }

private:
    sqlite3_stmt* s_ = nullptr;
};

// A value as SQLite stores it, copied out of a row.
struct Stored {
    int type = SQLITE_NULL;
    sqlite3_int64 integer = 0;
    double real = 0;
    QByteArray text;

    static Stored of(sqlite3_stmt* s, int c)
    {
        Stored v;
        v.type = sqlite3_column_type(s, c);
        if (v.type == SQLITE_INTEGER)
            v.integer = sqlite3_column_int64(s, c);
        else if (v.type == SQLITE_FLOAT)
            v.real = sqlite3_column_double(s, c);
        else if (v.type == SQLITE_TEXT)
            v.text = QByteArray(reinterpret_cast<const char*>(sqlite3_column_text(s, c)), sqlite3_column_bytes(s, c));
        return v;
    }
    void bind(sqlite3_stmt* s, int i) const
    {
        if (type == SQLITE_INTEGER)
            sqlite3_bind_int64(s, i, integer);
        else if (type == SQLITE_FLOAT)
            sqlite3_bind_double(s, i, real);
        else if (type == SQLITE_TEXT)
            sqlite3_bind_text(s, i, text.constData(), int(text.size()), SQLITE_STATIC);
        else
            sqlite3_bind_null(s, i);
    }
};

// The floor: what any calculation of the race must do in SQLite, and nothing of ours. In one
// transaction, one prepared SELECT reads the entry fields the calculation reads (those it uses and
// those it writes, to compare), and one prepared UPDATE writes, by row id, the written fields of
// each entry the calculation changed, with the values it wrote (taken from its end state once,
// beforehand); the race's mark is cleared. It reads none of the lookups (clocks, distances, lofts,
// nights, point rules, prizes) and does none of the calculation's own work.
class Floor {
public:
    explicit Floor(sqlite3* db) : db_(db), entries_(db, entriesSql()), update_(db, updateSql()),
          done_(db, "UPDATE Kapflyvninger SET Beregn = 0 WHERE RecordCounter = ?1")
    {
    }

    // Takes the race's written values from the calculated file `from`, in the order the entries
    // are read.
    void learn(sqlite3* from, int race)
    {
        Writes& w = writes_[race];
        w.clear();
        Stmt e(from, entriesSql());
        e.bind(1, race);
        while (e.step()) {
            Write write;
            write.row = sqlite3_column_int64(e.get(), 0);
            bool changed = false;
            for (int c = 0; c < kWrittenCount; ++c) {
                write.values.push_back(Stored::of(e.get(), kFirstWritten + c));
                changed = changed || write.values.back().type != SQLITE_NULL; // the reset leaves Null
            }
            if (!changed)
                write.values.clear();
            w.push_back(std::move(write));
        }
    }

    void calculate(int race)
    {
        exec(db_, "BEGIN");
        const Writes& w = writes_.at(race);
        Stmt& e = entries_.reset().bind(1, race);
        std::size_t i = 0;
        while (e.step()) {
            const Write& write = w.at(i++);
            if (sqlite3_column_int64(e.get(), 0) != write.row)
                throw std::runtime_error("entries read in another order");
            if (write.values.empty())
                continue;
            sqlite3_stmt* u = update_.reset().get();
            int n = 1;
            for (const Stored& v : write.values)
                v.bind(u, n++);
            sqlite3_bind_int64(u, n, write.row);
            update_.step();
        }
        done_.reset().bind(1, race).step();
        exec(db_, "COMMIT");
    }

private:
    static constexpr int kFirstWritten = 8;
    static QString entriesSql()
    {
        QStringList cols = {"rowid", "SlagRef", "Uge", "\"Ur nr\"", "Døgn", "Hjemkomst", "\"Ring nummer\"", "Sportsdue"};
        for (const char* w : kWritten)
            cols << quoted(w);
        return "SELECT " + cols.join(", ") + " FROM Deltagere WHERE KapflyvningREF = ?1";
    }
    static QString updateSql()
    {
        QStringList sets;
        for (const char* w : kWritten)
            sets << quoted(w) + "=?";
        return "UPDATE Deltagere SET " + sets.join(",") + " WHERE rowid=?";
    }

    struct Write {
        sqlite3_int64 row = 0;
        std::vector<Stored> values; // every written field, or none when nothing changed
    };
    using Writes = std::vector<Write>;

    sqlite3* db_;
    Stmt entries_, update_, done_;
    std::map<int, Writes> writes_;
};

struct Club {
    QTemporaryDir dir;
    dao::Database db;
    sqlite3* plain = nullptr;
    std::unique_ptr<Floor> floor;

    Club()
    {
        const QString path = dir.filePath("data.mdb");
        schema::createCurrentDatabase(path);
        db = dao::Workspace::defaultWorkspace().openDatabase(path);
        fill();
        // Every race calculated once, as a club's file holds its season; the races are reset one
        // at a time before each is timed.
        for (int race = 1; race <= kLastRace; ++race) {
            resetIn(db.handle(), race);
            if (!calc::calculateRace(db, race, {}).calculated)
                throw std::runtime_error("race not calculated");
        }
        // The floor's copy of that file, compacted by SQLite (row ids kept), without triggers.
        // Opened as the program opens its own connection (no per-call lock), so the two sides
        // differ only in what lies above SQLite.
        exec(db.handle(), "VACUUM INTO '" + dir.filePath("plain.db") + "'");
        sqlite3_open_v2(dir.filePath("plain.db").toUtf8().constData(), &plain, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX,
            nullptr);
        dao::registerJetCollation(plain);
        QStringList triggers;
        {
            Stmt t(plain, "SELECT name FROM sqlite_master WHERE type = 'trigger'");
            while (t.step())
                triggers << t.text(0).rawText();
        }
        for (const QString& t : triggers)
            exec(plain, "DROP TRIGGER \"" + t + "\"");
        floor = std::make_unique<Floor>(plain);
        // What the calculation writes, learnt once from its end state.
        for (int race = 1; race <= kLastRace; ++race)
            floor->learn(db.handle(), race);
    }
    ~Club() { sqlite3_close(plain); }

    void fill()
    {
        dao::Transaction tx(db);
        db.execute("DELETE FROM Markering");
        db.execute("INSERT INTO Markering (Id, Anvend_Plac_Point, MestPoint91) VALUES (1, False, 1000)", dao::dbFailOnError);
        db.execute("INSERT INTO Stationer (Stationsnr, Navn) VALUES ('S1', 'Station 1')", dao::dbFailOnError);
        for (int race = 1; race <= kLastRace; ++race) {
            dao::Recordset k = db.openRecordset("Kapflyvninger", dao::RecordsetType::Table);
            k.addNew();
            k.setValue("Uge", 10 + race);
            k.setValue("Farvekode", "91 - Åben");
            k.setValue("Station", "S1");
            k.setValue("SlipDato", Variant::date(kReleaseDay + 7 * race));
            k.setValue("Sliptid", Variant::date(0.25));
            k.setValue("Slagpræmier", true);
            k.setValue("Kun_en_kontpræmie_pr_slag", true);
            k.update();
            for (int line = 1; line <= 5; ++line)
                db.execute(QString("INSERT INTO Kontantpræmier (KapRef, Række, Antal, Værdi) VALUES (%1, %2, %3, %4)")
                               .arg(race).arg(line).arg(entries(race) / 100).arg(10 * line), dao::dbFailOnError);
            db.execute(QString("INSERT INTO Slagpræmier (KapRef, Række, Antal, Værdi) VALUES (%1, 1, 10, 25)").arg(race),
                       dao::dbFailOnError);
            db.execute(QString("INSERT INTO Nattid (Uge, Start, Slut, Total) VALUES (%1, 1320, 240, 360)").arg(10 + race),
                       dao::dbFailOnError);
        }
        dao::Recordset slag = db.openRecordset("Slag", dao::RecordsetType::Table);
        dao::Recordset afstand = db.openRecordset("Afstandsliste", dao::RecordsetType::Table);
        dao::Recordset ur = db.openRecordset("Uroplysninger", dao::RecordsetType::Table);
        dao::Recordset deltagere = db.openRecordset("Deltagere", dao::RecordsetType::Table);
        for (int loft = 1; loft <= kMaxLofts; ++loft) {
            const QString name = QString("Slag %1").arg(loft);
            slag.addNew();
            slag.setValue("Kodenr", loft);
            slag.setValue("Navn", name);
            slag.update();
            afstand.addNew();
            afstand.setValue("SlagRef", loft);
            afstand.setValue("Stationsnr", "S1");
            afstand.setValue("Afstand", 250.0 + loft * 0.731);
            afstand.update();
            for (int race = 1; race <= kLastRace; ++race) {
                const int birds = entries(race) / lofts(race);
                if (loft > lofts(race))
                    continue;
                ur.addNew();
                ur.setValue("Slag", name);
                ur.setValue("Ur nr", "1");
                ur.setValue("UgeRef", 10 + race);
                ur.setValue("Start dato", Variant::date(kReleaseDay + 7 * race - 1));
                ur.setValue("Start tid", Variant::date(0.8));
                ur.setValue("Kontrol dato", Variant::date(kReleaseDay + 7 * race + 1));
                ur.setValue("Kontrol tid", Variant::date(0.9));
                ur.setValue("Fejlgang_OK", true);
                ur.setValue("Fejlgang/sek", 0.00001 * (loft % 7));
                ur.update();
                for (int bird = 0; bird < birds; ++bird) {
                    const int serial = loft * 25 + bird;
                    deltagere.addNew();
                    deltagere.setValue("Ring nummer", QString("%1-25-%2").arg(loft, 3, 10, QChar('0')).arg(bird, 4, 10, QChar('0')));
                    deltagere.setValue("KapflyvningREF", race);
                    deltagere.setValue("Uge", 10 + race);
                    deltagere.setValue("SlagRef", name);
                    deltagere.setValue("Sportsdue", bird % 4 == 0 ? Variant("X") : Variant::null());
                    deltagere.setValue("Ur nr", "1");
                    if (bird % 9 != 8) { // some birds never come home
                        deltagere.setValue("Døgn", 1);
                        deltagere.setValue("Hjemkomst", Variant::date(0.4 + ((serial * 37) % 7200) / 86400.0));
                    }
                    deltagere.update();
                }
            }
        }
        tx.commit();
    }

    // The race's entries as an import leaves them, not yet calculated, in both files.
    void reset(int race)
    {
        for (sqlite3* h : {db.handle(), plain})
            resetIn(h, race);
    }
    static void resetIn(sqlite3* h, int race)
    {
        QStringList sets;
        for (const char* w : kWritten)
            sets << quoted(w) + " = NULL";
        exec(h, QString("UPDATE Deltagere SET %1 WHERE KapflyvningREF = %2").arg(sets.join(", ")).arg(race));
        exec(h, QString("UPDATE Kapflyvninger SET Beregn = -1 WHERE RecordCounter = %1").arg(race));
    }

    // True when both files hold the same entries and marks for the races.
    bool sameEndState(int first, int count)
    {
        QStringList cols = {"rowid"};
        for (const char* w : kWritten)
            cols << quoted(w);
        const QString sql = QString("SELECT %1, (SELECT Beregn FROM Kapflyvninger WHERE RecordCounter = KapflyvningREF) "
                                    "FROM Deltagere WHERE KapflyvningREF BETWEEN %2 AND %3 ORDER BY rowid")
                                .arg(cols.join(", ")).arg(first).arg(first + count - 1);
        Stmt a(db.handle(), sql), b(plain, sql);
        for (;;) {
            const bool ra = a.step(), rb = b.step();
            if (ra != rb)
                return false;
            if (!ra)
                return true;
            for (int c = 0; c < sqlite3_column_count(a.get()); ++c) {
                const Stored va = Stored::of(a.get(), c), vb = Stored::of(b.get(), c);
                if (va.type != vb.type || va.integer != vb.integer || va.real != vb.real || va.text != vb.text)
                    return false;
            }
        }
    }
};

Club& club()
{
    static Club c;
    return c;
}
const pv::bench::BeforeRun buildClub([] { club(); });

// Runs `races` through the calculation and through the floor in turn, each from the same
// starting state; the counters give both times, their ratio and the calculation's time per entry
// (the cost stays linear).
void runRaces(benchmark::State& state, int first, int count)
{
    Club& c = club();
    pv::bench::SideBySide times("calculation", "floor");
    for (auto _ : state) {
        for (int race = first; race < first + count; ++race)
            c.reset(race);
        const double layer = times.timeMs([&] {
            for (int race = first; race < first + count; ++race) {
                const auto outcome = calc::calculateRace(c.db, race, {});
                if (!outcome.calculated)
                    pv::bench::fail(state, outcome.error.toStdString());
            }
        });
        const double plain = times.timeMs([&] {
            for (int race = first; race < first + count; ++race)
                c.floor->calculate(race);
        });
        times.add(layer, plain);
    }
    if (!c.sameEndState(first, count))
        pv::bench::fail(state, "the floor's end state differs from the calculation's");
    int total = 0;
    for (int race = first; race < first + count; ++race)
        total += entries(race);
    times.report(state);
    state.counters["entries"] = total;
    state.counters["calculation_min_us_per_entry"] = 1000 * times.workMin() / total;
}

void BM_Race(benchmark::State& state) { runRaces(state, int(state.range(0)), 1); }
void BM_Season30x2000(benchmark::State& state) { runRaces(state, kSeasonFirst, kSeasonRaces); }

BENCHMARK(BM_Race)->ArgName("race")->DenseRange(1, 3)->Unit(benchmark::kMillisecond)->Iterations(pv::bench::iterations(15));
BENCHMARK(BM_Season30x2000)->Unit(benchmark::kMillisecond)->Iterations(pv::bench::iterations(5));

} // namespace
