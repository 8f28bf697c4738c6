#pragma once

// The random pass, case by case:
// The random-input test (`tests/random_input/`) builds the program as `main` does
// (`pv::installAll` on a `shell::ScopedRegistry`, the main window after its start-up) on a club in
// mid-season, its outside services pointed at nothing that answers (settings files), the printer
// output and the interaction service replaced. `test::RandomInput`
// (`tests/support/random_input.h`) opens each window as the user does (every menu entry; the loft,
// race and championship dialogs by a double-click on their list's row; a new race), turns to each
// tab of each tab control by a click on its tab bar, the next tab not yet visited each time its
// share of the window's events is sent (the order the window made them, so the same for a seed;
// the tabs not reached are turned to before the window is left), sends a seeded stream of keys and
// clicks, answers every question with a random one of its buttons, and closes what is left.
// Windows the run's window opens in turn (a record's dialog, the print viewer) get events too. A
// window that lost the activation is given it back before the next event, as a person's click
// would; the run's window (the one its open showed, a modal one included) is opened again when it
// closed.
//
// Another program:
// Another program: at a share of the events (`RandomInput::anotherProgram`, in the whole-program
// pass 2 of each hundred, `PEL_RANDOM_OTHER_EVENTS`) another program on the desktop
// (`test::OtherProgram`, an X client of its own in the screen's lower right corner) takes the
// keyboard by a click through the X server, and a click on the window's title gives it back. At a
// share of the messages (50 of each hundred, `PEL_RANDOM_OTHER_MESSAGES`) the message is shown as
// a box on the screen, modal over the active window as the program's own service shows it, in a
// modal loop of its own (as `QMessageBox::exec`: what the handler that asked set to be deleted
// later, a grid cell's editor in its own focus-out, stays until that handler is done), and while
// it is up another program takes the keyboard and a click gives it back: on the box's title, on
// the button chosen for the answer, or on the title of the window the message is about; a click on
// that button then answers it; where the box went while the other program had the keyboard last,
// the person clicks the title of the window it was about once the handler that told it has gone on
// (a step of its own, never inside the box's loop; a box the handler tells next comes up with the
// keyboard and drops that click). Meanwhile the events run as under a box of the program's own,
// and no step is sent (a modal window that came over the box gets its steps); once the box is
// answered no step is sent either until its loop has handed the answer back to the handler that
// told it. A question asked while a message is up (a message, an input or a picker that an
// activation, a re-read or a timer started) fails the run, once for the box, and is answered at
// once. The other program takes the keyboard only once the program's windows have settled (300 ms
// after one was last shown, hidden, activated or deactivated: the window manager may still hand a
// window the keyboard its activation asked for). A program that then takes the keyboard back
// before the click back fails the run, unless it showed a window meanwhile (a message a timer
// told, which comes up asking for the keyboard: noted in the trail); one that gets none back by
// the click fails it too. The window, the box and its button may go while the other program has
// the keyboard (the click back then goes to the main window's title, as it does where a child
// window's title lies out of its area's view or off the screen, where no click reaches the
// program); a modal window that came up meanwhile gets the click back on its title, as it keeps
// the others from the person (one that comes up after the click, left without the keyboard, ends
// the wait for it and gets a click on its title next; one that the click's own activation opens
// runs its loop, and the steps in it, inside the wait, whose time then starts anew once it has
// gone); a window of the program lying over the other program's leaves no turn (a person has
// nothing to click). Each wait of these (for the keyboard, for a box to go) ends after a third of
// `PEL_RANDOM_HANG` at most and fails the run in its own words; the watch against a hang counts
// from its start. Unit tests of the pass leave it off. Steps of this kind draw on a generator of
// their own (from the seed), so the keys and clicks of a seed stay the same. A menu entry that
// shows no window of its own (the window arrangements, the printer set-up, "Afslut") runs again
// with the loft and race lists and a race open behind it. The pickers answer with the sandbox's
// files: a missing one, a text file, and valid ones (the example season start as the club's, the
// federation exports' golden files, a week backup).
//
// Steps:
// Steps: each event is one step, queued on the event loop behind what the program queued for
// itself (the keys a complete cell sends to move on, the calls it queued to run after a handler,
// and what those queue in turn), as a person's next key or click reaches it after those: a step
// goes to the back of the queue again while the program's own keep coming (eight times at most). A
// step never runs inside another step's handler: when a handler runs the event loop itself
// (`processEvents`), the next step waits until that handler is done; only a modal window or menu
// that opened meanwhile, or long work (`forms::LongWorkHost`) that takes its cancel and started
// meanwhile, gets steps from inside it (work already running when a step began is the loop that
// step runs in: the step's own turns of the loop take no step). A double-click whose first press
// or release brought a message ends there, as the message's box takes the rest of it. A button an
// Alt+letter pressed (Qt shows its press and clicks it 100 ms later) is clicked before the next
// step, as a person's next key comes after that click (the pass waits 1 s at most).
//
// Interludes:
// Interludes: in the middle of a run (once a thousand events in a long one) the run's window is
// left by a way out, a window of the menu "Filer" is opened (the print form at the first, then any
// of them: imports, exports, backups, repair, upgrade, password) and given a few events and left,
// and the run's window is opened again. What a closed window leaves behind for the next to read
// shows there.
//
// The end of a run, and what fails it:
// At the end of a run the run's window is left by one of its ways out (close box, where its frame
// draws one a click reaches, not in a frame too narrow for it, nor in one lying behind a maximised
// child window (a press there would activate it, the area would maximise it, and the press would
// land in its contents), and not before the frame has settled from a resize: Qt's frame places its
// title bar's controls 200 ms after a resize, a person's pointer gets there later, so the click
// waits that out; the pointer comes to the box by two moves, as the frame takes the first after a
// stay on its title, where a click back through the X server left the pointer, for the way on of a
// move of the window; Esc for a dialog, the program's end, "Luk"); after a refusal (a question)
// the close box is tried again first, and after each refusal in a row from the second the person
// undoes the typing that refusal names, as it tells a person: Esc where the keyboard is in the
// refused grid (the one the refusal gave the keyboard, which may be another window's, a cell that
// kept the keyboard from the close box; then each grid of the window holding a typed cell or row,
// the keyboard put into it by a click on its refused cell, the tabs down to it clicked first),
// Ctrl+Z in the refused box that holds the keyboard (which may be another window's) and in each
// box of the window that holds typing (a text too long for its field, no number, no date), Delete
// in the refused box when it rewrote the typing and left nothing to undo (six digits in a time box
// become `99:99:99`; the refusal left its whole text selected). This holds on every club file: a
// box stored in nothing (a new clock's defaults) keeps its check on a file that stores nothing
// too. Typing that cannot be stored (its box's or grid's file is write-protected or damaged,
// `forms::nothingCanBeStoredFrom`) is never undone: it must keep no one. A window still refusing
// after eight refusals fails the run, with the last refusal's text (and whether typing was undone
// between them), at the run's end and mid-run before an interlude alike; mid-run the window is
// then closed by force (what it holds dropped, hidden if it still refuses) and the run goes on.
// The windows the run left loaded are unloaded, their refused typing undone after each round that
// unloaded none; one still loaded after that fails the run with its reason (what it held is then
// dropped, so the next run starts without it). A window of the run that is no form (a viewer) and
// refuses its close has its refused typing undone and is closed again; still open, it fails the
// run and is hidden. A window whose long work runs refuses to close and takes "Luk", Esc and its
// close box as its cancel: the way is not judged, and the next is tried at a later step, once the
// work had its turn. A run fails on a crash, a hang (a watchdog thread: no event for
// `PEL_RANDOM_HANG` seconds; it also watches the test unload the windows the runs left loaded,
// where a question has nobody to answer it), an exception out of an event handler (the program's
// `forms::Application` shows it and goes on; the test's application reports it), a message with a
// text only a fault shows (the list `RandomInput::faultTexts`, each with its reason: invalid use
// of Null, a type mismatch past a box's own check, an object not set, a subscript out of range,
// ...; a text is let pass only in the one window whose rules give it), a way out that leaves the
// window open without a word (for the close box it says where the keyboard was and what of the
// click reached the frame and the window), or a club file that fails `test::checkClubFile` after
// the run (SQLite's integrity check, every row written again past the tables' rule triggers, rows
// naming a race, loft or championship that is gone, rows the windows refuse as they are typed: an
// entry's clock number of other than two digits, an arrival on a clock with no information for the
// race's week, a ring of other than nine digits, a date field holding no day of the calendar); the
// failure names the window, its seed and the events that led to it: every event since the last
// step (while events were sent) at which nothing typed waited in the window driven or the one
// holding the keyboard (no grid's typed cell or row, no bound box's change, no typing in the box
// with the keyboard), with the 30 before it, and at least the last 300; a refusal loop on the way
// out never pushes out the typing it refuses.

