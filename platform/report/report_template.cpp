#include "platform/report/report_template.h"

#include "platform/files/file_cause.h"
#include "platform/value/errors.h"

#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <functional>

namespace pv::report {

QList<const Band*> Template::bands() const
{
    QList<const Band*> out;
    auto add = [&out](const std::optional<Band>& b) {
        if (b)
            out << &*b;
    };
    add(reportHeader);
    add(pageHeader);
    for (const Group& g : groups)
        add(g.header);
    add(detail);
    add(sublistHeader);
    add(sublist);
    add(sublistFooter);
    for (auto it = groups.crbegin(); it != groups.crend(); ++it)
        add(it->footer);
    add(reportFooter);
    add(pageFooter);
    return out;
}

namespace {

class Parser {
public:
    Parser(const QString& name) { t_.name = name; }

    Template run(const QString& text)
    {
        const QStringList lines = text.split(QLatin1Char('\n'));
        for (int i = 0; i < lines.size(); ++i) {
            line_ = i + 1;
            QString l = lines[i];
            if (l.endsWith(QLatin1Char('\r')))
                l.chop(1);
            const QString s = l.trimmed();
            if (s.isEmpty() || s.startsWith(QLatin1Char('#')))
                continue;
            if (s.startsWith(QLatin1Char('[')))
                section(s);
            else if (isItemLine(s))
                item(s);
            else
                property(s);
        }
        if (!t_.detail)
            fail(QStringLiteral("rapporten har intet afsnit [detail]"), 0);
        if (t_.sublist && t_.joinField1.isEmpty() != t_.joinField2.isEmpty())
            fail(QStringLiteral("join skal have formen \"felt = felt\""), 0);
        return t_;
    }

private:
    [[noreturn]] void fail(const QString& what, int line = -1) const
    {
        const int at = line < 0 ? line_ : line;
        QString msg = QStringLiteral("Fejl i rapporten \"%1\"").arg(t_.name);
        if (at > 0)
            msg += QStringLiteral(", linje %1").arg(at);
        throw RuntimeError(err::ReportTemplate, msg + QStringLiteral(": ") + what + QLatin1Char('.'));
    }

    static bool isItemLine(const QString& s)
    {
        static const QStringList kinds{QStringLiteral("text"), QStringLiteral("line"), QStringLiteral("box")};
        const QString first = s.section(QLatin1Char(' '), 0, 0);
        return kinds.contains(first) && !s.section(QLatin1Char(' '), 1).trimmed().startsWith(QLatin1Char('='));
    }

    void section(const QString& s)
    {
        if (!s.endsWith(QLatin1Char(']')))
            fail(QStringLiteral("afsnittets navn mangler \"]\""));
        const QString inner = s.mid(1, s.size() - 2).trimmed();
        const QString kind = inner.section(QLatin1Char(' '), 0, 0);
        const QString arg = inner.section(QLatin1Char(' '), 1).trimmed();
        band_ = nullptr;
        inReport_ = false;
        if (kind == QLatin1String("report") && arg.isEmpty()) {
            inReport_ = true;
            return;
        }
        if (kind == QLatin1String("group-header") || kind == QLatin1String("group-footer")) {
            if (arg.isEmpty())
                fail(QStringLiteral("[%1] skal have et feltnavn").arg(kind));
            Group* g = nullptr;
            for (Group& x : t_.groups)
                if (x.field.compare(arg, Qt::CaseInsensitive) == 0)
                    g = &x;
            if (!g) {
                t_.groups.append(Group{arg, {}, {}});
                g = &t_.groups.last();
            }
            const bool header = kind == QLatin1String("group-header");
            std::optional<Band>& slot = header ? g->header : g->footer;
            openBand(slot, header ? BandKind::GroupHeader : BandKind::GroupFooter, inner);
            return;
        }
        if (!arg.isEmpty())
            fail(QStringLiteral("ukendt afsnit [%1]").arg(inner));
        struct Named {
            const char* name;
            std::optional<Band> Template::*slot;
            BandKind kind;
        };
        static const Named named[] = {
            {"report-header", &Template::reportHeader, BandKind::ReportHeader},
            {"page-header", &Template::pageHeader, BandKind::PageHeader},
            {"detail", &Template::detail, BandKind::Detail},
            {"sublist-header", &Template::sublistHeader, BandKind::SublistHeader},
            {"sublist", &Template::sublist, BandKind::Sublist},
            {"sublist-footer", &Template::sublistFooter, BandKind::SublistFooter},
            {"report-footer", &Template::reportFooter, BandKind::ReportFooter},
            {"page-footer", &Template::pageFooter, BandKind::PageFooter},
        };
        for (const Named& n : named)
            if (kind == QLatin1String(n.name)) {
                openBand(t_.*(n.slot), n.kind, inner);
                return;
            }
        fail(QStringLiteral("ukendt afsnit [%1]").arg(inner));
    }

