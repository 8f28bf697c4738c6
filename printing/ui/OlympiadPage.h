#pragma once

#include "calculation/olympiad.h"
#include "platform/dao/database.h"
#include "printing/print_database.h"

#include <QWidget>

#include <array>
#include <memory>
#include <optional>

class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

namespace pv::printing {

// The print form's "Olympiade" page: the category editor (each box checked and stored as the
// focus leaves it), "Beregn" with its progress bar, "Slet" and "&Udskriv". The form fills the
// code and method lists when it loads.
class OlympiadPage : public QWidget {
    Q_OBJECT
public:
    // Its "Beregn" fills the working tables "&Udskriv" prints, both through `prints` (the print
    // form's); the category editor stores in `db`.
    OlympiadPage(dao::Database db, std::shared_ptr<PrintDatabase> prints, QWidget* parent);

    QLineEdit* box(int index) const { return boxes_[std::size_t(index)]; }
    QComboBox* combo(int index) const { return index == 0 ? code_ : method_; } // 0 the code, 6 the method
    QPushButton* lukButton() const { return luk_; }
    // The load's lists: the categories and the two methods.
    void fillLists();

    // The code combo left: loads the typed or chosen category, or clears the editor when empty.
    bool loadCategory();
    void cmdOLsletKat_Click();
    void cmdOLberegn_Click();
    void cmdPrintOL_Click();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void clearEditor();
    void setEditorEnabled(bool enabled);
    std::optional<QString> leaveBox(int index);
    std::optional<QString> leaveMethod();
    calc::OLBoxes boxes() const;
    QString code() const;

    dao::Database db_;
    std::shared_ptr<PrintDatabase> prints_;
    std::array<QLineEdit*, 38> boxes_{}; // txtOL(n) at n
    QComboBox* code_ = nullptr;   // cboOL(0)
    QComboBox* method_ = nullptr; // cboOL(6)
    QList<QLabel*> editorLabels_; // every label but the code's
    QListWidget* list_ = nullptr;
    QPushButton* beregn_ = nullptr;
    QPushButton* slet_ = nullptr;
    QPushButton* luk_ = nullptr;
    QFrame* progressA_ = nullptr;
    QFrame* progressB_ = nullptr;
};

} // namespace pv::printing
