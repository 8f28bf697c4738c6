#pragma once

#include <QString>
#include <QWidget>

#include <functional>

namespace pv {

// The windows the dispatcher opens by name: the list windows ("SlagList", "KapflyvningerList",
// "MesterskaberList", "Stationer", "Indskud"), the record dialogs ("SlagDialog",
// "KapflyvningerDialog", "MesterskaberDialog") and the new-race dialog ("NyKapfl"). Each subsystem
// installs the factory of its own windows; until it does, a small stand-in takes the window's
// place behind the same names.
//
// What the dispatcher relies on:
// - a record list has a data control named "DataSource" and a bound grid named "DBGrid" over it,
//   and sets the session's AktivListe to its name when activated;
// - a record dialog carries the key of its record in the property "CurrentRecord" (the loft
//   dialog also "slagnavn", and the text boxes "Kodenr" and "Navn" with labels "lblKodenr" and
//   "lblNavn"); a race or championship dialog takes its record from the session's ValgtPost when
//   it is made.
using WindowFactory = std::function<QWidget*()>;

void setWindowFactory(const QString& name, WindowFactory factory);
// A new window of that name (its objectName is the name), from the installed factory or the
// stand-in.
QWidget* createWindow(const QString& name);

// Shows `window` as a child of the main window (or on its own when there is none) and makes it a
// loaded window.
void showChildWindow(QWidget* window);

} // namespace pv
