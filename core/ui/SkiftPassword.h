#pragma once

#include <QDialog>

class QLineEdit;
class QPushButton;

namespace pv {

struct Session;

// The password change: sets, changes or removes the club's user password. It stays open after
// every refusal and failure and closes on success or "Annuller".
class SkiftPassword : public QDialog {
    Q_OBJECT
public:
    explicit SkiftPassword(Session& session, QWidget* parent = nullptr);

    // The main window's menu: refuses while a child window is open, else shows the dialog.
    static void openFromMenu(Session& session, QWidget* frame, bool childWindowOpen);

    static inline const char* const kCloseWindowsFirst = "Luk alle vinduer før password kan ændres.";

private:
    void cmdOK_Click();

    Session& session_;
    QLineEdit* txtGmlPassword = nullptr;
    QLineEdit* txtNytPassword1 = nullptr;
    QLineEdit* txtNytPassword2 = nullptr;
    QPushButton* cmdOK = nullptr;
    QPushButton* cndAnnuller = nullptr;
};

} // namespace pv
