/*
 * Carries one export through its busy state, its error messages and its delivery by diskette,
 * folder, mail or upload. The body given to run() enters the busy state and usually ends in
 * deliver(), which sends the Api medium to upload() and takes the others through prepareDiskette,
 * targetPath and writeFile, then readBack or mailFile where the medium calls for it. A step that
 * cannot go on throws, and run() turns the exception into a message or a quiet end. The SMTP
 * password lives in the session, so it is shared between runs.
 */
#include "federation_export/export_run.h"

#include "core/server_kald.h"
#include "core/session.h"
#include "core/diskette_question.h"
#include "core/settings.h"
#include "federation_export/secretariat_upload.h"
#include "platform/dao/dao_error.h"
#include "platform/files/atomic_write.h"
#include "platform/files/files.h"
#include "platform/interaction/interaction.h"
#include "platform/mail/mail_send.h"
#include "platform/mail/mime_message.h"
#include "platform/net/http_client.h"
#include "platform/text/codepage.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <optional>

namespace pv::fedexport {

namespace {

constexpr int kPathNotFound = 76;
constexpr int kPermissionDenied = 75;

// The first ordinary file in the root of the diskette folder: hidden files (dot files here),
// system files and folders are not seen.
QStringList disketteFiles(const QString& folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::NoDotAndDotDot, QDir::Name);
}

QString withSeparator(const QString& folder)
{
    // An empty folder stays empty, since a lone separator would name the root.
    if (folder.isEmpty() || folder.endsWith(QLatin1Char('\\')) || folder.endsWith(QLatin1Char('/')))
        return folder;
    return folder + QLatin1Char('\\');
}

int mailTimeoutMs()
{
    const net::Timeouts& t = net::defaultTimeouts();
    return t.connectMs + t.readMs;
}

} // namespace

void forgetMailPassword() { session().SmtpPassword.reset(); }

QByteArray ansiLines(const QStringList& lines)
{
    QByteArray bytes;
    // The last line gets its CR LF too: "AB" and "C" give 7 bytes. No lines give no bytes.
    for (const QString& line : lines)
        bytes += text::toAnsi(line) + "\r\n";
    return bytes;
}

// The request is copied, so later changes in the dialog do not reach a running export. The busy
// state is not entered here but by the body.
ExportRun::ExportRun(const ExportContext& context, const ExportRequest& request, ErrorStyle style)
    : context_(context), request_(request), style_(style)
{
}

// Covers exceptions that pass through run() because they are not among its handlers. leaveBusy
// does nothing if the state has already been left.
ExportRun::~ExportRun() { leaveBusy(); }

void ExportRun::enterBusy()
{
    if (busy_)
        return;
    // Set before the callback, so that if setBusy throws, the way out still calls setBusy(false).
    busy_ = true;
    context_.setBusy(true);
}

void ExportRun::leaveBusy()
{
    if (!busy_)
        return;
    // Cleared before the callback, so a second call, for example from the destructor, does not
    // report the end twice.
    busy_ = false;
    context_.setBusy(false);
}

void ExportRun::showError(const QString& text)
{
    if (style_ == ErrorStyle::OwnText)
        msgBox(text, Buttons::OkOnly, Icon::Exclamation, QStringLiteral("Fejl"));
    else
        msgBox(QString::fromUtf8(kFixedErrorText), Buttons::OkOnly, Icon::None);
}

// The order of the handlers matters: DeliveryError derives from RuntimeError and must come first,
// or its reason would be lost under the fixed text. Each handler leaves the busy state before its
// message, so that the box does not appear while the dialog is still marked busy.
void ExportRun::run(const std::function<void()>& body)
{
    try {
        body();
    } catch (const ExportStopped&) {
        leaveBusy();
    } catch (const DeliveryError& e) {
        leaveBusy();
        if (style_ == ErrorStyle::OwnText)
            msgBox(e.text(), Buttons::OkOnly, Icon::Exclamation, QStringLiteral("Fejl"));
        else
            msgBox(QString::fromUtf8(kFixedErrorText) + QStringLiteral("\r\n\r\n") + e.text(), Buttons::OkOnly, Icon::None);
    } catch (const RuntimeError& e) {
        leaveBusy();
        // With the fixed style the error's own text is dropped, unlike a DeliveryError, whose
        // reason is added below the fixed text.
        showError(e.text());
    } catch (const std::exception& e) {
        leaveBusy();
        showError(QString::fromLocal8Bit(e.what()));
    }
    // For a body that returned without leaving the busy state; after a handler it has no effect.
    leaveBusy();
}

