#pragma once

#include "federation_import/fetch.h"

#include <QDate>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace pv {
class Interaction;
namespace dao {
class Database;
}
} // namespace pv

namespace pv::fedimport {

// The members' entry import that takes the file of "Diskette m. anmeldelser (medlemsprogram)": the
// whole entry text and the several-lofts flag (always false here). A registry host that the
// entry-file import's install provides; the dialog offers the item only once it is installed.
struct EntryImportHost {
    std::function<void(QString& text, bool severalLofts)> import;
};

// What the OK run needs besides the choices: the busy pointer, the long-work runner of the
// downloads, and the file picker of the entries item.
struct RunHooks {
    std::function<void(bool)> setBusy = [](bool) {};
    LongWork* work = nullptr; // the long work the downloads yield to
    std::function<std::optional<QString>(const QStringList& names)> pickFile;
    QDate today;
};

enum class RunEnd {
    Completed, // "Importen er færdig" was shown: the dialog closes
    Stopped,   // the dialog stays open with its choices
};

// The OK button's run: the season-start warning, the statistics year, the fetch and the run that
// stores the item, with the dialog's error handling. Every change of one run is written in one
// transaction when it ends with "Importen er færdig", together with what the fetch recorded.
RunEnd runImport(dao::Database& db, Interaction& ui, const FetchRequest& choice, const RunHooks& hooks);

} // namespace pv::fedimport
