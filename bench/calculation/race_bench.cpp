// The race calculation on the club database's real schema, beside the same work in plain SQLite.
//
// A club of 200 lofts with their clock rows, one station and its distances, and the week's night
// row for each race. Race 1 has 5,000 entries (25 per loft); races 2 to 31 have 2,000 (10 per
// loft). Each iteration starts from the same state, the entries as an import leaves them before
// the race is calculated, so every iteration writes every entry.
//
// The baseline works on a copy of the file without the project's database layer: a plain SQLite
// connection (the copy has no triggers; the text columns keep their collation), prepared
// statements, one transaction, reading the fields and lookups the calculation needs and writing
// only changed fields by row id. It uses the calculation's own arithmetic (flight time, ranking,
// prizes), so both do the same work; at the end the two files' entries are checked equal.
#include "calculation/flight_time_db.h"
#include "calculation/prizes.h"
#include "calculation/race_calculation.h"
#include "calculation/race_ranking.h"
#include "platform/dao/collation.h"
#include "platform/dao/table_rows.h"
#include "platform/dao/transaction.h"
#include "schema/club_files.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <chrono>
#include <map>

namespace {

using namespace pv;

constexpr double kReleaseDay = 46174;
constexpr int kLofts = 200;
constexpr int kBigRace = 1;     // 5,000 entries, 25 per loft
constexpr int kSeasonFirst = 2; // 30 races of 2,000 entries, 10 per loft
constexpr int kSeasonRaces = 30;

// The entry fields the calculation writes.
const char* const kWritten[] = {"ForeningIalt", "Tid", "Meter / min", "Korrigeret hjemkomst", "Placering", "SlagPlac",
                                "SportPlac", "Point", "Præmie", "AntPræmier", "Slagnr", "Slagnr2", "SlagIalt"};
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

// The calculation's lookups, asked of the plain connection.
class PlainLookups : public calc::FlightLookups {
public:
    explicit PlainLookups(sqlite3* db)
        : clock_(db, "SELECT Fejlgang_OK, \"Start dato\", \"Start tid\", \"Kontrol dato\", \"Kontrol tid\", \"Fejlgang/sek\" "
                     "FROM Uroplysninger WHERE Slag = ?1 AND \"Ur nr\" = ?2 AND UgeRef = ?3 ORDER BY Slag, \"Ur nr\", UgeRef LIMIT 1"),
          night_(db, "SELECT Start, Slut, Total FROM Nattid WHERE Uge = ?1"),
          loft_(db, "SELECT Kodenr FROM Slag WHERE Navn = ?1"),
          distance_(db, "SELECT Afstand FROM Afstandsliste WHERE SlagRef = ?1 AND Stationsnr = ?2 "
                        "ORDER BY SlagRef, Stationsnr LIMIT 1")
    {
    }
    std::optional<calc::ClockRow> clock(const Variant& slag, const Variant& urNr, const Variant& uge) override
    {
        Stmt& s = clock_.reset().bind(1, slag).bind(2, urNr).bind(3, uge);
        if (!s.step())
            return std::nullopt;
        return calc::ClockRow{s.boolean(0), s.date(1), s.date(2), s.date(3), s.date(4), s.dbl(5)};
    }
    std::optional<calc::NightRow> night(const Variant& uge) override
    {
        Stmt& s = night_.reset().bind(1, uge);
        if (!s.step())
            return std::nullopt;
        return calc::NightRow{s.integer(0), s.integer(1), s.integer(2)};
    }
    std::optional<Variant> kodenr(const Variant& navn) override
    {
        Stmt& s = loft_.reset().bind(1, navn);
        return s.step() ? std::optional<Variant>(s.integer(0)) : std::nullopt;
    }
    std::optional<Variant> afstand(const Variant& kodenr, const Variant& station) override
    {
        Stmt& s = distance_.reset().bind(1, kodenr).bind(2, station);
        return s.step() ? std::optional<Variant>(s.dbl(0)) : std::nullopt;
    }

private:
    Stmt clock_, night_, loft_, distance_;
};

// The baseline: the race calculation's reads and writes in plain SQLite.
class PlainCalculation {
public:
    explicit PlainCalculation(sqlite3* db)
        : db_(db),
          race_(db, "SELECT Station, SlipDato, Sliptid, Farvekode, Slagpræmier, Kun_en_kontpræmie_pr_slag, Beregn "
                    "FROM Kapflyvninger WHERE RecordCounter = ?1"),
          entries_(db, entriesSql()),
          markering_(db, "SELECT * FROM Markering"),
          cash_(db, "SELECT Antal, Værdi, UdbetalesIkke FROM Kontantpræmier WHERE KapRef = ?1 AND Værdi > 0 ORDER BY Værdi DESC"),
          loft_(db, "SELECT Antal, Værdi, UdbetalesIkke FROM Slagpræmier WHERE KapRef = ?1 AND Værdi > 0 ORDER BY Værdi DESC"),
          done_(db, "UPDATE Kapflyvninger SET Beregn = 0 WHERE RecordCounter = ?1"),
          lookups_(db)
    {
    }

