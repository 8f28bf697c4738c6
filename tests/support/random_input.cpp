#include "tests/support/random_input.h"

#include "platform/forms/data_control.h"
#include "platform/forms/data_grid.h"
#include "platform/forms/long_work_host.h"
#include "platform/forms/stored_into.h"
#include "platform/forms/window_registry.h"
#include "platform/interaction/ui/qt_interaction.h"
#include "tests/support/close_box.h"
#include "tests/support/desktop_keys.h"
#include "tests/support/other_program.h"

#include <QApplication>
#include <QCryptographicHash>
#include <QCursor>
#include <QDateTime>
#include <QDialog>
#include <QFileInfo>
#include <QDir>
#include <QEventLoop>
#include <QAbstractButton>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QMenu>
#include <QMouseEvent>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include <algorithm>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <utility>
#include <vector>

#include <unistd.h>

namespace pv::test {

void pointerTo(QWidget* w, QPoint at)
{
    QCursor::setPos(w->mapToGlobal(at));
}

namespace {

// The trail keeps every event since the last step at which nothing typed waited, the few before
// it, and at least the last kTrailLength.
constexpr std::size_t kTrailLength = 300;
constexpr std::size_t kBeforeClean = 30;
constexpr int kAnswersListed = 20;
// Closing steps after which a window that does not close counts as hung.
constexpr int kClosingLimit = 5000;
// Refusals in a row of the window being left after which it counts as keeping the person: the
// ways out are tried again after each (the close box first), and after each from the second the
// person undoes the typing it refused (Esc in the refused grid, Ctrl+Z in a refused box).
constexpr int kWayAttempts = 8;
constexpr int kEscAfterRefusals = 2;
// Steps that unload the windows left loaded at a run's end without one going; after each from the
// first the person undoes their refused typing. A window still loaded after them fails the run.
constexpr int kUnloadTries = 20;
// Marks the windows open before a run: they are not the run's.
constexpr char kBeforeRun[] = "randomInputBeforeRun";
// The ways out of a window, in the order tried after a refusal: the frame's close box, Esc (a
// dialog's), the program's end, "Luk".
const char* const ways[] = {"close box", "Esc", "the program's end", "\"Luk\""};
constexpr int kWays = int(std::size(ways));

// The bound boxes a stuck window still holds changes in, for the failure's reader.
QString pendingBoxes(QWidget* window)
{
    QStringList boxes;
    for (forms::DataControl* control : window->findChildren<forms::DataControl*>())
        for (QLineEdit* box : window->findChildren<QLineEdit*>())
            if (forms::FieldBinding* b = control->bindingOf(box); b && b->dataChanged())
                boxes << QStringLiteral("%1 (%2) \"%3\"").arg(box->objectName(), b->field(), box->text().left(40));
    return boxes.isEmpty() ? QString() : QStringLiteral("; changed boxes: ") + boxes.join(QStringLiteral(", "));
}

// Of each hundred events, those that are a person's write with the club's values.
constexpr int kWriteShare = 20;
// How long the program's windows stay unstirred before another program takes the keyboard.
constexpr qint64 kSettleMs = 300;
// The longest a button an Alt+letter pressed may show its press before its click (Qt's is 100 ms):
// the next event waits for the click up to this, as a person's comes after it.
constexpr int kPressShownMs = 1000;

// Tells of each button a shortcut (an Alt+letter) reaches: the button shows its press and clicks
// a moment later.
class ShortcutPresses : public QObject {
public:
    explicit ShortcutPresses(std::function<void(QAbstractButton*)> pressed) : pressed_(std::move(pressed)) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Shortcut)
            if (auto* button = qobject_cast<QAbstractButton*>(watched))
                pressed_(button);
        return false;
    }

private:
    std::function<void(QAbstractButton*)> pressed_;
};

// The form `w` lies in: its child window of the main window, else its own window.
QWidget* formOf(QWidget* w)
{
    for (QWidget* p = w; p; p = p->parentWidget()) {
        if (qobject_cast<QMdiSubWindow*>(p->parentWidget()))
            return p;
        if (p->isWindow())
            return p;
    }
    return nullptr;
}

// Where a person clicks the title of `w`'s window to bring it forward: a child window's own title
// bar, else the window manager's, a third of the way in (the window's icon is at the left, its
// buttons at the right). The middle of the window where no title is known.
QPoint titleOf(QWidget* w)
{
    QWidget* form = formOf(w);
    if (!form)
        return {};
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    if (auto* frame = qobject_cast<QMdiSubWindow*>(form->parentWidget()); frame && !frame->isMaximized()) {
        const int height = frame->style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, frame);
        const QPoint title = frame->mapToGlobal(QPoint(qMax(frame->width() / 3, 24), height / 2));
        // A title the area has scrolled out of its view, or past the screen's edge, is no place a
        // person can click: the main window's title then, which gives the program the keyboard back.
        QRect seen = screen;
        if (QMdiArea* area = frame->mdiArea())
            seen &= QRect(area->viewport()->mapToGlobal(QPoint(0, 0)), area->viewport()->size());
        if (seen.contains(title))
            return title;
        form = frame->window();
    }
    QWidget* top = form->window();
    const QRect outer = top->frameGeometry();
    const QRect inner = top->geometry();
    if (inner.top() > outer.top()) {
        const QPoint title(outer.left() + qMax(outer.width() / 3, 24), (outer.top() + inner.top()) / 2);
        if (screen.contains(title))
            return title;
    }
    return (outer & screen).center();
}

// Whether `w` or a window it lies in is named `name`.
bool within(const QWidget* w, const QString& name)
{
    for (; w; w = w->parentWidget())
        if (w->objectName() == name)
            return true;
    return false;
}

RandomInput* current = nullptr;
std::atomic<bool> inSignal{false};

void writeRaw(const char* text, std::size_t length)
{
    while (length > 0) {
        const ssize_t n = ::write(STDERR_FILENO, text, length);
        if (n <= 0)
            return;
        text += n;
        length -= std::size_t(n);
    }
}

void writeRaw(const std::string& text) { writeRaw(text.data(), text.size()); }

struct Key {
    int key;
    Qt::KeyboardModifiers modifiers;
};

// The keys of the stream, grouped so that typing and moving around dominate and Esc (which
// closes most windows) stays rare.
Key pickKey(QRandomGenerator64& random)
{
    static const int navigation[] = {Qt::Key_Tab,    Qt::Key_Backtab,  Qt::Key_Up,   Qt::Key_Down,
                                     Qt::Key_Left,   Qt::Key_Right,    Qt::Key_PageUp, Qt::Key_PageDown,
                                     Qt::Key_Home,   Qt::Key_End};
    static const Key editing[] = {{Qt::Key_A, Qt::ControlModifier}, {Qt::Key_C, Qt::ControlModifier},
                                  {Qt::Key_V, Qt::ControlModifier}, {Qt::Key_X, Qt::ControlModifier},
                                  {Qt::Key_Z, Qt::ControlModifier}, {Qt::Key_F2, Qt::NoModifier},
                                  {Qt::Key_F4, Qt::NoModifier},     {Qt::Key_F8, Qt::NoModifier},
                                  {Qt::Key_Delete, Qt::NoModifier}, {Qt::Key_Insert, Qt::NoModifier}};
    const int group = int(random.bounded(100u));
    if (group < 35) {
        const int c = int(random.bounded(36u));
        return {c < 26 ? Qt::Key_A + c : Qt::Key_0 + (c - 26), Qt::NoModifier};
    }
    if (group < 62) {
        const int key = navigation[random.bounded(quint32(std::size(navigation)))];
        return {key, key == Qt::Key_Backtab ? Qt::ShiftModifier : Qt::NoModifier};
    }
    if (group < 80)
        return editing[random.bounded(quint32(std::size(editing)))];
    if (group < 90)
        return {Qt::Key_Return, Qt::NoModifier};
    if (group < 97)
        return {Qt::Key_A + int(random.bounded(26u)), Qt::AltModifier};
    return {Qt::Key_Escape, Qt::NoModifier};
}

// Counts the calls on the stack of a function that may run a modal loop.
struct Nested {
    explicit Nested(int& count) : count(count) { ++count; }
    ~Nested() { --count; }
    Nested(const Nested&) = delete;
    Nested& operator=(const Nested&) = delete;
    int& count;
};

// The long work running now, in any window.
QList<const QObject*> runningWork()
{
    QList<const QObject*> found;
    for (QWidget* w : QApplication::topLevelWidgets())
        for (const forms::LongWorkHost* host : w->findChildren<forms::LongWorkHost*>())
            if (host->isRunning())
                found << host;
    return found;
}

// Whether long work runs in `window`: it refuses to close, and its cancel ("Luk", Esc) stops the
// work rather than closing it.
bool busy(const QWidget* window)
{
    for (const forms::LongWorkHost* host : window->findChildren<forms::LongWorkHost*>())
        if (host->isRunning())
            return true;
    return false;
}

bool usable(const QWidget* w)
{
    return w->isVisible() && w->isEnabled() && !w->size().isEmpty();
}

// Whether another child window of the frame's area is maximised: it covers the frame, whose close
// box no click reaches (a press sent there would activate the frame, which the area then
// maximises, and the press lands in its contents).
bool coveredByMaximised(QMdiSubWindow* frame)
{
    QMdiArea* area = frame->mdiArea();
    if (!area)
        return false;
    const QList<QMdiSubWindow*> subs = area->subWindowList();
    return std::any_of(subs.begin(), subs.end(),
                       [frame](const QMdiSubWindow* sub) { return sub != frame && sub->isVisible() && sub->isMaximized(); });
}

// Whether a person can close the window by its frame's close box.
bool hasCloseBox(QWidget* window)
{
    auto* frame = qobject_cast<QMdiSubWindow*>(window->parentWidget());
    return !frame || frame->isMaximized() || frame->isMinimized()
           || (!coveredByMaximised(frame) && closeBoxOf(frame).has_value());
}

// What of a click on a close box reached the frame and its window (past the program's own event
// rules): told with a close box that closed nothing without a word.
class CloseBoxHeard : public QObject {
public:
    QStringList seen;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        const char* what = event->type() == QEvent::MouseButtonPress     ? "press"
                           : event->type() == QEvent::MouseButtonRelease ? "release"
                           : event->type() == QEvent::Close              ? "close"
                                                                         : nullptr;
        if (what)
            seen << QStringLiteral("%1 on %2").arg(QLatin1String(what),
                                                  qobject_cast<QMdiSubWindow*>(watched) ? QStringLiteral("the frame")
                                                                                        : QStringLiteral("the window"));
        return false;
    }
};

