#pragma once

#include <QCoreApplication>
#include <QObject>
#include <QStringList>

#include <utility>

class QEvent;

namespace pv::forms {

// One of the program's rules for keys, focus, activation and closing: a small class with one job.
// It sees the application's events before their receivers, in its place of the order below;
// returning true consumes the event, so the later rules and the receiver never see it.
class EventRule {
public:
    virtual ~EventRule() = default;
    virtual bool filter(QObject* watched, QEvent* event) = 0;
};

// The places of the rules, in the order in which they see an event (docs/architecture.md, "The
// program's event rules", says what each may consume). The order matters where two rules act on
// one event: a window's close passes the focused box's leave check before its pending grid rows.
enum class RulePlace {
    AltLetters,         // Alt with a letter never types
    EnterAsTab,         // Enter moves on in the dialogs that asked for it
    LeaveChecks,        // a box's check as the focus leaves it or its window closes
    PendingRows,        // a window's pending grid rows stored as it closes
    FixedDialogFrames,  // a fixed dialog frame held at the size it shows with
    FirstFocus,         // a window opens with the keyboard in its first control
    FocusSelection,     // a box the window focuses itself has its text selected
    ActivationHandBack, // a closing modal window hands the activation to the window under it
    MdiKeys,            // Ctrl+F4, Ctrl+W, Ctrl+F6, Ctrl+Tab; a child's button before a menu
    Teardown,           // a widget tree about to be deleted is made quiet; stays last (it counts the places)
};

// The places' names in the order the owner walks them, for the documentation and its test.
QStringList eventRuleOrder();

// Puts `rule` in `place`; the owner takes it and deletes it when the application ends. A place
// may hold several rules (one per main window); the newest sees the event first. The owner is
// the application's one event filter for these rules, installed with its first rule.
void addEventRule(RulePlace place, EventRule* rule);
// Puts a rule of type `Rule`, made from `args`, in `place` the first time it is asked for while
// the application runs; later calls do nothing. For the rules the program needs once, not one per
// window.
template <typename Rule>
inline bool eventRuleAdded = false; // for addEventRuleOnce: one per rule type
template <typename Rule, typename... Args>
void addEventRuleOnce(RulePlace place, Args&&... args)
{
    if (eventRuleAdded<Rule> || !QCoreApplication::instance())
        return;
    eventRuleAdded<Rule> = true;
    addEventRule(place, new Rule(std::forward<Args>(args)...));
}
// Takes `rule` out of its place again and deletes it.
void removeEventRule(EventRule* rule);

// Puts the owner in front of the application's other event filters again. Qt's MDI area puts in
// a filter of its own for Ctrl+Tab, which would otherwise take the key before the program's rule.
void putEventRulesFirst();

} // namespace pv::forms
