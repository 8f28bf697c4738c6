/*
 * Turns a template and one or two tables into pages of placed items. The constructor of Layout
 * resolves each field name to a column and sorts or joins the second table, so a missing field
 * raises before any page exists. run() then walks the sorted first table once, closing and opening
 * groups as their values change; each band is placed at y_, which moves down the page until a new
 * one is needed. Texts are worked out as a band is put, from its current rows and the rows in its
 * scope. Page footers and page numbers wait for finish(), when the page count is known.
 */
#include "platform/report/report_layout.h"

#include "platform/text/danish_order.h"
#include "platform/value/conversions.h"
#include "platform/value/dates.h"
#include "platform/value/errors.h"
#include "platform/value/format.h"

#include <QHash>

#include <algorithm>
#include <optional>

namespace pv::report {

namespace {

// Slack in millimetres, so that a band filling the page exactly is not pushed on by rounding in
// the sums.
constexpr double kEpsilon = 0.001;
// Page numbers are known only when every page is laid out: these stand in for them until then.
constexpr QChar kPageMark(0xE001);
constexpr QChar kPagesMark(0xE002);

bool isBlank(const Variant& v) { return v.isNull() || v.isEmpty(); }

// Order of values in sorting and group breaks: blanks first, then numbers and dates by value,
// then text in the database's Danish order without regard to case.
int compareValues(const Variant& a, const Variant& b)
{
    const bool ba = isBlank(a), bb = isBlank(b);
    // Two blanks are equal; a single blank comes before any value, negative numbers included.
    if (ba || bb)
        return int(bb) - int(ba) == 0 ? 0 : (ba ? -1 : 1);
    const bool na = !a.isText(), nb = !b.isText();
    if (na && nb) {
        const double x = a.numberValue(), y = b.numberValue();
        return x < y ? -1 : (x > y ? 1 : 0);
    }
    // A number always comes before a text, so the text "5" sorts after the number 100.
    if (na != nb)
        return na ? -1 : 1;
    return pv::text::compareDanish(a.rawText(), b.rawText());
}

// A key for joining the second table on a field: equal values give equal keys.
QString joinKey(const Variant& v)
{
    // Blanks share the empty key, so a blank field joins the blank rows of the second table.
    if (isBlank(v))
        return QString();
    if (v.isText()) {
        // Text joins as the database compares it: in the Danish order, without regard to case.
        QString key = QStringLiteral("t");
        for (const QChar c : v.rawText()) {
            // The 32-bit weight becomes two 16-bit units, low half first: 0x00020041 gives 0x0041
            // and 0x0002. With two units per character, different texts cannot run together into
            // one key.
            const std::uint32_t w = pv::text::danishWeight(c);
            key += QChar(char16_t(w & 0xFFFF));
            key += QChar(char16_t(w >> 16));
        }
        return key;
    }
    // Fifteen digits hide rounding noise: 0.1 + 0.2 and 0.3 both give "n0.3". The prefixes keep
    // the text "12" from joining the number 12.
    return QStringLiteral("n") + QString::number(v.numberValue(), 'g', 15);
}

[[noreturn]] void missingField(const Template& t, const QString& field, int table, int line)
{
    QString msg = QStringLiteral("Rapporten \"%1\" bruger feltet \"%2\", som ikke findes i rapportens %3 tabel")
                      .arg(t.name, field, table == 2 ? QStringLiteral("anden") : QStringLiteral("første"));
    if (line > 0)
        msg += QStringLiteral(" (linje %1)").arg(line);
    throw RuntimeError(err::ReportField, msg + QLatin1Char('.'));
}

bool isSublistBand(BandKind k)
{
    return k == BandKind::SublistHeader || k == BandKind::Sublist || k == BandKind::SublistFooter;
}

// A field reference resolved to its table and column.
struct Ref {
    int table = 1;
    // Stays -1 for a computed piece, whose columns are in exprRefs_.
    int column = -1;
};

// One layout of one report. It refers to the template and tables without copying them, so they
// must outlive it, and the template's pieces must not move, since their addresses are keys. run()
// adds to state it does not reset, so an object serves one run.
class Layout {
public:
    Layout(const Template& t, const ReportTable& t1, const ReportTable* t2, const QString& title,
           const QDate& printDate)
        : t_(t), t1_(t1), t2_(t2), title_(title),
          dateSerial_(serialFromDate(printDate))
    {
        resolve();
    }

