#include "tests/support/random_input.h"

#include "platform/forms/window_registry.h"

#include <QApplication>
#include <QCryptographicHash>
#include <QDateTime>
#include <QDialog>
#include <QFileInfo>
#include <QDir>
#include <QEventLoop>
#include <QAbstractButton>
#include <QKeySequence>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMouseEvent>
#include <QStyle>
#include <QStyleOptionTitleBar>
#include <QTabWidget>
#include <QTest>
#include <QTimer>

#include <climits>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include <unistd.h>

namespace pv::test {

namespace {

constexpr std::size_t kTrailLength = 300;
constexpr int kAnswersListed = 20;
// Closing steps after which a window that does not close counts as hung.
constexpr int kClosingLimit = 5000;
// Ways out tried on the run's window before the rest is closed by force; refusals in a row past
// this many (a window that keeps asking) end the trying without a failure.
constexpr int kWayAttempts = 8;
// Marks the windows open before a run: they are not the run's.
constexpr char kBeforeRun[] = "randomInputBeforeRun";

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

bool usable(const QWidget* w)
{
    return w->isVisible() && w->isEnabled() && !w->size().isEmpty();
}

// A click on the close box of a child window's frame, where the style draws it: the press
// takes the focus from the box being typed in, as a person's click does. A message shown on the
// press takes the release, as the box on the screen would (`questions` counts those answered).
void clickCloseBox(QMdiSubWindow* frame, const int& questions)
{
    if (frame->isMaximized() || frame->isMinimized()) {
        frame->close();
        return;
    }
    QStyleOptionTitleBar option;
    option.initFrom(frame);
    option.subControls = QStyle::SC_All;
    option.titleBarFlags = frame->windowFlags();
    option.titleBarState = frame->windowState();
    option.state |= QStyle::State_Active;
    option.titleBarState |= QStyle::State_Active;
    option.text = frame->windowTitle();
    const int border = frame->style()->pixelMetric(QStyle::PM_MdiSubWindowFrameWidth, nullptr, frame);
    const int height = frame->style()->pixelMetric(QStyle::PM_TitleBarHeight, &option, frame);
    option.rect = QRect(border, border, frame->width() - 2 * border, height);
    const QRect box = frame->style()->subControlRect(QStyle::CC_TitleBar, &option, QStyle::SC_TitleBarCloseButton, frame);
    QPointer<QMdiSubWindow> alive(frame);
    // The frame acts on the control the pointer is over, known from its moves.
    QMouseEvent move(QEvent::MouseMove, QPointF(box.center()), frame->mapToGlobal(QPointF(box.center())), Qt::NoButton,
                     Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(frame, &move);
    const int asked = questions;
    QTest::mousePress(frame, Qt::LeftButton, {}, box.center());
    if (alive && questions == asked)
        QTest::mouseRelease(frame, Qt::LeftButton, {}, box.center());
}

} // namespace

RandomInput::RandomInput(QWidget* main, QString sandbox)
    : main_(main), sandbox_(std::move(sandbox)), previous_(setInteraction(this))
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
    windowName_ = window.name;
    seed_ = seed;
    random_.seed(seed);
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
    way_ = -1;
    wayRefusals_ = 0;
    refused_ = false;
    leaving_ = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
        w->setProperty(kBeforeRun, true);
    for (QWidget* w : forms::loadedForms())
        w->setProperty(kBeforeRun, true);
    answerFirst = false;
    {
        const std::lock_guard lock(trailMutex_);
        trail_.clear();
    }

