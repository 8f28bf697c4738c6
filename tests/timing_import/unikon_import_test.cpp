// The Unikon import: the frame check and the serial dialogue (byte scripts and a simulated unit on
// a pseudo-terminal), and the records booked from their texts.

#include "platform/serial/serial_transport.h"
#include "tests/support/fake_serial_transport.h"
#include "tests/support/unikon_simulator.h"
#include "tests/timing_import/booking_fixture.h"
#include "timing_import/unikon_import.h"
#include "tests/support/raised.h"

#include <QFile>

using namespace pv;
using namespace pv::timing;

namespace {

// The tests climb from bytes to bookings: first the frame and its checksum, then the serial
// dialogue over a fake port and a simulated unit, then records handed straight to the booking. In
// the records a header opens a group and governs the pigeon records after it, so their order
// matters. The last test joins the stages, from the simulated unit through the import run to the
// entry and the log. The helper here returns the message a frame leads to, preset so that a
// message left alone differs from one set to empty.
QString checkOf(const QByteArray& hex)
{
    QString message = QStringLiteral("unchanged");
    UnikonCheckSum(QByteArray::fromHex(hex), message);
    return message;
}

TEST(UnikonFrames, ChecksumAndFormat)
{
    // The sum takes in the second byte and the payload: 129 + 49 = 178, hex b2. The high part is 0
    // and is sent as 128, hex 80. The next line has 81 there, which stands for a sum 256 higher.
    EXPECT_EQ(checkOf("028131b28003"), QStringLiteral("unchanged"));
    EXPECT_EQ(checkOf("028131b28103"), QStringLiteral("Fejl ved checksum i modtagne data."));
    // Here the checksum fits, 128 + 49 = 177, hex b1, so it is the second byte 80 alone that makes
    // the format unknown.
    EXPECT_EQ(checkOf("028031b18003"), QStringLiteral("Data modtaget i ukendt format."));
    EXPECT_EQ(checkOf("0281b28003"), QStringLiteral("Data modtaget i ukendt format.")) << "shorter than 6 bytes";
    EXPECT_EQ(unikonFrame("W"), QByteArray::fromHex("028157d88003"));
    // A sum of 20 + 256 * 3: the checksum bytes 148 and 131.
    const QByteArray payload = QByteArray::fromHex("ffff95"); // 129 + 255 + 255 + 149 = 788
    // The two checksum bytes follow the two leading bytes and the payload. Each has 128 added when
    // its top bit is not set: 20 becomes 148 and 3 becomes 131, hex 94 and 83.
    EXPECT_EQ(unikonFrame(payload).mid(payload.size() + 2, 2), QByteArray::fromHex("9483"));
}

// One refused dialogue: the bytes the port has ready and the message the reader must fail with.
struct Script {
    const char* name;
    QByteArray incoming;
    QString message;
};

TEST(UnikonDialogue, RefusedSilentOrMalformedUnitsFailWithThePortClosed)
{
    // The first NAK is answered by sending the request again, so it takes two to fail. An ACK
    // counts only when it comes alone: with frame bytes behind it, it is treated as no ready
    // signal.
    const QByteArray frameA = unikonFrame("A");
    const Script scripts[] = {
        {"NAK twice", QByteArray(2, char(21)), QStringLiteral("Manglende klarsignal fra anlæg.")},
        {"ACK with frame bytes", QByteArray(1, char(6)) + frameA, QStringLiteral("Manglende klarsignal fra anlæg.")},
        {"silent", QByteArray(), QStringLiteral("Manglende input fra anlæg.")},
    };
    for (const Script& s : scripts) {
        SCOPED_TRACE(s.name);
        pv::test::FakeSerialTransport port;
        port.incoming = s.incoming;
        pv::test::ScriptedLongWork work;
        try {
            readUnikon(port, QStringLiteral("COM1"), QStringLiteral("/dev/ttyUSB0"), work);
            // Reaching this line means that the reader returned normally. The failure is recorded
            // without leaving the test, so the port is still checked.
            ADD_FAILURE() << "no failure";
        } catch (const ImportError& e) {
            EXPECT_EQ(e.text(), s.message);
        }
        // The port must be closed on the way out of an exception too, or the next import could not
        // open it.
        EXPECT_FALSE(port.isOpen());
        // This has to stop the test, since first() on an empty list is not allowed.
        ASSERT_FALSE(port.sends.isEmpty());
        EXPECT_EQ(port.sends.first(), QByteArray::fromHex("028157d88003"));
        // Every single wait has the same limit, whatever the unit answered.
        for (int limit : port.waitLimits)
            EXPECT_EQ(limit, 1000);
    }
    pv::test::FakeSerialTransport busy;
    // Opening fails before any dialogue, and the message joins the port name, the device and the
    // system's own error text.
    busy.openFails = true;
    pv::test::ScriptedLongWork work;
    // The port is named with its device, as the Kelvor reader names it.
    EXPECT_EQ(pv::test::errorTextOf([&] { readUnikon(busy, QStringLiteral("COM2"), QStringLiteral("/dev/ttyUSB1"), work); }),
              QStringLiteral("Porten COM2 (/dev/ttyUSB1) kunne ikke åbnes: No such file or directory"));
}

class UnikonUnitTest : public ::testing::Test {
protected:
    // A fatal failure here keeps the test body from running when no pseudo-terminal can be set up.
    void SetUp() override { ASSERT_TRUE(unit.ok()) << unit.error().toStdString(); }
    // The unit must be started before the reader sends its request, and the state of the port is
    // noted before the unit stops. An import error ends up in failure, and the returned transfer
    // is then empty.
    UnikonTransfer transfer()
    {
        unit.start();
        QtSerialTransport port;
        UnikonTransfer t;
        failure = pv::test::errorTextOf([&] { t = readUnikon(port, QStringLiteral("COM1"), unit.devicePath(), work); });
        portOpen = port.isOpen();
        unit.stop();
        return t;
    }
    pv::test::UnikonSimulator unit;
    pv::test::ScriptedLongWork work;
    QString failure;
    // It starts as true, so a check for a closed port can pass only after a transfer has really
    // run.
    bool portOpen = true;
};

TEST_F(UnikonUnitTest, FramesInPiecesAfterANak)
{
    unit.answer(pv::test::UnikonSimulator::Answer::NakThenAck);
    // Pieces of two bytes and of one byte force the reader to gather a frame over several reads,
    // with a whole frame in between.
    unit.addFrame(unikonFrame("A"), 2, 50);
    unit.addFrame(unikonFrame("B"));
    unit.addFrame(unikonFrame("C"), 1, 20);
    const UnikonTransfer t = transfer();
    EXPECT_EQ(failure, QString());
    // The payloads are joined by CR LF, with none after the last.
    EXPECT_EQ(t.poster, QByteArray("A\r\nB\r\nC"));
    EXPECT_FALSE(portOpen);
    const QByteArray request = QByteArray::fromHex("028157d88003");
    // The NAK costs a second request. Then come four ACK bytes, one more than there are frames.
    EXPECT_EQ(unit.received(), request + request + QByteArray(4, char(6)));
}

TEST_F(UnikonUnitTest, EndsOfDialogue)
{
    // An end without any frame is a normal end and gives no message. In the third case the pieces
    // of 4 bytes are 02 81 78 03 first: the 3 belongs to the payload but ends the piece, so it is
    // taken for the end of the frame, and 4 bytes are too few for one.
    struct Case {
        const char* name;
        pv::test::UnikonSimulator::Answer answer;
        QList<QByteArray> frames;
        int chunk;
        QString failure;
    } cases[] = {
        {"ACK then EOT", pv::test::UnikonSimulator::Answer::Ack, {}, 0, QString()},
        {"silent after the request", pv::test::UnikonSimulator::Answer::Silence, {}, 0,
         QStringLiteral("Manglende input fra anlæg.")},
        {"a byte 3 ending a piece", pv::test::UnikonSimulator::Answer::Ack, {unikonFrame(QByteArray("x\x03yz"))}, 4,
         QStringLiteral("Data modtaget i ukendt format.")},
        {"wrong second byte", pv::test::UnikonSimulator::Answer::Ack, {QByteArray::fromHex("028031b18003")}, 0,
         QStringLiteral("Data modtaget i ukendt format.")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case has a unit of its own, so the answer and the frames of one case cannot reach
        // the next.
        pv::test::UnikonSimulator sim;
        ASSERT_TRUE(sim.ok());
        sim.answer(c.answer);
        for (const QByteArray& f : c.frames)
            sim.addFrame(f, c.chunk, 30);
        sim.start();
        QtSerialTransport port;
        UnikonTransfer t;
        const QString message = pv::test::errorTextOf([&] { t = readUnikon(port, QStringLiteral("COM1"), sim.devicePath(), work); });
        sim.stop();
        EXPECT_EQ(message, c.failure);
        EXPECT_FALSE(port.isOpen());
        // This holds for the normal end too, as no frames were sent. In the other cases the
        // exception comes before the assignment.
        EXPECT_TRUE(t.poster.isEmpty());
    }
}

TEST_F(UnikonUnitTest, CancelAfterAFrameClosesThePort)
{
    unit.addFrame(unikonFrame("A"));
    unit.addFrame(unikonFrame("B"));
    // The first yield comes while the dialogue is under way. A cancel is no error: the reader
    // returns normally and says so with a flag.
    work.cancelAtYield(1);
    const UnikonTransfer t = transfer();
    EXPECT_TRUE(t.cancelled);
    EXPECT_FALSE(portOpen);
}

// ---------------------------------------------------------------------------------------------
// Records
// ---------------------------------------------------------------------------------------------

// A header record of 62 characters: club, loft, start/control dates and times, reading, class,
// date of the data.
QByteArray header(const char* club, const char* loft, const char* start, const char* control, const char* reading,
                  const char* raceClass, const char* dated = "31/01")
{
    // Positions count from 1. The last field, five characters from 58, ends exactly at 62, so the
    // record keeps its length, which is what marks it as a header under the Danish rule.
    QByteArray r(62, ' ');
    auto place = [&r](int position, const QByteArray& field) { r.replace(position - 1, field.size(), field); };
    place(5, club);
    place(8, loft);
    place(19, start);   // DDMMÅÅTTMMSS
    place(31, control); // DDMMÅÅTTMMSS
    // Six digits are filled up with zeros from the left to twelve: "200000" becomes
    // "000000200000", which puts the time at 49 to 54.
    place(43, QByteArray(reading).rightJustified(12, '0')); // ......TTMMSS
    place(55, raceClass);
    place(58, dated);
    return r;
}

// A pigeon record of 34 characters: ring year, club digits, serial, time, day, month.
QByteArray pigeon(const char* year, const char* club, const char* serial, const char* time = "120000",
                  const char* day = "31", const char* month = "01")
{
    QByteArray r(34, ' ');
    auto place = [&r](int position, const QByteArray& field) { r.replace(position - 1, field.size(), field); };
    // The letter in front tells the record from a header where the first character decides, as it
    // does for Norway.
    place(1, "a");
    place(2, year);
    place(6, club);
    place(9, serial);
    place(25, time);
    place(31, day);
    // Unlike a Tipes line, the record carries its month. It fills positions 33 and 34, the end of
    // the record.
    place(33, month);
    return r;
}

class UnikonRecordsTest : public timing::test::BookingTest {
protected:
    // The club number must match the one in the headers, otherwise their groups are passed over.
    UnikonRecordsTest() { club.exec(QStringLiteral("Update Generelt Set Forening = '007'")); }

    RunEnd runRecords(const QList<QByteArray>& records, ImportKind kind = ImportKind::Results)
    {
        pv::test::FakeSerialTransport port;
        port.incoming = QByteArray(1, char(6));
        // The records as frames, all waiting at once would merge: give them to the source directly.
        struct Source : ImportSource {
            QList<QByteArray> lines;
            // The index of the next record to hand out. It only moves forward, so a source serves
            // one run.
            qsizetype next = 0;
            std::unique_ptr<UnikonRecords> records;
            QString systemName() const override { return QStringLiteral("Unikon"); }
            QString logFileName() const override { return QStringLiteral("unicom.log"); }
            bool logsRecords() const override { return false; }
            // There is nothing to fetch: the records are in place before the run starts.
            Fetched fetch(ImportRun&) override { return Fetched::Ready; }
            // False ends the run's reading and leaves the caller's record untouched.
            bool nextRecord(QByteArray* r) override
            {
                if (next >= lines.size())
                    return false;
                *r = lines[next++];
                return true;
            }
            // All records go to the same object, because what a header settles must still be known
            // when its pigeon records come.
            Booking book(ImportRun& run, const QByteArray& r) override { return records->book(run, r); }
        } source;
        source.lines = records;
        // The country decides how headers are recognised, so it is taken from the session.
        source.records = std::make_unique<UnikonRecords>(QStringLiteral("007"), session().Land);
        form.startRun();
        return ImportRun(form, source, runSetup(kind)).run();
    }
};

TEST_F(UnikonRecordsTest, HeadersToldFromPigeonRecords)
{
    UnikonRecords dk(QStringLiteral("007"), QStringLiteral("DK"));
    // In Denmark the length alone decides: 61 characters make a header and 60 do not, even when
    // all are digits.
    EXPECT_TRUE(dk.isHeader(QByteArray(61, '1')));
    EXPECT_FALSE(dk.isHeader(QByteArray(60, '1')));
    UnikonRecords no(QStringLiteral("007"), QStringLiteral("NO"));
    // In Norway the first character decides and the length does not matter. A letter of either
    // case or a blank means no header.
    EXPECT_TRUE(no.isHeader("1"));
    EXPECT_FALSE(no.isHeader("a"));
    EXPECT_FALSE(no.isHeader("Z"));
    EXPECT_FALSE(no.isHeader(" 1"));
    // An empty record has no first character to rule it out and so counts as a header.
    EXPECT_TRUE(no.isHeader(""));
}

TEST_F(UnikonRecordsTest, TwoGroupsOfOneLoftWithTheirOwnClocks)
{
    addEntry(k88, QStringLiteral("123-26-0001"), QStringLiteral("Hansen"));
    addEntry(k88, QStringLiteral("123-26-0002"), QStringLiteral("Hansen"));
    ui.setNextAnswer(Answer::Ok);
    // The two headers differ only in the start date, 30 and 29 January. That is enough to make
    // them two clocks of the same loft.
    EXPECT_EQ(runRecords({header("007", "012", "300126080000", "010226200000", "200000", "88"),
                          pigeon("26", "123", "0001"),
                          header("007", "012", "290126080000", "010226200000", "200000", "88"),
                          pigeon("26", "123", "0002")}),
              RunEnd::Completed)
        << ui.texts().join(" | ").toStdString();
    EXPECT_EQ(clocks(QStringLiteral("Hansen")).size(), 2);
    // The clocks are numbered in the order their headers come, not by date, and each pigeon gets
    // the clock of the header before it.
    EXPECT_EQ(text(entry(k88, QStringLiteral("123-26-0001"), QStringLiteral("Ur nr"))), QStringLiteral("01"));
    EXPECT_EQ(text(entry(k88, QStringLiteral("123-26-0002"), QStringLiteral("Ur nr"))), QStringLiteral("02"));
    EXPECT_EQ(entry(k88, QStringLiteral("123-26-0001"), QStringLiteral("Anlægstype")).numberValue(), 3.0);
    EXPECT_EQ(text(entry(k88, QStringLiteral("123-26-0001"), QStringLiteral("ResKilde"))), QStringLiteral("U"));
    EXPECT_FALSE(entry(k88, QStringLiteral("123-26-0001"), QStringLiteral("Hjemkomst")).isNull());
}

TEST_F(UnikonRecordsTest, FateOfAGroupByItsHeader)
{
    // The header for loft 015 leads to its question because this loft has no CHR. It is changed
    // once and holds for the whole table.
    club.exec(QStringLiteral("Update Slag Set CHR = Null Where Kodenr = 15"));
    struct Case {
        const char* name;
        QByteArray header;
        QList<Answer> answers;
        bool booked;   // the pigeon record booked
        QString urNr;  // with this clock number
        int clocks;    // clock rows of the loft afterwards
    } cases[] = {
        {"other club", header("008", "012", "300126080000", "010226200000", "200000", "88"), {}, false, {}, 0},
        {"OK to U1", header("007", "012", "300126080000", "010226200000", "200000", "88", "10/03"), {Answer::Ok}, false, {}, 0},
        {"silent 99", header("007", "012", "300126080000", "010226200000", "200000", "99"), {}, false, {}, 0},
        {"OK to Q1", header("007", "012", "300126080000", "010226200000", "200000", "93"), {Answer::Ok}, false, {}, 0},
        {"OK to Q2", header("007", "077", "300126080000", "010226200000", "200000", "88"), {Answer::Ok}, false, {}, 0},
        {"empty clock", header("007", "012", "000000000000", "010226200000", "200000", "88"), {}, true, "01", 0},
        {"OK to U2", header("007", "012", "240126080000", "010226200000", "200000", "88"), {Answer::Ok}, true, "01", 0},
        {"OK to U3", header("007", "012", "300126080000", "060226200000", "200000", "88"), {Answer::Ok}, true, "01", 0},
        {"a 1999 date", header("007", "012", "300199080000", "010226200000", "200000", "88"), {Answer::Ok}, true, "01", 0},
        {"new clock", header("007", "012", "300126080000", "010226200000", "200001", "88"), {}, true, "01", 1},
        {"OK to Q3", header("007", "015", "300126080000", "010226200000", "200000", "88"), {Answer::Ok}, true, "01", 0},
        {"OK to U4", header("007", "012", "280126080000", "010226200000", "200000", "88"), {Answer::Ok}, true, "01", 3},
        {"same clock again", header("007", "012", "300126080000", "010226200000", "200000", "88"), {}, true, "02", 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Clock rows and entries from the case before would change both the number given and the
        // count, so each case starts without them.
        club.exec(QStringLiteral("Delete From Uroplysninger"));
        club.exec(QStringLiteral("Delete From Deltagere"));
        addEntry(k88, QStringLiteral("123-26-0001"), QStringLiteral("Hansen"));
        if (c.clocks == 3) { // the loft's three clocks of the week, "02" with the header's dates
            // The start dates do not rise with the numbers. A header for 30 January must therefore
            // find "02" by its dates, while one for 28 January matches none of the three and
            // brings up a question, as the loft already has three clocks.
            for (const auto& [nr, day] : {std::pair{"01", 27}, {"02", 30}, {"03", 29}})
                club.exec(QStringLiteral("Insert Into Uroplysninger (Slag, [Ur nr], UgeRef, [Start dato], [Start tid], "
                                         "[Kontrol dato], [Kontrol tid], Udvisen, Fejlgang_OK, [Fejlgang/sek]) "
                                         "Values ('Hansen', ?, 5, ?, ?, ?, ?, ?, True, 0)"),
                          {Variant(nr), Variant::date(DateSerial(2026, 1, day)), Variant::date(TimeSerial(8, 0, 0)),
                           Variant::date(DateSerial(2026, 2, 1)), Variant::date(TimeSerial(20, 0, 0)),
                           Variant::date(TimeSerial(20, 0, 0))});
        }
        // The answer to the header's question goes first, then the one for the refused
        // calculation, then the closing message, in the order they are asked.
        for (Answer a : c.answers)
            ui.setNextAnswer(a);
        // An arrival booked without a clock row cannot be calculated, and the run asks whether to
        // show more such messages. With a clock row there is no such question.
        if (c.booked && c.clocks == 0)
            ui.setNextAnswer(Answer::Yes); // no clock of its number: the calculation refuses, the arrival stays
        ui.setNextAnswer(Answer::Ok); // the closing message
        runRecords({c.header, pigeon("26", "123", "0001")});
        // The entry exists before the run, so it is the arrival that shows whether the pigeon
        // record was booked.
        EXPECT_EQ(!entry(k88, QStringLiteral("123-26-0001"), QStringLiteral("Hjemkomst")).isNull(), c.booked);
        // A group passed over leaves the entry as it was, so there is no clock number to compare.
        if (c.booked) {
            EXPECT_EQ(text(entry(k88, QStringLiteral("123-26-0001"), QStringLiteral("Ur nr"))), QString::fromUtf8(c.urNr.toUtf8()));
        }
        EXPECT_EQ(clocks(QStringLiteral("Hansen")).size(), c.clocks);
        // Messages from this case must not be mixed with those of the next.
        ui.clear();
    }
}

TEST_F(UnikonRecordsTest, EntriesKeepAnArrivalAndAFieldThatIsNoNumberEndsTheRun)
{
    addEntry(k88, QStringLiteral("123-26-0001"), QStringLiteral("Hansen"));
    // The entry already has a result, so that the entries run has something it could destroy.
    club.exec(QStringLiteral("Update Deltagere Set Hjemkomst = ?, Døgn = 1, Tid = '04:00:00'"),
              {Variant::date(TimeSerial(12, 0, 0))});
    ui.setNextAnswer(Answer::Ok);
    // The kind of run decides where the time goes: 061530 becomes the time of entry, 6:15:30 on 31
    // January, and the arrival stays.
    runRecords({header("007", "012", "300126080000", "010226200000", "200000", "88"), pigeon("26", "123", "0001", "061530")},
               ImportKind::Entries);
    EXPECT_FALSE(entry(k88, QStringLiteral("123-26-0001"), QStringLiteral("Hjemkomst")).isNull());
    EXPECT_EQ(text(entry(k88, QStringLiteral("123-26-0001"), QStringLiteral("Tid"))), QStringLiteral("04:00:00"));
    EXPECT_EQ(dateTimeFromSerial(entry(k88, QStringLiteral("123-26-0001"), QStringLiteral("Indleveret")).numberValue()),
              QDateTime(QDate(2026, 1, 31), QTime(6, 15, 30)));

    // The message checked below must come from the second run.
    ui.clear();
    ui.setNextAnswer(Answer::Ok);
    // The loft number must be plain digits: "0x2" is neither read as a hexadecimal 2 nor skipped,
    // but ends the run at the header.
    EXPECT_EQ(runRecords({header("007", "0x2", "300126080000", "010226200000", "200000", "88")}), RunEnd::Failed);
    EXPECT_TRUE(ui.last().text.startsWith(QStringLiteral("Feltet slagnummer")));
}

TEST_F(UnikonRecordsTest, ThroughTheDialogWithTheSimulatedUnit)
{
    pv::test::UnikonSimulator unit;
    ASSERT_TRUE(unit.ok());
    addEntry(k88, QStringLiteral("123-26-0001"), QStringLiteral("Hansen"));
    // Header and pigeon record travel in a frame each, and the header must come first.
    unit.addFrame(unikonFrame(header("007", "012", "300126080000", "010226200000", "200000", "88")));
    unit.addFrame(unikonFrame(pigeon("26", "123", "0001")));
    unit.start();
    // The session outlives this run, so the switch is turned off again below. The checks in
    // between do not leave the test when they fail, so that line is still reached.
    session().LogAnlaeg = true;
    UnikonSource::Options o;
    // The device is the simulated unit's end of the pseudo-terminal. The other options keep their
    // defaults.
    o.device = unit.devicePath();
    UnikonSource source(o);
    ui.setNextAnswer(Answer::Ok);
    form.startRun();
    EXPECT_EQ(ImportRun(form, source, runSetup(ImportKind::Results, true)).run(), RunEnd::Completed)
        << ui.texts().join(" | ").toStdString();
    unit.stop();
    session().LogAnlaeg = false;
    EXPECT_EQ(ui.last().text, QStringLiteral("Indlæsning afsluttet."));
    // The log holds the bare records without frame bytes or checksums, each ended by CR LF, the
    // last one too.
    EXPECT_EQ(program.read(QStringLiteral("unicom.log")),
              header("007", "012", "300126080000", "010226200000", "200000", "88") + "\r\n" + pigeon("26", "123", "0001") + "\r\n");
    // The arrival shows that the records went all the way from the port to the entry.
    EXPECT_FALSE(entry(k88, QStringLiteral("123-26-0001"), QStringLiteral("Hjemkomst")).isNull());
}

} // namespace
