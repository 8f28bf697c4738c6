#pragma once

#include <QString>
#include <QWidget>

class QListWidget;
class QPushButton;

namespace pv::champs {

// The championship dialog's tab "Deltagende slag": the lofts outside and inside the championship
// and the four buttons between them. Digits typed in a list jump to the loft of that number.
class ChampionshipLoftsTab : public QWidget {
    Q_OBJECT
public:
    explicit ChampionshipLoftsTab(int championship);

    // Reads both lists again.
    void fill();
    // Forgets the digits typed so far (the dialog was activated again).
    void forgetTyped() { TastetSlagnr.clear(); }

    QListWidget* lstIkkeDeltagendeSlag = nullptr;
    QListWidget* lstDeltagendeSlag = nullptr;
    QPushButton* cmdVaelgAlle = nullptr;
    QPushButton* cmdVaelg = nullptr;
    QPushButton* cmdFravaelg = nullptr;
    QPushButton* cmdFravaelgAlle = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void moveLofts(bool add, bool all);

    int championship_ = 0;
    QString TastetSlagnr;
};

} // namespace pv::champs
