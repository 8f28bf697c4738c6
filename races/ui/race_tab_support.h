#pragma once

#include "platform/forms/flag_guard.h"
#include "platform/interaction/interaction.h"
#include "platform/value/variant.h"
#include "races/race_tab_rules.h"
#include "races/release.h"

#include <QString>

#include <functional>

class QCheckBox;
class QComboBox;
class QEvent;
class QLineEdit;
class QPushButton;
class QWidget;

namespace pv::forms {
class DataControl;
class DataGrid;
class DataList;
struct KeyDownEvent;
struct KeyPressEvent;
} // namespace pv::forms

namespace pv::races {

// The state of the race dialog that more than one of its tabs use.
struct RaceDialogState {
    // An Enter-key handler of a grid is running; the grids' change handlers wait.
    bool GridKeyBusy = false;
    // The text of a date box when it got the focus (one value shared by the three date boxes).
    QString OldDato;
    // Digits typed into a loft list, searched as a loft number.
    QString TastetKodenr;
};

// Controls of the race dialog, named as the user and the tests know them.
QLineEdit* namedLineEdit(QWidget* parent, const char* name, int maxLength = 0);
QComboBox* namedComboBox(QWidget* parent, const char* name);
QCheckBox* namedCheckBox(QWidget* parent, const char* name, const char* caption);
QPushButton* namedButton(QWidget* parent, const char* name, const char* caption);

// A cell's or field's value as text; empty for Null, Empty and an empty text.
QString valueText(const Variant& v);

// A refusal titled "Fejl" with the exclamation icon.
Message fejl(const QString& text);

// Only the box the user works in moves on (Enter sent as typed); a change made by showing a
// race does not.
void moveOn(QWidget* box);
// A typed text in a box, completed and moving on by its typing rule; only while the user types
// in it.
void followTyping(QLineEdit* box, TypedText (*rule)(const QString&));
// Sends the key that follows a typed change of a grid cell.
void sendFollowKey(FollowKey key, bool keepNumLock);

// A focus-out event that really leaves the box: not a list dropping down, not another window
// taking over.
bool leavesBox(const QEvent* event);
// A focus-in event that really enters the box: not the focus coming back from a list or another
// window, after which what was typed before still counts as changed when the box is left.
bool entersBox(const QEvent* event);

// A refusal of a box as a message without a title.
std::optional<Message> refusalMessage(const std::optional<QString>& refusal);
// Gives the box the text its leave rule decided; the refusal to show, when there is one.
std::optional<Message> applyLeave(QLineEdit* box, const BoxLeave& leave);

// Enter (without Shift, Ctrl or Alt) in the entries or arrivals grid goes where the grid's rule
// says: another column of the row, or the row written and down to the next; F8 and other keys
// are left to the grid's own handler. It lets pending events run: false when they deleted the
// grid with its window, and the caller then returns at once.
[[nodiscard]] bool walkOnEnter(forms::DataGrid* grid, forms::KeyDownEvent& event,
                               const std::function<GridStep(int)>& rule, bool& gridKeyBusy);

// Digits typed into a loft list of the clocks or loft-game tab find the loft of that number.
void typeLoftNumber(QString& typed, forms::DataList* list, forms::KeyPressEvent& event);

// The handlers' re-entry guard.
using forms::FlagGuard;

} // namespace pv::races
