#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QWidget>

#include <optional>
#include <utility>

class QCheckBox;
class QLineEdit;

namespace pv::champs {

// A tab of the stakes window whose boxes and check boxes show fields of the club settings row.
// The window shows the row in every such tab, reads them all back into one save, and fills their
// blanks at an activation.
class SettingsTab : public QWidget {
    Q_OBJECT
public:
    // Shows the stored texts; nothing is editable when the table has no row.
    void showSettings(const QHash<QString, QString>& stored, bool found);
    // Adds the boxes' texts and the check boxes' ticks, by field.
    void readSettings(QHash<QString, QString>& texts, QHash<QString, bool>& checks) const;
    // Gives the boxes of these fields these texts.
    void setTexts(const QHash<QString, QString>& texts);

protected:
    // A box of a field, named; `editable` boxes may be edited when the row exists.
    QLineEdit* settingBox(QWidget* parent, const QString& name, const QString& field, bool editable);
    QCheckBox* settingCheck(QWidget* parent, const char* name, const char* caption, const char* field);

private:
    QList<std::pair<QString, QLineEdit*>> boxes_;
    QList<std::pair<QString, QCheckBox*>> checks_;
};

// "Markeringer": the sport pigeons per registry, the national-championship pigeons per distance,
// the mpm system and the placing points (whose change marks every race for recalculation).
class MarkingsTab : public SettingsTab {
    Q_OBJECT
public:
    MarkingsTab();
    // From now on a change of "Anvend placeringspoint" by the user marks every race.
    void watchPlacingPoints();

    QLineEdit* Text16 = nullptr; // Qvn lang
    QLineEdit* Text3 = nullptr;  // Qvn mellem
    QLineEdit* Text4 = nullptr;  // Qvn land
    QLineEdit* Text17 = nullptr; // Sektion
    QLineEdit* Sport_Privat = nullptr;
    QList<QLineEdit*> DM; // DM(1) to DM(3): marathon, long, middle
    QCheckBox* Check1 = nullptr;
    QCheckBox* chkPlacPoint = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void placingPointsChanged(bool ticked);

    std::optional<bool> oldPlacPoint_;
};

// "Hastighed": the minimum speeds of pigeons for export.
class SpeedTab : public SettingsTab {
    Q_OBJECT
public:
    SpeedTab();
    QLineEdit* Text1 = nullptr; // Lang
    QLineEdit* Text2 = nullptr; // Mellem
};

// "Tillæg": the supplements per pigeon and fixed.
class SupplementsTab : public SettingsTab {
    Q_OBJECT
public:
    SupplementsTab();
    QLineEdit* Text5 = nullptr; // Tillæg pr. due
    QLineEdit* Text6 = nullptr; // Fast tillæg
};

// "Max.point": per colour code the maximum points and the step points (pigeons per loft and step,
// filled or emptied together); colour code 99 is kept hidden.
class MaxPointsTab : public SettingsTab {
    Q_OBJECT
public:
    MaxPointsTab();
    struct ColourRow {
        int colourCode = 0;
        QLineEdit* MestPoint = nullptr;
        QLineEdit* SE_PointPrSlag = nullptr;
        QLineEdit* SE_PointStep = nullptr;
    };
    QList<ColourRow> rows; // as shown: the left block, then the right one
};

} // namespace pv::champs
