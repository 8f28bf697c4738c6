/*
 * Keeps one process-wide pointer to the interaction service and sends message boxes through it.
 * setInteraction() stores the pointer, interaction() hands it out, and msgBox() and showError()
 * end in its message(). buttonsOf() alone decides which answers a button set has and in what
 * order; offers() and the Qt box both read it.
 */
#include "platform/interaction/interaction.h"

#include <stdexcept>

namespace pv {

namespace {
Interaction*& current()
{
    static Interaction* service = nullptr;
    return service;
}
} // namespace

Interaction::~Interaction() = default;

Interaction& interaction()
{
    if (!current())
        throw std::logic_error("No interaction service is installed");
    return *current();
}

// A temporary replacement is undone by passing the returned pointer back in; `service` must
// outlive its time as the current one.
Interaction* setInteraction(Interaction* service)
{
    Interaction* previous = current();
    current() = service;
    return previous;
}

Answer msgBox(const QString& text, Buttons buttons, Icon icon, const QString& title, int defaultButton)
{
    return interaction().message(Message{text, title, buttons, icon, defaultButton});
}

void showError(const QString& text)
{
    msgBox(text, Buttons::OkOnly, Icon::Exclamation, QStringLiteral("Fejl"));
}

QList<Answer> buttonsOf(Buttons buttons)
{
    switch (buttons) {
    case Buttons::OkOnly:
        return {Answer::Ok};
    case Buttons::OkCancel:
        return {Answer::Ok, Answer::Cancel};
    case Buttons::AbortRetryIgnore:
        return {Answer::Abort, Answer::Retry, Answer::Ignore};
    case Buttons::YesNoCancel:
        return {Answer::Yes, Answer::No, Answer::Cancel};
    case Buttons::YesNo:
        return {Answer::Yes, Answer::No};
    case Buttons::RetryCancel:
        return {Answer::Retry, Answer::Cancel};
    }
    return {Answer::Ok};
}

bool offers(Buttons buttons, Answer answer)
{
    return buttonsOf(buttons).contains(answer);
}

} // namespace pv