// The step starts again from its beginning after each OK, so it must bear being repeated: it
// should assign its results rather than append to them. There is no limit on the attempts; the
// loop ends by success, Cancel or another error.
void ExportRun::retrying(const std::function<void()>& step)
{
    for (;;) {
        try {
            step();
            return;
        } catch (const RuntimeError& e) {
            // Only a drive that is not ready can be cured by the person at this point; other
            // errors go on to run().
            if (e.number() != files::DiskNotReady)
                throw;
            if (msgBox(QStringLiteral("Indsæt diskette i A-drevet!"), Buttons::OkCancel, Icon::Critical,
                       QStringLiteral("Ingen diskette i A:"), 2)
                != Answer::Ok) {
                leaveBusy();
                throw ExportStopped{};
            }
        }
    }
}

// Must be called within the body of run(), which catches the ExportStopped thrown here. Code after
// a call is not reached, so callers need no return.
void ExportRun::refuse(const QString& text, const QString& title)
{
    leaveBusy();
    msgBox(text, Buttons::OkOnly, Icon::Exclamation, title);
    throw ExportStopped{};
}

void ExportRun::askOrStop(const QString& text, const QString& title, int defaultButton)
{
    // The question is put while the busy state still holds, because Yes carries on with the
    // export. Anything but Yes counts as No.
    if (msgBox(text, Buttons::YesNo, Icon::Question, title, defaultButton) != Answer::Yes) {
        leaveBusy();
        throw ExportStopped{};
    }
}

void ExportRun::prepareDiskette()
{
    if (request_.medium != Medium::Diskette)
        return;
    // Asked once; then the diskette is emptied file by file until nothing ordinary is left.
    for (bool asked = false;; asked = true) {
        QString folder;
        QStringList names;
        // Folder and file list are read afresh on each pass, so the loop ends on what the drive
        // really holds. With three files, three passes delete one each and the fourth finds the
        // list empty.
        retrying([&] {
            folder = settings::diskFolder();
            files::requireDriveReady(folder);
            names = disketteFiles(folder);
        });
        if (names.isEmpty())
            return;
        const QString found = QDir(folder).filePath(names.first());
        if (!asked) {
            // refuse throws, so after a refusal the question below is not put and nothing is
            // deleted.
            if (const QString refusal = settings::diskEmptyingRefusal(folder); !refusal.isEmpty())
                refuse(refusal, QStringLiteral("Fejl"));
            askOrStop(settings::diskEmptyingQuestion(QString::fromUtf8("Disketten er ikke tom. Ønskes disketten slettet?"),
                                                     folder, names.size()),
                      QStringLiteral("Advarsel"), 1);
        }
        // The failure has to end the loop: the same file would otherwise head the list again on
        // each pass, without end.
        if (!QFile::remove(found))
            throw RuntimeError(kPermissionDenied, QString::fromUtf8("Filen kunne ikke slettes: ") + QFileInfo(found).fileName());
    }
}

QString ExportRun::targetPath(const QString& fileName) const
{
    switch (request_.medium) {
    case Medium::Diskette:
        return files::nativePath(QStringLiteral("A:\\") + fileName, settings::diskFolder());
    case Medium::Fil:
        // Without a chosen folder the file goes to the program folder.
        if (request_.folder.isEmpty())
            return QDir(context_.appPath).filePath(fileName);
        return files::nativePath(withSeparator(request_.folder) + fileName, settings::diskFolder());
    case Medium::Mail:
    case Medium::MailOutlook:
        return QDir(context_.appPath).filePath(QStringLiteral("Mail/") + fileName);
    case Medium::Api:
        // An upload has no file; deliver branches off before asking for a path.
        break;
    }
    return {};
}

QByteArray ExportRun::writeFile(const QString& path, const QStringList& lines)
{
    // Converted once, outside the retried step, so each attempt writes the same bytes and readBack
    // can compare against them.
    const QByteArray bytes = ansiLines(lines);
    retrying([&] {
        const QString folder = QFileInfo(path).absolutePath();
        if (request_.medium == Medium::Diskette)
            files::requireDriveReady(settings::diskFolder());
        // Only the mail folder is created on demand. For the other media a missing folder is an
        // error, so a mistyped path does not silently make a new one.
        if (request_.medium == Medium::Mail || request_.medium == Medium::MailOutlook)
            QDir().mkpath(folder);
        if (!QFileInfo(folder).isDir())
            throw RuntimeError(kPathNotFound, QStringLiteral("Stien blev ikke fundet: ") + folder);
        // Written aside and put in place whole: a failure leaves an older file as it was.
        QString error;
        if (!files::writeFileAtomic(path, bytes, &error))
            throw DeliveryError(error);
    });
    return bytes;
}