    void openBand(std::optional<Band>& slot, BandKind kind, const QString& title)
    {
        if (slot)
            fail(QStringLiteral("afsnittet [%1] findes to gange").arg(title));
        slot = Band{};
        slot->kind = kind;
        slot->line = line_;
        band_ = &*slot;
    }

    void property(const QString& s)
    {
        const int eq = s.indexOf(QLatin1Char('='));
        if (eq <= 0)
            fail(QStringLiteral("linjen kan ikke læses: \"%1\"").arg(s));
        const QString key = s.left(eq).trimmed();
        const QString value = s.mid(eq + 1).trimmed();
        if (inReport_)
            reportProperty(key, value);
        else if (band_)
            bandProperty(key, value);
        else
            fail(QStringLiteral("\"%1\" står uden for et afsnit").arg(key));
    }

    double number(const QString& text, const QString& what) const
    {
        bool ok = false;
        const double v = text.trimmed().toDouble(&ok);
        if (!ok || v < 0)
            fail(QStringLiteral("%1 skal være et tal i mm, ikke \"%2\"").arg(what, text));
        return v;
    }

    QList<SortKey> sortKeys(const QString& value) const
    {
        QList<SortKey> keys;
        for (QString f : value.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
            f = f.trimmed();
            SortKey k;
            if (f.startsWith(QLatin1Char('-'))) {
                k.descending = true;
                f = f.mid(1).trimmed();
            }
            if (f.isEmpty())
                fail(QStringLiteral("sort mangler et feltnavn"));
            k.field = f;
            keys << k;
        }
        return keys;
    }

    void reportProperty(const QString& key, const QString& value)
    {
        if (key == QLatin1String("paper")) {
            static const struct { const char* name; double w, h; } papers[] = {
                {"A3", 297, 420}, {"A4", 210, 297}, {"A5", 148, 210}, {"Letter", 215.9, 279.4},
            };
            for (const auto& p : papers)
                if (value.compare(QLatin1String(p.name), Qt::CaseInsensitive) == 0) {
                    paper_ = QSizeF(p.w, p.h);
                    namedPaper_ = true;
                    applyPaper();
                    return;
                }
            const QStringList wh = value.split(QLatin1Char('x'));
            if (wh.size() != 2)
                fail(QStringLiteral("ukendt papir \"%1\"").arg(value));
            paper_ = QSizeF(number(wh[0], QStringLiteral("papirets bredde")),
                            number(wh[1], QStringLiteral("papirets højde")));
            namedPaper_ = false;
            applyPaper();
        } else if (key == QLatin1String("orientation")) {
            if (value == QLatin1String("portrait"))
                t_.landscape = false;
            else if (value == QLatin1String("landscape"))
                t_.landscape = true;
            else
                fail(QStringLiteral("orientation skal være portrait eller landscape"));
            applyPaper();
        } else if (key == QLatin1String("margins")) {
            const QStringList m = value.split(QLatin1Char(' '), Qt::SkipEmptyParts);
            if (m.size() != 4)
                fail(QStringLiteral("margins skal have fire tal: venstre top højre bund"));
            t_.margins = QMarginsF(number(m[0], key), number(m[1], key), number(m[2], key), number(m[3], key));
        } else if (key == QLatin1String("font")) {
            t_.font = font(value, t_.font);
        } else if (key == QLatin1String("sort")) {
            t_.sort = sortKeys(value);
        } else if (key == QLatin1String("columns")) {
            bool ok = false;
            t_.columns = value.toInt(&ok);
            if (!ok || t_.columns < 1 || t_.columns > 20)
                fail(QStringLiteral("columns skal være et helt tal fra 1 til 20"));
        } else if (key == QLatin1String("column-gap")) {
            t_.columnGap = number(value, key);
        } else {
            fail(QStringLiteral("ukendt indstilling \"%1\" i [report]").arg(key));
        }
        if (t_.contentWidth() <= 0 || t_.paper.height() - t_.margins.top() - t_.margins.bottom() <= 0)
            fail(QStringLiteral("margenerne er større end papiret"));
    }

