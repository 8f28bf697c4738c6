/*
 * Runs the two web exchanges of the member program, fetching entries and uploading loft data,
 * against a small web server inside the test. A test queues server replies and user answers, calls
 * fetch or upload, and then compares the requests received, the messages shown and the rows in
 * Deltagere or BrugereMedlProg. Replies and answers are used up in order, so their number and
 * sequence must fit the lofts that are visited. The time-outs are a setting shared by the process,
 * which the fixture saves and puts back.
 */
#include "member_exchange/web_transfer.h"

#include "core/server_kald.h"
#include "member_exchange/slag_data.h"
#include "platform/net/http_client.h"
#include "tests/member_exchange/member_fixture.h"
#include "tests/support/fake_web_server.h"
#include "tests/support/scripted_long_work.h"

namespace pv::members {
namespace {

using test::FakeReply;

// Club "7" with lofts 3, 5, 9 (no CHR number) and 12; each loft has a pigeon, and race 91 of
// week 25 takes them.
class WebTransfer : public ::testing::Test {
protected:
    WebTransfer()
    {
        saved_ = net::defaultTimeouts();
        // Assigns through the returned reference and so changes the setting for everyone; the old
        // value must be saved first.
        net::defaultTimeouts() = test::patientTimeouts();
        m.setClub(QStringLiteral("7"));
        for (int loft : {3, 5, 9, 12}) {
            // Loft 9 gets a Null CHR number: the fetch passes it over, while the upload still
            // includes it.
            m.addLoft(loft, QStringLiteral("Slag %1").arg(loft), loft == 9 ? Variant::null() : Variant(QStringLiteral("DK%1").arg(loft)));
            m.addPigeon(ring(loft), QStringLiteral("Slag %1").arg(loft));
        }
        m.addRace(25, QStringLiteral("91"), QString());
    }
    // Without this, later tests would run with the time-outs of this one.
    ~WebTransfer() override { net::defaultTimeouts() = saved_; }

    static QString ring(int loft) { return QStringLiteral("007-24-%1").arg(loft, 4, 10, QLatin1Char('0')); }
    // A loft's entry text: its pigeon for race 91 of week 25.
    static QByteArray entries(int loft)
    {
        // For loft 3 this gives "0  3 7", a line end, and "12591007-24-0003" filled with blanks to
        // 26 characters: a 1, week 25, race 91 and the ring.
        return (QStringLiteral("0%1 7\r\n").arg(loft, 3) + (QStringLiteral("12591") + ring(loft)).leftJustified(26)).toLatin1();
    }
    bool fetch(const QString& loftBox = QString(), const QString& week = QStringLiteral("25"))
    {
        // Keeps each on and off signal, so that a test can check that the last one was off.
        return fetchEntries(m.club.db, ui, work, server.baseUrl(), week, loftBox, [this](bool on) { busy << on; });
    }
    void upload(const QString& mode, const QString& kind, const QString& loftBox = QString(), const QString& url = QString())
    {
        // A null address means the fixture's server; cases that test the address pass their own.
        uploadClubData(m.club.db, ui, url.isNull() ? server.baseUrl() : url, loftBox, mode, kind, [this](bool on) { busy << on; });
    }
    QStringList targets() const
    {
        QStringList out;
        for (const auto& r : server.requests())
            out << QString::fromLatin1(r.target);
        return out;
    }
    QStringList booked() { return m.rows(QStringLiteral("SELECT SlagRef FROM Deltagere ORDER BY SlagRef")); }
    void answer(std::initializer_list<Answer> answers)
    {
        for (Answer a : answers)
            ui.setNextAnswer(a);
    }