// A click on the close box of a child window's frame, where the style draws it: the press
// takes the focus from the box being typed in, as a person's click does. A message shown on the
// press takes the release, as the box on the screen would (`questions` counts those answered).
void clickCloseBox(QMdiSubWindow* frame, const int& questions)
{
    QPointer<QMdiSubWindow> alive(frame);
    waitForFramesToSettle();
    if (!alive)
        return;
    const std::optional<QPoint> box = closeBoxOf(frame);
    if (frame->isMaximized() || frame->isMinimized() || !box || coveredByMaximised(frame)) {
        frame->close();
        return;
    }
    // The frame acts on the control the pointer is over, known from its moves. A person's pointer
    // comes to the box by several: where it stood on the title (a click through the X server gave
    // the window the keyboard back there), the frame takes the first for the way on of a move of
    // the window and names the control under the pointer only at the next.
    for (int moves = 0; moves < 2; ++moves) {
        QMouseEvent move(QEvent::MouseMove, QPointF(*box), frame->mapToGlobal(QPointF(*box)), Qt::NoButton,
                         Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(frame, &move);
    }
    const int asked = questions;
    pointerTo(frame, *box);
    QTest::mousePress(frame, Qt::LeftButton, {}, *box);
    if (alive && questions == asked)
        QTest::mouseRelease(frame, Qt::LeftButton, {}, *box);
}

} // namespace

class RandomInput::WindowStir : public QObject {
public:
    WindowStir()
    {
        since.start();
        qApp->installEventFilter(this);
    }
    ~WindowStir() override { qApp->removeEventFilter(this); }
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::Show:
        case QEvent::Hide:
        case QEvent::ActivationChange:
        case QEvent::WindowActivate:
        case QEvent::WindowDeactivate:
            if (watched->isWidgetType() && static_cast<QWidget*>(watched)->isWindow()) {
                since.restart();
                if (event->type() == QEvent::Show)
                    ++shown;
            }
            break;
        default:
            break;
        }
        return false;
    }
    QElapsedTimer since;
    int shown = 0;
};

RandomInput::RandomInput(QWidget* main, QString sandbox)
    : main_(main), sandbox_(std::move(sandbox)), previous_(setInteraction(this)), stir_(std::make_unique<WindowStir>())
{
    current = this;
    // A stack overflow (a loop of events) still gets its report: the handler runs on a stack of its own.
    static std::vector<char> altStack(1 << 16);
    stack_t ss{};
    ss.ss_sp = altStack.data();
    ss.ss_size = altStack.size();
    sigaltstack(&ss, nullptr);
    for (int sig : {SIGSEGV, SIGABRT, SIGBUS, SIGFPE, SIGILL}) {
        struct sigaction action {};
        action.sa_flags = SA_ONSTACK | SA_RESETHAND;
        action.sa_handler = [](int signal) {
            if (!inSignal.exchange(true) && current) {
                writeRaw("\nrandom input: the program crashed (signal " + std::to_string(signal) + ") in window "
                         + current->windowName_.toStdString() + ", seed " + std::to_string(current->seed_)
                         + ", after these events:\n");
                for (const std::string& line : current->trail_)
                    writeRaw(line + "\n");
            }
            std::raise(signal);
        };
        sigaction(sig, &action, nullptr);
    }
    shortcuts_ = std::make_unique<ShortcutPresses>([this](QAbstractButton* button) {
        pressedByKey_ = button;
        pressedSince_.start();
    });
    qApp->installEventFilter(shortcuts_.get());
    watchdog_ = std::thread([this] { watch(); });
}

RandomInput::~RandomInput()
{
    stop_ = true;
    watchdog_.join();
    for (int sig : {SIGSEGV, SIGABRT, SIGBUS, SIGFPE, SIGILL})
        std::signal(sig, SIG_DFL);
    current = nullptr;
    setInteraction(previous_);
}

quint64 RandomInput::seedFor(quint64 passSeed, const QString& windowName)
{
    const QByteArray hash = QCryptographicHash::hash(QByteArray::number(passSeed) + '/' + windowName.toUtf8(),
                                                     QCryptographicHash::Sha1);
    quint64 seed = 0;
    for (int i = 0; i < 8; ++i)
        seed = (seed << 8) | quint8(hash[i]);
    return seed;
}

QString RandomInput::describeKey(int key, Qt::KeyboardModifiers modifiers)
{
    return QKeySequence(QKeyCombination(modifiers, Qt::Key(key))).toString();
}

QStringList RandomInput::run(const RandomWindow& window, quint64 seed, int events)
{
    window_ = &window;
    driven_ = &window;
    windowName_ = window.name;
    seed_ = seed;
    random_.seed(seed);
    otherRandom_.seed(seed ^ 0x6f746865725f7067ULL);
    events_ = events;
    sent_ = 0;
    depth_ = 0;
    closing_ = 0;
    refusals_ = 0;
    openLeft_ = INT_MAX;
    cleaned_ = false;
    hadWindow_ = false;
    done_ = false;
    failures_.clear();
    told_.clear();
    messagesTold_.clear();
    runClock_.start();
    way_ = -1;
    wayRefusals_ = 0;
    refused_ = false;
    wayFailed_ = false;
    undoneIn_.clear();
    leaving_ = nullptr;
    stage_ = Stage::Events;
    interlude_ = -1;
    interludeLeft_ = 0;
    reopen_ = false;
    tabsDone_ = false;
    modalAt_.clear();
    workAt_.clear();
    figures_ = {};
    lastReceiver_ = nullptr;
    windowEvents_.clear();
    tabsVisited_.clear();
    tabsTried_.clear();
    interludeAt_.clear();
    // One interlude in the middle of a short run, one each thousand events of a long one.
    if (!interludes.isEmpty() && events >= 12) {
        const int count = qMax(1, events / 1000);
        for (int i = 1; i <= count; ++i)
            interludeAt_ << int(qint64(events) * i / (count + 1));
    }
    for (QWidget* w : QApplication::topLevelWidgets())
        w->setProperty(kBeforeRun, true);
    for (QWidget* w : forms::loadedForms())
        w->setProperty(kBeforeRun, true);
    answerFirst = false;
    {
        const std::lock_guard lock(trailMutex_);
        trail_.clear();
        sinceClean_ = 0;
    }

    QEventLoop loop;
    ++generation_;
    schedule();
    lastBeat_ = QDateTime::currentMSecsSinceEpoch();
    running_ = true;
    // The last step quits the loop; modal loops opened on the way run inside it.
    QTimer quitter;
    QObject::connect(&quitter, &QTimer::timeout, &loop, [&] {
        if (done_)
            loop.quit();
    });
    quitter.start(5);
    loop.exec();
    comeBackAfterMessage();
    // A person leaves no other program with the keyboard at the end: the next run starts in the
    // program, as the last began.
    if (otherHasKeyboard() && main_ && !otherFailed_)
        clickBack(titleOf(main_), QStringLiteral("the title of the main window at the run's end"), QString(), nullptr);
    running_ = false;
    figures_.events = sent_;
    if (afterRun)
        for (const QString& found : afterRun())
            fail(found);
    if (qEnvironmentVariableIsSet("PEL_RANDOM_VERBOSE"))
        std::fprintf(stderr, "---- %s, seed %llu\n%s\n", qPrintable(windowName_), static_cast<unsigned long long>(seed_),
                     qPrintable(trail()));
    answerFirst = true;
    window_ = nullptr;
    driven_ = nullptr;
    return failures_;
}

namespace {

// A step, queued after every event of normal priority: the keys the program queued for itself (a
// complete cell moving on) and the calls it queued to run after the running handler go first, as
// they do before a person's next key or click reaches the program through the desktop. An event
// the program queued in the very turn of the loop that takes the step out comes after it in that
// turn, so the step goes to the back of the queue again while the program's own keep coming (a
// key queued by a queued key), a few times at most.
class StepEvent : public QEvent {
public:
    StepEvent(int generation, int hops, int queued) : QEvent(kind()), generation(generation), hops(hops), queued(queued) {}
    static QEvent::Type kind()
    {
        static const auto type = QEvent::Type(QEvent::registerEventType());
        return type;
    }
    const int generation;
    const int hops;
    const int queued; // the program's queued events run when this was queued
};

constexpr int kStepHops = 8;

} // namespace

bool RandomInput::StepQueue::event(QEvent* event)
{
    if (event->type() != StepEvent::kind())
        return QObject::event(event);
    const auto* step = static_cast<StepEvent*>(event);
    if (step->hops < kStepHops && (step->hops == 0 || step->queued != programQueued)) {
        QCoreApplication::postEvent(this, new StepEvent(step->generation, step->hops + 1, programQueued),
                                    Qt::LowEventPriority);
        return true;
    }
    if (take)
        take(step->generation);
    return true;
}

bool RandomInput::StepQueue::eventFilter(QObject* watched, QEvent* event)
{
    if ((event->type() == QEvent::KeyPress && !event->spontaneous()) || event->type() == QEvent::MetaCall)
        ++programQueued;
    return QObject::eventFilter(watched, event);
}

void RandomInput::schedule()
{
    if (!steps_.take) {
        steps_.take = [this](int generation) { step(generation); };
        qApp->installEventFilter(&steps_);
    }
    QCoreApplication::postEvent(&steps_, new StepEvent(generation_, 0, steps_.programQueued), Qt::LowEventPriority);
}

bool RandomInput::mayNest() const
{
    QWidget* popup = QApplication::activePopupWidget();
    QWidget* modal = popup ? popup : QApplication::activeModalWidget();
    if (modal && (modalAt_.isEmpty() || modal != modalAt_.last()))
        return true;
    // Long work runs the event loop so that its cancel button and Esc reach it: the steps go
    // inside its loop, one at a time. Work that ran when the running step began is the loop this
    // step runs in; the step's own turns of the loop (a way out waiting for its close) take none,
    // or each would take the next inside itself and the work would never get back.
    for (const QObject* host : runningWork())
        if (workAt_.isEmpty() || !workAt_.last().contains(host))
            return true;
    return false;
}

void RandomInput::step(int generation)
{
    // A step of an earlier run (its loop was left by force) stays out of this one.
    if (done_ || generation != generation_)
        return;
    // A handler of the running step runs the event loop itself: this step waits its turn, queued
    // again, until that one is done (as a person's next key waits for the program) or a modal
    // window it opened wants the next event. Each of the handler's turns of the loop sees it once.
    if (depth_ > 0 && !mayNest()) {
        schedule();
        return;
    }
    // A message up as a box on the screen has the person's attention until it is answered: only
    // a modal window that came over it meanwhile gets steps. Once answered, the handler that told
    // it goes on before the person's next key or click: the box's own loop is still on the
    // stack until that handler has the answer, and a step run in it would act in the middle of
    // the handler (a tab changed while a refused cell's check still waits to take the keyboard
    // back into it).
    if ((upBox_ && (QApplication::activeModalWidget() == upBox_ || !QApplication::activeModalWidget()))
        || (boxesOnStack_ > 0 && !upBox_)) {
        schedule();
        return;
    }
    // A button an Alt+letter pressed shows its press and clicks a moment later: a person's next
    // key or click comes after that click (and after a message it shows), not in between.
    if (pressedByKey_ && pressedByKey_->isDown() && pressedSince_.elapsed() < kPressShownMs) {
        schedule();
        return;
    }
    // Scheduled first: a modal loop this step opens runs the next one.
    schedule();
    lastBeat_ = QDateTime::currentMSecsSinceEpoch();
    QWidget* popup = QApplication::activePopupWidget();
    modalAt_.append(popup ? popup : QApplication::activeModalWidget());
    workAt_.append(runningWork());
    {
        const Nested nested(depth_);
        stepBody();
    }
    workAt_.removeLast();
    modalAt_.removeLast();
}

