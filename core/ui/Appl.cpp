#include "core/ui/Appl.h"

#include "core/ui/SkiftPassword.h"
#include "core/session.h"
#include "core/startup.h"
#include "core/window_kinds.h"
#include "platform/files/files.h"
#include "platform/forms/window_close_policy.h"
#include "platform/forms/window_focus.h"
#include "platform/forms/window_helpers.h"
#include "platform/forms/window_registry.h"
#include "platform/interaction/interaction.h"
#include "platform/shell/registry.h"
#include "platform/shell/windows.h"
#include "platform/system/program.h"
#include "platform/value/errors.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QImageReader>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QPainter>
#include <QPointer>
#include <QPrinter>

#include <algorithm>
#include <optional>

namespace pv {

namespace {

// The runtime's error of a window that unloads itself while it is being shown.
constexpr int kUnloadedWhileShown = 364;

// The entries this window carries out itself; the others need an installed command.
const QStringList& ownEntries()
{
    static const QStringList names{QStringLiteral("mnuPrinterSetup"), QStringLiteral("mnuPassword"),
                                   QStringLiteral("Afslut"), QStringLiteral("mnuFordelLodret"),
                                   QStringLiteral("mnuFordelVandret"), QStringLiteral("mnuOverlap"),
                                   QStringLiteral("mnuArrangerIkoner")};
    return names;
}

// The "Vis" entries that go through the dispatcher.
const QStringList& dispatchedEntries()
{
    static const QStringList names{QStringLiteral("Slag"), QStringLiteral("Kapflyvninger"),
                                   QStringLiteral("Mesterskaber"), QStringLiteral("mnuStationer"),
                                   QStringLiteral("Indskud")};
    return names;
}

QList<QMdiSubWindow*> arrangeable(QMdiArea* area)
{
    QList<QMdiSubWindow*> result;
    for (QMdiSubWindow* w : area->subWindowList(QMdiArea::StackingOrder))
        if (w->isVisible() && !w->isMinimized())
            result << w;
    return result;
}

// Lays the open, not minimised children out in one row (side by side) or one column.
void tileInLine(QMdiArea* area, Qt::Orientation line)
{
    const QList<QMdiSubWindow*> windows = arrangeable(area);
    if (windows.isEmpty())
        return;
    const QRect r = area->viewport()->rect();
    const int n = int(windows.size());
    for (int i = 0; i < n; ++i) {
        if (windows[i]->isMaximized())
            windows[i]->showNormal();
        if (line == Qt::Horizontal)
            windows[i]->setGeometry(i * (r.width() / n), 0, r.width() / n, r.height());
        else
            windows[i]->setGeometry(0, i * (r.height() / n), r.width(), r.height() / n);
    }
}

} // namespace

Appl::Appl(Session& session, QWidget* parent) : forms::MdiFrame(parent), session_(session)
{
    setObjectName(QStringLiteral("Appl"));
    setWindowTitle(QString::fromUtf8(kCaption));
    mdiArea()->setObjectName(QStringLiteral("MDIClient"));
    mdiArea()->viewport()->installEventFilter(this);
    buildMenus();
    refreshMenus();
    resize(1024, 768);
}

Appl::~Appl() = default;

QAction* Appl::addEntry(QMenu* menu, const char* name, const QString& caption, const std::function<void()>& action)
{
    QAction* entry = menu->addAction(caption);
    entry->setObjectName(QString::fromUtf8(name));
    connect(entry, &QAction::triggered, this, action);
    return entry;
}

void Appl::buildMenus()
{
    QMenu* filer = menuBar()->addMenu(QStringLiteral("&Filer"));
    filer->setObjectName(QStringLiteral("Filer"));
    addWindowEntry(filer, "mnuPrinterSetup", QStringLiteral("Indstil &printer"), [] {
        QPrinter printer;
        interaction().printerSetup(&printer);
    });
    // The print form's command opens it afresh.
    addCommandEntry(filer, commands::Udskriv, QStringLiteral("&Udskriv"));
    filer->addSeparator()->setObjectName(QStringLiteral("Seperator1"));
    addCommandEntry(filer, commands::ImporterResultater, QStringLiteral("Importer elektroniske &data"));
    addCommandEntry(filer, commands::Importer, QStringLiteral("&Importer fra Qvn, sektion og medlemsprogrammer"));
    addCommandEntry(filer, commands::Eksporter, QStringLiteral("&Eksporter til Qvn og sektion"));
    addCommandEntry(filer, commands::mnuEksporterSlagadm, QStringLiteral("E&ksporter til andre programmer"));
    addCommandEntry(filer, commands::mnuMedlWeb, QString::fromUtf8("Overfør til/fra WEB-medlemsprogram"));
    filer->addSeparator()->setObjectName(QStringLiteral("Seperator2"));
    addCommandEntry(filer, commands::mnuGemBackup, QStringLiteral("&Gem backup"));
    addCommandEntry(filer, commands::mnuLaesBackup, QString::fromUtf8("&Læs backup"));
    addCommandEntry(filer, commands::mnuReparer, QStringLiteral("&Reparer"));
    addCommandEntry(filer, commands::mnuOpgrader, QStringLiteral("&Opgrader"));
    addWindowEntry(filer, "mnuPassword", QStringLiteral("Skift pass&word"),
             [this] { SkiftPassword::openFromMenu(session_, this, mdiArea()->activeSubWindow() != nullptr); });
    filer->addSeparator()->setObjectName(QStringLiteral("Separator3"));
    addEntry(filer, "Afslut", QStringLiteral("&Afslut"), [this] { close(); });

    QMenu* vis = menuBar()->addMenu(QStringLiteral("&Vis"));
    vis->setObjectName(QStringLiteral("Vis"));
    addWindowEntry(vis, "Slag", QStringLiteral("&Slag"), [this] { showList(kinds::SlagList, true); })
        ->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_S));
    addWindowEntry(vis, "Kapflyvninger", QStringLiteral("&Kapflyvninger"), [this] { showList(kinds::KapflyvningerList, true); })
        ->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_K));
    addWindowEntry(vis, "Mesterskaber", QStringLiteral("&Mesterskaber"), [this] { showList(kinds::MesterskaberList, true); })
        ->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_M));
    addWindowEntry(vis, "mnuStationer", QStringLiteral("S&tationer"), [this] { showList(kinds::Stationer, true); });
    addWindowEntry(vis, "mnuRinge", QStringLiteral("&Ringserier"), [this] { showRingList(); });
    addWindowEntry(vis, "Indskud", QString::fromUtf8("&Indskud, præmier og markeringer"),
             [this] { showList(kinds::Indskud, false); })
        ->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_I));

    windowMenu_ = menuBar()->addMenu(QStringLiteral("Vi&nduer"));
    windowMenu_->setObjectName(QStringLiteral("mnuVinduer"));
    addEntry(windowMenu_, "mnuFordelLodret", QStringLiteral("Fordel &lodret"), [this] { tileVertically(); });
    addEntry(windowMenu_, "mnuFordelVandret", QStringLiteral("Fordel &vandret"), [this] { tileHorizontally(); });
    addEntry(windowMenu_, "mnuOverlap", QStringLiteral("&Overlap"), [this] { cascade(); });
    addEntry(windowMenu_, "mnuArrangerIkoner", QStringLiteral("&Arranger ikoner"), [this] { arrangeIcons(); });
    connect(windowMenu_, &QMenu::aboutToShow, this, &Appl::updateWindowList);
}

