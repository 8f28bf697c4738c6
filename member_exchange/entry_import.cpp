/*
 * Turns one loft's entry text into database rows and asks the user about whatever does not fit.
 * ImportAnmeldelser makes an EntryImport for a single call; run() reads the setup, then walks the
 * text inside one transaction and hands the lines to handlers by their first character. The
 * handlers share state_: record "0" sets the loft that records "1" and "2" rely on, so it has to
 * come first, and a change of week or colour code between pigeons starts a new race group. A stop,
 * an error or Cancel leaves readText before its commit, and run() then shows the closing message.
 */
#include "member_exchange/entry_import.h"

#include "core/helpers.h"
#include "member_exchange/entry_checks.h"
#include "platform/dao/database.h"
#include "platform/dao/transaction.h"
#include "platform/interaction/interaction.h"
#include "platform/text/line_reader.h"
#include "platform/value/conversions.h"
#include "platform/value/errors.h"
#include "platform/value/text_functions.h"

#include <optional>

namespace pv::members {

namespace {

const QString kFejl = QStringLiteral("Fejl");
const QString kInfo = QStringLiteral("Info");
const QString kCrLf = QStringLiteral("\r\n");

// A Cancel inside the text: the common abort.
struct Cancelled {};

// The three stops of a "0" record, which end the call after rolling the text back.
enum class Stop { None, MissingClub, ClubMismatch, MissingLoft };

std::int16_t weekOf(const QString& field) { return CInt(Variant(Val(QStringView(field)))); }

// The commas on both sides make a search in a ",key,key," list match whole keys: ",5," is not
// found in ",15,25,", though a bare "5" would be.
QString keyMark(std::int32_t key) { return QStringLiteral(",%1,").arg(key); }

// Positions 2-4 of record "0": a whole number with blanks around it allowed.
std::int16_t loftNumber(const QString& field)
{
    // Trimmed first, so " 7 " reads as 7; a leading minus is passed over by the digit test.
    const QString digits = Trim(field);
    const qsizetype first = digits.startsWith(u'-') ? 1 : 0;
    // An empty field has size 0 and a lone minus size 1. Neither is above `first`, so both are
    // refused, as is a letter or an inner blank.
    bool ok = digits.size() > first;
    for (qsizetype i = first; i < digits.size(); ++i)
        ok = ok && digits[i] >= u'0' && digits[i] <= u'9';
    if (!ok)
        throw RuntimeError(err::TypeMismatch, QStringLiteral("slagnummeret (pos. 2-4) er ikke et tal."));
    // The caller passes three characters, so the value lies between -99 and 999 and the cast
    // cannot cut it.
    return std::int16_t(digits.toInt());
}

// Made for one run() and not reused, since state_ gathers the loft, the current race group and the
// summary as the lines are read.
class EntryImport {
public:
    EntryImport(dao::Database& db, Interaction& ui, bool batch, const std::function<void(bool)>& setBusy)
        : db_(db), ui_(ui), batch_(batch), setBusy_(setBusy)
    {
    }

    // Both catch blocks are entered after readText has been unwound, so its transaction is rolled
    // back before the user sees a message. Cancelled is not a RuntimeError and gets its own ending
    // through abort(), without an error text.
    bool run(const QString& text)
    {
        busy(true);
        Stop stop = Stop::None;
        try {
            // The setup is read before the transaction begins; a failure here reaches the user
            // without a line number.
            readSetup();
            stop = readText(text);
        } catch (const Cancelled&) {
            return abort();
        } catch (const RuntimeError& e) {
            // The pointer goes back before the message. If the user then cancels, abort() calls
            // busy(false) again, which has no effect.
            busy(false);
            return offerCancel(ui_.message(Message{e.text(), kFejl, batch_ ? Buttons::OkCancel : Buttons::OkOnly,
                                                   Icon::Exclamation}));
        }
        busy(false);
        if (stop != Stop::None)
            return stopMessage(stop);
        return summary();
    }

private:
    void busy(bool on)
    {
        // A repeated call with the same value is dropped, so the caller's function gets one on and
        // one off although several paths of run() call this.
        if (busy_ == on)
            return;
        busy_ = on;
        if (setBusy_)
            setBusy_(on);
    }

