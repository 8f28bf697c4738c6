#pragma once

#include "platform/interaction/interaction.h"

#include <QString>

namespace pv {
class LongWork;
}

namespace pv::fedexport {

// What the upload has to tell the user: exactly one message on every path.
struct UploadOutcome {
    QString text;
    QString title;
    Icon icon = Icon::None;
    bool sent = false;
};

// Posts one report text to a path of the federation's secretariat service: the body is the JSON
// object {"data": text}, also for an empty text. The service's reply ("|" marks a line break), a
// refused status with or without its reason, or the connection failure is worded for the user.
// Given long work, the wait yields to it and a stop by the user ends it with one line saying
// whether the report may have reached the secretariat.
UploadOutcome SendTilSekretariat(const QString& server, const QString& path, const QString& text,
                                 LongWork* work = nullptr);

// The report lines as the service takes them: each line followed by "|", no line ends.
QString serviceText(const QStringList& lines);

} // namespace pv::fedexport
