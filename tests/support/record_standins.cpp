/*
 * Builds plain list windows and record dialogs and registers factories for them, so no window
 * exists until a factory is called. A row from listSpecs() describes each list; StandInList loads
 * its data while it is constructed, passes button, double-click and Enter events to
 * issueListCommand, and writes its name to the session when activated. StandInRecord is filled
 * once, from the request that opened it. Lists take their database from session() during
 * construction, and the race dialog its week and colour, so these have to be set before a window
 * is opened.
 */
#include "tests/support/record_standins.h"

#include "core/ui/list_command.h"

#include "core/session.h"
#include "core/window_kinds.h"
#include "platform/forms/activation_watch.h"
#include "platform/forms/data_control.h"
#include "platform/forms/data_grid.h"
#include "platform/forms/list_contract.h"
#include "platform/forms/mdi_frame.h"
#include "platform/forms/window_focus.h"
#include "platform/forms/window_helpers.h"
#include "platform/forms/window_registry.h"
#include "platform/interaction/interaction.h"
#include "platform/shell/registry.h"
#include "platform/value/conversions.h"
#include "platform/value/format.h"
#include "platform/value/errors.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QCloseEvent>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace pv {

namespace {

// Rows are filled by position, so the order of these fields matters; only nameField and what
// follows it may be left out. The pointers refer to string literals, so a copied spec stays valid
// after the list it came from is gone.
struct ListSpec {
    const char* name;
    const char* caption;
    const char* keyField; // empty: a list without record commands
    const char* source;
    QList<forms::GridColumn> columns; // empty: every field of the source
    const char* nameField = "";       // a field that names each record beside its key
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
    return {
        {"SlagList", "Slag", "Kodenr", "SELECT Kodenr, Navn, Temp FROM Slag ORDER BY Kodenr",
         {col("Nr", "Kodenr", "000"), col("Navn", "Navn")}, "Navn"},
        {"KapflyvningerList", "Kapflyvninger", "RecordCounter",
         "SELECT RecordCounter, Uge, Farvekode FROM Kapflyvninger ORDER BY Uge, Farvekode",
         {col("", "RecordCounter", "", false), col("Uge", "Uge"), col("Farvekode", "Farvekode")}},
        {"MesterskaberList", "Mesterskaber", "Recordcounter", "SELECT Recordcounter, Kode, Tittel FROM Mesterskaber ORDER BY Kode",
         {col("", "Recordcounter", "", false), col("Kode", "Kode"), col("Titel", "Tittel")}},
        {"Stationer", "Stationer", "", "SELECT Stationsnr, Navn FROM Stationer ORDER BY Stationsnr",
         {col("Nr", "Stationsnr"), col("Navn", "Navn")}},
        {"Indskud", "Indskud, præmier og markeringer", "", "SELECT * FROM Indskud", {}},
    };
}

// A list window over one table. The record lists carry the buttons that issue the dispatcher's
// record commands and name themselves the active list when activated.
class StandInList : public QWidget, public forms::DataListContract {
public:
    // QWidget is the first base, so it is already constructed when this is passed to
    // DataListContract. keyField may be empty but not null, because its first character decides
    // whether this is a record list.
    explicit StandInList(const ListSpec& spec)
        : DataListContract(this, QString::fromUtf8(spec.name), QString(), QString::fromUtf8(spec.keyField),
                           QString::fromUtf8(spec.nameField)),
          name_(QString::fromUtf8(spec.name)), recordList_(*spec.keyField != '\0')
    {
        setObjectName(name_);
        setWindowTitle(QString::fromUtf8(spec.caption));
        source_ = new forms::DataControl(this, QStringLiteral("DataSource"));
        source_->setObjectName(QStringLiteral("DataSource"));
        source_->setRecordSource(QString::fromUtf8(spec.source));
        source_->setRecordsetType(dao::RecordsetType::Snapshot);
        source_->setReadOnly(true);
        setContractSource(source_);
        grid_ = new forms::DataGrid(this);
        grid_->setObjectName(QStringLiteral("DBGrid"));
        grid_->setAllowAddNew(false);
        grid_->setAllowUpdate(false);
        grid_->setDataSource(source_);
        columns_ = spec.columns;

        auto* layout = new QVBoxLayout(this);
        layout->addWidget(grid_);
        if (recordList()) {
            auto* buttons = new QHBoxLayout;
            buttons->addWidget(button("cmdEdit", "&Rediger", "ShowDialog"));
            buttons->addWidget(button("cmdNew", "&Ny", "NewDialog"));
            buttons->addWidget(button("cmdDelete", "&Slet", "Delete"));
            buttons->addStretch();
            layout->addLayout(buttons);
            connect(grid_, &QAbstractItemView::doubleClicked, this, [this] { issue("ShowDialog"); });
            connect(grid_, &forms::DataGrid::keyDown, this, [this](forms::KeyDownEvent& e) {
                if (e.key == Qt::Key_Return || e.key == Qt::Key_Enter) {
                    // The event is a reference, so the sender finds key 0 instead of Enter once
                    // the handler returns.
                    e.key = 0;
                    issue("ShowDialog");
                }
            });
        }
        resize(480, 360);
        load();
        // The watch is in place before the factory in addList shows the window, so the first
        // activation can already be announced.
        if (announces())
            new forms::ActivationWatch(this, [this] { announce(); });
    }
protected:
    void closeEvent(QCloseEvent* event) override
    {
        // The base handler runs first because it settles whether the event is accepted; a refused
        // close must not withdraw the list.
        QWidget::closeEvent(event);
        if (event->isAccepted())
            withdraw();
    }

private:
    bool recordList() const { return recordList_; }