void ExportRun::readBack(const QString& path, const QByteArray& written)
{
    retrying([&] {
        // Tested first, so a diskette taken out after writing leads to the retry question and not
        // to a read error.
        files::requireDriveReady(settings::diskFolder());
        QFile file(path);
        // Opened without QIODevice::Text: text mode would turn CR LF into LF and the comparison
        // would fail.
        if (!file.open(QIODevice::ReadOnly))
            throw RuntimeError(kPathNotFound, QStringLiteral("Filen kunne ikke læses: ") + path);
        // readAll cannot report a failure itself, it just returns what it got; hence the check of
        // file.error() after it.
        const QByteArray read = file.readAll();
        if (file.error() != QFileDevice::NoError)
            throw RuntimeError(kPathNotFound, QStringLiteral("Filen kunne ikke læses: ") + path);
        // What the diskette gives back must be what was meant for it, not only readable.
        if (read != written)
            throw DeliveryError(QStringLiteral("Filen %1 på disketten er ikke som den blev skrevet (%2 af %3 byte). "
                                               "Prøv igen med en anden diskette.")
                                    .arg(QDir::toNativeSeparators(path))
                                    .arg(read.size())
                                    .arg(written.size()));
    });
}

void ExportRun::mailFile(const QString& path, const QString& subject)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw RuntimeError(kPathNotFound, QStringLiteral("Filen kunne ikke læses: ") + path);
    mail::MailMessage message;
    message.from = settings::mailSender();
    message.to = request_.email;
    message.subject = subject;
    message.attachmentName = QFileInfo(path).fileName();
    // The attachment is read from the file on disk, so writeFile must have finished before this is
    // called.
    message.attachment = file.readAll();
    const QByteArray mime = mail::buildMime(message);

    mail::SendResult result;
    if (request_.medium == Medium::Mail) {
        result = mail::sendWithCommand(settings::mailCommand(), mime, mailTimeoutMs(), context_.work);
    } else {
        mail::SmtpSettings s;
        s.host = settings::smtpHost();
        s.port = settings::smtpPort();
        s.user = settings::smtpUser();
        s.from = message.from;
        s.to = request_.email;
        s.connectTimeoutMs = net::defaultTimeouts().connectMs;
        s.timeoutMs = mailTimeoutMs();
        // A password is asked for only when both a host and a user name are set; otherwise the
        // send goes ahead without one.
        if (!s.host.trimmed().isEmpty() && !s.user.isEmpty()) {
            // Tests whether a password is held, not whether it has characters: an empty one that
            // was confirmed is kept and not asked for again.
            if (!session().SmtpPassword) {
                InputRequest ask;
                ask.prompt = QStringLiteral("Adgangskode til mailserveren %1 for %2:").arg(s.host, s.user);
                ask.title = QStringLiteral("E-mail");
                ask.hidden = true;
                const std::optional<QString> typed = interaction().input(ask);
                if (!typed) {
                    leaveBusy();
                    throw ExportStopped{};
                }
                session().SmtpPassword = *typed;
            }
            s.password = *session().SmtpPassword;
        }
        result = mail::sendWithSmtp(s, mime, context_.work);
        // Forgotten so that the next mail asks again; this one still ends in the MailError below.
        if (result.outcome == mail::SendResult::Outcome::AuthRefused)
            forgetMailPassword();
    }
    // Taken before the ok() test, so a stop by the user appears as information and not as a failed
    // mail.
    if (result.outcome == mail::SendResult::Outcome::Cancelled) {
        leaveBusy();
        msgBox(mail::stoppedText(result), Buttons::OkOnly, Icon::Information, QStringLiteral("Info"));
        throw ExportStopped{};
    }
    if (!result.ok())
        throw MailError(mail::failureText(result));
}

void ExportRun::upload(const QString& apiPath, const QStringList& lines)
{
    // The club number comes from the settings row: one that would change the path is not sent.
    if (!isPlainServicePath(apiPath))
        refuse(QStringLiteral("Foreningsnummeret i databasen kan ikke bruges i adressen %1.").arg(apiPath));
    // The outcome brings its own text, icon and title, shown whether the upload succeeded or not.
    // No exception follows from a failed one.
    const UploadOutcome outcome = SendTilSekretariat(request_.url, apiPath, serviceText(lines), context_.work);
    // The message comes with the normal pointer: the busy level goes first.
    leaveBusy();
    msgBox(outcome.text, Buttons::OkOnly, outcome.icon, outcome.title);
}

void ExportRun::deliver(const QString& fileName, const QString& apiPath, const QString& subject,
                        const QStringList& lines, bool completionAfterBusy)
{
    // Returns at once because upload() shows its own message; the completion text below would be a
    // second one.
    if (request_.medium == Medium::Api) {
        upload(apiPath, lines);
        return;
    }
    // Must come before writeFile, or the new file would be deleted with the old ones. It returns
    // at once for other media.
    prepareDiskette();
    const QString path = targetPath(fileName);
    const QByteArray written = writeFile(path, lines);
    if (request_.medium == Medium::Diskette)
        readBack(path, written);
    else if (request_.medium == Medium::Mail || request_.medium == Medium::MailOutlook)
        mailFile(path, subject);
    if (completionAfterBusy)
        leaveBusy();
    msgBox(completionText(request_.item));
    // Does nothing when completionAfterBusy has already left the state.
    leaveBusy();
}

} // namespace pv::fedexport
