#pragma once

#include <QList>
#include <QString>

#include <optional>

class QPrinter;

namespace pv {

// Every question the program puts to the user goes through one interaction service: message
// boxes, input boxes, file and folder pickers and the printer dialog. Windows call it; code below
// the windows never does (it returns an outcome or an error text instead). Tests install a
// scripted service that records each question and gives the answers the test queued.

// The button sets of a message box, in the order the buttons appear.
enum class Buttons { OkOnly, OkCancel, AbortRetryIgnore, YesNoCancel, YesNo, RetryCancel };

enum class Icon { None, Critical, Question, Exclamation, Information };

// The button that closed a message box.
enum class Answer { Ok = 1, Cancel = 2, Abort = 3, Retry = 4, Ignore = 5, Yes = 6, No = 7 };

struct Message {
    QString text;
    QString title; // empty: the program's name
    Buttons buttons = Buttons::OkOnly;
    Icon icon = Icon::None;
    int defaultButton = 1; // 1 to 3, counted in the order of the buttons
};

struct InputRequest {
    QString prompt;
    QString title;
    QString defaultText;
    bool hidden = false; // a password: the typing is not shown
};

struct FileRequest {
    QString title;
    QString folder;   // where the picker starts
    QString fileName; // proposed name (save) or preselected file (open)
    QString filter;   // Qt filter text, for example "Tekstfiler (*.txt)"; empty for all files
};

struct FolderRequest {
    QString title;
    QString folder;
};

class Interaction {
public:
    virtual ~Interaction();

    virtual Answer message(const Message& message) = 0;
    // The text typed, or nothing when the user cancelled.
    virtual std::optional<QString> input(const InputRequest& request) = 0;
    // The chosen path, or nothing when the user cancelled.
    virtual std::optional<QString> openFile(const FileRequest& request) = 0;
    virtual std::optional<QString> saveFile(const FileRequest& request) = 0;
    virtual std::optional<QString> folder(const FolderRequest& request) = 0;
    // The system's printer dialog on `printer`; true when the user accepted it.
    virtual bool printerSetup(QPrinter* printer) = 0;
};

// The current service: the one installed last (the program installs the Qt one,
// installQtInteraction in platform/interaction/ui). Asking with none installed raises
// std::logic_error: a question never goes unanswered silently.
Interaction& interaction();
// Installs `service` (nullptr: none) and returns the one it replaces. The caller keeps ownership.
Interaction* setInteraction(Interaction* service);

// Shortcuts for the usual calls.
Answer msgBox(const QString& text, Buttons buttons = Buttons::OkOnly, Icon icon = Icon::None,
              const QString& title = QString(), int defaultButton = 1);
// The error message of the usual handler: title "Fejl", exclamation icon, OK.
void showError(const QString& text);

// The answers of a button set, in the order of its buttons.
QList<Answer> buttonsOf(Buttons buttons);
// True when `answer` is one of the buttons of `buttons`.
bool offers(Buttons buttons, Answer answer);

} // namespace pv
