// The whole program under a seeded stream of keys and clicks: every window opened as the user opens
// it (each menu entry, each record dialog from its list, each tab), every question answered by a
// random one of its buttons. No crash, no hang, no exception out of an event handler.
//
// CI runs a short pass. The long pass and single windows are chosen by environment variables:
//   PEL_RANDOM_EVENTS   events per window (default 60)
//   PEL_RANDOM_SEED     the pass's seed (default 20261212); each window's seed derives from it
//   PEL_RANDOM_WINDOWS  run only the windows whose name contains one of these comma-separated texts
//   PEL_RANDOM_LIST     set: print the windows' names ("random window: <name>") and run none
//   PEL_RANDOM_HANG     seconds without an event that count as a hang (default 60)
//   PEL_RANDOM_OTHER_EVENTS, PEL_RANDOM_OTHER_MESSAGES
//                       of each hundred events (default 2), and of each hundred messages while
//                       they are up as boxes (default 50), those at which another program takes
//                       the keyboard and a click gives it back
//   PEL_RANDOM_REPLACE  0: another writer no longer replaces the record a window has current or a list
//                       shows (deleted as its table's last row, another inserted with its rowid) and
//                       gives a loft's number or name to another
//   PEL_RANDOM_FILE     "read-only": the club file in a folder mounted read-only (the run fails
//                       where the machine cannot mount); "damaged": a copy with a damaged data
//                       page, put back before each run a repair replaced it. Each run must end by
//                       a way out, and the file stays byte for byte as it was (a repair keeps it
//                       aside: the repaired file is then checked as a sound one).
// tools/random_pass.sh runs the long pass.
#include "app/program/install_all.h"
#include "backup/week_backup.h"
#include "core/session.h"
#include "core/startup.h"
#include "core/ui/Appl.h"
#include "core/window_kinds.h"
#include "platform/dao/dao_error.h"
#include "platform/dao/database.h"
#include "platform/dao/dialect.h"
#include "platform/dao/transaction.h"
#include "platform/forms/data_grid.h"
#include "platform/forms/leave_check.h"
#include "platform/forms/stored_into.h"
#include "platform/forms/window_registry.h"
#include "platform/report/report_engine.h"
#include "platform/shell/registry.h"
#include "platform/shell/windows.h"
#include "platform/value/dates.h"
#include "schema/repair.h"
#include "tests/support/club_database.h"
#include "tests/support/club_file_check.h"
#include "tests/support/club_fixture.h"
#include "tests/support/desktop_keys.h"
#include "tests/support/disk_faults.h"
#include "tests/support/program_folder.h"
#include "tests/random_input/aimed_presses.h"
#include "tests/random_input/aimed_writes.h"
#include "tests/random_input/club_writes.h"
#include "tests/random_input/person_steps.h"
#include "tests/support/random_input.h"
#include "tests/support/scripted_interaction.h"
#include "tests/support/system_fakes.h"
#include "tests/support/window_testing.h"

#include <QAbstractItemView>
#include <QAbstractNativeEventFilter>
#include <QCloseEvent>
#include <QDialog>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QCryptographicHash>
#include <QAction>
#include <QApplication>
#include <QCursor>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QListWidget>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QScopedValueRollback>
#include <QMenuBar>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTemporaryDir>
#include <QTime>
#include <QTimer>
#include <QVBoxLayout>

#include <sqlite3.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace pv::test {
namespace {

int envNumber(const char* name, int fallback)
{
    bool ok = false;
    const int value = qEnvironmentVariable(name).toInt(&ok);
    return ok ? value : fallback;
}

QByteArray fileHash(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256)
                                          : QByteArray("unreadable");
}

// Each table's rows, each row as a hash of its values, counted: what a run wrote is the rows
// after it that were not there before (added or changed), and the rows gone.
using TableRows = std::map<QString, QHash<QByteArray, int>>;

TableRows readRows(const QString& path)
{
    TableRows tables;
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        sqlite3_close(db);
        return tables;
    }
    dao::prepareOutsideConnection(db);
    QStringList names;
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, "SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite%'", -1, &st,
                       nullptr);
    while (st && sqlite3_step(st) == SQLITE_ROW)
        names << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
    sqlite3_finalize(st);
    for (const QString& table : names) {
        QHash<QByteArray, int>& rows = tables[table];
        const QByteArray sql = "SELECT * FROM \"" + table.toUtf8() + '"';
        if (sqlite3_prepare_v2(db, sql.constData(), -1, &st, nullptr) != SQLITE_OK)
            continue;
        // A damaged page ends a table's rows where it lies.
        while (sqlite3_step(st) == SQLITE_ROW) {
            QCryptographicHash row(QCryptographicHash::Sha1);
            for (int c = 0; c < sqlite3_column_count(st); ++c) {
                row.addData(QByteArrayView(static_cast<const char*>(sqlite3_column_blob(st, c)), sqlite3_column_bytes(st, c)));
                row.addData(QByteArrayView("\x1f", 1));
            }
            ++rows[row.result()];
        }
        sqlite3_finalize(st);
    }
    sqlite3_close(db);
    return tables;
}

// Per table the rows written (added or changed) and removed between two readings.
std::map<QString, std::pair<int, int>> rowsWritten(const TableRows& before, const TableRows& after)
{
    std::map<QString, std::pair<int, int>> changed;
    const auto outside = [](const QHash<QByteArray, int>& rows, const QHash<QByteArray, int>& other) {
        int n = 0;
        for (auto it = rows.begin(); it != rows.end(); ++it)
            n += qMax(0, it.value() - other.value(it.key()));
        return n;
    };
    static const QHash<QByteArray, int> none;
    for (const auto& [table, rows] : after) {
        const auto old = before.find(table);
        const QHash<QByteArray, int>& was = old == before.end() ? none : old->second;
        const std::pair<int, int> n{outside(rows, was), outside(was, rows)};
        if (n.first || n.second)
            changed[table] = n;
    }
    return changed;
}

// Start-up's windows: no splash, the logon accepted.
class AcceptingStartupUi : public StartupUi {
public:
    void showSplash(const QString&, const QString&) override {}
    void setSplashProgress(int) override {}
    void closeSplash() override {}
    bool showLogon(Session& s) override
    {
        s.LogonOK = true;
        return true;
    }
};

constexpr int kWeek = 18; // the race week on Monday 4 May 2026
constexpr int kLofts = 12;

// A club in the middle of its season: lofts with addresses, herd numbers and distances, pigeons,
// this week's races with prizes, entries, clocks and arrivals (not yet computed), last week's race
// computed, stakes and two championships.
void fillClub(dao::Database& db)
{
    auto run = [&db](const QString& sql, const dao::Parameters& p = {}) { db.execute(sql, dao::dbFailOnError, p); };
    dao::Transaction tx(db);
    run(QStringLiteral("UPDATE Generelt SET Navn = ?, Forening = '123' WHERE ID = 1"),
        {Variant(QString::fromUtf8("Brevdueforeningen Ørnen"))});
    run(QStringLiteral("INSERT INTO Markering (Id) VALUES (1)")); // the club's settings row, as shipped
    const ClubFixture club = memberListFixture(kLofts);
    addLofts(db, club);
    QStringList names;
    for (const auto& row : club.rows)
        names << row[1].rawText();
    run(QStringLiteral("INSERT INTO Stationer (Stationsnr, Navn) VALUES ('1', 'Hamborg')"));
    run(QStringLiteral("INSERT INTO Stationer (Stationsnr, Navn) VALUES ('2', 'Bremen')"));
    for (const auto& row : club.rows)
        for (int st = 1; st <= 2; ++st)
            run(QStringLiteral("INSERT INTO Afstandsliste (SlagRef, Stationsnr, Afstand) VALUES (?, ?, ?)"),
                {row[0], Variant(QString::number(st)), Variant(280.0 + row[0].numberValue() * 1.25 + st * 90)});
    run(QStringLiteral("INSERT INTO Nattid (Uge, Start, Slut, Total) VALUES (?, 2200, 400, 360)"), {Variant(kWeek)});
    for (const char* regi : {"QVN", "Sektion"})
        run(QStringLiteral("INSERT INTO Indskud (Regi, A_Klasse1, A_Klasse2, B_Klasse1, KL_P, Slagspil) "
                           "VALUES (?, 5, 10, 3, 7, 50)"),
            {Variant(regi)});

    const struct {
        const char* code;
        const char* regi;
        const char* lmu;
        const char* station;
        int week;
    } races[] = {{"88", "QVN", "L", "1", kWeek}, {"91", "QVN", "M", "2", kWeek}, {"95", "Sektion", "M", "1", kWeek},
                 {"88", "QVN", "L", "2", kWeek - 1}};
    for (int r = 0; r < 4; ++r) {
        const QDate slip = QDate(2026, 5, 2).addDays(races[r].week == kWeek ? 0 : -7);
        // Each with a loft game ("Slagspil" ticked), whose tab a person can then show.
        run(QString::fromUtf8("INSERT INTO Kapflyvninger (RecordCounter, Uge, Farvekode, Regi, LMU, Station, SlipDato, "
                              "Sliptid, Beregn, Ærespræmier, Kommentarer, Slagspil_S) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, "
                              "'', True)"),
            {Variant(r + 1), Variant(races[r].week), Variant(races[r].code), Variant(races[r].regi),
             Variant(races[r].lmu), Variant(races[r].station),
             Variant::date(DateSerial(slip.year(), slip.month(), slip.day())), Variant::date(TimeSerial(7, 0, 0)),
             Variant(races[r].week == kWeek), Variant(QString::fromUtf8("Pokal til nr. 1"))});
        for (int row = 1; row <= 3; ++row)
            run(QString::fromUtf8("INSERT INTO KontantPræmier (KapRef, Række, Antal, Værdi, UdbetalesIkke) "
                                  "VALUES (?, ?, ?, ?, False)"),
                {Variant(r + 1), Variant(row), Variant(row * 2), Variant(60.0 / row)});
    }
    // Every race has a loft game that lofts joined, so its "Deltagende slag" has items in whichever
    // race window a run opens (the race list's first is last week's).
    for (int race = 1; race <= 4; ++race)
        for (int loft = 0; loft < std::min(3, kLofts); ++loft)
            run(QStringLiteral("INSERT INTO Slagspil (KapRef, SlagRef) VALUES (?, ?)"), {Variant(race), club.rows[loft][0]});
    for (int loft = 0; loft < kLofts; ++loft) {
        const Variant kodenr = club.rows[loft][0];
        const int nr = int(kodenr.numberValue());
        for (int week : {kWeek - 1, kWeek}) {
            // Started Friday evening, controlled Sunday evening, a few seconds off.
            const QDate start = QDate(2026, 5, 1).addDays(-7 * (kWeek - week));
            const QDate control = start.addDays(2);
            // Now and then a spare clock this week that no arrival is timed on.
            for (const char* clock : {"01", "05"}) {
                if (qstrcmp(clock, "05") == 0 && (week != kWeek || loft % 3 != 1))
                    continue;
                run(QStringLiteral("INSERT INTO Uroplysninger (Slag, [Ur nr], UgeRef, [Start dato], [Start tid], "
                                   "[Kontrol dato], [Kontrol tid], Fejlgang_OK, [Fejlgang/sek]) "
                                   "VALUES (?, ?, ?, ?, ?, ?, ?, True, ?)"),
                    {Variant(names[loft]), Variant(clock), Variant(week),
                     Variant::date(DateSerial(start.year(), start.month(), start.day())), Variant::date(TimeSerial(20, 0, 0)),
                     Variant::date(DateSerial(control.year(), control.month(), control.day())),
                     Variant::date(TimeSerial(20, 0, nr % 5)), Variant(double(nr % 5))});
            }
        }
        // Five pigeons entered this week, two not yet.
        for (int p = 1; p <= 7; ++p) {
            const QString ring = QStringLiteral("123-26-%1").arg(nr * 10 + p, 4, 10, QLatin1Char('0'));
            // Vaccinated this season: start-up keeps them active.
            run(QString::fromUtf8("INSERT INTO Duebestand ([Ring nummer], SlagRef, Køn, Aktiv, Lnr, VaccDato1) "
                                  "VALUES (?, ?, 'X', 'X', ?, ?)"),
                {Variant(ring), Variant(names[loft]), Variant(nr * 10 + p), Variant::date(DateSerial(2026, 3, 1))});
            for (int race = 1; race <= 4 && p <= 5; ++race) {
                if ((p + race) % 3 == 0)
                    continue;
                const bool arrived = (p + nr) % 4 != 0;
                const int second = (nr * 37 + p * 11 + race * 5) % 3600;
                const bool lastWeek = race == 4;
                // Last week's race is computed: a placed pigeon has its speed and corrected arrival, as
                // the calculation leaves them (its results print reads both).
                const Variant arrival = arrived ? Variant::date(TimeSerial(11 + second / 3600, (second / 60) % 60, second % 60))
                                                : Variant::null();
                const bool placed = lastWeek && arrived;
                // An entry takes its pigeon's number, which orders the loft's entries.
                run(QString::fromUtf8("INSERT INTO Deltagere ([Ring nummer], KapflyvningREF, Uge, SlagRef, Køn, Lnr, "
                                      "[Ur nr], Døgn, Hjemkomst, Placering, [Meter / min], [Korrigeret hjemkomst], "
                                      "Forening) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 'X')"),
                    {Variant(ring), Variant(race), Variant(lastWeek ? kWeek - 1 : kWeek), Variant(names[loft]),
                     Variant(p % 2 ? "H" : "D"), Variant(nr * 10 + p), arrived ? Variant("01") : Variant::null(),
                     arrived ? Variant(1) : Variant::null(), arrival,
                     placed ? Variant(nr * 5 + p) : Variant::null(),
                     placed ? Variant(1500.0 - (nr * 5 + p)) : Variant::null(), placed ? arrival : Variant::null()});
            }
        }
    }
    // The calculation gives every entry of a computed race the race's field: the championships
    // that score by place divide by it.
    {
        dao::Recordset field = db.openRecordset(QStringLiteral("SELECT Count(*) FROM Deltagere WHERE KapflyvningREF = 4"),
                                                dao::RecordsetType::Snapshot);
        run(QStringLiteral("UPDATE Deltagere SET ForeningIalt = ? WHERE KapflyvningREF = 4"), {field.value(0)});
    }
    for (const char* type : {"Point", "DM"}) {
        run(QStringLiteral("INSERT INTO Mesterskaber (Kode, Tittel, Type) VALUES (?, ?, ?)"),
            {Variant(QString::fromUtf8(type).left(2)), Variant(QStringLiteral("Mesterskab %1").arg(type)), Variant(type)});
        dao::Recordset rs = db.openRecordset(QStringLiteral("SELECT Max(Recordcounter) FROM Mesterskaber"),
                                             dao::RecordsetType::Snapshot);
        const Variant key = rs.value(0);
        int n = 0;
        for (const char* code : {"88", "91"})
            run(QStringLiteral("INSERT INTO Mesterskabsdeltagere (Recordcounter, MesterskabsREF, Uge, Farvekode) "
                               "VALUES (?, ?, ?, ?)"),
                {Variant(++n), key, Variant(kWeek), Variant(code)});
    }
    tx.commit();
}

// The program shows an error an event handler let out and goes on; the pass counts it a failure.
// The first test of its suite, so that the pass's own tests (this suite, seconds) run before the
// whole-program pass (minutes): a fault of the pass shows at once.
TEST(RandomInput, AnErrorOutOfAnEventHandlerFailsTheRun)
{
    QWidget main;
    main.show();
    QTemporaryDir sandbox;
    RandomInput input(&main, sandbox.path());
    const RandomWindow failing{QStringLiteral("failing"),
                               [] { throw dao::DaoError::of(dao::jet::RecordDeleted); }, {}};
    const QStringList failures = input.run(failing, 1, 5);
    ASSERT_EQ(failures.size(), 1);
    EXPECT_TRUE(failures[0].contains(QStringLiteral("3167: Posten er slettet."))) << failures[0].toStdString();
    EXPECT_TRUE(failures[0].contains(QStringLiteral("open failing"))) << "the events that led to it";
}

