#pragma once

#include <QDialog>

class QLineEdit;
class QPushButton;

namespace pv {

struct Session;

// The logon dialog: asks for the club's user password (or the master value). OK with an accepted
// entry sets the session's LogonOK and closes; a wrong entry is refused with a message and may be
// tried again; "Annuller" and the close box leave LogonOK false.
class Logon : public QDialog {
    Q_OBJECT
public:
    explicit Logon(Session& session, QWidget* parent = nullptr);

    static inline const char* const kWrongPassword =
        "Ugyldigt password. Kontroller evt., at Caps Lock er slået fra.";

private:
    void cmdOK_Click();

    Session& session_;
    QLineEdit* txtPassword = nullptr;
    QPushButton* cmdOK = nullptr;
    QPushButton* cndAnnuller = nullptr;
};

} // namespace pv