    // Asks; Cancel abandons the whole import.
    Answer ask(const Message& m)
    {
        // The exception passes the RuntimeError handler in readText, so the record handlers need
        // not test for Cancel: an answer that comes back is one of the others.
        const Answer a = ui_.message(m);
        if (a == Answer::Cancel)
            throw Cancelled{};
        return a;
    }
    // For a line or a race that is passed over: OK goes on with the text, Cancel gives up the
    // import.
    void notice(const QString& text) { ask(Message{text, kFejl, Buttons::OkCancel, Icon::Information}); }

    bool abort()
    {
        busy(false);
        ui_.message(Message{QStringLiteral("Importen blev afbrudt."), kInfo, Buttons::OkOnly, Icon::None});
        return false;
    }
    // After a closing message: Cancel ends the caller's run, anything else lets it go on.
    bool offerCancel(Answer a) { return a == Answer::Cancel ? abort() : true; }

    // Rows of Indskud with Regi "Qvn" fill the Qvn stakes; the rest, a Null Regi included, fill
    // the Sektion stakes, and a later row of the same kind overwrites an earlier one. A table
    // without rows leaves the zeros or the empty club that ImportSetup starts with.
    void readSetup()
    {
        ImportSetup& l = state_.setup;
        dao::Recordset rs = db_.openRecordset(QStringLiteral("Select * From Indskud"), dao::RecordsetType::Snapshot);
        for (; !rs.eof(); rs.moveNext()) {
            const Variant regi = rs.value(QStringLiteral("Regi"));
            const bool qvn = regi.isText() && regi.rawText() == QLatin1String("Qvn");
            // Place 0 of the arrays stays 0, so the class number serves as the index: class 3 is
            // read from A_Klasse3 into place 3.
            for (int n = 1; n <= 6; ++n) {
                const auto stake = [&](const char* prefix) {
                    return CInt(NullToZero(rs.value(QString::fromLatin1(prefix) + QString::number(n))));
                };
                (qvn ? l.klasseAQvn : l.klasseASektion)[std::size_t(n)] = stake("A_Klasse");
                (qvn ? l.klasseBQvn : l.klasseBSektion)[std::size_t(n)] = stake("B_Klasse");
            }
        }
        rs = db_.openRecordset(QStringLiteral("Markering"), dao::RecordsetType::Snapshot);
        if (!rs.eof()) {
            const auto limit = [&](const char* field) { return CInt(NullToZero(rs.value(QString::fromLatin1(field)))); };
            l.sportQvn = limit("Sport_Qvn");
            l.sportQvnL = limit("Sport_Qvn_L");
            l.sportQvnM = limit("Sport_Qvn_M");
            l.sportSektion = limit("Sport_Sektion");
            l.sportPrivat = limit("Sport_Privat");
            l.maxDmMarathon = limit("Max_DM_marathon");
            l.maxDmLang = limit("Max_DM_lang");
            l.maxDmMellem = limit("Max_DM_mellem");
        }
        rs = db_.openRecordset(QStringLiteral("Generelt"), dao::RecordsetType::Snapshot);
        if (!rs.eof())
            l.club = CStr(NullToEmpty(rs.value(QStringLiteral("Forening"))));
    }