    // A named paper turns with the orientation; a size "W x H" is taken as written.
    void applyPaper()
    {
        if (!namedPaper_) {
            t_.paper = paper_;
            t_.landscape = paper_.width() > paper_.height();
            return;
        }
        const double a = qMin(paper_.width(), paper_.height());
        const double b = qMax(paper_.width(), paper_.height());
        t_.paper = t_.landscape ? QSizeF(b, a) : QSizeF(a, b);
    }

    void bandProperty(const QString& key, const QString& value)
    {
        if (key == QLatin1String("height")) {
            band_->height = number(value, key);
        } else if (key == QLatin1String("width") && band_->kind == BandKind::Detail) {
            band_->width = number(value, key);
        } else if (key == QLatin1String("new-page")) {
            band_->newPageBefore = value == QLatin1String("before");
            band_->newPageAfter = value == QLatin1String("after");
            if (!band_->newPageBefore && !band_->newPageAfter && value != QLatin1String("no"))
                fail(QStringLiteral("new-page skal være before, after eller no"));
            if (band_->kind == BandKind::PageHeader || band_->kind == BandKind::PageFooter)
                fail(QStringLiteral("new-page kan ikke bruges i sidehoved og sidefod"));
        } else if (key == QLatin1String("lines") && band_->kind == BandKind::GroupHeader) {
            band_->lines = int(number(value, key));
            if (band_->lines < 1 || band_->lines != number(value, key))
                fail(QStringLiteral("lines skal være et helt tal større end 0"));
        } else if (key == QLatin1String("repeat") && band_->kind == BandKind::GroupHeader) {
            band_->repeat = value == QLatin1String("yes");
            if (!band_->repeat && value != QLatin1String("no"))
                fail(QStringLiteral("repeat skal være yes eller no"));
        } else if (key == QLatin1String("shrink")) {
            band_->shrink = value == QLatin1String("yes");
            if (!band_->shrink && value != QLatin1String("no"))
                fail(QStringLiteral("shrink skal være yes eller no"));
            if (band_->kind == BandKind::PageHeader || band_->kind == BandKind::PageFooter)
                fail(QStringLiteral("shrink kan ikke bruges i sidehoved og sidefod"));
        } else if (key == QLatin1String("join") && band_->kind == BandKind::Sublist) {
            const QStringList parts = value.split(QLatin1Char('='));
            if (parts.size() != 2 || parts[0].trimmed().isEmpty() || parts[1].trimmed().isEmpty())
                fail(QStringLiteral("join skal have formen \"felt = felt\""));
            t_.joinField1 = parts[0].trimmed();
            t_.joinField2 = parts[1].trimmed();
        } else if (key == QLatin1String("sort") && band_->kind == BandKind::Sublist) {
            t_.sublistSort = sortKeys(value);
        } else {
            fail(QStringLiteral("ukendt indstilling \"%1\"").arg(key));
        }
    }

