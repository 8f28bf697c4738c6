#pragma once

#include <QString>

namespace pv::settings {

// The question before a diskette is emptied: the command's own `question`, then the folder that
// stands for the diskette and how many files "Ja" deletes in it.
QString diskEmptyingQuestion(const QString& question, const QString& folder, qsizetype fileCount);

} // namespace pv::settings
