#pragma once

// The rules this unit keeps, case by case.
//
// a change of tab (a click on a tab, Ctrl+PgDn and Ctrl+PgUp, a change by code) is a leave of the
// control the keyboard is in on the page shown: the keyboard leaves it while the page is still in
// view, so its leave check or grid cell runs there as on any move, and a refusal keeps the page,
// told once, with the keyboard where the refusal put it; the tab chosen never opens and the
// window's tab events (`beforeTabChange`, `tabChanged`) do not run. Passed, the keyboard goes into
// the new page as Qt sends it from the page left: to the control last used there while it is still
// in view (one on an inner tab's page that another tab replaced since is passed by), else the
// first Tab stops at. A leave whose own steps choose a tab themselves (a week or colour code left
// by Ctrl+PgDn reads the race reached and shows its tab anew, which that race may refuse) ends the
// change on the tab they chose, and its page is the one shown. A refusal that holds its place on a
// page no longer shown (a close refused for a row whose clock is missing), or meets it as that
// page is being left (a value the club file refuses as the grid's row is written, held once its
// message is answered, which undoes the change under way as a cell's own check does), shows that
// page as it was left, without the window's checks on entering a tab, so that the way out the
// refusal names (Esc) works there: one rule for every refusal that shows its place
// (`forms::showPagesHolding`, used by `DataGrid::holdRefusedRow` and `forms::holdRefusedPlace`; a
// plain `QTabWidget` is turned to the page). A menu entry of the main window that opens another
// window (the "Vis" and "Filer" entries, their keys Ctrl+S, Ctrl+K, Ctrl+M, Ctrl+I) first leaves
// the control the keyboard is in in the active child, as a move, also from a grid cell being
// edited (its editor keeps of Ctrl with a character only its own edits, copy, paste, undo, not the
// X11 key scheme's Ctrl+K that deletes to the line's end): a refusal keeps it there and opens
// nothing; passed, the keyboard goes back there when no window took it (a dialog closed, nothing
// opened)

#include "platform/forms/events.h"

#include <QList>
#include <QPair>
#include <QPointer>
#include <QTabWidget>

namespace pv::forms {

// A tab widget whose change of tab the dialog can refuse. When the user (or code) selects another
// tab, beforeTabChange runs first with the tab being left and the tab chosen; a handler that sets
// `cancel` keeps the tab that was shown (it may also select a third tab itself). Otherwise
// tabChanged follows with the tab that was left, as the dialogs' tab Click handlers expect.
//
// A change of tab is a leave of the control the keyboard is in on the page shown: the keyboard
// leaves it while the page is still in view, so its check runs there, as any move out of it. A
// refusal keeps the page and the keyboard where the refusal put it, told once; neither
// beforeTabChange nor tabChanged runs, and the tab chosen never opens. A click on a tab, the keys
// that change it and a change by code alike.
class TabWidget : public QTabWidget {
    Q_OBJECT
public:
    explicit TabWidget(QWidget* parent = nullptr);

    // The tab shown before the last accepted change (-1 at first).
    int previousTab() const { return previous_; }
    // True while the change of tab under way is undone: the page's leave was refused.
    bool leaveRefused() const { return refused_; }

signals:
    void beforeTabChange(pv::forms::TabChangeEvent& event);
    void tabChanged(int previousTab);

private:
    friend bool showPagesHolding(QWidget* control);

    // The tab bar's change, heard before the page it leaves is hidden.
    void leavingPage(int index);
    void onCurrentChanged(int index);
    // Shows the page `index` as it was left: the dialog's tab events do not run, and no control of
    // the page hidden is left by the person.
    void returnTo(int index);
    // The page of the tab the row of tabs names shown again, after a change overtaken by another.
    void showNamedPage();
    // The keyboard into the page now shown, as the page's hide would have sent it there.
    void keyboardIntoPage(QWidget* left);

    int shown_ = -1;
    int previous_ = -1;
    bool reverting_ = false;
    bool leaving_ = false;
    // The last change's leave: the keyboard left the page (it goes into the new one), or a
    // refusal held it in `held_`.
    bool keyboardLeft_ = false;
    bool refused_ = false;
    QPointer<QWidget> left_;
    QPointer<QWidget> held_;
};

// A refusal holds `control` for mending (a cell's own check, a row's, the club file's refusal of
// a value written): the pages of every tab widget it lies on are shown, a TabWidget's as they were
// left, whatever the window's own checks on entering a tab would say, so that the keyboard can
// reach it and the way out the refusal names (Esc) works there. The one way a refusal shows its
// place. False when a page could not be shown.
bool showPagesHolding(QWidget* control);

// The tab pages `w` lies on, each with its tab widget, outermost first: an inner tab widget's page
// is shown only when its own page is.
QList<QPair<QPointer<QTabWidget>, QPointer<QWidget>>> tabPagesAbove(QWidget* w);

} // namespace pv::forms