// The program as the user gets it: every install, the club's folder with its settings (outside
// services pointed at nothing that answers), the main window after its start-up.
class RandomInputTest : public ::testing::Test {
protected:
    // `kind` as PEL_RANDOM_FILE names it: empty for a sound club file.
    explicit RandomInputTest(QString kind = qEnvironmentVariable("PEL_RANDOM_FILE")) : fileKind(std::move(kind))
    {
        for (const QString& name : QDir(QStringLiteral(PEL_SOURCE_DIR "/reports")).entryList({"*.rpt"}))
            QFile::copy(QStringLiteral(PEL_SOURCE_DIR "/reports/") + name, folder.filePath(name));
        QDir(folder.path()).mkpath(QStringLiteral("sandkasse"));
        QDir(folder.path()).mkpath(QStringLiteral("diskA"));
        QDir(folder.path()).mkpath(QStringLiteral("diskB"));
        sandbox = folder.filePath(QStringLiteral("sandkasse"));
        const QByteArray nowhere = "http://127.0.0.1:9";
        const QByteArray missing = QFile::encodeName(folder.filePath(QStringLiteral("mangler")));
        folder.write(QStringLiteral("CONFIG.INI"),
                     "[Generelt]\r\nLand=DK\r\n"
                     "[Qvn]\r\nSekretariatURL=" + nowhere + "\r\nMedlemsprogramURL=" + nowhere + "\r\n"
                     "[Mail]\r\nKommando=" + missing + "/sendmail\r\n"
                     "[Diskette]\r\nFolder=" + QFile::encodeName(folder.filePath("diskA")) + "\r\nFolderB="
                     + QFile::encodeName(folder.filePath("diskB")) + "\r\n"
                     "[Programmer]\r\nTipes=" + missing + "/TIPESDK.EXE\r\nKelvorOverfoersel=" + missing
                     + "/PNKLOADR.EXE\r\nTipesMappe=" + QFile::encodeName(sandbox) + "\r\n"
                     "[Porte]\r\nCOM1=" + missing + "/tty1\r\nCOM2=" + missing + "/tty2\r\n");
        folder.write(QStringLiteral("QVN.INI"),
                     "[Import]\r\nSektionURL=" + nowhere + "\r\nFilePath=" + QFile::encodeName(sandbox) + "\r\n"
                     "[Backup]\r\nBackupFolder=" + QFile::encodeName(sandbox) + "\r\n"
                     "[Eksport]\r\nFilPlacering=" + QFile::encodeName(sandbox) + "\r\n");
        folder.write(QStringLiteral("sandkasse/noter.txt"), "1;2;3\r\nÆble\r\n");
        const QString data = folder.filePath(QStringLiteral("data.mdb"));
        EXPECT_TRUE(QFile::copy(emptyClubDatabaseFile(), data));
        {
            dao::Database db = dao::Workspace::defaultWorkspace().openDatabase(data);
            fillClub(db);
            offerValidFiles(db);
            db.close();
        }
        if (fileKind == QLatin1String("damaged")) {
            damageTablePage(data, QStringLiteral("Deltagere"));
        } else if (fileKind == QLatin1String("read-only")) {
            view.emplace(MountedFolder::readOnlyView(folder.path()));
            if (!view->mounted())
                mountRefused = view->why();
            else
                Program::setAppPath(view->path());
        }
        pristine = fileHash(data);
        if (fileKind == QLatin1String("damaged")) {
            QFile file(data);
            EXPECT_TRUE(file.open(QIODevice::ReadOnly));
            damagedBytes = file.readAll();
        }

        installAll(registry);
        setSessionUi(&startupUi);
        report::setPrinterOutput([this](const report::Document&, int copies) { printed += copies; });
        appl = std::make_unique<Appl>(session());
        input = std::make_unique<RandomInput>(appl.get(), sandbox);
        input->setHangSeconds(envNumber("PEL_RANDOM_HANG", 60));
        input->writer = &writeClubRecord;
        // The page a window shows is its selected tab's, with the keyboard on it.
        input->checkWindow = &pagesShownAgainstTabs;
        // Another program takes the keyboard now and then, also while a message is up.
        input->anotherProgram = {envNumber("PEL_RANDOM_OTHER_EVENTS", 2), envNumber("PEL_RANDOM_OTHER_MESSAGES", 50)};
        if (fileKind.isEmpty()) {
            // Whatever the windows wrote must be what a window could write.
            input->afterRun = [data] { return checkClubFile(data); };
        } else {
            // A club file that cannot be written stays as it was. "Reparer" keeps the damaged file
            // whole beside the repaired one, which is a sound file the windows write: what they
            // wrote there must be what a window could write.
            const QString aside = folder.filePath(schema::kDamagedDataFile);
            input->afterRun = [this, data, aside] {
                if (fileHash(data) == pristine)
                    return QStringList();
                if (fileKind == QLatin1String("damaged") && fileHash(aside) == pristine)
                    return checkClubFile(data);
                return QStringList(QStringLiteral("the club file %1 changed (%2)").arg(data, fileKind));
            };
        }
        appl->load();
        appl->show();
        QApplication::processEvents();
    }
    ~RandomInputTest() override
    {
        if (input)
            input->watchTheEnd();
        // What a run that failed left typed is dropped, and a dialog the unloads still bring is
        // cancelled: nobody answers here.
        QTimer answerer;
        QObject::connect(&answerer, &QTimer::timeout, [] { cancelModalWindows(); });
        answerer.start(5);
        dropTypedRows();
        // Unloading one may delete another (a print form takes its print box with it).
        QList<QPointer<QWidget>> loaded;
        for (QWidget* w : forms::loadedForms())
            if (w != appl.get())
                loaded << w;
        for (const QPointer<QWidget>& w : loaded)
            if (w)
                forms::unloadForm(w);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        input.reset();
        appl.reset();
        closeSessionDatabase(session());
        setSessionUi(nullptr);
    }

    // What the importers and restores are offered besides refusals: the example season start
    // (as this club's), the section and federation files the exports write, a week backup.
    void offerValidFiles(dao::Database& db)
    {
        QFile example(QStringLiteral(PEL_SOURCE_DIR "/examples/KAR217.DAT"));
        EXPECT_TRUE(example.open(QIODevice::ReadOnly));
        QList<QByteArray> lines = example.readAll().split('\n');
        for (QByteArray& line : lines)
            if (line.startsWith("99")) {
                line.replace(19, 3, "123"); // the club record's number
                break;
            }
        for (const char* where : {"sandkasse", "diskA"})
            folder.write(QStringLiteral("%1/KAR123.DAT").arg(QLatin1String(where)), lines.join('\n'));
        const QDir golden(QStringLiteral(PEL_SOURCE_DIR "/tests/federation_export/golden"));
        for (const QString& name : golden.entryList(QDir::Files))
            QFile::copy(golden.filePath(name), QDir(sandbox).filePath(name));
        ScriptedInteraction quiet;
        quiet.setNextAnswer(Answer::Ok);
        EXPECT_TRUE(backup::weekBackup(db, quiet, sandbox, QString::number(kWeek)));
    }

    // A repair (its command, or the total backup's) replaced the damaged club file by a sound one
    // and kept the damaged one aside: the next run starts on the damaged file again, opened as
    // the program opens it, so that every window meets the damage.
    void putBackDamagedFile()
    {
        const QString data = folder.filePath(QStringLiteral("data.mdb"));
        if (damagedBytes.isEmpty() || fileHash(data) == pristine)
            return;
        closeSessionDatabase(session());
        QFile::remove(folder.filePath(schema::kDamagedDataFile));
        QFile file(data);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ASSERT_EQ(file.write(damagedBytes), damagedBytes.size());
        file.close();
        ReopenDatabase(session());
    }

    // The menu entry of the main window whose object name is `name`.
    QAction* entryNamed(const QString& name)
    {
        for (QAction* a : appl->menuBar()->findChildren<QAction*>())
            if (a->objectName() == name)
                return a;
        return nullptr;
    }

    // Each menu entry of the main window, then each record dialog from its list. An entry that
    // shows no window of its own (the window arrangements, the printer set-up, the program's
    // end) runs again with lists and a race open behind it, so that it acts on windows and the
    // events reach them.
    QList<RandomWindow> windows()
    {
        QList<RandomWindow> result;
        for (QMenu* menu : appl->menuBar()->findChildren<QMenu*>())
            for (QAction* entry : menu->actions())
                if (!entry->isSeparator() && !entry->objectName().isEmpty())
                    result << menuWindow(entry, true);
        const struct {
            const char* menuEntry;
            QString list;
            QString dialog;
            QString name;
            QString type; // the "Type" of the record opened (empty: the list's current one)
        } records[] = {{"Slag", kinds::SlagList, kinds::SlagDialog, kinds::SlagDialog, {}},
                       {"Kapflyvninger", kinds::KapflyvningerList, kinds::KapflyvningerDialog,
                        kinds::KapflyvningerDialog, {}},
                       // The list's first championship is the DM one, whose races the stakes
                       // window chooses: its race tab takes nothing. A point championship's does.
                       {"Mesterskaber", kinds::MesterskaberList, kinds::MesterskaberDialog, kinds::MesterskaberDialog, {}},
                       {"Mesterskaber", kinds::MesterskaberList, kinds::MesterskaberDialog,
                        kinds::MesterskaberDialog + QStringLiteral(" of type Point"), QStringLiteral("Point")}};
        for (const auto& r : records) {
            // The window the double-click opened, even after it went on to another record.
            auto opened = std::make_shared<QPointer<QWidget>>();
            result << RandomWindow{
                r.name,
                [this, r, opened] {
                    appl->menuEntry(QString::fromUtf8(r.menuEntry))->trigger();
                    *opened = openRecord(r.list, r.dialog, r.type);
                },
                [opened]() -> QWidget* { return *opened && (*opened)->isVisible() ? opened->data() : nullptr; }};
        }
        auto race = std::make_shared<QPointer<QWidget>>();
        result << RandomWindow{QStringLiteral("new race"),
                               [race] {
                                   const QList<shell::RecordWindow*> before = shell::openRecordWindows();
                                   shell::RecordRequest request;
                                   request.kind = kinds::KapflyvningerDialog;
                                   request.isNew = true;
                                   shell::registry().openRecordWindow(request);
                                   // The race window the new race opened, once its first dialog is done.
                                   for (shell::RecordWindow* w : shell::openRecordWindows())
                                       if (!before.contains(w) && w->kind() == kinds::KapflyvningerDialog)
                                           *race = dynamic_cast<QWidget*>(w);
                               },
                               [race]() -> QWidget* { return *race && (*race)->isVisible() ? race->data() : nullptr; }};
        return result;
    }

    // A menu entry's window: the child window it opened, if any. With `behind`, an entry that
    // opens no window of its own runs again with lists and a race open behind it.
    RandomWindow menuWindow(QAction* entry, bool behind)
    {
        auto opened = std::make_shared<QPointer<QWidget>>();
        return RandomWindow{
            QStringLiteral("menu %1").arg(entry->objectName()),
            [this, entry, opened, behind] {
                const QList<QMdiSubWindow*> before = appl->mdiArea()->subWindowList();
                const int questions = input->questionsAnswered();
                bool modal = false;
                QTimer probe;
                QObject::connect(&probe, &QTimer::timeout, [&] { modal = modal || QApplication::activeModalWidget(); });
                probe.start(0);
                entry->trigger();
                probe.stop();
                for (QMdiSubWindow* w : appl->mdiArea()->subWindowList())
                    if (!before.contains(w))
                        *opened = w->widget();
                if (*opened || modal || input->questionsAnswered() != questions || !behind)
                    return;
                if (!appl->isVisible())
                    appl->show();
                for (const char* list : {"Slag", "Kapflyvninger"})
                    if (QAction* a = entryNamed(QString::fromUtf8(list)); a && a != entry)
                        a->trigger();
                openRecord(kinds::KapflyvningerList, kinds::KapflyvningerDialog);
                entry->trigger();
            },
            [opened]() -> QWidget* { return *opened && (*opened)->isVisible() ? opened->data() : nullptr; }};
    }

    // The windows of the menu "Filer" a run opens in between, the print form first; not the
    // printer set-up, which shows no window, nor the program's end, a way out of its own.
    QList<RandomWindow> filerWindows()
    {
        QList<RandomWindow> result;
        for (QMenu* menu : appl->menuBar()->findChildren<QMenu*>()) {
            if (menu->objectName() != QLatin1String("Filer"))
                continue;
            for (QAction* entry : menu->actions()) {
                const QString name = entry->objectName();
                if (entry->isSeparator() || name.isEmpty() || name == QLatin1String("Afslut")
                    || name == QLatin1String("mnuPrinterSetup"))
                    continue;
                if (name == commands::Udskriv)
                    result.prepend(menuWindow(entry, false));
                else
                    result << menuWindow(entry, false);
            }
        }
        return result;
    }

    // A race window opened as a person opens it (the list, a double-click on its row), then made
    // ready by `prepare`; `opened` holds the window.
    RandomWindow raceWindow(const QString& name, const std::shared_ptr<QPointer<QWidget>>& opened,
                            std::function<void(QWidget* race)> prepare)
    {
        return RandomWindow{
            name,
            [this, opened, prepare] {
                appl->menuEntry(QStringLiteral("Kapflyvninger"))->trigger();
                *opened = openRecord(kinds::KapflyvningerList, kinds::KapflyvningerDialog);
                ASSERT_FALSE(opened->isNull());
                prepare(*opened);
            },
            [opened]() -> QWidget* { return *opened && (*opened)->isVisible() ? opened->data() : nullptr; }};
    }

    // As a person does: a double-click on the current row of the open list (with `type`, a click on
    // the first row whose "Type" it is first); the record's window.
    QWidget* openRecord(const QString& listName, const QString& dialog, const QString& type = {})
    {
        shell::ListWindow* list = shell::findListWindow(listName);
        auto* view = list ? dynamic_cast<QWidget*>(list)->findChild<QAbstractItemView*>() : nullptr;
        if (auto* grid = qobject_cast<QTableView*>(view); grid && !type.isEmpty()) {
            const int column = person::columnCaptioned(grid, QStringLiteral("Type"));
            for (int r = 0; column >= 0 && r < grid->model()->rowCount(); ++r)
                if (const QModelIndex cell = grid->model()->index(r, column); cell.data().toString() == type) {
                    grid->scrollTo(cell);
                    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(cell).center());
                    break;
                }
        }
        const std::optional<shell::RecordKey> key = list ? list->currentKey() : std::nullopt;
        if (!key || !view)
            return nullptr;
        const QModelIndex row = view->currentIndex().isValid() ? view->currentIndex() : view->model()->index(0, 0);
        view->scrollTo(row);
        QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(row).center());
        return dynamic_cast<QWidget*>(shell::findRecordWindow(dialog, *key));
    }

    // The loft window of the lofts list's current loft, its pigeons' tab shown, with the main
    // window active; null when it did not come so far.
    QWidget* openLoftOnPigeons()
    {
        appl->activateWindow();
        if (!waitForWindowActive(appl.get()))
            return nullptr;
        appl->menuEntry(QStringLiteral("Slag"))->trigger();
        QWidget* loft = openRecord(kinds::SlagList, kinds::SlagDialog);
        return loft && person::showTab(loft, QStringLiteral("Duebestand")) ? loft : nullptr;
    }

    const QString fileKind;
    ProgramFolder folder;
    std::optional<MountedFolder> view; // the program folder read-only, for PEL_RANDOM_FILE=read-only
    QString mountRefused;
    QByteArray pristine;
    QByteArray damagedBytes; // the damaged club file as the pass began, for PEL_RANDOM_FILE=damaged
    QString sandbox;
    FixedClock clock{QDateTime(QDate(2026, 5, 4), QTime(10, 0))};
    shell::ScopedRegistry registry;
    AcceptingStartupUi startupUi;
    int printed = 0;
    std::unique_ptr<Appl> appl;
    std::unique_ptr<RandomInput> input;
};

TEST_F(RandomInputTest, EveryWindowTakesAStreamOfKeysAndClicks)
{
    const int events = envNumber("PEL_RANDOM_EVENTS", 60);
    const quint64 passSeed = qEnvironmentVariable("PEL_RANDOM_SEED", QStringLiteral("20261212")).toULongLong();
    const QStringList only = qEnvironmentVariable("PEL_RANDOM_WINDOWS").split(u',', Qt::SkipEmptyParts);
    const QList<RandomWindow> all = windows();
    ASSERT_GT(all.size(), 20) << "the main window's menus";
    if (qEnvironmentVariableIsSet("PEL_RANDOM_LIST")) {
        for (const RandomWindow& w : all)
            std::printf("random window: %s\n", qPrintable(w.name));
        return;
    }

    // Asked for by name, the pass on a write-protected file never passes without it.
    ASSERT_TRUE(mountRefused.isEmpty()) << "PEL_RANDOM_FILE=read-only cannot make the club file write-protected: "
                                        << mountRefused.toStdString();
    input->interludes = filerWindows();

    const QString data = folder.filePath(QStringLiteral("data.mdb"));
    int run = 0;
    RunFigures total;
    std::map<QString, std::pair<int, int>> totalRows;
    QElapsedTimer timer;
    timer.start();
    for (const RandomWindow& w : all) {
        if (!only.isEmpty() && std::none_of(only.begin(), only.end(), [&](const QString& o) { return w.name.contains(o); }))
            continue;
        const quint64 seed = RandomInput::seedFor(passSeed, w.name);
        putBackDamagedFile();
        QElapsedTimer one;
        one.start();
        const TableRows before = readRows(data);
        for (const QString& failure : input->run(w, seed, events))
            ADD_FAILURE() << failure.toStdString();
        const RunFigures& f = input->figures();
        QStringList rows;
        for (const auto& [table, n] : rowsWritten(before, readRows(data))) {
            rows << QStringLiteral("%1 +%2 -%3").arg(table).arg(n.first).arg(n.second);
            totalRows[table].first += n.first;
            totalRows[table].second += n.second;
        }
        std::printf("random input: %s, seed %llu, %d events, %d windows opened, %d writes, tabs %d/%d, rows: %s, %.1f s\n",
                    qPrintable(w.name), static_cast<unsigned long long>(seed), f.events, f.windowsOpened, f.writes,
                    f.tabsVisited, f.tabs, rows.isEmpty() ? "none" : qPrintable(rows.join(QStringLiteral("; "))),
                    one.elapsed() / 1000.0);
        std::fflush(stdout);
        total.events += f.events;
        total.windowsOpened += f.windowsOpened;
        total.writes += f.writes;
        ++run;
    }
    QStringList rows;
    for (const auto& [table, n] : totalRows)
        rows << QStringLiteral("%1 +%2 -%3").arg(table).arg(n.first).arg(n.second);
    std::printf("random input: %d windows, %d events each (%d sent), %d windows opened, %d writes, rows: %s; "
                "pass seed %llu, %s club file, %.1f s\n",
                run, events, total.events, total.windowsOpened, total.writes,
                rows.isEmpty() ? "none" : qPrintable(rows.join(QStringLiteral("; "))),
                static_cast<unsigned long long>(passSeed), fileKind.isEmpty() ? "normal" : qPrintable(fileKind),
                timer.elapsed() / 1000.0);
}

