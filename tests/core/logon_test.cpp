/*
 * Tests how the application password is hashed, checked at logon and changed. The hash tests call
 * the functions directly, the logon tests open a club database themselves and put a lambda in
 * place of the dialog, and the change tests first run the whole start-up, because a change needs
 * an open session. The session s carries the state from step to step: after an accepted logon
 * s.AppPassword equals the value stored in Generelt, and while the two agree the password is not
 * asked again.
 */
#include "tests/core/club_fixture.h"

#include "core/app_password.h"
#include "core/logon_check.h"
#include "platform/value/value_functions.h"

#include <gtest/gtest.h>

namespace pv::test {
namespace {

// A known answer shows a change in the derivation even where hashing and verifying would still
// agree with each other. The 64 bytes asked for are two SHA-256 blocks of 32, so the second half
// of the hex text also covers the step from one block to the next.
TEST(AppPassword, Pbkdf2MatchesTheStandardVector)
{
    // RFC 7914, section 11: PBKDF2-HMAC-SHA256 of "passwd" with salt "salt", one iteration.
    EXPECT_EQ(pbkdf2Sha256("passwd", "salt", 1, 64).toHex(),
              "55ac046e56e3089fec1691c22544b605f94185216dde0465e68b9d57c20dacbc"
              "49ca9cccf179b645991664b39d77ef317c71b845b1e30bd509112041d3a19783");
}

TEST(AppPassword, HashStoredByAnEarlierVersionStillVerifies)
{
    // Written into a club's Generelt.appPassword by the program as it was: it must keep opening.
    const QString stored = QStringLiteral("pbkdf2$60000$UdgDfpogxGvx$3jgAteW8SevHhK9s+atSlA");
    EXPECT_TRUE(isHashedAppPassword(stored));
    EXPECT_TRUE(appPasswordMatches(stored, QString::fromUtf8("Brevdue-Ærø")));
    // The two texts differ in the case of one non-ASCII letter, so case must not be folded there
    // either.
    EXPECT_FALSE(appPasswordMatches(stored, QString::fromUtf8("Brevdue-ærø")));
}

TEST(AppPassword, HashIsSaltedFitsTheFieldAndVerifies)
{
    // Hashing the same password twice must give two texts, which takes a fresh salt for each call;
    // both could still be verified, since the salt is found in the stored text.
    const QString a = hashAppPassword("Hemmelig");
    const QString b = hashAppPassword("Hemmelig");
    EXPECT_NE(a, b);
    EXPECT_LE(a.size(), 50);
    EXPECT_TRUE(isHashedAppPassword(a));
    EXPECT_FALSE(a.contains("Hemmelig"));
    EXPECT_TRUE(appPasswordMatches(a, "Hemmelig"));
    EXPECT_FALSE(appPasswordMatches(a, "hemmelig"));
    // The trailing space counts: typed text is not trimmed before it is compared.
    EXPECT_FALSE(appPasswordMatches(a, "Hemmelig "));
}

TEST(AppPassword, ClearTextOfOlderDatabasesComparesExactly)
{
    // A value not recognised as a hash is compared as it stands, letter case included. An empty
    // stored value matches an empty entry and refuses "x".
    EXPECT_FALSE(isHashedAppPassword("Hemmelig"));
    EXPECT_TRUE(appPasswordMatches("Hemmelig", "Hemmelig"));
    EXPECT_FALSE(appPasswordMatches("Hemmelig", "HEMMELIG"));
    EXPECT_TRUE(appPasswordMatches("", ""));
    EXPECT_FALSE(appPasswordMatches("", "x"));
}

class LogonCheck : public StartupTest {
protected:
    // Opens the database in the session without running the start-up, so that a test can call the
    // logon check itself, several times if need be.
    void open(const Variant& stored)
    {
        createClubDatabase(dataPath(), ClubRow{true, "000", Variant::null(), stored});
        s.AppPath = folder.path() + "/";
        s.Db = dao::Workspace::defaultWorkspace().openDatabase(dataPath());
    }
    // Reads the field from the database again, so a test sees what was written and not what
    // s.AppPassword remembers.
    Variant storedNow()
    {
        dao::Recordset rs = s.Db.openRecordset("Generelt", dao::RecordsetType::Snapshot);
        return rs.value("appPassword");
    }
    // A null typed text plays a cancelled dialog. The count in *shown goes up before that is
    // decided, so a cancelled dialog is counted as shown too.
    LogonOutcome check(const QString& typed, int* shown = nullptr)
    {
        return runLogonCheck(s, [&] {
            if (shown)
                ++*shown;
            if (typed.isNull())
                return false;
            s.LogonOK = logonEntryAccepted(s, typed);
            return s.LogonOK;
        });
    }
};

// With a null entry the lambda would refuse, so the outcome NoPassword also tells that the
// question was not asked.
TEST_F(LogonCheck, NullNoRowOrNoFieldAsksNothing)
{
    open(Variant::null());
    // A value left from before must be emptied when the database holds no password.
    s.AppPassword = "stale";
    EXPECT_EQ(check(QString()), LogonOutcome::NoPassword);
    EXPECT_EQ(s.AppPassword, "");
    s.Db.execute("Delete From Generelt");
    EXPECT_EQ(check(QString()), LogonOutcome::NoPassword);
    // A row is inserted again after the field is dropped, so that this time the check meets a
    // missing field and not a missing row.
    s.Db.tableDef("Generelt").deleteField("appPassword");
    s.Db.execute("Insert Into Generelt (ID) Values (1)");
    EXPECT_EQ(check(QString()), LogonOutcome::NoPassword);
}

TEST_F(LogonCheck, StoredPasswordIsAskedOnceAndMasterValueAccepted)
{
    const QString hash = hashAppPassword("Due2025");
    open(Variant(hash));
    int shown = 0;
    EXPECT_EQ(check("due2025", &shown), LogonOutcome::Refused); // other letter case
    // Cleared between the attempts so that the password is asked again.
    s.AppPassword.clear();
    EXPECT_EQ(check("Due2025", &shown), LogonOutcome::Accepted);
    s.AppPassword.clear();
    EXPECT_EQ(check("qorvandel", &shown), LogonOutcome::Accepted);
    // The session keeps the stored hash and not the text typed, because the next check compares it
    // with the database.
    EXPECT_EQ(s.AppPassword, hash);
    EXPECT_EQ(check(QString(), &shown), LogonOutcome::AlreadyAccepted); // a rerun of the upgrade
    // Refused, accepted and accepted with the master value make three; the rerun adds none.
    EXPECT_EQ(shown, 3);
}

TEST_F(LogonCheck, ChangedStoredPasswordIsAskedAgain)
{
    open(Variant(hashAppPassword("gammel")));
    EXPECT_EQ(check("gammel"), LogonOutcome::Accepted);
    // The stored value now differs from s.AppPassword, so the earlier acceptance no longer counts.
    s.Db.execute("Update Generelt Set appPassword = ?", 0, {Variant(hashAppPassword("ny"))});
    int shown = 0;
    EXPECT_EQ(check("ny", &shown), LogonOutcome::Accepted);
    EXPECT_EQ(shown, 1);
}

TEST_F(LogonCheck, ClearTextPasswordIsAcceptedOnceAndReplacedByItsHash)
{
    open(Variant("klartekst"));
    EXPECT_EQ(check("klartekst"), LogonOutcome::Accepted);
    const QString stored = CStr(storedNow());
    EXPECT_TRUE(isHashedAppPassword(stored));
    EXPECT_TRUE(appPasswordMatches(stored, "klartekst"));
    // The session must follow the replacement. If it kept the clear text, the next check would
    // find a different stored value and ask again.
    EXPECT_EQ(s.AppPassword, stored);
}

// Goes through start(), which returns an exit status when the program is to end and std::nullopt
// when it goes on.
TEST_F(LogonCheck, RefusedLogonAtStartEndsTheProgram)
{
    createClubDatabase(dataPath(), ClubRow{true, "000", Variant::null(), Variant(hashAppPassword("abc"))});
    script.setNextAnswer(Answer::Ok);
    EXPECT_TRUE(start().has_value());
    EXPECT_EQ(ui.logonShown, 1);
    EXPECT_EQ(script.last().text, kProgramEnds);
    EXPECT_EQ(script.last().title, "Info");
    EXPECT_EQ(script.last().icon, Icon::Exclamation);
}

// ---- Password change -----------------------------------------------------------------------

class PasswordChangeTest : public StartupTest {
protected:
    // The file password must be set before start(), which opens the file. typedAtLogon is read
    // when the logon is shown, so a test sets it before this call. A failed ASSERT_EQ leaves this
    // helper, not the test that called it.
    void startWith(const Variant& stored, bool filePassword)
    {
        createClubDatabase(dataPath(), ClubRow{true, "000", Variant::null(), stored});
        if (filePassword)
            setFilePassword(dataPath(), "", "qorvandel");
        ui.answerLogon = [this](Session& session) { return logonEntryAccepted(session, typedAtLogon); };
        ASSERT_EQ(start(), std::nullopt);
    }
    PasswordChange change(const QString& oldPw, const QString& newPw, const QString& repeated)
    {
        return changePassword(s, oldPw, newPw, repeated, [](Session& session) { ReopenDatabase(session); },
                              [this](const QString& text) { errors << text; });
    }
    Variant storedNow()
    {
        dao::Recordset rs = s.Db.openRecordset("Generelt", dao::RecordsetType::Snapshot);
        return rs.value("appPassword");
    }
    // Whether the file opens without a password now (closing the session's copy meanwhile).
    bool opensWithoutPassword()
    {
        closeSessionDatabase(s);
        bool ok = true;
        try {
            dao::Workspace::defaultWorkspace().openDatabase(dataPath()).close();
        } catch (const RuntimeError&) {
            ok = false;
        }
        // Reopened after success and failure alike, so that the test can go on using s.Db.
        ReopenDatabase(s);
        return ok;
    }