QWidget* RandomInput::drivenWindow(QWidget* modal) const
{
    if (driven_ && driven_->window)
        if (QWidget* w = driven_->window(); w && w->isVisible())
            return w;
    // A popup (a menu, a combo box's list) is closed, not left.
    return modal && modal->windowType() != Qt::Popup && !modal->property(kBeforeRun).toBool() ? modal : nullptr;
}

void RandomInput::beginLeaving(QWidget* window, bool lukFirst)
{
    leaving_ = window;
    // The first way is the run's own pick ("Luk" where asked, as a person most often leaves),
    // then the others in turn; a refusal starts again with the close box.
    way_ = !window ? kWays : lukFirst ? kWays - 1 : below(kWays);
    waysLeft_ = kWays;
    wayRefusals_ = 0;
    busyWays_ = 0;
    refused_ = false;
    escaped_ = false;
    wayFailed_ = false;
}

void RandomInput::closeByForce(QWidget* window)
{
    // Only after the window failed the run: what it holds is dropped, so that the run goes on
    // without it, and a window that refuses even then is hidden.
    note(QStringLiteral("close %1 by force").arg(where(window)));
    const QPointer<QWidget> alive(window);
    // Dropping a row or a record may let events run: each is held until its turn.
    const QList<forms::DataGrid*> grids = window->findChildren<forms::DataGrid*>();
    for (const QPointer<forms::DataGrid>& grid : QList<QPointer<forms::DataGrid>>(grids.begin(), grids.end()))
        if (grid)
            grid->cancelRowEdit();
    const QList<forms::DataControl*> controls = alive ? window->findChildren<forms::DataControl*>() : QList<forms::DataControl*>();
    for (const QPointer<forms::DataControl>& control :
         QList<QPointer<forms::DataControl>>(controls.begin(), controls.end()))
        if (control)
            control->discard();
    if (alive && forms::loadedForms().contains(window))
        forms::unloadForm(window);
    else if (auto* dialog = qobject_cast<QDialog*>(window); alive && dialog)
        dialog->reject();
    else if (alive)
        window->close();
    if (alive && alive->isVisible()) {
        note(QStringLiteral("hide %1, which refused even that").arg(where(alive)));
        alive->hide();
    }
}

void RandomInput::failKept()
{
    if (wayFailed_)
        return;
    wayFailed_ = true;
    if (wayRefusals_ == 0) {
        fail(QStringLiteral("the window %1 offers no way out a person can take").arg(where(leaving_)));
        return;
    }
    fail(QStringLiteral("the window %1 refuses every way out (%2 refusals%3; the last: \"%4\")")
             .arg(where(leaving_))
             .arg(wayRefusals_)
             .arg(escaped_ ? QStringLiteral(", its typing undone between them") : QString(), lastQuestion_.left(200)));
}

bool RandomInput::interludeStep(QWidget* modal)
{
    switch (stage_) {
    case Stage::Events:
        if (interludeAt_.isEmpty() || sent_ < interludeAt_.first())
            return false;
        interludeAt_.removeFirst();
        ++interlude_;
        note(QStringLiteral("#%1 interlude: leave %2").arg(sent_).arg(windowName_));
        stage_ = Stage::LeavingRun;
        beginLeaving(drivenWindow(modal), interlude_ == 0);
        return true;
    case Stage::Filer:
        if (interludeLeft_-- > 0)
            return false;
        stage_ = Stage::LeavingFiler;
        beginLeaving(drivenWindow(modal));
        return true;
    case Stage::LeavingRun:
    case Stage::LeavingFiler:
        break;
    }
    // A window above the one being left (a dialog it opened) goes first.
    if (modal && modal != leaving_) {
        closeModal(modal);
        return true;
    }
    if (tryWayOut())
        return true;
    // A window that keeps the person fails the run here as at its end; the run then goes on
    // without it.
    if (leaving_ && leaving_->isVisible()) {
        failKept();
        closeByForce(leaving_);
    }
    ++sent_;
    if (stage_ == Stage::LeavingRun) {
        // The print form first, then the other windows by turn.
        const int pick = interlude_ == 0 ? 0 : below(int(interludes.size()));
        driven_ = &interludes[pick];
        stage_ = Stage::Filer;
        interludeLeft_ = qBound(4, events_ / 8, 60);
        hadWindow_ = false;
        note(QStringLiteral("#%1 open %2").arg(sent_).arg(driven_->name));
        openWindow();
    } else {
        driven_ = window_;
        stage_ = Stage::Events;
        reopen_ = true;
        way_ = -1;
    }
    return true;
}

void RandomInput::stepBody()
{
    if (main_ && !main_->isVisible()) {
        note(QStringLiteral("main window shown again"));
        main_->show();
    }
    if (comeBackAfterMessage())
        return;
    QWidget* popup = QApplication::activePopupWidget();
    QWidget* modal = popup ? popup : QApplication::activeModalWidget();
    if (depth_ == 1 && !modal)
        checkWindows();

    // While events are sent (not while a window is being left: its refusals and their undoing are
    // the trail of the state it keeps), a step with nothing typed waiting starts the trail anew.
    if (sent_ > 0 && sent_ < events_ && (stage_ == Stage::Events || stage_ == Stage::Filer) && clean()) {
        const std::lock_guard lock(trailMutex_);
        sinceClean_ = 0;
    }

    if (sent_ == 0) {
        ++sent_;
        note(QStringLiteral("open %1").arg(windowName_));
        openWindow();
        return;
    }

    if (sent_ < events_) {
        if (interludeStep(modal))
            return;
        if (reopen_ && !modal) {
            reopen_ = false;
            hadWindow_ = false;
            ++sent_;
            note(QStringLiteral("#%1 open %2 again").arg(sent_).arg(windowName_));
            openWindow();
            return;
        }
        // Held from the moment it is chosen: a tab's click, an activation or a write lets events
        // run, which may delete it (its close box or Esc went before); the step is then given up.
        QPointer<QWidget> target = modal;
        // A modal window the open shows is the run's window (a command's dialog); one that other
        // events opened is not, and its close opens nothing again.
        if (modal && !popup && opening_)
            hadWindow_ = true;
        if (!target && driven_->window) {
            target = driven_->window();
            if (target) {
                hadWindow_ = true;
            } else if (hadWindow_) {
                ++sent_;
                note(QStringLiteral("open %1 again").arg(driven_->name));
                openWindow();
                return;
            }
        }
        // Windows the run opened from its own (a record's dialog, a print viewer) get their share.
        if (target && !popup && !turnTabOf(target))
            return;
        if (!modal) {
            QList<QWidget*> others = runWindows();
            others.removeAll(target.data());
            if (!others.isEmpty() && (!target || below(3) == 0))
                target = others[below(int(others.size()))];
        }
        if (!target) {
            target = QApplication::activeWindow() ? QApplication::activeWindow() : main_.data();
            if (target && !turnTabOf(target))
                return;
        }
        if (!target)
            return;
        ++sent_;
        sendEvent(target);
        return;
    }

    // The run's events are sent: close what is open.
    if (modal && modal != leaving_) {
        closeModal(modal);
        return;
    }
    if (depth_ > 1 && !modal) {
        // A loop below runs without a modal window (long work that waits): Esc stops it.
        if (++closing_ > kClosingLimit) {
            fail(QStringLiteral("a loop without a window does not end"));
            std::abort();
        }
        QWidget* w = QApplication::focusWidget() ? QApplication::focusWidget() : QApplication::activeWindow();
        if (w)
            QTest::keyClick(w, Qt::Key_Escape);
        return;
    }
    if (stage_ != Stage::Events) {
        // The run ended inside an interlude: its window is left as the run's would be.
        if (leaving_ && leaving_->isVisible() && tryWayOut())
            return;
        stage_ = Stage::Events;
        driven_ = window_;
        way_ = -1;
    }
    if (way_ < 0) {
        QWidget* run = window_->window ? window_->window() : nullptr;
        // Every tab of the run's window is visited before it is left.
        if (!tabsDone_ && run && turnTab(run, true))
            return;
        tabsDone_ = true;
        if (run) {
            const QList<QPair<QTabWidget*, int>> tabs = tabsOf(run);
            figures_.tabs = int(tabs.size());
            figures_.tabsVisited = int(tabsVisited_.value(where(run)).size());
        }
        beginLeaving(run);
    }
    if (tryWayOut())
        return;
    if (leaving_ && leaving_->isVisible()) {
        failKept();
        leaving_ = nullptr;
    }
    // Closing one window may delete another (a print form takes its print box with it).
    QList<QPointer<QWidget>> open;
    for (QWidget* w : forms::loadedForms())
        if (w != main_)
            open << w;
    // A few windows a step: a long run can leave a thousand record windows (each new record opens
    // one), and the watchdog must see the steps go on. Windows that refuse to close stay.
    if (open.size() < openLeft_)
        refusals_ = 0;
    openLeft_ = int(open.size());
    if (!open.isEmpty() && refusals_ < kUnloadTries) {
        // Windows that refused to go keep a typed value their checks refuse: Esc in the refused
        // grid, Ctrl+Z in a refused box undoes it, as the refusal tells the person.
        if (refusals_++ >= 1)
            for (const QPointer<QWidget>& w : open.mid(0, 10))
                if (w && undoRefusedTyping(w))
                    undoneIn_.insert(w);
        note(QStringLiteral("close %1 of %2 window(s)").arg(qMin<qsizetype>(open.size(), 10)).arg(open.size()));
        for (const QPointer<QWidget>& w : open.mid(0, 10))
            if (w)
                forms::unloadForm(w);
        return;
    }
    if (!open.isEmpty() && refusals_ == kUnloadTries) {
        // Still loaded after the person undid the typing: each keeps the person. What they hold
        // is dropped so that the next run starts without them.
        ++refusals_;
        for (const QPointer<QWidget>& w : open) {
            if (!w)
                continue;
            fail(QStringLiteral("the window %1 stays loaded after %2 closes%3 (the last question: \"%4\")")
                     .arg(where(w))
                     .arg(kUnloadTries)
                     .arg(undoneIn_.contains(w) ? QStringLiteral(" and its typing undone") : QString(),
                          lastQuestion_.left(200))
                 + pendingBoxes(w));
            closeByForce(w);
        }
        return;
    }
    // Windows of the run that are no forms (a print viewer) go too. One that refuses has what
    // its refusal names undone, as a person does, and is closed again; one that still stays keeps
    // the person.
    const QList<QWidget*> windows = runWindows();
    for (const QPointer<QWidget>& w : QList<QPointer<QWidget>>(windows.begin(), windows.end())) {
        if (!w || forms::loadedForms().contains(w))
            continue;
        note(QStringLiteral("close %1").arg(where(w)));
        const int asked = questions_;
        w->close();
        bool undone = false;
        if (w && w->isVisible()) {
            undone = undoRefusedTyping(w);
            if (w) {
                note(QStringLiteral("close %1 again").arg(where(w)));
                w->close();
            }
        }
        if (w && w->isVisible()) {
            fail(QStringLiteral("the window %1 refuses its close%2%3")
                     .arg(where(w), undone ? QStringLiteral(", its typing undone") : QString(),
                          questions_ > asked ? QStringLiteral(" (the last question: \"%1\")").arg(lastQuestion_.left(200))
                                             : QStringLiteral(" without a word")));
            closeByForce(w);
        }
    }
    if (!cleaned_) {
        // Deleted windows go before the next run starts.
        cleaned_ = true;
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return;
    }
    done_ = true;
}