    QPushButton* button(const char* name, const char* text, const char* command)
    {
        auto* b = new QPushButton(QString::fromUtf8(text), this);
        b->setObjectName(QString::fromUtf8(name));
        const QString kommando = QString::fromUtf8(command);
        connect(b, &QPushButton::clicked, this, [this, kommando] { issue(kommando); });
        return b;
    }

    // Every list but the stakes window names itself the active list.
    bool announces() const { return name_ != kinds::Indskud; }
    void announce() { session().AktivListe = name_; }

    // The list's buttons and grid events issue their command and show what goes wrong.
    void issue(const QString& kommando) { issueListCommand(name_, kommando); }

    void load()
    {
        // Runs once, from the constructor, so a later change of session().Db does not reach a list
        // that is already open.
        source_->setDatabase(session().Db);
        try {
            source_->refresh();
        } catch (const RuntimeError&) {
            // A list whose source cannot be opened shows no rows.
            return;
        }
        // Field names are known only after refresh() has opened the recordset. A spec without
        // columns gets one per field, in field order: fields A and B give two locked columns
        // captioned A and B.
        if (columns_.isEmpty() && source_->hasRecordset()) {
            dao::Recordset& rs = source_->recordset();
            for (int i = 0; i < rs.fieldCount(); ++i) {
                forms::GridColumn c;
                c.caption = c.field = rs.fieldName(i);
                c.locked = true;
                columns_ << c;
            }
        }
        // Not reached when refresh() throws, so a list that failed to open never gets its columns.
        grid_->setColumns(columns_);
    }

    QString name_;
    bool recordList_;
    forms::DataControl* source_ = nullptr;
    forms::DataGrid* grid_ = nullptr;
    QList<forms::GridColumn> columns_;
};

// Puts a label in column 0 and its box in column 1 of the row, both disabled until the caller
// enables them. parent owns both widgets; the returned pointer only gives access to the box.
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

// A record dialog that stands in for the subsystem's own: it shows which record it stands for.
class StandInRecord : public QWidget, public shell::RecordWindow {
public:
    explicit StandInRecord(const shell::RecordRequest& request)
        : kind_(request.kind), key_(request.key.value_or(0))
    {
        setObjectName(kind_);
        auto* grid = new QGridLayout(this);
        if (kind_ == kinds::SlagDialog) {
            // Kodenr alone decides for the whole dialog: a request that lists only Navn as
            // editable leaves both boxes disabled.
            const bool editable = request.editable.contains(QStringLiteral("Kodenr"));
            QLineEdit* kodenr = field(this, grid, 0, "lblKodenr", "Nr.", "Kodenr");
            QLineEdit* navn = field(this, grid, 1, "lblNavn", "Navn", "Navn");
            // Key 7 shows as 007; a request without a key has key_ 0 and shows 000.
            kodenr->setText(FormatS(Variant(key_), QStringLiteral("000")));
            navn->setText(request.presets.value(QStringLiteral("Navn")).toString());
            // Covers the labels as well as the boxes, and has to follow the field() calls, since
            // it finds only children that exist by now.
            for (QWidget* w : findChildren<QWidget*>())
                w->setEnabled(editable);
        } else if (kind_ == kinds::KapflyvningerDialog) {
            // The race dialog reads its race's week and colour from the session, as the dispatcher left them.
            const Session& s = session();
            // One arg call fills both markers in a single pass, so a marker inside the first text
            // is not replaced by the second. Week 12 and colour R give "Kapflyvning uge 12, R".
            setWindowTitle(QStringLiteral("Kapflyvning uge %1, %2").arg(CStr(s.ValgtUge), CStr(s.ValgtFarvekode)));
        }
        if (!request.caption.isEmpty())
            setWindowTitle(request.caption);
        resize(360, 160);
    }
    // Covers destruction without a close event. A window that was closed first calls withdraw()
    // again here, so that call has to tolerate a repeat.
    ~StandInRecord() override { withdraw(); }