    Document run()
    {
        doc_.title = title_;
        doc_.paper = t_.paper;
        doc_.landscape = t_.landscape;
        // The lowest point a band may reach: paper 297 high with a bottom margin of 10 and a
        // footer of 8 gives 279.
        pageBottom_ = t_.paper.height() - t_.margins.bottom() - (t_.pageFooter ? t_.pageFooter->height : 0);
        // Without a width of its own a column gets an equal share: 190 of content in two columns
        // with a gap of 10 gives 90 each.
        detailWidth_ = t_.detail->width > 0
                           ? t_.detail->width
                           : (t_.contentWidth() - t_.columnGap * (t_.columns - 1)) / t_.columns;

        // Later matches overwrite earlier ones, so the innermost group with fixed lines counts.
        for (int g = 0; g < t_.groups.size(); ++g)
            if (t_.groups[g].header && t_.groups[g].header->lines > 0)
                fixedLevel_ = g;
        const QList<int> order = sortedRows(t1_, sortKeys1_);
        Scope all{1, order};
        // Points into a local of run(); startPage and finish read the rows through it while run()
        // is active.
        allRows_ = &all.rows;
        startPage(true);

        const int levels = t_.groups.size();
        QList<QList<int>>& open = open_; // rows of each open group
        open.resize(levels);
        Scope inner;                    // the innermost open group
        int rowInGroup = 0;
        for (int i = 0; i < order.size(); ++i) {
            // The outermost level whose value differs from the row before; `levels` means that no
            // group changed. With two groups, a change in the outer one gives 0 and reopens both,
            // a change in the inner one alone gives 1.
            int changed = levels;
            if (i == 0) {
                changed = 0;
            } else {
                for (int g = 0; g < levels; ++g)
                    if (compareValues(value1(order[i], groupRefs_[g].column),
                                      value1(order[i - 1], groupRefs_[g].column)) != 0) {
                        changed = g;
                        break;
                    }
            }
            // Footers run from the innermost group outwards, while open[g] still holds the rows of
            // the group that ends.
            if (i > 0)
                for (int g = levels - 1; g >= changed; --g) {
                    // If this footer falls on a new page, that page repeats the headers down to
                    // its own group, but not those of inner groups already closed.
                    headed_ = g + 1;
                    groupFooter(g, open[g]);
                }
            // Until their headers are printed, the new groups must not count as headed, or a page
            // break before a header would print it twice.
            headed_ = changed;
            for (int g = changed; g < levels; ++g) {
                // Set before the header is placed, because the header's own sums and counts run
                // over the whole group.
                open[g] = groupRows(order, i, g);
                groupHeader(g, open[g]);
                headed_ = g + 1;
                inner = Scope{1, open[g]};
                // Any group that opens restarts the row number, also when only an inner one
                // changed.
                rowInGroup = 0;
            }
            // Sums in a detail band run over the innermost group, or over all rows when there are
            // no groups.
            Ctx ctx{order[i], secondRowFor(order[i]), levels > 0 ? &inner : &all, ++rowInGroup};
            // Must come before the line is placed, since it may move to a new page and repeat the
            // heading there.
            if (fixedLevel_ >= 0)
                nextFixedLine();
            placeDetail(ctx);
            sublist(order[i]);
        }
        if (!order.isEmpty())
            for (int g = levels - 1; g >= 0; --g) {
                headed_ = g + 1;
                groupFooter(g, open[g]);
            }
        // A report footer that needs a new page then stands there without a group heading.
        headed_ = 0;
        // The footer reads the last row of the first table. Of the second table it sees the first
        // row when there is no join, and no row otherwise.
        if (t_.reportFooter)
            place(*t_.reportFooter, Ctx{order.isEmpty() ? -1 : order.last(), secondRowFor(-1), &all, 0});
        finish();
        return doc_;
    }

private:
    // The rows that sums, counts, minima and maxima of a band run over, as row positions in the
    // given table.
    struct Scope {
        int table = 1;
        QList<int> rows;
    };
    // What a band is printed for. A row of -1 makes the fields of that table blank; the row number
    // is 0 for bands that are not lines.
    struct Ctx {
        int row1 = -1;
        int row2 = -1;
        const Scope* scope = nullptr;
        int rowNumber = 0;
    };

    // ---- resolving names to columns -------------------------------------------------------

    Ref ref(const QString& field, int table, int line)
    {
        if (table == 2 && !t2_)
            throw RuntimeError(err::ReportField,
                               QStringLiteral("Rapporten \"%1\" læser feltet \"%2\" fra en anden tabel, "
                                              "som ikke er givet.")
                                   .arg(t_.name, field));
        const ReportTable& tab = table == 2 ? *t2_ : t1_;
        const int c = tab.column(field);
        if (c < 0)
            missingField(t_, field, table, line);
        return Ref{table, c};
    }

