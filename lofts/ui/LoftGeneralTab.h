#pragma once

#include <QWidget>

class QLabel;
class QLineEdit;

namespace pv::forms {
class DataControl;
}

namespace pv::lofts {

// The loft dialog's tab "Generelle Informationer": the loft's number and name (editable only for
// a loft made from the list), its address boxes bound to the loft's row in `source`, and the
// marking and codes the dialog writes into that row itself.
class LoftGeneralTab : public QWidget {
    Q_OBJECT
public:
    explicit LoftGeneralTab(forms::DataControl* source, QWidget* parent = nullptr);

    // The number and name boxes with their captions, enabled or not.
    void setIdentityEditable(bool editable);

    QLabel* lblKodenr = nullptr;
    QLineEdit* Kodenr = nullptr;
    QLabel* lblNavn = nullptr;
    QLineEdit* Navn = nullptr;
    QLineEdit* Text1 = nullptr; // "Junior/Pensionist", the row's Markering
    QLineEdit* Kode[3] = {};
};

} // namespace pv::lofts
