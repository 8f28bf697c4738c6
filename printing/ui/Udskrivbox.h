#pragma once

#include "platform/dao/database.h"
#include "printing/print_database.h"

#include <QDialog>
#include <QPointer>

#include <memory>

class QLineEdit;
class QRadioButton;
class QPushButton;

namespace pv::printing {

// The print box: the user chooses screen or printer and the number of copies, and "&Udskriv"
// prints the session's print request (udskriftsjob()) or shows it in a new viewer window. Every
// print command shows it modally after filling the request. The choices are kept in QVN.INI
// [Rapport] Destination and Kopier, read when it loads and written when it unloads.
class Udskrivbox : public QDialog {
    Q_OBJECT
public:
    // Prints through `prints` (the print form's, where its commands stored first).
    explicit Udskrivbox(std::shared_ptr<PrintDatabase> prints, QWidget* parent = nullptr);
    ~Udskrivbox() override;

    // Loads the print box and shows it modally; it unloads itself when done.
    static void showModal(std::shared_ptr<PrintDatabase> prints, QWidget* parent = nullptr);

    // The print handler of "&Udskriv".
    void Udskriv_Click();
    // Unloads without printing ("&Luk").
    void Command1_Click();
    // Writes the settings and unloads the box (deleted later); once only.
    void unload();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    bool event(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void reject() override;

private:
    void writeSettings();
    void printOrShow();

    std::shared_ptr<PrintDatabase> prints_;
    QRadioButton* optionSkaerm_ = nullptr;
    QRadioButton* optionPrinter_ = nullptr;
    bool opened_ = false; // the keyboard was put on the chosen destination
    QLineEdit* kopi_ = nullptr;
    bool unloaded_ = false;
    // The print shown on the screen, for showModal to bring to the front once the box is gone.
    QPointer<QWidget>* shownReport_ = nullptr;
};

} // namespace pv::printing
