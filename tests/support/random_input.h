#pragma once

#include "platform/interaction/interaction.h"

#include <QObject>
#include <QPointer>
#include <QRandomGenerator64>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <atomic>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

namespace pv::test {

// One window of a random-input pass: how the user opens it and which widget it is once open.
struct RandomWindow {
    QString name; // printed with a failure
    // Opens the window as the user does (a menu entry, a list's record); may block in a modal loop.
    std::function<void()> open;
    // The open window, or nullptr when it is closed (it is then opened again). Empty: the events go
    // to whatever the open left on screen, else the main window.
    std::function<QWidget*()> window;
};

// A seeded stream of keys and clicks at the program's windows as a person would send them, with
// every question of the interaction service answered by a random one of its buttons. While it
// lives it is the interaction service. A modal window that pops up gets the events in its turn; at
// the end of each run it is closed. A watchdog thread aborts a run that stops taking events (a hang),
// and a crash prints the seed and the last events before the program dies.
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
    // The questions answered during the runs so far (a refusal shows one).
    int questionsAnswered() const { return questions_; }

    // An event handler let an exception out (called by the application's notify).
    static void reportEscape(const QString& what);
    // A seed per window from the pass's seed, so one window can be run alone again.
    static quint64 seedFor(quint64 passSeed, const QString& windowName);
    // The texts of the keys the stream sends, for the log.
    static QString describeKey(int key, Qt::KeyboardModifiers modifiers);

    // How long a run may take no event before it counts as hung.
    void setHangSeconds(int seconds) { hangMs_ = seconds * 1000; }

    Answer message(const Message& message) override;
    std::optional<QString> input(const InputRequest& request) override;
    std::optional<QString> openFile(const FileRequest& request) override;
    std::optional<QString> saveFile(const FileRequest& request) override;
    std::optional<QString> folder(const FolderRequest& request) override;
    bool printerSetup(QPrinter* printer) override;

    // Until a run starts, questions get their first button and inputs their proposal (the
    // program's start-up).
    bool answerFirst = true;

private:
    void step(int generation);
    // Opens the run's window; a modal loop it runs sends the steps meanwhile.
    void openWindow();
    void sendEvent(QWidget* target);
    void closeModal(QWidget* modal);
    // The windows the run opened (record windows, print viewers, dialogs that are not modal).
    QList<QWidget*> runWindows() const;
    // Shows the next tab of the run's window when its share of the events is sent.
    void turnTab(QWidget* window);
    // One way out of the run's window; true while ways are left to try.
    bool tryWayOut();
    void note(const QString& event);
    void fail(const QString& what);
    QString trail() const;
    int below(int bound) { return int(random_.bounded(quint32(bound))); }
    QString where(const QWidget* w) const;
    void watch();

    // The context of the scheduled steps: a step still queued when this goes is dropped with it.
    QObject steps_;
    QPointer<QWidget> main_;
    QString sandbox_;
    Interaction* previous_ = nullptr;
    QRandomGenerator64 random_;

    // The run.
    const RandomWindow* window_ = nullptr;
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
    int questions_ = 0;
    // The ways out: the next to try, the refusals seen on the way, the run's window itself.
    int way_ = 0;
    int wayRefusals_ = 0;
    bool refused_ = false;
    QPointer<QWidget> leaving_;

    // The last events, also read by the watchdog and the crash handler.
    mutable std::mutex trailMutex_;
    std::deque<std::string> trail_;
    int answersInRow_ = 0;

    std::atomic<qint64> lastBeat_{0};
    std::atomic<bool> running_{false};
    std::atomic<bool> stop_{false};
    int hangMs_ = 60000;
    std::thread watchdog_;
};

} // namespace pv::test