    void resolve()
    {
        for (const Group& g : t_.groups)
            groupRefs_ << ref(g.field, 1, g.header ? g.header->line : (g.footer ? g.footer->line : 0));
        // Group fields lead the sort keys, so equal values stand together and a group is never
        // split; the template's own sorting only orders rows inside the innermost group. The
        // subtraction gives the position of `g` and needs the loop to go by reference.
        for (const Group& g : t_.groups)
            sortKeys1_ << Key{groupRefs_[&g - &t_.groups[0]].column, false};
        for (const SortKey& k : t_.sort)
            sortKeys1_ << Key{ref(k.field, 1, 0).column, k.descending};
        if (t_.sublist || !t_.joinField1.isEmpty()) {
            if (!t_.joinField1.isEmpty()) {
                join1_ = ref(t_.joinField1, 1, t_.sublist->line).column;
                join2_ = ref(t_.joinField2, 2, t_.sublist->line).column;
            }
            if (t2_)
                for (const SortKey& k : t_.sublistSort)
                    sortKeys2_ << Key{ref(k.field, 2, t_.sublist->line).column, k.descending};
        }
        for (const Band* b : t_.bands()) {
            // A field that names no table is read from the second in sub-list bands and from the
            // first elsewhere.
            const int defaultTable = isSublistBand(b->kind) ? 2 : 1;
            for (const Item& it : b->items) {
                if (it.condition)
                    for (const Piece* p : {&it.condition->field, it.condition->against ? &*it.condition->against : nullptr})
                        if (p)
                            refs_.insert(p, ref(p->text, p->table ? p->table : defaultTable, it.line));
                for (const Piece& p : it.content) {
                    for (const QString& f : p.exprFields)
                        exprRefs_[&p] << ref(f, defaultTable, it.line);
                    // The remaining kinds name no field here; a computed piece has its fields in
                    // exprRefs_ already.
                    if (p.kind != Piece::Kind::Field && p.kind != Piece::Kind::Kroner && p.kind != Piece::Kind::Sum
                        && p.kind != Piece::Kind::Min && p.kind != Piece::Kind::Max)
                        continue;
                    if (!p.expr.isEmpty()) {
                        // A computed sum needs only the table, from which aggregate() chooses the
                        // rows to run over.
                        refs_.insert(&p, Ref{defaultTable, -1});
                        continue;
                    }
                    refs_.insert(&p, ref(p.text, p.table ? p.table : defaultTable, it.line));
                    for (const QString& f : p.plus)
                        plusRefs_[&p] << ref(f, defaultTable, it.line);
                }
            }
        }
        if (t2_ && join2_ >= 0) {
            // Sorting before the rows are shared out keeps each joined list in the sub-list's
            // order.
            const QList<int> rows2 = sortedRows(*t2_, sortKeys2_);
            for (int r : rows2)
                joined_[joinKey(t2_->rows[r][join2_])].append(r);
        } else if (t2_) {
            // Without a join, each row of the first table gets all of these.
            allSecond_ = sortedRows(*t2_, sortKeys2_);
        }
    }

    struct Key {
        int column;
        bool descending;
    };

    static QList<int> sortedRows(const ReportTable& tab, const QList<Key>& keys)
    {
        QList<int> order(tab.rows.size());
        for (int i = 0; i < order.size(); ++i)
            order[i] = i;
        if (!keys.isEmpty())
            std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
                for (const Key& k : keys) {
                    const int c = compareValues(tab.rows[a][k.column], tab.rows[b][k.column]);
                    // Descending turns the whole order round, so blanks come last there.
                    if (c != 0)
                        return k.descending ? c > 0 : c < 0;
                }
                return false;
            });
        return order;
    }

    const Variant& value1(int row, int column) const { return t1_.rows[row][column]; }

    // The rows of the second table that belong to a row of the first.
    const QList<int>& secondRows(int row1) const
    {
        // A lasting empty list, since the result is returned by reference.
        static const QList<int> none;
        if (!t2_)
            return none;
        if (join2_ < 0)
            return allSecond_;
        if (row1 < 0)
            return none;
        const auto it = joined_.constFind(joinKey(t1_.rows[row1][join1_]));
        return it == joined_.cend() ? none : *it;
    }
    int secondRowFor(int row1) const
    {
        // Without a join the first row of the second table serves any band, even one with row -1.
        const QList<int>& r = join2_ < 0 ? allSecond_ : secondRows(row1);
        return r.isEmpty() ? -1 : r.first();
    }

    QList<int> groupRows(const QList<int>& order, int from, int level) const
    {
        // Collects the run of rows from `from` on that agree in this level and in each outer one.
        // The outer levels matter: two neighbouring outer groups may both hold the inner value 1,
        // and those are separate groups.
        QList<int> rows;
        for (int j = from; j < order.size(); ++j) {
            if (j > from)
                for (int g = 0; g <= level; ++g)
                    if (compareValues(value1(order[j], groupRefs_[g].column),
                                      value1(order[from], groupRefs_[g].column)) != 0)
                        return rows;
            rows << order[j];
        }
        return rows;
    }

    // ---- bands ---------------------------------------------------------------------------

