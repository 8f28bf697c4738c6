#pragma once

#include "platform/interaction/interaction.h"

namespace pv {

// The interaction service of the running program: Qt's message box, input dialog, file dialogs
// and printer dialog, with Danish button texts, parented to the active window.
class QtInteraction : public Interaction {
public:
    Answer message(const Message& message) override;
    std::optional<QString> input(const InputRequest& request) override;
    std::optional<QString> openFile(const FileRequest& request) override;
    std::optional<QString> saveFile(const FileRequest& request) override;
    std::optional<QString> folder(const FolderRequest& request) override;
    bool printerSetup(QPrinter* printer) override;

    // The Danish text of a button.
    static QString buttonText(Answer answer);
};

// Makes the Qt service the program's interaction service (one for the process).
void installQtInteraction();

} // namespace pv