    // The commit at the end is the only one for the text as a whole. An early return or an
    // exception destroys `tx` uncommitted, and that rolls back what the earlier lines wrote.
    Stop readText(const QString& text)
    {
        dao::Transaction tx(db_);
        int number = 0;
        for (const QString& line : text::splitCrLf(text)) {
            ++number;
            try {
                // A blank line gets a null character and matches no type. Lines of other types are
                // passed over without a notice, but they still count in `number`.
                const QChar type = line.isEmpty() ? QChar() : line.at(0);
                if (type == u'0') {
                    const Stop stop = loftRecord(line);
                    if (stop != Stop::None)
                        return stop;
                } else if (type == u'1') {
                    pigeonRecord(line);
                } else if (type == u'2') {
                    loftGameRecord(line);
                }
            } catch (const RuntimeError& e) {
                // Keeps the error number and puts the line in front of the text, so that the
                // message from run() shows where the import failed.
                throw RuntimeError(e.number(), QStringLiteral("Linje %1: %2").arg(number).arg(e.text()));
            }
        }
        // A group is closed when the next one starts. The last group has no successor and is
        // closed here, before the commit, because the answer can update its entries.
        sportMarkQuestion();
        // The list is filled when a race is taken, so a text that brings nothing new leaves
        // BrugereMedlProg alone. The lookup avoids a second row for the same loft.
        if (!state_.importListe.isEmpty()) {
            const Variant loft = Variant::integer(state_.slagKodenr);
            dao::Recordset rs = db_.openRecordset(QStringLiteral("SELECT Slag FROM BrugereMedlProg WHERE Slag = ?"),
                                                  dao::RecordsetType::Snapshot, dao::dbReadOnly, {loft});
            if (rs.eof())
                db_.execute(QStringLiteral("INSERT INTO BrugereMedlProg (Slag) VALUES (?)"), dao::dbFailOnError, {loft});
        }
        tx.commit();
        return Stop::None;
    }

    // Position 1 is the type, 2-4 the loft number and the club starts at 5: "0012345" is loft 12
    // of club 345. The club is compared before the loft number is read, so a text from another
    // club ends as ClubMismatch even when its number field is unreadable.
    Stop loftRecord(const QString& line)
    {
        if (line.size() < 5)
            return Stop::MissingClub;
        if (Trim(line.mid(4)) != Trim(state_.setup.club))
            return Stop::ClubMismatch;
        // Set before the lookup, since stopMessage names this number when the loft is not found.
        state_.slagKodenr = loftNumber(line.mid(1, 3));
        dao::Recordset rs = db_.openRecordset(QStringLiteral("SELECT Navn FROM Slag WHERE Kodenr = ?"),
                                              dao::RecordsetType::Snapshot, dao::dbReadOnly,
                                              {Variant::integer(state_.slagKodenr)});
        if (rs.eof())
            return Stop::MissingLoft;
        state_.slagNavn = CStr(NullToEmpty(rs.value(0)));
        // Gathered at the "0" record, before the pigeons below it are booked. It therefore holds
        // races entered earlier, which are passed over, while entries booked from this text do not
        // block its later lines.
        state_.slagKapflyvninger = QStringLiteral(",");
        rs = db_.openRecordset(QStringLiteral("SELECT DISTINCT KapflyvningRef FROM Deltagere WHERE SlagRef = ?"),
                               dao::RecordsetType::Snapshot, dao::dbReadOnly, {Variant(state_.slagNavn)});
        for (; !rs.eof(); rs.moveNext())
            state_.slagKapflyvninger += CStr(rs.value(0)) + QLatin1Char(',');
        return Stop::None;
    }

    // Finds a race by its week and the first two characters of its colour code; the callers use
    // the first row. The LEFT JOIN keeps a race whose station is not in Stationer and gives it a
    // Null station name.
    dao::Recordset raceQuery(std::int16_t week, const QString& kk)
    {
        return db_.openRecordset(QStringLiteral("SELECT Kapflyvninger.*, Stationer.Navn AS Stationsnavn FROM Kapflyvninger "
                                                "LEFT JOIN Stationer ON Kapflyvninger.Station = Stationer.Stationsnr "
                                                "WHERE Uge = ? AND Left(Farvekode, 2) = ?"),
                                 dao::RecordsetType::Snapshot, dao::dbReadOnly, {Variant::integer(week), Variant(kk)});
    }

    // Adds a taken race to the summary, once.
    void listRace(std::int32_t key, std::int16_t week, const QString& kk, const Variant& station)
    {
        // Pigeon groups and loft games both come here. A race that has both, or a group that turns
        // up twice in the text, still gets one line in the summary.
        if (state_.importKapRefs.contains(keyMark(key)))
            return;
        state_.importKapRefs += QString::number(key) + QLatin1Char(',');
        state_.importListe += kCrLf + QStringLiteral("Uge %1, %2 ").arg(week).arg(kk) + CStr(NullToEmpty(station));
    }

