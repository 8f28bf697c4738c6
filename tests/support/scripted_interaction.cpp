#include "tests/support/scripted_interaction.h"

#include "platform/shell/busy.h"

#include <gtest/gtest.h>

namespace pv::test {

namespace {

const char* slotName(int slot)
{
    static const char* const names[] = {"a message box", "an input box", "a file or folder picker",
                                         "the printer dialog"};
    return names[slot];
}

std::string describe(const ScriptedInteraction::Call& call)
{
    std::string s = toString(call.kind);
    if (!call.title.isEmpty())
        s += " titled \"" + call.title.toStdString() + "\"";
    if (!call.text.isEmpty())
        s += ": \"" + call.text.toStdString() + "\"";
    return s;
}

ScriptedInteraction::Call callOf(ScriptedInteraction::Kind kind)
{
    ScriptedInteraction::Call call;
    call.kind = kind;
    call.busy = shell::busyCount() > 0;
    return call;
}

// What a careful user would answer when the test has no answer: the way out.
Answer safeAnswer(Buttons buttons)
{
    for (Answer a : {Answer::Cancel, Answer::No, Answer::Abort})
        if (offers(buttons, a))
            return a;
    return Answer::Ok;
}

} // namespace

const char* toString(ScriptedInteraction::Kind kind)
{
    switch (kind) {
    case ScriptedInteraction::Kind::Message:
        return "message box";
    case ScriptedInteraction::Kind::Input:
        return "input box";
    case ScriptedInteraction::Kind::OpenFile:
        return "open-file picker";
    case ScriptedInteraction::Kind::SaveFile:
        return "save-file picker";
    case ScriptedInteraction::Kind::Folder:
        return "folder picker";
    case ScriptedInteraction::Kind::Printer:
        return "printer dialog";
    }
    return "?";
}

ScriptedInteraction::ScriptedInteraction() : previous_(setInteraction(this)) {}

ScriptedInteraction::~ScriptedInteraction()
{
    setInteraction(previous_);
    if (!queue_.isEmpty())
        ADD_FAILURE() << queue_.size() << " queued answer(s) never asked for; the first was for "
                      << slotName(static_cast<int>(queue_.first().slot));
}

void ScriptedInteraction::setNextAnswer(Answer answer) { queue_.append({Slot::Message, answer, {}, false}); }
void ScriptedInteraction::setNextInput(const QString& text) { queue_.append({Slot::Input, Answer::Ok, text, false}); }
void ScriptedInteraction::setNextInputCancelled() { queue_.append({Slot::Input, Answer::Cancel, {}, false}); }
void ScriptedInteraction::setNextPath(const QString& path) { queue_.append({Slot::Path, Answer::Ok, path, false}); }
void ScriptedInteraction::setNextPathCancelled() { queue_.append({Slot::Path, Answer::Cancel, {}, false}); }
void ScriptedInteraction::setNextPrinterAnswer(bool accepted)
{
    queue_.append({Slot::Printer, Answer::Ok, {}, accepted});
}

QStringList ScriptedInteraction::texts() const
{
    QStringList out;
    for (const Call& c : calls_) {
        if (c.kind == Kind::Message || c.kind == Kind::Input)
            out.append(c.text);
    }
    return out;
}

ScriptedInteraction::Call ScriptedInteraction::last() const
{
    if (calls_.isEmpty()) {
        ADD_FAILURE() << "no question was asked";
        return Call{};
    }
    return calls_.last();
}

void ScriptedInteraction::clear()
{
    calls_.clear();
    queue_.clear();
}

std::optional<ScriptedInteraction::Scripted> ScriptedInteraction::take(Slot slot, const Call& call)
{
    calls_.append(call);
    if (queue_.isEmpty()) {
        ADD_FAILURE() << "unexpected " << describe(call) << " (no answer queued)";
        return std::nullopt;
    }
    if (queue_.first().slot != slot) {
        ADD_FAILURE() << "unexpected " << describe(call) << " (the next queued answer is for "
                      << slotName(static_cast<int>(queue_.first().slot)) << ")";
        return std::nullopt;
    }
    return queue_.takeFirst();
}

Answer ScriptedInteraction::message(const Message& message)
{
    Call call = callOf(Kind::Message);
    call.text = message.text;
    call.title = message.title;
    call.buttons = message.buttons;
    call.icon = message.icon;
    call.defaultButton = message.defaultButton;
    const auto scripted = take(Slot::Message, call);
    if (show_)
        show_(call);
    if (!scripted)
        return safeAnswer(message.buttons);
    if (!offers(message.buttons, scripted->answer)) {
        ADD_FAILURE() << "queued answer " << static_cast<int>(scripted->answer) << " is not a button of "
                      << describe(call);
        return safeAnswer(message.buttons);
    }
    return scripted->answer;
}

std::optional<QString> ScriptedInteraction::input(const InputRequest& request)
{
    Call call = callOf(Kind::Input);
    call.text = request.prompt;
    call.title = request.title;
    call.defaultText = request.defaultText;
    call.hidden = request.hidden;
    const auto scripted = take(Slot::Input, call);
    if (show_)
        show_(call);
    return scripted ? scripted->text : std::nullopt;
}

std::optional<QString> ScriptedInteraction::path(Kind kind, const QString& title, const QString& folder,
                                                 const QString& fileName, const QString& filter)
{
    Call call = callOf(kind);
    call.title = title;
    call.folder = folder;
    call.fileName = fileName;
    call.filter = filter;
    const auto scripted = take(Slot::Path, call);
    return scripted ? scripted->text : std::nullopt;
}

std::optional<QString> ScriptedInteraction::openFile(const FileRequest& r)
{
    return path(Kind::OpenFile, r.title, r.folder, r.fileName, r.filter);
}

std::optional<QString> ScriptedInteraction::saveFile(const FileRequest& r)
{
    return path(Kind::SaveFile, r.title, r.folder, r.fileName, r.filter);
}

std::optional<QString> ScriptedInteraction::folder(const FolderRequest& r)
{
    return path(Kind::Folder, r.title, r.folder, {}, {});
}

bool ScriptedInteraction::printerSetup(QPrinter*)
{
    const auto scripted = take(Slot::Printer, callOf(Kind::Printer));
    return scripted && scripted->accepted;
}

} // namespace pv::test
