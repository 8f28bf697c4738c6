#pragma once

// The rules this unit keeps, case by case.
//
// a value the database still refuses as a row is written (a text its field cannot take that no
// check of its box saw: a box the window fills itself) names where it was typed and hands it the
// keyboard: the data control asks the bound control whose `writeInto` raised for its place
// (`BoundControl::refusedPlace`: a box, or the box a hidden one is filled from,
// `forms::refusalShownIn`; a grid on the refused column), adds "Felt: <caption>" after an empty
// line to the error it raises, and once the message is answered (`forms::afterModalWindowsAbove`:
// the write itself runs no events, and nothing of the place is taken beneath the message) the tabs
// down to the place are shown as every refusal shows them (`forms::showPagesHolding`; a leave of
// its page, a tab click, Ctrl+PgDn/PgUp, a menu entry or its key, is refused there and told once)
// and the keyboard is there, its text selected (`forms::holdRefusedPlace`), or, where the place is
// the bound control itself, held its own way (`BoundControl::holdRefusal`: a grid's refused column
// and row), which the data control hands to the hold, so the hold knows no grid; a row refused as
// a duplicate of another row's key (3022, as the row is updated) says so in plain words and names
// the changed value of a field of a unique index of its table the same way
// (`BoundControl::duplicatePlace`, `forms::duplicateText`: a clock renamed to the number of the
// loft's other clock tells "Der findes allerede en post med Ur nr 01." and "Felt: Ur nr", the
// keyboard in that cell)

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

// What a person reads beside `box`: its label's text (a button's or tick's own text where no
// label names it), without its access key and closing colon; empty when it has none.
QString captionOf(const QWidget* box);

// Brings `box` forward for mending once the refusal's message is answered: the tabs down to it are
// shown as any refusal shows them (showPagesHolding) and it gets the keyboard with its text selected, or, where the box holds a refusal its
// own way (a grid: its refused column and row), `ownHold` runs instead, only while the box stands.
// It waits for the events to run and for the message (afterModalWindowsAbove): the write that met
// the refusal goes on without events, and nothing of the place is taken beneath the message.
void holdRefusedPlace(QWidget* box, std::function<void()> ownHold = {});

} // namespace pv::forms
