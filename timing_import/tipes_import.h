#pragma once

#include "timing_import/import_run.h"
#include "timing_import/sources.h"

#include <QFile>
#include <QString>

#include <memory>

namespace pv::text {
class CrLfLineReader;
}

namespace pv::timing {

// The Tipes import: the Tipes reader ([Programmer] Tipes) is started without arguments in the
// exchange folder ([Programmer] TipesMappe), after COMPORT.TXT there has named the port and the
// folder; its DUEDATA.TXT, one line per pigeon, is booked line by line. No final pass: each entry
// is computed as its line is booked.
class TipesSource : public ImportSource {
public:
    struct Options {
        int portDigit = 1;
        QString exchangeFolder; // without its separator
        QString program;        // the Tipes reader
    };
    explicit TipesSource(Options options);
    ~TipesSource() override;

    QString systemName() const override { return QStringLiteral("Tipes"); }
    QString logFileName() const override { return QStringLiteral("tipes.log"); }
    Fetched fetch(ImportRun& run) override;
    bool nextRecord(QByteArray* record) override;
    Booking book(ImportRun& run, const QByteArray& record) override;
    void close() override;
    bool runsFinalPass() const override { return false; }
    void deleteTransferFiles() override;

    // COMPORT.TXT: the port and the exchange folder with its separator, each line ended by CR LF.
    static QByteArray comportText(int portDigit, const QString& exchangeFolder);

private:
    Options options_;
    QFile file_;
    std::unique_ptr<text::CrLfLineReader> reader_;
};

// The source of the import dialog's Tipes choice.
std::unique_ptr<ImportSource> makeTipesSource(const SourceRequest& request, ImportForm& form);

} // namespace pv::timing
