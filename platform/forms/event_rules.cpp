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

// The one walk through the places, in the order they see an event, until `visit` consumes it.
// The owner runs the rules through it and eventRuleOrder names the places through it, so the
// written order is the one run.
template <typename Visit>
bool walkPlaces(Visit&& visit)
{
    for (int place = 0; place < kPlaces; ++place) {
        if (visit(RulePlace(place)))
            return true;
    }
    return false;
}

// A place's name, tied to its enumerator rather than its position.
QString placeName(RulePlace place)
{
    switch (place) {
    case RulePlace::AltLetters:
        return QStringLiteral("AltLetters");
    case RulePlace::EnterAsTab:
        return QStringLiteral("EnterAsTab");
    case RulePlace::LeaveChecks:
        return QStringLiteral("LeaveChecks");
    case RulePlace::PendingRows:
        return QStringLiteral("PendingRows");
    case RulePlace::FixedDialogFrames:
        return QStringLiteral("FixedDialogFrames");
    case RulePlace::FirstFocus:
        return QStringLiteral("FirstFocus");
    case RulePlace::FocusSelection:
        return QStringLiteral("FocusSelection");
    case RulePlace::ActivationHandBack:
        return QStringLiteral("ActivationHandBack");
    case RulePlace::MdiKeys:
        return QStringLiteral("MdiKeys");
    case RulePlace::Teardown:
        return QStringLiteral("Teardown");
    }
    return QStringLiteral("place %1").arg(int(place));
}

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
        const bool consumed = walkPlaces([&](RulePlace place) {
            auto& rules = places_[size_t(place)];
            // Newest first. A rule may add or take out another while it runs (a window made or
            // deleted by the event, a message box's own loop): places are only appended to and
            // emptied while the owner runs, so the rules still to come stay where they were, and
            // one added sees the next event.
            for (size_t i = rules.size(); i-- > 0;) {
                if (EventRule* rule = rules[i].get(); rule && rule->filter(watched, event))
                    return true;
            }
            return false;
        });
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
    QStringList names;
    walkPlaces([&names](RulePlace place) {
        names.append(placeName(place));
        return false;
    });
    return names;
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