    void pigeonRecord(const QString& line)
    {
        if (line.size() < 26) {
            notice(QStringLiteral("Ugyldig due-record i anmeldelsesfil."));
            return;
        }
        const std::int16_t week = weekOf(line.mid(1, 2));
        const QString kk = line.mid(3, 2);
        // The stored code starts out empty, so the first full record differs from it and starts a
        // group. The comparison is with the group before and not with the earlier ones: codes 88,
        // 90, 88 in one week start three groups.
        if (week != state_.gruppeUge || kk != state_.gruppeKK)
            startGroup(week, kk);
        // The key is 0 for a race that was not found or already had entries, so the remaining
        // pigeons of the group are passed over without another notice.
        if (state_.gruppeKapRef > 0)
            enterPigeon(PigeonRecord(line));
    }

    void startGroup(std::int16_t week, const QString& kk)
    {
        // Has to run before the group fields change, because it asks about the previous race with
        // that race's key, code, week and counts.
        sportMarkQuestion();
        // Stored even when the race is then refused. Otherwise each further pigeon of the group
        // would start it again and repeat the notice.
        state_.gruppeUge = week;
        state_.gruppeKK = kk;
        dao::Recordset race = raceQuery(week, kk);
        if (race.eof()) {
            state_.gruppeKapRef = 0;
            notice(QStringLiteral("Kapflyvning %1 er ikke oprettet i uge %2. Duer anmeldes ikke.").arg(kk).arg(week));
            return;
        }
        const std::int32_t key = CLng(race.value(QStringLiteral("RecordCounter")));
        if (state_.slagKapflyvninger.contains(keyMark(key))) {
            state_.gruppeKapRef = 0;
            return;
        }
        state_.gruppeKapRef = key;
        // The race is listed as soon as it is taken, before its pigeons are checked.
        listRace(key, week, kk, race.value(QStringLiteral("Stationsnavn")));
        members::startGroup(db_, state_, race);
    }

    // The questions come in a fixed order: inventory, other races, entry limit, marks. Passing the
    // pigeon over at one of them returns before bookEntry, and Cancel leaves by exception.
    void enterPigeon(const PigeonRecord& record)
    {
        const Variant ring(record.ring());
        const Variant race = Variant::longValue(state_.gruppeKapRef);
        dao::Recordset pigeon = db_.openRecordset(
            QStringLiteral("SELECT Aktiv, Køn FROM Duebestand WHERE SlagRef = ? AND [Ring nummer] = ?"),
            dao::RecordsetType::Snapshot, dao::dbReadOnly, {Variant(state_.slagNavn), ring});
        const bool found = !pigeon.eof();
        // inventoryQuestion has to give a question whenever `found` is false, because the sex is
        // read from the found row just below.
        if (const auto q = inventoryQuestion(state_, record, found, found ? pigeon.value(0) : Variant::null())) {
            ask(*q);
            return;
        }
        const Variant koen = pigeon.value(1);

        // Entries deleted at the other-races question come back when the pigeon is then passed
        // over: the deletions and the booking are one nested transaction.
        std::optional<dao::Transaction> pigeonTx;
        // For a race that is not official the second test is not evaluated, and pigeonTx stays
        // empty.
        if (isOfficialRace(state_.gruppeKK) && !otherOfficialRaces(ring, race, pigeonTx))
            return;
        ExistingEntry existing;
        dao::Recordset entry = db_.openRecordset(
            QStringLiteral("SELECT Sportsdue, R_spil, DueMarkering FROM Deltagere WHERE [Ring nummer] = ? AND KapflyvningREF = ?"),
            dao::RecordsetType::Snapshot, dao::dbReadOnly, {ring, race});
        if (!entry.eof()) {
            existing.exists = true;
            existing.sportsdue = entry.value(0);
            existing.rSpil = entry.value(1);
            existing.dueMarkering = entry.value(2);
        }
        // The pigeon is not entered whatever the answer. This return also drops the deletions held
        // in pigeonTx.
        if (const auto q = entryLimitQuestion(state_, record, existing)) {
            ask(*q);
            return;
        }
        const MarkDecision decision = decideMarks(state_, record, existing);
        // With an answer other than No the booking goes on with decision.marks, which leaves out
        // the refused marks.
        if (!decision.problems.isEmpty() && ask(problemsQuestion(state_, record, decision.problems)) == Answer::No)
            return;
        // Opened at the first booking and kept for the following ones. The Is Null condition lets
        // the dynaset serve for adding without fetching the entries of the races.
        if (!newEntries_.isOpen())
            newEntries_ = db_.openRecordset(QStringLiteral("SELECT * FROM Deltagere WHERE KapflyvningREF Is Null"));
        bookEntry(db_, newEntries_, state_, record, decision.marks, existing, koen);
        if (pigeonTx)
            pigeonTx->commit();
    }

