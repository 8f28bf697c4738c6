#pragma once

#include <QDialog>
#include <QString>
#include <QStringList>

#include <optional>

class QListWidget;
class QPushButton;

namespace pv {

// The file picker: one name out of the names the caller added, kept in alphabetical order. OK
// needs a chosen name and hides the dialog, which stays loaded (forms::IsFormLoaded) with the
// answer; "Annuller", Esc and the close box unload it. Make it with new: cancel deletes it.
class FileList : public QDialog {
    Q_OBJECT
public:
    explicit FileList(QWidget* parent = nullptr);

    void addItem(const QString& name);
    // The selected name ("" when none).
    QString selectedText() const;

    // Lets the user choose one of `names`; nothing when cancelled.
    static std::optional<QString> choose(const QStringList& names, QWidget* parent = nullptr);

    static inline const char* const kChooseAFile = "Vælg en fil, som ønskes åbnet.";

    // Cancel unloads the dialog (OK only hides it, so a caller can read the answer and then
    // unload it itself).
    void reject() override;

private:
    void cmdOk_Click();

    QListWidget* lstFiles = nullptr;
    QPushButton* cmdOk = nullptr;
    QPushButton* cmdCancel = nullptr;
};

} // namespace pv