#include "platform/interaction/interaction.h"

#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QRect>
#include <QRandomGenerator64>
#include <QElapsedTimer>
#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QWidget>

class QAbstractButton;
class QMessageBox;
class QTabWidget;

#include <atomic>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace pv::forms {
class DataGrid;
}

namespace pv::test {

class OtherProgram;

// A press the pass makes inside the program comes where the person's pointer is: the pointer is
// put on `at` of `w` (in its own coordinates) first. Where a press brings a window forward and its
// rows are read again, the program takes the record under the pointer as the one aimed at, so a
// press made with the pointer resting elsewhere (over another record, after a click through the X
// server) would land on that one.
void pointerTo(QWidget* w, QPoint at);

// One window of a random-input pass: how the user opens it and which widget it is once open.
struct RandomWindow {
    QString name; // printed with a failure
    // Opens the window as the user does (a menu entry, a list's record); may block in a modal loop.
    std::function<void()> open;
    // The open window, or nullptr when it is closed (it is then opened again). Empty: the events go
    // to whatever the open left on screen, else the main window.
    std::function<QWidget*()> window;
};

// A message text that only a fault shows: a runtime error no window's rules give for what a
// person typed. `namedIn` is the one window whose rules do name it (empty: none does).
struct FaultText {
    const char* text;
    const char* reason;
    const char* namedIn = "";
};

// What one run did, for the pass's figures.
struct RunFigures {
    int events = 0;
    int windowsOpened = 0; // the run's window and those its interludes opened, each open counted
    int writes = 0;        // a person's writes with the club's values (each may store several rows)
    int tabs = 0;          // tabs of the run's window
    int tabsVisited = 0;
};

// A seeded stream of keys and clicks at the program's windows as a person would send them, with
// every question of the interaction service answered by a random one of its buttons. While it
// lives it is the interaction service. A modal window that pops up gets the events in its turn; at
// the end of each run it is closed. A watchdog thread aborts a run that stops taking events (a hang),
// and a crash prints the seed and the last events before the program dies.
//
// A step never runs inside another step's handler: a handler that runs the event loop itself
// (processEvents) finds the next step waiting its turn; only a modal window the step opened (or
// long work that takes a cancel) gets steps from inside it, as a person works in a dialog.
class RandomInput : public Interaction {
public:
    // `sandbox` is the folder the file pickers answer inside; `main` gets the events when no
    // window of a run is open.
    RandomInput(QWidget* main, QString sandbox);
    ~RandomInput() override;
    RandomInput(const RandomInput&) = delete;
    RandomInput& operator=(const RandomInput&) = delete;