    // Question 3: false when the user passes the pigeon over; Yes deletes the other entries
    // inside `pigeonTx`, begun here.
    bool otherOfficialRaces(const Variant& ring, const Variant& race, std::optional<dao::Transaction>& pigeonTx)
    {
        // The codes are compared as two-character text, so '88' up to but not including '97' means
        // 88 to 96, the span of isOfficialRace; the two must change together. The ring is looked
        // up across lofts, and the race being entered is left out.
        dao::Recordset rs = db_.openRecordset(
            QStringLiteral("SELECT Deltagere.KapflyvningREF FROM Deltagere INNER JOIN Kapflyvninger "
                           "ON Deltagere.KapflyvningREF = Kapflyvninger.RecordCounter "
                           "WHERE Deltagere.[Ring nummer] = ? AND Kapflyvninger.Uge = ? "
                           "AND Left(Kapflyvninger.Farvekode, 2) >= '88' AND Left(Kapflyvninger.Farvekode, 2) < '97' "
                           "AND Deltagere.KapflyvningREF <> ?"),
            dao::RecordsetType::Snapshot, dao::dbReadOnly, {ring, Variant::integer(state_.gruppeUge), race});
        QList<Variant> others;
        for (; !rs.eof(); rs.moveNext())
            others << rs.value(0);
        if (others.isEmpty())
            return true;
        if (ask(otherRacesQuestion(state_, ring.rawText())) == Answer::No)
            return false;
        // Begun after the answer and owned by enterPigeon, where it lives until the booking. If it
        // is destroyed uncommitted, the deleted entries come back.
        pigeonTx.emplace(db_);
        for (const Variant& other : others)
            db_.execute(QStringLiteral("DELETE FROM Deltagere WHERE [Ring nummer] = ? AND KapflyvningREF = ?"),
                        dao::dbFailOnError, {ring, other});
        return true;
    }

    void sportMarkQuestion()
    {
        const RaceGroup& g = state_.group;
        // There is something to ask when a race was taken, sport places are left and some entries
        // are unmarked.
        if (state_.gruppeKapRef <= 0 || g.antSport >= g.maxSport || g.antIkkeSport <= 0)
            return;
        const QString text = QStringLiteral("Der mangler sportsduemarkeringer for kapflyvning %1 i uge %2 for slag %3 (%4)")
                                 .arg(state_.gruppeKK)
                                 .arg(state_.gruppeUge)
                                 .arg(state_.slagKodenr)
                                 .arg(state_.slagNavn);
        const QString title = QStringLiteral("Sportsduer");
        // Marking the whole group must not pass the limit. With maxSport 5 and 3 marked, one
        // unmarked entry makes 4 and the automatic marking is offered; three unmarked make 6, and
        // the user is just told.
        if (g.antSport + g.antIkkeSport > g.maxSport) {
            ask(Message{text + QLatin1Char('.'), title, Buttons::OkCancel, Icon::Question});
            return;
        }
        if (ask(Message{text + QStringLiteral(". Ønskes disse sat automatisk?"), title,
                        Buttons::YesNoCancel, Icon::Question})
            == Answer::Yes)
            db_.execute(QStringLiteral("UPDATE Deltagere SET Sportsdue = 'X' WHERE KapflyvningREF = ? AND SlagRef = ?"),
                        dao::dbFailOnError, {Variant::longValue(state_.gruppeKapRef), Variant(state_.slagNavn)});
    }