// A refused close (a release time that is no time) leaves every way out of the race window
// working: the pass's ways out find a window that stays without a word.
TEST_F(RandomInputTest, AfterARefusedCloseEveryWayOutStillCloses)
{
    auto opened = std::make_shared<QPointer<QWidget>>();
    const RandomWindow race = raceWindow(QStringLiteral("race with a release time of 14"), opened, [](QWidget* w) {
        auto* time = w->findChild<QLineEdit*>(QStringLiteral("SlipTid"));
        ASSERT_NE(time, nullptr);
        time->setFocus();
        time->selectAll();
        QTest::keyClicks(time, QStringLiteral("14"));
    });
    // Each first way out the pass may pick.
    for (quint64 seed = 1; seed <= 8; ++seed) {
        const int before = input->questionsAnswered();
        for (const QString& failure : input->run(race, seed, 0))
            ADD_FAILURE() << failure.toStdString();
        EXPECT_GT(input->questionsAnswered(), before) << "the close is refused first";
    }
}

namespace {

// Shows the tab captioned `caption` of the race window `race` by a click on it.
void clickRaceTab(QWidget* race, const QString& caption)
{
    auto* tabs = race->findChild<QTabWidget*>(QStringLiteral("SSTab1"));
    ASSERT_NE(tabs, nullptr);
    for (int i = 0; i < tabs->count(); ++i)
        if (tabs->tabText(i) == caption)
            QTest::mouseClick(tabs->tabBar(), Qt::LeftButton, {}, tabs->tabBar()->tabRect(i).center());
    ASSERT_EQ(tabs->tabText(tabs->currentIndex()), caption);
}

// The shown column of `grid` captioned `caption` (-1: none).
int shownColumn(const QTableView* grid, const QString& caption)
{
    for (int c = 0; c < grid->model()->columnCount(); ++c)
        if (grid->model()->headerData(c, Qt::Horizontal).toString() == caption && !grid->isColumnHidden(c))
            return c;
    return -1;
}

// Types clock 02, which has no information for the week, into the first arrival of the race
// window: the clock dialog it brings gets the pass's steps, which cancel it, and the cell is refused.
void typeClockWithoutInformation(QWidget* race)
{
    clickRaceTab(race, QStringLiteral("Hjemk. og plac."));
    auto* grid = race->findChild<QTableView*>(QStringLiteral("DBGrid3"));
    ASSERT_TRUE(grid && grid->isVisible() && grid->model()->rowCount() > 0);
    const int clock = shownColumn(grid, QStringLiteral("Urnr."));
    ASSERT_GE(clock, 0);
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(grid->model()->index(0, clock)).center());
    // A person types once the grid has the keyboard; on a desktop it comes with the activation.
    ASSERT_TRUE(test::waitForEvent([grid] {
        QWidget* f = QApplication::focusWidget();
        return f && (f == grid || grid->isAncestorOf(f));
    }));
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("02"));
}

} // namespace

// The pass's judge of a press on "Aktive duer" asks the file whether the aimed pigeon is there: one
// another writer took out of the active ones while the window kept its list (it lay in front, and
// reads its lists again only as it is activated) is judged gone, its going told once and nothing
// entered. Taken for there, the press's rightful "Posten er slettet." failed the run, and "Anmeld"
// went on to enter another pigeon.
TEST_F(RandomInputTest, APressOnAPigeonThatWentUnseenIsJudgedGone)
{
    const QString data = folder.filePath(QStringLiteral("data.mdb"));
    const auto outside = [&data](const QString& sql) {
        sqlite3* db = reach::openOutside(data, SQLITE_OPEN_READWRITE);
        ASSERT_NE(db, nullptr);
        EXPECT_EQ(sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, nullptr), SQLITE_OK) << sql.toStdString();
        sqlite3_close(db);
    };
    int pressed = 0;
    const RandomWindow stale{
        QStringLiteral("race whose listed pigeons went unseen"),
        [&] {
            for (quint64 seed = 1; seed <= 12; ++seed) {
                appl->activateWindow();
                ASSERT_TRUE(waitForWindowActive(appl.get()));
                appl->menuEntry(QStringLiteral("Kapflyvninger"))->trigger();
                const QPointer<QWidget> race = openRecord(kinds::KapflyvningerList, kinds::KapflyvningerDialog);
                ASSERT_TRUE(race);
                clickRaceTab(race, QString::fromUtf8("Anmeldelse af duer"));
                auto* list = race->findChild<QListWidget*>(QStringLiteral("DBList1"));
                ASSERT_TRUE(list && list->count() > 0);
                // The race list, which comes forward over the race window, lies clear of its pigeons,
                // so that a person's click reaches them while the race window lies behind.
                auto* raceFrame = qobject_cast<QMdiSubWindow*>(race->parentWidget());
                ASSERT_NE(raceFrame, nullptr);
                QMdiArea* area = raceFrame->mdiArea();
                for (QMdiSubWindow* frame : area->subWindowList())
                    if (frame != raceFrame)
                        frame->setGeometry(area->viewport()->width() - 260, area->viewport()->height() - 160, 250, 150);
                const QRect pigeons(list->mapTo(area->viewport(), QPoint(0, 0)), list->size());
                for (QMdiSubWindow* frame : area->subWindowList())
                    ASSERT_TRUE(frame == raceFrame || !frame->geometry().intersects(pigeons));
                QStringList rings;
                for (int i = 0; i < list->count(); ++i)
                    rings << QLatin1Char('\'') + list->item(i)->text() + QLatin1Char('\'');
                const QString listed = rings.join(u',');
                outside(QStringLiteral("UPDATE Duebestand SET Aktiv = Null WHERE [Ring nummer] IN (%1)").arg(listed));
                QRandomGenerator64 random(seed);
                // Behind another window. (With another program having the keyboard, a click on a
                // pigeon gone unseen is chosen without a word on main: the program's to mend.)
                const QString did = aimedPress(race, random, false);
                if (did.startsWith(QStringLiteral("\"Aktive duer\"")) && did.contains(QStringLiteral("click on it")))
                    ++pressed;
                outside(QStringLiteral("UPDATE Duebestand SET Aktiv = 'X' WHERE [Ring nummer] IN (%1)").arg(listed));
                if (race)
                    forms::unloadForm(race);
            }
        },
        [] { return static_cast<QWidget*>(nullptr); }};
    for (const QString& failure : input->run(stale, 1, 1))
        ADD_FAILURE() << failure.toStdString();
    EXPECT_GT(pressed, 0) << "no press reached a listed pigeon";
}

// A clock typed into an arrival that has no information for the week, its dialog cancelled: every
// way out asks for it again and refuses. The pass does what the refusal tells a person, Esc in
// the refused grid, and the window then goes; nothing of the typed clock is stored.
TEST_F(RandomInputTest, ARefusedClockIsUndoneByEscInItsGridAndTheWindowGoes)
{
    auto opened = std::make_shared<QPointer<QWidget>>();
    const RandomWindow race = raceWindow(QStringLiteral("race with clock 02 typed"), opened, [](QWidget* w) {
        typeClockWithoutInformation(w);
    });
    const int before = input->questionsAnswered();
    for (const QString& failure : input->run(race, 1, 0))
        ADD_FAILURE() << failure.toStdString();
    EXPECT_GT(input->questionsAnswered(), before) << "the close is refused first";
    EXPECT_TRUE(opened->isNull() || !(*opened)->isVisible()) << "the window went";
    for (QWidget* w : forms::loadedForms())
        EXPECT_EQ(w, appl.get()) << "still loaded: " << w->objectName().toStdString();
    const QString data = folder.filePath(QStringLiteral("data.mdb"));
    EXPECT_TRUE(checkClubFile(data).isEmpty()) << checkClubFile(data).join(u'\n').toStdString();
}

// Two grids of the race window refuse in turn: a clock row missing its start time on the clocks
// tab, and an arrival's clock without information. The person undoes each as its refusal comes
// (the keyboard put into the refused cell, Esc there), and the window goes; a pass that undid the
// first only would be kept by the second.
TEST_F(RandomInputTest, EachRefusedGridOfAWindowIsUndoneInTurnAndTheWindowGoes)
{
    auto opened = std::make_shared<QPointer<QWidget>>();
    const RandomWindow race = raceWindow(QStringLiteral("race with a clock row half emptied and clock 02 typed"), opened, [](QWidget* w) {
        clickRaceTab(w, QStringLiteral("Uroplysninger"));
        auto* clocks = w->findChild<forms::DataGrid*>(QStringLiteral("DBGrid2"));
        ASSERT_TRUE(clocks && clocks->rowCount() > 0);
        const int start = shownColumn(clocks, QStringLiteral("Start tid"));
        ASSERT_GE(start, 0);
        ASSERT_TRUE(clocks->moveTo(0, start));
        clocks->setColumnValue(start, Variant::null()); // the row waits, refused when stored
        typeClockWithoutInformation(w);
        ASSERT_TRUE(clocks->dataChanged()) << "the clock row still waits";
    });
    for (const QString& failure : input->run(race, 1, 0))
        ADD_FAILURE() << failure.toStdString();
    EXPECT_TRUE(opened->isNull() || !(*opened)->isVisible()) << "the window went";
    for (QWidget* w : forms::loadedForms())
        EXPECT_EQ(w, appl.get()) << "still loaded: " << w->objectName().toStdString();
    const QString data = folder.filePath(QStringLiteral("data.mdb"));
    EXPECT_TRUE(checkClubFile(data).isEmpty()) << checkClubFile(data).join(u'\n').toStdString();
}

// Two windows hold typing their checks refuse: the ring-series list a series whose "Fra" passes
// its "Til", the loft window's pigeon grid a ring of two digits, whose cell keeps the keyboard
// when it is left. Leaving the list meets the pigeon cell's refusal first and the list's own after
// it: the pass undoes what each refusal names, as a person does, and the list goes. Nothing of the
// refused typing is stored.
TEST_F(RandomInputTest, EachRefusalOnTheWayOutHasItsOwnTypingUndone)
{
    auto rings = std::make_shared<QPointer<QWidget>>();
    const RandomWindow list{
        QStringLiteral("ring series past its end, a loft's ring cell refused"),
        [this, rings] {
            appl->menuEntry(QStringLiteral("mnuRinge"))->trigger();
            *rings = forms::findForm(QStringLiteral("RingList"));
            ASSERT_FALSE(rings->isNull());
            auto* grid = (*rings)->findChild<QTableView*>(QStringLiteral("DBGrid"));
            ASSERT_NE(grid, nullptr);
            QTest::mouseClick((*rings)->findChild<QPushButton*>(QStringLiteral("cmdNew")), Qt::LeftButton);
            ASSERT_TRUE(test::waitForEvent([grid] {
                QWidget* f = QApplication::focusWidget();
                return f && (f == grid || grid->isAncestorOf(f));
            }));
            // Loft 1, from 50 to 10: the row's check refuses it wherever it is stored.
            test::typeKeys(QStringLiteral("1\t50\t10\t"));

            appl->menuEntry(QStringLiteral("Slag"))->trigger();
            QWidget* loft = openRecord(kinds::SlagList, kinds::SlagDialog);
            ASSERT_NE(loft, nullptr);
            auto* tabs = loft->findChild<QTabWidget*>(QStringLiteral("SSTab1"));
            ASSERT_NE(tabs, nullptr);
            for (int i = 0; i < tabs->count(); ++i)
                if (tabs->tabText(i) == QStringLiteral("Duebestand"))
                    QTest::mouseClick(tabs->tabBar(), Qt::LeftButton, {}, tabs->tabBar()->tabRect(i).center());
            auto* pigeons = loft->findChild<QTableView*>(QStringLiteral("DBGrid2"));
            ASSERT_TRUE(pigeons && pigeons->isVisible() && pigeons->model()->rowCount() > 0);
            QTest::mouseClick(pigeons->viewport(), Qt::LeftButton, {},
                              pigeons->visualRect(pigeons->model()->index(0, 0)).center());
            ASSERT_TRUE(test::waitForEvent([pigeons] {
                QWidget* f = QApplication::focusWidget();
                return f && (f == pigeons || pigeons->isAncestorOf(f));
            }));
            // A ring of two digits, its cell still open.
            test::typeKeys(QStringLiteral("12"));
        },
        [rings]() -> QWidget* { return *rings && (*rings)->isVisible() ? rings->data() : nullptr; }};
    const QString data = folder.filePath(QStringLiteral("data.mdb"));
    // Each first way out the pass may pick.
    for (quint64 seed = 1; seed <= 4; ++seed) {
        const int before = input->questionsAnswered();
        for (const QString& failure : input->run(list, seed, 0))
            ADD_FAILURE() << "seed " << seed << ": " << failure.toStdString();
        EXPECT_GT(input->questionsAnswered(), before) << "the close is refused first";
        EXPECT_TRUE(rings->isNull() || !(*rings)->isVisible()) << "the list went";
        for (QWidget* w : forms::loadedForms())
            EXPECT_EQ(w, appl.get()) << "still loaded: " << w->objectName().toStdString();
    }
    EXPECT_TRUE(checkClubFile(data).isEmpty()) << checkClubFile(data).join(u'\n').toStdString();
    dao::Recordset rs = session().Db.openRecordset(QStringLiteral("SELECT Count(*) FROM Fodringsserier"),
                                                   dao::RecordsetType::Snapshot, dao::dbReadOnly);
    EXPECT_EQ(rs.value(0).numberValue(), 0) << "no refused series stored";
}

