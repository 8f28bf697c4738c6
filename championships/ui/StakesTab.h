#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QWidget>

#include <utility>

class QGroupBox;
class QLabel;
class QLineEdit;
class QRadioButton;

namespace pv::champs {

// The stakes window's tab "Indskud": the stakes of the registry chosen by "Qvn" or "Sektion". The
// federation's row is read-only; the section's row is editable and stored when the user leaves
// it (another registry, the window closing).
class StakesTab : public QWidget {
    Q_OBJECT
public:
    StakesTab();

    // Shows the stakes row of that registry ('Qvn' or 'Sektion').
    void showRegistry(const QString& regi);
    // Stores the section's stakes when they are shown; false (after the message) on failure.
    bool leaveSection();

    QRadioButton* Option1 = nullptr;
    QRadioButton* Option2 = nullptr;
    QLineEdit* Regi = nullptr; // hidden: the registry shown
    QGroupBox* A_frame = nullptr;
    QGroupBox* B_frame = nullptr;
    QList<QLineEdit*> A_Klasse; // A_Klasse1 to A_Klasse6
    QList<QLineEdit*> B_Klasse; // B_Klasse1 to B_Klasse6
    QLineEdit* P_Klasse = nullptr;
    QLineEdit* E_Klasse = nullptr;
    QLineEdit* Slagspil = nullptr;
    QLineEdit* KL_Z = nullptr;
    QLineEdit* KL_R = nullptr;
    QLabel* lblDm = nullptr;

private:
    void optionClicked(const QString& regi);

    QList<std::pair<QString, QLineEdit*>> stakes_; // by the row's field
    QList<QWidget*> enabledByRegistry_;            // boxes, frames and labels
    bool sectionFound_ = false;
    QHash<QString, QString> shownRow_; // the stored texts of the row shown, by field
};

} // namespace pv::champs
