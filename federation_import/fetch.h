#pragma once

#include "platform/value/variant.h"

#include <QString>

#include <functional>

namespace pv {
class Interaction;
class LongWork;
namespace dao {
class Database;
}
} // namespace pv

namespace pv::fedimport {

// Where the dialog's three option buttons say the data comes from.
enum class Source { Diskette, Url, Path };

// What a fetch reads of the dialog at the moment of the call.
struct FetchRequest {
    QString item;   // the list's text; empty when no item is chosen (fetched as the adjustments)
    Source source = Source::Diskette;
    QString url;    // the URL box
    QString folder; // the folder list's folder, a path on this system
    QString year;   // the statistics year, four digits (statistics items only)
    QString land;   // the club's country
};

// What a fetch wrote into the club settings row as soon as the data arrived, before the import
// checks or stores anything: a refused or failed import keeps it.
struct FetchRecord {
    QString typedClub;             // the club number the user typed; empty when none was asked
    Variant dataTime = Variant::null(); // the secretariat's data-time reply; Null when none came
    bool isEmpty() const { return typedClub.isEmpty() && dataTime.isNull(); }
};

struct FetchResult {
    QString text; // the whole file or reply; empty: nothing to import (the user has been told why)
    FetchRecord record;
};

// Fetches the chosen item's text from drive A, a folder, a download address or the federation's
// secretariat service, asking through `ui` where the fetch needs the user (the club number, a
// diskette) and showing its own failures there. Once the data arrived (also empty), a typed club
// number and the secretariat's data time are recorded at once (recordFetch); a failure records
// nothing. Downloads and service calls yield to `work` while they wait; one that the user stops
// returns the empty text, shows nothing and records nothing.
FetchResult GetData(dao::Database& db, Interaction& ui, const FetchRequest& request, LongWork* work = nullptr);

// Writes what the fetch left to record: the typed club number and the data time.
void recordFetch(dao::Database& db, const FetchRecord& record);

// The club number of the settings row padded to three digits, or empty when the database has
// none (no row, Null or "000").
QString clubNumber(dao::Database& db);

// The name fetched for an item and source, as the program writes it: "A:\SEK007.DAT" (drive A),
// "SEK007.DAT" (in the chosen folder), "KAR/KAR007.DAT" (after the download address) or
// "/api/club-program/get-data/007" (a path of the secretariat service).
enum class FetchWay { DriveA, Folder, Download, Service };
FetchWay fetchWay(const FetchRequest& request);
QString fetchName(const FetchRequest& request, const QString& club);

// The next line of `text` from the 1-based `position`, up to the next CR LF (a lone CR or LF stays
// inside its line) or the end; the position moves past the CR LF. Read while the position is not
// beyond the text's length.
QString GetLine(const QString& text, int& position);

// Null as the empty text; any other value as it is.
Variant NullToBlank(const Variant& value);

} // namespace pv::fedimport