// A new loft's number emptied in its window, the keyboard left in the box, and the loft list
// then the run's window: leaving the list meets the box's refusal, "Kodenr skal angives.", a box
// of another window that keeps the keyboard from the list's close box. The pass undoes it where
// the keyboard is, as a person does, and the list goes.
TEST_F(RandomInputTest, ARefusedBoxOfAnotherWindowIsUndoneWhereItHoldsTheKeyboard)
{
    auto list = std::make_shared<QPointer<QWidget>>();
    const RandomWindow lofts{
        QStringLiteral("loft list, a new loft's number emptied"),
        [this, list] {
            appl->menuEntry(QStringLiteral("Slag"))->trigger();
            *list = forms::findForm(QStringLiteral("SlagList"));
            ASSERT_FALSE(list->isNull());
            QTest::mouseClick((*list)->findChild<QPushButton*>(QStringLiteral("cmdNew")), Qt::LeftButton);
            QLineEdit* number = nullptr;
            for (QWidget* w : forms::loadedForms())
                if (w->objectName() == QStringLiteral("SlagDialog"))
                    number = w->findChild<QLineEdit*>(QStringLiteral("Kodenr"));
            ASSERT_TRUE(number && number->isEnabled());
            ASSERT_TRUE(test::waitForEvent([number] { return QApplication::focusWidget() == number; }));
            QTest::keyClick(number, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClick(number, Qt::Key_Delete);
            ASSERT_TRUE(number->text().isEmpty());
        },
        [list]() -> QWidget* { return *list && (*list)->isVisible() ? list->data() : nullptr; }};
    // Each first way out the pass may pick.
    for (quint64 seed = 1; seed <= 4; ++seed) {
        const int before = input->questionsAnswered();
        for (const QString& failure : input->run(lofts, seed, 0))
            ADD_FAILURE() << "seed " << seed << ": " << failure.toStdString();
        EXPECT_GT(input->questionsAnswered(), before) << "the close is refused first";
        EXPECT_TRUE(list->isNull() || !(*list)->isVisible()) << "the list went";
        for (QWidget* w : forms::loadedForms())
            EXPECT_EQ(w, appl.get()) << "still loaded: " << w->objectName().toStdString();
    }
    const QString data = folder.filePath(QStringLiteral("data.mdb"));
    EXPECT_TRUE(checkClubFile(data).isEmpty()) << checkClubFile(data).join(u'\n').toStdString();
}

// The check after each run: a club as the windows leave it is sound; a row no window writes is
// named, however it got there.
TEST(ClubFileCheck, NamesEveryRowNoWindowWrites)
{
    const struct {
        const char* name;
        const char* sql; // written past the rule triggers
        const char* found;
    } cases[] = {
        {"sound", "", nullptr},
        {"a week outside its rule", "UPDATE Kapflyvninger SET Uge = 60 WHERE RecordCounter = 2",
         "a row of Kapflyvninger breaks its table's rules: jet`"},
        {"an entry of a race that is gone", "DELETE FROM Kapflyvninger WHERE RecordCounter = 3",
         "Deltagere.KapflyvningREF = '3' names no row of Kapflyvninger"},
        {"an entry of a loft that is gone", "UPDATE Deltagere SET SlagRef = 'Ingen' WHERE KapflyvningREF = 1",
         "Deltagere.SlagRef = 'Ingen' names no row of Slag"},
        {"a championship's race of a championship that is gone", "DELETE FROM Mesterskaber",
         "Mesterskabsdeltagere.MesterskabsREF"},
        {"a clock number of one digit", "UPDATE Deltagere SET [Ur nr] = '2' WHERE [Ur nr] IS NULL",
         "a row of Deltagere its window refuses (a clock number is two digits)"},
        {"an arrival on a clock without its information",
         "UPDATE Deltagere SET [Ur nr] = '02' WHERE HjemKomst IS NOT NULL AND KapflyvningREF = 2",
         "(an arrival's clock has its information for the week)"},
        {"a clock without an arrival needs no information",
         "UPDATE Deltagere SET [Ur nr] = '02' WHERE HjemKomst IS NULL", nullptr},
        {"the clock of another week", "UPDATE Uroplysninger SET UgeRef = 30 WHERE UgeRef = 17",
         "clock 01 of"},
        {"a ring of eight digits", "UPDATE Duebestand SET [Ring nummer] = '123-26-011' WHERE Lnr = 11",
         "(a ring has nine digits): '123-26-011'"},
        {"a date past the calendar", "UPDATE Duebestand SET VaccDato1 = 3000000.5 WHERE Lnr = 11",
         "Duebestand.VaccDato1 = 3000000.5 is no date"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("data.mdb"));
        ASSERT_TRUE(QFile::copy(emptyClubDatabaseFile(), path));
        {
            dao::Database db = dao::Workspace::defaultWorkspace().openDatabase(path);
            fillClub(db);
            db.close();
        }
        sqlite3* raw = nullptr;
        ASSERT_EQ(sqlite3_open(QFile::encodeName(path).constData(), &raw), SQLITE_OK);
        dao::prepareOutsideConnection(raw);
        sqlite3_db_config(raw, SQLITE_DBCONFIG_ENABLE_TRIGGER, 0, nullptr);
        EXPECT_EQ(sqlite3_exec(raw, c.sql, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(raw);
        sqlite3_close(raw);

        const QStringList found = checkClubFile(path);
        if (!c.found) {
            EXPECT_TRUE(found.isEmpty()) << found.join(u'\n').toStdString();
            continue;
        }
        ASSERT_FALSE(found.isEmpty());
        EXPECT_TRUE(found.join(u'\n').contains(QString::fromUtf8(c.found))) << found.join(u'\n').toStdString();
    }
}

// A main window whose close (the program's end) closes its child windows, as the program's does.
class ClosingMdiMain : public QMainWindow {
protected:
    void closeEvent(QCloseEvent* event) override
    {
        if (auto* area = qobject_cast<QMdiArea*>(centralWidget()))
            area->closeAllSubWindows();
        QMainWindow::closeEvent(event);
    }
};

// The program's main window with its area of child windows, 800x600.
struct MdiMain {
    MdiMain()
    {
        main.setCentralWidget(area);
        main.resize(800, 600);
    }
    // `window` as a child window whose frame goes with its close.
    QMdiSubWindow* add(QWidget* window)
    {
        QMdiSubWindow* frame = area->addSubWindow(window);
        frame->setAttribute(Qt::WA_DeleteOnClose);
        return frame;
    }
    ClosingMdiMain main;
    QMdiArea* area = new QMdiArea;
};

// Runs a child window with a "Luk" that closes its frame through each first way out the pass may
// pick (seeds 1 to 8), with no events before the way out; `place` shows and places its frame.
void leaveByEachFirstWay(MdiMain& desktop, const QString& name, const std::function<void(QMdiSubWindow*)>& place)
{
    QTemporaryDir sandbox;
    RandomInput input(&desktop.main, sandbox.path());
    for (quint64 seed = 1; seed <= 8; ++seed) {
        SCOPED_TRACE(seed);
        desktop.main.show();
        QPointer<QWidget> window;
        const RandomWindow child{name,
                                 [&] {
                                     window = new QWidget;
                                     window->setObjectName(name);
                                     auto* luk = new QPushButton(QStringLiteral("&Luk"), window);
                                     QMdiSubWindow* frame = desktop.add(window);
                                     QObject::connect(luk, &QPushButton::clicked, frame, &QWidget::close);
                                     place(frame);
                                 },
                                 [&]() -> QWidget* { return window && window->isVisible() ? window.data() : nullptr; }};
        for (const QString& failure : input.run(child, seed, 0))
            ADD_FAILURE() << failure.toStdString();
        delete window;
    }
}

// With many windows side by side a child window's frame is too narrow for its close box: the pass
// leaves such a window by its other ways ("Luk", the program's end), as a person does.
// A key the program queued for itself (a full cell moving on by itself) is handled before the
// pass's next key or click, as it is before a person's: the arrival grid's Down after a complete
// time otherwise came after the click on the same row's next cell and carried it a row down.
TEST(RandomInput, AKeyOrClickComesAfterTheKeysTheProgramQueued)
{
    struct Recorder : QWidget {
        QStringList seen;
        void keyPressEvent(QKeyEvent* e) override { seen << e->text(); }
        void mousePressEvent(QMouseEvent*) override { seen << QStringLiteral("click"); }
    };
    Recorder w;
    w.setFocusPolicy(Qt::StrongFocus);
    w.resize(100, 50);
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    w.activateWindow();
    w.setFocus();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    const auto queued = [&w](const QString& text) {
        QApplication::postEvent(&w, new QKeyEvent(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier, text));
    };
    queued(QStringLiteral("a"));
    person::click(&w);
    queued(QStringLiteral("b"));
    person::typeKeys(QStringLiteral("c"));
    queued(QStringLiteral("d"));
    person::pressKey(Qt::Key_E);
    EXPECT_EQ(w.seen, (QStringList{QStringLiteral("a"), QStringLiteral("click"), QStringLiteral("b"), QStringLiteral("c"),
                                   QStringLiteral("d"), QString()}));
}

TEST(RandomInput, AFrameWithoutRoomForItsCloseBoxIsLeftByItsOtherWays)
{
    MdiMain desktop;
    leaveByEachFirstWay(desktop, QStringLiteral("Narrow"), [](QMdiSubWindow* frame) {
        frame->show();
        frame->setMinimumSize(0, 0);
        frame->resize(29, 300);
    });
}

// A child window lying behind a maximised one shows no close box a click reaches: a press there
// would activate it, the area would maximise it, and the press would land in its contents. The
// pass leaves it by its other ways, as a person does.
TEST(RandomInput, AFrameBehindAMaximisedOneIsLeftByItsOtherWays)
{
    MdiMain desktop;
    QPointer<QWidget> cover;
    leaveByEachFirstWay(desktop, QStringLiteral("Behind"), [&](QMdiSubWindow* frame) {
        frame->setGeometry(20, 20, 400, 300);
        frame->show();
        delete cover;
        cover = new QWidget;
        cover->setObjectName(QStringLiteral("Cover"));
        desktop.add(cover)->showMaximized();
    });
    delete cover;
}

// A frame made smaller a moment ago (as the window arrangements do) is left by its close box at
// once: the frame still acts on the title bar of its old size for a moment, where a press on the
// new close box starts a move.
TEST(RandomInput, AFrameJustMadeSmallerIsLeftByItsCloseBox)
{
    MdiMain desktop;
    ClosingMdiMain& main = desktop.main;
    main.show();
    QTemporaryDir sandbox;
    RandomInput input(&main, sandbox.path());
    QPointer<QWidget> window;
    const RandomWindow shrunk{QStringLiteral("shrunk"),
                              [&] {
                                  window = new QWidget;
                                  window->setObjectName(QStringLiteral("Shrunk"));
                                  QMdiSubWindow* frame = desktop.add(window);
                                  frame->resize(700, 500);
                                  frame->show();
                                  // Used a while at its first size (its frame has placed its controls
                                  // for it), then made smaller.
                                  QTest::qWait(400);
                                  frame->setGeometry(10, 20, 260, 250);
                              },
                              [&]() -> QWidget* { return window && window->isVisible() ? window.data() : nullptr; }};
    // Each first way out the pass may pick, the close box among them.
    for (quint64 seed = 1; seed <= 8; ++seed) {
        SCOPED_TRACE(seed);
        for (const QString& failure : input.run(shrunk, seed, 0))
            ADD_FAILURE() << failure.toStdString();
        delete window;
    }
}

// The program's main window: its close (the program's end) closes every other window.
class ClosingMain : public QWidget {
protected:
    void closeEvent(QCloseEvent* event) override
    {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w != this && w->isVisible())
                w->close();
        QWidget::closeEvent(event);
    }
};

// A message with a text only a fault shows fails the run; the same text in the one window whose
// rules give it does not, nor does a refusal in the program's own words.
TEST(RandomInput, AMessageOnlyAFaultShowsFailsTheRun)
{
    QWidget main;
    main.show();
    QTemporaryDir sandbox;
    RandomInput input(&main, sandbox.path());
    const struct {
        const char* text;
        const char* window; // the window the message shows in
        bool fails;
    } cases[] = {
        {"Ugyldig brug af Null", "Udskrift", true},
        {"94: Ugyldig brug af Null", "KapflyvningerDialog", true},
        {"Typerne er uforenelige", "KapflyvningerDialog", true},
        {"vector::_M_range_check: __n (which is 3) >= this->size() (which is 2)", "Udskrift", true},
        {"bad optional access", "SlagDialog", true},
        {"Ugyldig brug af Null", "RingList", false},
        {"Typerne er uforenelige", "SlagDialog", false},
        {"Kodenr skal angives.", "SlagDialog", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.text) + " in " + c.window);
        QWidget window;
        window.setObjectName(QString::fromUtf8(c.window));
        auto* box = new QLineEdit(&window);
        window.show();
        const RandomWindow shows{QString::fromUtf8(c.window),
                                 [&] {
                                     QApplication::setActiveWindow(&window);
                                     box->setFocus();
                                     showError(QString::fromUtf8(c.text));
                                 },
                                 {}};
        const QStringList failures = input.run(shows, 1, 3);
        ASSERT_EQ(failures.size(), c.fails ? 1 : 0) << failures.join(u'\n').toStdString();
        if (c.fails) {
            EXPECT_TRUE(failures[0].contains(QStringLiteral("only a fault shows"))) << failures[0].toStdString();
        }
    }
}

// A pass whose window holds one box of `Box`, the keyboard in it.
template <typename Box>
struct OneBoxPass {
    ClosingMain main;
    QTemporaryDir sandbox;
    RandomInput input{shown(main), sandbox.path()};
    QPointer<QWidget> window;
    QPointer<Box> box;
    const RandomWindow runs{QStringLiteral("one box"),
                            [this] {
                                window = new QWidget;
                                box = new Box;
                                box->setParent(window);
                                window->show();
                                box->setFocus();
                            },
                            [this]() -> QWidget* { return window; }};

    static QWidget* shown(QWidget& w)
    {
        w.show();
        return &w;
    }
};

// A box whose key handler runs the event loop itself, as some of the program's handlers do; its
// first Enter opens a modal dialog, whose loop must get the steps.
class LoopingBox : public QLineEdit {
public:
    int inside = 0;
    int deepest = 0;
    int dialogs = 0;

protected:
    void keyPressEvent(QKeyEvent* event) override
    {
        ++inside;
        deepest = std::max(deepest, inside);
        QLineEdit::keyPressEvent(event);
        QApplication::processEvents();
        QApplication::processEvents();
        if (event->key() == Qt::Key_Return && dialogs++ == 0) {
            QDialog dialog(this);
            dialog.exec();
        }
        --inside;
    }
};

// The next step waits while a handler runs the event loop; a modal window still gets its steps.
TEST(RandomInput, AStepNeverRunsInsideAnotherStepsHandler)
{
    OneBoxPass<LoopingBox> pass;
    RandomInput& input = pass.input;
    QPointer<QWidget>& window = pass.window;
    QPointer<LoopingBox>& box = pass.box;
    const RandomWindow& looping = pass.runs;
    int deepest = 0;
    int dialogs = 0;
    for (quint64 seed = 1; seed <= 3; ++seed) {
        for (const QString& failure : input.run(looping, seed, 300))
            ADD_FAILURE() << failure.toStdString();
        if (box) {
            deepest = std::max(deepest, box->deepest);
            dialogs += box->dialogs;
        }
        delete window;
    }
    EXPECT_EQ(deepest, 1) << "a step ran inside a handler's own event loop";
    EXPECT_GT(dialogs, 0);
}

// A box that answers each key typed into it with a key of its own, queued on the event loop by a
// call queued after the key's handler, as the program's grids move on after a cell is complete: a
// key or click of the person's that comes in before the queued key is counted.
class FollowingBox : public QLineEdit {
public:
    int followed = 0;
    int overtaken = 0;

protected:
    bool event(QEvent* event) override
    {
        if (event->type() == QEvent::ParentChange && parent()) {
            parent()->installEventFilter(this);
        } else if (event->type() == QEvent::KeyPress && !event->spontaneous()) {
            if (static_cast<QKeyEvent*>(event)->key() == Qt::Key_F13) {
                waiting_ = false;
                ++followed;
                return true;
            }
        } else if (event->type() == QEvent::KeyPress && !waiting_) {
            waiting_ = true;
            QMetaObject::invokeMethod(
                this, [this] { QApplication::postEvent(this, new QKeyEvent(QEvent::KeyPress, Qt::Key_F13, Qt::NoModifier)); },
                Qt::QueuedConnection);
        }
        return QLineEdit::event(event);
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        const bool person = event->spontaneous()
                            && (event->type() == QEvent::KeyPress || event->type() == QEvent::MouseButtonPress);
        if (person && waiting_ && watched == parent())
            ++overtaken;
        return QLineEdit::eventFilter(watched, event);
    }

private:
    bool waiting_ = false;
};

// The program's own queued keys go before the person's next key or click: a person's next event
// comes through the desktop after the program has done what the last one set going.
TEST(RandomInput, TheNextEventWaitsForTheKeysTheProgramQueued)
{
    OneBoxPass<FollowingBox> pass;
    for (quint64 seed = 1; seed <= 2; ++seed) {
        SCOPED_TRACE(seed);
        for (const QString& failure : pass.input.run(pass.runs, seed, 200))
            ADD_FAILURE() << failure.toStdString();
        ASSERT_TRUE(pass.box);
        EXPECT_GT(pass.box->followed, 20);
        EXPECT_EQ(pass.box->overtaken, 0) << "an event of the person came before the key the program queued";
        delete pass.window;
    }
}

// Each tab of a window is visited in a run, nested ones included, in the same order for a seed.
TEST(RandomInput, EveryTabIsVisitedInTheSameOrderForASeed)
{
    ClosingMain main;
    main.show();
    QTemporaryDir sandbox;
    RandomInput input(&main, sandbox.path());
    QStringList turned;
    QPointer<QWidget> window;
    const RandomWindow tabbed{QStringLiteral("tabbed"),
                              [&] {
                                  window = new QWidget;
                                  window->setObjectName(QStringLiteral("Faneblade"));
                                  auto* outer = new QTabWidget(window);
                                  outer->setObjectName(QStringLiteral("outer"));
                                  // Two tab controls on pages of their own, as the print form has: showing
                                  // a page raises it among its siblings.
                                  auto* inner = new QTabWidget;
                                  inner->setObjectName(QStringLiteral("inner"));
                                  for (const char* page : {"a", "b", "c"})
                                      inner->addTab(new QLineEdit, QString::fromUtf8(page));
                                  auto* second = new QTabWidget;
                                  second->setObjectName(QStringLiteral("second"));
                                  for (const char* page : {"d", "e"})
                                      second->addTab(new QLineEdit, QString::fromUtf8(page));
                                  outer->addTab(new QLineEdit, QStringLiteral("Første"));
                                  outer->addTab(inner, QStringLiteral("Indre"));
                                  outer->addTab(second, QStringLiteral("Anden"));
                                  outer->addTab(new QLineEdit, QStringLiteral("Sidste"));
                                  for (QTabWidget* t : {outer, inner, second})
                                      QObject::connect(t, &QTabWidget::currentChanged, [&turned, t](int i) {
                                          turned << t->objectName() + u'/' + t->tabText(i);
                                      });
                                  outer->resize(400, 300);
                                  window->show();
                              },
                              [&]() -> QWidget* { return window; }};
    QList<QStringList> orders;
    for (int twice = 0; twice < 2; ++twice) {
        turned.clear();
        for (const QString& failure : input.run(tabbed, 7, 12))
            ADD_FAILURE() << failure.toStdString();
        EXPECT_EQ(input.figures().tabs, 9);
        EXPECT_EQ(input.figures().tabsVisited, 9) << turned.join(u',').toStdString();
        orders << turned;
        delete window;
    }
    EXPECT_EQ(orders[0], orders[1]);
}

// Mid-run the pass leaves the run's window by a way out, opens the windows in between (the
// print form first) and then the run's window again: what a closed window leaves behind for
// the next one to read fails the run.
TEST(RandomInput, AnInterludeClosesTheWindowOpensTheOthersAndReopensIt)
{
    ClosingMain main;
    main.show();
    QTemporaryDir sandbox;
    RandomInput input(&main, sandbox.path());
    QPointer<QWidget> race;
    int raceOpened = 0;
    bool leftBehind = true; // the fault: a closed race window leaves a Null for the print form
    const RandomWindow raceWindow{QStringLiteral("race"),
                                  [&] {
                                      race = new QWidget;
                                      race->setAttribute(Qt::WA_DeleteOnClose);
                                      race->show();
                                      ++raceOpened;
                                  },
                                  [&]() -> QWidget* { return race && race->isVisible() ? race.data() : nullptr; }};
    int printOpened = 0;
    QPointer<QWidget> print;
    input.interludes = {RandomWindow{QStringLiteral("menu Udskriv"),
                                     [&] {
                                         ++printOpened;
                                         const bool raceClosed = raceOpened > 0 && !(race && race->isVisible());
                                         if (raceClosed && leftBehind)
                                             showError(QStringLiteral("Ugyldig brug af Null"));
                                         print = new QWidget;
                                         print->setAttribute(Qt::WA_DeleteOnClose);
                                         print->show();
                                     },
                                     [&]() -> QWidget* { return print && print->isVisible() ? print.data() : nullptr; }}};
    QStringList failures = input.run(raceWindow, 3, 60);
    ASSERT_EQ(failures.size(), 1);
    EXPECT_TRUE(failures[0].contains(QStringLiteral("Ugyldig brug af Null"))) << failures[0].toStdString();

    leftBehind = false;
    raceOpened = printOpened = 0;
    failures = input.run(raceWindow, 3, 60);
    EXPECT_TRUE(failures.isEmpty()) << failures.join(u'\n').toStdString();
    EXPECT_EQ(printOpened, 1);
    EXPECT_EQ(raceOpened, 2) << "opened again after the interlude";
    EXPECT_EQ(input.figures().windowsOpened, 3);
}

// A window that refuses every way out, whatever the person does, keeps the person: the run fails,
// saying so with the refusal's text.
class RefusingWindow : public QWidget {
protected:
    void closeEvent(QCloseEvent* event) override
    {
        showError(QStringLiteral("Vinduet kan ikke lukkes."));
        event->ignore();
    }
};

TEST(RandomInput, AWindowThatRefusesEveryWayOutFailsTheRun)
{
    ClosingMain main;
    main.show();
    QTemporaryDir sandbox;
    RandomInput input(&main, sandbox.path());
    auto window = std::make_unique<RefusingWindow>();
    const RandomWindow refusing{QStringLiteral("refusing"), [&] { window->show(); },
                                [&]() -> QWidget* { return window->isVisible() ? window.get() : nullptr; }};
    const QStringList failures = input.run(refusing, 1, 0);
    ASSERT_EQ(failures.size(), 1) << failures.join(u'\n').toStdString();
    EXPECT_TRUE(failures[0].contains(QStringLiteral("refuses every way out"))) << failures[0].toStdString();
    EXPECT_TRUE(failures[0].contains(QStringLiteral("Vinduet kan ikke lukkes."))) << failures[0].toStdString();
}

// Mid-run, as the windows in between are opened, a window that refuses every way out keeps the
// person as much as at the run's end: the run fails there, and goes on without it. (This one lets
// the person go once the print form has been opened, so only the mid-run leave can fail it.)
class StubbornWindow : public QWidget {
public:
    bool stubborn = true;

protected:
    void closeEvent(QCloseEvent* event) override
    {
        if (!stubborn) {
            QWidget::closeEvent(event);
            return;
        }
        showError(QStringLiteral("Vinduet kan ikke lukkes."));
        event->ignore();
    }
};

TEST(RandomInput, AWindowThatRefusesEveryWayOutMidRunFailsTheRun)
{
    ClosingMain main;
    main.show();
    QTemporaryDir sandbox;
    RandomInput input(&main, sandbox.path());
    StubbornWindow window;
    const RandomWindow stubborn{QStringLiteral("stubborn"), [&] { window.show(); },
                                [&]() -> QWidget* { return window.isVisible() ? &window : nullptr; }};
    QWidget print;
    input.interludes = {RandomWindow{QStringLiteral("menu Udskriv"),
                                     [&] {
                                         window.stubborn = false;
                                         print.show();
                                     },
                                     [&]() -> QWidget* { return print.isVisible() ? &print : nullptr; }}};
    const QStringList failures = input.run(stubborn, 1, 20);
    ASSERT_EQ(failures.size(), 1) << failures.join(u'\n').toStdString();
    EXPECT_TRUE(failures[0].contains(QStringLiteral("refuses every way out"))) << failures[0].toStdString();
    EXPECT_TRUE(failures[0].contains(QStringLiteral("interlude"))) << "failed mid-run: " << failures[0].toStdString();
    EXPECT_FALSE(print.isVisible()) << "the run went on to its end";
}

// At a run's end every window the run opened goes. One that is no loaded form (a viewer) and
// refuses its close keeps the person, and so does a second form left loaded beside the run's.
TEST(RandomInput, AWindowTheRunLeavesOpenFailsTheRun)
{
    ClosingMain main;
    main.show();
    QTemporaryDir sandbox;
    RandomInput input(&main, sandbox.path());
    const struct {
        const char* name;
        bool loaded; // a loaded form, else a window of its own
        const char* found;
    } cases[] = {{"a viewer", false, "refuses its close"}, {"a second form", true, "stays loaded"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QWidget window;
        std::unique_ptr<StubbornWindow> second;
        const RandomWindow opens{QString::fromUtf8(c.name),
                                 [&] {
                                     window.show();
                                     second = std::make_unique<StubbornWindow>();
                                     second->setObjectName(QStringLiteral("Anden"));
                                     if (c.loaded)
                                         forms::loadForm(second.get());
                                     second->show();
                                 },
                                 [&]() -> QWidget* { return window.isVisible() ? &window : nullptr; }};
        const QString failures = input.run(opens, 1, 0).join(u'\n');
        EXPECT_TRUE(failures.contains(QString::fromUtf8(c.found))) << failures.toStdString();
        EXPECT_TRUE(failures.contains(QStringLiteral("Anden"))) << failures.toStdString();
        EXPECT_EQ(failures.count(QStringLiteral(" in window ")), 1) << "one failure: " << failures.toStdString();
    }
}

// A time box that rewrites what is typed (six digits become "99:99:99", as the clock boxes do) and
// refuses to be left with a time that is none: the rewrite leaves nothing to undo. The pass
// empties the refused box, as a person clears it, and the window goes.
TEST(RandomInput, ARefusedBoxThatRewroteItsTypingIsEmptied)
{
    ClosingMain main;
    main.show();
    QTemporaryDir sandbox;
    RandomInput input(&main, sandbox.path());
    QWidget window;
    window.setObjectName(QStringLiteral("Tider"));
    auto* box = new QLineEdit(&window);
    box->setObjectName(QStringLiteral("Starttid"));
    QObject::connect(box, &QLineEdit::textEdited, [box](const QString& text) {
        if (text.size() == 6)
            box->setText(text.left(2) + u':' + text.mid(2, 2) + u':' + text.mid(4));
    });
    forms::SetLeaveCheck(box, [box]() -> std::optional<Message> {
        if (box->text().isEmpty() || QTime::fromString(box->text(), QStringLiteral("hh:mm:ss")).isValid())
            return std::nullopt;
        Message refusal;
        refusal.text = QStringLiteral("Ugyldigt klokkeslæt.");
        return refusal;
    });
    const RandomWindow times{QStringLiteral("a time box"),
                             [&] {
                                 window.show();
                                 QApplication::setActiveWindow(&window);
                                 box->setFocus();
                                 QTest::keyClicks(box, QStringLiteral("999999"));
                             },
                             [&]() -> QWidget* { return window.isVisible() ? &window : nullptr; }};
    // Each first way out the pass may pick.
    for (quint64 seed = 1; seed <= 4; ++seed) {
        SCOPED_TRACE(seed);
        const int before = input.questionsAnswered();
        for (const QString& failure : input.run(times, seed, 0))
            ADD_FAILURE() << failure.toStdString();
        EXPECT_GT(input.questionsAnswered(), before) << "the close is refused first";
        EXPECT_FALSE(window.isVisible());
        EXPECT_TRUE(box->text().isEmpty()) << box->text().toStdString();
    }
}

// A window left in between that offers no way out a person can take (a child window without a close
// box, "Luk" or Esc, that keeps the main window from the person) keeps the person: the run fails
// there, though the run's own window, left at the end, goes.
TEST(RandomInput, AWindowInBetweenThatOffersNoWayOutFailsTheRun)
{
    MdiMain desktop;
    ClosingMdiMain& main = desktop.main;
    main.show();
    QTemporaryDir sandbox;
    RandomInput input(&main, sandbox.path());
    QPointer<QWidget> run;
    const RandomWindow leaves{QStringLiteral("leaves"),
                              [&] {
                                  run = new QWidget;
                                  desktop.add(run)->show();
                              },
                              [&]() -> QWidget* { return run && run->isVisible() ? run.data() : nullptr; }};
    QPointer<QWidget> between;
    input.interludes = {RandomWindow{QStringLiteral("menu Udskriv"),
                                     [&] {
                                         between = new QWidget;
                                         between->setObjectName(QStringLiteral("Udskrift"));
                                         between->setWindowModality(Qt::ApplicationModal);
                                         QMdiSubWindow* frame = desktop.add(between);
                                         frame->show();
                                         frame->setMinimumSize(0, 0);
                                         frame->resize(29, 300);
                                     },
                                     [&]() -> QWidget* { return between && between->isVisible() ? between.data() : nullptr; }}};
    const QStringList failures = input.run(leaves, 1, 20);
    ASSERT_EQ(failures.size(), 1) << failures.join(u'\n').toStdString();
    EXPECT_TRUE(failures[0].contains(QStringLiteral("Udskrift offers no way out"))) << failures[0].toStdString();
    delete between;
}

// The trail of a failure holds every event since the window last held nothing typed: a long stream
// of keys into a box and then the refusals of a window that keeps the person do not push out the
// typing that made the refused state, nor the window's open.
TEST(RandomInput, AFailureTellsEveryEventSinceTheTypingBegan)
{
    ClosingMain main;
    main.show();
    QTemporaryDir sandbox;
    RandomInput input(&main, sandbox.path());
    RefusingWindow window;
    window.setObjectName(QStringLiteral("Refusing"));
    auto* box = new QLineEdit(&window);
    const RandomWindow refusing{QStringLiteral("refusing"),
                                [&] {
                                    window.show();
                                    QApplication::setActiveWindow(&window);
                                    box->setFocus();
                                },
                                [&]() -> QWidget* { return window.isVisible() ? &window : nullptr; }};
    const QStringList failures = input.run(refusing, 1, 400);
    ASSERT_EQ(failures.size(), 1) << failures.join(u'\n').toStdString();
    ASSERT_TRUE(failures[0].contains(QStringLiteral("refuses every way out"))) << failures[0].toStdString();
    const QString trail = failures[0].mid(failures[0].indexOf(QStringLiteral("after these events:")));
    EXPECT_GT(trail.count(u'\n'), 400) << "the whole stream";
    EXPECT_TRUE(trail.contains(QStringLiteral("\nopen refusing\n"))) << trail.left(300).toStdString();
    window.hide();
}

// A child window that tells its refusal again whenever it is activated while the refusal stands
// (`retell`), as a refused cell's window did once: the message comes again over the first when the
// program gets the keyboard back from another program.
class RetellingWindow : public QWidget {
public:
    RetellingWindow(QMdiArea* area, bool retell)
    {
        setObjectName(QStringLiteral("Retelling"));
        auto* box = new QLineEdit(this);
        frame = area->addSubWindow(this);
        QObject::connect(area, &QMdiArea::subWindowActivated, this, [this, retell](QMdiSubWindow* active) {
            if (active == frame && telling && retell)
                showError(QString::fromUtf8(kText));
        });
        frame->show();
        box->setFocus();
    }
    // Tells the refusal; it stands until the message is answered.
    void tell()
    {
        telling = true;
        showError(QString::fromUtf8(kText));
        telling = false;
    }
    static constexpr char kText[] = "Fejl ved konvertering af datatype.";
    QMdiSubWindow* frame;
    bool telling = false;
};

// While a message is up another program takes the keyboard and a click gives it back (on the
// message, its button or the window under it): a message asked again from that activation fails
// the run; one told once does not.
TEST(RandomInput, AQuestionAskedWhileAMessageIsUpFailsTheRun)
{
    MdiMain desktop;
    ClosingMdiMain& main = desktop.main;
    QMdiArea* area = desktop.area;
    main.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&main));
    QTemporaryDir sandbox;
    RandomInput input(&main, sandbox.path());
    input.anotherProgram = {0, 100};
    for (const bool retell : {true, false}) {
        // Each place the click back may go.
        for (quint64 seed = 1; seed <= 3; ++seed) {
            SCOPED_TRACE(testing::Message() << (retell ? "told again" : "told once") << ", seed " << seed);
            QPointer<RetellingWindow> window;
            const RandomWindow refusing{QStringLiteral("refusing"),
                                        [&] {
                                            window = new RetellingWindow(area, retell);
                                            window->tell();
                                        },
                                        [&]() -> QWidget* { return window && window->isVisible() ? window.data() : nullptr; }};
            const QString failures = input.run(refusing, seed, 1).join(u'\n');
            if (retell) {
                EXPECT_TRUE(failures.contains(QStringLiteral("a second question came while a message was up")))
                    << failures.toStdString();
            } else {
                EXPECT_TRUE(failures.isEmpty()) << failures.toStdString();
            }
            if (window)
                delete window->frame;
        }
    }
}

