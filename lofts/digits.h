#pragma once

#include <QString>

namespace pv::lofts {

// The digit rules of the loft boxes and ring cells.

// True when every character is one of "0" to "9" (also for the empty text).
inline bool digitsOnly(const QString& text)
{
    for (QChar c : text) {
        if (c < u'0' || c > u'9')
            return false;
    }
    return true;
}

// `text` with "0" put in front up to `width` characters.
inline QString zeroPadded(const QString& text, int width)
{
    return text.size() >= width ? text : QString(width - text.size(), u'0') + text;
}

} // namespace pv::lofts