    // Sends `events` random events to the window with the generator seeded by `seed`, then takes
    // each way out of the run's window (its close box, "Luk", Esc where it is a dialog, the
    // program's end) and closes what is left open. Returns the failures found, each with the
    // seed and the events that led to it; empty when the run was clean.
    QStringList run(const RandomWindow& window, quint64 seed, int events);

    // Called after each run with its failures so far, to add what a check of the data finds.
    std::function<QStringList()> afterRun;
    // The windows a run opens in between, each after the run's window was left by a way out (the
    // print form first, then the others by turn); the run's window is opened again after each.
    QList<RandomWindow> interludes;
    // A person's write in `window` with values of the club (a pigeon entered, a clock registered,
    // an arrival typed, ...), by keys and clicks; returns what it did, empty when the window has
    // nothing to write. Called for a share of the events.
    std::function<QString(QWidget* window, QRandomGenerator64& random)> writer;
    // The figures of the last run.
    const RunFigures& figures() const { return figures_; }
    // A check of each window of the run between events (not inside a handler's loop, nor while a
    // modal window or a message is up): each finding fails the run, once per run.
    std::function<QStringList(QWidget* window)> checkWindow;

    // The texts that fail a run wherever they show, each with the reason it means a fault.
    static const QList<FaultText>& faultTexts();
    // The questions answered during the runs so far (a refusal shows one).
    int questionsAnswered() const { return questions_; }

