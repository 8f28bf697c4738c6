#include "platform/forms/event_rules.h"

#include <QCoreApplication>
#include <QPointer>

#include <algorithm>
#include <array>
#include <memory>
#include <vector>

namespace pv::forms {

namespace {

constexpr int kPlaces = int(RulePlace::Teardown) + 1;

// The application's one filter for the program's rules: each event goes through the places in
// their order, and within a place from the newest rule, until one consumes it.
class EventRules : public QObject {
public:
    void add(RulePlace place, EventRule* rule) { places_[size_t(place)].emplace_back(rule); }

    void remove(EventRule* rule)
    {
        for (auto& rules : places_) {
            const auto it = std::find_if(rules.begin(), rules.end(), [rule](const auto& r) { return r.get() == rule; });
            if (it != rules.end()) {
                // A rule may go while its place runs (a main window deleted by an event): it is
                // deleted once the owner is out of the loop.
                if (running_ > 0) {
                    gone_.push_back(std::move(*it));
                } else {
                    rules.erase(it);
                }
                return;
            }
        }
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        ++running_;
        bool consumed = false;
        for (auto& rules : places_) {
            // Newest first. A rule may add or take out another while it runs (a window made or
            // deleted by the event, a message box's own loop): places are only appended to and
            // emptied while the owner runs, so the rules still to come stay where they were, and
            // one added sees the next event.
            for (size_t i = rules.size(); i-- > 0 && !consumed;) {
                if (EventRule* rule = rules[i].get())
                    consumed = rule->filter(watched, event);
            }
            if (consumed)
                break;
        }
        if (--running_ == 0 && !gone_.empty()) {
            gone_.clear();
            for (auto& rules : places_)
                rules.erase(std::remove(rules.begin(), rules.end(), nullptr), rules.end());
        }
        return consumed;
    }

private:
    std::array<std::vector<std::unique_ptr<EventRule>>, kPlaces> places_;
    std::vector<std::unique_ptr<EventRule>> gone_;
    int running_ = 0;
};

EventRules* owner()
{
    static QPointer<EventRules> rules;
    if (!rules && QCoreApplication::instance()) {
        rules = new EventRules;
        rules->setParent(QCoreApplication::instance());
        QCoreApplication::instance()->installEventFilter(rules);
    }
    return rules.data();
}

} // namespace

QStringList eventRuleOrder()
{
    return {
        QStringLiteral("AltLetters"),     QStringLiteral("EnterAsTab"),         QStringLiteral("LeaveChecks"),
        QStringLiteral("PendingRows"),    QStringLiteral("FixedDialogFrames"),  QStringLiteral("FirstFocus"),
        QStringLiteral("FocusSelection"), QStringLiteral("ActivationHandBack"), QStringLiteral("MdiKeys"),
        QStringLiteral("Teardown"),
    };
}

void addEventRule(RulePlace place, EventRule* rule)
{
    std::unique_ptr<EventRule> held(rule);
    if (EventRules* rules = owner())
        rules->add(place, held.release());
}

void putEventRulesFirst()
{
    if (EventRules* rules = owner()) {
        QCoreApplication::instance()->removeEventFilter(rules);
        QCoreApplication::instance()->installEventFilter(rules);
    }
}

void removeEventRule(EventRule* rule)
{
    if (EventRules* rules = owner())
        rules->remove(rule);
}

} // namespace pv::forms