void RandomInput::openWindow()
{
    const Nested nested(opening_);
    ++figures_.windowsOpened;
    driven_->open();
}

bool RandomInput::turnTabOf(const QPointer<QWidget>& target)
{
    const QString was = where(target);
    turnTab(target);
    if (target)
        return true;
    note(QStringLiteral("#%1 %2 went as its tab was turned: the step is given up").arg(sent_).arg(was));
    return false;
}

bool RandomInput::targetWent(const QPointer<QWidget>& target, const QString& was, const char* during)
{
    if (target)
        return false;
    note(QStringLiteral("#%1 %2 went %3: the step is given up").arg(sent_).arg(was, QLatin1String(during)));
    return true;
}

bool RandomInput::otherHasKeyboard() const
{
    return other_ && other_->hasKeyboard() && !QApplication::activeWindow();
}

bool RandomInput::activateAsAPerson(QWidget* window)
{
    const QPointer<QWidget> w(window);
    // Inside another program's turn its click back gives the keyboard back (a dialog that came up
    // meanwhile gets it from the window manager, or a click on its title): the step waits for it.
    if (otherBusy_ > 0) {
        note(QStringLiteral("#%1 %2 has no keyboard while another program has it: the step waits for the click back")
                 .arg(sent_)
                 .arg(where(window)));
        return false;
    }
    // Where none of the program's windows has the keyboard and no other program has it, a closed
    // message or menu left it, and the window manager hands it back a moment later.
    if (!QApplication::activeWindow() && !otherHasKeyboard()
        && waitFor([&] { return !w || QApplication::activeWindow() || otherHasKeyboard(); }) && w && w->isActiveWindow())
        return true;
    // Else a person clicks the window's title, and the window manager hands it the keyboard. Where
    // no title is in reach (a window with no frame, a title off the screen or under another
    // program's window) the person does something else.
    if (!w || !onScreen(w))
        return false;
    const QWidget* top = w->window();
    const QRect outer = top->frameGeometry();
    const QRect inner = top->geometry();
    const QPoint at(outer.left() + qMax(outer.width() / 3, 24), (outer.top() + inner.top()) / 2);
    if (otherFailed_ || inner.top() <= outer.top() || !QGuiApplication::screenAt(at) || anotherProgramsArea().contains(at)
        || QApplication::widgetAt(at)) {
        note(QStringLiteral("#%1 %2 has no keyboard and no title in reach: the step is given up").arg(sent_).arg(where(w)));
        return false;
    }
    note(QStringLiteral("#%1 click the title of %2, which has no keyboard").arg(sent_).arg(where(w)));
    const QPointer<QWidget> modalBefore = QApplication::activeModalWidget();
    if (!clickOnDesktop(at)) {
        otherFailed_ = true;
        fail(QStringLiteral("the click on the title of %1 could not be sent through the X server").arg(where(w)));
        return false;
    }
    // A modal window the activation brought (a check that asks) keeps it from the person; its
    // own steps come next.
    if (!waitFor([&] { return !w || w->isActiveWindow() || QApplication::activeModalWidget() != modalBefore; })) {
        fail(QStringLiteral("a click on the title of %1 gave it no keyboard in %2 s (active: %3, the window manager "
                            "names it active: %4)")
                 .arg(where(w))
                 .arg(waitMs() / 1000.0)
                 .arg(where(QApplication::activeWindow()),
                      w && windowManagerNamesActive(w) ? QStringLiteral("yes") : QStringLiteral("no")));
        return false;
    }
    return w && w->isActiveWindow();
}

void RandomInput::sendEvent(const QPointer<QWidget>& target)
{
    if (!target)
        return;
    const QString was = where(target);
    // A person clicks a window that lost the activation (a closed message or menu leaves none
    // active) before typing into it, as the window manager hands the keyboard over at a click.
    bool activated = false;
    if (QWidget* window = target->window(); window->isVisible() && !window->isActiveWindow()) {
        if (!activateAsAPerson(window))
            return;
        activated = true;
        if (targetWent(target, was, "as its window was activated"))
            return;
    }
    // Another program takes the keyboard, and a click gives it back: once the window works with
    // the keyboard as the window manager sees it (a person takes a moment before going elsewhere; a
    // window just shown may still be given it). Not while a popup is open: it holds the pointer,
    // and the click would only close it.
    if (anotherProgram.events > 0 && !otherFailed_ && !QApplication::activePopupWidget()
        && int(otherRandom_.bounded(100u)) < anotherProgram.events && !activated
        && windowManagerNamesActive(target->window())) {
        otherProgramTurn(target, nullptr, nullptr);
        return;
    }
    if (writer && below(100) < kWriteShare) {
        lastReceiver_ = target;
        const QString did = writer(target, random_);
        if (!did.isEmpty()) {
            ++figures_.writes;
            note(QStringLiteral("#%1 write in %2: %3").arg(sent_).arg(was, did));
            return;
        }
        // A write that did nothing may still have let events run (a click on a title, a tab).
        if (targetWent(target, was, "during a write that did nothing"))
            return;
    }
    const int kind = below(100);
    if (kind < 15) {
        QList<QWidget*> candidates;
        if (usable(target))
            candidates << target;
        for (QWidget* w : target->findChildren<QWidget*>())
            if (usable(w))
                candidates << w;
        if (candidates.isEmpty())
            return;
        QPointer<QWidget> child = candidates[below(int(candidates.size()))];
        lastReceiver_ = child;
        const QPoint pos(below(child->width()), below(child->height()));
        const bool twice = kind >= 12;
        note(QStringLiteral("#%1 %2 %3 at %4,%5")
                 .arg(sent_)
                 .arg(twice ? QStringLiteral("double-click") : QStringLiteral("click"), where(child))
                 .arg(pos.x())
                 .arg(pos.y()));
        // A message shown on the press takes the release, as the box on the screen would.
        const int asked = questions_;
        pointerTo(child, pos);
        QTest::mousePress(child, Qt::LeftButton, {}, pos);
        if (child && questions_ == asked)
            QTest::mouseRelease(child, Qt::LeftButton, {}, pos);
        // A double-click's second half goes to the message its first press or release showed.
        if (twice && child && questions_ == asked) {
            QTest::mouseDClick(child, Qt::LeftButton, {}, pos);
            if (child)
                QTest::mouseRelease(child, Qt::LeftButton, {}, pos);
        }
        return;
    }
    const Key key = pickKey(random_);
    QWidget* focus = QApplication::focusWidget();
    QPointer<QWidget> receiver = focus && (focus == target || target->isAncestorOf(focus)) ? focus : target.data();
    lastReceiver_ = receiver;
    note(QStringLiteral("#%1 key %2 -> %3").arg(sent_).arg(describeKey(key.key, key.modifiers), where(receiver)));
    QTest::keyPress(receiver, Qt::Key(key.key), key.modifiers);
    if (receiver)
        QTest::keyRelease(receiver, Qt::Key(key.key), key.modifiers);
}

QList<QWidget*> RandomInput::runWindows() const
{
    QList<QWidget*> found;
    const auto add = [&](QWidget* w) {
        if (w && w != main_ && usable(w) && !w->property(kBeforeRun).toBool() && !found.contains(w))
            found << w;
    };
    for (QWidget* w : forms::loadedForms())
        add(w);
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->windowType() == Qt::Window || w->windowType() == Qt::Dialog)
            add(w);
    return found;
}

namespace {

// The tab controls of `w` and below, each before the controls on its pages, the pages in the order
// of their tabs: an order that showing a page does not change (a page shown is raised, which moves
// it last among its siblings, so the order of the children is no order to count visits by).
void collectTabControls(QWidget* w, QList<QTabWidget*>& found)
{
    if (auto* tabs = qobject_cast<QTabWidget*>(w)) {
        found << tabs;
        for (int i = 0; i < tabs->count(); ++i)
            if (QWidget* page = tabs->widget(i))
                collectTabControls(page, found);
        return;
    }
    for (QObject* child : w->children())
        if (auto* widget = qobject_cast<QWidget*>(child); widget && !widget->isWindow())
            collectTabControls(widget, found);
}

QList<QTabWidget*> tabControlsOf(QWidget* window)
{
    QList<QTabWidget*> found;
    collectTabControls(window, found);
    return found;
}

} // namespace

QList<QPair<QTabWidget*, int>> RandomInput::tabsOf(QWidget* window) const
{
    // Every tab of every tab control of the window, nested ones included, in a fixed order.
    QList<QPair<QTabWidget*, int>> tabs;
    for (QTabWidget* t : tabControlsOf(window))
        for (int i = 0; i < t->count(); ++i)
            tabs.append({t, i});
    return tabs;
}

bool RandomInput::turnTab(QWidget* window, bool now)
{
    const QList<QPair<QTabWidget*, int>> tabs = tabsOf(window);
    if (tabs.size() < 2)
        return false;
    const QString name = where(window);
    // Each tab gets its share of about half the run's events, counted for this window alone, so
    // that the order is the seed's whatever else the run opens.
    const int share = qMax(1, events_ / (2 * int(tabs.size())));
    if (!now && windowEvents_[name]++ % share != 0)
        return false;
    // Read, not held: a modal window a tab's click opens runs steps that visit tabs of their own,
    // and the hash may move its entries meanwhile.
    const QSet<QString> visited = tabsVisited_.value(name);
    const QList<QTabWidget*> controls = tabControlsOf(window);
    const auto id = [&](int at) {
        return QStringLiteral("%1#%2").arg(controls.indexOf(tabs[at].first)).arg(tabs[at].second);
    };
    // The first tab not visited yet; once all were, each again in turn.
    int pick = -1;
    for (int i = 0; i < tabs.size() && pick < 0; ++i)
        if (!visited.contains(id(i)) && !(now && tabsTried_.contains(name + id(i))))
            pick = i;
    if (pick < 0) {
        if (now)
            return false;
        pick = (windowEvents_[name] / share) % int(tabs.size());
    }
    if (now)
        tabsTried_.insert(name + id(pick));
    const auto [control, index] = tabs[pick];
    // The pages that hold the control first, as a person clicks their way down to it.
    const auto click = [](QTabWidget* tabs, int at) {
        QTabBar* bar = tabs->tabBar();
        // A tab scrolled out of the bar's view: the person scrolls the bar to it first.
        if (bar->isVisible() && bar->rect().contains(bar->tabRect(at))) {
            QPointer<QTabBar> alive(bar);
            const QPoint pos = bar->tabRect(at).center();
            pointerTo(bar, pos);
            QTest::mousePress(bar, Qt::LeftButton, {}, pos);
            if (alive)
                QTest::mouseRelease(bar, Qt::LeftButton, {}, pos);
        } else
            tabs->setCurrentIndex(at);
    };
    // Each click lets events run, which may delete the window.
    const QPointer<QTabWidget> alive(control);
    QList<QPair<QPointer<QTabWidget>, int>> outerPages;
    for (QWidget* w = control; w && w != window; w = w->parentWidget()) {
        QWidget* stack = w->parentWidget();
        auto* outer = stack ? qobject_cast<QTabWidget*>(stack->parentWidget()) : nullptr;
        if (const int page = outer ? outer->indexOf(w) : -1; page >= 0)
            outerPages.append({outer, page});
    }
    for (const auto& [outer, page] : outerPages)
        if (alive && outer && outer->isEnabled() && outer->isTabEnabled(page) && outer->currentIndex() != page)
            click(outer, page);
    if (!alive || !control->isEnabled() || !control->isTabEnabled(index) || !control->isVisible())
        return now;
    const QString id0 = id(pick);
    note(QStringLiteral("#%1 tab \"%2\" of %3").arg(sent_).arg(control->tabText(index), where(control)));
    click(control, index);
    // A tab the window refused to show (a question first) is tried again at its next turn.
    if (alive && alive->currentIndex() == index)
        tabsVisited_[name].insert(id0);
    return true;
}