QAction* Appl::addWindowEntry(QMenu* menu, const char* name, const QString& caption, const std::function<void()>& action)
{
    return addEntry(menu, name, caption, [this, action] { forms::openAnotherWindow(this, action); });
}

QAction* Appl::addCommandEntry(QMenu* menu, const QString& command, const QString& caption)
{
    QAction* entry = menu->addAction(caption);
    entry->setObjectName(command);
    connect(entry, &QAction::triggered, this,
            [this, command] { forms::openAnotherWindow(this, [this, command] { runExternal(command); }); });
    return entry;
}

QAction* Appl::menuEntry(const QString& name) const
{
    for (QAction* a : findChildren<QAction*>())
        if (a->objectName() == name)
            return a;
    return nullptr;
}

void Appl::refreshMenus()
{
    const shell::Registry& installed = shell::registry();
    const bool dispatcher = installed.hasCommand(commands::DoCommand);
    for (QMenu* menu : menuBar()->findChildren<QMenu*>()) {
        for (QAction* entry : menu->actions()) {
            const QString name = entry->objectName();
            if (entry->isSeparator() || name.isEmpty() || windowListActions_.contains(entry))
                continue;
            if (ownEntries().contains(name))
                entry->setEnabled(true);
            else if (dispatchedEntries().contains(name))
                entry->setEnabled(dispatcher);
            else
                entry->setEnabled(installed.hasCommand(name));
        }
    }
}

