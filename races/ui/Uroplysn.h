#pragma once

#include "platform/value/variant.h"

#include <QDialog>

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

protected:
    void showEvent(QShowEvent* event) override;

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
};

} // namespace pv::races