    void groupHeader(int level, const QList<int>& rows)
    {
        const Band* b = t_.groups[level].header ? &*t_.groups[level].header : nullptr;
        if (!b)
            return;
        if (level == fixedLevel_) {
            // A group of fixed lines starts its own page; its heading is repeated on each.
            closeColumns();
            // Uses the page already begun when nothing stands in its body yet, so the report does
            // not open with an empty page.
            if (y_ > bodyTop_ + kEpsilon || breakPending_)
                startPage(false);
            // Kept for the repeated headings and for the blank lines that groupFooter adds.
            fixedRows_ = rows;
            fixedCount_ = 0;
        }
        Scope s{1, rows};
        // Keep a group's heading with its first line.
        place(*b, Ctx{rows.first(), secondRowFor(rows.first()), &s, 0}, t_.detail->height);
    }

    // Before a detail line of a group of fixed lines: a full page goes on on a new page under
    // the group's heading again.
    void nextFixedLine()
    {
        const Band& header = *t_.groups[fixedLevel_].header;
        if (fixedCount_ > 0 && fixedCount_ % header.lines == 0) {
            closeColumns();
            startPage(false);
            Scope s{1, fixedRows_};
            place(header, Ctx{fixedRows_.first(), secondRowFor(fixedRows_.first()), &s, 0});
        }
        ++fixedCount_;
    }

    void groupFooter(int level, const QList<int>& rows)
    {
        if (level == fixedLevel_) {
            // The last page of the group is filled up with blank lines.
            const int n = t_.groups[fixedLevel_].header->lines;
            Scope s{1, fixedRows_};
            // With 20 lines to a page, 33 printed lines are followed by 7 blank ones, and 40 by
            // none. Row -1 leaves their fields blank.
            while (fixedCount_ % n != 0) {
                ++fixedCount_;
                placeDetail(Ctx{-1, -1, &s, 0});
            }
        }
        if (!t_.groups[level].footer || rows.isEmpty())
            return;
        // The footer's fields are read from the group's last row, its sums from all of its rows.
        Scope s{1, rows};
        place(*t_.groups[level].footer, Ctx{rows.last(), secondRowFor(rows.last()), &s, 0});
    }

    void sublist(int row1)
    {
        if (!t_.sublist)
            return;
        const QList<int>& rows = secondRows(row1);
        // Without rows neither the header nor the footer of the sub-list is printed.
        if (rows.isEmpty())
            return;
        // Table 2 in the scope makes sums in these bands run over the joined rows.
        Scope s{2, rows};
        if (t_.sublistHeader)
            place(*t_.sublistHeader, Ctx{row1, rows.first(), &s, 0}, t_.sublist->height);
        // Numbering starts again at 1 for each row of the first table.
        for (int i = 0; i < rows.size(); ++i)
            place(*t_.sublist, Ctx{row1, rows[i], &s, i + 1});
        if (t_.sublistFooter)
            place(*t_.sublistFooter, Ctx{row1, rows.last(), &s, 0});
    }

    void startPage(bool first)
    {
        doc_.pages.append(DocPage{});
        column_ = 0;
        breakPending_ = false;
        y_ = t_.margins.top();
        Scope all{1, *allRows_};
        const int firstRow = allRows_->isEmpty() ? -1 : allRows_->first();
        if (first && t_.reportHeader) {
            // Headings are put directly: place() could itself ask for a new page and end up here
            // again.
            put(*t_.reportHeader, Ctx{firstRow, secondRowFor(firstRow), &all, 0}, t_.margins.left(), y_);
            y_ += t_.reportHeader->height;
            // Takes effect at the next band, so the page header below still goes on this first
            // page.
            if (t_.reportHeader->newPageAfter)
                breakPending_ = true;
        }
        if (t_.pageHeader) {
            put(*t_.pageHeader, Ctx{firstRow, secondRowFor(firstRow), &all, 0}, t_.margins.left(), y_);
            y_ += t_.pageHeader->height;
        }
        // A group running onto this page heads it again when its header says so.
        for (int g = 0; !first && g < headed_; ++g) {
            const std::optional<Band>& h = t_.groups[g].header;
            // The group of fixed lines is left out because groupHeader and nextFixedLine place its
            // heading themselves.
            if (!h || !h->repeat || g == fixedLevel_)
                continue;
            Scope s{1, open_[g]};
            put(*h, Ctx{open_[g].first(), secondRowFor(open_[g].first()), &s, 0}, t_.margins.left(), y_);
            y_ += h->height;
        }
        // Bands measure against this to tell whether the page's body is still empty.
        bodyTop_ = y_;
    }

    void newPageIfNeeded(double height)
    {
        // At the top of the body a band is placed even if it is too tall, since another page would
        // offer no more room.
        const bool atTop = y_ <= bodyTop_ + kEpsilon;
        if (breakPending_ || (!atTop && y_ + height > pageBottom_ + kEpsilon))
            startPage(false);
    }

    void closeColumns()
    {
        // Moves below a row of columns that is not full. With no row open it does nothing, so it
        // may be called before any band.
        if (column_ > 0) {
            y_ = rowTop_ + t_.detail->height;
            column_ = 0;
        }
    }

