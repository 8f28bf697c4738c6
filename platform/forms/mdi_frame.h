#pragma once

// The rules this unit keeps, case by case.
//
// a child window of the main window: opens at its made size or larger to show every column and tab
// where the client area has room, its caption in the area; never smaller than it was made (or is
// held fixed): one larger than the area reaches past its edge, and the area's scroll bars (shown
// as needed) bring every control into view; once every child fits the whole area unscrolled again
// (the main window grown back, a larger child closed), the area goes back to its start and shows
// no bars (Qt would keep bars and offset that hold each other); its own close, hide, Esc or "Luk"
// takes its frame with it (no empty frame, the record no longer open); a frame closed by its own
// close (its close box, Ctrl+F4, the program's end) goes by that close, once the click or key that
// asked for it is handled, never inside a question the close lets come meanwhile (the window
// activated next tells a refused save): it is freed under its own handler otherwise; closing it
// brings back the child active before it; a click on its title leaves the keyboard on the control
// of the window that had it last, or on the grid of a cell whose editor closed as the window was
// left (Qt's frame would hand it to the control it noted when the window last lost the activation
// to another child, which a click into the window since does not replace: the race window's
// "Udskriv" after its print form; and where that control has gone, to the row of tabs); an
// Alt+letter its buttons share with a menu of the main window presses its button; it opens with
// the keyboard in the control it chose, else its first control (the one it named by
// `forms::setFirstControl`, else the first of its tab chain, never the row of tabs nor its scroll
// arrows; the event rule `FirstFocus`); Ctrl+F4 and Ctrl+W close the active child as its close box
// does, Ctrl+F6 and Ctrl+Tab go round the children in the order they were opened, Shift back, on
// every platform; Ctrl+PgDn and Ctrl+PgUp choose the next and previous tab (round the row, the
// innermost row of tabs round the keyboard, else the window's outermost) as a click on the tab
// does, so the window's tab checks run, with the keyboard put in the tab's page first wherever it
// was ("Luk", the row of tabs): on the control last used there, else the page's first, as Qt does
// from the page left, so the tab's own entry has the last word (the event rule `MdiKeys`); no
// window stands on its own: without a main window `showChildWindow` (and the report viewer)
// throws, a programming error, and tests hold their windows in a main window

#include <QMainWindow>
#include <QPointer>

class QAbstractButton;
class QKeySequence;
class QMdiArea;
class QMdiSubWindow;

namespace pv::forms {

// The MDI client area of the program's main window (the first MdiFrame made and still there);
// nullptr when there is none.
QMdiArea* mainMdiArea();
// Makes `child` a child window of `area` (deleted when it closes) and a loaded window, and
// returns its sub-window; nullptr (and nothing done) without an area. Not shown yet.
QMdiSubWindow* addMdiChild(QMdiArea* area, QWidget* child);
// Shows `window` as a child of the main window and makes it a loaded window. Without a main
// window it throws std::logic_error: no window of the program stands on its own.
void showChildWindow(QWidget* window);

// The main window: a QMainWindow whose client area is a QMdiArea holding the list windows, the
// record dialogs that are MDI children, the print form and the report viewer. Children added
// here are loaded windows (window_registry.h) until they close.
class MdiFrame : public QMainWindow {
    Q_OBJECT
public:
    explicit MdiFrame(QWidget* parent = nullptr);
    ~MdiFrame() override;

    // The first frame made and still alive (the program's main window), or nullptr.
    static MdiFrame* instance();

    QMdiArea* mdiArea() const { return area_; }

    // Makes `child` an MDI child (deleted when it closes) and a loaded window, and returns its
    // sub-window. The child is not shown yet.
    QMdiSubWindow* addChild(QWidget* child);
    // The inner widget of the active sub-window, or nullptr.
    QWidget* activeChild() const;
    // The children in the order they were added.
    QList<QWidget*> children() const;
    // Brings `child` to the front and gives it the keyboard (bringToFront, window_focus.h).
    void activate(QWidget* child);

protected:
    void changeEvent(QEvent* event) override;

private:
    // The frame's keys, one of the program's event rules (event_rules.h).
    class KeysRule;
    // The keys of the frame and its children: the window keys below, and an Alt+letter that the
    // active child's button shares with a menu. True when the event is taken.
    bool filterKeys(QObject* watched, QEvent* event);
    // Ctrl+F4 / Ctrl+W, Ctrl+F6 / Ctrl+Tab and Shift with them, in any child window or the frame.
    bool handleChildKey(QObject* watched, QEvent* event);
    // Ctrl+PgDn and Ctrl+PgUp: the next and previous tab of the child window's row of tabs.
    bool handleTabKey(QObject* watched, QEvent* event);
    // Activates the shown child `step` places on from the active one (1 next, -1 back).
    void activateNeighbour(int step);
    QAbstractButton* activeChildButton(const QKeySequence& key) const;

    QMdiArea* area_ = nullptr;
    KeysRule* rule_ = nullptr;
    QPointer<QMdiSubWindow> lastActive_; // the child active last, kept while none is

};

} // namespace pv::forms
