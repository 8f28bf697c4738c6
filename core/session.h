#pragma once

#include "core/print_request.h"
#include "platform/dao/database.h"
#include "platform/dao/recordset.h"
#include "platform/value/variant.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <optional>

namespace pv::report {
class ReportService;
}

namespace pv {

// The session state shared by every window for the life of the process. Start-up fills it; the
// windows read it and change only what they own (the current week, the chosen record, ...).
// Texts start empty, booleans false, values Empty and objects unset.
struct Session {
    // The stored form of the user password accepted in this session (empty: none accepted yet).
    QString AppPassword;
    // The password of the open database file: empty or the built-in one.
    QString DbPassword;
    bool LogonOK = false;
    QString Kommando;

    // The program folder with exactly one trailing "/".
    QString AppPath;
    QString Land;
    bool LogAnlaeg = false;

    Variant ValgtPost;
    Variant ValgtUge;
    Variant ValgtFarvekode;
    Variant AktuelUge;
    Variant ValgtRingnummer;
    bool UroplysnGemt = false;

    dao::Workspace* Ws = nullptr;
    dao::Database Db;
    report::ReportService* ReportApplication = nullptr;

    dao::Recordset RsKapflyvninger;
    dao::Recordset RsDeltagere;
    dao::Recordset RsUroplysninger;
    dao::Recordset RsMesterskabsdeltagere;
    dao::Recordset RsSlag;
    dao::Recordset RsMesterskaber;

    Variant SenesteVaccKontrollant;
    Variant SenesteEjerKontrollant;
    QString AktivListe;
    QString Foreningsnr;
    // The SMTP password typed for the exports' mail, kept for this session only, never stored.
    std::optional<QString> SmtpPassword;
    std::int64_t StartTick = 0;

    Udskriftsjob udskriftsjob;

    // The file of the club database.
    QString dataMdbPath() const { return AppPath + QStringLiteral("data.mdb"); }
};

// The one session of the process.
Session& session();

// Closes what the session holds and starts a fresh one (tests run start-up more than once).
void resetSession();

// The shared recordsets' sources, in the order they are opened.
inline constexpr const char* kSqlRsKapflyvninger = "SELECT * FROM [Kapflyvninger] ORDER BY [UGE], [Farvekode] ";
inline constexpr const char* kSqlRsDeltagere = "SELECT * FROM [Deltagere] ORDER BY [Ring nummer]";
inline constexpr const char* kSqlRsUroplysninger = "SELECT * FROM [UrOplysninger] ORDER BY [Ur nr]";
inline constexpr const char* kSqlRsMesterskabsdeltagere = "SELECT * FROM [MesterskabsDeltagere] ORDER BY [Uge]";
inline constexpr const char* kSqlRsSlag = "SELECT * FROM [slag]";
inline constexpr const char* kSqlRsMesterskaber = "SELECT * FROM [Mesterskaber]";

// Opens the six shared recordsets on the session database as dynasets. One that cannot be opened
// stays unset and the others are still opened; `progress` runs after each.
void openSharedRecordsets(Session& s, const std::function<void()>& progress = {});

// Closes the shared recordsets and the database (before the file is replaced or reopened).
void closeSessionDatabase(Session& s);

} // namespace pv