    // An event handler let an exception out (called by the application's notify).
    static void reportEscape(const QString& what);
    // A fault a check of a write found (a value stored where it was not aimed): fails the run,
    // once per run for the same text.
    static void reportFault(const QString& what);
    // Another program on the desktop takes the keyboard by a click through the X server (for a
    // write that then comes back by a click of its own); false when it did not get it.
    static bool anotherProgramTakesKeyboard();
    // Where that program's window lies on the screen (empty before it started).
    static QRect anotherProgramsArea();
    // A person's keys (an X key name, "ctrl+F6") or click (on `w` at `at`) through the X server in
    // a write, waited for until the program has handled the press of `pressed` or the click's
    // release, a third of the hang's time at most. Keys go where the window manager put the
    // keyboard: none are sent while it names no window of the program, nor while a modal window or
    // popup is up. A modal window that came up before the program read them (a message a step set
    // going earlier) blocks the window they went to, which then never hears of them: the wait ends
    // with it, as a person answers the message and goes on. False then, and when nothing was sent;
    // what never came otherwise fails the run, saying so. Outside a run (a test of one step) they
    // wait as the desktop's own helpers do.
    static bool pressAsAPerson(const QString& keys, Qt::Key pressed);
    static bool clickAsAPerson(QWidget* w, QPoint at);
    // Two quick presses through the X server, waited for until the program handled the second
    // release, as clickAsAPerson.
    static bool doubleClickAsAPerson(QWidget* w, QPoint at);
    // How many times a message with `text` (any message where it is empty) was told in the run so far.
    static int timesTold(const QString& text = {});
    // A seed per window from the pass's seed, so one window can be run alone again.
    static quint64 seedFor(quint64 passSeed, const QString& windowName);
    // The texts of the keys the stream sends, for the log.
    static QString describeKey(int key, Qt::KeyboardModifiers modifiers);

    // How long a run may take no event before it counts as hung. Each wait of the pass's own (for
    // the keyboard, for a box to go) ends well before that and fails the run in its own words.
    void setHangSeconds(int seconds) { hangMs_ = seconds * 1000; }
    // The watch against a hang also covers what comes after the runs (the windows still loaded
    // unloaded by their test): a question one of them asks there has nobody to answer it.
    void watchTheEnd();

    Answer message(const Message& message) override;
    std::optional<QString> input(const InputRequest& request) override;
    std::optional<QString> openFile(const FileRequest& request) override;
    std::optional<QString> saveFile(const FileRequest& request) override;
    std::optional<QString> folder(const FolderRequest& request) override;
    bool printerSetup(QPrinter* printer) override;

