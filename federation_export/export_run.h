#pragma once

#include "federation_export/export_items.h"
#include "platform/dao/database.h"
#include "platform/value/errors.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

namespace pv {
class LongWork;
}

namespace pv::fedexport {

// What the export dialog hands to an export: its choices at the moment "Udlæs" was pressed.
struct ExportRequest {
    int item = -1;
    QString week;   // the week box text as typed
    Medium medium = Medium::Diskette;
    QString folder; // txtFilplacering
    QString email;  // txtEmailAdr
    QString url;    // txtURL: the secretariat service's base address
    // The weekly results report's national-flight choice and the answer to the finished question.
    int landsflyvningsvalg = 0;
    int landsflyvningFaerdig = 0;
};

// What an export needs of the session.
struct ExportContext {
    dao::Database db;
    QString appPath; // the program folder
    std::function<void(bool)> setBusy = [](bool) {};
    // The dialog's long work: the waits on a server (the upload, the mail) yield to it and end
    // when the user stops them. None: they block until they end.
    LongWork* work = nullptr;
};

// Ends an export without a further message (a No, a Cancel); the busy state is left by the run.
struct ExportStopped {};

// How an export words an unexpected error: the weekly report shows the error's own text under
// "Fejl"; the section and register exports show one fixed text under the program's title.
enum class ErrorStyle { OwnText, FixedText };

inline constexpr const char* kFixedErrorText = "Der er opstået en fejl ved udlæsningen! Kontakt sekretariatet";

// The SMTP password of the session (Session::SmtpPassword): asked for when a mail needs it, kept
// in memory only while the program runs, forgotten when the server refuses it.
void forgetMailPassword();

// One export from its start to its end: the busy state entered once and left exactly once on
// every way out, the drive-not-ready question around each step that touches the diskette, and
// the delivery steps that every export shares.
class ExportRun {
public:
    ExportRun(const ExportContext& context, const ExportRequest& request, ErrorStyle style);
    ~ExportRun();
    ExportRun(const ExportRun&) = delete;
    ExportRun& operator=(const ExportRun&) = delete;

    const ExportRequest& request() const { return request_; }
    const ExportContext& context() const { return context_; }
    dao::Database& db() { return context_.db; }

    void enterBusy();
    void leaveBusy(); // only when entered, and only once
    bool busy() const { return busy_; }

    // Runs the export's body under the error path: ExportStopped ends quietly; any other error
    // leaves the busy state and shows the error as the export's style words it.
    void run(const std::function<void()>& body);

    // Runs `step`; when the diskette drive is not ready, asks "Indsæt diskette i A-drevet!": OK
    // runs the step again, Cancel stops the export.
    void retrying(const std::function<void()>& step);

    // Leaves the busy state and shows a refusal ("Forening ukendt.", ...), then stops.
    [[noreturn]] void refuse(const QString& text, const QString& title = QStringLiteral("Fejl"));
    // Asks a Yes/No question; No leaves the busy state and stops.
    void askOrStop(const QString& text, const QString& title, int defaultButton);

    // The delivery of a finished report. On the secretariat channel the lines go to `apiPath` as
    // one text and the upload's message is shown after the busy state is left; otherwise the
    // diskette is emptied (when it is the medium), the file is written aside and put in place,
    // read back from the diskette or mailed, and the completion message is shown, before or
    // after the busy state is left as `completionAfterBusy` says.
    void deliver(const QString& fileName, const QString& apiPath, const QString& subject,
                 const QStringList& lines, bool completionAfterBusy = false);

    // The separate steps, for exports that need them in another order.
    void prepareDiskette();
    QString targetPath(const QString& fileName) const;
    // The file written whole, or a DeliveryError naming it and why (a full disk, a folder that
    // cannot be written); returns the bytes written.
    QByteArray writeFile(const QString& path, const QStringList& lines);
    // The file read back from the diskette must be `written`, byte for byte.
    void readBack(const QString& path, const QByteArray& written);
    void mailFile(const QString& path, const QString& subject);
    void upload(const QString& apiPath, const QStringList& lines);

private:
    void showError(const QString& text);

    ExportContext context_;
    ExportRequest request_;
    ErrorStyle style_;
    bool busy_ = false;
};

// A delivery that failed with a reason the person can act on; shown in its own words, or under
// the fixed text of an export that words its errors so.
class DeliveryError : public RuntimeError {
public:
    explicit DeliveryError(const QString& text) : RuntimeError(0, text) {}
};

// A mail that could not go; its text is the Danish reason ("Mailen kunne ikke sendes: ...").
class MailError : public DeliveryError {
public:
    using DeliveryError::DeliveryError;
};

// The lines of a report in the system's ANSI code page, each ended by CR LF.
QByteArray ansiLines(const QStringList& lines);

} // namespace pv::fedexport
