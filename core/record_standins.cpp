/*
 * Builds simple windows by name: read-only lists over one table each, record dialogs that show
 * little more than a key, and a new-race dialog that can only be cancelled. createStandIn picks
 * the kind and hands back a widget without a parent. A list talks to the rest of the program
 * through the session: it writes its name to AktivListe and a command to Kommando, then calls
 * DoCommand. The race and championship dialogs go the other way and read the chosen record from
 * the session while they are built, so those fields must be set before createStandIn is called.
 */
#include "core/record_standins.h"

#include "core/DoCommand.h"
#include "core/session.h"
#include "platform/forms/data_control.h"
#include "platform/forms/data_grid.h"
#include "platform/forms/window_helpers.h"
#include "platform/interaction/interaction.h"
#include "platform/value/conversions.h"
#include "platform/value/errors.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QVBoxLayout>

namespace pv {

namespace {

// The texts are UTF-8 literals, since captions hold Danish letters, and are turned into QString
// where they are used. `name` is both the name createStandIn looks up and the one written to
// AktivListe.
struct ListSpec {
    const char* name;
    const char* caption;
    const char* source;
    QList<forms::GridColumn> columns; // empty: every field of the source
};

QList<ListSpec> listSpecs()
{
    auto col = [](const char* caption, const char* field, const char* format = "", bool visible = true) {
        forms::GridColumn c;
        c.caption = QString::fromUtf8(caption);
        c.field = QString::fromUtf8(field);
        c.format = QString::fromUtf8(format);
        c.locked = true;
        c.visible = visible;
        return c;
    };
    // Races and championships carry their key in a hidden column, so it is in the grid's row
    // without being shown. A field named in a column must also be in that entry's SELECT.
    return {
        {"SlagList", "Slag", "SELECT Kodenr, Navn, Temp FROM Slag ORDER BY Kodenr",
         {col("Nr", "Kodenr", "000"), col("Navn", "Navn")}},
        {"KapflyvningerList", "Kapflyvninger",
         "SELECT RecordCounter, Uge, Farvekode FROM Kapflyvninger ORDER BY Uge, Farvekode",
         {col("", "RecordCounter", "", false), col("Uge", "Uge"), col("Farvekode", "Farvekode")}},
        {"MesterskaberList", "Mesterskaber", "SELECT Recordcounter, Kode, Tittel FROM Mesterskaber ORDER BY Kode",
         {col("", "Recordcounter", "", false), col("Kode", "Kode"), col("Titel", "Tittel")}},
        {"Stationer", "Stationer", "SELECT Stationsnr, Navn FROM Stationer ORDER BY Stationsnr",
         {col("Nr", "Stationsnr"), col("Navn", "Navn")}},
        {"Indskud", "Indskud, præmier og markeringer", "SELECT * FROM Indskud", {}},
    };
}

// A list window over one table. The record lists carry the buttons that issue the dispatcher's
// record commands and name themselves the active list when activated.
class StandInList : public QWidget {
public:
    // The grid gets its source here but its columns only in load(), because a list without fixed
    // columns takes them from the opened recordset. The buttons, double click and Enter are wired
    // for record lists only; the other lists just show rows.
    StandInList(const ListSpec& spec, bool recordList)
        : name_(QString::fromUtf8(spec.name)), recordList_(recordList)
    {
        setWindowTitle(QString::fromUtf8(spec.caption));
        source_ = new forms::DataControl(this, QStringLiteral("DataSource"));
        source_->setObjectName(QStringLiteral("DataSource"));
        source_->setRecordSource(QString::fromUtf8(spec.source));
        source_->setRecordsetType(dao::RecordsetType::Snapshot);
        source_->setReadOnly(true);
        grid_ = new forms::DataGrid(this);
        grid_->setObjectName(QStringLiteral("DBGrid"));
        grid_->setAllowAddNew(false);
        grid_->setAllowUpdate(false);
        grid_->setDataSource(source_);
        columns_ = spec.columns;

        auto* layout = new QVBoxLayout(this);
        layout->addWidget(grid_);
        if (recordList_) {
            auto* buttons = new QHBoxLayout;
            buttons->addWidget(button("cmdEdit", "&Rediger", "ShowDialog"));
            buttons->addWidget(button("cmdNew", "&Ny", "NewDialog"));
            buttons->addWidget(button("cmdDelete", "&Slet", "Delete"));
            buttons->addStretch();
            layout->addLayout(buttons);
            // Double click and Enter issue the same command as the edit button.
            connect(grid_, &QAbstractItemView::doubleClicked, this, [this] { issue("ShowDialog"); });
            connect(grid_, &forms::DataGrid::keyDown, this, [this](forms::KeyDownEvent& e) {
                if (e.key == Qt::Key_Return || e.key == Qt::Key_Enter) {
                    e.key = 0;
                    issue("ShowDialog");
                }
            });
        }
        resize(480, 360);
        load();
    }

protected:
    // The parent is looked up on show, not in the constructor, because the list is built without
    // one and may be put into an MDI subwindow later. Inside an MDI area the list then follows the
    // area's activation signal. That signal may also carry null or another window, and AktivListe
    // is then left as it is.
    void showEvent(QShowEvent* event) override
    {
        QWidget::showEvent(event);
        if (!announces() || watching_)
            return;
        announce();
        if (auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget())) {
            watching_ = true;
            connect(sub->mdiArea(), &QMdiArea::subWindowActivated, this, [this, sub](QMdiSubWindow* active) {
                if (active == sub)
                    announce();
            });
        }
    }
    // Covers a list shown as a window of its own, which has no MDI area to report its activation.
    // With a parent this branch stays out, and showEvent's connection does the work.
    void changeEvent(QEvent* event) override
    {
        QWidget::changeEvent(event);
        if (announces() && event->type() == QEvent::ActivationChange && isActiveWindow() && !parentWidget())
            announce();
    }

private:
    QPushButton* button(const char* name, const char* text, const char* command)
    {
        auto* b = new QPushButton(QString::fromUtf8(text), this);
        b->setObjectName(QString::fromUtf8(name));
        const QString kommando = QString::fromUtf8(command);
        connect(b, &QPushButton::clicked, this, [this, kommando] { issue(kommando); });
        return b;
    }