    void calculate(int race)
    {
        exec(db_, "BEGIN");
        Stmt& r = race_.reset().bind(1, race);
        if (!r.step() || r.longValue(6).numberValue() == 0) {
            exec(db_, "COMMIT");
            return;
        }
        const calc::FlyvetidInput raceInput{Variant(), r.text(0), Variant(), Variant(), r.date(1), r.date(2), Variant(), Variant()};
        const Variant farvekode = r.text(3);
        const bool slagpraemier = r.boolean(4).numberValue() != 0;
        const bool kunEn = r.boolean(5).numberValue() != 0;

        calc::RememberingLookups lookups(lookups_);
        struct Entry {
            sqlite3_int64 row;
            std::array<Variant, kWrittenCount> old;
            calc::FlyvetidOutput flight;
        };
        std::vector<Entry> entries;
        std::vector<calc::RankEntry> ranking;
        Stmt& e = entries_.reset().bind(1, race);
        while (e.step()) {
            calc::FlyvetidInput in = raceInput;
            in.slagRef = e.text(1);
            in.uge = e.integer(2);
            in.urNr = e.text(3);
            in.doegn = e.integer(4);
            in.hjemkomst = e.date(5);
            Entry entry{sqlite3_column_int64(e.get(), 0), {}, calc::BeregnFlyvetid(lookups, in)};
            entry.old = {e.longValue(8), e.text(9), e.dbl(10), e.date(11), e.longValue(12), e.integer(13),
                         e.integer(14), e.dbl(15), e.dbl(16), e.integer(17), e.integer(18), e.integer(19), e.integer(20)};
            const Variant speed = entry.flight.meterPrMin.isNull() ? Variant::null()
                                                                   : Variant(entry.flight.meterPrMin.numberValue());
            ranking.push_back(calc::RankEntry{in.slagRef, e.text(6), speed, e.text(7)});
            entries.push_back(std::move(entry));
        }
        const auto ialt = static_cast<std::int32_t>(entries.size());

        Stmt& m = markering_.reset();
        m.step();
        const QString kk = farvekode.isText() ? farvekode.rawText().left(2) : QString();
        const auto column = [&](const QString& name) {
            for (int c = 0; c < sqlite3_column_count(m.get()); ++c)
                if (QString::fromUtf8(sqlite3_column_name(m.get(), c)) == name)
                    return c;
            throw std::runtime_error("no Markering column " + name.toStdString());
        };
        const calc::PointRules rules{m.longValue(column("MestPoint" + kk)), m.longValue(column("SE_PointPrSlag" + kk)),
                                     m.longValue(column("SE_PointStep" + kk)), m.boolean(column("Anvend_Plac_Point"))};
        const auto lines = [&](Stmt& s) {
            std::vector<calc::PrizeLine> out;
            s.reset().bind(1, race);
            while (s.step())
                out.push_back(calc::PrizeLine{s.integer(0), sqlite3_column_double(s.get(), 1), sqlite3_column_int(s.get(), 2) != 0});
            return out;
        };
        calc::PrizeAllocator prizes(lines(cash_), slagpraemier ? lines(loft_) : std::vector<calc::PrizeLine>{}, kunEn, slagpraemier);
        const std::vector<calc::RankResult> results = calc::rankRace(ranking, ialt, rules, prizes);

        std::vector<int> changed;
        for (std::size_t i = 0; i < entries.size(); ++i) {
            const calc::RankResult& res = results[i];
            const calc::FlyvetidOutput& f = entries[i].flight;
            const std::array<Variant, kWrittenCount> now = {ialt, f.tid, f.meterPrMin,
                calc::korrigeretHjemkomstValue(f.korrigeretHjemkomst), res.placering, res.slagPlac, res.sportPlac,
                res.point, res.praemie, res.antPraemier, res.slagnr, res.slagnr2, res.slagIalt};
            changed.clear();
            for (int c = 0; c < kWrittenCount; ++c)
                if (!dao::sameStored(entries[i].old[size_t(c)], now[size_t(c)]))
                    changed.push_back(c);
            if (changed.empty())
                continue;
            Stmt& u = update(changed);
            int n = 1;
            for (int c : changed)
                u.bind(n++, now[size_t(c)]);
            sqlite3_bind_int64(u.get(), n, entries[i].row);
            u.step();
        }
        done_.reset().bind(1, race).step();
        exec(db_, "COMMIT");
    }

private:
    static QString entriesSql()
    {
        QStringList cols = {"rowid", "SlagRef", "Uge", "\"Ur nr\"", "Døgn", "Hjemkomst", "\"Ring nummer\"", "Sportsdue"};
        for (const char* w : kWritten)
            cols << quoted(w);
        return "SELECT " + cols.join(", ") + " FROM Deltagere WHERE KapflyvningREF = ?1";
    }