    void loftGameRecord(const QString& line)
    {
        if (line.size() < 5) {
            notice(QStringLiteral("Ugyldig slagspil-record i anmeldelsesfil."));
            return;
        }
        const QString weekText = line.mid(1, 2);
        const QString kk = line.mid(3, 2);
        const std::int16_t week = weekOf(weekText);
        dao::Recordset race = raceQuery(week, kk);
        if (race.eof()) {
            notice(QStringLiteral("Kapflyvning %1 er ikke oprettet i uge %2. Slagspil anmeldes ikke.").arg(kk, weekText));
            return;
        }
        const std::int32_t key = CLng(race.value(QStringLiteral("RecordCounter")));
        // The same rule as for pigeons: a race the loft already had entries in is passed over
        // without a notice.
        if (state_.slagKapflyvninger.contains(keyMark(key)))
            return;
        const Variant game = race.value(QStringLiteral("Slagspil_S"));
        if (game.isNull() || !CBool(game)) {
            notice(QStringLiteral("Kapflyvning %1 i uge %2 har ikke slagspil. Slagspil anmeldes ikke.").arg(kk, weekText));
            return;
        }
        listRace(key, week, kk, race.value(QStringLiteral("Stationsnavn")));
        // SlagSpil has the loft's number in SlagRef, whereas Deltagere is searched by its name.
        // The insert and the update both take the race first and the loft second, so one parameter
        // list serves both.
        const dao::Parameters row{Variant::longValue(key), Variant::integer(state_.slagKodenr)};
        dao::Recordset rs = db_.openRecordset(QStringLiteral("SELECT KapRef FROM SlagSpil WHERE KapRef = ? AND SlagRef = ?"),
                                              dao::RecordsetType::Snapshot, dao::dbReadOnly, row);
        db_.execute(rs.eof() ? QStringLiteral("INSERT INTO SlagSpil (KapRef, SlagRef, Slagspil_S) VALUES (?, ?, True)")
                             : QStringLiteral("UPDATE SlagSpil SET Slagspil_S = True WHERE KapRef = ? AND SlagRef = ?"),
                    dao::dbFailOnError, row);
    }

    bool stopMessage(Stop stop)
    {
        QString text;
        switch (stop) {
        case Stop::MissingClub:
            text = QStringLiteral("Foreningsnr ikke angivet i anmeldelsesfil.");
            break;
        case Stop::ClubMismatch:
            text = QStringLiteral("Foreningsnr i anmeldelsesfil afviger fra database.");
            break;
        // MissingLoft ends here. None does not come this far, since run() tests for it.
        default:
            text = QStringLiteral("Slag %1 ikke fundet i databasen.").arg(state_.slagKodenr);
            break;
        }
        if (!batch_)
            text += QStringLiteral(" Import afbrudt.");
        return offerCancel(ui_.message(Message{text, kFejl, batch_ ? Buttons::OkCancel : Buttons::OkOnly, Icon::Exclamation}));
    }

    bool summary()
    {
        const Buttons buttons = batch_ ? Buttons::OkCancel : Buttons::OkOnly;
        // No race was taken. The text has been committed by now, so Cancel ends the caller's batch
        // but undoes nothing.
        if (state_.importListe.isEmpty())
            return offerCancel(ui_.message(
                Message{batch_ ? QStringLiteral("Der blev ikke fundet nye data for %1.").arg(state_.slagNavn)
                               : QStringLiteral("Der blev ikke fundet nye data."),
                        kInfo, buttons, Icon::Exclamation}));
        const QString heading = batch_ ? QStringLiteral("Importen er færdig for %1. ").arg(state_.slagNavn)
                                       : QStringLiteral("Importen er færdig. ");
        return offerCancel(ui_.message(Message{heading + QStringLiteral("Data importeret for følgende flyvninger:")
                                                   + state_.importListe,
                                               kInfo, buttons, Icon::Information}));
    }

    dao::Database& db_;
    Interaction& ui_;
    const bool batch_;
    // A reference to the caller's function, so the object must not outlive the call of
    // ImportAnmeldelser.
    const std::function<void(bool)>& setBusy_;
    bool busy_ = false;
    ImportState state_;
    dao::Recordset newEntries_; // the new entries are added through one dynaset
};

} // namespace

bool ImportAnmeldelser(dao::Database& db, Interaction& ui, const QString& anmeldelse, bool batch,
                       const std::function<void(bool)>& setBusy)
{
    return EntryImport(db, ui, batch, setBusy).run(anmeldelse);
}

} // namespace pv::members