// The program's main window on the desktop, active, under a pass that lets another program take
// the keyboard at the share `shares`.
struct PassOnDesktop {
    explicit PassOnDesktop(RandomInput::Shares shares)
    {
        desktop.main.show();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&desktop.main));
        input.anotherProgram = shares;
    }
    MdiMain desktop;
    QTemporaryDir sandbox;
    RandomInput input{&desktop.main, sandbox.path()};
};

// Runs a child window holding only the box `makeBox` makes (its window named `name`) through the
// pass's seeds 1 and 2, `events` events each; every failure of the pass fails the test.
void runBoxInChildWindow(PassOnDesktop& pass, const QString& name, const std::function<QWidget*()>& makeBox, int events)
{
    QPointer<QWidget> window;
    const RandomWindow oneBox{name,
                              [&] {
                                  window = new QWidget;
                                  window->setObjectName(name);
                                  QWidget* box = makeBox();
                                  (new QVBoxLayout(window))->addWidget(box);
                                  pass.desktop.add(window)->show();
                                  box->setFocus();
                              },
                              [&]() -> QWidget* { return window && window->isVisible() ? window.data() : nullptr; }};
    for (quint64 seed = 1; seed <= 2; ++seed) {
        SCOPED_TRACE(seed);
        for (const QString& failure : pass.input.run(oneBox, seed, events))
            ADD_FAILURE() << failure.toStdString();
        delete window;
    }
}

// What the telling windows below told, and found.
struct Tally {
    int told = 0;
    int goneBeneath = 0; // objects deleted while the message their handler told was up
};