    Stmt& update(const std::vector<int>& changed)
    {
        auto& slot = updates_[changed];
        if (!slot) {
            QStringList sets;
            for (int c : changed)
                sets << quoted(kWritten[c]) + "=?";
            slot = std::make_unique<Stmt>(db_, "UPDATE Deltagere SET " + sets.join(",") + " WHERE rowid=?");
        }
        return slot->reset();
    }

    sqlite3* db_;
    Stmt race_, entries_, markering_, cash_, loft_, done_;
    PlainLookups lookups_;
    std::map<std::vector<int>, std::unique_ptr<Stmt>> updates_;
};

struct Club {
    QTemporaryDir dir;
    dao::Database db;
    sqlite3* plain = nullptr;
    std::unique_ptr<PlainCalculation> baseline;

    Club()
    {
        const QString path = dir.filePath("data.mdb");
        schema::createCurrentDatabase(path);
        db = dao::Workspace::defaultWorkspace().openDatabase(path);
        fill();
        // The baseline's copy: the same rows and indexes, no triggers.
        const QString copy = dir.filePath("plain.db");
        exec(db.handle(), "VACUUM INTO '" + copy + "'");
        sqlite3_open(copy.toUtf8().constData(), &plain);
        dao::registerJetCollation(plain);
        QStringList triggers;
        {
            Stmt t(plain, "SELECT name FROM sqlite_master WHERE type = 'trigger'");
            while (t.step())
                triggers << t.text(0).rawText();
        }
        for (const QString& t : triggers)
            exec(plain, "DROP TRIGGER \"" + t + "\"");
        baseline = std::make_unique<PlainCalculation>(plain);
    }
    ~Club() { sqlite3_close(plain); }