    QString typedAtLogon;
    QStringList errors;
};

TEST_F(PasswordChangeTest, SettingAPasswordGivesTheFileTheBuiltInPassword)
{
    startWith(Variant::null(), false);
    EXPECT_EQ(change("", "Due2025", "Due2025"), PasswordChange::Done);
    EXPECT_TRUE(errors.isEmpty());
    EXPECT_EQ(s.DbPassword, "qorvandel");
    EXPECT_TRUE(s.Db.isOpen());
    // The reopen must bring back the session's recordsets as well as the database.
    EXPECT_TRUE(s.RsSlag.isOpen());
    EXPECT_EQ(ui.logonShown, 0); // the reopen found the old, accepted password
    const QString stored = CStr(storedNow());
    EXPECT_TRUE(appPasswordMatches(stored, "Due2025"));
    EXPECT_EQ(s.AppPassword, stored);
    EXPECT_FALSE(opensWithoutPassword());
}

TEST_F(PasswordChangeTest, ChangingOnePasswordIntoAnotherKeepsTheFileOpen)
{
    typedAtLogon = "gammel";
    startWith(Variant(hashAppPassword("gammel")), true);
    // This handle from before the change would be closed if the file were closed and opened again.
    const dao::Database before = s.Db;
    EXPECT_EQ(change("gammel", "ny", "ny"), PasswordChange::Done);
    EXPECT_TRUE(before.isOpen()); // not reopened
    EXPECT_TRUE(appPasswordMatches(CStr(storedNow()), "ny"));
    EXPECT_EQ(s.DbPassword, "qorvandel");
}

TEST_F(PasswordChangeTest, RemovingThePasswordRemovesTheFilePasswordAndStoresNull)
{
    typedAtLogon = "qorvandel";
    startWith(Variant(hashAppPassword("gammel")), true);
    // The master value also serves as the old password in a change.
    EXPECT_EQ(change("qorvandel", "", ""), PasswordChange::Done);
    EXPECT_TRUE(storedNow().isNull());
    EXPECT_EQ(s.DbPassword, "");
    EXPECT_EQ(s.AppPassword, "");
    EXPECT_TRUE(opensWithoutPassword());
}

TEST_F(PasswordChangeTest, RefusalsChangeNothing)
{
    typedAtLogon = "gammel";
    startWith(Variant(hashAppPassword("gammel")), true);
    const QString accepted = s.AppPassword;
    EXPECT_EQ(change("forkert", "ny", "ny"), PasswordChange::WrongOld);
    EXPECT_EQ(change("", "ny", "ny"), PasswordChange::WrongOld);
    // The repetition differs in letter case alone and must still be refused.
    EXPECT_EQ(change("gammel", "ny", "nY"), PasswordChange::NotRepeated);
    EXPECT_EQ(s.AppPassword, accepted);
    EXPECT_EQ(CStr(storedNow()), accepted);
}

TEST_F(PasswordChangeTest, FileInUseElsewhereFailsAndTheSessionIsReopened)
{
    startWith(Variant::null(), false);
    // A second connection keeps the file in use, so its password cannot be changed. The new
    // application password must then not be stored either: the field stays Null and the session is
    // open as before.
    dao::Database other = dao::Workspace::defaultWorkspace().openDatabase(dataPath());
    EXPECT_EQ(change("", "ny", "ny"), PasswordChange::Failed);
    other.close();
    EXPECT_EQ(errors.size(), 1);
    EXPECT_TRUE(s.Db.isOpen());
    EXPECT_EQ(s.DbPassword, "");
    EXPECT_TRUE(storedNow().isNull());
    EXPECT_EQ(s.AppPassword, "");
}

} // namespace
} // namespace pv::test
