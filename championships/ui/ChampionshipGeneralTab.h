#pragma once

#include <QList>
#include <QString>
#include <QWidget>

#include <utility>

class QCheckBox;
class QComboBox;
class QLineEdit;

namespace pv::champs {

struct ChampionshipEdits;

// The championship dialog's tab "Generelle Informationer": code, title and type, and the
// participation criteria. A change of the type tells the dialog (the counting labels and the
// races tab follow it); an edited code or title asks for a new caption.
class ChampionshipGeneralTab : public QWidget {
    Q_OBJECT
public:
    ChampionshipGeneralTab();

    // Shows and reads the row's code, title, type, its criteria check boxes and boxes (the
    // counting tab holds the rest).
    void show(const ChampionshipEdits& row);
    void read(ChampionshipEdits& edits) const;

    QLineEdit* Text1 = nullptr;
    QLineEdit* Text2 = nullptr;
    QComboBox* Mesterskabstype = nullptr;
    QCheckBox* Check1 = nullptr;
    QCheckBox* Check2 = nullptr;
    QCheckBox* Check3 = nullptr;
    QCheckBox* Check4 = nullptr;
    QCheckBox* Check6 = nullptr;
    QCheckBox* Check7 = nullptr;
    QLineEdit* Foreningsmarkering = nullptr;
    QLineEdit* Foreningsmarkering1 = nullptr;
    QLineEdit* Kode0 = nullptr;
    QLineEdit* Kode1 = nullptr;
    QLineEdit* Kode2 = nullptr;
    QLineEdit* Kun_aargang = nullptr;
    QLineEdit* Ekskl_Aargang = nullptr;
    QLineEdit* Koen = nullptr;

signals:
    void captionEdited();
    // The type shown, made one of the types.
    void typeChanged(const QString& type);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void typeRule();

    // The boxes and check boxes by the row's field, as they are shown and read.
    QList<std::pair<QString, QLineEdit*>> boxes_;
    QList<std::pair<QString, QCheckBox*>> checks_;
};

} // namespace pv::champs