// A box whose key and click handlers set an object of theirs to be deleted later and then tell a
// refusal (`messages` in a row: a check that tells a second once the first is answered), as a grid
// cell's editor is set to go in its own focus-out while the cell's refusal is told: the handler goes
// on with it once the message is answered.
class TellingBox : public QLineEdit {
public:
    explicit TellingBox(Tally& tally, int messages = 1) : tally(tally), messages(messages) {}
    bool waiting = false; // for the answer to its message

protected:
    void keyPressEvent(QKeyEvent* event) override
    {
        // A modifier alone types nothing.
        if (event->key() != Qt::Key_Alt && event->key() != Qt::Key_Shift && event->key() != Qt::Key_Control)
            tell();
    }
    void mousePressEvent(QMouseEvent*) override { tell(); }

private:
    void tell()
    {
        const QPointer<QObject> later = new QObject(this);
        later->deleteLater();
        waiting = true;
        for (int i = 0; i < messages; ++i) {
            showError(i == 0 ? QStringLiteral("Værdien kan ikke gemmes.") : QStringLiteral("Angiv en anden værdi."));
            ++tally.told;
        }
        waiting = false;
        if (!later)
            ++tally.goneBeneath;
    }
    Tally& tally;
    int messages;
};

// A child window with a telling box and a button "&Tryk" that tells a message of its own.
class TellingWindow : public QWidget {
public:
    TellingWindow(MdiMain& desktop, Tally& tally, int messages = 1) : box(new TellingBox(tally, messages)), button(new QPushButton(QStringLiteral("&Tryk")))
    {
        setObjectName(QStringLiteral("Telling"));
        auto* layout = new QVBoxLayout(this);
        layout->addWidget(box);
        layout->addWidget(button);
        QObject::connect(button, &QPushButton::clicked, [&tally] {
            showError(QStringLiteral("Trykket."));
            ++tally.told;
        });
        desktop.add(this)->show();
        box->setFocus();
    }
    TellingBox* box;
    QPushButton* button;
};

// A message the pass shows as a box waits in a modal loop of its own, as the program's own message
// does: what the handler that told it set to be deleted later is still there when it goes on.
TEST(RandomInput, AMessageUpAsABoxKeepsWhatItsHandlerSetToGoLater)
{
    PassOnDesktop pass({0, 100});
    MdiMain& desktop = pass.desktop;
    RandomInput& input = pass.input;
    Tally tally;
    QPointer<TellingWindow> window;
    const RandomWindow telling{QStringLiteral("telling"), [&] { window = new TellingWindow(desktop, tally); },
                               [&]() -> QWidget* { return window && window->isVisible() ? window.data() : nullptr; }};
    for (quint64 seed = 1; seed <= 2; ++seed) {
        SCOPED_TRACE(seed);
        for (const QString& failure : input.run(telling, seed, 3))
            ADD_FAILURE() << failure.toStdString();
        delete window;
    }
    EXPECT_GT(tally.told, 0);
    EXPECT_EQ(tally.goneBeneath, 0) << "deleted beneath the handler that told the message";
}

// A box that tells its refusal from a key it queued for itself after the person's key or click,
// as a grid's complete cell moves on by a key of its own and the move's check refuses: a key or
// click of the person's that reaches the window while that handler still waits for the message's
// answer is counted.
class QueuedTellingBox : public QLineEdit {
public:
    explicit QueuedTellingBox(Tally& tally) : tally(tally) {}

protected:
    bool event(QEvent* event) override
    {
        if (event->type() == QEvent::ParentChange && window() != this)
            window()->installEventFilter(this);
        return QLineEdit::event(event);
    }
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (telling_ > 0 && event->spontaneous()
            && (event->type() == QEvent::KeyPress || event->type() == QEvent::MouseButtonPress))
            ++tally.goneBeneath;
        return QLineEdit::eventFilter(watched, event);
    }
    void keyPressEvent(QKeyEvent* event) override
    {
        if (event->key() == Qt::Key_F13 && !event->spontaneous()) {
            ++telling_;
            showError(QStringLiteral("Den indtastede værdi kan ikke bruges."));
            ++tally.told;
            --telling_;
            return;
        }
        if (telling_ > 0 && event->spontaneous())
            ++tally.goneBeneath;
        queueTelling();
    }
    void mousePressEvent(QMouseEvent* event) override
    {
        if (telling_ > 0)
            ++tally.goneBeneath;
        QLineEdit::mousePressEvent(event);
        queueTelling();
    }

private:
    void queueTelling() { QApplication::postEvent(this, new QKeyEvent(QEvent::KeyPress, Qt::Key_F13, Qt::NoModifier)); }
    Tally& tally; // goneBeneath: the person's keys and clicks that came while the handler waited
    int telling_ = 0;
};

// A message told by a handler the program queued is answered, and that handler goes on, before
// the person's next key or click: the box's loop is still on the stack after the click on its
// button, and a step run there came in the middle of the handler.
TEST(RandomInput, TheNextEventWaitsForTheHandlerAnAnsweredMessageReturnsTo)
{
    PassOnDesktop pass({0, 100});
    Tally tally;
    runBoxInChildWindow(pass, QStringLiteral("QueuedTelling"), [&] { return new QueuedTellingBox(tally); }, 6);
    EXPECT_GT(tally.told, 0);
    EXPECT_EQ(tally.goneBeneath, 0) << "a key or click of the person's came while the handler still waited for the answer";
}

// A button an Alt+letter pressed clicks a moment later: the pass's next event comes after that
// click, as a person's does, so its message is not asked while the next event's is up.
TEST(RandomInput, TheNextEventWaitsForTheClickOfAButtonAnAltLetterPressed)
{
    PassOnDesktop pass({0, 100});
    MdiMain& desktop = pass.desktop;
    RandomInput& input = pass.input;
    for (quint64 seed = 1; seed <= 2; ++seed) {
        SCOPED_TRACE(seed);
        Tally tally;
        QPointer<TellingWindow> window;
        const RandomWindow pressed{QStringLiteral("pressed"),
                                   [&] {
                                       window = new TellingWindow(desktop, tally);
                                       // Alt+T is a shortcut of the window: it clicks only in the
                                       // window that has the keyboard, which the last round's
                                       // message handed back through the window manager.
                                       EXPECT_TRUE(waitForWindowActive(window->window()));
                                       QTest::keyClick(window->box, Qt::Key_T, Qt::AltModifier);
                                       EXPECT_TRUE(window->button->isDown()) << "Alt+T shows the press of \"Tryk\"";
                                   },
                                   [&]() -> QWidget* { return window && window->isVisible() ? window.data() : nullptr; }};
        for (const QString& failure : input.run(pressed, seed, 2))
            ADD_FAILURE() << failure.toStdString();
        EXPECT_GE(tally.told, 2) << "\"Tryk\" and the event after it";
        delete window;
    }
}

// What a pressed box below told, and the double-clicks it heard.
struct PressTally {
    int told = 0;
    int afterTold = 0; // second halves that reached the box past the message their first press told
};

// A box that tells a message at each press of the button on it, as a refused cell does when a
// click leaves it, and notes a double-click's second half that comes after a press that told.
class PressTellingBox : public QLineEdit {
public:
    explicit PressTellingBox(PressTally& tally) : tally_(tally) {}

protected:
    void mousePressEvent(QMouseEvent*) override
    {
        showError(QStringLiteral("Værdien kan ikke gemmes."));
        ++tally_.told;
        toldLast_ = true;
    }
    void mouseReleaseEvent(QMouseEvent*) override { toldLast_ = false; }
    void mouseDoubleClickEvent(QMouseEvent*) override
    {
        if (toldLast_)
            ++tally_.afterTold;
        toldLast_ = false;
    }

private:
    PressTally& tally_;
    bool toldLast_ = false;
};

// A double-click whose first press shows a message is one person's action: the message's box
// takes the rest of it, so the second press never reaches the window, and the message is told
// once. (Answered at once, without a box, the pass sends no more of it either.)
TEST(RandomInput, ADoubleClickWhoseFirstPressToldAMessageEndsThere)
{
    PassOnDesktop pass({0, 0});
    PressTally tally;
    runBoxInChildWindow(pass, QStringLiteral("Pressing"), [&] { return new PressTellingBox(tally); }, 150);
    EXPECT_GT(tally.told, 0);
    EXPECT_EQ(tally.afterTold, 0) << "a double-click went on past the message its first press told (" << tally.told
                                  << " told)";
}

// Counts the activations of a main window that come while a box's handler waits for the answer
// to its message, the message's box gone: no person's click comes in between.
struct ActivationsBeneath : QObject {
    ActivationsBeneath(QWidget& main, const QPointer<TellingBox>& box) : main(main), box(box) { main.installEventFilter(this); }
    ~ActivationsBeneath() override { main.removeEventFilter(this); }
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == &main && event->type() == QEvent::WindowActivate && box && box->waiting
            && !QApplication::activeModalWidget())
            ++count;
        return false;
    }
    QWidget& main;
    const QPointer<TellingBox>& box;
    int count = 0;
};

// A message shown as a box goes while another program had the keyboard last: the person clicks the
// window it was about once the program has gone on from the answer, as a person's click comes,
// never while the handler that told it still waits for it.
// Counts the clicks the X server brings to the main window beneath a message the pass shows as a
// box (blocked by it: only the window manager sees them) that a person would not make: a second
// one under the same box, or one after a click on the box itself.
struct ClicksBeneathBox : QAbstractNativeEventFilter {
    explicit ClicksBeneathBox(QWidget& main) : main(main) { qApp->installNativeEventFilter(this); }
    ~ClicksBeneathBox() override { qApp->removeNativeEventFilter(this); }
    bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override
    {
        if (type != "xcb_generic_event_t")
            return false;
        // A press of the input extension, as Qt asks for them: a generic event (code 35) of kind 4
        // (bytes 8-9), its time at byte 12 and its window at byte 24.
        const auto* bytes = static_cast<const char*>(message);
        quint16 kind = 0;
        if ((quint8(bytes[0]) & 0x7f) != 35 || (std::memcpy(&kind, bytes + 8, sizeof kind), kind != 4))
            return false;
        quint32 time = 0;
        quint32 window = 0;
        std::memcpy(&time, bytes + 12, sizeof time);
        std::memcpy(&window, bytes + 24, sizeof window);
        QWidget* modal = QApplication::activeModalWidget();
        // The server sends a press once for each kind of listener: one click, one time.
        if (time == lastTime || !modal || modal->objectName() != QStringLiteral("randomInputMessage"))
            return false;
        lastTime = time;
        if (modal != box) {
            box = modal;
            beneath = 0;
            onBox = false;
        }
        if (window == modal->winId()) {
            onBox = true;
        } else if (window == main.winId()) {
            if (beneath > 0 || onBox)
                ++unlike;
            ++beneath;
        }
        return false;
    }
    QWidget& main;
    QPointer<QWidget> box;
    quint32 lastTime = 0;
    int beneath = 0;
    bool onBox = false;
    int unlike = 0; // clicks beneath a box that no person would make
};

// The telling window, whose handlers tell `messages` in a row, through seeds 1 and 2, `events`
// each; `check` watches the main window meanwhile.
template <class Check>
void runTellingWindow(int messages, int events, const std::function<void(Check&)>& judge)
{
    PassOnDesktop pass({0, 100});
    Tally tally;
    QPointer<TellingWindow> window;
    QPointer<TellingBox> box;
    Check check(pass.desktop.main, box);
    const RandomWindow telling{QStringLiteral("telling"),
                               [&] {
                                   window = new TellingWindow(pass.desktop, tally, messages);
                                   box = window->box;
                               },
                               [&]() -> QWidget* { return window && window->isVisible() ? window.data() : nullptr; }};
    for (quint64 seed = 1; seed <= 2; ++seed) {
        SCOPED_TRACE(seed);
        for (const QString& failure : pass.input.run(telling, seed, events))
            ADD_FAILURE() << failure.toStdString();
        delete window;
    }
    EXPECT_GT(tally.told, 0);
    judge(check);
}

// A message shown as a box goes while another program had the keyboard last: the person clicks the
// window it was about once the program has gone on from the answer, as a person's click comes,
// never while the handler that told it still waits for it.
TEST(RandomInput, TheClickBackAfterAMessageComesOnceItsHandlerWentOn)
{
    runTellingWindow<ActivationsBeneath>(1, 4, [](ActivationsBeneath& beneath) {
        EXPECT_EQ(beneath.count, 0) << "the program was activated beneath the handler that told a message";
    });
}

// A handler that tells a second message once the first is answered: a click back still due from the
// first (its box went while another program had the keyboard) is dropped once the second is up
// with the keyboard. Made under the second box, it was one more click on the window beneath, and
// the box then missed the click on its button.
TEST(RandomInput, AClickBackDueFromOneMessageIsDroppedWhenTheNextIsUp)
{
    PassOnDesktop pass({0, 100});
    Tally tally;
    ClicksBeneathBox beneath(pass.desktop.main);
    runBoxInChildWindow(pass, QStringLiteral("TwiceTelling"), [&] { return new TellingBox(tally, 2); }, 4);
    EXPECT_GT(tally.told, 0);
    EXPECT_EQ(beneath.unlike, 0) << "the window beneath a message was clicked again, or after a click on the message";
}

// A child window whose title a click through the X server gave the keyboard back to (another
// program had it) is left by each way out, its close box too: the frame took that click's pointer
// for the start of a move.
TEST(RandomInput, AWindowTheKeyboardCameBackToByItsTitleIsLeftByEachWay)
{
    PassOnDesktop pass({100, 0});
    MdiMain& desktop = pass.desktop;
    RandomInput& input = pass.input;
    // Each first way out the pass may pick.
    for (quint64 seed = 1; seed <= 8; ++seed) {
        SCOPED_TRACE(seed);
        QPointer<QWidget> window;
        const RandomWindow child{QStringLiteral("child"),
                                 [&] {
                                     window = new QWidget;
                                     window->setObjectName(QStringLiteral("Child"));
                                     auto* luk = new QPushButton(QStringLiteral("&Luk"), window);
                                     QMdiSubWindow* frame = desktop.add(window);
                                     QObject::connect(luk, &QPushButton::clicked, frame, &QWidget::close);
                                     frame->setGeometry(20, 20, 400, 300);
                                     frame->show();
                                 },
                                 [&]() -> QWidget* { return window && window->isVisible() ? window.data() : nullptr; }};
        for (const QString& failure : input.run(child, seed, 2))
            ADD_FAILURE() << failure.toStdString();
        delete window;
    }
}

// The memory of the windows below, overwritten as they go and freed at the end of their test.
std::vector<void*>& graveyard()
{
    static std::vector<void*> memory;
    return memory;
}

void emptyGraveyard()
{
    for (void* p : graveyard())
        ::operator delete(p);
    graveyard().clear();
}

// A window that does something once another program took the keyboard from it (no window of the
// program has it).
class LeftForAnotherProgram : public QWidget {
protected:
    virtual void left() = 0;
    void changeEvent(QEvent* event) override
    {
        if (event->type() == QEvent::ActivationChange && !isActiveWindow() && !QApplication::activeWindow())
            left();
        QWidget::changeEvent(event);
    }
};

// One that deletes itself. Its memory is overwritten as it goes, so that a pointer to it kept past
// that fails at its first use.
class GoingWhenLeft : public LeftForAnotherProgram {
public:
    static void* operator new(std::size_t size) { return ::operator new(size); }
    static void operator delete(void* p, std::size_t size)
    {
        std::memset(p, 0xdb, size);
        graveyard().push_back(p);
    }

protected:
    void left() override { deleteLater(); }
};

// One that hides.
class HidingWhenLeft : public LeftForAnotherProgram {
protected:
    void left() override { hide(); }
};

// A main window and, beside it, a run's window of kind `W` that another program takes the keyboard
// from at each event (it does so from a window the window manager names active).
template <typename W>
struct LeftWindows {
    LeftWindows()
    {
        main.setGeometry(40, 60, 400, 300);
        main.show();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&main));
    }
    ~LeftWindows() { delete window; }
    RandomWindow run()
    {
        return RandomWindow{QStringLiteral("left"),
                            [this] {
                                window = new W;
                                window->setObjectName(QStringLiteral("Left"));
                                window->setGeometry(600, 100, 300, 200);
                                window->show();
                                ++opened;
                                // Active as the window manager and the program both see it: the
                                // program hears of it later, and a window it does not yet call
                                // active the pass activates itself, taking no other program's turn.
                                EXPECT_TRUE(QTest::qWaitFor([this] {
                                    return window && window->isActiveWindow() && windowManagerNamesActive(window);
                                }));
                            },
                            [this]() -> QWidget* { return window && window->isVisible() ? window.data() : nullptr; }};
    }
    QWidget main;
    QPointer<QWidget> window;
    int opened = 0;
};

// The window another program took the keyboard from may go meanwhile: the pass gives the keyboard
// back through the main window then.
TEST(RandomInput, AWindowThatGoesWhileAnotherProgramHasTheKeyboardIsLetGo)
{
    QTemporaryDir sandbox;
    {
        LeftWindows<GoingWhenLeft> desktop;
        RandomInput input(&desktop.main, sandbox.path());
        input.anotherProgram = {100, 0};
        const RandomWindow left = desktop.run();
        for (const QString& failure : input.run(left, 1, 3))
            ADD_FAILURE() << failure.toStdString();
        EXPECT_GE(desktop.opened, 2) << "the window went and was opened again";
    }
    emptyGraveyard();
}