    FontSpec font(const QString& value, FontSpec base) const
    {
        QStringList family;
        for (const QString& w : value.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
            bool isNumber = false;
            const double size = w.toDouble(&isNumber);
            if (isNumber) {
                if (size < 2 || size > 200)
                    fail(QStringLiteral("skriftstørrelse %1 er uden for 2 til 200 punkter").arg(w));
                base.size = size;
            } else if (w == QLatin1String("bold")) {
                base.bold = true;
            } else if (w == QLatin1String("italic")) {
                base.italic = true;
            } else if (w == QLatin1String("underline")) {
                base.underline = true;
            } else if (w == QLatin1String("normal")) {
                base.bold = base.italic = base.underline = false;
            } else {
                family << w;
            }
        }
        if (!family.isEmpty())
            base.family = family.join(QLatin1Char(' '));
        return base;
    }

    // Splits an item line into words; a quoted part ("...", with \" and \\ inside) stays one word.
    QStringList words(const QString& s) const
    {
        QStringList out;
        QString cur;
        bool quoted = false, any = false;
        for (int i = 0; i < s.size(); ++i) {
            const QChar c = s[i];
            if (quoted) {
                if (c == QLatin1Char('\\') && i + 1 < s.size()) {
                    cur += s[++i];
                } else if (c == QLatin1Char('"')) {
                    quoted = false;
                } else {
                    cur += c;
                }
            } else if (c == QLatin1Char('"')) {
                quoted = true;
                any = true;
                cur += QChar(0xE000); // marks a word that began with a quote
            } else if (c.isSpace()) {
                if (any || !cur.isEmpty())
                    out << cur;
                cur.clear();
                any = false;
            } else {
                cur += c;
            }
        }
        if (quoted)
            fail(QStringLiteral("et citationstegn er ikke lukket"));
        if (any || !cur.isEmpty())
            out << cur;
        return out;
    }

    void item(const QString& s)
    {
        if (!band_)
            fail(QStringLiteral("elementet står uden for et afsnit"));
        QStringList w = words(s);
        Item it;
        it.line = line_;
        const QString kind = w.takeFirst();
        it.kind = kind == QLatin1String("text") ? Item::Kind::Text
                  : kind == QLatin1String("line") ? Item::Kind::Line
                                                  : Item::Kind::Box;
        it.align = Qt::AlignLeft;
        double x = 0, y = 0, wd = 0, ht = 0;
        bool hasContent = false, hasW = false, hasH = false;
        for (const QString& word : w) {
            const QString clean = QString(word).remove(QChar(0xE000));
            if (word.startsWith(QChar(0xE000))) {
                if (it.kind != Item::Kind::Text || hasContent)
                    fail(QStringLiteral("kun ét citeret indhold pr. text"));
                it.content = pieces(clean);
                hasContent = true;
                continue;
            }
            const int eq = clean.indexOf(QLatin1Char('='));
            if (eq <= 0)
                fail(QStringLiteral("\"%1\" skal have formen navn=værdi").arg(clean));
            const QString key = clean.left(eq);
            const QString value = clean.mid(eq + 1);
            if (key == QLatin1String("x")) x = signedNumber(value, key);
            else if (key == QLatin1String("y")) y = signedNumber(value, key);
            else if (key == QLatin1String("w")) { wd = signedNumber(value, key); hasW = true; }
            else if (key == QLatin1String("h")) { ht = signedNumber(value, key); hasH = true; }
            else if (key == QLatin1String("pen")) it.pen = number(value, key);
            else if (it.kind == Item::Kind::Text && key == QLatin1String("align")) {
                if (value == QLatin1String("left")) it.align = Qt::AlignLeft;
                else if (value == QLatin1String("center")) it.align = Qt::AlignHCenter;
                else if (value == QLatin1String("right")) it.align = Qt::AlignRight;
                else fail(QStringLiteral("align skal være left, center eller right"));
            } else if (it.kind == Item::Kind::Text && key == QLatin1String("font")) {
                it.font = font(value, t_.font);
            } else if (it.kind == Item::Kind::Text && key == QLatin1String("wrap")) {
                it.wrap = yesNo(value, key);
            } else if (it.kind == Item::Kind::Text && key == QLatin1String("hide-blank")) {
                // Every text now leaves out its empty values; a club's older copy may still say so.
                yesNo(value, key);
            } else if (key == QLatin1String("if")) {
                it.condition = condition(value);
            } else if (it.kind == Item::Kind::Text && key == QLatin1String("border")) {
                it.border = yesNo(value, key);
            } else {
                fail(QStringLiteral("ukendt egenskab \"%1\" for %2").arg(key, kind));
            }
        }
        if (it.kind == Item::Kind::Text) {
            if (!hasContent)
                fail(QStringLiteral("text mangler sit indhold i citationstegn"));
            if (!hasW || !hasH || wd <= 0 || ht <= 0)
                fail(QStringLiteral("text skal have w og h større end 0"));
            if (!it.font)
                it.font = t_.font;
        } else if (it.kind == Item::Kind::Box && (!hasW || !hasH)) {
            fail(QStringLiteral("box skal have w og h"));
        }
        it.align |= it.wrap ? Qt::AlignTop : Qt::AlignVCenter;
        it.rect = QRectF(x, y, wd, ht);
        band_->items.append(it);
    }

