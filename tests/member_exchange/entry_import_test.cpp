/*
 * Checks the import of entry files: fixed-position records for lofts, pigeons and loft games, read
 * into the club database. Most tests build a small club, queue the answers to the expected
 * messages, run the import and compare the messages and the stored rows. The answers are used in
 * the order queued, so a test must give one for each message, the closing notice included. Two
 * tests go below the import and call startGroup and decideMarks on an ImportState filled by hand.
 * A recurring rule is that a Cancel during reading undoes everything, while one at the batch
 * summary keeps the import.
 */
#include "member_exchange/entry_import.h"

#include "member_exchange/entry_checks.h"
#include "platform/dao/transaction.h"
#include "tests/member_exchange/member_fixture.h"

#include <QRandomGenerator>

namespace pv::members {
namespace {

// Lines end in CR LF. A lone LF does not end a record, as one of the cases below shows.
const QString kCrLf = QStringLiteral("\r\n");
// Loft 7's pigeon 012-24-0815 for race 91 of week 7: sport, Sektion A class 1, P, club "KLUB", marked.
const QString kHeader = QStringLiteral("0  7123");
// By position: 1 the record type, 2-3 the week (07), 4-5 the race (91), 6-16 the ring, 17 sport,
// 18-21 the four classes, 22-25 P, E, Z and R, 26-35 the club padded with blanks, 36 the marking.
// In the header, 2-4 is the loft and the club number follows from 5.
const QString kPigeon = QStringLiteral("10791012-24-0815X1   X   KLUB      X");

// The column order here is the order of the values in the expected row, which the fixture joins
// with "|"; change both together.
const char* kEntrySql = "SELECT [Ring nummer], KapflyvningREF, Uge, SlagRef, Lnr, Køn, Døgn, [Ur nr], RgnKilde, "
                        "RgnManÆndret, Sportsdue, [Sektion A], [Sektion B], [Gruppe A], [Gruppe B], Pulje, Elite, "
                        "Z_spil, R_spil, DueMarkering, Forening FROM Deltagere ORDER BY KapflyvningREF, [Ring nummer]";

// What one message showed, without the answer given. The default button is compared too; it starts
// at 1 so that only expectations with another button have to name it.
struct Box {
    QString text;
    QString title;
    Icon icon;
    Buttons buttons;
    int defaultButton = 1;
    bool operator==(const Box&) const = default;
};

// GoogleTest finds this through the namespace of Box and prints readable fields instead of raw
// bytes when a comparison fails.
void PrintTo(const Box& b, std::ostream* os)
{
    *os << '{' << b.text.toStdString() << " | " << b.title.toStdString() << " | icon " << int(b.icon) << " | buttons "
        << int(b.buttons) << " | default " << b.defaultButton << '}';
}

// The notice that follows a Cancel. It is a message of its own and so uses up one more answer, the
// Ok queued after each Cancel.
const Box kAborted{QStringLiteral("Importen blev afbrudt."), QStringLiteral("Info"), Icon::None, Buttons::OkOnly};
// The default arguments fit the messages after which reading can go on: OK passes the record over,
// Cancel ends the import. Messages that end a single import pass OkOnly and an exclamation icon.
Box fejl(const QString& text, Buttons b = Buttons::OkCancel, Icon icon = Icon::Information)
{
    return Box{text, QStringLiteral("Fejl"), icon, b};
}
Box info(const QString& text, Buttons b = Buttons::OkOnly, Icon icon = Icon::Information)
{
    return Box{text, QStringLiteral("Info"), icon, b};
}
const Box kNothing = info(QStringLiteral("Der blev ikke fundet nye data."), Buttons::OkOnly, Icon::Exclamation);
const Box kDone = info(QStringLiteral("Importen er færdig. Data importeret for følgende flyvninger:\r\nUge 7, 91 Hamburg"));

// The club of the named case: loft 7 "Hansen" with pigeon 012-24-0815, race 91 of week 7 from
// Hamburg (L, P offered, two sport pigeons, one marking), class 1 of the federation's A stakes.
class EntryImport : public ::testing::Test {
protected:
    // The race is stored as 9101 and found by the 91 of the records. Entries refer to it by the
    // key returned here, which is why expectations insert race91 and not the number.
    EntryImport()
    {
        m.addLoft(7, QStringLiteral("Hansen"));
        m.addLoft(8, QStringLiteral("Jensen"));
        m.addPigeon(QStringLiteral("012-24-0815"), QStringLiteral("Hansen"));
        m.addStation(QStringLiteral("101"), QStringLiteral("Hamburg"));
        race91 = m.addRace(7, QStringLiteral("9101"), QStringLiteral("101"),
                           {{"LMU", Variant("L")}, {"Kl_P", Variant(true)}, {"MaxAntSport", Variant::integer(2)},
                            {"MaxAntMark", Variant::integer(1)}});
        // The rows already there are removed first, so that class 1 is the only A stake set. The
        // case with class 3 relies on its having none.
        m.club.exec(QStringLiteral("DELETE FROM Indskud"));
        m.club.exec(QStringLiteral("INSERT INTO Indskud (Regi, A_Klasse1) VALUES ('Qvn', 10)"));
        m.club.exec(QStringLiteral("INSERT INTO Indskud (Regi) VALUES ('Sektion')"));
    }

