#pragma once

#include "federation_export/export_run.h"

#include <QStringList>

namespace pv::fedexport {

// The three registers for the federation: ring series (item 5), pigeons (item 4) and the
// national-championship choices (item 6). Each writes a header and one line per row, by the
// channel the dialog chose.
void ExportRingserier(const ExportContext& context, const ExportRequest& request);
void ExportDuebest(const ExportContext& context, const ExportRequest& request);
void ExportDM(const ExportContext& context, const ExportRequest& request);

// "00", the club number and " 4.7".
QString registerHeader(const QString& club);

// "10", loft, ring year, first and last serial, and the supplementary mark. A series without a
// ring year is an error.
QString ringserieLine(const Variant& kodenr, const Variant& aar, const Variant& fra, const Variant& til,
                      const Variant& supplerende);

// One pigeon: "10", loft, ring number without its dashes, status, sex, codes, then the two
// vaccinations and the ownership check, separated by a Tab in the file and ">>" in the service
// body.
struct PigeonRow {
    Variant kodenr, ring, aktiv, koen;
    Variant kode[5];
    Variant vaccDato1, vaccKontrollant1, vaccDato2, vaccKontrollant2, ejerDato, ejerKontrollant;
};
QString duebestandLine(const PigeonRow& row, bool service);

// "10", loft, week and colour code of one national-championship choice.
QString dmLine(const Variant& slag, const Variant& uge, const Variant& farvekode);

// The national-championship check: a loft qualifies with at least 4500 km over its choices and at
// least three long or national flights among them.
struct DmLoft {
    int kodenr = 0;
    QString navn;
    qint64 metres = 0; // the distances summed in whole metres
    int longFlights = 0;
    bool qualifies() const { return metres >= 4500000 && longFlights >= 3; }
};
// The question of lofts without choices or below the minimum; empty when every loft qualifies.
QString dmQuestionText(const QList<DmLoft>& lofts);

} // namespace pv::fedexport