    double signedNumber(const QString& text, const QString& what) const
    {
        bool ok = false;
        const double v = text.toDouble(&ok);
        if (!ok)
            fail(QStringLiteral("%1 skal være et tal i mm, ikke \"%2\"").arg(what, text));
        return v;
    }

    bool yesNo(const QString& value, const QString& key) const
    {
        if (value == QLatin1String("yes"))
            return true;
        if (value == QLatin1String("no"))
            return false;
        fail(QStringLiteral("%1 skal være yes eller no").arg(key));
    }

    // "Side {@page} af {@pages}", "{Kodenr|000}", "{2.Navn}", "{@sum Points|#,##0}"; "{{" and
    // "}}" stand for the braces themselves.
    QList<Piece> pieces(const QString& text) const
    {
        QList<Piece> out;
        QString lit;
        auto flush = [&] {
            if (!lit.isEmpty())
                out << Piece{Piece::Kind::Literal, lit, {}, 0, {}, {}, {}};
            lit.clear();
        };
        for (int i = 0; i < text.size(); ++i) {
            const QChar c = text[i];
            if (c == QLatin1Char('{') && i + 1 < text.size() && text[i + 1] == QLatin1Char('{')) {
                lit += c;
                ++i;
            } else if (c == QLatin1Char('}') && i + 1 < text.size() && text[i + 1] == QLatin1Char('}')) {
                lit += c;
                ++i;
            } else if (c == QLatin1Char('{')) {
                const int end = text.indexOf(QLatin1Char('}'), i + 1);
                if (end < 0)
                    fail(QStringLiteral("\"{\" er ikke lukket med \"}\""));
                flush();
                out << piece(text.mid(i + 1, end - i - 1));
                i = end;
            } else if (c == QLatin1Char('}')) {
                fail(QStringLiteral("\"}\" uden \"{\" (skriv \"}}\" for tegnet selv)"));
            } else {
                lit += c;
            }
        }
        flush();
        return out;
    }

