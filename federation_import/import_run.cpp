/*
 * Runs one import from the dialog's choices to the closing message. runImport settles the opening
 * questions, then hands over to one of three runs: entries, statistics, or the sectioned file that
 * serves the remaining items. The last two fetch the text, store it inside a transaction and
 * report through complete(), while entries are read from disk and passed to a registry host. The
 * runs share one Busy, switched off before an outcome is shown, and exceptions they let out become
 * messages in runImport.
 */
#include "federation_import/import_run.h"

#include "federation_import/field_rules.h"
#include "federation_import/import_items.h"
#include "federation_import/reconciliation.h"
#include "federation_import/sectioned_file.h"
#include "federation_import/statistics_file.h"
#include "platform/dao/database.h"
#include "platform/dao/transaction.h"
#include "platform/files/disk_full.h"
#include "platform/files/file_cause.h"
#include "platform/files/files.h"
#include "platform/files/wildcard.h"
#include "platform/interaction/interaction.h"
#include "platform/text/codepage.h"
#include "platform/value/errors.h"
#include "core/settings.h"
#include "platform/shell/registry.h"

#include <QDir>
#include <QFile>

namespace pv::fedimport {

namespace {

// The busy pointer of one run: on from the start, off exactly once on every way out, before the
// closing message.
class Busy {
public:
    explicit Busy(const std::function<void(bool)>& setBusy) : setBusy_(setBusy) { setBusy_(true); }
    ~Busy() { off(); }
    void off()
    {
        if (on_) {
            on_ = false;
            setBusy_(false);
        }
    }

private:
    // Refers to the hooks' function without copying it, so a Busy must not outlive the RunHooks it
    // was built from.
    const std::function<void(bool)>& setBusy_;
    bool on_ = true;
};

Answer say(Interaction& ui, const QString& text, const QString& title = QString(), Icon icon = Icon::None)
{
    return ui.message(Message{text, title, Buttons::OkOnly, icon, 1});
}

RunEnd complete(Interaction& ui, Busy& busy, const QString& text)
{
    busy.off();
    say(ui, text);
    return RunEnd::Completed;
}

RunEnd runSectioned(dao::Database& db, Interaction& ui, const FetchRequest& choice, const RunHooks& hooks, Busy& busy)
{
    const bool sectionData = isSectionData(choice.item);
    std::optional<Reconciliation> reconciliation;
    // Section data goes without a reconciliation, which also leaves out the club check, the loft
    // questions and apply() below.
    if (!sectionData)
        reconciliation = Reconciliation::build(db);
    const FetchResult fetched = GetData(db, ui, choice, hooks.work);
    if (fetched.text.isEmpty())
        return RunEnd::Stopped;
    if (reconciliation) {
        if (const auto refusal = reconciliation->check(db, fetched.text, fetched.record.typedClub)) {
            busy.off();
            ui.message(*refusal);
            return RunEnd::Stopped;
        }
        // All questions are answered before the transaction opens, so a Cancel on the last one
        // leaves the lofts as they were. The list is built once: an answer that clears a loft's
        // new name does not bring up a deletion question for the same loft.
        for (const auto& question : reconciliation->questions()) {
            if (!reconciliation->answer(question, ui.message(question.message))) {
                busy.off();
                return RunEnd::Stopped;
            }
        }
    }
    // Within the transaction apply() goes first, so the lofts already carry the file's names when
    // its records are stored. The commit is reached only when neither step has thrown.
    dao::Transaction tx(db);
    if (reconciliation)
        reconciliation->apply(db, isSeasonStart(choice.item));
    const MainPassResult result = storeSectionedFile(db, fetched.text, sectionData);
    tx.commit();
    // The data is committed by now, so this warning cannot stop the import and the run still ends
    // as Completed.
    if (const QString skipped = skippedFieldsText(result); !skipped.isEmpty()) {
        busy.off();
        say(ui, skipped, QStringLiteral("Advarsel"), Icon::Exclamation);
    }
    return complete(ui, busy, completionText(result));
}

RunEnd runStatistics(dao::Database& db, Interaction& ui, const FetchRequest& choice, const RunHooks& hooks, Busy& busy)
{
    const FetchResult fetched = GetData(db, ui, choice, hooks.work);
    if (fetched.text.isEmpty())
        return RunEnd::Stopped;
    dao::Transaction tx(db);
    // runImport has already put the year the user gave into the choice; the last argument tells
    // the QVN file from the section's.
    storeStatisticsFile(db, fetched.text, choice.year.toInt(), choice.item == kStatistikQvn);
    tx.commit();
    return complete(ui, busy, kImportenErFaerdig);
}

// The members' entry file from drive A or the chosen folder, handed whole to the entry import.
RunEnd runEntries(Interaction& ui, const FetchRequest& choice, const RunHooks& hooks, Busy& busy)
{
    // Every source but Path reads the disk folder, Url included.
    const bool driveA = choice.source != Source::Path;
    const QString folder = driveA ? settings::diskFolder() : choice.folder;
    const QStringList names = files::findFiles(folder, QStringLiteral("ANM*.TXT"));
    if (names.isEmpty()) {
        busy.off();
        say(ui, driveA ? QStringLiteral("Anmeldelsesfil ikke fundet på diskettedrev.")
                       : QStringLiteral("Anmeldelsesfil ikke fundet i den angivne folder."),
            QStringLiteral("Fejl"), Icon::Exclamation);
        return RunEnd::Stopped;
    }
    QString name = names.first();
    // Only a chosen folder with several matches asks; from the disk folder the first name found is
    // taken. Without a picker such a folder stops the run, just as a cancelled pick does.
    if (!driveA && names.size() > 1) {
        busy.off();
        const auto picked = hooks.pickFile ? hooks.pickFile(names) : std::nullopt;
        if (!picked)
            return RunEnd::Stopped;
        name = *picked;
    }
    QFile f(QDir(folder).filePath(name));
    if (!f.open(QIODevice::ReadOnly))
        throw RuntimeError(53, QStringLiteral("Filen %1 kan ikke læses: %2").arg(QDir::toNativeSeparators(f.fileName()), files::causeText(f)));
    // Not const, because the host takes the text by a reference it may change.
    QString text = text::fromAnsi(f.readAll());
    f.close();
    busy.off();
    shell::registry().host<EntryImportHost>().import(text, false);
    return RunEnd::Completed;
}

} // namespace

RunEnd runImport(dao::Database& db, Interaction& ui, const FetchRequest& choiceIn, const RunHooks& hooks)
{
    // Copied because the statistics year asked for below is written into it.
    FetchRequest choice = choiceIn;
    if (isSeasonStart(choice.item)
        && ui.message(Message{QStringLiteral("Alle data for sidste år pånær duebestand og fodringsserier vil blive slettet. "
                                             "Ønsker du at fortsætte."),
                              QStringLiteral("Advarsel"), Buttons::YesNo, Icon::Question, 1})
               != Answer::Yes)
        return RunEnd::Stopped;
    if (isStatisticsItem(choice.item)) {
        const auto year = askStatisticsYear(ui, hooks.today.isValid() ? hooks.today : QDate::currentDate());
        if (!year)
            return RunEnd::Stopped;
        choice.year = *year;
    }
    // Built after the opening questions, so they appear without the busy pointer, and outside the
    // try, so the handlers can still switch it off before their message.
    Busy busy(hooks.setBusy);
    try {
        if (isEntriesItem(choice.item))
            return runEntries(ui, choice, hooks, busy);
        if (isStatisticsItem(choice.item))
            return runStatistics(db, ui, choice, hooks, busy);
        // Takes the empty item too, which runs exactly like the adjustments.
        return runSectioned(db, ui, choice, hooks, busy);
    } catch (const MalformedLine& e) {
        // Caught ahead of std::exception, its base, because what() holds only the fault;
        // description() adds the line and section.
        busy.off();
        say(ui, kDisketteFejl + QStringLiteral("\r\n\r\n") + e.description());
    } catch (const std::exception& e) {
        busy.off();
        // Tested before the error number, so a 53 thrown by runEntries keeps its text with the
        // file's name and cause instead of the general missing-file message.
        if (isEntriesItem(choice.item)) {
            // The pick-up shows the failure's own description.
            say(ui, QString::fromStdString(e.what()), QStringLiteral("Fejl"), Icon::Exclamation);
            return RunEnd::Stopped;
        }
        const auto* runtime = dynamic_cast<const RuntimeError*>(&e);
        if (runtime && runtime->number() == 53)
            say(ui, QStringLiteral("Filen findes ikke på disketten!"), QStringLiteral("Filen mangler"));
        else if (runtime && files::isDiskFull(runtime->number()))
            // The diskette is only read: the full disk is the one named.
            say(ui, runtime->text(), QStringLiteral("Fejl"), Icon::Exclamation);
        else
            say(ui, kDisketteFejl + QStringLiteral("\r\n\r\n") + QString::fromStdString(e.what()));
    }
    return RunEnd::Stopped;
}

} // namespace pv::fedimport
