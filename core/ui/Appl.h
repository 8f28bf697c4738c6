#pragma once

#include "platform/forms/mdi_frame.h"

#include <QPixmap>

class QAction;
class QMdiArea;
class QMenu;

namespace pv {

struct Session;

// The program's run: the main window loaded and shown, the event loop until it ends. Returns the
// program's status; an end of the program anywhere (Program::end) leaves the loop and destroys the
// windows while the application still exists. The application must be a forms::Application for
// an end raised inside the event loop.
int runMainWindow(Session& session);

// The main window: the frame that holds every list, record and print window as a child, with the
// program's menus and the club's logo centred behind the children. Closing it ends the program.
class Appl : public forms::MdiFrame {
    Q_OBJECT
public:
    explicit Appl(Session& session, QWidget* parent = nullptr);
    ~Appl() override;

    static inline const char* const kCaption = "Vuvuvuvirorazavo ver. 4.8   -    2025.05.13";

    // The load handler: runs the start-up, loads the logo (LOGO.BMP of the program folder) and
    // centres the window. The caller then shows it maximised.
    void load();

    // A menu entry by its name ("mnuPassword", "Slag", ...), or nullptr.
    QAction* menuEntry(const QString& name) const;
    // Enables each entry whose command is installed (shell::registry()); the entries this window
    // carries out itself are always enabled.
    void refreshMenus();

    // The logo behind the child windows; a null picture shows the plain workspace colour.
    void setLogo(const QPixmap& logo);
    const QPixmap& logo() const { return logo_; }
    // The frame's background as painted for the current size.
    QPixmap background() const { return background_; }

    // "Vi&nduer": side by side, one above the other, cascaded, minimised ones in a row.
    void tileVertically();
    void tileHorizontally();
    void cascade();
    void arrangeIcons();

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildMenus();
    QAction* addEntry(QMenu* menu, const char* name, const QString& caption, const std::function<void()>& action);
    // An entry that opens another window: the control the keyboard is in is left first, and a
    // refusal there opens nothing.
    QAction* addWindowEntry(QMenu* menu, const char* name, const QString& caption, const std::function<void()>& action);
    // An entry that runs the installed command of its name (commands::menuCommands).
    QAction* addCommandEntry(QMenu* menu, const QString& command, const QString& caption);
    void runExternal(const QString& entry);
    void showList(const QString& listKind, bool busy);
    void showRingList();
    void updateWindowList();
    void paintBackground();

    Session& session_;
    QMenu* windowMenu_ = nullptr;
    QList<QAction*> windowListActions_;
    QPixmap logo_;
    QPixmap background_;
};

} // namespace pv
