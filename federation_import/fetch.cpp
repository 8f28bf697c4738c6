/*
 * Fetches the text of one import item from a disk, a folder, a download address or the web
 * service, and returns it with what is to be recorded about the fetch. GetData finds the club
 * number in the database or asks for it, lets fetchWay pick the route, and takes the file name or
 * service path from the naming functions. Before a result is returned, a typed club number is
 * compared with the data that arrived, and recordFetch then writes to Generelt. Failures are shown
 * to the user here and give an empty result; a cancelled fetch gives the same without a message.
 */
#include "federation_import/fetch.h"

#include "core/fejltekst.h"
#include "core/server_kald.h"
#include "core/settings.h"
#include "federation_import/import_items.h"
#include "federation_import/sectioned_file.h"
#include "platform/dao/database.h"
#include "platform/files/file_cause.h"
#include "platform/files/files.h"
#include "platform/files/wildcard.h"
#include "platform/interaction/interaction.h"
#include "platform/net/http_client.h"
#include "platform/system/long_work.h"
#include "platform/text/codepage.h"
#include "platform/value/errors.h"

#include <QDir>
#include <QFile>

namespace pv::fedimport {

namespace {

const QString kTitleFejl = QStringLiteral("Fejl");

void showFejl(Interaction& ui, const QString& text)
{
    ui.message(Message{text, kTitleFejl, Buttons::OkOnly, Icon::Exclamation, 1});
}

enum class ItemKind { Data, Section, StatQvn, StatSection };

// An item text that matches none of the three constants counts as Data, so a new kind of item must
// be added here before it gets names of its own.
ItemKind kindOf(const QString& item)
{
    if (item == kSektionsdata)
        return ItemKind::Section;
    if (item == kStatistikQvn)
        return ItemKind::StatQvn;
    if (item == kStatistikSektion)
        return ItemKind::StatSection;
    return ItemKind::Data;
}

// "2024" gives "24"; a year of two characters or fewer comes back unchanged.
QString yy(const QString& year) { return year.right(2); }

// The file name of an item on drive A or in a folder ("KAR*.DAT" has a wildcard).
QString fileName(ItemKind kind, const QString& club, const QString& year)
{
    // The statistics files carry the club number as their extension: year 2024 and club 012 give
    // "STATIS24.012".
    switch (kind) {
    case ItemKind::Data: return QStringLiteral("KAR*.DAT");
    case ItemKind::Section: return QStringLiteral("SEK") + club + QStringLiteral(".DAT");
    case ItemKind::StatQvn: return QStringLiteral("STATIS") + yy(year) + QLatin1Char('.') + club;
    case ItemKind::StatSection: return QStringLiteral("SEKSTA") + yy(year) + QLatin1Char('.') + club;
    }
    return {};
}

QString downloadName(ItemKind kind, const QString& club, const QString& year)
{
    // A download needs one exact name, so Data has the club number here where fileName has a
    // wildcard: club 012 gives "KAR/KAR012.DAT". Data and StatQvn also lie in subfolders of the
    // address.
    switch (kind) {
    case ItemKind::Data: return QStringLiteral("KAR/KAR") + club + QStringLiteral(".DAT");
    case ItemKind::Section: return QStringLiteral("SEK") + club + QStringLiteral(".DAT");
    case ItemKind::StatQvn: return QStringLiteral("STA/STATIS") + yy(year) + QLatin1Char('.') + club;
    case ItemKind::StatSection: return QStringLiteral("SEKSTA") + yy(year) + QLatin1Char('.') + club;
    }
    return {};
}

QString missingFileText(ItemKind kind, bool driveA)
{
    switch (kind) {
    case ItemKind::Data:
        return driveA ? QStringLiteral("KAR-fil kunne ikke findes på A-drevet.")
                      : QStringLiteral("KAR-fil kunne ikke findes i den angivne folder.");
    case ItemKind::Section:
        return driveA ? QStringLiteral("Sektionsdata kunne ikke findes på A-drevet.")
                      : QStringLiteral("Sektionsdata kunne ikke findes i den angivne folder.");
    // Both statistics kinds share this text.
    default:
        return driveA ? QStringLiteral("Statistikfil kunne ikke findes på A-drevet.")
                      : QStringLiteral("Statistikfil kunne ikke findes i den angivne folder.");
    }
}

// The first file of `folder` whose name matches `pattern` in any letter case, in name order;
// empty when none does.
QString firstMatch(const QString& folder, const QString& pattern)
{
    const QStringList names = files::findFiles(folder, pattern);
    return names.isEmpty() ? QString() : QDir(folder).filePath(names.first());
}

QString readAnsiFile(const QString& path)
{
    QFile f(path);
    // The error thrown here ends in GetData's catch, which shows its text, cause included, and
    // returns an empty result.
    if (!f.open(QIODevice::ReadOnly))
        throw RuntimeError(53, QStringLiteral("Filen %1 kan ikke læses: %2").arg(path, files::causeText(f)));
    return text::fromAnsi(f.readAll());
}

const QString kNetFejl = QStringLiteral("Fejl ved læsning fra internettet.");

// A typed club number is recorded only when the data that arrived hold that club's own record: a
// mistyped number would otherwise stay, and no window edits it. False (after saying so) when they
// do not; nothing is then recorded or imported.
bool holdsTypedClub(Interaction& ui, const FetchResult& fetched)
{
    const QString typed = fetched.record.typedClub;
    const QString own = clubRecordNumber(fetched.text).trimmed();
    // With no typed number there is nothing to compare, so data for a club already in the database
    // pass. The number in the data is padded first, so "12" matches a typed "012"; data without a
    // club record fail.
    if (typed.isEmpty() || (!own.isEmpty() && own.rightJustified(3, QLatin1Char('0')) == typed))
        return true;
    showFejl(ui, QStringLiteral("Der blev ikke fundet data for foreningsnummer %1. Kontroller foreningsnummeret og "
                                "prøv igen.")
                     .arg(typed));
    return false;
}

} // namespace

QString GetLine(const QString& text, int& position)
{
    // Positions count from 1, and anything lower is taken as 1. In "AB\r\nCD" the first call from
    // 1 gives "AB" and moves the position to 5; the next gives "CD" and leaves 7, one past the
    // end, which is how a caller can tell that the text is used up.
    const int start = qMax(position, 1) - 1;
    const qsizetype p = text.indexOf(QStringLiteral("\r\n"), start);
    if (p < 0) {
        position = int(text.size()) + 1;
        return text.mid(start);
    }
    position = int(p) + 3;
    return text.mid(start, p - start);
}

Variant NullToBlank(const Variant& value)
{
    return value.isNull() ? Variant(QString()) : value;
}

QString clubNumber(dao::Database& db)
{
    dao::Recordset rs = db.openRecordset(QStringLiteral("SELECT [Forening] FROM [Generelt]"),
                                         dao::RecordsetType::Snapshot, dao::dbReadOnly);
    // No row, Null, an empty value and the text "000" all come back as an empty string, which
    // GetData takes as a club not yet registered.
    if (rs.eof())
        return {};
    const Variant v = rs.value(0);
    if (v.isNull() || v.isEmpty())
        return {};
    // Text is used as it stands and a number loses its decimals; short values are then padded, so
    // 12 becomes "012". Longer or non-numeric text passes through unchanged, which is why GetData
    // tests the number again before using it in an address.
    const QString club = v.isText() ? v.rawText() : QString::number(qint64(v.numberValue()));
    if (club == QStringLiteral("000"))
        return {};
    return club.rightJustified(3, QLatin1Char('0'));
}

FetchWay fetchWay(const FetchRequest& request)
{
    switch (request.source) {
    case Source::Diskette: return FetchWay::DriveA;
    case Source::Path: return FetchWay::Folder;
    // An address alone does not settle the way: item and country decide below. Data and StatQvn
    // for "DK" go to the service; the section items, and every item for another country, are
    // downloaded.
    case Source::Url: break;
    }
    const ItemKind kind = kindOf(request.item);
    const bool federation = kind == ItemKind::Data || kind == ItemKind::StatQvn;
    return federation && request.land == QStringLiteral("DK") ? FetchWay::Service : FetchWay::Download;
}

QString fetchName(const FetchRequest& request, const QString& club)
{
    const ItemKind kind = kindOf(request.item);
    // GetData calls this for the service and the download only; for the disk and folder ways it
    // takes the pattern from fileName and searches with it.
    switch (fetchWay(request)) {
    case FetchWay::DriveA: return QStringLiteral("A:\\") + fileName(kind, club, request.year);
    case FetchWay::Folder: return fileName(kind, club, request.year);
    case FetchWay::Download: return downloadName(kind, club, request.year);
    case FetchWay::Service:
        return kind == ItemKind::StatQvn
                   ? QStringLiteral("/api/club-program/get-stat/") + request.year + QLatin1Char('/') + club
                   : QStringLiteral("/api/club-program/get-data/") + club;
    }
    return {};
}

FetchResult GetData(dao::Database& db, Interaction& ui, const FetchRequest& request, LongWork* work)
{
    FetchResult result;
    const ItemKind kind = kindOf(request.item);
    // Runs a download or service call under the long work; false when the user stopped it.
    const auto runWork = [&](const std::function<void()>& call) {
        call();
        // The stop is tested after the call has returned, so whatever a stopped call delivered is
        // dropped. Without a LongWork the answer is always true.
        return !(work && work->cancelRequested());
    };
    try {
        QString club = clubNumber(db);
        if (club.isEmpty()) {
            // A new club's first season start or adjustments asks for the number whatever the
            // source; the section's data and the statistics need a club that is already known.
            const bool offered = !isStatisticsItem(request.item) && request.item != kSektionsdata;
            if (!offered) {
                showFejl(ui, QStringLiteral("Foreningsnummer kunne ikke findes i databasen. Indlæs først sæsonstart."));
                return {};
            }
            // A refused number is asked for again, the refused text proposed for mending;
            // only Cancel (or an empty answer) ends the import.
            QString proposal;
            for (;;) {
                const std::optional<QString> answer = ui.input(InputRequest{
                    QStringLiteral("Dette er første gang, sæsonstart eller justeringer indlæses. Foreningsnummeret er "
                                   "derfor ikke registreret i databasen. Angiv dit foreningsnummer (tre cifre) og klik OK."),
                    QStringLiteral("Foreningsnummer"), proposal});
                if (!answer || answer->isEmpty())
                    return {};
                // Padding comes before the test, so "7" is accepted as "007", while an answer of
                // four or more characters fails on its length.
                club = answer->rightJustified(3, QLatin1Char('0'));
                bool digits = club.size() == 3;
                for (const QChar c : club)
                    digits = digits && c >= QLatin1Char('0') && c <= QLatin1Char('9');
                if (digits)
                    break;
                showFejl(ui, QStringLiteral("Ugyldigt foreningsnummer. Foreningsnumre skal bestå af tre cifre."));
                proposal = *answer;
            }
            // Set only when the user typed the number. It stays empty for a club from the
            // database, so holdsTypedClub lets the data pass and recordFetch leaves Forening
            // alone.
            result.record.typedClub = club;
        }

        const FetchWay way = fetchWay(request);
        // In these two ways the number becomes part of a web address, and one from the database
        // may be any text. The disk and folder ways use it in a file name only and skip the test.
        if ((way == FetchWay::Service || way == FetchWay::Download) && !isPathSafeClubNumber(club)) {
            showFejl(ui, QStringLiteral("Ugyldigt foreningsnummer i databasen: \"%1\". Foreningsnumre skal bestå af tre cifre.")
                             .arg(club));
            return {};
        }
        if (way == FetchWay::DriveA || way == FetchWay::Folder) {
            const QString pattern = fileName(kind, club, request.year);
            QString folder = request.folder;
            if (way == FetchWay::DriveA) {
                // The disk way ignores the folder of the request and takes the one from the
                // settings.
                folder = settings::diskFolder();
                // Tries again after each OK until the drive is ready. Anything but OK ends the
                // import silently, and an error other than DiskNotReady goes on to the outer
                // catch.
                for (;;) {
                    try {
                        files::requireDriveReady(folder);
                        break;
                    } catch (const RuntimeError& e) {
                        if (e.number() != files::DiskNotReady)
                            throw;
                        const Answer a = ui.message(Message{QStringLiteral("Indsæt diskette i A-drevet!"),
                                                            QStringLiteral("Ingen diskette i A:"),
                                                            Buttons::OkCancel, Icon::Critical, 2});
                        if (a != Answer::Ok)
                            return {};
                    }
                }
            }
            const QString path = firstMatch(folder, pattern);
            if (path.isEmpty()) {
                showFejl(ui, missingFileText(kind, way == FetchWay::DriveA));
                return {};
            }
            result.text = readAnsiFile(path);
        } else if (way == FetchWay::Service) {
            const QString server = settings::secretariatUrl();
            // Stays Null for the statistics, which have no data time, and recordFetch then keeps
            // the stored one.
            Variant dataTime = Variant::null();
            Variant reply = Variant::null();
            // ServerKald reports failure through this shared text, so an old message must be
            // cleared first or it would be taken for a failure of this fetch. Each exit below that
            // finds a text clears it again.
            FejlTekst().clear();
            const bool done = runWork([&] {
                // The time is asked for before the data. Should the server's data change between
                // the two calls, the recorded time is the earlier one.
                if (kind == ItemKind::Data)
                    dataTime = ServerKald(server, QStringLiteral("/api/club-program/data-time/") + club,
                                          QStringLiteral("GET"), QString(), work);
                reply = NullToBlank(
                    ServerKald(server, fetchName(request, club), QStringLiteral("GET"), QString(), work));
            });
            // The stop is tested before the error text, so a user who cancelled sees no message
            // about the broken call.
            if (!done) {
                FejlTekst().clear();
                return {};
            }
            if (!FejlTekst().isEmpty()) {
                showFejl(ui, FejlTekst());
                FejlTekst().clear();
                return {};
            }
            result.text = reply.isText() ? reply.rawText() : QString();
            result.record.dataTime = dataTime;
            if (!holdsTypedClub(ui, result))
                return {};
            recordFetch(db, result.record);
            return result;
        } else {
            QString base = request.url;
            // Download names have no leading slash, so the address must end in one for the two to
            // join.
            if (!base.endsWith(QLatin1Char('/')))
                base += QLatin1Char('/');
            net::HttpReply reply;
            if (!runWork([&] { reply = net::httpGet(base + fetchName(request, club), net::defaultTimeouts(), work); }))
                return {};
            if (!reply.ok() || reply.status != 200) {
                // The next line says which failure it was, naming the server: a refused
                // connection or certificate, a time-out, a reply too large or cut off, or the
                // server's status (and its text, as before).
                QString text = kNetFejl + QStringLiteral("\r\n") + net::failureLineNamingServer(reply);
                if (reply.ok() && !reply.reason.isEmpty())
                    text += QStringLiteral("\r\n\r\n") + text::fromAnsi(reply.reason) + QLatin1Char('.');
                showFejl(ui, text);
                return {};
            }
            result.text = text::fromAnsi(reply.body);
        }
        // A typed number is left out here because holdsTypedClub rejects an empty text with its
        // own message, and the user would see two boxes. For a known club the message is shown and
        // the empty text is still returned.
        if (result.text.isEmpty() && result.record.typedClub.isEmpty())
            showFejl(ui, QStringLiteral("Den læste fil er tom."));
        if (!holdsTypedClub(ui, result))
            return {};
        // Recording comes last, after each check that can turn the data away.
        recordFetch(db, result.record);
        return result;
    } catch (const std::exception& e) {
        // Errors from the database, the settings, file reading and the calls all end here as a
        // message and an empty result, so the caller gets no exception derived from std::exception
        // out of the steps above.
        showFejl(ui, QString::fromStdString(e.what()));
        return {};
    }
}

void recordFetch(dao::Database& db, const FetchRecord& record)
{
    // With neither a typed number nor a data time, Generelt is not opened for writing at all.
    if (record.isEmpty())
        return;
    dao::Recordset rs = db.openRecordset(QStringLiteral("Generelt"), dao::RecordsetType::Dynaset);
    // The first row is changed, or created with ID 1 when the table is empty. addNew or edit must
    // come before the first setValue, and update writes the row.
    if (rs.eof()) {
        rs.addNew();
        rs.setValue(QStringLiteral("ID"), Variant(1));
    } else {
        rs.edit();
    }
    // Only the fields this fetch has a value for are set, so a missing number or time does not
    // wipe out the one already stored.
    if (!record.typedClub.isEmpty())
        rs.setValue(QStringLiteral("Forening"), Variant(record.typedClub));
    if (!record.dataTime.isNull())
        rs.setValue(QStringLiteral("DataImporteret"), record.dataTime);
    rs.update();
}

} // namespace pv::fedimport
