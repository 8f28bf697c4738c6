#pragma once

#include <QString>

namespace pv::fedimport {

// The data items of the import list, known everywhere by their texts whatever the source.
inline const QString kSaesonstart = QStringLiteral("Diskette m. sæsonstart");
inline const QString kJusteringer = QStringLiteral("Diskette m. justeringer");
inline const QString kSektionsdata = QStringLiteral("Diskette m. sektionsdata");
inline const QString kStatistikQvn = QStringLiteral("Diskette m. statistik (QVN)");
inline const QString kStatistikSektion = QStringLiteral("Diskette m. statistik (sektion)");
inline const QString kAnmeldelser = QStringLiteral("Diskette m. anmeldelser (medlemsprogram)");

// The message that ends every completed import.
inline const QString kImportenErFaerdig = QStringLiteral("Importen er færdig");
// The common failure of an import run.
inline const QString kDisketteFejl = QStringLiteral("Der er opstået en fejl på disketten! Kontakt sekretariatet");

// The statistics items are told apart by their common beginning.
inline bool isStatisticsItem(const QString& item) { return item.startsWith(QStringLiteral("Diskette m. statistik")); }
inline bool isSectionData(const QString& item) { return item == kSektionsdata; }
inline bool isSeasonStart(const QString& item) { return item == kSaesonstart; }
inline bool isEntriesItem(const QString& item) { return item == kAnmeldelser; }

// The section items (section data and the section's statistics); every other item, the empty
// text of an unchosen list included, is the federation's.
inline bool isSectionItem(const QString& item) { return item == kSektionsdata || item == kStatistikSektion; }
inline bool isFederationItem(const QString& item) { return !isSectionItem(item) && !isEntriesItem(item); }

} // namespace pv::fedimport
