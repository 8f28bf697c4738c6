#pragma once

#include "platform/value/variant.h"

#include <QDeadlineTimer>
#include <QDialog>

#include <optional>

class QLabel;
class QLineEdit;

namespace pv::races {

// The clock-information dialog: the start, control and shown time of one clock of one loft in a
// race week. "&Ok" checks them, asks about a large deviation and stores the clock row, setting the
// session's UroplysnGemt; "&Annuller" stores nothing.
class Uroplysn : public QDialog {
    Q_OBJECT
public:
    // The loft name, the clock number and the week of the race dialog that opens it.
    Uroplysn(const QString& slag, const QString& urNr, const Variant& week, QWidget* parent = nullptr);

    // Asked for by a clock number as its typing completed it: a key that leaves a cell (Tab,
    // Shift+Tab, Enter) coming before `typingEnds` and before anything else is typed here was typed
    // with the clock number, to leave its cell, before the person could see this dialog. It neither
    // moves the keyboard from the first box nor presses "&Ok".
    void keyboardFollowsTypedClock(QDeadlineTimer typingEnds);

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void ok();
    void typed(QLineEdit* box, bool date);

    QLabel* Slag = nullptr;
    QLabel* Urnr = nullptr;
    QLineEdit* Startdato = nullptr;
    QLineEdit* Starttid = nullptr;
    QLineEdit* Kontroldato = nullptr;
    QLineEdit* Kontroltid = nullptr;
    QLineEdit* Udviser = nullptr;
    int week_ = 0;
    std::optional<QDeadlineTimer> typingEnds_;
};

} // namespace pv::races