    // The busy calls are cleared for each run, so a test sees those of its last import only.
    // Messages in ui are not cleared here; a test that imports twice calls ui.clear() between the
    // runs.
    bool import(const QString& text, bool batch = false)
    {
        busy.clear();
        return ImportAnmeldelser(m.club.db, ui, text, batch, [this](bool on) { busy << on; });
    }
    QList<Box> boxes() const
    {
        QList<Box> out;
        for (const auto& c : ui.calls())
            out << Box{c.text, c.title, c.icon, c.buttons, c.defaultButton};
        return out;
    }
    // Queues one answer for each message, in the order the messages are expected.
    void answer(std::initializer_list<Answer> answers)
    {
        for (Answer a : answers)
            ui.setNextAnswer(a);
    }

    test::MemberClub m;
    test::ScriptedInteraction ui;
    // Each switch of the busy state, in order. A run must give true and then false, also when it
    // ends in an error or a Cancel.
    QList<bool> busy;
    int race91 = 0;
};

TEST_F(EntryImport, BooksTheNamedEntryAndRegistersTheLoft)
{
    answer({Answer::Ok});
    EXPECT_TRUE(import(kHeader + kCrLf + kPigeon));
    EXPECT_EQ(boxes(), QList<Box>{kDone});
    // Some values are derived from the record: the serial 0815 is stored as the number 815, the
    // club loses its padding, the class mark becomes 1, and marks left blank are stored as NULL.
    EXPECT_EQ(m.rows(QString::fromUtf8(kEntrySql)),
              QStringList{QStringLiteral("012-24-0815|%1|7|Hansen|815|U|1|01|M|False|X|1|NULL|NULL|NULL|X|NULL|NULL|NULL|X|KLUB")
                              .arg(race91)});
    // The loft is noted by its number, whereas the entry itself refers to it by name.
    EXPECT_EQ(m.rows(QStringLiteral("SELECT Slag FROM BrugereMedlProg")), QStringList{"7"});
    EXPECT_EQ(busy, (QList<bool>{true, false}));
}

// Every message of the reading, with its answers, the result and whether the text stayed.
TEST_F(EntryImport, MessagesAnswersAndResults)
{
    // Record strings padded to 26 characters below are the shortest pigeon records accepted: all
    // of the marks, but no club name or marking flag.
    const QString head = kHeader + kCrLf;
    const QString done7 = QStringLiteral("Importen er færdig for Hansen. Data importeret for følgende flyvninger:\r\nUge 7, 91 Hamburg");
    // The result is false just where a Cancel is among the answers. A single import that stops on
    // an error still returns true, though it keeps nothing, not even a loft booked earlier in the
    // text. In a batch the same errors drop "Import afbrudt." and offer Cancel. The LF case fails
    // on the club because all that follows position 4, the pigeon record too, is read as the club
    // number. The number errors name position and line: "0 a7123" has " a7" at 2-4, which is no
    // number.
    const struct Case {
        const char* name;
        QString text;
        bool batch;
        QList<Answer> answers;
        QList<Box> boxes;
        bool result;
        bool kept; // the entry of kPigeon is booked
    } cases[] = {
        {"record 0 of 4 characters", QStringLiteral("0123"), false, {Answer::Ok},
         {fejl(QStringLiteral("Foreningsnr ikke angivet i anmeldelsesfil. Import afbrudt."), Buttons::OkOnly, Icon::Exclamation)}, true, false},
        {"record 0 of 4 characters, batch, Cancel", QStringLiteral("0123"), true, {Answer::Cancel, Answer::Ok},
         {fejl(QStringLiteral("Foreningsnr ikke angivet i anmeldelsesfil."), Buttons::OkCancel, Icon::Exclamation), kAborted}, false, false},
        {"other club, the rest not read", QStringLiteral("0  7 12") + kCrLf + kPigeon, false, {Answer::Ok},
         {fejl(QStringLiteral("Foreningsnr i anmeldelsesfil afviger fra database. Import afbrudt."), Buttons::OkOnly, Icon::Exclamation)}, true, false},
        {"other club, batch, OK", QStringLiteral("0  7 12"), true, {Answer::Ok},
         {fejl(QStringLiteral("Foreningsnr i anmeldelsesfil afviger fra database."), Buttons::OkCancel, Icon::Exclamation)}, true, false},
        {"lines split by LF only are one line", QStringLiteral("0  7123\n") + kPigeon, false, {Answer::Ok},
         {fejl(QStringLiteral("Foreningsnr i anmeldelsesfil afviger fra database. Import afbrudt."), Buttons::OkOnly, Icon::Exclamation)}, true, false},
        {"loft missing, after a booked loft", head + kPigeon + kCrLf + QStringLiteral("0  9123"), false, {Answer::Ok},
         {fejl(QStringLiteral("Slag 9 ikke fundet i databasen. Import afbrudt."), Buttons::OkOnly, Icon::Exclamation)}, true, false},
        {"loft missing, batch, Cancel", QStringLiteral("0009 123 "), true, {Answer::Cancel, Answer::Ok},
         {fejl(QStringLiteral("Slag 9 ikke fundet i databasen."), Buttons::OkCancel, Icon::Exclamation), kAborted}, false, false},
        {"club with blanks around it, empty lines and other types passed over",
         QStringLiteral("0  7 123 \r\n\r\nX\r\n") + kPigeon + kCrLf, false, {Answer::Ok}, {kDone}, true, true},
        {"short pigeon record, OK goes on", head + QStringLiteral("1079") + kCrLf + kPigeon, false, {Answer::Ok, Answer::Ok},
         {fejl(QStringLiteral("Ugyldig due-record i anmeldelsesfil.")), kDone}, true, true},
        {"short pigeon record, Cancel", head + kPigeon + kCrLf + QStringLiteral("1079"), false, {Answer::Cancel, Answer::Ok},
         {fejl(QStringLiteral("Ugyldig due-record i anmeldelsesfil.")), kAborted}, false, false},
        {"race missing: one notice for the group", head + QStringLiteral("10792012-24-0815X").leftJustified(26) + kCrLf
                                                       + QStringLiteral("10792012-24-0815").leftJustified(26),
         false, {Answer::Ok, Answer::Ok},
         {fejl(QStringLiteral("Kapflyvning 92 er ikke oprettet i uge 7. Duer anmeldes ikke.")), kNothing}, true, false},
        {"short loft-game record", head + QStringLiteral("2079"), false, {Answer::Ok, Answer::Ok},
         {fejl(QStringLiteral("Ugyldig slagspil-record i anmeldelsesfil.")), kNothing}, true, false},
        {"loft game of a missing race: week as written", head + QStringLiteral("20792"), false, {Answer::Ok, Answer::Ok},
         {fejl(QStringLiteral("Kapflyvning 92 er ikke oprettet i uge 07. Slagspil anmeldes ikke.")), kNothing}, true, false},
        {"race without loft game", head + QStringLiteral("20791"), false, {Answer::Ok, Answer::Ok},
         {fejl(QStringLiteral("Kapflyvning 91 i uge 07 har ikke slagspil. Slagspil anmeldes ikke.")), kNothing}, true, false},
        {"pigeon not in the loft: the race is still listed", head + QStringLiteral("10791012-24-9999").leftJustified(26), false,
         {Answer::Ok, Answer::Ok},
         {fejl(QStringLiteral("Due 012-24-9999 er ikke oprettet for slag 7. Due anmeldes ikke.")), kDone}, true, false},
        {"pigeon not active", head + QStringLiteral("10791012-24-0816").leftJustified(26), false, {Answer::Ok, Answer::Ok},
         {fejl(QStringLiteral("Due 012-24-0816 er ikke aktiv. Due anmeldes ikke.")), kDone}, true, false},
        {"ring quoted as SQL matches nothing", head + QStringLiteral("10791'Or''='    ").leftJustified(26), false,
         {Answer::Ok, Answer::Ok},
         {fejl(QStringLiteral("Due 'Or''='     er ikke oprettet for slag 7. Due anmeldes ikke.")), kDone}, true, false},
        {"class 3 without a stake: Yes enters the pigeon", head + QStringLiteral("10791012-24-0815 3").leftJustified(26), false,
         {Answer::Yes, Answer::No, Answer::Ok},
         {Box{QStringLiteral("Følgende fejl er identificeret for anmeldelse af 012-24-0815 til kapflyvning 91 i uge 7:\r\n"
                             "\r\nA-klassespil 3 i sektion ikke defineret.\r\n\r\nØnskes duen anmeldt?"),
              QStringLiteral("Fejl"), Icon::Question, Buttons::YesNoCancel},
          Box{QStringLiteral("Der mangler sportsduemarkeringer for kapflyvning 91 i uge 7 for slag 7 (Hansen). "
                             "Ønskes disse sat automatisk?"),
              QStringLiteral("Sportsduer"), Icon::Question, Buttons::YesNoCancel},
          kDone}, true, true},
        {"run-time error: line and field", QStringLiteral("0 a7123"), false, {Answer::Ok},
         {fejl(QStringLiteral("Linje 1: slagnummeret (pos. 2-4) er ikke et tal."), Buttons::OkOnly, Icon::Exclamation)}, true, false},
        {"run-time error after a booking, batch, Cancel", head + kPigeon + kCrLf + QStringLiteral("0 7x123"), true,
         {Answer::Cancel, Answer::Ok},
         {fejl(QStringLiteral("Linje 3: slagnummeret (pos. 2-4) er ikke et tal."), Buttons::OkCancel, Icon::Exclamation), kAborted},
         false, false},
        {"serial that is no number", head + QStringLiteral("10791012-24-08x5").leftJustified(26), false, {Answer::Ok},
         {fejl(QStringLiteral("Linje 2: ringens løbenummer (pos. 13-16) er ikke et tal."), Buttons::OkOnly, Icon::Exclamation)},
         true, false},
        {"batch summary, OK", head + kPigeon, true, {Answer::Ok}, {info(done7, Buttons::OkCancel)}, true, true},
        {"batch summary, Cancel keeps the import", head + kPigeon, true, {Answer::Cancel, Answer::Ok},
         {info(done7, Buttons::OkCancel), kAborted}, false, true},
        {"empty text", QString(), false, {Answer::Ok}, {kNothing}, true, false},
        {"empty text, batch", QString(), true, {Answer::Ok},
         {info(QStringLiteral("Der blev ikke fundet nye data for ."), Buttons::OkCancel, Icon::Exclamation)}, true, false},
    };
    // This pigeon must exist in the loft, or the case with the bad serial would end in "not found"
    // before the serial is read as a number.
    m.addPigeon(QStringLiteral("012-24-08x5"), QStringLiteral("Hansen"));
    // The lower-case x does not count as active; the case "pigeon not active" depends on it.
    m.addPigeon(QStringLiteral("012-24-0816"), QStringLiteral("Hansen"), Variant("x"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A loft that already has entries in a race is passed over, so entries left by one case
        // would change the messages of the next.
        m.club.exec(QStringLiteral("DELETE FROM Deltagere"));
        m.club.exec(QStringLiteral("DELETE FROM BrugereMedlProg"));
        ui.clear();
        for (Answer a : c.answers)
            ui.setNextAnswer(a);
        EXPECT_EQ(import(c.text, c.batch), c.result);
        EXPECT_EQ(boxes(), c.boxes);
        EXPECT_EQ(busy, (QList<bool>{true, false}));
        // The pigeon of kPigeon is the only one that a case can book, so one row or none tells
        // whether the import stayed.
        EXPECT_EQ(m.rows(QStringLiteral("SELECT [Ring nummer] FROM Deltagere")),
                  c.kept ? QStringList{QStringLiteral("012-24-0815")} : QStringList{})
            << "entries";
    }
}

// The pigeon is entered in race 91 of week 7 under loft 8 and read for race 92 of the same week.
class OtherRaces : public EntryImport {
protected:
    // The other entry stands under loft 8, so loft 7 has no entries of its own and its group is
    // read instead of passed over.
    OtherRaces()
    {
        race92 = m.addRace(7, QStringLiteral("92"), QStringLiteral("101"), {{"LMU", Variant("L")}});
        m.addEntry(QStringLiteral("012-24-0815"), race91, QStringLiteral("Jensen"));
    }
    // The record ends after the blank marks at position 26, so the question about other races is
    // the only one before the closing notice.
    const QString text = kHeader + kCrLf + QStringLiteral("10792012-24-0815").leftJustified(26);
    QStringList entries() { return m.rows(QStringLiteral("SELECT KapflyvningREF, SlagRef FROM Deltagere ORDER BY KapflyvningREF")); }
    int race92 = 0;
};

TEST_F(OtherRaces, YesDeletesTheOtherEntryAndBooks)
{
    answer({Answer::Yes, Answer::Ok});
    EXPECT_TRUE(import(text));
    // The second button, No, is the default here, unlike in the other messages compared, since Yes
    // deletes stored entries.
    EXPECT_EQ(boxes().value(0),
              (Box{QStringLiteral("Due 012-24-0815 er allerede tilmeldt andre kapflyvninger end 92 i uge 7. Ønskes disse tilmeldinger slettet?"),
                   QStringLiteral("Fejl"), Icon::Question, Buttons::YesNoCancel, 2}));
    // The entry has moved: the one in race 91 is gone, and the new one stands under the loft named
    // in the header.
    EXPECT_EQ(entries(), QStringList{QStringLiteral("%1|Hansen").arg(race92)});
}

TEST_F(OtherRaces, PassedOverAfterYesOrAnsweredNoKeepsTheOtherEntry)
{
    // No at the question; then Yes with the race full, OK at the entry limit.
    answer({Answer::No, Answer::Ok});
    // The No books nothing, so loft 7 still has no entry in race 92 and the second import below
    // asks again.
    EXPECT_TRUE(import(text));
    EXPECT_EQ(entries(), QStringList{QStringLiteral("%1|Jensen").arg(race91)});

    // Zero is a real limit that admits no pigeon; it does not mean "no limit".
    m.club.exec(QStringLiteral("UPDATE Kapflyvninger SET MaxAntDuer = 0 WHERE RecordCounter = ?"), {Variant::longValue(race92)});
    ui.clear();
    answer({Answer::Yes, Answer::Ok, Answer::Ok});
    EXPECT_TRUE(import(text));
    EXPECT_EQ(boxes().value(1).text,
              QStringLiteral("Der kan kun tilmeldes 0 duer på kapflyvning 92 i uge 7. Due 012-24-0815 kan ikke tilmeldes."));
    // The Yes alone must not delete anything. The other entries may go only once the pigeon has
    // passed the entry limit, or it would end up in no race at all.
    EXPECT_EQ(entries(), QStringList{QStringLiteral("%1|Jensen").arg(race91)});
}

TEST_F(EntryImport, SportMarksMissingAtTheEndOfAGroup)
{
    for (const char* ring : {"012-24-0001", "012-24-0002", "012-24-0003"})
        m.addPigeon(QString::fromLatin1(ring), QStringLiteral("Hansen"));
    // Only week, race and ring are filled in; the blank at position 17 leaves the sport mark
    // unset.
    const auto unmarked = [](const char* ring) { return (QStringLiteral("10791") + QString::fromLatin1(ring)).leftJustified(26); };
    const QString three = kHeader + kCrLf + unmarked("012-24-0001") + kCrLf + unmarked("012-24-0002") + kCrLf + unmarked("012-24-0003");
    const QString text = QStringLiteral("Der mangler sportsduemarkeringer for kapflyvning 91 i uge 7 for slag 7 (Hansen).");

    answer({Answer::Ok, Answer::Ok});
    EXPECT_TRUE(import(three));
    // Three unmarked pigeons do not fit the two sport places, so the import cannot choose for the
    // loft: it only tells of the missing marks and offers no Yes.
    EXPECT_EQ(boxes().value(0), (Box{text, QStringLiteral("Sportsduer"), Icon::Question, Buttons::OkCancel}));

    // Two unmarked fit the two places: Yes marks every entry of the loft in the race.
    m.club.exec(QStringLiteral("DELETE FROM Deltagere"));
    ui.clear();
    answer({Answer::Yes, Answer::Ok});
    EXPECT_TRUE(import(kHeader + kCrLf + unmarked("012-24-0001") + kCrLf + unmarked("012-24-0002")));
    EXPECT_EQ(boxes().value(0),
              (Box{QStringLiteral("Der mangler sportsduemarkeringer for kapflyvning 91 i uge 7 for slag 7 (Hansen). "
                                  "Ønskes disse sat automatisk?"),
                   QStringLiteral("Sportsduer"), Icon::Question, Buttons::YesNoCancel}));
    EXPECT_EQ(m.rows(QStringLiteral("SELECT Sportsdue FROM Deltagere")), (QStringList{"X", "X"}));

    // No sport places: no question.
    m.club.exec(QStringLiteral("DELETE FROM Deltagere"));
    // With the limit at zero no mark can be missing, so the same three records now end in the
    // closing notice alone.
    m.club.exec(QStringLiteral("UPDATE Kapflyvninger SET MaxAntSport = 0"));
    ui.clear();
    answer({Answer::Ok});
    EXPECT_TRUE(import(three));
    EXPECT_EQ(boxes(), QList<Box>{kDone});
}

// A text that asks at every kind of question; Cancel at each in turn leaves the database as it was.
TEST_F(EntryImport, CancelAtAnyQuestionRestoresEverything)
{
    // This race offers the loft game, so the "20792" record is booked without a question and gives
    // a Cancel something more to undo.
    const int race92 = m.addRace(7, QStringLiteral("92"), QStringLiteral("101"), {{"Slagspil_S", Variant(true)}});
    // NULL in this column makes the pigeon inactive, like the lower-case x used elsewhere.
    m.addPigeon(QStringLiteral("012-24-0001"), QStringLiteral("Hansen"), Variant::null());
    m.addPigeon(QStringLiteral("012-24-0002"), QStringLiteral("Hansen"));
    // Both pigeons are already in race 92, so reading them for race 91 raises the question about
    // other races twice.
    m.addEntry(QStringLiteral("012-24-0002"), race92, QStringLiteral("Jensen"));
    m.addEntry(QStringLiteral("012-24-0815"), race92, QStringLiteral("Jensen"));
    // The nine messages in order: other race for 0815, short record, not in the loft, not active,
    // other race for 0002, its class 7, the missing sport mark, race 93 missing, and the closing
    // notice. The sport question comes before the one on race 93 because the change of race ends
    // the group of race 91.
    const QString text = kHeader + kCrLf + QStringLiteral("20792") + kCrLf + kPigeon + kCrLf
                         + QStringLiteral("1079").leftJustified(10) + kCrLf                       // short record
                         + QStringLiteral("10791012-24-9999").leftJustified(26) + kCrLf           // not in the loft
                         + QStringLiteral("10791012-24-0001").leftJustified(26) + kCrLf           // not active
                         + QStringLiteral("10791012-24-0002 7").leftJustified(26) + kCrLf         // other race, class 7
                         + QStringLiteral("10793012-24-0002").leftJustified(26);                  // race missing
    // Taken after the last change to the set-up, as the state that every cancelled run must give
    // back.
    const QStringList before = m.snapshot();
    // Answered through: Yes deletes the other entries, Yes enters despite the class, Yes sets the
    // missing sport mark.
    const QList<Answer> through = {Answer::Yes, Answer::Ok,  Answer::Ok,  Answer::Ok, Answer::Yes,
                                   Answer::Yes, Answer::Yes, Answer::Ok,  Answer::Ok};
    {
        // The import runs inside this transaction, so its own commit is not final, and leaving the
        // block gives the cancel runs below their starting point again.
        dao::Transaction outer(m.club.db); // undone after the look
        for (Answer a : through)
            ui.setNextAnswer(a);
        ASSERT_TRUE(import(text));
        // As many messages as answers means that answer k belongs to message k, which the loop
        // below builds on.
        ASSERT_EQ(ui.calls().size(), through.size());
        // The sport mark of 0002 was set by the Yes at the end of the group. Its class 7 was
        // refused and is stored as NULL, although the pigeon was entered.
        EXPECT_EQ(m.rows(QStringLiteral("SELECT [Ring nummer], KapflyvningREF, Sportsdue, [Sektion A] FROM Deltagere ORDER BY [Ring nummer]")),
                  (QStringList{QStringLiteral("012-24-0002|%1|X|NULL").arg(race91), QStringLiteral("012-24-0815|%1|X|1").arg(race91)}));
        EXPECT_EQ(m.rows(QStringLiteral("SELECT KapRef, SlagRef, Slagspil_S FROM Slagspil")),
                  QStringList{QStringLiteral("%1|7|True").arg(race92)});
        // The races are listed in the order the text reaches them: 92 comes first through its
        // loft-game record.
        EXPECT_EQ(ui.calls().last().text,
                  QStringLiteral("Importen er færdig. Data importeret for følgende flyvninger:\r\nUge 7, 92 Hamburg\r\nUge 7, 91 Hamburg"));
    }
    // Asserted before the loop, since its comparisons mean nothing unless the first run has been
    // undone completely.
    ASSERT_EQ(m.snapshot(), before);
    // The last message is left out: the closing notice of a single import has only OK, so there is
    // no Cancel to press. That leaves eight runs.
    for (int k = 0; k + 1 < through.size(); ++k) {
        SCOPED_TRACE(ui.calls().value(k).text.toStdString());
        ui.clear();
        // The earlier questions are answered as in the full run, so the changes made up to
        // question k are really pending when the Cancel comes.
        for (int i = 0; i < k; ++i)
            ui.setNextAnswer(through[i]);
        answer({Answer::Cancel, Answer::Ok});
        EXPECT_FALSE(import(text));
        EXPECT_EQ(boxes().last(), kAborted);
        EXPECT_EQ(busy, (QList<bool>{true, false}));
        EXPECT_EQ(m.snapshot(), before);
    }
}

TEST_F(EntryImport, LoftNameWithQuotesIsReadLikeAnyOther)
{
    // The doubled quote is SQL escaping: the stored name is Han"s'en, with both kinds of quote, so
    // either kind would break a statement that had the name pasted into it.
    m.club.exec(QStringLiteral("UPDATE Slag SET Navn = 'Han\"s''en' WHERE Kodenr = 7"));
    // Pigeons refer to their loft by name, so both tables must change together, or the pigeon
    // would no longer be found in the loft.
    m.club.exec(QStringLiteral("UPDATE Duebestand SET SlagRef = 'Han\"s''en'"));
    answer({Answer::Ok});
    EXPECT_TRUE(import(kHeader + kCrLf + kPigeon));
    EXPECT_EQ(m.rows(QStringLiteral("SELECT SlagRef FROM Deltagere")), QStringList{QStringLiteral("Han\"s'en")});
    // The loft now has entries in the race: a second import passes it over.
    ui.clear();
    answer({Answer::Ok});
    EXPECT_TRUE(import(kHeader + kCrLf + kPigeon));
    EXPECT_EQ(boxes(), QList<Box>{kNothing});
}

// The limits of a group by colour code and LMU, as the group start reads them.
TEST_F(EntryImport, GroupStartTakesTheLimitsByColourCodeAndLmu)
{
    // Each limit has its own number from 1 to 8, so the result tells which one was picked. The
    // same numbers are put into the state's setup below.
    m.club.exec(QStringLiteral("UPDATE Markering SET Sport_Qvn = 1, Sport_Qvn_L = 2, Sport_Qvn_M = 3, Sport_Sektion = 4, "
                               "Sport_Privat = 5, Max_DM_marathon = 6, Max_DM_lang = 7, Max_DM_mellem = 8"));
    // The first letter code picks the limit: 91 with O gives sport 1 and DM 6, 88 with l gives 2
    // and 7, so lower case counts here. Codes 95 and 96 take Sport_Sektion, and 87 takes
    // Sport_Privat. A value set on the race itself goes first, as with the sport limit 9 for 97
    // and the DM limit 2 for 96.
    const struct {
        const char* kk;
        Variant lmu, maxAntSport, maxAntDM;
        int maxSport;
        // Empty means that there is no DM limit, which is not the same as a limit of 0.
        std::optional<int> maxDM;
    } cases[] = {
        {"91", Variant("O"), Variant::null(), Variant::null(), 1, 6},
        {"88", Variant("l"), Variant::null(), Variant::null(), 2, 7},
        {"94", Variant("M"), Variant::null(), Variant::null(), 3, 8},
        {"91", Variant("U"), Variant::null(), Variant::null(), 1, std::nullopt},
        {"91", Variant::null(), Variant::null(), Variant::null(), 1, std::nullopt},
        {"95", Variant("L"), Variant::null(), Variant::null(), 4, std::nullopt},
        {"96", Variant("O"), Variant::null(), Variant::integer(2), 4, 2},
        {"87", Variant("L"), Variant::null(), Variant::null(), 5, std::nullopt},
        {"97", Variant("L"), Variant::integer(9), Variant::null(), 9, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kk);
        // The code 91 occurs three times in this week, so the race is opened by its key below, not
        // by its number.
        const int key = m.addRace(20, QString::fromLatin1(c.kk) + QStringLiteral("01"), QStringLiteral("101"),
                                  {{"LMU", c.lmu}, {"MaxAntSport", c.maxAntSport}, {"MaxAntDM", c.maxAntDM}});
        ImportState s;
        s.setup.sportQvn = 1, s.setup.sportQvnL = 2, s.setup.sportQvnM = 3, s.setup.sportSektion = 4, s.setup.sportPrivat = 5;
        s.setup.maxDmMarathon = 6, s.setup.maxDmLang = 7, s.setup.maxDmMellem = 8;
        s.gruppeKK = QString::fromLatin1(c.kk);
        s.gruppeKapRef = key;
        dao::Recordset race = m.club.db.openRecordset(QStringLiteral("SELECT * FROM Kapflyvninger WHERE RecordCounter = %1").arg(key));
        // Works on the state and the open race record and leaves the limits in s.group; no entry
        // text is needed.
        startGroup(m.club.db, s, race);
        EXPECT_EQ(s.group.maxSport, c.maxSport);
        EXPECT_EQ(s.group.maxDM, c.maxDM);
    }
}

// The ten marks of one record against the group's limits and stakes, with the problems in order.
TEST(EntryMarks, ClassRulesLimitsAndProblemsInOrder)
{
    // The base for all cases. The index of a stake is the class number: class 1 is offered for A
    // and class 2 for B with code 91, and class 3 for A only where the Sektion stakes apply. The
    // counts used so far are left as they start, below the limits of 1.
    ImportState s;
    s.gruppeKK = QStringLiteral("91");
    s.setup.klasseAQvn[1] = 10;
    s.setup.klasseBQvn[2] = 10;
    s.setup.klasseASektion[3] = 10;
    s.group.lmu = Variant("O");
    s.group.maxSport = 1;
    s.group.maxMark = 1;
    s.group.maxDM = 1;
    s.group.pOffered = true;
    // The fixed part is 16 characters long, so the first character of marks stands at position 17.
    const auto record = [](const QString& marks) { return PigeonRecord(QStringLiteral("10791012-24-0815") + marks); };
    // Positions 17 to 36: sport, the four classes, P, E, Z, R, the club and the marking flag.
    const QString club = QStringLiteral("          ");
    // The problems follow the positions in the record. In "limits reached" sport (17), E (23), Z
    // (24), R as DM (25) and the marking (36) each fail in turn, while P is offered and stays. A
    // refused mark is dropped, and the others are still decided. For the group classes a
    // lower-case l does not pass as an L race, unlike in the choice of limits.
    const struct {
        const char* name;
        QString marks;
        // Left empty where the base state serves as it is.
        std::function<void(ImportState&, ExistingEntry&)> change;
        Marks expected;
        QStringList problems;
    } cases[] = {
        {"everything allowed", "X12 2X   " + club + "X", {}, Marks{true, 1, 2, 0, 2, true, false, false, false, true}, {}},
        {"invalid class characters", " 07A#    " + club + " ", {},
         Marks{},
         {"Ugyldigt A-klassespil i sektion.", "Ugyldigt B-klassespil i sektion.", "Ugyldigt A-klassespil i gruppe.",
          "Ugyldigt B-klassespil i gruppe."}},
        {"group classes only for L and O races", " 1111    " + club + " ",
         [](ImportState& st, ExistingEntry&) { st.group.lmu = Variant("l"); },
         Marks{false, 1, 0, 0, 0}, {"B-klassespil 1 i sektion ikke defineret.", "Gruppespil kun relevant for L-flyvninger.",
                                    "Gruppespil kun relevant for L-flyvninger."}},
        {"section stakes outside 88 to 94", " 33      " + club + " ",
         [](ImportState& st, ExistingEntry&) { st.gruppeKK = QStringLiteral("95"); },
         Marks{false, 3}, {"B-klassespil 3 i sektion ikke defineret."}},
        {"limits reached", "X    XXXX" + club + "X",
         [](ImportState& st, ExistingEntry&) { st.group.antSport = 1, st.group.antDM = 1, st.group.antMark = 1; },
         Marks{false, 0, 0, 0, 0, true},
         {"Antal sportsduer overskredet. Sportsduemarkering ikke sat.", "E-spil er ikke defineret.", "Z-spil er ikke defineret.",
          "Antal DM-duer overskredet. DM-markering ikke sat.", "Antal duemarkeringer overskredet. Duemarkering ikke sat."}},
        {"the existing entry keeps its marks", "X       X" + club + "X",
         [](ImportState& st, ExistingEntry& e) {
             // The limits are full, yet nothing is refused: the entry already holds these marks,
             // so keeping them takes no new place.
             st.group.antSport = 1, st.group.antDM = 1, st.group.antMark = 1;
             e = ExistingEntry{true, Variant("S"), Variant("X"), Variant("X")};
         },
         Marks{true, 0, 0, 0, 0, false, false, false, true, true}, {}},
        {"no DM limit", "        X" + club + " ", [](ImportState& st, ExistingEntry&) { st.group.maxDM.reset(), st.group.antDM = 50; },
         Marks{false, 0, 0, 0, 0, false, false, false, true}, {}},
        {"marking at 27 in a short record", "          X", {}, Marks{false, 0, 0, 0, 0, false, false, false, false, true}, {}},
        {"no marking in a record of 26", "          ", {}, Marks{}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A copy for each case, so that limits and counts changed by one do not reach the next.
        ImportState st = s;
        ExistingEntry existing;
        // Calling an empty std::function would throw.
        if (c.change)
            c.change(st, existing);
        const MarkDecision d = decideMarks(st, record(c.marks), existing);
        const Marks& e = c.expected;
        // As numbers in one list, all ten marks show in a single failure message, with true as 1
        // and false as 0.
        EXPECT_EQ((std::vector<int>{d.marks.sport, d.marks.sektionA, d.marks.sektionB, d.marks.gruppeA, d.marks.gruppeB,
                                    d.marks.p, d.marks.e, d.marks.z, d.marks.r, d.marks.marking}),
                  (std::vector<int>{e.sport, e.sektionA, e.sektionB, e.gruppeA, e.gruppeB, e.p, e.e, e.z, e.r, e.marking}));
        EXPECT_EQ(d.problems, c.problems);
    }
}

// Whatever the text, the import does not crash, and a run answered Cancel changes nothing.
TEST_F(EntryImport, FuzzedTextsNeverCrashAndCancelRestores)
{
    m.addPigeon(QStringLiteral("012-24-0001"), QStringLiteral("Hansen"));
    // A limit of one pigeon and the loft game let the random texts reach the full-race message and
    // the loft-game records as well.
    m.addRace(7, QStringLiteral("92"), QStringLiteral("101"), {{"Slagspil_S", Variant(true)}, {"MaxAntDuer", Variant::integer(1)}});
    // Nearly valid records, so that many changed lines still get past the first checks and into
    // the deeper ones.
    const QStringList seeds = {kHeader, kPigeon, QStringLiteral("10792012-24-0001 1 1XXXXKLUB      X"), QStringLiteral("20792"),
                               QStringLiteral("20791"), QStringLiteral("0  8123"), QStringLiteral("10791012-24-0001")};
    // Answers by a fixed rule: the first button, Cancel in every seventh run.
    class RuleInteraction : public Interaction {
    public:
        bool cancel = false;
        Answer message(const Message& msg) override
        {
            const QList<Answer> b = buttonsOf(msg.buttons);
            // A message without a Cancel button gets its first button even in a cancel run;
            // answering with a button that is not offered would test a situation that cannot
            // arise.
            return cancel && offers(msg.buttons, Answer::Cancel) ? Answer::Cancel : b.first();
        }
        // The other dialogs are declined, since the interface requires them to be implemented.
        std::optional<QString> input(const InputRequest&) override { return std::nullopt; }
        std::optional<QString> openFile(const FileRequest&) override { return std::nullopt; }
        std::optional<QString> saveFile(const FileRequest&) override { return std::nullopt; }
        std::optional<QString> folder(const FolderRequest&) override { return std::nullopt; }
        bool printerSetup(QPrinter*) override { return false; }
    } rule;
    // The fixed seed gives the same 2000 texts each time, so a failing run can be repeated.
    QRandomGenerator rng(55);
    for (int run = 0; run < 2000; ++run) {
        QString text;
        // The upper bound is exclusive: one to five lines.
        const int lines = rng.bounded(1, 6);
        for (int i = 0; i < lines; ++i) {
            QString line = seeds[rng.bounded(int(seeds.size()))];
            switch (rng.bounded(6)) {
            // The + 1 includes the full length, so the result runs from an empty line to an
            // unchanged one.
            case 0: line.truncate(rng.bounded(int(line.size()) + 1)); break;
            // Adds 1 to 29 copies of one printable ASCII character, codes 32 to 126.
            case 1: line += QString(rng.bounded(1, 30), QChar(u' ' + rng.bounded(95))); break;
            case 2: line[rng.bounded(int(line.size()))] = QChar(char16_t(rng.bounded(256))); break;
            // A lone CR or LF inside a record, which must not be taken for the end of the line.
            case 3: line.insert(rng.bounded(int(line.size()) + 1), rng.bounded(2) ? u'\r' : u'\n'); break;
            // Replaces the record type, so lines of unknown types turn up among the others.
            case 4: line[0] = QChar(char16_t(rng.bounded(256))); break;
            // One line in six stays as it is, so that real bookings happen between the damaged
            // ones.
            default: break;
            }
            text += (i ? kCrLf : QString()) + line;
        }
        rule.cancel = run % 7 == 0;
        // The snapshot is taken in the cancel runs only, since no other run compares it.
        const QStringList before = rule.cancel ? m.snapshot() : QStringList();
        // A batch summary's Cancel keeps the import, so the cancelled runs are single ones.
        const bool result = ImportAnmeldelser(m.club.db, rule, text, !rule.cancel && run % 2 == 0);
        // A cancel run may meet no message with a Cancel button. It then returns true and may have
        // booked entries, so the comparison applies only when the import reports the Cancel.
        if (rule.cancel && !result) {
            EXPECT_EQ(m.snapshot(), before) << text.toStdString();
        }
        if (run % 50 == 0) { // keep the loft's earlier races from passing every group over
            m.club.exec(QStringLiteral("DELETE FROM Deltagere"));
        }
    }
}

} // namespace
} // namespace pv::members