// A window whose memory is overwritten as it goes (see GoingWhenLeft), with a box to type in.
class OverwrittenWhenGone : public QWidget {
public:
    OverwrittenWhenGone()
    {
        setObjectName(QStringLiteral("Doomed"));
        (new QVBoxLayout(this))->addWidget(new QLineEdit);
    }
    static void* operator new(std::size_t size) { return ::operator new(size); }
    static void operator delete(void* p, std::size_t size)
    {
        std::memset(p, 0xdb, size);
        graveyard().push_back(p);
    }
};

// A step's target may go while the step lets events run before its key or click (a write that did
// nothing but click a title, an activation, a tab's click): the step is given up, and the next one
// opens the window again. Kept past that, the target's overwritten memory is used at once.
TEST(RandomInput, AStepWhoseTargetWentOnTheWayIsGivenUp)
{
    QTemporaryDir sandbox;
    {
        ClosingMain main;
        main.show();
        RandomInput input(&main, sandbox.path());
        QPointer<QWidget> window;
        int opened = 0;
        int deleted = 0;
        const RandomWindow doomed{QStringLiteral("doomed"),
                                  [&] {
                                      window = new OverwrittenWhenGone;
                                      window->show();
                                      window->findChild<QLineEdit*>()->setFocus();
                                      ++opened;
                                  },
                                  [&]() -> QWidget* { return window && window->isVisible() ? window.data() : nullptr; }};
        // The write goes the way the window's close box, keys and a double-click went before: the
        // window is deleted, and nothing was written.
        input.writer = [&](QWidget*, QRandomGenerator64&) {
            ++deleted;
            delete window.data();
            return QString();
        };
        for (const QString& failure : input.run(doomed, 1, 60))
            ADD_FAILURE() << failure.toStdString();
        EXPECT_GT(deleted, 0) << "no write came";
        EXPECT_GT(opened, 1) << "the window was not opened again after it went";
        delete window;
    }
    emptyGraveyard();
}

// A child window whose title the area has scrolled above the screen's edge gets the keyboard back
// from another program by a click a person can make: on the main window's title, not on a point off
// the screen, where the click reaches no window of the program.
TEST(RandomInput, AWindowWhoseTitleIsOutOfViewGetsTheKeyboardBackByAClickOnTheScreen)
{
    PassOnDesktop pass({100, 0});
    pass.input.setHangSeconds(9);
    QPointer<QWidget> window;
    const RandomWindow high{QStringLiteral("title out of view"),
                            [&] {
                                window = new QWidget;
                                window->setObjectName(QStringLiteral("High"));
                                (new QVBoxLayout(window))->addWidget(new QLineEdit);
                                QMdiSubWindow* frame = pass.desktop.add(window);
                                frame->resize(300, 400);
                                frame->show();
                                // The title 60 pixels above the screen's top, the rest of the window in view.
                                const int areaTop = pass.desktop.area->viewport()->mapToGlobal(QPoint(0, 0)).y();
                                frame->move(20, -areaTop - 60);
                                window->findChild<QLineEdit*>()->setFocus();
                            },
                            [&]() -> QWidget* { return window && window->isVisible() ? window.data() : nullptr; }};
    for (const QString& failure : pass.input.run(high, 1, 3))
        ADD_FAILURE() << failure.toStdString();
    delete window;
}

// A question a person takes a while over: Esc answers it only after `readMs`.
class SlowQuestion : public QDialog {
public:
    SlowQuestion(QWidget* parent, int readMs) : QDialog(parent), readMs_(readMs)
    {
        setObjectName(QStringLiteral("Question"));
        setWindowTitle(QStringLiteral("Spørgsmål"));
        (new QVBoxLayout(this))->addWidget(new QLineEdit);
        shown_.start();
    }
    void reject() override
    {
        if (shown_.elapsed() >= readMs_)
            QDialog::reject();
    }

private:
    QElapsedTimer shown_;
    int readMs_;
};

// A child window that asks in a dialog of its own, in its modal loop, as the program gets the
// keyboard back after another program had it: inside the activation that a click back brings.
class AskingOnReturn : public QWidget {
public:
    AskingOnReturn(int& asked, int readMs) : asked_(asked), readMs_(readMs)
    {
        setObjectName(QStringLiteral("Asking"));
        (new QVBoxLayout(this))->addWidget(new QLineEdit);
        qApp->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == window() && !asking_) {
            if (event->type() == QEvent::WindowDeactivate && !QApplication::activeWindow())
                left_ = true;
            else if (event->type() == QEvent::WindowActivate && std::exchange(left_, false))
                ask();
        }
        return QWidget::eventFilter(watched, event);
    }

private:
    void ask()
    {
        const QScopedValueRollback busy(asking_, true);
        ++asked_;
        SlowQuestion(this, readMs_).exec();
        // The window manager hands the keyboard back a moment after the dialog went.
        QApplication::setActiveWindow(nullptr);
        QTimer::singleShot(200, this, [this] {
            if (!QApplication::activeWindow())
                QApplication::setActiveWindow(window());
        });
    }
    int& asked_;
    int readMs_;
    bool left_ = false;
    bool asking_ = false;
};

// The person works in a dialog that the click back's own activation opened, for longer than the
// pass waits for the keyboard (1 s here): once it is answered the keyboard is back with the
// program, and the run goes on.
TEST(RandomInput, AClickBackWhoseActivationAsksInADialogGivesTheKeyboardBackOnceItIsAnswered)
{
    PassOnDesktop pass({30, 0});
    pass.input.setHangSeconds(3);
    QPointer<AskingOnReturn> window;
    int asked = 0;
    const RandomWindow asking{QStringLiteral("asking"),
                              [&] {
                                  window = new AskingOnReturn(asked, 1100);
                                  QMdiSubWindow* frame = pass.desktop.add(window);
                                  frame->setGeometry(20, 20, 300, 200);
                                  frame->show();
                                  window->findChild<QLineEdit*>()->setFocus();
                              },
                              [&]() -> QWidget* { return window && window->isVisible() ? window.data() : nullptr; }};
    for (quint64 seed = 1; seed <= 2; ++seed) {
        SCOPED_TRACE(seed);
        for (const QString& failure : pass.input.run(asking, seed, 25))
            ADD_FAILURE() << failure.toStdString();
        delete window;
    }
    EXPECT_GT(asked, 0) << "no click back brought the dialog";
}

// A click back that gives the program no keyboard (it lands where the window was) fails the run in
// the pass's own words, before the watch against a hang would end the pass.
TEST(RandomInput, AClickBackThatBringsNoKeyboardFailsTheRunBeforeTheHangWatch)
{
    QTemporaryDir sandbox;
    LeftWindows<HidingWhenLeft> desktop;
    RandomInput input(&desktop.main, sandbox.path());
    input.setHangSeconds(9);
    input.anotherProgram = {100, 0};
    const RandomWindow left = desktop.run();
    const QString failures = input.run(left, 1, 2).join(u'\n');
    EXPECT_TRUE(failures.contains(QStringLiteral("gave the program no keyboard back"))) << failures.toStdString();
}

// A person's key through the X server in a write, which a message a step set going took on its way
// (it came up before the program read the key, so the window the key went to was blocked and never
// heard of it), ends the pass's wait with the message: the run goes on, before the watch against a
// hang would end the pass. The same key with nothing in its way is waited for and comes.
TEST(RandomInput, AKeyAMessageTookOnItsWayEndsThePasssWait)
{
    for (const bool messageInTheWay : {true, false}) {
        SCOPED_TRACE(messageInTheWay ? "a message in the way" : "nothing in the way");
        PassOnDesktop pass({0, 100});
        MdiMain& desktop = pass.desktop;
        RandomInput& input = pass.input;
        input.setHangSeconds(9);
        QPointer<QLineEdit> box;
        const RandomWindow child{QStringLiteral("child"),
                                 [&] {
                                     box = new QLineEdit;
                                     desktop.add(box)->show();
                                     box->setFocus();
                                 },
                                 [&]() -> QWidget* { return box && box->isVisible() ? box.data() : nullptr; }};
        std::optional<bool> came;
        qint64 waitedMs = 0;
        input.writer = [&](QWidget*, QRandomGenerator64&) -> QString {
            if (came)
                return {};
            if (messageInTheWay)
                QTimer::singleShot(0, qApp, [] { showError(QStringLiteral("Værdien kan ikke gemmes.")); });
            QElapsedTimer waited;
            waited.start();
            came = RandomInput::pressAsAPerson(QStringLiteral("ctrl+F6"), Qt::Key_F6);
            waitedMs = waited.elapsed();
            return QStringLiteral("Ctrl+F6");
        };
        for (const QString& failure : input.run(child, 1, 40))
            ADD_FAILURE() << failure.toStdString();
        ASSERT_TRUE(came.has_value()) << "the run made no write";
        EXPECT_EQ(*came, !messageInTheWay);
        // The message's whole turn (another program, the answer) runs inside the wait, so its
        // length varies with the machine; a wait that ran out fails the run above in its own words.
        EXPECT_LT(waitedMs, 9000) << "the wait ended before the watch against a hang";
        delete box;
    }
}

// The pass on a damaged club file, which opens read-only.
class RandomInputOnADamagedFile : public RandomInputTest {
protected:
    RandomInputOnADamagedFile() : RandomInputTest(QStringLiteral("damaged")) {}
};

// On a file that stores nothing, a box stored in nothing keeps its check: a new clock's default
// start time typed wrong (six digits, rewritten as "99:99:99") keeps the race window. The pass
// empties it as a person does, and the window goes. Typing that cannot be stored is not undone:
// a window it keeps fails the run.
TEST_F(RandomInputOnADamagedFile, TypingABoxStoredInNothingRefusesIsUndoneAndOnlyThat)
{
    auto opened = std::make_shared<QPointer<QWidget>>();
    const RandomWindow race = raceWindow(QStringLiteral("race with a default start time of 999999"), opened, [](QWidget* w) {
        clickRaceTab(w, QStringLiteral("Uroplysninger"));
        auto* start = w->findChild<QLineEdit*>(QStringLiteral("Starttid"));
        ASSERT_TRUE(start && start->isVisible());
        QTest::mouseClick(start, Qt::LeftButton);
        ASSERT_TRUE(test::waitForEvent([start] { return QApplication::focusWidget() == start; }));
        test::typeKeys(QStringLiteral("999999"));
    });
    const int before = input->questionsAnswered();
    for (const QString& failure : input->run(race, 1, 0))
        ADD_FAILURE() << failure.toStdString();
    EXPECT_GT(input->questionsAnswered(), before) << "the close is refused first";
    EXPECT_TRUE(opened->isNull() || !(*opened)->isVisible()) << "the window went";

    // A box whose text goes into the file that stores nothing, in a window that faultily keeps
    // the person for it: the pass leaves its typing, and the run fails.
    QWidget window;
    window.setObjectName(QStringLiteral("Beholder"));
    auto* box = new QLineEdit(&window);
    forms::storesInto(box, session().Db);
    struct Keeping : QObject {
        QLineEdit* box;
        explicit Keeping(QLineEdit* box) : box(box) {}
        bool eventFilter(QObject*, QEvent* event) override
        {
            if (event->type() != QEvent::Close || box->text().isEmpty())
                return false;
            showError(QStringLiteral("Feltet er ikke gemt."));
            event->ignore();
            return true;
        }
    } keeping(box);
    window.installEventFilter(&keeping);
    const RandomWindow kept{QStringLiteral("a window kept by typing that cannot be stored"),
                            [&] {
                                window.show();
                                QApplication::setActiveWindow(&window);
                                box->setFocus();
                                QTest::keyClicks(box, QStringLiteral("abc"));
                            },
                            [&]() -> QWidget* { return window.isVisible() ? &window : nullptr; }};
    const QStringList failures = input->run(kept, 1, 0);
    ASSERT_EQ(failures.size(), 1) << failures.join(u'\n').toStdString();
    EXPECT_TRUE(failures[0].contains(QStringLiteral("Beholder"))) << failures[0].toStdString();
    EXPECT_EQ(box->text(), QStringLiteral("abc")) << "not undone";
    window.removeEventFilter(&keeping);
}

