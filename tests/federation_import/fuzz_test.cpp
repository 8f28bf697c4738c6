// Generated and mutated files through the whole import run: whatever the file holds, a run either
// completes or leaves the tables exactly as they were.
#include "federation_import/import_items.h"
#include "federation_import/import_run.h"
#include "tests/federation_import/import_fixture.h"

#include <QCryptographicHash>

#include <random>

namespace pv::fedimport {
namespace {

// Fills up with blanks but never cuts: a text longer than the width keeps its length and pushes
// the later fields of the line to the right.
QString pad(const QString& text, int width) { return text.leftJustified(width, QLatin1Char(' ')); }

// Fields are found by column, so the widths must add up. In the line of loft 01 the number takes
// columns 1-2, the name 3-19, "PB" 20-21 and the first coordinate, "010", 22-24. A change of one
// width moves what follows it.
QStringList karLines()
{
    return {
        "[SLAG]",
        "99" + pad("Klubben Ørnen", 17) + "007" + "15" + "2",
        "01" + pad("Ærø", 17) + "PB" + "010020030040050060070080" + "15" + " 12  " + " DK123    ",
        "02" + pad("Åbenrå", 17) + "J ",
        "03" + pad("Nordlyset", 17),
        "[AFSTANDE]",
        "01A120123456",
        "02A120120000",
        "[STATIONER]",
        "A12" + pad("Hamburg", 17) + "010020030040050060070080",
        "[NATTIDER]",
        "23" + QStringLiteral("1290") + "300" + "450",
        "[KM-FAKTORER]",
        "01000001500",
        "[INDSKUD]",
        QString(24, '1') + "222333444555666" + "010203" + "040506" + "0950500" + "1000000",
        "[KAPFLYVNINGER]",
        "0588A1200150110101011" + QStringLiteral("001002003") + "00500250",
        "0691B0200100211",
    };
}

// A full line is 78 characters and ends in a five-character field, so its first 73 characters make
// the shorter form that the statistics test also writes. The number is kept to six digits: i = 7
// gives "123000007".
QString statisticsLine(int i)
{
    return QStringLiteral("1") + "20" + "91" + "0123,45" + QStringLiteral("123%1").arg(i % 1000000, 6, 10, QLatin1Char('0')) + "007"
           + "00001" + "00010" + "00012" + "00003" + "00004" + "00005" + "00006" + "001" + "00012,50000" + "00015";
}

// One random change of a file's lines.
void mutate(QStringList& lines, std::mt19937& rng)
{
    // Removals can empty the list. The added empty line keeps pick from being called with 0, which
    // would ask the distribution for the range 0 to -1.
    if (lines.isEmpty()) {
        lines << QString();
        return;
    }
    auto pick = [&](int n) { return int(std::uniform_int_distribution<int>(0, n - 1)(rng)); };
    const int i = pick(int(lines.size()));
    QString& line = lines[i];
    switch (pick(9)) {
    case 0: line = line.left(pick(int(line.size()) + 1)); break; // cut
    case 1:                                                       // lengthened
        // Adds 1 to 20 characters. The literal holds 14, so pick(14) gives an index from 0 to 13
        // and never reaches the terminating null.
        for (int n = pick(20) + 1; n > 0; --n)
            line += QChar(u"0123456789 ABz"[pick(14)]);
        break;
    // The randomly picked line only decides the kind of change: if it is a header, line i itself
    // is doubled, header or not; otherwise an [AFSTANDE] header goes in before line i. The
    // insertion may move the list's contents, so `line` must not be used after it.
    case 2: lines.insert(i, lines[pick(int(lines.size()))].startsWith('[') ? lines[i] : QStringLiteral("[AFSTANDE]")); break; // doubled header
    case 3: line = pick(2) ? QStringLiteral("[") : line + QLatin1Char(' '); break; // broken header
    case 4: line.insert(pick(int(line.size()) + 1), pick(2) ? QChar('\r') : QChar('\n')); break; // stray CR or LF
    case 5: // any byte value
        if (!line.isEmpty())
            line[pick(int(line.size()))] = text::fromAnsi(QByteArray(1, char(pick(256)))).at(0);
        break;
    case 6: lines.removeAt(i); break;
    case 7: lines.swapItemsAt(i, pick(int(lines.size()))); break;
    case 8: line.replace(QLatin1Char('0'), QLatin1Char(' ')); break; // blanks in number fields
    }
}

// The null between fields and the newline after a row keep boundaries in the hash: ("ab", "c") and
// ("a", "bc") give different digests. The queries name no order, so rows returned in another order
// also count as a change.
QByteArray digest(dao::Database& db, const QStringList& tables)
{
    QCryptographicHash hash(QCryptographicHash::Sha1);
    for (const QString& t : tables)
        for (const QStringList& row : test::rowsAsText(db, QStringLiteral("SELECT * FROM [%1]").arg(t)))
            hash.addData(row.join(QChar(0)).toUtf8() + '\n');
    return hash.result();
}

class FuzzTest : public test::ImportFixture {
protected:
    FuzzTest()
    {
        setClub("007");
        club.exec("INSERT INTO Markering (Id) VALUES (1)");
        club.exec("INSERT INTO KontantPræmieInit (Række, Antal, Værdi) VALUES (1, 3, 50)");
    }

