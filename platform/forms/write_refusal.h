#pragma once

#include <QString>

#include <functional>

class QWidget;

namespace pv::forms {

// A refusal the database gives a row write for one box or cell (a text its field cannot take that
// no check of the box saw) names that box and hands it the keyboard, so the person knows what to
// mend and where, whatever tab it lies on.

// The refusal's text with the place named after an empty line ("Felt: Dato").
QString refusalNaming(const QString& text, const QString& place);
// A row refused as a duplicate of another row's key, in the person's words: "Der findes allerede en
// post med Ur nr 01." for the value typed in the place named.
QString duplicateText(const QString& place, const QString& value);

// What a person reads beside `box`: its label's text, without its access key and closing colon;
// empty when it has none.
QString captionOf(const QWidget* box);

// Brings `box` forward for mending once the refusal's message is answered: the tabs down to it are
// shown as any refusal shows them (showPagesHolding) and it gets the keyboard with its text selected, or, where the box holds a refusal its
// own way (a grid: its refused column and row), `ownHold` runs instead, only while the box stands.
// It waits for the events to run and for the message (afterModalWindowsAbove): the write that met
// the refusal goes on without events, and nothing of the place is taken beneath the message.
void holdRefusedPlace(QWidget* box, std::function<void()> ownHold = {});

} // namespace pv::forms