bool RandomInput::tryWayOut()
{
    // A button an Alt+letter pressed shows its press and clicks a moment later: a person's next
    // key comes after that click, where an Esc sent at once would only take the press back.
    const auto buttonDown = [this] {
        if (!leaving_ || !leaving_->isVisible())
            return false;
        const QList<QAbstractButton*> buttons = leaving_->findChildren<QAbstractButton*>();
        return std::any_of(buttons.begin(), buttons.end(), [](const QAbstractButton* b) { return b->isDown(); });
    };
    if (buttonDown() && !QTest::qWaitFor([&] { return !buttonDown(); }, 1000))
        note(QStringLiteral("a button is still down after 1 s"));
    if (way_ >= kWays || !leaving_ || !leaving_->isVisible())
        return false;
    // Held: the way out lets events run, and another window may be the one being left by then.
    const QPointer<QWidget> window = leaving_.data();
    QAbstractButton* luk = nullptr;
    for (QAbstractButton* b : window->findChildren<QAbstractButton*>())
        if (usable(b) && b->text().remove(u'&') == QLatin1String("Luk"))
            luk = b;
    const int way = way_;
    // A modal window keeps the main window from the user: the program's end is no way out of it.
    // A frame too narrow for its close box (many windows side by side) draws none: Esc, "Luk"
    // and the keys still close it.
    const bool applies = way == 0   ? hasCloseBox(window)
                         : way == 1 ? qobject_cast<QDialog*>(window) != nullptr
                         : way == 2 ? !window->isModal()
                         : way == 3 ? luk != nullptr
                                    : true;
    if (!applies) {
        way_ = --waysLeft_ > 0 ? (way_ + 1) % kWays : kWays;
        return true;
    }
    const int asked = questions_;
    const int dialogs = modalsClosed_;
    const bool working = busy(window);
    note(QStringLiteral("way out: %1 of %2%3%4")
             .arg(QLatin1String(ways[way]), where(window), refused_ ? QStringLiteral(" after a refusal") : QString(),
                  working ? QStringLiteral(" while its work runs") : QString()));
    CloseBoxHeard heard;
    heard_.clear();
    if (way == 0) {
        if (auto* frame = qobject_cast<QMdiSubWindow*>(window->parentWidget())) {
            frame->installEventFilter(&heard);
            window->installEventFilter(&heard);
            const QPointer<QWidget> w(window);
            const QPointer<QMdiSubWindow> f(frame);
            const QString before = where(QApplication::focusWidget());
            clickCloseBox(frame, questions_);
            if (f)
                f->removeEventFilter(&heard);
            if (w)
                w->removeEventFilter(&heard);
            heard_ = QStringLiteral(" (the keyboard in %1, then in %2; heard: %3)")
                         .arg(before, where(QApplication::focusWidget()),
                              heard.seen.isEmpty() ? QStringLiteral("nothing") : heard.seen.join(QStringLiteral(", ")));
        } else
            window->close();
    } else if (way == 1) {
        QWidget* focus = QApplication::focusWidget();
        QTest::keyClick(focus && window->isAncestorOf(focus) ? focus : window.data(), Qt::Key_Escape);
    } else if (way == 2) {
        if (main_)
            main_->close();
    } else {
        QTest::mouseClick(luk, Qt::LeftButton);
    }
    QCoreApplication::processEvents();
    if (!leaving_ || !leaving_->isVisible()) {
        way_ = kWays;
        return true;
    }
    if (working || (window && busy(window))) {
        // Long work keeps its window by design, and "Luk", Esc or the close box stop the work: the
        // next way is tried at a later step, once the work had its turn, as a person tries again.
        if (++busyWays_ > kClosingLimit) {
            wayFailed_ = true;
            fail(QStringLiteral("the long work of %1 does not stop by its cancel").arg(where(window)));
            way_ = kWays;
            return true;
        }
        way_ = (way_ + 1) % kWays;
        waysLeft_ = kWays;
        return true;
    }
    busyWays_ = 0;
    // A way out that left a refused cell of another window: the cell asked again (its dialog,
    // cancelled) and took the keyboard back, so the way did nothing, as a press does while a
    // refused cell holds the keyboard. That is a refusal too, named by the cell holding the
    // keyboard: the person undoes the typing there.
    const bool keptByRefusedCell = modalsClosed_ > dialogs && refusedGridWithKeyboard() != nullptr;
    if (keptByRefusedCell)
        lastQuestion_ = QStringLiteral("a dialog asked on leaving the refused cell of %1")
                            .arg(where(refusedGridWithKeyboard()));
    if (questions_ > asked || keptByRefusedCell) {
        // Refused with a message: every way must still work, the close box first. A window that
        // keeps refusing holds a typed value its checks refuse: the person undoes it, Esc in the
        // refused grid, Ctrl+Z in a refused box, as the refusal says (not where the file cannot be
        // written: there every way out closes, after saying once why). Each refusal from the
        // second names its own typing, which may lie in another window (a grid that refused to
        // let the keyboard go to the close box): the person undoes what each names, and a window
        // that refuses again with nothing left to undo keeps the person.
        refused_ = true;
        ++wayRefusals_;
        if (wayRefusals_ >= kEscAfterRefusals) {
            if (undoRefusedTyping(leaving_))
                escaped_ = true;
            if (!leaving_ || !leaving_->isVisible()) {
                way_ = kWays;
                return true;
            }
        }
        if (wayRefusals_ >= kWayAttempts) {
            failKept();
            way_ = kWays;
        } else {
            way_ = 0;
        }
        waysLeft_ = kWays;
        return true;
    }
    wayFailed_ = true;
    fail(QStringLiteral("the window %1 does not close by %2%3%4")
             .arg(where(window), QLatin1String(ways[way]), refused_ ? QStringLiteral(" after a refusal") : QString(), heard_));
    way_ = kWays;
    return true;
}

QWidget* RandomInput::keyboardPlace() const
{
    if (QWidget* focus = QApplication::focusWidget())
        return focus;
    return !QApplication::activeWindow() && main_ ? main_->focusWidget() : nullptr;
}

forms::DataGrid* RandomInput::refusedGridWithKeyboard() const
{
    for (QWidget* w = keyboardPlace(); w; w = w->parentWidget())
        if (auto* grid = qobject_cast<forms::DataGrid*>(w))
            return grid->editActive() || grid->dataChanged() ? grid : nullptr;
    return nullptr;
}

bool RandomInput::undoRefusedTyping(QWidget* windowToUndo)
{
    // Each Esc, Ctrl+Z or click below lets events run, which may close the window.
    const QPointer<QWidget> window(windowToUndo);
    // Typing that cannot be stored (its file is write-protected or damaged) keeps no one: the
    // window drops it or lets the person go, so the person has nothing to undo there. A box
    // stored in nothing (the defaults of new clocks, a search) keeps its checks on every file.
    const auto holdsTyping = [](const forms::DataGrid* grid) {
        return (grid->editActive() || grid->dataChanged())
               && !(grid->dataSource() && grid->dataSource()->database().nothingCanBeStored());
    };
    const auto keyboardIn = [](const QWidget* w) {
        QWidget* focus = QApplication::focusWidget();
        return focus && (focus == w || w->isAncestorOf(focus));
    };
    // A refused box holds the keyboard as the refusal left it, which may be in another window (a
    // box whose check keeps the keyboard from the close box of the window being left).
    // Where the keyboard went elsewhere meanwhile (the program's end showed the main window
    // again), the window's own last box is the refused one, as the refusal left it there.
    QPointer<QLineEdit> keyboardBox = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    const bool keyboardAway = !keyboardBox && window && window->focusWidget();
    if (keyboardAway)
        keyboardBox = qobject_cast<QLineEdit*>(window->focusWidget());
    // The refused grid: the one holding the keyboard (a refusal gives it back to the refused
    // cell; the program's end may be refused by a window other than the one being left), else
    // each of the window's grids holding a typed cell or row. A window may hold refused rows in
    // several grids, each refusing in turn: every one is undone.
    bool undone = false;
    QList<QPointer<forms::DataGrid>> done;
    for (int round = 0; round < 8; ++round) {
        QPointer<forms::DataGrid> grid;
        for (QWidget* w = keyboardPlace(); w && !grid; w = w->parentWidget())
            if (auto* g = qobject_cast<forms::DataGrid*>(w); g && holdsTyping(g) && !done.contains(g))
                grid = g;
        if (!grid && window)
            for (forms::DataGrid* g : window->findChildren<forms::DataGrid*>())
                if (!grid && holdsTyping(g) && !done.contains(g))
                    grid = g;
        if (!grid)
            break;
        done << grid;
        undone = true;
        if (!keyboardIn(grid))
            putKeyboardInto(grid);
        // Esc in the cell drops its typing, Esc in the grid then the row's. The keys go where the
        // keyboard is, as a person's do: a grid that did not take it (another refusal kept it)
        // gets none.
        for (int press = 0; press < 2 && grid && holdsTyping(grid) && keyboardIn(grid); ++press) {
            note(QStringLiteral("Esc in the refused grid %1").arg(where(grid)));
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        }
        if (grid && holdsTyping(grid) && !keyboardIn(grid))
            note(QStringLiteral("the refused grid %1 did not take the keyboard (it is in %2, %3 active)")
                     .arg(where(grid), where(QApplication::focusWidget()), where(QApplication::activeWindow())));
    }
    // A box of the window holding what was typed in it and refused where it is stored (a text
    // too long for its field, no number, no date): the person takes the typing back, Ctrl+Z until
    // nothing is left to undo. A box that rewrote the typing (six digits in a time box become
    // 99:99:99) has nothing to undo: the refused one, which the refusal gave the keyboard back
    // with its whole text selected, is emptied, as a person clears it to type again.
    bool boxes = false;
    QList<QPointer<QLineEdit>> typed;
    if (keyboardBox)
        typed << keyboardBox;
    if (window)
        for (QLineEdit* box : window->findChildren<QLineEdit*>())
            if (box != keyboardBox && box->isUndoAvailable())
                typed << box;
    for (const QPointer<QLineEdit>& box : typed) {
        bool inGrid = false;
        for (QWidget* w = box; w && !inGrid; w = w->parentWidget())
            inGrid = qobject_cast<forms::DataGrid*>(w) != nullptr;
        if (!box || inGrid || !box->isEnabled() || box->isReadOnly() || forms::nothingCanBeStoredFrom(box))
            continue;
        if (box->isUndoAvailable()) {
            note(QStringLiteral("Ctrl+Z in the refused box %1").arg(where(box)));
            boxes = true;
            if (box->isVisible())
                box->setFocus();
            for (int press = 0; press < 20 && box && box->isUndoAvailable(); ++press)
                QTest::keyClick(box, Qt::Key_Z, Qt::ControlModifier);
        } else if (box == keyboardBox && box->isVisible() && !box->text().isEmpty()) {
            if (keyboardAway) {
                // The person clicks back into the box through the desktop (the program activates
                // nothing itself: that is the window manager's, at the click) and selects its text.
                const QPoint at = box->mapToGlobal(box->rect().center());
                if (anotherProgramsArea().contains(at) || !clickAsAPerson(box, box->rect().center()) || !box
                    || QApplication::focusWidget() != box)
                    continue;
                box->selectAll();
            }
            if (!box || box->selectedText() != box->text())
                continue;
            note(QStringLiteral("Delete in the refused box %1, which rewrote its typing as \"%2\"")
                     .arg(where(box), box->text().left(40)));
            boxes = true;
            QTest::keyClick(box, Qt::Key_Delete);
        }
    }
    return undone || boxes;
}

