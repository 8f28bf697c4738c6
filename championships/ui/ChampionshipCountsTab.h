#pragma once

#include <QList>
#include <QString>
#include <QWidget>

#include <utility>

class QCheckBox;
class QLabel;
class QLineEdit;

namespace pv::champs {

struct ChampionshipEdits;

// The championship dialog's tab "Medtag antal...": how many pigeons and races count, with the
// count labels that follow the type, and "Medtag duer under min-mpm".
class ChampionshipCountsTab : public QWidget {
    Q_OBJECT
public:
    ChampionshipCountsTab();

    void show(const ChampionshipEdits& row);
    void read(ChampionshipEdits& edits) const;
    // The count labels of this championship type.
    void showLabels(const QString& type);

    QLineEdit* Antal_duer = nullptr;
    QLineEdit* ProcentAfsendte = nullptr;
    QLineEdit* Antal_flyvninger = nullptr;
    QLineEdit* Antal_L_flyvninger = nullptr;
    QLineEdit* Antal_M_flyvninger = nullptr;
    QLineEdit* Antal_S_flyvninger = nullptr;
    QLineEdit* Antal_P_flyvninger = nullptr;
    QLabel* lblDuerPrFlyvn = nullptr;
    QLabel* lblKapflPrSlag = nullptr;
    QLabel* lblLKapflPrSlag = nullptr;
    QLabel* lblMKapflPrSlag = nullptr;
    QLabel* lblSKapflPrSlag = nullptr;
    QLabel* lblPKapflPrSlag = nullptr;
    QCheckBox* Check5 = nullptr;

private:
    QList<std::pair<QString, QLineEdit*>> boxes_; // by the row's field
};

} // namespace pv::champs
