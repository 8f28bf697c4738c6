/*
 * Edits olympiad categories, runs their calculation and sends the result to the print box.
 * Choosing or leaving the category loads it into the numbered boxes, the method and the ring list;
 * leaving a box or the method checks it and stores it at once, so there is no separate save. The
 * calculation works on the texts as they stand on the page and fills the list, and printing
 * requires that list to hold something. The constructor does not call fillLists, so the choices of
 * category and method appear once the page's owner has called it.
 */
#include "printing/ui/OlympiadPage.h"

#include "calculation/olympiad_categories.h"
#include "platform/dao/recordset.h"
#include "platform/forms/leave_check.h"
#include "platform/forms/long_work_host.h"
#include "platform/forms/read_only_refusal.h"
#include "platform/forms/stored_into.h"
#include "platform/interaction/interaction.h"
#include "platform/system/clock.h"
#include "platform/value/conversions.h"
#include "platform/value/errors.h"
#include "printing/udskriftsjob.h"
#include "printing/ui/print_page.h"
#include "printing/ui/Udskrivbox.h"

#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

#include <algorithm>

namespace pv::printing {
namespace {

QString u(const char* s) { return QString::fromUtf8(s); }

Message fejl(const QString& text) { return Message{text, u("Fejl"), Buttons::OkOnly, Icon::Exclamation, 1}; }

// The number of a box is its index in boxes_ and part of its object name, and the calc functions
// take it too. Below 10 are the category's own boxes, without 6, which is the method's combo; from
// 11 it is ten times the row plus the column, so 23 is row 2, column 3.
constexpr int kBoxes[] = {1, 2, 3, 4, 5, 7, 11, 12, 13, 14, 15, 16, 17, 21, 22, 23, 24, 25, 26, 27, 31, 32, 33, 34, 35, 36, 37};

} // namespace

OlympiadPage::OlympiadPage(dao::Database db, std::shared_ptr<PrintDatabase> prints, QWidget* parent)
    : QWidget(parent), db_(std::move(db)), prints_(std::move(prints))
{
    auto* grid = new QGridLayout(this);
    const auto label = [this](int index, const char* caption) {
        auto* l = new QLabel(u(caption), this);
        l->setObjectName(QStringLiteral("lblOL(%1)").arg(index));
        // Label 0 is kept out, so that the category's caption stays enabled when the rest of the
        // editor is not.
        if (index != 0)
            editorLabels_ << l;
        return l;
    };
    const auto makeCombo = [this](int index, bool editable) {
        auto* c = new QComboBox(this);
        c->setObjectName(QStringLiteral("cboOL(%1)").arg(index));
        c->setEditable(editable);
        return c;
    };
    const auto makeButton = [this](const char* name, const char* caption) {
        auto* b = new QPushButton(u(caption), this);
        b->setObjectName(u(name));
        return b;
    };
    grid->addWidget(label(0, "Kategori"), 0, 0);
    code_ = makeCombo(0, true);
    grid->addWidget(code_, 0, 1);
    slet_ = makeButton("cmdOLsletKat", "Slet");
    grid->addWidget(slet_, 0, 2);
    const struct {
        int index;
        const char* caption;
    } header[] = {{1, "Titel"}, {2, "Start år"}, {3, "Slut år"}, {4, "Antal plac."}, {5, "Total afst."},
                  {6, "Beregning"}, {7, "Max. delt. duer"}};
    int r = 1;
    for (const auto& h : header) {
        grid->addWidget(label(h.index, h.caption), r, 0);
        if (h.index == 6) {
            method_ = makeCombo(6, true);
            grid->addWidget(method_, r, 1);
        } else {
            auto* b = new QLineEdit(this);
            b->setObjectName(QStringLiteral("txtOL(%1)").arg(h.index));
            b->setMaxLength(h.index == 1 ? 50 : (h.index <= 3 ? 4 : 32767));
            boxes_[std::size_t(h.index)] = b;
            grid->addWidget(b, r, 1);
        }
        ++r;
    }
    const char* const top[] = {"Min.", "Max.", "Min.", "Max.", "Antal", "Antal", "Præm."};
    const char* const bottom[] = {"Afst.", "Afst.", "Flyv.", "Flyv.", "Duer", "Slag", "Koef%"};
    auto* subs = new QGridLayout;
    for (int c = 1; c <= 7; ++c) {
        subs->addWidget(label(40 + c, top[c - 1]), 0, c);
        subs->addWidget(label(50 + c, bottom[c - 1]), 1, c);
        for (int k = 1; k <= 3; ++k) {
            auto* b = new QLineEdit(this);
            b->setObjectName(QStringLiteral("txtOL(%1)").arg(10 * k + c));
            boxes_[std::size_t(10 * k + c)] = b;
            subs->addWidget(b, k + 1, c);
        }
    }
    grid->addLayout(subs, r++, 0, 1, 3);
    grid->addWidget(label(60, "Beregnede Duer"), r++, 0);
    list_ = new QListWidget(this);
    list_->setObjectName(u("lstOL"));
    grid->addWidget(list_, r++, 0, 1, 3);
    progressA_ = new QFrame(this);
    progressA_->setObjectName(u("progress1A"));
    progressA_->setFrameShape(QFrame::Box);
    progressA_->setFixedHeight(12);
    progressB_ = new QFrame(progressA_);
    progressB_->setObjectName(u("progress1B"));
    progressB_->setAutoFillBackground(true);
    progressB_->setGeometry(2, 2, 0, 8);
    progressA_->hide();
    grid->addWidget(progressA_, r++, 0, 1, 3);
    beregn_ = makeButton("cmdOLberegn", "Beregn");
    auto* print = makeButton("cmdPrintOL", "&Udskriv");
    luk_ = makeButton("cmdCancelOL", "&Luk");
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(); // "&Udskriv" and "&Luk" where every page of the print form has them
    buttons->addWidget(beregn_);
    buttons->addWidget(print);
    buttons->addWidget(luk_);
    grid->addLayout(buttons, r, 0, 1, 3);

    // The category, its method and its boxes are stored in the olympiad's tables as they are left.
    forms::storesInField(code_->lineEdit(), db_, u("OL_Kategorier"), u("Kategori"));
    forms::storesInField(method_->lineEdit(), db_, u("OL_Kategorier"), u("Beregning"));
    for (int i : kBoxes)
        forms::storesInField(box(i), db_, i < 10 ? u("OL_Kategorier") : u("OL_Delkategorier"), calc::olFieldOfBox(i));
    // They store in the club file: where it cannot be written, the first key says so, and their
    // leave holds no one for what could never be stored.
    forms::tellAtFirstEdit(method_, db_);
    for (int i : kBoxes)
        forms::tellAtFirstEdit(box(i), db_);
    for (int i : kBoxes) {
        QLineEdit* b = box(i);
        b->installEventFilter(this);
        forms::SetLeaveCheck(b, [this, i]() -> std::optional<Message> {
            if (const auto refusal = leaveBox(i))
                return fejl(*refusal);
            return std::nullopt;
        }, {luk_});
    }
    forms::SetLeaveCheck(combo(6), [this]() -> std::optional<Message> {
        if (const auto refusal = leaveMethod())
            return fejl(*refusal);
        return std::nullopt;
    }, {luk_});
    forms::SetLeaveCheck(combo(0), [this]() -> std::optional<Message> {
        try {
            loadCategory();
        } catch (const std::exception& e) {
            return fejl(errorText(e));
        }
        return std::nullopt;
    }, {luk_});
    // activated is sent for a choice by the person, not for setEditText or setCurrentIndex, so
    // loading from here does not start itself again.
    connect(combo(0), &QComboBox::activated, this, [this] {
        try {
            loadCategory();
        } catch (const std::exception& e) {
            showError(errorText(e));
        }
    });
    connect(combo(6), &QComboBox::activated, this, [this] {
        if (const auto refusal = leaveMethod())
            showError(*refusal);
    });
    connect(slet_, &QPushButton::clicked, this, &OlympiadPage::cmdOLsletKat_Click);
    connect(beregn_, &QPushButton::clicked, this, &OlympiadPage::cmdOLberegn_Click);
    connect(print, &QPushButton::clicked, this, &OlympiadPage::cmdPrintOL_Click);
    // Needs the boxes, the list and the buttons made above, and leaves the editor disabled until a
    // category is loaded.
    clearEditor();
}

void OlympiadPage::fillLists()
{
    // Entries are added without clearing the lists, so a second call would double them.
    dao::Recordset rs = db_.openRecordset(QStringLiteral("Select Kategori From OL_Kategorier Order By Kategori"),
                                          dao::RecordsetType::Snapshot);
    for (; !rs.eof(); rs.moveNext())
        code_->addItem(CStr(rs.value(0)));
    // The list's first code would show as chosen beside an editor that shows none: no category is
    // chosen until the person chooses one.
    code_->setCurrentIndex(-1);
    method_->addItems({QStringLiteral("100 points"), QStringLiteral("Plac.koefficient")});
}

QString OlympiadPage::code() const { return combo(0)->currentText(); }

calc::OLBoxes OlympiadPage::boxes() const
{
    // Takes the texts shown, stored or not; numbers outside kBoxes keep their default.
    calc::OLBoxes b;
    b.code = code();
    b.beregning = combo(6)->currentText();
    for (int i : kBoxes)
        b.txt[std::size_t(i)] = box(i)->text();
    return b;
}

void OlympiadPage::setEditorEnabled(bool enabled)
{
    // The category's combo is not touched, since it is the way back to an enabled editor.
    for (int i : kBoxes)
        box(i)->setEnabled(enabled);
    for (QLabel* l : editorLabels_)
        l->setEnabled(enabled);
    combo(6)->setEnabled(enabled);
    list_->setEnabled(enabled);
    beregn_->setEnabled(enabled);
    slet_->setEnabled(enabled);
}

void OlympiadPage::clearEditor()
{
    for (int i : kBoxes)
        box(i)->clear();
    combo(6)->setEditText(QString());
    list_->clear();
    setEditorEnabled(false);
}

bool OlympiadPage::loadCategory()
{
    if (code().isEmpty()) {
        clearEditor();
        return true;
    }
    // Loading comes before any field is written, so an error here leaves the page as it was.
    const calc::OLCategory c = calc::olLoadCategory(db_, code());
    combo(0)->setEditText(c.boxes.code);
    for (int i : kBoxes)
        box(i)->setText(c.boxes.txt[std::size_t(i)]);
    combo(6)->setEditText(c.boxes.beregning);
    list_->clear();
    list_->addItems(c.rings);
    setEditorEnabled(true);
    // A code not yet listed, compared with regard to case, is added at the end of the list.
    if (combo(0)->findText(c.boxes.code, Qt::MatchExactly | Qt::MatchCaseSensitive) < 0)
        combo(0)->addItem(c.boxes.code);
    return true;
}

std::optional<QString> OlympiadPage::leaveMethod()
{
    // What olCompleteMethod returns replaces the typed text and is what gets stored; no value
    // means a refusal.
    const std::optional<QString> method = calc::olCompleteMethod(combo(6)->currentText());
    if (!method)
        return u("Ugyldig beregning.");
    combo(6)->setEditText(*method);
    if (code().isEmpty())
        return std::nullopt;
    try {
        calc::olStoreMethod(db_, code(), *method);
    } catch (const RuntimeError& e) {
        if (forms::tellReadOnlyRefusal(this, e))
            return std::nullopt; // nothing is stored, told once
        return errorText(e);
    } catch (const std::exception& e) {
        return errorText(e);
    }
    return std::nullopt;
}

std::optional<QString> OlympiadPage::leaveBox(int index)
{
    QString text = box(index)->text();
    if (const auto refusal = calc::olBoxRefusal(index, text, Clock::now().date().year()))
        return refusal;
    // The text goes back into the box after the check, so a change made to it there is shown. This
    // must come before the store, because boxes() reads the text from the box again.
    box(index)->setText(text);
    if (code().isEmpty())
        return std::nullopt;
    try {
        calc::olStoreBox(db_, code(), index, boxes());
    } catch (const RuntimeError& e) {
        if (forms::tellReadOnlyRefusal(this, e))
            return std::nullopt; // nothing is stored, told once
        return errorText(e);
    } catch (const std::exception& e) {
        return errorText(e);
    }
    return std::nullopt;
}

bool OlympiadPage::eventFilter(QObject* watched, QEvent* event)
{
    const auto at = std::find(boxes_.begin(), boxes_.end(), watched);
    if (watched == nullptr || at == boxes_.end() || event->type() != QEvent::KeyPress)
        return QWidget::eventFilter(watched, event);
    const int index = int(at - boxes_.begin());
    auto* key = static_cast<QKeyEvent*>(event);
    // Up and Down move one row in the same column: 23 goes to 13 or 33. The box is checked and
    // stored first, and a refusal keeps the focus. At the edge, as with Up from 13, the key is
    // swallowed and nothing happens.
    if (index >= 11 && key->modifiers() == Qt::NoModifier && (key->key() == Qt::Key_Up || key->key() == Qt::Key_Down)) {
        const int to = index + (key->key() == Qt::Key_Up ? -10 : 10);
        if (to >= 11 && to <= 37) {
            if (const auto refusal = leaveBox(index))
                showError(*refusal);
            else
                box(to)->setFocus();
        }
        return true;
    }
    const QString text = key->text();
    // Box 1, the title, takes any character; the others take digits. Characters below 32, such as
    // Backspace, and keys without text pass on, so that editing still works.
    if (index != 1 && !text.isEmpty() && text.at(0).unicode() >= 32 && !text.at(0).isDigit())
        return true;
    return QWidget::eventFilter(watched, event);
}

void OlympiadPage::cmdOLsletKat_Click()
{
    const QString c = code();
    if (c.isEmpty())
        return;
    if (msgBox(u("Ønsker du at slette kategori ") + c + u("?"), Buttons::YesNo, Icon::Question, u("Slet"), 2)
        != Answer::Yes)
        return;
    try {
        // The page is changed after the deletion has succeeded; on an error the category stays
        // shown and listed.
        calc::sletOlympiadekategori(db_, c);
    } catch (const std::exception& e) {
        showError(errorText(e));
        return;
    }
    const int at = combo(0)->findText(c, Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (at >= 0)
        combo(0)->removeItem(at);
    // Blanked after removeItem, which may put another entry in the edit field when the current one
    // goes.
    combo(0)->setEditText(QString());
    clearEditor();
}

void OlympiadPage::cmdOLberegn_Click()
{
    const calc::OLBoxes b = boxes();
    if (const auto failure = calc::olympiadChecks(b)) {
        msgBox(failure->message, Buttons::OkOnly, Icon::Exclamation, u("Fejl"));
        // The method has a combo and no box in boxes_, so its number is turned into that widget.
        if (failure->focus)
            (*failure->focus == calc::kBeregningBox ? static_cast<QWidget*>(combo(6)) : box(*failure->focus))->setFocus();
        return;
    }
    // Hosted on the print form: its "&Luk", Esc and its frame's close box stop the run, the
    // rest of the main window waits.
    forms::LongWorkHost host(this, nullptr, luk_);
    // Not derived from std::exception, so a stop gets its own handler and message instead of the
    // error text.
    struct Stopped {};
    QStringList given;
    try {
        host.run([&](LongWork& work) {
            given = calc::beregnOlympiade(prints_->db(), b, [&](int done, int total) {
                // The width is set to 0 before the bar shows, or it would start at the length of
                // the previous run.
                if (!progressA_->isVisible()) {
                    progressB_->resize(0, progressB_->height());
                    progressA_->show();
                }
                // The bar's margin counts on both sides: a frame 300 wide with x 2 leaves 296, and
                // 50 of 200 gives 74. A total of 0 is divided as 1.
                const int inner = progressA_->width() - 2 * progressB_->x();
                progressB_->resize(inner * done / std::max(total, 1), progressB_->height());
                // yield comes before the test, so that a stop asked for in the meantime is seen at
                // this step.
                work.yield();
                // Thrown out of the run's transaction: the category keeps its earlier results.
                if (work.cancelRequested())
                    throw Stopped{};
            });
        });
    } catch (const Stopped&) {
        progressA_->hide();
        msgBox(u("Beregning afbrudt: de tidligere resultater er bevaret."), Buttons::OkOnly, Icon::None, u("Info"));
        return;
    } catch (const std::exception& e) {
        progressA_->hide();
        showError(errorText(e));
        return;
    }
    progressA_->hide();
    // Reached after a full run; a stopped or failed one leaves the list as it was.
    list_->clear();
    list_->addItems(given);
}

void OlympiadPage::cmdPrintOL_Click()
{
    if (code().isEmpty()) {
        combo(0)->setFocus();
        msgBox(u("Vælg Olympiadekategori."), Buttons::OkOnly, Icon::Exclamation, u("Fejl"));
        return;
    }
    // The list stands for the results: it is filled by loading a category or by a run.
    if (list_->count() == 0) {
        beregn_->setFocus();
        msgBox(u("Beregning er ikke udført, eller ingen duer opfylder kriterier."), Buttons::OkOnly, Icon::Exclamation,
               u("Fejl"));
        return;
    }
    // The print box is handed no request of its own; this shared one carries the report and the
    // category, so it must be filled before showModal. Its other fields are left as they were.
    Udskriftsjob& job = udskriftsjob();
    job.Rapporttype = u("Olympiade");
    job.Valg = code();
    Udskrivbox::showModal(prints_, window());
}

} // namespace pv::printing