void Appl::runExternal(const QString& entry)
{
    // An entry without a command is disabled; the registry raises for a command never installed.
    if (shell::registry().hasCommand(entry))
        shell::registry().runCommand(entry);
}

void Appl::showList(const QString& listKind, bool busy)
{
    if (!shell::registry().hasCommand(commands::DoCommand))
        return;
    std::optional<forms::BusySection> section;
    if (busy)
        section.emplace();
    session_.Kommando = commands::dispatch::showList(listKind);
    shell::registry().runCommand(commands::DoCommand);
}

void Appl::showRingList()
{
    const QString& entry = commands::mnuRinge;
    if (!shell::registry().hasCommand(entry))
        return;
    try {
        shell::registry().runCommand(entry);
    } catch (const RuntimeError& e) {
        if (e.number() != kUnloadedWhileShown)
            showError(e.text());
    }
}

void Appl::updateWindowList()
{
    for (QAction* a : windowListActions_) {
        windowMenu_->removeAction(a);
        a->deleteLater();
    }
    windowListActions_.clear();
    const QList<QMdiSubWindow*> windows = mdiArea()->subWindowList(QMdiArea::CreationOrder);
    if (windows.isEmpty())
        return;
    windowListActions_ << windowMenu_->addSeparator();
    int n = 0;
    for (QMdiSubWindow* w : windows) {
        ++n;
        QAction* a = windowMenu_->addAction(QStringLiteral("&%1 %2").arg(n).arg(w->windowTitle()));
        a->setCheckable(true);
        a->setChecked(w == mdiArea()->activeSubWindow());
        connect(a, &QAction::triggered, this, [this, w] {
            // As Ctrl+F6 does: a box refused as it is left keeps its window in front.
            if (mdiArea()->subWindowList().contains(w) && w->widget())
                forms::bringToFront(w->widget());
        });
        windowListActions_ << a;
    }
}

void Appl::tileVertically()
{
    tileInLine(mdiArea(), Qt::Horizontal);
}

void Appl::tileHorizontally()
{
    tileInLine(mdiArea(), Qt::Vertical);
}

void Appl::cascade()
{
    mdiArea()->cascadeSubWindows();
}

void Appl::arrangeIcons()
{
    int x = 0;
    const int bottom = mdiArea()->viewport()->height();
    for (QMdiSubWindow* w : mdiArea()->subWindowList(QMdiArea::CreationOrder)) {
        if (!w->isMinimized())
            continue;
        const QSize size = w->size();
        w->move(x, bottom - size.height());
        x += size.width();
    }
}

void Appl::setLogo(const QPixmap& logo)
{
    logo_ = logo;
    paintBackground();
}

void Appl::paintBackground()
{
    const QSize size = mdiArea()->viewport()->size();
    if (size.isEmpty())
        return;
    background_ = QPixmap(size);
    background_.fill(palette().color(QPalette::Dark));
    if (!logo_.isNull()) {
        QPainter p(&background_);
        p.drawPixmap((size.width() - logo_.width()) / 2, (size.height() - logo_.height()) / 2, logo_);
    }
    mdiArea()->setBackground(QBrush(background_));
}

bool Appl::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == mdiArea()->viewport() && event->type() == QEvent::Resize)
        paintBackground();
    return forms::MdiFrame::eventFilter(watched, event);
}