    // How a band with `shrink` prints for a row: the items whose condition fails are left out and
    // the strips only they took close up; `lift` moves each item up, `height` is what is left.
    struct Shrunk {
        // Holds an entry for left-out items too, so that put() can use the item's position in the
        // band.
        QList<double> lift; // per item of the band
        double height = 0;
    };

    Shrunk shrunk(const Band& b, const Ctx& ctx) const
    {
        QList<std::pair<double, double>> free;
        QList<std::pair<double, double>> used;
        for (const Item& it : b.items) {
            // A line drawn upwards has a negative height and is counted as taking no strip.
            const std::pair<double, double> span{it.rect.top(), it.rect.top() + qMax(it.rect.height(), 0.0)};
            (!it.condition || holds(*it.condition, ctx) ? used : free) << span;
        }
        // The free strips: what the left-out items took, less what a printed item takes.
        for (const auto& u : used) {
            // Cuts one printed item out of each free strip: 10 to 20 less 12 to 15 leaves 10 to 12
            // and 15 to 20. Strips that merely touch the item stay whole.
            QList<std::pair<double, double>> rest;
            for (const auto& f : free) {
                if (u.second <= f.first || u.first >= f.second) {
                    rest << f;
                    continue;
                }
                if (f.first < u.first)
                    rest << std::pair{f.first, u.first};
                if (u.second < f.second)
                    rest << std::pair{u.second, f.second};
            }
            free = rest;
        }
        // Overlapping strips are merged so that their common part is not closed up twice: 10 to 14
        // and 12 to 18 become 10 to 18. Merging with the last strip alone works because they are
        // sorted.
        std::sort(free.begin(), free.end());
        QList<std::pair<double, double>> merged;
        for (const auto& f : free) {
            if (!merged.isEmpty() && f.first <= merged.last().second)
                merged.last().second = qMax(merged.last().second, f.second);
            else
                merged << f;
        }
        // The height closed up above `y`, counting only strips that end there or higher. With 5 to
        // 10 free, an item at 12 moves up by 5 and a band of 20 shrinks to 15.
        const auto closedAbove = [&merged](double y) {
            double d = 0;
            for (const auto& f : merged)
                if (f.second <= y + kEpsilon)
                    d += f.second - f.first;
            return d;
        };
        Shrunk out;
        for (const Item& it : b.items)
            out.lift << closedAbove(it.rect.top());
        out.height = qMax(0.0, b.height - closedAbove(b.height));
        return out;
    }

    void place(const Band& b, const Ctx& ctx, double keepWithNext = 0)
    {
        std::optional<Shrunk> s;
        // Uses the same rows as put() below, so both judge each condition alike.
        if (b.shrink)
            s = shrunk(b, ctx);
        const double height = s ? s->height : b.height;
        closeColumns();
        // The test for an empty body avoids a blank page when the band already stands first.
        if (b.newPageBefore && y_ > bodyTop_ + kEpsilon)
            startPage(false);
        // With the page ending at 279 and y_ at 270, a band of 8 fits; if 6 more must follow it,
        // 284 is too far and the band moves on.
        newPageIfNeeded(height + keepWithNext);
        put(b, ctx, t_.margins.left(), y_, doc_.pages.last(), s ? &s->lift : nullptr);
        y_ += height;
        // The break waits for the next band, so a break after the last band leaves no empty page.
        if (b.newPageAfter)
            breakPending_ = true;
    }

    void placeDetail(const Ctx& ctx)
    {
        const Band& b = *t_.detail;
        // A single column goes through place(), which also closes up a shrinking band; in several
        // columns each cell keeps the band's full height.
        if (t_.columns == 1) {
            place(b, ctx);
            return;
        }
        // The cells of a row share one top, so the page is checked only before the first of them.
        if (column_ == 0) {
            if (b.newPageBefore && y_ > bodyTop_ + kEpsilon)
                startPage(false);
            newPageIfNeeded(b.height);
            rowTop_ = y_;
        }
        // With a margin of 10, columns of 90 and a gap of 10, the second cell starts at 110. y_
        // stays where it is until closeColumns.
        put(b, ctx, t_.margins.left() + column_ * (detailWidth_ + t_.columnGap), rowTop_);
        if (++column_ == t_.columns)
            closeColumns();
        if (b.newPageAfter) {
            closeColumns();
            breakPending_ = true;
        }
    }

    void put(const Band& b, const Ctx& ctx, double left, double top)
    {
        put(b, ctx, left, top, doc_.pages.last());
    }