    // Until a run starts, questions get their first button and inputs their proposal (the
    // program's start-up).
    bool answerFirst = true;
    // Another program on the desktop takes the keyboard, and a person's click through the X
    // server gives it back to the program (on a window's title, on the box or its button): at
    // `events` of each hundred events, and while `messages` of each hundred messages are up, each
    // then shown as a box on the screen until a click on its button answers it. A question asked
    // while a message is up fails the run. None by default: it needs the desktop's X server.
    struct Shares {
        int events = 0;
        int messages = 0;
    } anotherProgram;

private:
    void schedule();
    void step(int generation);
    void stepBody();
    // Whether a step may run while another is on the stack: a modal window or popup opened since
    // it began, or long work started since it began that runs the event loop for its cancel (work
    // that already ran when it began is below it: the step's own turns of the loop take no step).
    bool mayNest() const;
    // Opens the window driven now; a modal loop it runs sends the steps meanwhile.
    void openWindow();
    // The events sent, the interludes: true while this step belongs to an interlude.
    bool interludeStep(QWidget* modal);
    // The window driven now when it is open: the window its open showed, else the modal one.
    QWidget* drivenWindow(QWidget* modal) const;
    // Starts leaving `window` by its ways out, which tryWayOut() then takes one a step; with
    // `lukFirst` its "Luk" is the first way tried.
    void beginLeaving(QWidget* window, bool lukFirst = false);
    // Closes a window that failed the run, dropping what it holds; hides it when even that is refused.
    void closeByForce(QWidget* window);
    // Fails the run with the window being left, which kept the person (once per leave).
    void failKept();
    // Undoes what was typed into `window` and refused, as the refusal tells a person: Esc where
    // the keyboard is in the refused grid (the one that has it, then each of the window's grids
    // holding a typed cell or row, the keyboard put into its refused cell by a click), Ctrl+Z in
    // each box of the window holding typing, Delete in a refused box that rewrote its typing.
    // Typing that cannot be stored (a write-protected or damaged file) is left: it keeps no one.
    // True when there was some.
    bool undoRefusedTyping(QWidget* window);
    // The grid whose typed cell or row holds the keyboard (a refusal gave it back), else null.
    forms::DataGrid* refusedGridWithKeyboard() const;
    // Where the keyboard is, or goes once the activation a closed dialog gave back arrives (on a
    // desktop the window system brings it a moment later): the main window's own focus then.
    QWidget* keyboardPlace() const;
    // A person's click that puts the keyboard into `grid`'s refused cell, its tab shown first.
    void putKeyboardInto(forms::DataGrid* grid);
    // A message shown now whose text only a fault shows.
    void checkFaultText(const QString& text);
    // A key, click or write at `target`; given up where the target goes on the way.
    void sendEvent(const QPointer<QWidget>& target);
    // Turns a tab of `target` as turnTab does; false (noted) when the target went meanwhile.
    bool turnTabOf(const QPointer<QWidget>& target);
    // Whether `target` (`was`, as it was named) went `during` something: noted, the step given up.
    bool targetWent(const QPointer<QWidget>& target, const QString& was, const char* during);
    // `window`, which has no keyboard, gets it as a person's does: from the window manager a moment
    // later (a window just shown, or one a closed message or menu left), else by a click on its
    // title through the X server. False (noted) where the person cannot or need not click now:
    // inside another program's turn (its click back comes), or with no title in reach; the run
    // fails where the click could not be sent or brought no keyboard.
    bool activateAsAPerson(QWidget* window);
    // Whether another program has the keyboard now (none of the program's windows has it).
    bool otherHasKeyboard() const;
    void closeModal(QWidget* modal);
    // The windows the run opened (record windows, print viewers, dialogs that are not modal).
    QList<QWidget*> runWindows() const;
    // Shows the next tab of `window` not yet visited when its share of the events is sent, or
    // at once with `now`; true when it turned to one.
    bool turnTab(QWidget* window, bool now = false);
    QList<QPair<QTabWidget*, int>> tabsOf(QWidget* window) const;
    // One way out of the run's window; true while ways are left to try.
    bool tryWayOut();
    void note(const QString& event);
    // Whether nothing typed waits to be stored in the window driven now or where the keyboard is:
    // the trail then keeps only its last events before this state.
    bool clean() const;
    // The click back on the window a message was about, where its box went while another program
    // had the keyboard last (the main window's title where that window went); false when none was due.
    bool comeBackAfterMessage();
    // Another program takes the keyboard, then a person's click through the X server gives it
    // back: on `window` (its title), or while `box` is up on the box or on the window under it.
    // False when the program did not give up or get back the keyboard (the run failed, saying so).
    bool otherProgramTurn(QWidget* window, QMessageBox* box, QAbstractButton* answer);
    void startOtherProgram();
    // Sends a person's input through the X server and waits until `came` holds (see pressAsAPerson).
    bool desktopInput(const QString& what, const std::function<bool()>& send, const std::function<bool()>& came);
    // A person's click at `at` through the X server, which gives the program the keyboard back
    // (or answers `box`); false when it did not (the run failed, saying so).
    bool clickBack(QPoint at, const QString& what, const QString& prefix, QMessageBox* box);
    // A message shown as a box on the screen, answered by a click on `answer`'s button once
    // another program took the keyboard and gave it back.
    Answer messageUp(const Message& message, Answer answer);
    // Waits until `ready` holds, a third of the hang's time at most; the watch against a hang
    // counts from its start, so the pass's own waits end before it and say what did not come.
    bool waitFor(const std::function<bool()>& ready);
    int waitMs() const { return hangMs_ / 3; }
    // Waits until the window of `w` is on the screen where the window manager put it; false (the
    // run failed) when it never comes or `w` went.
    bool onScreen(QWidget* w);
    // A question asked while a message is up (an activation, a re-read or a timer asked it): the
    // run fails, once for the box.
    void askedWhileUp(const QString& what);
    void fail(const QString& what);
    // Fails the run once for each text: a state a check finds stays until it is mended.
    void failOnce(const QString& what);
    // The windows of the run checked by checkWindow.
    void checkWindows();
    QString trail() const;
    int below(int bound) { return int(random_.bounded(quint32(bound))); }
    QString where(const QWidget* w) const;
    void watch();

    // The receiver of the scheduled steps: a step still queued when this goes is dropped with it.
    class StepQueue : public QObject {
    public:
        std::function<void(int)> take;
        // The keys and calls the program queued for itself that have run so far.
        int programQueued = 0;

    protected:
        bool event(QEvent* event) override;
        bool eventFilter(QObject* watched, QEvent* event) override;
    };
    StepQueue steps_;
    QPointer<QWidget> main_;
    QString sandbox_;
    Interaction* previous_ = nullptr;
    QRandomGenerator64 random_;

