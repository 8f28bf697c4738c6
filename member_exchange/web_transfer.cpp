/*
 * Moves data between the club database and the web member program over HTTP. fetchEntries asks for
 * one loft at a time and hands each downloaded text to ImportAnmeldelser; uploadClubData gathers
 * the ExportSlagdata texts of its lofts and posts them in one request. Both take the club number
 * and the loft list from the same helpers, treat an empty loft box as all lofts, and report
 * through a Busy object once the first check has passed. A RuntimeError ends either run with its
 * text as the message.
 */
#include "member_exchange/web_transfer.h"

#include "core/helpers.h"
#include "core/server_kald.h"
#include "member_exchange/entry_import.h"
#include "member_exchange/other_programs.h"
#include "member_exchange/slag_data.h"
#include "platform/dao/database.h"
#include "platform/interaction/interaction.h"
#include "platform/net/http_client.h"
#include "platform/system/long_work.h"
#include "platform/text/codepage.h"
#include "platform/value/conversions.h"
#include "platform/value/errors.h"
#include "platform/value/format.h"

#include <QUrl>

#include <optional>

namespace pv::members {

namespace {

const QString kFejl = QStringLiteral("Fejl");

// The busy pointer of one action: held after the first checks, given back before every message.
class Busy {
public:
    // Keeps a reference to the caller's function, which must therefore outlive this object. The
    // destructor gives the pointer back on every way out, early returns included.
    explicit Busy(const std::function<void(bool)>& setBusy) : setBusy_(setBusy) { set(true); }
    ~Busy() { set(false); }
    void set(bool on)
    {
        // Calls out only on a change, so a say() followed by the destructor switches the pointer
        // off once, not twice.
        if (on_ != on)
            setBusy_(on);
        on_ = on;
    }
    // The pointer stays off after the message; code that goes on working has to call set(true)
    // itself.
    void say(Interaction& ui, const QString& text, const QString& title = QStringLiteral("Fejl"), Icon icon = Icon::Exclamation)
    {
        set(false);
        ui.message(Message{text, title, Buttons::OkOnly, icon});
    }

private:
    const std::function<void(bool)>& setBusy_;
    bool on_ = false;
};

// The club number of the paths, at least three digits; nothing (after the message) when unknown.
std::optional<QString> clubNumber(dao::Database& db, Interaction& ui, Busy& busy)
{
    dao::Recordset rs = db.openRecordset(QStringLiteral("SELECT Forening FROM Generelt"), dao::RecordsetType::Snapshot,
                                         dao::dbReadOnly);
    // A Generelt table without rows and a Null number are treated alike.
    if (rs.eof() || rs.value(0).isNull()) {
        busy.say(ui, QStringLiteral("Forening ukendt."));
        return std::nullopt;
    }
    // Pads on the left and does not cut: 7 becomes "007", 42 becomes "042" and 1234 stays "1234".
    return CStr(rs.value(0)).rightJustified(3, QLatin1Char('0'));
}

// The lofts of the action: the chosen one, or all; with `withChr` only lofts with a CHR number.
dao::Recordset lofts(dao::Database& db, const QString& loftBoxText, bool withChr)
{
    QStringList conditions;
    dao::Parameters parameters;
    if (withChr)
        conditions << QStringLiteral("CHR Is Not Null AND CHR <> ''");
    if (!loftBoxText.isEmpty()) {
        conditions << QStringLiteral("Navn = ?");
        // The name goes in as a parameter, so an apostrophe in it cannot break the SQL.
        parameters.add(Variant(splitLoftText(loftBoxText).name));
    }
    // With both conditions this gives " WHERE CHR Is Not Null AND CHR <> '' AND Navn = ?"; with
    // neither there is no WHERE and every loft is returned.
    const QString where = conditions.isEmpty() ? QString() : QStringLiteral(" WHERE ") + conditions.join(QStringLiteral(" AND "));
    return db.openRecordset(QStringLiteral("SELECT Kodenr, Navn FROM Slag") + where + QStringLiteral(" ORDER BY Kodenr"),
                            dao::RecordsetType::Snapshot, dao::dbReadOnly, parameters);
}

QString decoded(const net::HttpReply& reply)
{
    // Lowered because servers write both "UTF-8" and "utf-8". A reply without the header, or with
    // another character set, is read as ANSI.
    const QByteArray type = net::headerValue(reply.headers, "Content-Type").toLower();
    return type.contains("utf-8") ? QString::fromUtf8(reply.body) : text::fromAnsi(reply.body);
}

// "Hentningen blev afbrudt: ..." naming the lofts left (their numbers, runs of numbers as "2-12").
QString stoppedFetchText(const QList<int>& notFetched)
{
    // Needs ascending numbers, which the ORDER BY in lofts() provides. For 2, 3, 4, 7, 9 the runs
    // are "2-4", "7" and "9", and the text names "2-4, 7 og 9".
    QStringList runs;
    for (qsizetype i = 0; i < notFetched.size();) {
        qsizetype j = i;
        while (j + 1 < notFetched.size() && notFetched[j + 1] == notFetched[j] + 1)
            ++j;
        runs << (j > i ? QStringLiteral("%1-%2").arg(notFetched[i]).arg(notFetched[j]) : QString::number(notFetched[i]));
        i = j + 1;
    }
    // value(0) gives an empty string for an empty list, where an index would be out of range.
    QString lofts = runs.value(0);
    if (runs.size() > 1)
        lofts = runs.mid(0, runs.size() - 1).join(QStringLiteral(", ")) + QStringLiteral(" og ") + runs.last();
    return QStringLiteral("Hentningen blev afbrudt: anmeldelserne for slag %1 er ikke hentet.").arg(lofts);
}

} // namespace

bool fetchEntries(dao::Database& db, Interaction& ui, LongWork& work, const QString& baseUrl, const QString& week,
                  const QString& loftBoxText, const std::function<void(bool)>& setBusy)
{
    // Checked before Busy exists, so the pointer is never switched on. This is the one place that
    // returns false; failures further down return true, as the week box is not to blame for them.
    if (week.isEmpty()) {
        ui.message(Message{QStringLiteral("Angiv uge."), kFejl, Buttons::OkOnly, Icon::Exclamation});
        return false;
    }
    Busy busy(setBusy);
    try {
        const QString base = baseUrl.endsWith(QLatin1Char('/')) ? baseUrl : baseUrl + QLatin1Char('/');
        const std::optional<QString> club = clubNumber(db, ui, busy);
        if (!club)
            return true;
        const bool batch = loftBoxText.isEmpty();
        // The week is one path segment whatever was typed: a "/" or a blank cannot change the path.
        const QString segment = QString::fromLatin1(QUrl::toPercentEncoding(week));
        dao::Recordset rs = lofts(db, loftBoxText, true);
        // A stop leaves the loft in progress and those after it: the user is told which.
        const auto stopped = [&] {
            // Reads from the current row to the end and so uses up rs; the caller has to return
            // straight afterwards.
            QList<int> left;
            for (; !rs.eof(); rs.moveNext())
                left << CLng(rs.value(0));
            work.setStatus(QString());
            busy.say(ui, stoppedFetchText(left), QStringLiteral("Info"), Icon::Information);
        };
        for (; !rs.eof(); rs.moveNext()) {
            if (work.cancelRequested()) {
                stopped();
                return true;
            }
            work.setStatus(QStringLiteral("Importerer %1 %2").arg(CStr(rs.value(0)), CStr(NullToEmpty(rs.value(1)))));
            // The three-value arg fills all markers in one pass, so a "%2F" from an encoded "/" in
            // the week is not taken for marker %2.
            const QString url = base + QStringLiteral("api/export/%1/%2/%3")
                                           .arg(*club, FormatS(rs.value(0), QStringLiteral("000")), segment);
            const net::HttpReply reply = net::httpGet(url, net::defaultTimeouts(), &work);
            // Tested before the failure checks below, so that a stop during the download is told
            // as a stop and not as a failed request.
            if (reply.failure == net::HttpFailure::Cancelled) {
                stopped();
                return true;
            }
            // The fetch's own failure text, then on the next line which failure it was, naming the server as
            // the uploads do.
            if (!reply.headArrived()) {
                work.setStatus(QString());
                busy.say(ui, QStringLiteral("Fejl ved åbning af server-kald.\r\n") + net::failureLineNamingServer(reply));
                return true;
            }
            // Two cases meet here: the transfer broke after the head arrived, or the reply came
            // whole with a status other than 200. The server's reason is added only in the second.
            if (!reply.ok() || reply.status != 200) {
                QString text = QStringLiteral("Fejl ved læsning fra internettet.\r\n") + net::failureLineNamingServer(reply);
                if (reply.ok() && !reply.reason.isEmpty())
                    text += QStringLiteral("\r\n\r\n") + QString::fromLatin1(reply.reason) + QLatin1Char('.');
                work.setStatus(QString());
                busy.say(ui, text);
                return true;
            }
            // The import is given setBusy and switches the pointer itself, so this object lets go
            // first and takes it back for the next loft.
            busy.set(false);
            const bool goOn = ImportAnmeldelser(db, ui, decoded(reply), batch, setBusy);
            busy.set(true);
            work.setStatus(QString());
            // Ends the run without stopped(), so the remaining lofts are not listed.
            if (!goOn)
                break;
        }
        work.setStatus(QString());
    } catch (const RuntimeError& e) {
        // Busy is declared outside the try block, so it still lives here and say() can give the
        // pointer back before the message.
        work.setStatus(QString());
        busy.say(ui, e.text());
    }
    return true;
}

void uploadClubData(dao::Database& db, Interaction& ui, const QString& baseUrl, const QString& loftBoxText,
                    const QString& mode, const QString& kind, const std::function<void(bool)>& setBusy, LongWork* work)
{
    if (!baseUrl.startsWith(QLatin1String("http://")) && !baseUrl.startsWith(QLatin1String("https://"))) {
        ui.message(Message{QStringLiteral("URL skal starte med http:// eller https://."), kFejl, Buttons::OkOnly,
                           Icon::Exclamation});
        return;
    }
    Busy busy(setBusy);
    try {
        const std::optional<QString> club = clubNumber(db, ui, busy);
        if (!club)
            return;
        const bool chosen = !loftBoxText.isEmpty();
        QStringList texts;
        for (dao::Recordset rs = lofts(db, loftBoxText, false); !rs.eof(); rs.moveNext()) {
            // All texts are gathered before anything is posted: one empty text abandons the whole
            // upload, with nothing sent and no message from here.
            const QString text = ExportSlagdata(db, ui, CStr(NullToEmpty(rs.value(1))), chosen, QStringLiteral("web"));
            if (text.isEmpty())
                return;
            texts << text;
        }
        const QString joined = texts.join(QLatin1Char('|'));
        // Empty only when no loft matched, because an empty text has already returned above.
        if (joined.isEmpty()) {
            busy.say(ui, QStringLiteral("Ingen data fundet."));
            return;
        }
        const ServiceReply reply = ServiceExchange(baseUrl, QStringLiteral("/api/uploadClubData/%1/%2/%3").arg(*club, mode, kind),
                                                   QStringLiteral("POST"), ServerKaldBody(joined), work);
        switch (reply.outcome) {
        case ServiceReply::Outcome::Cancelled:
            busy.say(ui, stoppedUploadText(reply, QStringLiteral("medlemsprogrammet")), QStringLiteral("Info"),
                     Icon::Information);
            break;
        case ServiceReply::Outcome::Reply:
            // No text in the reply means that all went well. Otherwise "|" separates the messages,
            // so "a|b" is shown on two lines; the copy is needed because replace() changes the
            // string it works on.
            if (reply.text.isEmpty())
                busy.say(ui, QStringLiteral("Data er overført til medlemsprogrammet."), QStringLiteral("Info"), Icon::None);
            else
                busy.say(ui,
                         QStringLiteral("Følgende beskeder blev returneret fra medlemsprogrammet:\r\n\r\n")
                             + QString(reply.text).replace(QLatin1Char('|'), QStringLiteral("\r\n")),
                         QStringLiteral("Info"), Icon::None);
            break;
        case ServiceReply::Outcome::Refused:
            busy.say(ui, refusedText(QStringLiteral("Fejl ved dataoverførsel på internettet."), reply));
            break;
        default:
            // The remaining outcomes share one form: the general text for the outcome, then the
            // detail on its own line if there is one.
            busy.say(ui, ServiceFailureText(reply.outcome)
                             + (reply.detail.isEmpty() ? QString() : QStringLiteral("\r\n") + reply.detail));
            break;
        }
    } catch (const RuntimeError& e) {
        busy.say(ui, e.text());
    }
}

} // namespace pv::members