    void put(const Band& b, const Ctx& ctx, double left, double top, DocPage& page,
             const QList<double>* lift = nullptr)
    {
        for (int i = 0; i < b.items.size(); ++i) {
            const Item& it = b.items[i];
            if (it.condition && !holds(*it.condition, ctx))
                continue;
            DocItem d;
            d.kind = it.kind;
            // An item's place in the template is relative to its band; here it becomes a place on
            // the paper.
            d.rect = it.rect.translated(left, top - (lift ? (*lift)[i] : 0));
            d.pen = it.pen;
            if (it.kind == Item::Kind::Text) {
                // An empty cell stays on the page (it paints nothing), so page dumps can show it.
                d.text = text(it, ctx);
                // Stored texts may carry the federation's trailing blanks; centred or right-aligned
                // they would print off their place.
                if (it.align & (Qt::AlignRight | Qt::AlignHCenter))
                    d.text = d.text.trimmed();
                d.font = *it.font;
                d.align = it.align;
                d.wrap = it.wrap;
                d.border = it.border;
            }
            page.items.append(std::move(d));
        }
    }

    // ---- values --------------------------------------------------------------------------

    // A computed value of a row; blank fields count as 0, a division by 0 gives nothing.
    std::optional<double> evaluate(const Piece& p, int row1, int row2) const
    {
        const QList<Ref>& refs = exprRefs_[&p];
        // The expression is in postfix order: for 6, 2 and a division, both numbers are pushed and
        // then replaced by 3.
        QList<double> stack;
        for (const ExprToken& t : p.expr) {
            if (t.type == ExprToken::Type::Number) {
                stack << t.number;
                continue;
            }
            if (t.type == ExprToken::Type::Field) {
                // The token holds a position in the piece's list of fields, which resolve()
                // followed when it filled the references.
                const Ref& r = refs[t.field];
                const int row = r.table == 2 ? row2 : row1;
                double x = 0;
                if (row >= 0) {
                    const Variant& v = (r.table == 2 ? *t2_ : t1_).rows[row][r.column];
                    // Text is read as a regional number, and text that is none counts as 0.
                    if (!isBlank(v))
                        x = v.isText() ? parseRegionalNumber(v.rawText()).value_or(0) : v.numberValue();
                }
                stack << x;
                continue;
            }
            // The right operand was pushed last and comes off first, which matters for subtraction
            // and division.
            const double b = stack.takeLast();
            const double a = stack.takeLast();
            switch (t.type) {
            case ExprToken::Type::Add: stack << a + b; break;
            case ExprToken::Type::Sub: stack << a - b; break;
            case ExprToken::Type::Mul: stack << a * b; break;
            default:
                if (b == 0)
                    return std::nullopt;
                stack << a / b;
            }
        }
        return stack.isEmpty() ? std::nullopt : std::optional<double>(stack.last());
    }

    bool holds(const Condition& c, const Ctx& ctx) const
    {
        const Variant& v = fieldValue(c.field, ctx);
        if (c.op == Condition::Op::NotBlank || c.op == Condition::Op::Blank)
            return isBlank(v) == (c.op == Condition::Op::Blank);
        bool numeric = false;
        const double wanted = c.value.toDouble(&numeric);
        int cmp = 0;
        // A second field is compared in sorting order. Against a constant, a blank equals only an
        // empty constant and is otherwise less, even than a negative number. A number is compared
        // by value when the constant is a number too; everything else is compared as text.
        if (c.against)
            cmp = compareValues(v, fieldValue(*c.against, ctx));
        else if (isBlank(v))
            cmp = c.value.isEmpty() ? 0 : -1;
        else if (numeric && !v.isText())
            cmp = v.numberValue() < wanted ? -1 : (v.numberValue() > wanted ? 1 : 0);
        else
            cmp = pv::text::compareDanish(valueText(v, QString()), c.value);
        switch (c.op) {
        case Condition::Op::Equal: return cmp == 0;
        case Condition::Op::NotEqual: return cmp != 0;
        case Condition::Op::Less: return cmp < 0;
        case Condition::Op::LessEqual: return cmp <= 0;
        case Condition::Op::Greater: return cmp > 0;
        case Condition::Op::GreaterEqual: return cmp >= 0;
        default: return true;
        }
    }

    const Variant& fieldValue(const Piece& p, const Ctx& ctx) const
    {
        // Lasts beyond the call, since a reference is returned; it stands for any field without a
        // current row.
        static const Variant null = Variant::null();
        const Ref r = refs_.value(&p);
        const int row = r.table == 2 ? ctx.row2 : ctx.row1;
        if (row < 0)
            return null;
        const ReportTable& tab = r.table == 2 ? *t2_ : t1_;
        return tab.rows[row][r.column];
    }

