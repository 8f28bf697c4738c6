#pragma once

#include <QString>

#include <functional>

namespace pv {
class Interaction;
namespace dao {
class Database;
}
} // namespace pv

namespace pv::members {

// Reads one loft's entry text (records "0", "1" and "2", lines ended by CR LF) into the race
// entries and the loft game, in one transaction that stays open while the user is asked. Returns
// false when the user cancelled (everything is then rolled back, except after a batch summary);
// true otherwise, even when a stop or an error rolled the text back. `batch` is true while a caller
// imports one text for each of many lofts: the stops, the error and the summary then offer Cancel.
// `setBusy` switches the busy pointer: on at the start, off once before the closing message.
bool ImportAnmeldelser(dao::Database& db, Interaction& ui, const QString& anmeldelse, bool batch,
                       const std::function<void(bool)>& setBusy = {});

} // namespace pv::members
