#include "platform/files/wildcard.h"

#include <QDir>

#include <algorithm>

namespace pv::files {

namespace {

// Glob match over case-folded texts: "*" is resolved by remembering the last star and retrying
// one character further on a mismatch, so the match is linear in practice and never recursive.
bool globMatch(const QString& name, const QString& pattern)
{
    qsizetype n = 0;
    qsizetype p = 0;
    qsizetype star = -1;
    qsizetype resume = 0;
    while (n < name.size()) {
        if (p < pattern.size() && (pattern.at(p) == QLatin1Char('?') || pattern.at(p) == name.at(n))) {
            ++n;
            ++p;
        } else if (p < pattern.size() && pattern.at(p) == QLatin1Char('*')) {
            star = p++;
            resume = n;
        } else if (star >= 0) {
            p = star + 1;
            n = ++resume;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern.at(p) == QLatin1Char('*'))
        ++p;
    return p == pattern.size();
}

} // namespace

bool matchesWildcard(const QString& name, const QString& pattern)
{
    const QString folded = name.toCaseFolded();
    const QString pat = pattern.toCaseFolded();
    if (globMatch(folded, pat))
        return true;
    // "X.*" also stands for "X" without an extension.
    if (pat.endsWith(QLatin1String(".*")) && !folded.contains(QLatin1Char('.')))
        return globMatch(folded, pat.chopped(2));
    return false;
}

QStringList findFiles(const QString& folder, const QString& pattern)
{
    const QStringList entries = QDir(folder).entryList(QDir::Files | QDir::NoDotAndDotDot);
    QStringList names;
    for (const QString& entry : entries) {
        if (!entry.startsWith(QLatin1Char('.')) && matchesWildcard(entry, pattern))
            names.append(entry);
    }
    std::sort(names.begin(), names.end(), [](const QString& a, const QString& b) {
        const int folded = a.compare(b, Qt::CaseInsensitive);
        return folded != 0 ? folded < 0 : a < b;
    });
    return names;
}

} // namespace pv::files