    // Every list but the stakes window names itself the active list.
    bool announces() const { return name_ != QLatin1String("Indskud"); }
    void announce() { session().AktivListe = name_; }

    // The list's buttons and grid events issue their command and show what goes wrong.
    void issue(const QString& kommando)
    {
        // The list names itself again before each command, so DoCommand finds this list in
        // AktivListe even if another window was named since the last activation. Kommando is set
        // last, right before the call that reads it.
        announce();
        const bool busy = kommando == QLatin1String("Delete");
        if (busy)
            forms::SetBusy(true);
        try {
            session().Kommando = kommando;
            DoCommand();
        } catch (const RuntimeError& e) {
            showError(e.text());
        }
        // Reached after a RuntimeError as well, because the handler above shows the error and does
        // not pass it on. The busy state therefore ends after a failed deletion too.
        if (busy)
            forms::SetBusy(false);
    }

    // Runs once, from the constructor, so the list shows a snapshot of the session's database at
    // that moment. The database must be set before refresh opens the source.
    void load()
    {
        source_->setDatabase(session().Db);
        try {
            source_->refresh();
        } catch (const RuntimeError&) {
            // A list whose source cannot be opened shows no rows.
            return;
        }
        // Stakes come from `SELECT *`, so their columns are made from the fields found, with the
        // field name as caption. Lists with fixed columns skip this.
        if (columns_.isEmpty() && source_->hasRecordset()) {
            dao::Recordset& rs = source_->recordset();
            for (int i = 0; i < rs.fieldCount(); ++i) {
                forms::GridColumn c;
                c.caption = c.field = rs.fieldName(i);
                c.locked = true;
                columns_ << c;
            }
        }
        grid_->setColumns(columns_);
    }

    QString name_;
    bool recordList_;
    // True once the activation signal is connected, so that hiding and showing the list again does
    // not connect it twice.
    bool watching_ = false;
    forms::DataControl* source_ = nullptr;
    forms::DataGrid* grid_ = nullptr;
    QList<forms::GridColumn> columns_;
};

// Adds one row, label left and box right, both disabled so that the value cannot be typed over.
// The object names let other code find the two.
QLineEdit* field(QWidget* parent, QGridLayout* grid, int row, const char* labelName, const char* label,
                 const char* boxName)
{
    auto* l = new QLabel(QString::fromUtf8(label), parent);
    l->setObjectName(QString::fromUtf8(labelName));
    l->setEnabled(false);
    auto* box = new QLineEdit(parent);
    box->setObjectName(QString::fromUtf8(boxName));
    box->setEnabled(false);
    grid->addWidget(l, row, 0);
    grid->addWidget(box, row, 1);
    return box;
}

// A record dialog that stands in for the subsystem's own: it carries the record's key.
QWidget* recordDialog(const QString& name)
{
    auto* w = new QWidget;
    auto* grid = new QGridLayout(w);
    // The loft dialog gets empty boxes and takes nothing from the session, so its record has to be
    // filled in from outside.
    if (name == QLatin1String("SlagDialog")) {
        field(w, grid, 0, "lblKodenr", "Nr.", "Kodenr");
        field(w, grid, 1, "lblNavn", "Navn", "Navn");
    } else {
        // Race and championship dialogs take their record from the session when they are made.
        const Session& s = session();
        // The key is stored as text in a dynamic property and does not follow later changes of
        // ValgtPost.
        w->setProperty("CurrentRecord", QString(CStr(s.ValgtPost)));
        if (name == QLatin1String("KapflyvningerDialog")) {
            w->setWindowTitle(QStringLiteral("Kapflyvning uge %1, %2").arg(CStr(s.ValgtUge), CStr(s.ValgtFarvekode)));
        }
    }
    w->resize(360, 160);
    return w;
}

// The cancel button rejects the dialog, and no button accepts it, so no race is made from here.
QWidget* newRaceDialog()
{
    auto* d = new QDialog;
    d->setWindowTitle(QStringLiteral("Ny kapflyvning"));
    auto* layout = new QVBoxLayout(d);
    auto* buttons = new QDialogButtonBox(d);
    QPushButton* cancel = buttons->addButton(QStringLiteral("&Annuller"), QDialogButtonBox::RejectRole);
    cancel->setObjectName(QStringLiteral("cmdCancel"));
    QObject::connect(buttons, &QDialogButtonBox::rejected, d, &QDialog::reject);
    layout->addWidget(buttons);
    return d;
}

} // namespace

// Names are compared exactly, and an unknown one gives null, which the caller must test. The
// caller also has to give the widget a parent or delete it. Stations and stakes are lists without
// command buttons; of these two, stations still name themselves the active list.
QWidget* createStandIn(const QString& name)
{
    for (const ListSpec& spec : listSpecs()) {
        if (name == QLatin1String(spec.name)) {
            const bool recordList = name != QLatin1String("Stationer") && name != QLatin1String("Indskud");
            return new StandInList(spec, recordList);
        }
    }
    if (name == QLatin1String("SlagDialog") || name == QLatin1String("KapflyvningerDialog")
        || name == QLatin1String("MesterskaberDialog"))
        return recordDialog(name);
    if (name == QLatin1String("NyKapfl"))
        return newRaceDialog();
    return nullptr;
}

} // namespace pv
