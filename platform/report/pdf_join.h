#pragma once

#include <QByteArray>
#include <QList>

#include <optional>

namespace pv::report {

// Joins PDF files into one whose pages are theirs, in order. It reads files as Qt's PDF writer
// writes them: one cross-reference table, every object in it in turn, one flat page tree, no
// object streams and no later updates. Each file keeps its own fonts and resources; the first
// gives the document information. Gives nothing for a file of another shape.
std::optional<QByteArray> joinPdfs(const QList<QByteArray>& files);

} // namespace pv::report
