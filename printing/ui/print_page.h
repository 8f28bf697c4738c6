#pragma once

// What the pages of the print form share: the form's context, a page's base with its "&Luk" and
// the writing of a command's outcome, and the builders of the pages' controls.

#include "platform/dao/database.h"
#include "platform/forms/data_grid.h"
#include "printing/championship_command.h"
#include "printing/print_database.h"
#include "printing/print_form_commands.h"

#include <QPushButton>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <exception>
#include <functional>
#include <optional>
#include <initializer_list>
#include <memory>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QRadioButton;

namespace pv::forms {
class DataControl;
}

namespace pv::printing {

// The form's data and its three data controls, which every tab reads.
struct PrintFormContext {
    dao::Database db; // what the form reads
    std::shared_ptr<PrintDatabase> prints; // where its prints store and read (PrintDatabase)
    QWidget* form = nullptr;
    forms::DataControl* slag = nullptr;
    forms::DataControl* kapflyvninger = nullptr;
    forms::DataControl* mesterskaber = nullptr;
    StandingsRoutines standings = calculationRoutines();
    std::function<void()> unload; // every "&Luk"
};

// A page of the print form: its "&Udskriv" and "&Luk" stand at its right edge.
class PrintPage : public QWidget {
    Q_OBJECT
public:
    PrintPage(PrintFormContext& context, QWidget* parent);

    QPushButton* udskriv = nullptr;
    QPushButton* luk = nullptr;

protected:
    // The page's two buttons, named as the page names them; "&Luk" unloads the form.
    QHBoxLayout* buttons(const char* printName, const char* closeName);
    // The page's control the commands name, or nullptr.
    virtual QWidget* control(form::Control) const { return nullptr; }
    // Writes the outcome into the session's print request and tells a refusal (the focus goes to
    // the box it names first); true when the print box is to open.
    bool write(const form::Outcome& outcome);
    void showPrintBox();
    // The gate of a print that reads the record a grid of the form has current: false where that
    // record went (told once), and the print stops.
    bool chosenStillStored(forms::DataControl* control);
    // The gate of a print for the loft chosen in a loft combo (one of its entries, "number -
    // name"): false where no loft carries that number and name any more (gone, or its number
    // given to another loft), told once; the entry then leaves the combo, which names no loft.
    // True for a text that is none of its entries: the command's own checks answer it.
    bool comboLoftStillStored(QComboBox* combo);
    // A print that could not be made, told as the print box tells it, after what the command had
    // to say before it failed (`before`, an empty line between), in one message.
    void showPrintFailure(const QString& why, const QString& before = {});

    PrintFormContext& context_;
};

// A field of the row a grid stands on; none when it stands on no row or on one deleted in another
// window since the grid was read (the print then has nothing chosen instead of failing).
std::optional<Variant> currentValue(forms::DataControl* control, const QString& field);

// The text of an error a step raised, for a message titled "Fejl".
QString errorText(const std::exception& e);

namespace build {

QString u(const char* s);

QCheckBox* check(QWidget* p, const char* name, const char* caption, bool checked = false);
QRadioButton* option(QWidget* p, const char* name, const char* caption, bool chosen = false);
QPushButton* button(QWidget* p, const char* name, const char* caption);
// An editable combo starts with no entry chosen and an empty text.
QComboBox* combo(QWidget* p, const char* name, const QStringList& items = {}, bool editable = true);
QLineEdit* box(QWidget* p, const char* name, const QString& text = {});
QLabel* label(QWidget* p, const char* name, const char* caption);
// A frame of widgets one under the other (in a vertical layout).
QGroupBox* frame(QWidget* p, const char* name, const char* caption, std::initializer_list<QWidget*> items);
// A row of widgets, left-aligned.
QHBoxLayout* row(std::initializer_list<QWidget*> widgets);
// The weeks 1 to 53.
QStringList weeks();
// The registries a race list can be limited to.
QStringList registries();
forms::GridColumn column(const char* caption, const char* field, int width, const char* format = "");
// A read-only grid over `data`.
forms::DataGrid* grid(QWidget* p, const char* name, forms::DataControl* data, const QList<forms::GridColumn>& columns);
// A read-only grid of the races.
forms::DataGrid* raceGrid(QWidget* p, const char* name, forms::DataControl* races);

// Digits and Backspace pass in `box`; other typed characters are dropped, control characters too
// unless `controls` lets them through. Keys that type nothing and the window's own keys pass.
void digitsOnly(QLineEdit* box, bool controls);
// Runs `left` whenever the focus leaves `w` for another control of its window (forms::SetLeaveCheck).
void onFocusOut(QWidget* w, std::function<void()> left);
// A loft combo completes a typed loft number to its entry when the focus leaves it.
void completesLoftNumber(QComboBox* combo);
// The leave check of a number box: "Ugyldig talværdi." (title "Fejl") unless `valid` takes the
// text; `close` passes without it.
void numberCheck(QLineEdit* box, std::function<bool(const QString&)> valid, QWidget* close);

} // namespace build

} // namespace pv::printing