    QEventLoop loop;
    const int generation = ++generation_;
    QTimer::singleShot(0, &steps_, [this, generation] { step(generation); });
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
    running_ = false;
    if (afterRun)
        for (const QString& found : afterRun())
            fail(found);
    if (qEnvironmentVariableIsSet("PEL_RANDOM_VERBOSE"))
        std::fprintf(stderr, "---- %s, seed %llu\n%s\n", qPrintable(windowName_), static_cast<unsigned long long>(seed_),
                     qPrintable(trail()));
    answerFirst = true;
    window_ = nullptr;
    return failures_;
}

void RandomInput::step(int generation)
{
    // A step of an earlier run (its loop was left by force) stays out of this one.
    if (done_ || generation != generation_)
        return;
    // Scheduled first: a modal loop this step opens runs the next one.
    QTimer::singleShot(0, &steps_, [this, generation] { step(generation); });
    lastBeat_ = QDateTime::currentMSecsSinceEpoch();
    const Nested nested(depth_);

    if (main_ && !main_->isVisible()) {
        note(QStringLiteral("main window shown again"));
        main_->show();
    }
    QWidget* popup = QApplication::activePopupWidget();
    QWidget* modal = popup ? popup : QApplication::activeModalWidget();

    if (sent_ == 0) {
        ++sent_;
        note(QStringLiteral("open %1").arg(windowName_));
        openWindow();
        return;
    }

    if (sent_ < events_) {
        QWidget* target = modal;
        // A modal window the open shows is the run's window (a command's dialog); one that other
        // events opened is not, and its close opens nothing again.
        if (modal && !popup && opening_)
            hadWindow_ = true;
        if (!target && window_->window) {
            target = window_->window();
            if (target) {
                hadWindow_ = true;
            } else if (hadWindow_) {
                ++sent_;
                note(QStringLiteral("open %1 again").arg(windowName_));
                openWindow();
                return;
            }
        }
        // Windows the run opened from its own (a record's dialog, a print viewer) get their share.
        if (target && !popup)
            turnTab(target);
        if (!modal) {
            QList<QWidget*> others = runWindows();
            others.removeAll(target);
            if (!others.isEmpty() && (!target || below(3) == 0))
                target = others[below(int(others.size()))];
        }
        if (!target) {
            target = QApplication::activeWindow() ? QApplication::activeWindow() : main_.data();
            if (target)
                turnTab(target);
        }
        if (!target)
            return;
        ++sent_;
        sendEvent(target);
        return;
    }

    // The run's events are sent: close what is open.
    if (modal) {
        closeModal(modal);
        return;
    }
    if (depth_ > 1) {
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
    if (tryWayOut())
        return;
    QList<QWidget*> open;
    for (QWidget* w : forms::loadedForms())
        if (w != main_)
            open << w;
    // A few windows a step: a long run can leave a thousand record windows (each new record opens
    // one), and the watchdog must see the steps go on. Windows that refuse to close stay.
    if (open.size() < openLeft_)
        refusals_ = 0;
    openLeft_ = int(open.size());
    if (!open.isEmpty() && refusals_++ < 20) {
        note(QStringLiteral("close %1 of %2 window(s)").arg(qMin<qsizetype>(open.size(), 10)).arg(open.size()));
        for (QWidget* w : open.mid(0, 10))
            forms::unloadForm(w);
        return;
    }
    // Windows of the run that are no forms (a print viewer) go too.
    for (QWidget* w : runWindows())
        if (!forms::loadedForms().contains(w)) {
            note(QStringLiteral("close %1").arg(where(w)));
            w->close();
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
    window_->open();
}

void RandomInput::sendEvent(QWidget* target)
{
    // A person clicks a window that lost the activation (a closed message or menu leaves none
    // active) before typing into it; offscreen, nothing else would give it back.
    if (QWidget* window = target->window(); window->isVisible() && !window->isActiveWindow()) {
        note(QStringLiteral("#%1 activate %2").arg(sent_).arg(where(window)));
        QApplication::setActiveWindow(window);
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
        const QPoint pos(below(child->width()), below(child->height()));
        const bool twice = kind >= 12;
        note(QStringLiteral("#%1 %2 %3 at %4,%5")
                 .arg(sent_)
                 .arg(twice ? QStringLiteral("double-click") : QStringLiteral("click"), where(child))
                 .arg(pos.x())
                 .arg(pos.y()));
        // A message shown on the press takes the release, as the box on the screen would.
        const int asked = questions_;
        QTest::mousePress(child, Qt::LeftButton, {}, pos);
        if (child && questions_ == asked)
            QTest::mouseRelease(child, Qt::LeftButton, {}, pos);
        if (twice && child) {
            QTest::mouseDClick(child, Qt::LeftButton, {}, pos);
            if (child)
                QTest::mouseRelease(child, Qt::LeftButton, {}, pos);
        }
        return;
    }
    const Key key = pickKey(random_);
    QWidget* focus = QApplication::focusWidget();
    QPointer<QWidget> receiver = focus && (focus == target || target->isAncestorOf(focus)) ? focus : target;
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

void RandomInput::turnTab(QWidget* window)
{
    // Every tab of every tab control of the window, nested ones included, gets its share.
    QList<QPair<QTabWidget*, int>> tabs;
    for (QTabWidget* t : window->findChildren<QTabWidget*>())
        for (int i = 0; i < t->count(); ++i)
            tabs.append({t, i});
    if (tabs.size() < 2)
        return;
    // Events are counted from 1 (the open is the first step).
    const int share = qMax(1, events_ / int(tabs.size()));
    if ((sent_ - 1) % share != 0)
        return;
    const auto [control, index] = tabs[qMin((sent_ - 1) / share, int(tabs.size()) - 1)];
    // The pages that hold the control first, as a person clicks their way down to it.
    for (QWidget* w = control; w && w != window; w = w->parentWidget()) {
        QWidget* stack = w->parentWidget();
        auto* outer = stack ? qobject_cast<QTabWidget*>(stack->parentWidget()) : nullptr;
        const int page = outer ? outer->indexOf(w) : -1;
        if (page >= 0 && outer->isEnabled() && outer->isTabEnabled(page))
            outer->setCurrentIndex(page);
    }
    if (!control->isEnabled() || !control->isTabEnabled(index) || !control->isVisible())
        return;
    note(QStringLiteral("#%1 tab \"%2\" of %3").arg(sent_).arg(control->tabText(index), where(control)));
    control->setCurrentIndex(index);
}

bool RandomInput::tryWayOut()
{
    // The ways out in the order tried after a refusal: the frame's close box, Esc (a dialog's),
    // the program's end, "Luk".
    static const char* const ways[] = {"close box", "Esc", "the program's end", "\"Luk\""};
    constexpr int kWays = int(std::size(ways));
    if (way_ < 0) {
        leaving_ = window_->window ? window_->window() : nullptr;
        // The first way is the run's own pick; a refusal starts again with the close box.
        way_ = leaving_ ? below(kWays) : kWays;
        wayRefusals_ = 0;
    }
    if (way_ >= kWays || !leaving_ || !leaving_->isVisible())
        return false;
    QWidget* window = leaving_;
    QAbstractButton* luk = nullptr;
    for (QAbstractButton* b : window->findChildren<QAbstractButton*>())
        if (usable(b) && b->text().remove(u'&') == QLatin1String("Luk"))
            luk = b;
    const int way = way_;
    const bool applies = way == 1 ? qobject_cast<QDialog*>(window) != nullptr : way == 3 ? luk != nullptr : true;
    if (!applies) {
        ++way_;
        return true;
    }
    const int asked = questions_;
    note(QStringLiteral("way out: %1 of %2%3").arg(QLatin1String(ways[way]), where(window),
                                                  refused_ ? QStringLiteral(" after a refusal") : QString()));
    if (way == 0) {
        if (auto* frame = qobject_cast<QMdiSubWindow*>(window->parentWidget()))
            clickCloseBox(frame, questions_);
        else
            window->close();
    } else if (way == 1) {
        QWidget* focus = QApplication::focusWidget();
        QTest::keyClick(focus && window->isAncestorOf(focus) ? focus : window, Qt::Key_Escape);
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
    if (questions_ > asked) {
        // Refused with a message: every way must still work, the close box first.
        refused_ = true;
        way_ = ++wayRefusals_ < kWayAttempts ? 0 : kWays;
        return true;
    }
    fail(QStringLiteral("the window %1 does not close by %2%3")
             .arg(where(window), QLatin1String(ways[way]), refused_ ? QStringLiteral(" after a refusal") : QString()));
    way_ = kWays;
    return true;
}

void RandomInput::closeModal(QWidget* modal)
{
    if (++closing_ > kClosingLimit) {
        fail(QStringLiteral("the modal window %1 does not close").arg(where(modal)));
        std::abort();
    }
    note(QStringLiteral("close %1").arg(where(modal)));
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
    if (trail_.size() > kTrailLength)
        trail_.pop_front();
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

void RandomInput::reportEscape(const QString& what)
{
    if (current && current->running_)
        current->fail(QStringLiteral("an exception left an event handler (%1)").arg(what));
    else
        std::fprintf(stderr, "random input: an exception left an event handler outside a run (%s)\n", qPrintable(what));
}

void RandomInput::watch()
{
    while (!stop_) {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        if (!running_)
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

// ---- The questions ---------------------------------------------------------------------------

Answer RandomInput::message(const Message& m)
{
    const QList<Answer> offered = buttonsOf(m.buttons);
    const Answer answer = answerFirst ? offered.first() : offered[below(int(offered.size()))];
    ++questions_;
    note(QStringLiteral("  message \"%1\" -> button %2").arg(m.text.left(120)).arg(int(answer)));
    return answer;
}

std::optional<QString> RandomInput::input(const InputRequest& r)
{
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
    std::optional<QString> answer;
    if (below(2) == 0)
        answer = sandbox_;
    note(QStringLiteral("  folder \"%1\" -> %2").arg(r.title, answer.value_or(QStringLiteral("cancelled"))));
    return answer;
}

bool RandomInput::printerSetup(QPrinter*)
{
    const bool accepted = below(2) == 0;
    note(QStringLiteral("  printer set-up -> %1").arg(accepted ? "OK" : "cancelled"));
    return accepted;
}

} // namespace pv::test
