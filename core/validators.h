#pragma once

#include "platform/value/variant.h"

#include <QDate>
#include <QString>

namespace pv {

// Checks and normalisation of the texts that users type or timing systems deliver: ring numbers,
// dates, clock times and week numbers.

// True when the ring number "FFF-ÅÅ-NNNN" is valid; otherwise false with the reason in FejlTekst().
bool CheckRingnummer(const Variant& ring);

// The normalised date "DD-MM-ÅÅ", or an empty text after showing "Indtast dato på formen DDMMÅÅ".
QString CheckDato(const QString& text);

// The normalised time "TT:MM:SS", or an empty text after showing "Indtast tid på formen TTMMSS".
QString CheckTid(const QString& text);

// The same checks without the message, for callers that report the refusal themselves.
// `refused` tells a refusal apart from an empty entry.
QString normaliseDato(const QString& text, bool* refused);
QString normaliseTid(const QString& text, bool* refused);

// Seconds since midnight of a time text ("TTMMSS" or "TT:MM:SS") or a time of day, or -1.
int TidTilSek(const Variant& value);

// The absolute difference in seconds of two times (no wrap at midnight), or Empty when either is
// not a valid time.
Variant TidForskel(const Variant& a, const Variant& b);

// True when every character is a decimal digit (and for the empty text).
bool AllDigits(const Variant& value);

// A four-digit year for a year given with two digits, in the century window around this year.
int ExpandAar(const Variant& year);

// The Monday that begins ISO week 1 of a year.
QDate GetUge1Start(const Variant& year);

// The ISO 8601 week number of a date.
int GetUgeNr(const QDate& date);

} // namespace pv