    // The text of an item. A label belongs to the values that follow it: a literal with more
    // than blanks after a value starts the next label, and a literal after the last value stays
    // with it ("{MPM} m/min"). A label whose values are all empty is left out with them, so
    // "Forening {Forening}  Sektion {Sektion}" prints "Forening 123" without a section, and a
    // text whose values are all empty prints nothing. Values of the report itself (title, date,
    // pages, rows, counts, sums) are never empty.
    QString text(const Item& it, const Ctx& ctx) const
    {
        // A label with the values that follow it, kept or dropped as one.
        struct Segment {
            QString text;
            bool hasValue = false; // holds a value that may be empty
            bool shown = false;    // one of them is not
        };
        QList<Segment> segments(1);
        bool afterValue = false;
        const auto value = [&](const QString& t, bool blankable, bool blank) {
            Segment& s = segments.last();
            s.text += t;
            s.hasValue = s.hasValue || blankable;
            // Values that cannot be blank always keep their segment.
            s.shown = s.shown || !blankable || !blank;
            afterValue = true;
        };
        for (const Piece& p : it.content) {
            switch (p.kind) {
            case Piece::Kind::Literal:
                // Blanks alone do not start a label, so "{A} {B}" is one segment and prints when
                // either value is there.
                if (afterValue && !p.text.trimmed().isEmpty()) {
                    segments.append(Segment());
                    afterValue = false;
                }
                segments.last().text += p.text;
                break;
            case Piece::Kind::Field: {
                const Variant& v = fieldValue(p, ctx);
                // A text of blanks alone counts as empty here, so its label goes as well.
                value(valueText(v, p.picture), true, isBlank(v) || (v.isText() && v.rawText().trimmed().isEmpty()));
                break;
            }
            case Piece::Kind::Kroner: {
                // An amount kept in øre, shown in kroner.
                const Variant& v = fieldValue(p, ctx);
                // Text is no amount and counts as blank. A stored 12550 becomes 125.5 before the
                // picture is applied.
                const bool blank = isBlank(v) || v.isText();
                value(blank ? QString() : valueText(Variant(v.numberValue() / 100.0), p.picture), true, blank);
                break;
            }
            case Piece::Kind::Expr: {
                const std::optional<double> v = evaluate(p, ctx.row1, ctx.row2);
                value(v ? valueText(Variant(*v), p.picture) : QString(), true, !v);
                break;
            }
            case Piece::Kind::Title: value(title_, false, false); break;
            case Piece::Kind::Date:
                value(FormatDate(dateSerial_, p.picture.isEmpty() ? QStringLiteral("dd-mm-yyyy") : p.picture), false,
                      false);
                break;
            // A mark for now; finish() puts in the number.
            case Piece::Kind::Page: value(kPageMark, false, false); break;
            case Piece::Kind::Pages: value(kPagesMark, false, false); break;
            case Piece::Kind::Row: value(valueText(Variant(ctx.rowNumber), p.picture), false, false); break;
            case Piece::Kind::Count:
                value(valueText(Variant(ctx.scope ? int(ctx.scope->rows.size()) : 0), p.picture), false, false);
                break;
            case Piece::Kind::Sum:
            case Piece::Kind::Min:
            case Piece::Kind::Max: value(valueText(aggregate(p, ctx), p.picture), false, false); break;
            }
        }
        // Text after the last value is its unit, not a label of nothing.
        if (segments.size() > 1 && !afterValue) {
            const Segment tail = segments.takeLast();
            segments.last().text += tail.text;
        }
        QString out;
        bool dropped = false;
        for (const Segment& s : segments) {
            // A segment without any value, such as a plain heading, is always kept.
            if (s.hasValue && !s.shown) {
                dropped = true;
                continue;
            }
            out += s.text;
        }
        // The blanks that stood between a left-out label and the rest go with it.
        return dropped ? out.trimmed() : out;
    }

