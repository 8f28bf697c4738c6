#pragma once

#include <QDialog>

class QComboBox;
class QLineEdit;
class QPushButton;

namespace pv::races {

// The new-race dialog: a week, a colour code and its registry; "&Opret" stores the race with its
// prize rows, puts the race list back on its row and opens the race dialog on the new race.
class NyKapfl : public QDialog {
    Q_OBJECT
public:
    explicit NyKapfl(QWidget* parent = nullptr);

private:
    void weekChanged(const QString& text);
    void colourCodeChanged(const QString& text);
    void colourCodeComplete();
    void colourCodeChosen(int index);
    void create();

    QComboBox* uge_ = nullptr;
    QComboBox* farvekode_ = nullptr;
    QLineEdit* regi_ = nullptr;
    QPushButton* cmdOpret_ = nullptr;
};

} // namespace pv::races