    void fill()
    {
        dao::Transaction tx(db);
        db.execute("DELETE FROM Markering");
        db.execute("INSERT INTO Markering (Id, Anvend_Plac_Point, MestPoint91) VALUES (1, False, 1000)", dao::dbFailOnError);
        db.execute("INSERT INTO Stationer (Stationsnr, Navn) VALUES ('S1', 'Station 1')", dao::dbFailOnError);
        for (int race = kBigRace; race < kSeasonFirst + kSeasonRaces; ++race) {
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
                db.execute(QString("INSERT INTO Kontantpræmier (KapRef, Række, Antal, Værdi) VALUES (%1, %2, 20, %3)")
                               .arg(race).arg(line).arg(10 * line), dao::dbFailOnError);
            db.execute(QString("INSERT INTO Slagpræmier (KapRef, Række, Antal, Værdi) VALUES (%1, 1, 10, 25)").arg(race),
                       dao::dbFailOnError);
            db.execute(QString("INSERT INTO Nattid (Uge, Start, Slut, Total) VALUES (%1, 1320, 240, 360)").arg(10 + race),
                       dao::dbFailOnError);
        }
        dao::Recordset slag = db.openRecordset("Slag", dao::RecordsetType::Table);
        dao::Recordset afstand = db.openRecordset("Afstandsliste", dao::RecordsetType::Table);
        dao::Recordset ur = db.openRecordset("Uroplysninger", dao::RecordsetType::Table);
        dao::Recordset deltagere = db.openRecordset("Deltagere", dao::RecordsetType::Table);
        for (int loft = 1; loft <= kLofts; ++loft) {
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
            for (int race = kBigRace; race < kSeasonFirst + kSeasonRaces; ++race) {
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
                const int birds = race == kBigRace ? 25 : 10;
                for (int bird = 0; bird < birds; ++bird) {
                    const int serial = loft * 25 + bird;
                    deltagere.addNew();
                    deltagere.setValue("Ring nummer", QString("%1-25-%2").arg(loft, 3, 10, QChar('0')).arg(serial, 4, 10, QChar('0')));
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
        QStringList sets;
        for (const char* w : kWritten)
            sets << quoted(w) + " = NULL";
        const QString entries = QString("UPDATE Deltagere SET %1 WHERE KapflyvningREF = %2").arg(sets.join(", ")).arg(race);
        const QString mark = QString("UPDATE Kapflyvninger SET Beregn = -1 WHERE RecordCounter = %1").arg(race);
        for (sqlite3* h : {db.handle(), plain}) {
            exec(h, entries);
            exec(h, mark);
        }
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
                sqlite3_value* va = sqlite3_column_value(a.get(), c);
                sqlite3_value* vb = sqlite3_column_value(b.get(), c);
                if (sqlite3_value_type(va) != sqlite3_value_type(vb))
                    return false;
                if (sqlite3_value_type(va) == SQLITE_TEXT
                        ? QByteArray(reinterpret_cast<const char*>(sqlite3_value_text(va))) != QByteArray(reinterpret_cast<const char*>(sqlite3_value_text(vb)))
                        : sqlite3_value_double(va) != sqlite3_value_double(vb))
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

using Clock = std::chrono::steady_clock;
double seconds(Clock::time_point from) { return std::chrono::duration<double>(Clock::now() - from).count(); }

// Runs `races` through the layer (timed) and the baseline (timed on its own), from the same
// starting state each iteration; counters give both times and their ratio.
void runRaces(benchmark::State& state, int first, int count)
{
    Club& c = club();
    double layer = 0, plain = 0;
    for (auto _ : state) {
        state.PauseTiming();
        for (int race = first; race < first + count; ++race)
            c.reset(race);
        state.ResumeTiming();
        const auto t0 = Clock::now();
        for (int race = first; race < first + count; ++race) {
            const auto outcome = calc::calculateRace(c.db, race, {});
            if (!outcome.calculated)
                state.SkipWithError(outcome.error.toStdString().c_str());
        }
        layer += seconds(t0);
        state.PauseTiming();
        const auto t1 = Clock::now();
        for (int race = first; race < first + count; ++race)
            c.baseline->calculate(race);
        plain += seconds(t1);
        state.ResumeTiming();
    }
    if (!c.sameEndState(first, count))
        state.SkipWithError("the baseline's end state differs from the calculation's");
    const double n = static_cast<double>(state.iterations());
    state.counters["layer_ms"] = 1000 * layer / n;
    state.counters["sqlite_ms"] = 1000 * plain / n;
    state.counters["layer/sqlite"] = layer / plain;
}

void BM_Race5000(benchmark::State& state) { runRaces(state, kBigRace, 1); }
void BM_Season30x2000(benchmark::State& state) { runRaces(state, kSeasonFirst, kSeasonRaces); }

BENCHMARK(BM_Race5000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Season30x2000)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

// The calculation shows the busy pointer, which needs the application object.
int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