void Appl::load()
{
    const forms::BusySection busy;
    session_.Kommando = commands::dispatch::StartApplication;
    // Start-up is the dispatcher's first command; a frame on a session of its own (tests) or
    // without a dispatcher runs it directly.
    if (shell::registry().hasCommand(commands::DoCommand) && &session_ == &session())
        shell::registry().runCommand(commands::DoCommand);
    else
        Start_Application(session_, sessionUi());
    // A missing or unreadable logo leaves the plain background.
    const QString logoPath = files::resolve(session_.AppPath, QStringLiteral("LOGO.BMP"));
    const QImage logo = QImageReader(logoPath).read();
    if (logo.isNull())
        return;
    setLogo(QPixmap::fromImage(logo));
    forms::CenterForm(this);
}

namespace {

// The order the program's end asks and closes its child windows in: the record windows first,
// then the other windows, the lists last, each from the one active last. Held as they may go:
// a window's checks or close may delete another.
QList<QPointer<QMdiSubWindow>> inClosingOrder(QMdiArea* area)
{
    QList<QMdiSubWindow*> subs = area->subWindowList(QMdiArea::ActivationHistoryOrder);
    std::reverse(subs.begin(), subs.end());
    const auto rank = [](const QMdiSubWindow* sub) {
        QWidget* w = sub->widget();
        if (dynamic_cast<shell::RecordWindow*>(w))
            return 0;
        return dynamic_cast<shell::ListWindow*>(w) ? 2 : 1;
    };
    std::stable_sort(subs.begin(), subs.end(),
                     [&rank](const QMdiSubWindow* a, const QMdiSubWindow* b) { return rank(a) < rank(b); });
    return {subs.begin(), subs.end()};
}

// Asks every shown child window what its close asks (its boxes' and rows' checks, its own),
// closing none: true when all passed. A refusal leaves every window as it was; a window that
// passed forgets an answer it was given for this end.
bool everyWindowPassesItsClose(QMdiArea* area)
{
    QList<QPointer<QWidget>> passed;
    for (const QPointer<QMdiSubWindow>& sub : inClosingOrder(area)) {
        if (!sub || !sub->isVisible() || !sub->widget())
            continue;
        const QPointer<QWidget> window = sub->widget();
        // A window that asks is in front as it asks: the person sees what it is about.
        forms::bringForwardToAsk(window);
        if (!window)
            continue;
        if (forms::checkBeforeClose(window)) {
            passed << window;
            continue;
        }
        for (const QPointer<QWidget>& w : passed)
            if (auto* checks = dynamic_cast<forms::CloseChecks*>(w.data()))
                checks->closeNotComing();
        return false;
    }
    return true;
}

} // namespace

void Appl::closeEvent(QCloseEvent* event)
{
    // Every child may refuse, and is asked before any closes: the program then goes on, no window
    // closed or changed. A record window may show its list again as it closes; that list is
    // closed in the next round.
    if (!everyWindowPassesItsClose(mdiArea())) {
        event->ignore();
        return;
    }
    for (int round = 0; round < 3; ++round) {
        bool closedOne = false;
        for (const QPointer<QMdiSubWindow>& sub : inClosingOrder(mdiArea())) {
            if (!sub || !sub->isVisible())
                continue;
            if (!sub->close()) {
                event->ignore();
                return;
            }
            closedOne = true;
        }
        if (!closedOne)
            break;
    }
    // A child that closed is hidden at once and leaves the area's list only when it is deleted.
    const QList<QMdiSubWindow*> left = mdiArea()->subWindowList();
    if (std::any_of(left.begin(), left.end(), [](const QMdiSubWindow* sub) { return sub->isVisible(); })) {
        event->ignore();
        return;
    }
    event->accept();
    QCoreApplication::quit(); // the program ends with its main window
}

int runMainWindow(Session& session)
{
    try {
        Appl appl(session);
        appl.load();
        appl.showMaximized();
        return QApplication::exec();
    } catch (const ProgramExit& e) {
        return e.exitCode;
    }
}

} // namespace pv
