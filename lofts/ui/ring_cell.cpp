/*
 * Checks a ring typed into a grid cell in two steps, first its form and then the ring rule, and
 * reports through the event: a refusal sets cancel and shows a message, a pass replaces the typed
 * value with the normalised ring.
 */
#include "lofts/ui/ring_cell.h"

#include "core/fejltekst.h"
#include "core/validators.h"
#include "lofts/pigeon_inventory.h"
#include "platform/forms/events.h"
#include "platform/interaction/interaction.h"
#include "platform/value/conversions.h"

namespace pv::lofts {

bool takeTypedRing(forms::ColUpdateEvent& event)
{
    // Null and empty become an empty string, so CStr() is never handed a Null.
    const QString typed = event.value.isNull() || event.value.isEmpty() ? QString() : CStr(event.value);
    const std::optional<QString> ring = normaliseRing(typed);
    if (!ring) {
        event.cancel = true;
        msgBox(QString::fromUtf8(kNineDigits), Buttons::OkOnly, Icon::None, QString());
        return false;
    }
    if (!CheckRingnummer(Variant(*ring))) {
        event.cancel = true;
        msgBox(FejlTekst(), Buttons::OkOnly, Icon::Exclamation, QStringLiteral("Fejl"));
        return false;
    }
    event.value = Variant(*ring);
    return true;
}

} // namespace pv::lofts
