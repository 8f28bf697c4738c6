#pragma once

#include "platform/value/variant.h"
#include "races/race_tab_rules.h"

#include <QList>
#include <QWidget>

#include <optional>

class QCheckBox;
class QLineEdit;
class QScrollBar;

namespace pv {
struct Message;
}

namespace pv::forms {
class DataControl;
}

namespace pv::races {

class KapflyvningerDialog;
struct LoftItem;

// The race dialog's tab "Diverse": the delivery date, honorary prizes, comments and stipulated
// release date of the race row, and the Forfald marks of the week shown, one box per loft over a
// scroll bar.
class RaceMiscTab : public QWidget {
    Q_OBJECT
public:
    RaceMiscTab(KapflyvningerDialog& dialog, forms::DataControl* race);

    // The lofts the Forfald boxes stand for, read when the dialog loads.
    void setLofts(const QList<LoftItem>& lofts);
    // Reads the Forfald marks of the week shown and shows them.
    void LoadForfald();
    void DisplayForfald();
    // The bound boxes whose emptied text is stored as Null.
    QList<QLineEdit*> nullableBoxes() const;

    QLineEdit* IndlevDato = nullptr;
    QLineEdit* Text2 = nullptr;
    QLineEdit* Text6 = nullptr;
    QLineEdit* StipLoesladelsesdato = nullptr;
    QCheckBox* forfaldMark[kForfaldBoxes] = {};
    QScrollBar* vscrlForfald = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* buildForfaldFrame();
    void forfaldClicked(int box);
    std::optional<Message> dateLeft(QLineEdit* box, RaceDate which);

    KapflyvningerDialog& dialog_;
    int AntalSlag = 0;
    QList<Variant> SlagKodenr;
    QList<QString> SlagNavn;
    QList<bool> ForfaldValgt;
};

} // namespace pv::races
