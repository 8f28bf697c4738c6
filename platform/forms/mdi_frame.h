#pragma once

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
