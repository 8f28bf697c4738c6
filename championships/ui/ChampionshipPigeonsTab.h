#pragma once

#include <QWidget>

class QLineEdit;
class QListWidget;
class QPushButton;

namespace pv::champs {

// The championship dialog's tab "Deltagende duer": a ring number to add ("Tilføj" or Enter) and
// the championship's ring numbers to remove ("Slet", Delete, "Slet alle").
class ChampionshipPigeonsTab : public QWidget {
    Q_OBJECT
public:
    explicit ChampionshipPigeonsTab(int championship);

    // Reads the ring numbers again.
    void fill();

    QLineEdit* txtRingnr = nullptr;
    QPushButton* cmdAddRingnr = nullptr;
    QPushButton* cmdDelRingnr = nullptr;
    QPushButton* cmdClearRingnr = nullptr;
    QListWidget* lstDeltagendeDuer = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void addRingNumber();
    void removeRingNumbers(bool all);

    int championship_ = 0;
};

} // namespace pv::champs