    // The run.
    const RandomWindow* window_ = nullptr;
    const RandomWindow* driven_ = nullptr; // the run's window or an interlude's
    QList<int> interludeAt_;               // the events at which an interlude begins
    int interlude_ = -1;                   // the interlude under way (-1: none)
    int interludeLeft_ = 0;                // its events still to send
    enum class Stage { Events, LeavingRun, Filer, LeavingFiler } stage_ = Stage::Events;
    QList<QWidget*> modalAt_;              // the modal window at each running step's start
    QList<QList<const QObject*>> workAt_;  // the long work running at each running step's start
    RunFigures figures_;
    bool reopen_ = false;                  // the run's window opens again after an interlude
    bool tabsDone_ = false;                // every tab of the run's window was turned to at its end
    QPointer<QWidget> lastReceiver_;       // the widget the last key or click went to
    // Per window of the run (by name): the events it got, its tabs visited and tried at the end.
    QHash<QString, int> windowEvents_;
    QHash<QString, QSet<QString>> tabsVisited_;
    QSet<QString> tabsTried_;
    QString windowName_;
    quint64 seed_ = 0;
    int events_ = 0;
    int sent_ = 0;
    int generation_ = 0;
    int depth_ = 0;
    int opening_ = 0; // inside the window's open
    int closing_ = 0;
    int refusals_ = 0;  // closing steps in a row that closed no window
    int openLeft_ = 0;
    bool cleaned_ = false;
    bool hadWindow_ = false;
    bool done_ = true;
    QStringList failures_;
    QSet<QString> told_; // what failOnce told in this run
    QHash<QString, int> messagesTold_; // the messages of this run, by text
    QElapsedTimer runClock_;
    int questions_ = 0;
    int modalsClosed_ = 0; // modal windows the pass closed (a dialog a leave asked, cancelled)
    // The ways out: the next to try, the refusals seen on the way, the run's window itself.
    int way_ = 0;
    int waysLeft_ = 0; // ways not yet tried since the last refusal
    int wayRefusals_ = 0;
    int busyWays_ = 0; // ways taken in a row while the window's long work ran
    bool refused_ = false;
    QString heard_; // where the keyboard was and what the last close box click reached
    bool escaped_ = false; // the typing a refusal named was undone
    bool wayFailed_ = false; // the window being left failed the run already
    QSet<const QWidget*> undoneIn_; // windows left loaded whose refused typing was undone
    QPointer<QWidget> leaving_;
    QString lastQuestion_; // the text of the last question answered

    // The events since the last step at which nothing typed waited (and the few before it, at
    // least the last kTrailLength), also read by the watchdog and the crash handler.
    mutable std::mutex trailMutex_;
    std::deque<std::string> trail_;
    std::size_t sinceClean_ = 0;
    int answersInRow_ = 0;

    // Another program on the desktop, started at its first turn; its own generator (from the
    // seed) leaves the stream of keys and clicks as the seed gives it.
    std::unique_ptr<OtherProgram> other_;
    // When a window of the program was last shown, hidden, activated or deactivated, and how many
    // were shown: the other program's turn waits until they have settled, and a window shown
    // while it has the keyboard (a message) may take the keyboard back.
    class WindowStir;
    std::unique_ptr<WindowStir> stir_;
    bool otherFailed_ = false;
    QRandomGenerator64 otherRandom_;
    QPointer<QMessageBox> upBox_; // the message shown as a box now
    // Messages shown as boxes whose modal loop has not yet handed the answer back to the handler
    // that told them (answered or not).
    int boxesOnStack_ = 0;
    // A button an Alt+letter pressed (it shows its press and clicks a moment later), seen by
    // `shortcuts_` as its shortcut reached it; the next step waits for its click.
    std::unique_ptr<QObject> shortcuts_;
    QPointer<QAbstractButton> pressedByKey_;
    QElapsedTimer pressedSince_;
    QString upText_;
    // The window a message shown as a box was about, where the box went while another program had
    // the keyboard last: the person clicks its title once the handler that told it is done.
    QPointer<QWidget> clickBackAfterMessage_;
    bool clickBackPending_ = false;
    bool secondTold_ = false;
    int otherBusy_ = 0;

    std::atomic<qint64> lastBeat_{0};
    std::atomic<bool> running_{false};
    std::atomic<bool> stop_{false};
    std::atomic<bool> unwatched_{false}; // the other program starts: no hang of the program's
    int hangMs_ = 60000;
    std::thread watchdog_;
};

} // namespace pv::test