    Variant aggregate(const Piece& p, const Ctx& ctx) const
    {
        const Ref r = refs_.value(&p);
        // A sum over the second table outside a sub-list runs over the row's joined rows.
        QList<int> rows;
        // A sum over the first table inside a sub-list meets neither case and runs over no rows.
        if (ctx.scope && ctx.scope->table == r.table)
            rows = ctx.scope->rows;
        else if (r.table == 2)
            rows = secondRows(ctx.row1);
        const ReportTable& tab = r.table == 2 ? *t2_ : t1_;
        if (p.kind == Piece::Kind::Sum && !p.expr.isEmpty()) {
            double sum = 0;
            // The summed table moves from row to row, while the other stays at the band's own row;
            // a row without a result adds 0.
            for (int row : rows)
                sum += evaluate(p, r.table == 2 ? ctx.row1 : row, r.table == 2 ? row : ctx.row2).value_or(0);
            return Variant(sum);
        }
        if (p.kind == Piece::Kind::Sum) {
            double sum = 0;
            // Stays true while every added value is whole, so that such a sum can be returned as
            // an integer.
            bool integral = true;
            for (int row : rows) {
                const Variant& v = tab.rows[row][r.column];
                if (isBlank(v))
                    continue;
                double x = 0;
                if (v.isText()) {
                    const auto n = parseRegionalNumber(v.rawText());
                    // Text that is no number is passed over and does not affect whether the sum is
                    // whole.
                    if (!n)
                        continue;
                    x = *n;
                } else {
                    x = v.numberValue();
                }
                integral = integral && (v.isIntegral() || x == std::floor(x));
                sum += x;
            }
            // The added fields count once, from the band's row.
            for (const Ref& extra : plusRefs_.value(&p)) {
                // Rows summing to 100 with an added field of 5 give 105, however many rows there
                // are.
                const int row = extra.table == 2 ? ctx.row2 : ctx.row1;
                if (row < 0)
                    continue;
                const Variant& v = (extra.table == 2 ? *t2_ : t1_).rows[row][extra.column];
                if (isBlank(v) || v.isText())
                    continue;
                integral = integral && (v.isIntegral() || v.numberValue() == std::floor(v.numberValue()));
                sum += v.numberValue();
            }
            // A larger whole sum would not fit an int and stays a double.
            if (integral && std::abs(sum) < 2147483647.0)
                return Variant(int(sum));
            return Variant(sum);
        }
        // Remains null when all the values are blank.
        Variant best = Variant::null();
        for (int row : rows) {
            const Variant& v = tab.rows[row][r.column];
            if (isBlank(v))
                continue;
            // The first value that is not blank is taken without comparing; equal ones later do
            // not replace it.
            const int c = isBlank(best) ? 0 : compareValues(v, best);
            if (isBlank(best) || (p.kind == Piece::Kind::Min ? c < 0 : c > 0))
                best = v;
        }
        return best;
    }

    void finish()
    {
        const int count = doc_.pages.size();
        const QString pages = QString::number(count);
        for (int i = 0; i < count; ++i) {
            DocPage& page = doc_.pages[i];
            // Footers are put before the marks are replaced, because they are where page numbers
            // may stand. Their place is measured from the paper's bottom, whatever the page holds.
            if (t_.pageFooter) {
                Scope all{1, *allRows_};
                const int firstRow = allRows_->isEmpty() ? -1 : allRows_->first();
                put(*t_.pageFooter, Ctx{firstRow, secondRowFor(firstRow), &all, 0}, t_.margins.left(),
                     t_.paper.height() - t_.margins.bottom() - t_.pageFooter->height, page);
            }
            const QString number = QString::number(i + 1);
            for (DocItem& d : page.items)
                if (d.text.contains(kPageMark) || d.text.contains(kPagesMark))
                    d.text.replace(kPageMark, number).replace(kPagesMark, pages);
        }
    }

    const Template& t_;
    const ReportTable& t1_;
    const ReportTable* t2_;
    QString title_;
    double dateSerial_;

    QList<Ref> groupRefs_;
    QList<Key> sortKeys1_;
    QList<Key> sortKeys2_;
    // Filled once by resolve() and keyed by the piece's address in the template.
    QHash<const Piece*, Ref> refs_;
    QHash<const Piece*, QList<Ref>> plusRefs_;
    QHash<const Piece*, QList<Ref>> exprRefs_;
    int fixedLevel_ = -1;    // the group whose detail fills pages of fixed lines, or -1
    QList<QList<int>> open_; // the rows of each open group, outermost first
    int headed_ = 0;         // the open groups whose header is printed (a new page repeats them)
    QList<int> fixedRows_;   // that group's open rows
    int fixedCount_ = 0;     // its detail lines so far
    // Both columns stay -1 when the template joins on no field.
    int join1_ = -1;
    int join2_ = -1;
    QHash<QString, QList<int>> joined_;
    QList<int> allSecond_;
    const QList<int>* allRows_ = nullptr;

    Document doc_;
    // Where the next band goes, in millimetres from the top of the paper.
    double y_ = 0;
    double bodyTop_ = 0;
    double pageBottom_ = 0;
    double detailWidth_ = 0;
    // Top of the row of columns being filled; it has meaning while column_ is above 0.
    double rowTop_ = 0;
    int column_ = 0;
    bool breakPending_ = false;
};

} // namespace

QString valueText(const Variant& value, const QString& picture)
{
    // Without a picture a blank prints nothing; with one, the blank is formatted like any other
    // value.
    if (isBlank(value))
        return picture.isEmpty() ? QString() : FormatS(value, picture);
    if (picture.isEmpty())
        return CStr(value);
    return FormatS(value, picture);
}

void checkFields(const Template& t, const ReportTable& table1, const ReportTable* table2)
{
    // Constructing the layout resolves all the fields and raises for a missing one. Nothing is
    // laid out, so the title and date do not matter.
    Layout(t, table1, table2, QString(), QDate(2000, 1, 1));
}

Document layoutReport(const Template& t, const ReportTable& table1, const ReportTable* table2,
                      const QString& title, const QDate& printDate)
{
    return Layout(t, table1, table2, title, printDate).run();
}

} // namespace pv::report
