// Every list a window reads again as it is activated keeps the press that activated it on the
// record that was under the pointer: a bound grid does it itself, any other list through its aim
// (forms::PressAim). The program's windows are opened as a person opens them, each page of each of
// their tabs shown and the window activated anew; a list read again there that is under no rule
// fails here, named with its window and page, so a list added later is held to the rule too.
#include "core/ui/Appl.h"
#include "platform/forms/data_grid.h"
#include "platform/forms/press_aim.h"
#include "tests/program_install/program_fixture.h"

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QHeaderView>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QSet>
#include <QTabWidget>

#include <gtest/gtest.h>

namespace pv {
namespace {

bool underTheRule(const QAbstractItemView* view)
{
    if (const auto* grid = qobject_cast<const forms::DataGrid*>(view))
        return grid->dataSource() != nullptr;
    return forms::PressAim::of(view) != nullptr;
}

QString nameOf(const QWidget* w)
{
    return w->objectName().isEmpty() ? QString::fromLatin1(w->metaObject()->className()) : w->objectName();
}

// Notes the views of `window` whose rows change while it lives.
class ReadWatch {
public:
    explicit ReadWatch(QWidget* window)
    {
        for (QAbstractItemView* view : window->findChildren<QAbstractItemView*>()) {
            QAbstractItemModel* model = view->model();
            if (!model || qobject_cast<QHeaderView*>(view)) // a grid's header is its grid's
                continue;
            const auto read = [this, view] { read_.insert(view); };
            connections_ << QObject::connect(model, &QAbstractItemModel::modelReset, read)
                         << QObject::connect(model, &QAbstractItemModel::rowsInserted, read)
                         << QObject::connect(model, &QAbstractItemModel::rowsRemoved, read)
                         << QObject::connect(model, &QAbstractItemModel::layoutChanged, read);
        }
    }
    ~ReadWatch()
    {
        for (const QMetaObject::Connection& c : connections_)
            QObject::disconnect(c);
    }
    const QSet<QAbstractItemView*>& read() const { return read_; }

private:
    QList<QMetaObject::Connection> connections_;
    QSet<QAbstractItemView*> read_;
};

class ReadAgainViews : public ProgramInstall {};

TEST_F(ReadAgainViews, EveryListAWindowReadsAgainAsItIsActivatedKeepsThePressAimed)
{
    const QList<std::pair<QString, shell::RecordKey>> records = addOneRecordOfEachKind();
    // The race's tabs open: a release and the loft game.
    session().Db.execute(QStringLiteral("Update Kapflyvninger Set SlipDato = #2026-03-20#, SlipTid = #08:00:00#, "
                                        "Slagspil_S = True"),
                         dao::dbFailOnError);
    Appl appl(session());
    openEveryWindow(appl, records);
    appl.menuEntry(commands::mnuRinge)->trigger();
    QApplication::processEvents();

    QMdiArea* area = appl.mdiArea();
    const QList<QMdiSubWindow*> frames = area->subWindowList();
    ASSERT_GE(frames.size(), 2);
    QSet<QString> readAgain; // "window/list" of every list seen read again at an activation
    for (QMdiSubWindow* frame : frames) {
        QWidget* window = frame->widget();
        QMdiSubWindow* other = frames.first() == frame ? frames.last() : frames.first();
        // Each page of each row of tabs, and the window without tabs once.
        QList<std::pair<QTabWidget*, int>> pages{{nullptr, -1}};
        for (QTabWidget* tabs : window->findChildren<QTabWidget*>())
            for (int i = 0; i < tabs->count(); ++i)
                pages.append({tabs, i});
        for (const auto& [tabs, index] : pages) {
            area->setActiveSubWindow(frame);
            if (tabs) {
                tabs->setCurrentIndex(index);
                if (tabs->currentIndex() != index)
                    continue; // a page the window refuses here (no station, no release)
            }
            QApplication::processEvents();
            area->setActiveSubWindow(other);
            QApplication::processEvents();
            const ReadWatch watch(window);
            area->setActiveSubWindow(frame);
            QApplication::processEvents();
            const QString page = tabs ? tabs->tabText(index) : QString();
            for (QAbstractItemView* view : watch.read()) {
                readAgain.insert(nameOf(window) + QLatin1Char('/') + nameOf(view));
                EXPECT_TRUE(underTheRule(view))
                    << nameOf(window).toStdString() << ", page \"" << page.toStdString() << "\": the list "
                    << nameOf(view).toStdString() << " is read again as the window is activated, but a press "
                    << "that activates it is not kept on the record under the pointer";
            }
        }
    }
    // The lists the windows are known to read again were reached.
    for (const char* list : {"KapflyvningerDialog/DBList1", "KapflyvningerDialog/DBGrid1", "KapflyvningerDialog/DBList5", "MesterskaberDialog/DBList1", "MesterskaberDialog/DBGrid1"})
        EXPECT_TRUE(readAgain.contains(QString::fromLatin1(list))) << list << " was not seen read again";
}

} // namespace
} // namespace pv
