#pragma once

#include "platform/dao/database.h"
#include "printing/print_kinds.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace pv::printing {

// The performance card ("Præstationskort") and the show entry ("Udstillingsanmeldelse") of one or
// more pigeons: every placed flight, from the season's statistics and the club's own races.

// The ring list of the card's box: each piece trimmed, "###-##-####", joined as quoted texts for
// an IN list ("'111-22-3333','444-55-6666'"); an empty last piece (a trailing comma) is dropped.
// A faulty piece gives its start and length in the text instead.
struct RingList {
    QString inList;
    QStringList rings; // the ring numbers themselves, in the order typed
    int faultStart = -1;
    int faultLength = 0;
    bool ok() const { return faultStart < 0; }
};
RingList parseRingList(const QString& text);
// Nine digits become "###-##-####"; any other text stays.
QString formatRingNumber(const QString& text);
// A number typed in the club's settings ("1,5"), as the statements write it ("1.5"); none for
// a text that is not a number. An empty text is empty.
std::optional<QString> statementNumber(const QString& text);

struct CardFilter {
    bool showEntry = false;  // the show entry adds the points
    QString rings;           // the IN list
    QString registries;      // "DSP" with a space for each registry not wanted
    QString percentage, federationMin, sectionMin, privateMin; // as typed; empty: no limit
};
// The flight statement (Q_Print_Præstationskort1 / Q_Print_UdstAnmeld1) for the season `year`
// (Null: own private races of every year only), for the rings of the IN list `rings` (empty: every
// pigeon).
QString flightStatement(bool showEntry, const Variant& year, const QString& rings = {});
// The outer statement (Q_Print_Præstationskort / Q_Print_UdstAnmeld). Raises RuntimeError
// "Ugyldig talværdi." for a percentage or distance that is no number.
QString cardStatement(const CardFilter& f);

// The lines naming each ring of `rings` that has no row in the card's statement `statement`:
// "Ringnummer ... findes ikke i duebestanden." or "Der er ingen placeringer at udskrive for
// ringnummer ...". Empty when every ring has its rows.
QStringList ringsWithNothingToPrint(dao::Database& db, const QString& statement, const QStringList& rings);

// The card or show entry. A ring with nothing to print is named in a message; when no ring has
// anything, the message is raised (RuntimeError) and nothing is printed.
PrintOut printPerformanceCard(const Udskriftsjob& job, dao::Database& db);

} // namespace pv::printing