    Piece piece(const QString& inner) const
    {
        Piece p;
        const int bar = inner.indexOf(QLatin1Char('|'));
        QString ref = (bar < 0 ? inner : inner.left(bar)).trimmed();
        p.picture = bar < 0 ? QString() : inner.mid(bar + 1);
        if (ref.isEmpty())
            fail(QStringLiteral("tomme klammer {}"));
        if (ref.startsWith(QLatin1Char('='))) {
            p.kind = Piece::Kind::Expr;
            expression(ref.mid(1), p);
            return p;
        }
        if (ref.startsWith(QLatin1String("@sum ="))) {
            p.kind = Piece::Kind::Sum;
            expression(ref.mid(6), p);
            return p;
        }
        if (ref.startsWith(QLatin1Char('@'))) {
            const QString word = ref.mid(1).section(QLatin1Char(' '), 0, 0);
            const QString arg = ref.mid(1).section(QLatin1Char(' '), 1).trimmed();
            static const struct { const char* name; Piece::Kind kind; bool field; } specials[] = {
                {"title", Piece::Kind::Title, false}, {"date", Piece::Kind::Date, false},
                {"page", Piece::Kind::Page, false},   {"pages", Piece::Kind::Pages, false},
                {"row", Piece::Kind::Row, false},     {"count", Piece::Kind::Count, false},
                {"sum", Piece::Kind::Sum, true},      {"min", Piece::Kind::Min, true},
                {"max", Piece::Kind::Max, true},      {"kroner", Piece::Kind::Kroner, true},
            };
            for (const auto& s : specials)
                if (word == QLatin1String(s.name)) {
                    if (s.field == arg.isEmpty())
                        fail(s.field ? QStringLiteral("{@%1} skal have et feltnavn").arg(word)
                                     : QStringLiteral("{@%1} tager intet feltnavn").arg(word));
                    p.kind = s.kind;
                    if (s.field) {
                        QStringList terms = arg.split(QLatin1Char('+'));
                        for (QString& term : terms)
                            term = term.trimmed();
                        if (terms.contains(QString()) || (terms.size() > 1 && s.kind != Piece::Kind::Sum))
                            fail(QStringLiteral("{@%1} skal have ét feltnavn (sum: felt + felt ...)").arg(word));
                        fieldRef(terms.takeFirst(), p);
                        p.plus = terms;
                    }
                    return p;
                }
            fail(QStringLiteral("ukendt værdi {@%1}").arg(word));
        }
        p.kind = Piece::Kind::Field;
        fieldRef(ref, p);
        return p;
    }

    // A computation of fields and numbers with + - * / and parentheses: "[Spil] + [Tillæg]",
    // "IndkskudSlag * (TS + TA)". Names with spaces or slashes stand in brackets.
    void expression(const QString& text, Piece& p) const
    {
        int at = 0;
        const auto skip = [&] {
            while (at < text.size() && text[at].isSpace())
                ++at;
        };
        std::function<void()> sum, product, factor;
        factor = [&] {
            skip();
            if (at >= text.size())
                fail(QStringLiteral("udtrykket \"%1\" slutter for tidligt").arg(text));
            const QChar c = text[at];
            if (c == QLatin1Char('(')) {
                ++at;
                sum();
                skip();
                if (at >= text.size() || text[at] != QLatin1Char(')'))
                    fail(QStringLiteral("udtrykket \"%1\" mangler \")\"").arg(text));
                ++at;
            } else if (c.isDigit()) {
                const int start = at;
                while (at < text.size() && (text[at].isDigit() || text[at] == QLatin1Char('.')))
                    ++at;
                p.expr << ExprToken{ExprToken::Type::Number, text.mid(start, at - start).toDouble(), 0};
            } else {
                QString name;
                if (c == QLatin1Char('[')) {
                    const int end = text.indexOf(QLatin1Char(']'), at);
                    if (end < 0)
                        fail(QStringLiteral("udtrykket \"%1\" mangler \"]\"").arg(text));
                    name = text.mid(at + 1, end - at - 1).trimmed();
                    at = end + 1;
                } else {
                    const int start = at;
                    while (at < text.size() && (text[at].isLetterOrNumber() || text[at] == QLatin1Char('_')))
                        ++at;
                    name = text.mid(start, at - start);
                }
                if (name.isEmpty())
                    fail(QStringLiteral("udtrykket \"%1\" har et tegn, der ikke hører hjemme: \"%2\"").arg(text, c));
                p.exprFields << name;
                p.expr << ExprToken{ExprToken::Type::Field, 0, int(p.exprFields.size()) - 1};
            }
        };
        const auto binary = [&](std::function<void()>& next, QChar a, ExprToken::Type ta, QChar b, ExprToken::Type tb) {
            next();
            for (;;) {
                skip();
                if (at >= text.size() || (text[at] != a && text[at] != b))
                    return;
                const ExprToken::Type t = text[at] == a ? ta : tb;
                ++at;
                next();
                p.expr << ExprToken{t, 0, 0};
            }
        };
        product = [&] { binary(factor, QLatin1Char('*'), ExprToken::Type::Mul, QLatin1Char('/'), ExprToken::Type::Div); };
        sum = [&] { binary(product, QLatin1Char('+'), ExprToken::Type::Add, QLatin1Char('-'), ExprToken::Type::Sub); };
        sum();
        skip();
        if (at < text.size())
            fail(QStringLiteral("udtrykket \"%1\" har et tegn, der ikke hører hjemme: \"%2\"").arg(text, text[at]));
    }

