#pragma once

#include <QChar>
#include <QStringView>

#include <cstdint>

namespace pv::text {

// The Danish text order without regard to case: letters fold case and accents onto their base
// letter, æ (and ä), ø (and ö) and å follow z, and every other character keeps its code point, so
// spaces, digits and punctuation come before the letters. Both the database's text collation and
// the program's text comparisons use it, so a list sorted by one is in order for the other.

// The primary weight of one character in that order.
std::uint32_t danishWeight(QChar c);

// Negative, 0 or positive as a sorts before, with or after b.
int compareDanish(QStringView a, QStringView b);

} // namespace pv::text
