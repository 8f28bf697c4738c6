#pragma once

#include "platform/interaction/interaction.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace pv::test {

// The interaction service of the tests. While it lives it is the current service: it records
// every question and returns the answers the test queued, in order. A question with no queued
// answer of its kind fails the test, naming the question, and gets a safe answer (Cancel, No,
// Abort or OK for a message box; cancelled for the others). Answers left unused when it ends fail
// the test too, so a question that never came is noticed.
class ScriptedInteraction : public Interaction {
public:
    enum class Kind { Message, Input, OpenFile, SaveFile, Folder, Printer };

    struct Call {
        Kind kind = Kind::Message;
        QString text; // message text or input prompt
        QString title;
        Buttons buttons = Buttons::OkOnly;
        Icon icon = Icon::None;
        int defaultButton = 1;
        QString defaultText; // input box's proposal
        bool hidden = false;  // input box with hidden typing
        QString folder;      // pickers' start folder
        QString fileName;
        QString filter;
        bool busy = false;   // the busy pointer showed when it was asked
    };

    ScriptedInteraction();
    ~ScriptedInteraction() override;
    ScriptedInteraction(const ScriptedInteraction&) = delete;
    ScriptedInteraction& operator=(const ScriptedInteraction&) = delete;

    // Queue the answer of the next message box; it must be one of that box's buttons.
    void setNextAnswer(Answer answer);
    // Queue the next input box's answer: a text, or cancelled.
    void setNextInput(const QString& text);
    void setNextInputCancelled();
    // Queue the next file or folder picker's answer: a path, or cancelled.
    void setNextPath(const QString& path);
    void setNextPathCancelled();
    // Queue the next printer dialog's answer.
    void setNextPrinterAnswer(bool accepted);

    const QList<Call>& calls() const { return calls_; }
    // The text of every message box and prompt of every input box, in order.
    QStringList texts() const;
    // The last call; fails the test when there was none.
    Call last() const;
    int pending() const { return static_cast<int>(queue_.size()); }
    // Forgets the calls and the unused answers.
    void clear();

    // Shows each message box and input box on the screen before its answer is given, as the
    // program's own would take the activation from the window under it and give it back
    // (tests/support/window_testing.h, test::showQuestionsOnScreen); empty: nothing is shown.
    void setShowOnScreen(std::function<void(const Call&)> show) { show_ = std::move(show); }

    Answer message(const Message& message) override;
    std::optional<QString> input(const InputRequest& request) override;
    std::optional<QString> openFile(const FileRequest& request) override;
    std::optional<QString> saveFile(const FileRequest& request) override;
    std::optional<QString> folder(const FolderRequest& request) override;
    bool printerSetup(QPrinter* printer) override;

private:
    enum class Slot { Message, Input, Path, Printer };
    struct Scripted {
        Slot slot;
        Answer answer = Answer::Ok;
        std::optional<QString> text;
        bool accepted = false;
    };

    // The next queued answer when it is for `slot`; otherwise fails the test and returns nothing.
    std::optional<Scripted> take(Slot slot, const Call& call);
    std::optional<QString> path(Kind kind, const QString& title, const QString& folder,
                                const QString& fileName, const QString& filter);

    QList<Call> calls_;
    QList<Scripted> queue_;
    std::function<void(const Call&)> show_;
    Interaction* previous_ = nullptr;
};

const char* toString(ScriptedInteraction::Kind kind);

} // namespace pv::test