// After "Reparer" the club file is a sound one the windows write, the damaged one kept aside:
// what was written there is held to the club file's rules like any sound file's.
TEST_F(RandomInputOnADamagedFile, RowsWrittenAfterARepairAreCheckedAgainstTheClubFilesRules)
{
    const QString data = folder.filePath(QStringLiteral("data.mdb"));
    closeSessionDatabase(session());
    ASSERT_TRUE(QFile::rename(data, folder.filePath(schema::kDamagedDataFile)));
    ASSERT_TRUE(QFile::copy(emptyClubDatabaseFile(), data));
    {
        dao::Database db = dao::Workspace::defaultWorkspace().openDatabase(data);
        fillClub(db);
        db.close();
    }
    ASSERT_TRUE(input->afterRun().isEmpty()) << input->afterRun().join(u'\n').toStdString();
    sqlite3* raw = nullptr;
    ASSERT_EQ(sqlite3_open(QFile::encodeName(data).constData(), &raw), SQLITE_OK);
    dao::prepareOutsideConnection(raw);
    sqlite3_db_config(raw, SQLITE_DBCONFIG_ENABLE_TRIGGER, 0, nullptr);
    EXPECT_EQ(sqlite3_exec(raw, "UPDATE Deltagere SET [Ur nr] = '2' WHERE [Ur nr] IS NULL", nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(raw);
    const QStringList found = input->afterRun();
    EXPECT_TRUE(found.join(u'\n').contains(QStringLiteral("a clock number is two digits"))) << found.join(u'\n').toStdString();
    ReopenDatabase(session());
}

// A value aimed at an entry's field is seen where it is stored: in that field of that entry it
// is where it was aimed; in another entry, or in another field of the aimed one a person types
// into, it strayed.
TEST_F(RandomInputTest, AValueStoredElsewhereThanAimedIsSeen)
{
    auto opened = std::make_shared<QPointer<QWidget>>();
    raceWindow(QStringLiteral("race"), opened, [](QWidget* w) { clickRaceTab(w, QStringLiteral("Anmeldelse af duer")); })
        .open();
    ASSERT_FALSE(opened->isNull());
    auto* grid = (*opened)->findChild<forms::DataGrid*>(QStringLiteral("DBGrid1"));
    ASSERT_TRUE(grid && grid->rowCount() >= 2);
    const int ring = shownColumn(grid, QStringLiteral("Ring Nr."));
    // Two fields a person types into there (text or number), each with a value it takes, and the
    // race's key.
    int race = -1;
    QList<QPair<QString, Variant>> typable;
    int aimed = -1;
    for (int c = 0; c < grid->columnCount(); ++c) {
        if (grid->column(c).field == QLatin1String("KapflyvningREF"))
            race = c;
        const int field = grid->dataSource()->fieldIndex(grid->column(c).field);
        if (c == ring || !grid->columnVisible(c) || grid->columnLocked(c) || field < 0)
            continue;
        const dao::FieldType type = grid->dataSource()->recordset().columnInfo(field).type;
        if (type != dao::FieldType::Text && type != dao::FieldType::Byte && type != dao::FieldType::Integer
            && type != dao::FieldType::Long)
            continue;
        if (aimed < 0)
            aimed = c;
        typable << qMakePair(grid->column(c).field, type == dao::FieldType::Text ? Variant(QStringLiteral("Q")) : Variant(7));
    }
    ASSERT_TRUE(ring >= 0 && race >= 0 && typable.size() >= 2);
    const struct {
        int row;
        QPair<QString, Variant> field;
        bool strays;
    } cases[] = {{0, typable[0], false}, {1, typable[0], true}, {0, typable[1], true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "row " << c.row << ", " << c.field.first.toStdString());
        const Aim aim = Aim::at(grid, 0, {aimed});
        ASSERT_TRUE(aim.aimed());
        session().Db.execute(QStringLiteral("UPDATE Deltagere SET [%1] = ? WHERE [Ring nummer] = ? AND KapflyvningREF = ?")
                                 .arg(c.field.first),
                             dao::dbFailOnError,
                             {c.field.second, grid->cellValue(c.row, ring), grid->cellValue(c.row, race)});
        EXPECT_EQ(!aim.strayed().isEmpty(), c.strays) << aim.strayed().toStdString();
        EXPECT_EQ(aim.aimedFieldChanged(), c.row == 0 && c.field.first == typable[0].first);
    }
    {
        // The aimed record is known by its key: a field the grid shows of it that the file no longer
        // holds (the program changed the pigeon's sex behind it) leaves it the aimed one.
        session().Db.execute(QString::fromUtf8("UPDATE Deltagere SET Køn = IIf(Køn = 'H', 'T', 'H') WHERE [Ring nummer] = ? "
                                               "AND KapflyvningREF = ?"),
                             dao::dbFailOnError, {grid->cellValue(0, ring), grid->cellValue(0, race)});
        const Aim aim = Aim::at(grid, 0, {aimed});
        ASSERT_TRUE(aim.aimed());
        session().Db.execute(QStringLiteral("UPDATE Deltagere SET [%1] = ? WHERE [Ring nummer] = ? AND KapflyvningREF = ?")
                                 .arg(typable[0].first),
                             dao::dbFailOnError,
                             {typable[0].second.isNumber() ? Variant(8) : Variant(QStringLiteral("R")),
                              grid->cellValue(0, ring), grid->cellValue(0, race)});
        EXPECT_EQ(aim.strayed(), QString()) << aim.describe().toStdString();
        EXPECT_TRUE(aim.aimedFieldChanged());
    }
    // A value that made a row of its own strays too.
    const Aim aim = Aim::at(grid, 0, {aimed});
    ASSERT_TRUE(aim.aimed());
    session().Db.execute(QStringLiteral("INSERT INTO Deltagere ([Ring nummer], KapflyvningREF, Uge, SlagRef) SELECT "
                                        "'123-26-9999', KapflyvningREF, Uge, SlagRef FROM Deltagere WHERE [Ring nummer] = ? "
                                        "AND KapflyvningREF = ?"),
                         dao::dbFailOnError, {grid->cellValue(0, ring), grid->cellValue(0, race)});
    EXPECT_TRUE(aim.strayed().contains(QStringLiteral("new row"))) << aim.strayed().toStdString();
    EXPECT_FALSE(aim.aimedFieldChanged());    {
        // The aimed record deleted and another inserted under its rowid (as SQLite gives a row
        // inserted after the table's last went): a value stored there is stored for another record.
        const QString data = session().Db.name();
        const Aim aim = Aim::at(grid, 0, {aimed});
        ASSERT_TRUE(aim.aimed());
        const QString where = QStringLiteral("[Ring nummer] = '%1' AND KapflyvningREF = %2")
                                  .arg(grid->cellValue(0, ring).rawText())
                                  .arg(grid->cellValue(0, race).numberValue());
        const QString rowid = reach::readColumn(data, QStringLiteral("SELECT rowid FROM Deltagere WHERE %1").arg(where)).value(0);
        const QString value = typable[0].second.isNumber() ? QStringLiteral("7") : QStringLiteral("'Q'");
        const QString sql = reach::replaceRow(data, QStringLiteral("Deltagere"), rowid.toLongLong(),
                                              QStringLiteral("Ring nummer"), QStringLiteral("'000-00-0001'"))
                            + QStringLiteral("; UPDATE Deltagere SET [%1] = %2 WHERE rowid = %3").arg(typable[0].first, value, rowid);
        sqlite3* db = reach::openOutside(data, SQLITE_OPEN_READWRITE);
        ASSERT_NE(db, nullptr);
        EXPECT_EQ(sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
        sqlite3_close(db);
        EXPECT_TRUE(aim.strayed().contains(QStringLiteral("for another record"))) << aim.strayed().toStdString();
        EXPECT_FALSE(aim.aimedFieldChanged());
    }
    {
        // The replacing step of another writer gives a row's rowid to a record of another key: the
        // table's last (SQLite gives it), and one before it.
        const QString data = session().Db.name();
        const QString last = reach::readColumn(data, QStringLiteral("SELECT max(rowid) FROM Deltagere")).value(0);
        const QString before = reach::readColumn(data, QStringLiteral("SELECT max(rowid) FROM Deltagere WHERE rowid < %1").arg(last)).value(0);
        sqlite3* db = reach::openOutside(data, SQLITE_OPEN_READWRITE);
        ASSERT_NE(db, nullptr);
        for (const auto& [rowid, ring] : {std::pair{last, QStringLiteral("000-00-0002")}, std::pair{before, QStringLiteral("000-00-0003")}}) {
            const QString sql = reach::replaceRow(data, QStringLiteral("Deltagere"), rowid.toLongLong(),
                                                  QStringLiteral("Ring nummer"), QLatin1Char('\'') + ring + QLatin1Char('\''));
            EXPECT_EQ(sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
            EXPECT_EQ(reach::readColumn(data, QStringLiteral("SELECT [Ring nummer] FROM Deltagere WHERE rowid = %1").arg(rowid)),
                      QStringList{ring});
        }
        sqlite3_close(db);
    }
}

// A press on a list item is judged by the records its action stored, known by their keys (a value
// after a tab changes with its record): the aimed one only, or none refused with a message; where
// the aimed one went meanwhile, none, and its going told once.
TEST(RandomInput, APressIsJudgedByTheRecordsItsActionStored)
{
    const QStringList stored{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("e\t1")};
    const struct {
        const char* aimed;
        QStringList after;
        bool gone;
        int told;
        bool toldAnything;
        bool sound;
        bool goneMayAct = false;
    } cases[] = {
        {"c", {"a", "b", "c", "e\t1"}, false, 0, false, true},  // entered
        {"a", {"b", "e\t1"}, false, 0, false, true},            // taken out
        {"e", {"a", "b", "e\t7"}, false, 0, false, true},       // a value typed into it
        {"c", {"a", "b", "e\t1"}, false, 0, true, true},        // refused with a message
        {"c", {"a", "b", "e\t1"}, false, 0, false, false},      // swallowed: nothing stored, nothing told
        {"c", {"a", "b", "d", "e\t1"}, false, 0, false, false}, // another entered
        {"c", {"b", "c", "e\t1"}, false, 0, false, false},      // another taken out with it
        {"c", {"a", "b", "e\t7"}, false, 0, false, false},      // a value typed into another
        {"c", {"a", "b", "c", "e\t1"}, false, 1, true, false},  // told gone, though it is there
        {"c", {"a", "b", "e\t1"}, true, 1, true, true},         // gone: told once, nothing stored
        {"c", {"a", "b", "e\t1"}, true, 0, false, false},       // gone without a word
        {"c", {"a", "b", "e\t1"}, true, 2, true, false},        // told twice
        {"c", {"a", "b", "d", "e\t1"}, true, 1, true, false},   // gone, and another entered
        {"c", {"a", "b", "e\t7"}, true, 1, true, false},        // gone, and a value typed into another
        // A list kept unread (a pigeon chosen by its ring) may act on the aimed record gone unseen.
        {"c", {"a", "b", "c", "e\t1"}, true, 1, true, true, true},      // gone, told once, entered
        {"c", {"a", "b", "c", "e\t1"}, true, 0, true, false, true},     // gone, entered without a word
        {"c", {"a", "b", "c", "d", "e\t1"}, true, 1, true, false, true}, // and another entered with it
        {"c", {"a", "b", "c", "e\t1"}, true, 1, true, false},           // where none may act on it
    };
    for (const auto& c : cases) {
        const QString finding =
            judgePress(stored, c.after, QString::fromUtf8(c.aimed), c.gone, c.told, c.toldAnything, c.goneMayAct);
        EXPECT_EQ(finding.isEmpty(), c.sound) << c.aimed << " -> " << c.after.join(u',').toStdString() << ": "
                                              << finding.toStdString();
    }
}

// The marks of every pigeon in the club file, by ring: "Kode1".."Kode5" as text ("" for Null).
QHash<QString, QStringList> pigeonMarks()
{
    QHash<QString, QStringList> marks;
    dao::Recordset rs = session().Db.openRecordset(
        QStringLiteral("SELECT [Ring nummer], Kode1, Kode2, Kode3, Kode4, Kode5 FROM Duebestand"),
        dao::RecordsetType::Snapshot, dao::dbReadOnly);
    for (; !rs.eof(); rs.moveNext()) {
        QStringList row;
        for (int i = 1; i <= 5; ++i)
            row << rs.value(i).rawText();
        marks.insert(rs.value(0).rawText(), row);
    }
    return marks;
}

// markPigeon in `loft` with `seed`, checked as a person sees it: the pigeon's mark it names ("mark C
// "X" of pigeon 4") holds the value, and no other mark of any pigeon changed. A refused text is then
// undone, as a person does before going on. True when an "X" was typed.
bool markedWhereAimed(QWidget* loft, quint64 seed)
{
    const QHash<QString, QStringList> before = pigeonMarks();
    QRandomGenerator64 random(seed);
    const QString did = markPigeon(loft, random);
    auto* tabs = loft->findChild<QTabWidget*>(QStringLiteral("SSTab1"));
    auto* grid = tabs ? tabs->currentWidget()->findChild<forms::DataGrid*>() : nullptr;
    if (!grid || tabs->tabText(tabs->currentIndex()) != QLatin1String("Duebestand")) {
        ADD_FAILURE() << "the pigeons' tab is not shown after " << did.toStdString();
        return false;
    }
    const QStringList words = did.split(u' ');
    const bool marked = words.size() == 6 && words[2] == QLatin1String("\"X\"");
    const int column = marked ? shownColumn(grid, words[1]) : -1;
    EXPECT_TRUE(!marked || column >= 0) << did.toStdString();
    if (column >= 0) {
        const QString ring = grid->cellValue(words[5].toInt() - 1, shownColumn(grid, QStringLiteral("Ring nummer"))).rawText();
        const int mark = grid->column(column).field.right(1).toInt() - 1;
        const QHash<QString, QStringList> after = pigeonMarks();
        for (auto it = after.begin(); it != after.end(); ++it)
            for (int m = 0; m < 5; ++m)
                EXPECT_TRUE(it.value()[m] == before.value(it.key()).value(m) || (it.key() == ring && m == mark))
                    << did.toStdString() << " (pigeon " << ring.toStdString() << ") was stored in mark "
                    << char('A' + m) << " of pigeon " << it.key().toStdString();
    }
    for (int esc = 0; esc < 3 && (grid->editActive() || grid->dataChanged()); ++esc)
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    EXPECT_FALSE(grid->editActive() || grid->dataChanged()) << "after " << did.toStdString();
    return marked;
}

// A pigeon's mark typed in a loft window lying behind a maximised child window lands in the pigeon
// and the column the person aimed at. A click there meets the window in front; a click that
// reaches the window (made inside the program) would activate it, the area would maximise it,
// and the press would land on the cell the larger grid then shows under it.
TEST_F(RandomInputTest, APigeonsMarkTypedInALoftWindowBehindAMaximisedOneLandsWhereAimed)
{
    // Enough pigeons that the pigeon grid scrolls.
    dao::Recordset lofts = session().Db.openRecordset(QStringLiteral("SELECT Navn FROM Slag"),
                                                      dao::RecordsetType::Snapshot, dao::dbReadOnly);
    for (int loft = 0; !lofts.eof(); lofts.moveNext(), ++loft)
        for (int p = 0; p < 30; ++p)
            session().Db.execute(QString::fromUtf8("INSERT INTO Duebestand ([Ring nummer], SlagRef, Køn, Aktiv, Lnr) "
                                                   "VALUES (?, ?, 'X', 'X', ?)"),
                                 dao::dbFailOnError,
                                 {Variant(QStringLiteral("123-26-%1").arg(6000 + loft * 100 + p)), lofts.value(0),
                                  Variant(6000 + loft * 100 + p)});
    appl->menuEntry(QStringLiteral("Slag"))->trigger();
    QPointer<QWidget> loft = openRecord(kinds::SlagList, kinds::SlagDialog);
    ASSERT_FALSE(loft.isNull());
    QPointer<QMdiSubWindow> frame = qobject_cast<QMdiSubWindow*>(loft->parentWidget());
    appl->menuEntry(QStringLiteral("Kapflyvninger"))->trigger();
    QPointer<QMdiSubWindow> cover = appl->mdiArea()->activeSubWindow();
    ASSERT_TRUE(frame && cover && cover != frame);
    appl->activateWindow();
    ASSERT_TRUE(waitForWindowActive(appl.get()));
    int marked = 0;
    // The loft window at its own size, and narrow and low (as the window arrangements leave it),
    // where its grid is scrolled sideways too.
    const QSize sizes[] = {frame->size(), QSize(230, 260)};
    for (quint64 seed = 1; seed <= 12; ++seed) {
        SCOPED_TRACE(testing::Message() << "seed " << seed);
        ASSERT_TRUE(loft && frame && cover);
        frame->showNormal();
        frame->resize(sizes[seed % 2]);
        appl->mdiArea()->setActiveSubWindow(cover);
        cover->showMaximized();
        ASSERT_NE(appl->mdiArea()->activeSubWindow(), frame);
        marked += markedWhereAimed(loft, seed);
    }
    EXPECT_GT(marked, 0) << "no mark typed";
}

// A pigeon's mark the pass types after showing the pigeons' tab by its click lands where it was
// aimed, whichever pigeon the pointer rested on (a click through the X server leaves it anywhere).
// The tab shown again reads the pigeons again during the click's press, and the program takes the
// record under the pointer as the one a press under way is aimed at: a press the pass made away
// from the pointer carried its next click, on a pigeon's cell, to the pigeon under the pointer.
TEST_F(RandomInputTest, APigeonsMarkLandsWhereAimedWhicheverPigeonThePointerRestedOn)
{
    QPointer<QWidget> loft = openLoftOnPigeons();
    ASSERT_FALSE(loft.isNull());
    auto* tabs = loft->findChild<QTabWidget*>(QStringLiteral("SSTab1"));
    QPointer<forms::DataGrid> grid = tabs->currentWidget()->findChild<forms::DataGrid*>();
    ASSERT_TRUE(grid && grid->rowCount() >= 4);
    int marked = 0;
    for (quint64 seed = 1; seed <= 8; ++seed) {
        SCOPED_TRACE(testing::Message() << "seed " << seed);
        ASSERT_TRUE(loft && grid);
        // The pointer at rest on the second pigeon, the general tab shown without a click.
        QCursor::setPos(grid->viewport()->mapToGlobal(grid->visualRect(grid->model()->index(1, 0)).center()));
        tabs->setCurrentIndex(0);
        marked += markedWhereAimed(loft, seed);
    }
    EXPECT_GT(marked, 0) << "no mark typed";
}

// Typing held in another window (an entry's typed mark in the race window) is stored there by the
// click that takes the keyboard from it: nothing is aimed at a pigeon's mark then, or that window's
// row would count as a value typed for another record.
TEST_F(RandomInputTest, NothingIsAimedWhileAnotherWindowHoldsTyping)
{
    QPointer<QWidget> loft = openLoftOnPigeons();
    ASSERT_FALSE(loft.isNull());
    auto* pigeons = loft->findChild<QTabWidget*>(QStringLiteral("SSTab1"))->currentWidget()->findChild<forms::DataGrid*>();
    ASSERT_TRUE(pigeons && pigeons->rowCount() >= 2);
    const int mark = shownColumn(pigeons, QStringLiteral("A"));
    appl->menuEntry(QStringLiteral("Kapflyvninger"))->trigger();
    QPointer<QWidget> race = openRecord(kinds::KapflyvningerList, kinds::KapflyvningerDialog);
    ASSERT_FALSE(race.isNull());
    clickRaceTab(race, QString::fromUtf8("Anmeldelse af duer"));
    auto* entries = race->findChild<forms::DataGrid*>(QStringLiteral("DBGrid1"));
    ASSERT_TRUE(entries && entries->rowCount() >= 1);
    EXPECT_TRUE(Aim::at(pigeons, 0, {mark}).aimed()) << "nothing typed anywhere yet";
    ASSERT_TRUE(person::clickCell(entries, 0, shownColumn(entries, QStringLiteral("Pulje"))));
    person::typeKeys(QStringLiteral("X"));
    ASSERT_TRUE(entries->editActive() || entries->dataChanged());
    EXPECT_FALSE(Aim::at(pigeons, 0, {mark}).aimed());
    for (int esc = 0; esc < 3 && (entries->editActive() || entries->dataChanged()); ++esc)
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    EXPECT_TRUE(Aim::at(pigeons, 0, {mark}).aimed()) << "the typing undone";
}

// The page shown under a row of tabs is the selected tab's: a bar moved on without its page is seen.
TEST(RandomInput, APageShownUnderAnotherTabIsSeen)
{
    QWidget window;
    auto* tabs = new QTabWidget(&window);
    tabs->addTab(new QLineEdit, QStringLiteral("En"));
    tabs->addTab(new QLineEdit, QStringLiteral("To"));
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    EXPECT_TRUE(pagesShownAgainstTabs(&window).isEmpty());
    tabs->tabBar()->blockSignals(true);
    tabs->tabBar()->setCurrentIndex(1);
    tabs->tabBar()->blockSignals(false);
    const QStringList found = pagesShownAgainstTabs(&window);
    ASSERT_EQ(found.size(), 1);
    EXPECT_TRUE(found[0].contains(QStringLiteral("\"To\"")) && found[0].contains(QStringLiteral("that of \"En\"")))
        << found[0].toStdString();
}

} // namespace
} // namespace pv::test