    // "Kategori=2", "Placering<=3", "Navn<>Ole", "Fax" (not blank), "!Fax" (blank).
    Condition condition(const QString& text) const
    {
        Condition c;
        static const struct { const char* op; Condition::Op kind; } ops[] = {
            {"<>", Condition::Op::NotEqual}, {"<=", Condition::Op::LessEqual}, {">=", Condition::Op::GreaterEqual},
            {"=", Condition::Op::Equal},     {"<", Condition::Op::Less},       {">", Condition::Op::Greater},
        };
        QString field = text;
        for (const auto& o : ops) {
            const int at = text.indexOf(QLatin1String(o.op));
            if (at > 0) {
                field = text.left(at);
                c.op = o.kind;
                c.value = text.mid(at + int(qstrlen(o.op)));
                break;
            }
        }
        if (field == text && field.startsWith(QLatin1Char('!'))) {
            c.op = Condition::Op::Blank;
            field = field.mid(1);
        }
        if (field.trimmed().isEmpty() || field.contains(QLatin1Char('<')) || field.contains(QLatin1Char('>'))
            || field.contains(QLatin1Char('=')))
            fail(QStringLiteral("if skal have formen felt, !felt eller felt=værdi (også <>, <, <=, >, >=)"));
        c.field.kind = Piece::Kind::Field;
        fieldRef(field.trimmed(), c.field);
        if (c.value.startsWith(QLatin1Char('{')) && c.value.endsWith(QLatin1Char('}'))) {
            Piece other;
            other.kind = Piece::Kind::Field;
            fieldRef(c.value.mid(1, c.value.size() - 2).trimmed(), other);
            if (other.text.isEmpty())
                fail(QStringLiteral("if kan sammenligne med et andet felt skrevet {felt}"));
            c.against = other;
        }
        return c;
    }

    static void fieldRef(const QString& ref, Piece& p)
    {
        p.text = ref;
        if (ref.startsWith(QLatin1String("1.")) || ref.startsWith(QLatin1String("2."))) {
            p.table = ref[0].digitValue();
            p.text = ref.mid(2).trimmed();
        }
    }

    Template t_;
    QSizeF paper_{210, 297};
    bool namedPaper_ = true;
    Band* band_ = nullptr;
    bool inReport_ = false;
    int line_ = 0;
};

} // namespace

Template parseTemplate(const QString& text, const QString& name)
{
    return Parser(name).run(text);
}

Template loadTemplate(const QString& path)
{
    const QString name = QFileInfo(path).fileName();
    QFile f(path);
    if (!f.exists())
        throw RuntimeError(err::ReportFile, QStringLiteral("Rapporten \"%1\" findes ikke i %2.")
                                                .arg(name, QFileInfo(path).absolutePath()));
    if (!f.open(QIODevice::ReadOnly))
        throw RuntimeError(err::ReportFile,
                           QStringLiteral("Rapporten \"%1\" kan ikke læses: %2").arg(name, files::causeText(f)));
    return parseTemplate(QString::fromUtf8(f.readAll()), name);
}

} // namespace pv::report
