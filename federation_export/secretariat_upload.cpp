/*
 * Posts a report to the secretariat and turns the outcome of that exchange into one message for
 * the user. serviceText joins the lines with "|" and SendTilSekretariat puts line breaks back in
 * place of the same sign in the reply.
 */
#include "federation_export/secretariat_upload.h"

#include "core/server_kald.h"

#include <QStringList>

namespace pv::fedexport {

UploadOutcome SendTilSekretariat(const QString& server, const QString& path, const QString& text, LongWork* work)
{
    const ServiceReply reply = ServiceExchange(server, path, QStringLiteral("POST"), ServerKaldBody(text), work);
    const QString fejl = QStringLiteral("Fejl");
    switch (reply.outcome) {
    case ServiceReply::Outcome::Cancelled:
        return {stoppedUploadText(reply, QStringLiteral("sekretariatet")), QStringLiteral("Info"), Icon::Information,
                false};
    // A reply counts as sent, even when it carries messages back; an empty one gets a standard
    // text instead.
    case ServiceReply::Outcome::Reply: {
        QString answer = reply.text;
        answer.replace(QLatin1Char('|'), QStringLiteral("\r\n"));
        if (answer.isEmpty())
            return {QString::fromUtf8("Data er overført til sekretariatet."), QStringLiteral("Info"), Icon::None, true};
        return {QString::fromUtf8("Følgende beskeder blev returneret fra sekretariatet:\r\n\r\n") + answer,
                QStringLiteral("Info"), Icon::None, true};
    }
    case ServiceReply::Outcome::Refused:
        return {refusedText(QString::fromUtf8("Fejl ved dataoverførsel på internettet."), reply), fejl, Icon::Exclamation,
                false};
    // The remaining outcomes are worded by ServiceFailureText, with any detail on a line of its
    // own. Like a stop and a refusal, they leave sent false.
    default: {
        QString message = ServiceFailureText(reply.outcome);
        if (!reply.detail.isEmpty())
            message += QStringLiteral("\r\n") + reply.detail;
        return {message, fejl, Icon::Exclamation, false};
    }
    }
}

QString serviceText(const QStringList& lines)
{
    QString text;
    for (const QString& line : lines)
        text += line + QLatin1Char('|');
    return text;
}

} // namespace pv::fedexport