    QString kind() const override { return kind_; }
    shell::RecordKey key() const override { return key_; }
    void bringToFront() override { forms::bringToFront(this); }
    void savePendingEdits() override {}
    void refresh() override {}
    bool tryClose() override { return forms::unloadForm(this); }

protected:
    void closeEvent(QCloseEvent* event) override
    {
        QWidget::closeEvent(event);
        if (event->isAccepted())
            withdraw();
    }

private:
    QString kind_;
    shell::RecordKey key_;
};

// The modal new-race dialog "NyKapfl"; nothing stays open after it.
shell::RecordWindow* newRaceDialog()
{
    QDialog d;
    d.setObjectName(QStringLiteral("NyKapfl"));
    d.setWindowTitle(QStringLiteral("Ny kapflyvning"));
    auto* layout = new QVBoxLayout(&d);
    auto* buttons = new QDialogButtonBox(&d);
    QPushButton* cancel = buttons->addButton(QStringLiteral("&Annuller"), QDialogButtonBox::RejectRole);
    cancel->setObjectName(QStringLiteral("cmdCancel"));
    QObject::connect(buttons, &QDialogButtonBox::rejected, &d, &QDialog::reject);
    layout->addWidget(buttons);
    d.exec();
    // The result of exec() is not used, and the dialog is destroyed on return, so callers have to
    // accept null as a normal outcome.
    return nullptr;
}

// Registers nothing, and reports nothing, when no spec has the given name.
void addList(shell::Registry& r, const QString& kind)
{
    for (const ListSpec& spec : listSpecs()) {
        if (kind == QLatin1String(spec.name)) {
            // The spec is captured by copy because listSpecs() returns a temporary that is gone
            // after the loop, while the factory runs later.
            r.addListWindow(kind, [spec]() -> shell::ListWindow* {
                auto* list = new StandInList(spec);
                forms::showChildWindow(list);
                return list;
            });
        }
    }
}

shell::RecordWindow* openRecord(const shell::RecordRequest& request)
{
    auto* w = new StandInRecord(request);
    forms::showChildWindow(w);
    return w;
}

} // namespace

void installLoftStandIns(shell::Registry& r)
{
    addList(r, kinds::SlagList);
    addList(r, kinds::Stationer);
    r.addRecordWindow(kinds::SlagDialog, openRecord);
}

void installRaceStandIns(shell::Registry& r)
{
    addList(r, kinds::KapflyvningerList);
    // Only a new race gets the modal dialog, so this factory returns null for isNew and an open
    // window otherwise.
    r.addRecordWindow(kinds::KapflyvningerDialog, [](const shell::RecordRequest& request) {
        return request.isNew ? newRaceDialog() : openRecord(request);
    });
}

void installChampionshipStandIns(shell::Registry& r)
{
    addList(r, kinds::MesterskaberList);
    // This kind has no branch of its own in StandInRecord, so the dialog has no fields and takes
    // its title from the request's caption alone.
    r.addRecordWindow(kinds::MesterskaberDialog, openRecord);
    addList(r, kinds::Indskud);
}

} // namespace pv