void RandomInput::putKeyboardInto(forms::DataGrid* grid)
{
    const QPointer<forms::DataGrid> alive(grid);
    // A grid on a tab page not shown: the person clicks the tabs down to it first.
    QList<QPair<QTabWidget*, int>> path;
    for (QWidget* w = grid; w && !w->isWindow(); w = w->parentWidget()) {
        QWidget* stack = w->parentWidget();
        auto* tabs = stack ? qobject_cast<QTabWidget*>(stack->parentWidget()) : nullptr;
        if (tabs && tabs->indexOf(w) >= 0)
            path.prepend({tabs, tabs->indexOf(w)});
    }
    for (const auto& [tabs, at] : path) {
        if (!alive || tabs->currentIndex() == at)
            continue;
        QTabBar* bar = tabs->tabBar();
        if (!bar->isVisible() || !bar->rect().contains(bar->tabRect(at)))
            return;
        note(QStringLiteral("tab \"%1\" of %2 to reach the refused grid").arg(tabs->tabText(at), where(tabs)));
        QPointer<QTabBar> barAlive(bar);
        pointerTo(bar, bar->tabRect(at).center());
        QTest::mousePress(bar, Qt::LeftButton, {}, bar->tabRect(at).center());
        if (barAlive)
            QTest::mouseRelease(bar, Qt::LeftButton, {}, bar->tabRect(at).center());
    }
    if (!alive || !grid->isVisible())
        return;
    // The refusal's message or dialog just closed: the desktop gives the window its activation
    // back a moment later. A person's click activates it anyway; without the activation the
    // keyboard is nowhere and the click could put it nowhere.
    if (const QPointer<QWidget> window = grid->window();
        !window->isActiveWindow() && !QTest::qWaitFor([&window] { return !window || window->isActiveWindow(); }, 500)) {
        if (!window || !activateAsAPerson(window))
            return;
    }
    if (!alive || !grid->isVisible())
        return;
    // A click on the refused cell: its open editor, else the current cell (which opens it).
    QWidget* target = grid->editActive() ? static_cast<QWidget*>(grid->editor()) : grid->viewport();
    const QPoint at = grid->editActive() ? grid->editor()->rect().center()
                                         : grid->visualRect(grid->currentIndex()).center();
    if (!target->rect().contains(at))
        return;
    note(QStringLiteral("click the refused cell of %1").arg(where(grid)));
    QPointer<QWidget> targetAlive(target);
    const int asked = questions_;
    pointerTo(target, at);
    QTest::mousePress(target, Qt::LeftButton, {}, at);
    if (targetAlive && questions_ == asked)
        QTest::mouseRelease(target, Qt::LeftButton, {}, at);
}

void RandomInput::closeModal(QWidget* modal)
{
    if (++closing_ > kClosingLimit) {
        fail(QStringLiteral("the modal window %1 does not close").arg(where(modal)));
        std::abort();
    }
    note(QStringLiteral("close %1").arg(where(modal)));
    ++modalsClosed_;
    if (auto* menu = qobject_cast<QMenu*>(modal))
        menu->close();
    else if (auto* dialog = qobject_cast<QDialog*>(modal); dialog && closing_ % 2 == 1)
        dialog->reject();
    else if (closing_ % 5 == 4)
        modal->hide();
    else
        modal->close();
}

QString RandomInput::where(const QWidget* w) const
{
    if (!w)
        return QStringLiteral("(gone)");
    QString path = w->objectName().isEmpty() ? QString::fromLatin1(w->metaObject()->className()) : w->objectName();
    const QWidget* window = w->window();
    if (window != w)
        path = (window->objectName().isEmpty() ? QString::fromLatin1(window->metaObject()->className())
                                               : window->objectName())
               + u'/' + path;
    return path;
}

void RandomInput::note(const QString& event)
{
    static const bool live = qEnvironmentVariable("PEL_RANDOM_VERBOSE") == QLatin1String("live");
    if (live)
        std::fprintf(stderr, "%s\n", qPrintable(event));
    const std::lock_guard lock(trailMutex_);
    // Questions answered in a row past a few are counted, not listed: a loop of refusals would
    // otherwise push the events that started it out of the trail.
    if (event.startsWith(QLatin1String("  "))) {
        if (++answersInRow_ > kAnswersListed) {
            const std::string more = "  ... and " + std::to_string(answersInRow_ - kAnswersListed) + " more answered";
            if (answersInRow_ == kAnswersListed + 1)
                trail_.push_back(more);
            else
                trail_.back() = more;
            return;
        }
    } else {
        answersInRow_ = 0;
    }
    trail_.push_back(event.toStdString());
    ++sinceClean_;
    while (trail_.size() > std::max(kTrailLength, sinceClean_ + kBeforeClean))
        trail_.pop_front();
}

bool RandomInput::clean() const
{
    // The window driven now and the one holding the keyboard: a grid's typed cell or row, a bound
    // box's change, or typing in the box that has the keyboard (a refused box keeps it).
    QList<QWidget*> forms;
    if (driven_ && driven_->window)
        if (QWidget* w = driven_->window())
            forms << w;
    QWidget* focus = QApplication::focusWidget();
    if (QWidget* form = focus ? formOf(focus) : nullptr; form && form != main_ && !forms.contains(form))
        forms << form;
    if (auto* box = qobject_cast<QLineEdit*>(focus); box && box->isModified())
        return false;
    for (QWidget* form : forms) {
        // The box the keyboard is in within the form, also while another window has it.
        if (auto* box = qobject_cast<QLineEdit*>(form->focusWidget()); box && box->isModified())
            return false;
        for (const forms::DataGrid* grid : form->findChildren<forms::DataGrid*>())
            if (grid->editActive() || grid->dataChanged())
                return false;
        const QList<forms::DataControl*> controls = form->findChildren<forms::DataControl*>();
        if (controls.isEmpty())
            continue;
        for (QWidget* w : form->findChildren<QWidget*>())
            for (forms::DataControl* control : controls)
                if (forms::FieldBinding* b = control->bindingOf(w); b && b->dataChanged())
                    return false;
    }
    return true;
}

QString RandomInput::trail() const
{
    const std::lock_guard lock(trailMutex_);
    QStringList lines;
    for (const std::string& line : trail_)
        lines << QString::fromStdString(line);
    return lines.join(u'\n');
}

void RandomInput::fail(const QString& what)
{
    const QString text = QStringLiteral("%1 in window %2, seed %3, after these events:\n%4")
                             .arg(what, windowName_)
                             .arg(seed_)
                             .arg(trail());
    failures_ << text;
    std::fprintf(stderr, "random input: %s\n", qPrintable(text));
}

void RandomInput::failOnce(const QString& what)
{
    if (told_.contains(what))
        return;
    told_.insert(what);
    fail(QStringLiteral("%1 (seen at event %2, %3 s into the run)")
             .arg(what)
             .arg(sent_)
             .arg(double(runClock_.elapsed()) / 1000.0, 0, 'f', 1));
}

void RandomInput::checkWindows()
{
    if (!checkWindow || !running_ || upBox_)
        return;
    QList<QWidget*> windows = runWindows();
    if (driven_ && driven_->window)
        if (QWidget* w = driven_->window(); w && w->isVisible() && !windows.contains(w))
            windows << w;
    for (QWidget* w : windows)
        for (const QString& found : checkWindow(w))
            failOnce(QStringLiteral("%1: %2").arg(where(w), found));
}

void RandomInput::startOtherProgram()
{
    if (!other_) {
        // In the screen's lower right corner, clear of the program's windows as far as it can be.
        const QRect screen = QGuiApplication::primaryScreen()->geometry();
        // Its start is the machine's, not the program's: a loaded machine may take longer to put
        // up its window than a short hang watch allows (a sanitizer build's takes seconds). Its
        // own wait bounds it and fails the test where it never comes.
        unwatched_ = true;
        other_ = std::make_unique<OtherProgram>(screen.bottomRight() - QPoint(320, 140), waitMs());
        lastBeat_ = QDateTime::currentMSecsSinceEpoch();
        unwatched_ = false;
    }
}

bool RandomInput::anotherProgramTakesKeyboard()
{
    if (!current || !current->running_ || current->otherFailed_)
        return false;
    current->startOtherProgram();
    current->note(QStringLiteral("  another program takes the keyboard"));
    current->lastBeat_ = QDateTime::currentMSecsSinceEpoch();
    return current->other_->tryToTakeKeyboard(current->waitMs()) == OtherProgram::Keyboard::Taken;
}

QRect RandomInput::anotherProgramsArea()
{
    return current && current->other_ ? current->other_->area() : QRect();
}

namespace {

// Counts the modal windows shown while it lives: what the X server sent to a window one of them
// blocks is dropped before any handler of the program sees it.
class ModalsShown : public QObject {
public:
    ModalsShown() { qApp->installEventFilter(this); }
    ~ModalsShown() override { qApp->removeEventFilter(this); }
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Show && watched->isWidgetType() && static_cast<QWidget*>(watched)->isWindow()
            && static_cast<QWidget*>(watched)->isModal())
            ++count;
        return false;
    }
    int count = 0;
};

} // namespace

bool RandomInput::desktopInput(const QString& what, const std::function<bool()>& send, const std::function<bool()>& came)
{
    if (!running_ || QApplication::activeModalWidget() || QApplication::activePopupWidget())
        return false;
    ModalsShown modals;
    lastBeat_ = QDateTime::currentMSecsSinceEpoch();
    if (!send()) {
        fail(QStringLiteral("%1 could not be sent through the X server").arg(what));
        return false;
    }
    const bool ended = waitFor([&] { return came() || modals.count > 0; });
    QApplication::processEvents();
    if (came())
        return true;
    if (!ended)
        fail(QStringLiteral("%1, sent through the X server, never reached the program in %2 s (active: %3, modal: %4)")
                 .arg(what)
                 .arg(waitMs() / 1000.0)
                 .arg(where(QApplication::activeWindow()), where(QApplication::activeModalWidget())));
    return false;
}

bool RandomInput::pressAsAPerson(const QString& keys, Qt::Key pressed)
{
    QWidget* active = QApplication::activeWindow();
    if (!active || !windowManagerNamesActive(active))
        return false;
    // Outside a run (a test of one step) the desktop's own wait serves.
    if (!current || !current->running_)
        return pressOnDesktopAndWait(keys, pressed);
    detail::PressOf press(pressed);
    return current->desktopInput(
        keys, [&] { return pressOnDesktop(keys); }, [&] { return press.came; });
}