    // Answers are queued before the run because runImport asks while it works. Statistics get the
    // year and one Ok; other items get two, the second of which stays unused when no field was
    // skipped. The tests therefore call ui.clear() between runs.
    RunEnd run(const QString& item, const QString& file, const QString& text)
    {
        writeFile(file, text);
        if (isStatisticsItem(item))
            ui.setNextInput(QStringLiteral("2024"));
        ui.setNextAnswer(Answer::Ok); // the skipped fields, or the closing message
        if (!isStatisticsItem(item))
            ui.setNextAnswer(Answer::Ok); // the closing message after skipped loft fields
        RunHooks hooks;
        hooks.today = QDate(2024, 11, 1);
        return runImport(club.db, ui, FetchRequest{item, Source::Diskette, {}, {}, {}, "DK"}, hooks);
    }
};

TEST_F(FuzzTest, SectionedFilesCompleteOrChangeNothing)
{
    const QStringList tables = {"Slag", "Generelt", "Afstandsliste", "Stationer", "Nattid", "KM_faktorer", "Indskud",
                                "Markering", "Kapflyvninger", "Kontantpræmier", "Slagpræmier"};
    // The fixed seed makes a reported run number repeatable, though only with the same standard
    // library: the engine's numbers are standardised, those of uniform_int_distribution are not.
    std::mt19937 rng(20241112);
    int completed = 0;
    for (int n = 0; n < 1500; ++n) {
        QStringList lines = karLines();
        for (int m = int(rng() % 4) + 1; m > 0; --m)
            mutate(lines, rng);
        QString text = lines.join(QStringLiteral("\r\n"));
        if (rng() % 2)
            text += QStringLiteral("\r\n");
        ui.clear();
        // Taken anew for each run, since completed imports change the tables and the next file
        // meets what they left.
        const QByteArray before = digest(club.db, tables);
        const RunEnd end = run(kSektionsdata, QStringLiteral("SEK007.DAT"), text);
        if (end == RunEnd::Completed) {
            ++completed;
            EXPECT_TRUE(ui.last().text.startsWith(kImportenErFaerdig));
        } else {
            // ASSERT ends the test at the first difference, as later runs would start from tables
            // already half changed.
            ASSERT_EQ(digest(club.db, tables), before) << "run " << n << ": " << ui.last().text.toStdString();
        }
    }
    // Without this the test would also pass if every file were refused.
    EXPECT_GT(completed, 0);
    ui.clear();
}

TEST_F(FuzzTest, StatisticsFilesStoreEveryLineOrChangeNothing)
{
    std::mt19937 rng(20241113);
    int completed = 0;
    for (int n = 0; n < 1500; ++n) {
        QStringList lines;
        // Mixes full lines with lines lacking the last field. The numbers n + i overlap between
        // neighbouring runs, so a later file often brings numbers that are already stored.
        for (int i = int(rng() % 6) + 1; i > 0; --i)
            lines << (rng() % 2 ? statisticsLine(n + i) : statisticsLine(n + i).left(73));
        // Zero to two changes, so some files go through unharmed.
        for (int m = int(rng() % 3); m > 0; --m)
            mutate(lines, rng);
        QString text = lines.join(QStringLiteral("\r\n"));
        if (rng() % 2)
            text += QStringLiteral("\r\n");
        ui.clear();
        const QByteArray before = digest(club.db, {"Statistik"});
        // Rows of the other origin, of other years or of a type the file mangled stay.
        const long kept = club.count("SELECT * FROM Statistik")
                          - club.count("SELECT * FROM Statistik WHERE (Statistiktype = '1' Or Statistiktype = '2') "
                                       "And (År = 2024 Or År Is Null)");
        if (run(kStatistikQvn, QStringLiteral("STATIS24.007"), text) == RunEnd::Completed) {
            ++completed;
            int expected = 0;
            // GetLine moves p forward itself. Counting this way, rather than by lines.size(),
            // takes account of a stray CR or LF that splits a line, and an empty text gives 0.
            for (int p = 1; p <= text.size(); ++expected)
                GetLine(text, p);
            EXPECT_EQ(club.count("SELECT * FROM Statistik"), kept + expected) << "run " << n;
        } else {
            ASSERT_EQ(digest(club.db, {"Statistik"}), before) << "run " << n << ": " << ui.last().text.toStdString();
        }
    }
    EXPECT_GT(completed, 0);
}

} // namespace
} // namespace pv::fedimport