    net::Timeouts saved_;
    test::MemberClub m;
    test::ScriptedInteraction ui;
    test::ScriptedLongWork work;
    test::FakeWebServer server;
    QList<bool> busy;
};

TEST_F(WebTransfer, AllLoftsWithACHRNumberInBatch)
{
    // Three replies for four lofts, since loft 9 is not asked for.
    for (int loft : {3, 5, 12})
        server.enqueue(FakeReply::ok(entries(loft)));
    answer({Answer::Ok, Answer::Ok, Answer::Ok});
    EXPECT_TRUE(fetch());
    // Club, loft and week are the path's last three parts, club and loft filled to three digits.
    EXPECT_EQ(targets(), (QStringList{"/api/export/007/003/25", "/api/export/007/005/25", "/api/export/007/012/25"}));
    ASSERT_EQ(ui.calls().size(), 3);
    // The text ends in a blank because race 91 has no station whose name could follow.
    EXPECT_EQ(ui.calls()[1].text,
              QStringLiteral("Importen er færdig for Slag 5. Data importeret for følgende flyvninger:\r\nUge 25, 91 "));
    // In a batch each summary also offers Cancel, which ends the run; a single loft gets OK alone.
    EXPECT_EQ(ui.calls()[1].buttons, Buttons::OkCancel);
    // Sorted as text, so "Slag 12" comes before "Slag 3".
    EXPECT_EQ(booked(), (QStringList{"Slag 12", "Slag 3", "Slag 5"}));
    // Each loft sets its line and clears it again, and the end of the run clears it once more.
    EXPECT_EQ(work.statuses(), (QStringList{"Importerer 3 Slag 3", "", "Importerer 5 Slag 5", "", "Importerer 12 Slag 12", "", ""}));
    EXPECT_EQ(busy.first(), true);
    EXPECT_EQ(busy.last(), false);
}

TEST_F(WebTransfer, OneChosenLoftIsNoBatchAndALoftWithoutCHRIsNotFetched)
{
    server.enqueue(FakeReply::ok(entries(5)));
    answer({Answer::Ok});
    EXPECT_TRUE(fetch(QStringLiteral("5 - Slag 5")));
    EXPECT_EQ(targets(), QStringList{"/api/export/007/005/25"});
    EXPECT_EQ(ui.last().buttons, Buttons::OkOnly);
    EXPECT_TRUE(ui.last().text.startsWith(QStringLiteral("Importen er færdig. ")));
    ui.clear();
    // Still returns true: a loft that is passed over is neither a failure nor worth a message.
    EXPECT_TRUE(fetch(QStringLiteral("9 - Slag 9")));
    EXPECT_EQ(server.requests().size(), 1);
    EXPECT_TRUE(ui.calls().isEmpty());
    // The week goes into the address as one segment, exactly as typed.
    server.enqueue(FakeReply::ok(entries(5)));
    answer({Answer::Ok});
    EXPECT_TRUE(fetch(QStringLiteral("5 - Slag 5"), QStringLiteral("2/5 x")));
    // The slash becomes %2F and the blank %20. A plain slash would split the week into two parts
    // of the path.
    EXPECT_EQ(targets().last(), QStringLiteral("/api/export/007/005/2%2F5%20x"));
    // No week: nothing asked of the server.
    answer({Answer::Ok});
    // Here the result is false, unlike the runs below that start and then fail or are stopped.
    EXPECT_FALSE(fetch(QString(), QString()));
    EXPECT_EQ(ui.last().text, QStringLiteral("Angiv uge."));
    // Counts the whole test: one request from the first fetch and one for the odd week, none for
    // loft 9 or the empty week.
    EXPECT_EQ(server.requests().size(), 2);
}

// A failing exchange stops the run at its loft; the lofts before stay and the progress line ends empty.
TEST_F(WebTransfer, FailuresStopTheRunAtTheirLoft)
{
    // The entry text of 34 bytes is lengthened by 200 blanks, so the cut at 20 falls far short of
    // the full reply.
    FakeReply cut = FakeReply::ok(entries(5) + QByteArray(200, ' '));
    cut.cutAfter = 20;
    FakeReply stall;
    stall.silent = true;
    const struct {
        const char* name;
        FakeReply second;
        QString message;
    } cases[] = {
        // %1 is the server, named as the uploads name it.
        {"cut before its length", cut,
         QStringLiteral("Fejl ved læsning fra internettet.\r\nForbindelsen til serveren blev afbrudt (%1).")},
        {"refused", FakeReply::error(404, "Not Found"),
         QStringLiteral("Fejl ved læsning fra internettet.\r\nServeren svarede med HTTP-status 404 (%1).\r\n\r\nNot Found.")},
        {"stalled until the time-out", stall,
         QStringLiteral("Fejl ved åbning af server-kald.\r\nServeren svarede ikke inden for 1 sekund (%1).")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        m.club.exec(QStringLiteral("DELETE FROM Deltagere"));
        ui.clear();
        // A new server for each case, so the request count starts at zero and no reply is left
        // over from the case before.
        test::FakeWebServer local;
        local.enqueue(FakeReply::ok(entries(3)));
        local.enqueue(c.second);
        // The stalled case must run into its time-out, and its message names 1 second. The others
        // get the longer limits, so that their own failure comes first.
        net::defaultTimeouts() = c.second.silent ? test::idleTimeouts() : test::patientTimeouts();
        test::ScriptedLongWork w;
        // The first answer closes loft 3's summary, the second the error message.
        answer({Answer::Ok, Answer::Ok});
        // The address ends in a slash here, and loft 3 is booked all the same. The result is true
        // even though the second loft fails.
        EXPECT_TRUE(fetchEntries(m.club.db, ui, w, local.baseUrl() + "/", QStringLiteral("25"), QString()));
        // Loft 12 is not asked for after the failure at loft 5.
        EXPECT_EQ(local.requests().size(), 2);
        EXPECT_EQ(ui.last().text, c.message.arg(QStringLiteral("127.0.0.1:%1").arg(local.port())));
        EXPECT_EQ(ui.last().title, QStringLiteral("Fejl"));
        EXPECT_EQ(booked(), QStringList{"Slag 3"});
        EXPECT_EQ(w.statuses().last(), QString());
    }
}

TEST_F(WebTransfer, StoppedByTheUserOrByACancelledImport)
{
    // Cancel at the second loft's summary: the third is not fetched, the first two stay.
    for (int loft : {3, 5, 12})
        server.enqueue(FakeReply::ok(entries(loft)));
    // The third answer is left unused, because the run ends at the Cancel for loft 5.
    answer({Answer::Ok, Answer::Cancel, Answer::Ok});
    EXPECT_TRUE(fetch());
    EXPECT_EQ(server.requests().size(), 2);
    EXPECT_EQ(booked(), (QStringList{"Slag 3", "Slag 5"}));
    EXPECT_EQ(work.statuses().last(), QString());

    // Stopped while the server stalls on a loft: one line names that loft and those after it;
    // the lofts before stay.
    FakeReply stall;
    stall.silent = true;
    const struct {
        int answered; // lofts answered before the stalled one
        QString message;
        QStringList booked;
    } stops[] = {
        {0, QStringLiteral("Hentningen blev afbrudt: anmeldelserne for slag 3, 5 og 12 er ikke hentet."), {}},
        {1, QStringLiteral("Hentningen blev afbrudt: anmeldelserne for slag 5 og 12 er ikke hentet."), {"Slag 3"}},
    };
    for (const auto& stop : stops) {
        SCOPED_TRACE(stop.answered);
        m.club.exec(QStringLiteral("DELETE FROM Deltagere"));
        ui.clear();
        test::FakeWebServer stalled;
        // Given once the queued replies are used up, so the request after the answered ones hangs.
        stalled.setDefaultReply(stall);
        for (int i = 0; i < stop.answered; ++i)
            stalled.enqueue(FakeReply::ok(entries(3)));
        test::ScriptedLongWork w;
        // Runs while the fetch waits. One request more than the answered ones means that the
        // stalled loft has been asked, so the stop comes in the middle of its wait and not between
        // two lofts.
        w.onYield([&](int) {
            if (stalled.requests().size() > stop.answered)
                w.requestCancel();
        });
        for (int i = 0; i <= stop.answered; ++i)
            ui.setNextAnswer(Answer::Ok); // each loft's summary, then the stop
        EXPECT_TRUE(fetchEntries(m.club.db, ui, w, stalled.baseUrl(), QStringLiteral("25"), QString()));
        // The stalled loft counts as asked but not fetched; the message names it first.
        EXPECT_EQ(stalled.requests().size(), stop.answered + 1);
        EXPECT_EQ(ui.last().text, stop.message);
        EXPECT_EQ(ui.last().title, QStringLiteral("Info"));
        EXPECT_EQ(w.statuses().last(), QString());
        EXPECT_EQ(booked(), stop.booked);
    }

    // The chosen loft alone, the run of lofts after it as one span.
    for (int loft : {13, 14, 15})
        m.addLoft(loft, QStringLiteral("Slag %1").arg(loft), QStringLiteral("DK%1").arg(loft));
    const qsizetype requested = server.requests().size();
    test::ScriptedLongWork w;
    // The stop stays in force for both calls below, and neither may send a request.
    w.requestCancel(); // before the first request
    answer({Answer::Ok});
    EXPECT_TRUE(fetchEntries(m.club.db, ui, w, server.baseUrl(), QStringLiteral("25"), QStringLiteral("5 - Slag 5")));
    EXPECT_EQ(ui.last().text, QStringLiteral("Hentningen blev afbrudt: anmeldelserne for slag 5 er ikke hentet."));
    answer({Answer::Ok});
    EXPECT_TRUE(fetchEntries(m.club.db, ui, w, server.baseUrl(), QStringLiteral("25"), QString()));
    EXPECT_EQ(ui.last().text, QStringLiteral("Hentningen blev afbrudt: anmeldelserne for slag 3, 5 og 12-15 er ikke hentet."));
    EXPECT_EQ(server.requests().size(), requested);
}

TEST_F(WebTransfer, ReplyDecodedByItsContentType)
{
    // C3 B8 is ø in UTF-8. The literal is broken before the B because B is a hex digit and would
    // otherwise be read as part of the escape.
    const QByteArray text = "0 12 7\r\n12591" + ring(12).toLatin1() + "         KL\xc3\xb8" "B          ";
    FakeReply utf8 = FakeReply::ok(text);
    utf8.headers = {{"Content-Type", "text/plain; charset=UTF-8"}};
    server.enqueue(utf8);
    // The same bytes without the UTF-8 header are read one character per byte, which gives
    // "KLÃ¸B".
    server.enqueue(FakeReply::ok(text));
    answer({Answer::Ok, Answer::Ok});
    fetch(QStringLiteral("12 - Slag 12"));
    EXPECT_EQ(m.rows(QStringLiteral("SELECT Forening FROM Deltagere")), QStringList{QStringLiteral("KLøB")});
    m.club.exec(QStringLiteral("DELETE FROM Deltagere"));
    fetch(QStringLiteral("12 - Slag 12"));
    EXPECT_EQ(m.rows(QStringLiteral("SELECT Forening FROM Deltagere")), QStringList{QStringLiteral("KLÃ¸B")});
}

TEST_F(WebTransfer, UploadPathsBodyAndReplies)
{
    QStringList texts;
    // Builds the expected body in the way the upload should: the web text of every loft, loft 9
    // included, joined with bars. Registration is off here, so that the later check of
    // BrugereMedlProg speaks for the uploads alone.
    for (int loft : {3, 5, 9, 12})
        texts << ExportSlagdata(m.club.db, ui, QStringLiteral("Slag %1").arg(loft), false, QStringLiteral("web"));
    const QByteArray body = ServerKaldBody(texts.join(QLatin1Char('|')));
    // The bar separates messages and becomes a line break in the box. The empty reply after it
    // gives the standard text instead.
    server.enqueue(FakeReply::ok("Modtaget|OK"));
    server.enqueue(FakeReply::ok(""));
    answer({Answer::Ok, Answer::Ok});
    upload(QStringLiteral("reset"), QStringLiteral("basic"));
    upload(QStringLiteral("update"), QStringLiteral("statistics"));
    EXPECT_EQ(targets(), (QStringList{"/api/uploadClubData/007/reset/basic", "/api/uploadClubData/007/update/statistics"}));
    for (const auto& r : server.requests()) {
        EXPECT_EQ(r.method, QByteArray("POST"));
        // Mode and kind appear in the path alone; the body is the same for both uploads.
        EXPECT_EQ(r.body, body);
    }
    EXPECT_EQ(ui.calls()[0].text, QStringLiteral("Følgende beskeder blev returneret fra medlemsprogrammet:\r\n\r\nModtaget\r\nOK"));
    EXPECT_EQ(ui.calls()[0].title, QStringLiteral("Info"));
    EXPECT_EQ(ui.calls()[0].icon, Icon::None);
    EXPECT_EQ(ui.calls()[1].text, QStringLiteral("Data er overført til medlemsprogrammet."));
    // All lofts register none.
    EXPECT_TRUE(m.rows(QStringLiteral("SELECT Slag FROM BrugereMedlProg")).isEmpty());
}

TEST_F(WebTransfer, UploadRefusalsAndChecks)
{
    server.enqueue(FakeReply::error(500, "Internal Server Error"));
    // The cases run in order on one database and one server. The club is set to Null in the fourth
    // and put back by the fifth.
    const struct {
        const char* name;
        QString loftBox;
        QString url;
        std::function<void()> setUp;
        QString message;
        // The total so far, not the number for this case. It stays at 1 because the later cases
        // are refused before sending or go to another address.
        int requests;
    } cases[] = {
        {"refused status", QStringLiteral("5 - Slag 5"), QString(), {},
         QStringLiteral("Fejl ved dataoverførsel på internettet.\r\n\r\nInternal Server Error."), 1},
        {"address without scheme", QString(), QStringLiteral("HTTPS://medlem.example"), {},
         QStringLiteral("URL skal starte med http:// eller https://."), 1},
        {"no lofts", QStringLiteral("7 - Ukendt"), QString(), {}, QStringLiteral("Ingen data fundet."), 1},
        {"club unknown", QString(), QString(), [this] { m.setClub(Variant::null()); }, QStringLiteral("Forening ukendt."), 1},
        {"no server there", QString(), QStringLiteral("http://127.0.0.1:1"), [this] { m.setClub(QStringLiteral("7")); },
         QStringLiteral("Fejl ved udførelse af server-kald.\r\n"
                        "Der kunne ikke oprettes forbindelse til serveren (127.0.0.1:1)."), 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // An empty std::function is false here; calling it would throw.
        if (c.setUp)
            c.setUp();
        ui.clear();
        answer({Answer::Ok});
        upload(QStringLiteral("update"), QStringLiteral("basic"), c.loftBox, c.url);
        EXPECT_EQ(ui.last().text, c.message);
        EXPECT_EQ(ui.last().title, QStringLiteral("Fejl"));
        EXPECT_EQ(server.requests().size(), c.requests);
    }
    // The chosen loft was registered by the first upload.
    EXPECT_EQ(m.rows(QStringLiteral("SELECT Slag FROM BrugereMedlProg")), QStringList{"5"});
    // A loft-data text that fails sends nothing: only its own message.
    m.club.db.deleteTableDef(QStringLiteral("Stationer"));
    ui.clear();
    answer({Answer::Ok});
    upload(QStringLiteral("update"), QStringLiteral("basic"));
    // One message in all: the empty text is not also reported as missing data.
    EXPECT_EQ(ui.calls().size(), 1);
    EXPECT_EQ(server.requests().size(), 1);
    EXPECT_EQ(busy.last(), false);
}

} // namespace
} // namespace pv::members