bool RandomInput::clickAsAPerson(QWidget* w, QPoint at)
{
    if (!w)
        return false;
    if (!current || !current->running_)
        return clickOnDesktopAndWait(w, at);
    if (!current->onScreen(w))
        return false;
    detail::ReleaseAt release(w->mapToGlobal(at));
    return current->desktopInput(
        QStringLiteral("a click on %1 at %2,%3").arg(current->where(w)).arg(at.x()).arg(at.y()),
        [&] { return clickOnDesktop(release.target); }, [&] { return release.came; });
}

bool RandomInput::onScreen(QWidget* w)
{
    // A window just shown is somewhere only once the window manager has put it there: until it is
    // exposed, the place the program has for it may be none on the screen, and a click there
    // would go past it.
    const QPointer<QWidget> alive(w);
    const auto exposed = [&alive] {
        const QWindow* handle = alive ? alive->window()->windowHandle() : nullptr;
        return handle && handle->isExposed();
    };
    if (exposed())
        return true;
    if (!waitFor([&] { return !alive || exposed(); }))
        fail(QStringLiteral("%1 never came onto the screen in %2 s").arg(where(w)).arg(waitMs() / 1000.0));
    return exposed();
}

bool RandomInput::doubleClickAsAPerson(QWidget* w, QPoint at)
{
    if (!w)
        return false;
    if (!current || !current->running_)
        return doubleClickOnDesktopAndWait(w, at);
    if (!current->onScreen(w))
        return false;
    // Both releases, each counted once as it comes.
    detail::ReleasesAt releases(w->mapToGlobal(at));
    return current->desktopInput(
        QStringLiteral("a double-click on %1 at %2,%3").arg(current->where(w)).arg(at.x()).arg(at.y()),
        [&] { return doubleClickOnDesktop(releases.target); }, [&] { return releases.done(2); });
}

int RandomInput::timesTold(const QString& text)
{
    if (!current)
        return 0;
    if (!text.isEmpty())
        return current->messagesTold_.value(text);
    int all = 0;
    for (const int n : std::as_const(current->messagesTold_))
        all += n;
    return all;
}

void RandomInput::reportFault(const QString& what)
{
    if (current && current->running_)
        current->failOnce(what);
    else
        std::fprintf(stderr, "random input: %s (outside a run)\n", qPrintable(what));
}

void RandomInput::reportEscape(const QString& what)
{
    if (current && current->running_)
        current->fail(QStringLiteral("an exception left an event handler (%1)").arg(what));
    else
        std::fprintf(stderr, "random input: an exception left an event handler outside a run (%s)\n", qPrintable(what));
}

void RandomInput::watchTheEnd()
{
    windowName_ = QStringLiteral("the windows left loaded after the runs");
    lastBeat_ = QDateTime::currentMSecsSinceEpoch();
    running_ = true;
}

void RandomInput::watch()
{
    while (!stop_) {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        if (!running_ || unwatched_)
            continue;
        if (QDateTime::currentMSecsSinceEpoch() - lastBeat_ > hangMs_) {
            std::string text = "\nrandom input: no event for " + std::to_string(hangMs_ / 1000) + " s (a hang) in window "
                               + windowName_.toStdString() + ", seed " + std::to_string(seed_) + ", after these events:\n"
                               + trail().toStdString() + "\n";
            inSignal = true;
            writeRaw(text);
            std::_Exit(3);
        }
    }
}

// ---- The texts only a fault shows --------------------------------------------------------------

// The runtime's errors that no window's rules give for anything a person types, clicks or picks.
// A message holding one fails the run, wherever it shows, except in the one window named beside
// it, whose rules give it for an input of their own. An error that escapes an event handler
// fails the run whatever its text (reportEscape), so it is not listed.
const QList<FaultText>& RandomInput::faultTexts()
{
    static const QList<FaultText> texts{
        {"Ugyldig brug af Null",
         "a Null read where a value must be: a field, box or setting nobody filled, or what a closed window left "
         "behind. \"Opret Duer\" names it for a ring series without Fra or Til",
         "RingList"},
        {"Typerne er uforenelige",
         "a text taken as a number or date past the box that should have refused it. The loft number box "
         "refuses a number that is no whole number with it",
         "SlagDialog"},
        {"Ugyldigt procedurekald eller argument",
         "a value function given an argument its caller never checked (a position of 0, a negative length)"},
        {"Objektet er fjernet fra hukommelsen",
         "a window used after it unloaded itself; the menu passes over the one case that raises it"},
        {"Programfejl", "a runtime error raised with a number that has no text of its own"},
        {"installed", "a service, window, command or host asked for that no install provides: an object not set"},
        {"bad optional access", "a value read from an empty optional: an object not set"},
        {"bad_function_call", "a call through an empty function: an object not set"},
        {"bad_weak_ptr", "an object used after its owner let it go: an object not set"},
        {"bad_variant_access", "a value read as a kind it does not hold: a type mismatch"},
        {"wrong index for variant", "a value read as a kind it does not hold: a type mismatch"},
        {"_M_range_check", "an index past the end of a list: a subscript out of range"},
        {"basic_string::", "a position past the end of a text: a subscript out of range"},
        {"map::at", "a key a map does not hold: a subscript out of range"},
        {"Ukendt fejl.", "an exception of no kind the program knows"},
    };
    return texts;
}

void RandomInput::checkFaultText(const QString& text)
{
    if (!running_)
        return;
    for (const FaultText& f : faultTexts()) {
        if (!text.contains(QString::fromUtf8(f.text)))
            continue;
        const QString namedIn = QString::fromUtf8(f.namedIn);
        if (!namedIn.isEmpty() && (within(QApplication::focusWidget(), namedIn) || within(lastReceiver_, namedIn)))
            continue;
        fail(QStringLiteral("a message only a fault shows (\"%1\": %2)").arg(text.left(200), QString::fromUtf8(f.reason)));
        return;
    }
}

// ---- The questions ---------------------------------------------------------------------------

Answer RandomInput::message(const Message& m)
{
    const QList<Answer> offered = buttonsOf(m.buttons);
    const Answer answer = answerFirst ? offered.first() : offered[below(int(offered.size()))];
    ++questions_;
    lastQuestion_ = m.text;
    ++messagesTold_[m.text];
    note(QStringLiteral("  message \"%1\" -> button %2").arg(m.text.left(120)).arg(int(answer)));
    checkFaultText(m.text);
    if (upBox_) {
        askedWhileUp(QStringLiteral("\"%1\"").arg(m.text.left(200)));
        return answer;
    }
    if (running_ && !answerFirst && anotherProgram.messages > 0 && !otherFailed_ && otherBusy_ == 0
        && !QApplication::activePopupWidget() && int(otherRandom_.bounded(100u)) < anotherProgram.messages)
        return messageUp(m, answer);
    return answer;
}

Answer RandomInput::messageUp(const Message& m, Answer answer)
{
    // Shown as the program's own service shows it: over the active window, modal, asking for the
    // keyboard.
    QWidget* parent = QApplication::activeModalWidget() ? QApplication::activeModalWidget() : QApplication::activeWindow();
    // The window the message is about: the one that has the keyboard (a refused cell's), else the
    // box's.
    QWidget* focus = QApplication::focusWidget();
    const QPointer<QWidget> about = focus ? formOf(focus) : parent ? parent : main_.data();
    QPointer<QMessageBox> box = new QMessageBox(parent);
    box->setObjectName(QStringLiteral("randomInputMessage"));
    box->setWindowTitle(m.title.isEmpty() ? QStringLiteral("Pelvarik") : m.title);
    box->setText(m.text);
    box->setTextFormat(Qt::PlainText);
    const QList<Answer> answers = buttonsOf(m.buttons);
    QList<QAbstractButton*> buttons;
    for (Answer a : answers)
        buttons << box->addButton(QtInteraction::buttonText(a), QMessageBox::AcceptRole);
    QPointer<QAbstractButton> chosen = buttons.at(answers.indexOf(answer));
    upBox_ = box;
    upText_ = m.text;
    secondTold_ = false;
    // A click back still due from an earlier message is no longer the person's: this box comes up
    // with the keyboard, and only a box that goes later leaves one due.
    clickBackPending_ = false;
    Answer given = answer;
    // The person's turn, inside the box's own modal loop.
    // Told while another program has the keyboard (a timer's message, one an activation told as
    // it left): the box comes up without it, as the window manager leaves the keyboard where the
    // person put it, and the person answers it by a click on its button when they look.
    const bool keyboardHere = QApplication::activeWindow() != nullptr || !otherHasKeyboard();
    const auto answerIt = [&] {
        if (!box)
            return;
        box->raise();
        if (keyboardHere) {
            box->activateWindow();
            // The person reads it once it is on the screen with the keyboard; then another program
            // takes the keyboard and a click gives it back, and a click on the chosen button answers it.
            if (waitFor([&] { return !box || (box->isActiveWindow() && windowManagerNamesActive(box)); }) && box)
                otherProgramTurn(about, box, chosen);
        } else {
            note(QStringLiteral("  the message came up while the program had no keyboard"));
            (void)onScreen(box);
        }
        for (int click = 0; box && box->isVisible() && click < 3; ++click) {
            // A window that came over the box goes first (its steps close it).
            if (!waitFor([&] { return !box || !box->isVisible() || QApplication::activeModalWidget() == box; }) || !box
                || !box->isVisible() || !chosen)
                break;
            note(QStringLiteral("  click \"%1\" on the message").arg(chosen->text()));
            if (!clickOnDesktop(chosen->mapToGlobal(chosen->rect().center())))
                break;
            // A box still up after the wait is clicked again, or answered below.
            (void)waitFor([&] { return !box || !box->isVisible(); });
        }
        if (box && box->isVisible()) {
            note(QStringLiteral("  the message did not take the click on its button: answered without it"));
            box->done(0);
        } else if (box && box->clickedButton() && buttons.contains(box->clickedButton())) {
            given = answers.at(buttons.indexOf(box->clickedButton()));
        }
        upBox_ = nullptr;
        // The box went while another program had the keyboard last: the window manager hands it
        // back there, and the person clicks the window the message was about to go on. Not in the
        // box's loop: a person's click comes once the handler that told the message is done.
        if (!QApplication::activeWindow() && !otherFailed_) {
            clickBackAfterMessage_ = about;
            clickBackPending_ = true;
        }
    };
    // Shown by a modal loop of its own, as the program's own message is (QMessageBox::exec): what
    // the handler that asked set to be deleted later (a grid cell's editor in its own focus-out)
    // stays until that handler is done, whatever the waits inside the loop send meanwhile.
    QTimer::singleShot(0, box.data(), answerIt);
    {
        const Nested onStack(boxesOnStack_);
        box->exec();
    }
    upBox_ = nullptr;
    delete box;
    return given;
}

bool RandomInput::comeBackAfterMessage()
{
    if (!std::exchange(clickBackPending_, false) || QApplication::activeWindow() || otherFailed_ || !main_)
        return false;
    // The window may have gone meanwhile: the main window's title then.
    if (clickBackAfterMessage_ && clickBackAfterMessage_->isVisible())
        clickBack(titleOf(clickBackAfterMessage_), QStringLiteral("the title of %1").arg(where(formOf(clickBackAfterMessage_))),
                  QStringLiteral("  "), nullptr);
    else
        clickBack(titleOf(main_), QStringLiteral("the title of the main window"), QStringLiteral("  "), nullptr);
    return true;
}

void RandomInput::askedWhileUp(const QString& what)
{
    note(QStringLiteral("  ... asked while the message \"%1\" is up").arg(upText_.left(80)));
    if (secondTold_)
        return;
    secondTold_ = true;
    fail(QStringLiteral("a second question came while a message was up (up: \"%1\"; asked: %2): a message is "
                        "told once, and nothing an activation, a re-read or a timer starts asks while it is up")
             .arg(upText_.left(200), what));
}

bool RandomInput::otherProgramTurn(QWidget* window, QMessageBox* box, QAbstractButton* answer)
{
    const Nested busy(otherBusy_);
    // The window, the message and its button may go while another program has the keyboard.
    const QPointer<QWidget> under(window);
    const QPointer<QMessageBox> up(box);
    const QPointer<QAbstractButton> button(answer);
    const bool onMessage = box != nullptr;
    startOtherProgram();
    // Within a message its lines are indented as its answer's.
    const QString prefix = onMessage ? QStringLiteral("  ") : QStringLiteral("#%1 ").arg(sent_);
    // A window of the program that lies over the other program's hides it: a person has none to click.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible() && w->windowType() != Qt::ToolTip && w->frameGeometry().contains(other_->clickPoint())) {
            note(prefix + QStringLiteral("the other program lies under %1: no turn").arg(where(w)));
            return true;
        }
    // A person goes to another program once the program's windows have settled: a window just
    // shown, hidden or activated may still be given the keyboard by the window manager (its late
    // hand-back of that activation is no taking back). Settled is when the window manager names
    // the window the program has active as its active one, too: on a loaded machine it may take
    // note long after the window stirred.
    waitFor([this] {
        if (stir_->since.elapsed() < kSettleMs)
            return false;
        const QWidget* active = QApplication::activeWindow();
        return !active || windowManagerNamesActive(active);
    });
    note(prefix + QStringLiteral("another program takes the keyboard"));
    // Its two waits, each a third of the hang's time, are the pass's own.
    lastBeat_ = QDateTime::currentMSecsSinceEpoch();
    const int shownBefore = stir_->shown;
    const OtherProgram::Keyboard keyboard = other_->tryToTakeKeyboard(waitMs());
    switch (keyboard) {
    case OtherProgram::Keyboard::Taken:
        break;
    case OtherProgram::Keyboard::KeptByProgram:
        // A window the program showed meanwhile (a message a timer told) comes up asking for the
        // keyboard, as the person then sees; without one the program took it back unasked.
        if (stir_->shown != shownBefore) {
            note(prefix + QStringLiteral("the keyboard came back to %1, shown meanwhile, before the click back")
                              .arg(where(QApplication::activeWindow())));
            return true;
        }
        failOnce(QStringLiteral("the program took the keyboard back from another program before the click back "
                            "(active: %1, modal: %2)")
                 .arg(where(QApplication::activeWindow()), where(QApplication::activeModalWidget())));
        return true;
    case OtherProgram::Keyboard::NotSent:
    case OtherProgram::Keyboard::NeverCame:
        // The desktop, not the program: the pass goes on without another program.
        otherFailed_ = true;
        fail(QStringLiteral("another program could not take the keyboard (%1; active: %2, modal: %3)")
                 .arg(keyboard == OtherProgram::Keyboard::NotSent
                          ? QStringLiteral("no click through the X server")
                          : QStringLiteral("its click brought no change of the keyboard in %1 s").arg(waitMs() / 1000.0),
                      where(QApplication::activeWindow()), where(QApplication::activeModalWidget())));
        return false;
    }
    // Back by a click: on the window's title, or while a message is up on the box (its title or
    // its button, which answers it) or on the window under it. Never where the other program lies.
    const int pick = onMessage ? int(otherRandom_.bounded(3u)) : 0;
    QPoint at;
    QString what;
    if (pick == 1 && button) {
        at = button->mapToGlobal(button->rect().center());
        what = QStringLiteral("the message's button \"%1\"").arg(button->text());
    } else if (pick == 2 || !under) {
        at = titleOf(up ? static_cast<QWidget*>(up.data()) : main_.data());
        what = up ? QStringLiteral("the title of the message") : QStringLiteral("the title of the main window");
    } else {
        at = titleOf(under);
        what = QStringLiteral("the title of %1").arg(where(formOf(under)));
    }
    // A modal window that came up meanwhile (a check the lost keyboard set going asks in a dialog)
    // keeps the others from the person: the click goes to it.
    if (QWidget* modal = QApplication::activeModalWidget(); modal && modal != up && modal->isVisible()) {
        at = titleOf(modal);
        what = QStringLiteral("the title of %1, which came up meanwhile").arg(where(modal));
    } else if (other_->area().contains(at) && under) {
        at = formOf(under)->mapToGlobal(formOf(under)->rect().topLeft() + QPoint(4, 4));
    }
    if (up && up->frameGeometry().contains(at) && pick != 1)
        what += QStringLiteral(" (under the message: on the message)");
    return clickBack(at, what, prefix, up);
}

bool RandomInput::clickBack(QPoint at, const QString& what, const QString& prefix, QMessageBox* box)
{
    note(prefix + QStringLiteral("click back on %1 at %2,%3").arg(what).arg(at.x()).arg(at.y()));
    const QPointer<QWidget> modalBefore = QApplication::activeModalWidget();
    if (!clickOnDesktop(at)) {
        otherFailed_ = true;
        fail(QStringLiteral("the click back on %1 could not be sent through the X server").arg(what));
        return false;
    }
    // A modal window that comes up after the click while the program still has no keyboard (a step
    // sent before the other program's turn opened it late) gets none from the window manager, and
    // keeps the clicked window from the person: the person clicks its title next.
    const auto cameUp = [&]() -> QWidget* {
        QWidget* modal = QApplication::activeModalWidget();
        return modal && modal != modalBefore && modal != box && modal->isVisible() ? modal : nullptr;
    };
    // The click answered the box, or the program has the keyboard.
    const QPointer<QMessageBox> up(box);
    const auto answered = [&] { return box && (!up || !up->isVisible()); };
    const auto back = [&] { return QApplication::activeWindow() != nullptr || answered() || cameUp() || clickBackPending_; };
    // A modal window the click's own activation opens runs its loop inside this wait, and the
    // person's steps in it with it, unseen by the wait until it has gone: that time is the
    // person's, so the wait for the keyboard starts anew once it went.
    ModalsShown shown;
    bool came = waitFor(back);
    while (!came && std::exchange(shown.count, 0) > 0) {
        note(prefix + QStringLiteral("a window the click brought went: the wait for the keyboard starts anew"));
        came = waitFor(back);
    }
    if (!came) {
        // Where the click went and whom the window manager gave the keyboard, to tell the pass's
        // aim from the program's part.
        QString named = QStringLiteral("none of the program's");
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->isVisible() && windowManagerNamesActive(w))
                named = where(w);
        fail(QStringLiteral("a click on %1 gave the program no keyboard back in %2 s (under the point: %3; the window "
                            "manager names active: %4)")
                 .arg(what)
                 .arg(waitMs() / 1000.0)
                 .arg(where(QApplication::widgetAt(at)), named));
        return false;
    }
    // The click brought a message, whose box went while another program had the keyboard last:
    // its handler has gone on, and the person comes back for it now.
    if (clickBackPending_) {
        comeBackAfterMessage();
        return true;
    }
    if (QWidget* modal = cameUp(); modal && !QApplication::activeWindow() && !answered())
        return clickBack(titleOf(modal), QStringLiteral("the title of %1, which came up after the click").arg(where(modal)),
                         prefix, box);
    return true;
}

bool RandomInput::waitFor(const std::function<bool()>& ready)
{
    lastBeat_ = QDateTime::currentMSecsSinceEpoch();
    return QTest::qWaitFor(ready, waitMs());
}

std::optional<QString> RandomInput::input(const InputRequest& r)
{
    if (upBox_)
        askedWhileUp(QStringLiteral("the input \"%1\"").arg(r.prompt.left(120)));
    if (answerFirst)
        return r.defaultText;
    static const char* const texts[] = {"", "1", "42", "abc", "123-26-0001", "Ærø", "-5", "99999999999", "07:00:00",
                                        "02-05-2026", "'; Drop Table Slag; --"};
    const int pick = below(int(std::size(texts)) + 2);
    std::optional<QString> answer;
    if (pick == int(std::size(texts)))
        answer = r.defaultText;
    else if (pick < int(std::size(texts)))
        answer = QString::fromUtf8(texts[pick]);
    note(QStringLiteral("  input \"%1\" -> %2").arg(r.prompt.left(80), answer ? u'"' + *answer + u'"' : QStringLiteral("cancelled")));
    return answer;
}

std::optional<QString> RandomInput::openFile(const FileRequest& r)
{
    if (upBox_)
        askedWhileUp(QStringLiteral("the file picker \"%1\"").arg(r.title));
    // An existing file of the sandbox, a missing one, or cancelled.
    const QStringList files = QDir(sandbox_).entryList(QDir::Files, QDir::Name);
    const int pick = below(3);
    std::optional<QString> answer;
    if (pick == 0 && !files.isEmpty())
        answer = QDir(sandbox_).filePath(files[below(int(files.size()))]);
    else if (pick == 1)
        answer = QDir(sandbox_).filePath(QStringLiteral("mangler.txt"));
    note(QStringLiteral("  open file \"%1\" -> %2").arg(r.title, answer.value_or(QStringLiteral("cancelled"))));
    return answer;
}

std::optional<QString> RandomInput::saveFile(const FileRequest& r)
{
    if (upBox_)
        askedWhileUp(QStringLiteral("the file picker \"%1\"").arg(r.title));
    std::optional<QString> answer;
    if (below(2) == 0) {
        const QString name = r.fileName.isEmpty() ? QStringLiteral("fil.txt") : QFileInfo(r.fileName).fileName();
        answer = QDir(sandbox_).filePath(name);
    }
    note(QStringLiteral("  save file \"%1\" -> %2").arg(r.title, answer.value_or(QStringLiteral("cancelled"))));
    return answer;
}

std::optional<QString> RandomInput::folder(const FolderRequest& r)
{
    if (upBox_)
        askedWhileUp(QStringLiteral("the folder picker \"%1\"").arg(r.title));
    std::optional<QString> answer;
    if (below(2) == 0)
        answer = sandbox_;
    note(QStringLiteral("  folder \"%1\" -> %2").arg(r.title, answer.value_or(QStringLiteral("cancelled"))));
    return answer;
}

bool RandomInput::printerSetup(QPrinter*)
{
    if (upBox_)
        askedWhileUp(QStringLiteral("the printer set-up"));
    const bool accepted = below(2) == 0;
    note(QStringLiteral("  printer set-up -> %1").arg(accepted ? "OK" : "cancelled"));
    return accepted;
}

} // namespace pv::test
