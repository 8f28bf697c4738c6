/*
 * Translates parsed expressions of the Jet dialect into SQL text for SQLite, and does the same for
 * field rules and default values. translate() walks the expression tree and returns an Out: the
 * SQL, its Jet type and whether it is a condition. Parents use those marks to choose collation,
 * date handling and result type. Names are looked up through a chain of scopes, and what stays
 * unresolved becomes a parameter. Rules and defaults then refuse any parameter, so their check has
 * to follow the translation. What plain SQL lacks is written as calls to jet_ functions, which the
 * connection must provide.
 */
#include "platform/dao/jet_translator.h"

#include <algorithm>
#include <cmath>

namespace pv::dao::jet {

namespace detail {

// The scope holds one source with one column, so the field is the one name that resolves. With
// field Antal and row NEW, Antal is written as NEW. followed by the quoted name, while a rule
// naming another field is refused.
QString Translator::rule(const QString& text, const QString& field, int daoType, const QString& row)
{
    const ExprP e = parseRule(text, field);
    Scope sc;
    Source src;
    src.sqlRef = row;
    src.columns.push_back({field, fold(field), field, daoType, {}});
    sc.sources.push_back(src);
    const Out o = translate(*e, sc);
    // Has to come after translate(): unresolved names are recorded as parameters during
    // translation, and the check reads that list.
    refuseNonConstant(*e, text);
    // Returned as a bare condition, without value(), unlike a default, which has to be a value.
    return o.sql;
}

// Translates against a scope without sources, so a field name cannot resolve and ends as a refused
// parameter.
QString Translator::defaultValue(const QString& text)
{
    QString body = text.trimmed();
    // A default may be written as a formula: "=0" and "0" give the same SQL. Trimming first lets "
    // =0" pass too, and one equals sign is removed, no more.
    if (body.startsWith(u'='))
        body.remove(0, 1);
    const ExprP e = parseExpression(body);
    Scope sc;
    const Out o = translate(*e, sc);
    refuseNonConstant(*e, text);
    return value(o);
}

// Throws error 3075 with the text as the user wrote it, including a leading equals sign, when the
// expression depends on anything beyond its own field and constants.
void Translator::refuseNonConstant(const Expr& e, const QString& text) const
{
    // These forms may resolve without leaving a parameter behind, so the parameter list alone
    // would not reveal them. The tree is searched for them instead.
    const auto reachesData = [](const Expr& x) {
        return isSubquery(x) || isAggregateCall(x) || (x.kind == Expr::Kind::Call && isDomainName(x.text.toLower()));
    };
    if (!parameters_.isEmpty() || anyPart(e, reachesData))
        throw Error(3075, QStringLiteral("Syntaksfejl i udtrykket '%1'.").arg(text));
}

// Expects a name already in lower case; the first-letter test spares most other names the row of
// comparisons.
bool Translator::isDomainName(const QString& lower)
{
    return lower.size() > 1 && lower.startsWith(u'd')
        && (lower == u"dcount" || lower == u"dsum" || lower == u"davg" || lower == u"dmin" || lower == u"dmax"
            || lower == u"dfirst" || lower == u"dlast" || lower == u"dlookup");
}

// Expects lower case. call() asks this before it looks in the function table, so a name listed
// here is treated as an aggregate even if the table had it too.
bool Translator::isAggregateName(const QString& lower)
{
    static const QStringList names = {
        QStringLiteral("count"), QStringLiteral("sum"), QStringLiteral("avg"), QStringLiteral("min"),
        QStringLiteral("max"), QStringLiteral("first"), QStringLiteral("last"), QStringLiteral("stdev"),
        QStringLiteral("stdevp"), QStringLiteral("var"), QStringLiteral("varp"),
    };
    return names.contains(lower);
}

bool Translator::isAggregateCall(const Expr& e)
{
    return e.kind == Expr::Kind::Call && isAggregateName(e.text.toLower());
}

bool Translator::isSubquery(const Expr& e)
{
    return e.kind == Expr::Kind::Subquery || e.kind == Expr::Kind::Exists || e.kind == Expr::Kind::InSelect;
}

// Writes a domain function in one of two ways. When the arguments are all text literals, the query
// is known now and becomes a subquery in parentheses. When one is computed, such as a criteria
// "ID=" & [ID], the text differs by row and jet_domain() gets it at run time.
Out Translator::domainCall(const Expr& e, Scope& sc)
{
    const QString f = e.text.toLower();
    if (e.args.size() < 2 || e.args.size() > 3)
        throw Error(3075, QStringLiteral("Forkert antal argumenter til funktionen '%1'.").arg(e.text));
    // Any argument that is not a text literal, even a literal Null as criteria, sends the whole
    // call down the per-row path.
    const bool constant = std::all_of(e.args.begin(), e.args.end(),
                                      [](const ExprP& a) { return a->kind == Expr::Kind::Text; });
    if (constant) {
        // Known when the statement is written: a subquery of its own, computed once.
        const Query q = domainQuery(f, e.args[0]->text, e.args[1]->text,
                                    e.args.size() > 2 ? e.args[2]->text : QString());
        Out o;
        o.sql = u'(' + q.sql + u')';
        o.type = q.columns.empty() ? TypeUnknown : q.columns.front().type;
        if (f == u"dcount")
            o.type = TypeLong;
        return o;
    }
    // A criteria built per row: translated and run by the connection's domain function.
    QStringList args{quoteText(f)};
    for (const ExprP& a : e.args)
        args << value(translate(*a, sc));
    // The list starts with the function name, so a call with two arguments has three entries here.
    // NULL fills the place of the criteria, and jet_domain() receives four arguments in both
    // cases.
    if (args.size() == 3)
        args << QStringLiteral("NULL");
    Out o;
    o.sql = QStringLiteral("jet_domain(") + args.join(QStringLiteral(", ")) + u')';
    // The expression inside the text is not examined here, so its type is known for a count alone.
    o.type = f == u"dcount" ? TypeLong : TypeUnknown;
    return o;
}

// A date is a plain number in the SQL, so a function that writes text could not tell it from any
// other number. The jet_asdate() wrapper carries that knowledge along.
QString Translator::argument(const Out& o)
{
    return o.type == TypeDate ? QStringLiteral("jet_asdate(") + o.sql + u')' : value(o);
}

// Text gets the collation explicitly, so that sorting follows the same order as the comparisons
// written below.
QString Translator::orderTerm(const Expr& e, Scope& sc)
{
    const Out o = translate(e, sc);
    return value(o) + (numeric(o.type) ? QString() : kCollate);
}

// Searches one scope and leaves parents to column(). Both results are null when nothing is found,
// but a known qualifier without that field gives a source and a null column.
void Translator::findColumn(const Expr& e, Scope& sc, const Source** src, const Column** col)
{
    *src = nullptr;
    *col = nullptr;
    if (!e.qualifier.isEmpty()) {
        const Source* s = sc.findSource(fold(e.qualifier));
        if (s) {
            *src = s;
            *col = s->find(fold(e.text));
        }
        return;
    }
    const QString f = fold(e.text);
    for (const Source& s : sc.sources) {
        if (const Column* c = s.find(f)) {
            // An unqualified name found in two sources is ambiguous and throws 3079, rather than
            // taking whichever source comes first.
            if (*col)
                throw Error(3079, QStringLiteral("Det angivne felt '%1' kan henvise til mere end én tabel, der er "
                                                 "anført i FROM-delsætningen i SQL-sætningen.").arg(e.text));
            *src = &s;
            *col = c;
        }
    }
}

// A column with an expression of its own is written as that expression; otherwise it is the
// source's reference, a dot and the quoted name.
QString Translator::columnSql(const Source& s, const Column& c)
{
    return c.expr.isEmpty() ? s.sqlRef + u'.' + quoteId(c.sqlName) : c.expr;
}

// Besides SQL and type this keeps the column's name and source. Code that builds on the column,
// such as aliasOut(), clears the name because the result is no longer a plain field.
Out Translator::columnOut(const Source& s, const Column& c)
{
    Out o;
    o.sql = columnSql(s, c);
    o.type = c.type;
    o.column = c.name;
    o.source = s.ref;
    return o;
}

// Replaces an alias by the expression it stands for, translated anew in parentheses so that
// operators around it bind correctly. The aliases list runs parallel to items and holds folded
// names. Returns false, with out untouched, when no alias fits.
bool Translator::aliasOut(const Expr& e, Scope& sc, Out* out)
{
    if (!sc.items || !e.qualifier.isEmpty())
        return false;
    const QString f = fold(e.text);
    const auto& items = *sc.items;
    for (int i = 0; i < int(items.size()); ++i) {
        if (items[i].alias.isEmpty() || sc.aliases[i] != f)
            continue;
        // An item does not see its own alias: in SELECT Pris*2 AS Pris the inner Pris goes on to
        // the field. This test must stand before the circular check.
        if (i == sc.currentItem)
            continue;
        // The inlining list holds the aliases being expanded. In SELECT B+1 AS A, A+1 AS B, item A
        // expands B, B expands A, and the second arrival at B throws 3103 instead of recursing
        // without end.
        if (std::find(sc.inlining.begin(), sc.inlining.end(), i) != sc.inlining.end())
            throw Error(3103, QStringLiteral("Cirkulær reference forårsaget af aliasset '%1' i forespørgslens "
                                             "SELECT-liste.").arg(items[i].alias));
        sc.inlining.push_back(i);
        const int saved = sc.currentItem;
        // While the alias is expanded its item is the current one, so a field with the alias's own
        // name still resolves. The old index is put back for the rest of the outer expression.
        sc.currentItem = i;
        Out o = translate(*items[i].expr, sc);
        sc.currentItem = saved;
        sc.inlining.pop_back();
        o.sql = u'(' + o.sql + u')';
        o.column.clear();
        *out = o;
        return true;
    }
    return false;
}

// Resolves a name from the innermost scope outwards. A qualified name looks for its source first,
// then for a column whose whole name contains the dot. An unqualified one looks at fields and
// aliases. What is found nowhere becomes a parameter, not an error.
Out Translator::column(const Expr& e, Scope& sc)
{
    Out o;
    if (!e.qualifier.isEmpty()) {
        const QString q = fold(e.qualifier);
        for (Scope* s = &sc; s; s = s->parent) {
            if (const Source* src = s->findSource(q)) {
                if (const Column* c = src->find(fold(e.text)))
                    return columnOut(*src, *c);
                // The nearest source of that name decides. If it lacks the field, outer scopes are
                // not tried, and the name becomes a parameter.
                o.sql = parameter(e.qualifier + u'.' + e.text);
                return o;
            }
        }
        // "Slag.Navn" may be the name of a column of a saved query (two columns of one name).
        const QString whole = fold(e.qualifier + u'.' + e.text);
        for (Scope* s = &sc; s; s = s->parent)
            for (const Source& src : s->sources)
                if (const Column* c = src.find(whole))
                    return columnOut(src, *c);
        o.sql = parameter(e.qualifier + u'.' + e.text);
        return o;
    }
    // In the select list an alias of another column comes before a field of that name.
    if ((sc.inItems || !sc.inlining.empty()) && aliasOut(e, sc, &o))
        return o;
    for (Scope* s = &sc; s; s = s->parent) {
        const Source* src = nullptr;
        const Column* col = nullptr;
        findColumn(e, *s, &src, &col);
        if (col)
            return columnOut(*src, *col);
        // Outside the select list the order is turned round: a field of this scope comes before an
        // alias, and the alias before fields of the outer queries.
        if (s == &sc && aliasOut(e, sc, &o))
            return o;
    }
    o.sql = parameter(e.text);
    return o;
}

// Translates one node and, through recursion, its parts. A result with truth set is a condition:
// its sql can stand directly after WHEN, NOT or AND, while use as a value goes through value().
// Subqueries get the current scope as parent, which lets them refer to outer fields.
Out Translator::translate(const Expr& e, Scope& sc)
{
    Out o;
    switch (e.kind) {
    case Expr::Kind::Null:
        o.sql = QStringLiteral("NULL");
        return o;
    case Expr::Kind::Number:
        o.sql = e.text;
        // A whole number is Long up to 2147483647; 2147483648 is typed Double although its digits
        // are written unchanged. A point or an exponent also makes it Double.
        o.type = (e.text.contains(u'.') || e.text.contains(u'e', Qt::CaseInsensitive) || std::abs(e.number) > 2147483647.0)
               ? TypeDouble : TypeLong;
        if (e.text.startsWith(u'.'))
            o.sql = u'0' + o.sql;
        return o;
    case Expr::Kind::Text:
        o.sql = quoteText(e.text);
        o.type = TypeText;
        return o;
    case Expr::Kind::Date:
        // Seventeen digits preserve a double exactly. A whole day such as 45000 is written
        // 45000.0, so that SQLite takes it as a real number, not an integer.
        o.sql = QString::number(e.number, 'g', 17);
        if (!o.sql.contains(u'.') && !o.sql.contains(u'e'))
            o.sql += QStringLiteral(".0");
        o.type = TypeDate;
        return o;
    case Expr::Kind::Bool:
        o.sql = e.number ? QStringLiteral("-1") : QStringLiteral("0");
        o.type = TypeInteger; // Jet types a truth value in an expression as a number
        return o;
    case Expr::Kind::Column:
        return column(e, sc);
    case Expr::Kind::Star:
        // The star in count(*) is marked on the call itself and handled in aggregate(), so a star
        // arriving here stands where no value can be.
        throw unsupported(QStringLiteral("*"));
    case Expr::Kind::Param:
        o.sql = positionalParameter();
        return o;
    case Expr::Kind::Unary: {
        const Out a = translate(*e.args[0], sc);
        if (e.text == u"not") {
            o.sql = QStringLiteral("(NOT ") + a.sql + u')';
            o.truth = true;
            o.type = TypeInteger;
        } else if (e.text == u"-") {
            o.sql = QStringLiteral("(-") + value(a) + u')';
            o.type = a.truth ? TypeInteger : a.type;
        } else {
            // Unary plus changes nothing but the column name, which is cleared because the result
            // counts as an expression.
            o = a;
            o.column.clear();
        }
        return o;
    }
    case Expr::Kind::Binary:
        return binary(e, sc);
    case Expr::Kind::Call:
        return call(e, sc);
    case Expr::Kind::Between: {
        const Out v = translate(*e.args[0], sc), lo = translate(*e.args[1], sc), hi = translate(*e.args[2], sc);
        // One bound that is not numeric is enough to compare as text, provided the tested value is
        // not numeric either. The collation is put on the tested value, the left operand, so it
        // governs both bounds.
        const bool coll = !numeric(v.type) && !(numeric(lo.type) && numeric(hi.type));
        o.sql = u'(' + value(v) + (coll ? kCollate : QString()) + (e.negated ? QStringLiteral(" NOT") : QString())
              + QStringLiteral(" BETWEEN ") + value(lo) + QStringLiteral(" AND ") + value(hi) + u')';
        o.truth = true;
        o.type = TypeInteger;
        return o;
    }
    case Expr::Kind::InList: {
        const Out v = translate(*e.args[0], sc);
        QStringList items;
        bool allNumeric = true;
        for (size_t i = 1; i < e.args.size(); ++i) {
            const Out it = translate(*e.args[i], sc);
            allNumeric = allNumeric && numeric(it.type);
            items << value(it);
        }
        // SQLite takes the collation of IN from its left operand, so it is written there and not
        // on the list items. A single item that is not numeric turns it on for a non-numeric
        // value.
        const bool coll = !numeric(v.type) && !allNumeric;
        o.sql = u'(' + value(v) + (coll ? kCollate : QString()) + (e.negated ? QStringLiteral(" NOT IN (") : QStringLiteral(" IN ("))
              + items.join(QStringLiteral(", ")) + QStringLiteral("))");
        o.truth = true;
        o.type = TypeInteger;
        return o;
    }
    case Expr::Kind::InSelect: {
        const Out v = translate(*e.args[0], sc);
        const Query q = select(*e.select, &sc);
        // The number of columns is known only once the inner query is translated, so the check
        // comes after select().
        if (q.columns.size() != 1)
            throw Error(3306, QStringLiteral("Du har skrevet en underforespørgsel, der kan returnere mere end ét "
                                             "felt. Brug EXISTS i hovedforespørgslens FROM-delsætning."));
        const bool coll = !numeric(v.type) && !numeric(q.columns.front().type);
        o.sql = u'(' + value(v) + (coll ? kCollate : QString()) + (e.negated ? QStringLiteral(" NOT IN (") : QStringLiteral(" IN ("))
              + q.sql + QStringLiteral("))");
        o.truth = true;
        o.type = TypeInteger;
        return o;
    }
    case Expr::Kind::IsNull: {
        const Out v = translate(*e.args[0], sc);
        o.sql = u'(' + value(v) + (e.negated ? QStringLiteral(" IS NOT NULL)") : QStringLiteral(" IS NULL)"));
        o.truth = true;
        o.type = TypeInteger;
        return o;
    }
    case Expr::Kind::Like: {
        const Out v = translate(*e.args[0], sc), p = translate(*e.args[1], sc);
        // The tested value goes through argument(), so a date is matched as a date's text and not
        // as its number.
        o.sql = QStringLiteral("jet_like(") + argument(v) + QStringLiteral(", ") + value(p) + u')';
        if (e.negated)
            o.sql = QStringLiteral("(NOT ") + o.sql + u')';
        o.truth = true;
        o.type = TypeInteger;
        return o;
    }
    case Expr::Kind::Exists: {
        const Query q = select(*e.select, &sc);
        o.sql = QStringLiteral("(EXISTS (") + q.sql + QStringLiteral("))");
        o.truth = true;
        o.type = TypeInteger;
        return o;
    }
    case Expr::Kind::Subquery: {
        const Query q = select(*e.select, &sc);
        if (q.columns.size() != 1)
            throw Error(3306, QStringLiteral("Du har skrevet en underforespørgsel, der kan returnere mere end ét "
                                             "felt. Brug EXISTS i hovedforespørgslens FROM-delsætning."));
        o.sql = u'(' + q.sql + u')';
        o.type = q.columns.front().type;
        return o;
    }
    }
    throw unsupported(e.text);
}

// Collects the operands from left to right, through nested pairs on both sides: a & b & c gives
// three parts and one jet_concat() call instead of two nested ones.
void Translator::flattenConcat(const Expr& e, std::vector<const Expr*>& parts)
{
    if (e.kind == Expr::Kind::Binary && e.text == u"&") {
        flattenConcat(*e.args[0], parts);
        flattenConcat(*e.args[1], parts);
    } else {
        parts.push_back(&e);
    }
}

// Writes an operator by its operands' types, since the same sign can mean different things: + adds
// numbers but joins texts. Operator words are expected in lower case.
Out Translator::binary(const Expr& e, Scope& sc)
{
    Out o;
    const QString& op = e.text;
    if (op == u"&") {
        std::vector<const Expr*> parts;
        flattenConcat(e, parts);
        QStringList args;
        for (const Expr* p : parts)
            args << argument(translate(*p, sc));
        o.sql = QStringLiteral("jet_concat(") + args.join(QStringLiteral(", ")) + u')';
        o.type = TypeText;
        return o;
    }
    const Out a = translate(*e.args[0], sc);
    const Out b = translate(*e.args[1], sc);
    if (op == u"and" || op == u"or") {
        // Both sides are used as conditions, so their raw sql is joined without value().
        o.sql = u'(' + a.sql + (op == u"and" ? QStringLiteral(" AND ") : QStringLiteral(" OR ")) + b.sql + u')';
        o.truth = true;
        o.type = TypeInteger;
        return o;
    }
    if (op == u"xor") {
        // Each side is reduced to 1 or 0 before comparing, so 5 and 3 both count as true and give
        // false. A Null side matches neither WHEN, stays NULL and makes the result NULL. The
        // two-argument arg() fills both places in one pass, so a %2 inside the left text is left
        // alone.
        o.sql = QStringLiteral("((CASE WHEN %1 THEN 1 WHEN NOT %1 THEN 0 END) <> (CASE WHEN %2 THEN 1 WHEN NOT %2 THEN 0 END))")
                    .arg(a.sql, b.sql);
        o.truth = true;
        o.type = TypeInteger;
        return o;
    }
    if (op == u"eqv" || op == u"imp")
        throw unsupported(op.toUpper());
    if (op == u"=" || op == u"<>" || op == u"<" || op == u">" || op == u"<=" || op == u">=") {
        // Collation is added when neither side is numeric; a comparison with a number on one side
        // is left to SQLite's own rules.
        const bool coll = !numeric(a.type) && !numeric(b.type);
        o.sql = u'(' + value(a) + u' ' + op + u' ' + value(b) + (coll ? kCollate : QString()) + u')';
        o.truth = true;
        o.type = TypeInteger;
        return o;
    }
    const QString va = value(a), vb = value(b);
    const int ta = a.truth ? TypeInteger : a.type, tb = b.truth ? TypeInteger : b.type;
    // The order of the tests matters: a date on either side wins, so date plus 1 is a date. Then
    // two whole numbers give Long, two Currency values Currency, and other numeric pairs Double.
    auto numericResult = [&]() {
        if (kindOf(ta) == Kind::Date || kindOf(tb) == Kind::Date)
            return TypeDate;
        if (integral(ta) && integral(tb))
            return TypeLong;
        if (ta == TypeCurrency && tb == TypeCurrency)
            return TypeCurrency;
        return (numeric(ta) && numeric(tb)) ? TypeDouble : TypeUnknown;
    };
    if (op == u"+") {
        if (numeric(ta) && numeric(tb)) {
            o.sql = u'(' + va + QStringLiteral(" + ") + vb + u')';
            o.type = numericResult();
        } else if (kindOf(ta) == Kind::Text && kindOf(tb) == Kind::Text) {
            // With || a Null on either side makes the whole result NULL, unlike & which goes
            // through jet_concat().
            o.sql = u'(' + va + QStringLiteral(" || ") + vb + u')';
            o.type = TypeText;
        } else {
            // The types do not settle whether to add or join, so jet_add() receives both values at
            // run time and the result type is left at its default.
            o.sql = QStringLiteral("jet_add(") + argument(a) + QStringLiteral(", ") + argument(b) + u')';
        }
        return o;
    }
    if (op == u"-" || op == u"*") {
        o.sql = u'(' + va + u' ' + op + u' ' + vb + u')';
        o.type = numericResult();
        // The difference of two dates is a number of days, while a date less a number remains a
        // date.
        if (op == u"-" && kindOf(ta) == Kind::Date && kindOf(tb) == Kind::Date)
            o.type = TypeDouble;
        if (op == u"*" && o.type == TypeDate)
            o.type = TypeDouble;
        return o;
    }
    if (op == u"/") {
        // Always a floating-point division: 300 * 1 / 7 is 42.857..., never 42.
        o.sql = QStringLiteral("(CAST(") + va + QStringLiteral(" AS REAL) / ") + vb + u')';
        o.type = TypeDouble;
        return o;
    }
    const QString fn = op == u"\\" ? QStringLiteral("jet_intdiv") : op == u"mod" ? QStringLiteral("jet_mod")
                     : op == u"^" ? QStringLiteral("jet_pow") : QString();
    if (fn.isEmpty())
        throw unsupported(op);
    o.sql = fn + u'(' + va + QStringLiteral(", ") + vb + u')';
    o.type = op == u"^" ? TypeDouble : TypeLong;
    return o;
}

// Writes an aggregate and, in a crosstab, limits it to the rows of one column heading with a
// FILTER clause. A non-empty aggregateFilter in the scope holds that heading.
Out Translator::aggregate(const Expr& e, Scope& sc, const QString& lower)
{
    Out o;
    QString filter;
    if (!sc.aggregateFilter.isEmpty())
        filter = QStringLiteral(" FILTER (WHERE ") + pivotCondition(sc) + u')';
    if (e.star) {
        if (lower != u"count")
            throw syntaxError(e.text + QStringLiteral("(*)"), e.pos);
        o.sql = QStringLiteral("count(*)") + filter;
        o.type = TypeLong;
        return o;
    }
    if (e.args.size() != 1)
        throw Error(3075, QStringLiteral("Forkert antal argumenter til funktionen '%1'.").arg(e.text));
    // The argument of an aggregate is evaluated per row, outside any crosstab filter.
    const QString savedFilter = sc.aggregateFilter;
    sc.aggregateFilter.clear();
    const Out a = translate(*e.args[0], sc);
    sc.aggregateFilter = savedFilter;
    const QString v = value(a);
    const int t = a.truth ? TypeInteger : a.type;
    if (lower == u"count") {
        o.sql = QStringLiteral("count(") + v + u')';
        o.type = TypeLong;
    } else if (lower == u"sum") {
        o.sql = QStringLiteral("sum(") + v + u')';
        // The sum of whole numbers is typed Long and that of Currency stays Currency; other
        // numeric types become Double.
        o.type = integral(t) ? TypeLong : (t == TypeCurrency ? TypeCurrency : (numeric(t) ? TypeDouble : TypeUnknown));
    } else if (lower == u"avg") {
        o.sql = QStringLiteral("avg(") + v + u')';
        o.type = t == TypeCurrency ? TypeCurrency : TypeDouble;
    } else if (lower == u"min" || lower == u"max") {
        // Without the collation the smallest and largest text would be chosen by another order
        // than orderTerm() sorts by.
        o.sql = lower + u'(' + v + (numeric(t) ? QString() : kCollate) + u')';
        o.type = t;
    } else if (lower == u"first" || lower == u"last") {
        o.sql = QStringLiteral("jet_") + lower + u'(' + v + u')';
        o.type = t;
    } else {
        o.sql = QStringLiteral("jet_") + lower + u'(' + v + u')';
        o.type = TypeDouble;
    }
    // SQLite expects FILTER after the closing parenthesis of the call, so it is appended last, for
    // whichever function was written above.
    o.sql += filter;
    return o;
}

QString Translator::pivotCondition(Scope& sc)
{
    // The cell condition: the text of the pivot value equals the column heading; a Null
    // pivot value has the heading "<>".
    const QString heading = sc.aggregateFilter;
    const QString saved = sc.aggregateFilter;
    // The filter must be empty while the pivot expression is translated. An aggregate inside that
    // expression would otherwise ask for this condition again, without end.
    sc.aggregateFilter.clear();
    const Out p = translate(*pivotExpr_, sc);
    sc.aggregateFilter = saved;
    if (heading == u"<>")
        return u'(' + value(p) + QStringLiteral(" IS NULL)");
    return QStringLiteral("jet_heading(") + argument(p) + QStringLiteral(") = ") + quoteText(heading) + kCollate;
}

// Tries aggregates first, then domain functions, then the three forms written as plain SQL, and
// last the function table. A name found in none of them throws 3085.
Out Translator::call(const Expr& e, Scope& sc)
{
    const QString lower = e.text.toLower();
    Out o;
    if (isAggregateName(lower))
        return aggregate(e, sc, lower);
    if (isDomainName(lower))
        return domainCall(e, sc);
    // Both limits are included, so argc(1, 2) accepts one or two arguments.
    auto argc = [&](int lo, int hi) {
        if (int(e.args.size()) < lo || int(e.args.size()) > hi)
            throw Error(3075, QStringLiteral("Forkert antal argumenter til funktionen '%1'.").arg(e.text));
    };
    if (lower == u"iif") {
        argc(3, 3);
        const Out c = translate(*e.args[0], sc), a = translate(*e.args[1], sc), b = translate(*e.args[2], sc);
        // A Null condition takes the ELSE branch, as CASE does with any condition that is not
        // true.
        o.sql = QStringLiteral("(CASE WHEN ") + c.sql + QStringLiteral(" THEN ") + value(a) + QStringLiteral(" ELSE ")
              + value(b) + QStringLiteral(" END)");
        const int ta = a.truth ? TypeInteger : a.type, tb = b.truth ? TypeInteger : b.type;
        // A literal Null has no type to contribute, so the other branch decides. Two different
        // types of one numeric kind, such as Long and Double, give Double; a mix of kinds is left
        // unknown.
        const bool aNull = e.args[1]->kind == Expr::Kind::Null, bNull = e.args[2]->kind == Expr::Kind::Null;
        o.type = aNull ? tb : bNull ? ta : ta == tb ? ta
               : (numeric(ta) && numeric(tb) && kindOf(ta) == kindOf(tb)) ? TypeDouble : TypeUnknown;
        return o;
    }
    if (lower == u"isnull") {
        argc(1, 1);
        o.sql = u'(' + value(translate(*e.args[0], sc)) + QStringLiteral(" IS NULL)");
        o.truth = true;
        o.type = TypeInteger;
        return o;
    }
    if (lower == u"nz") {
        argc(1, 2);
        const Out a = translate(*e.args[0], sc);
        // Without a value for Null: 0 beside a number, "" otherwise (Jet's Empty in that place).
        const Out b = e.args.size() > 1 ? translate(*e.args[1], sc)
                    : numeric(a.type) ? Out{QStringLiteral("0"), false, a.type, {}, {}}
                                      : Out{QStringLiteral("''"), false, TypeText, {}, {}};
        o.sql = QStringLiteral("coalesce(") + value(a) + QStringLiteral(", ") + value(b) + u')';
        // The types must match exactly. Nz of a Long field with 0 is Long, but with a Double field
        // the literal 0 is a Long and the result is unknown. Leaving the second argument out keeps
        // the numeric field's type.
        o.type = a.type == b.type ? a.type : TypeUnknown;
        return o;
    }
    const ValueFunction* f = findValueFunction(lower);
    if (!f)
        throw Error(3085, QStringLiteral("Udefineret funktion '%1' i udtrykket.").arg(e.text));
    argc(f->minArgs, f->maxArgs);
    QStringList args;
    int firstType = TypeUnknown;
    for (size_t i = 0; i < e.args.size(); ++i) {
        const Out a = translate(*e.args[i], sc);
        // With a picture Format reads a number as a date, and the date functions do too;
        // only the functions that write a value as text need to know it is a date.
        const bool asText = (lower == u"format" && e.args.size() == 1) || lower == u"cstr";
        const QString v = asText ? argument(a) : value(a);
        if (i == 0)
            firstType = a.truth ? TypeInteger : a.type;
        args << v;
    }
    // The SQL name is made from the Jet name, so adding a function to the table also requires a
    // jet_ function of that name on the connection.
    o.sql = QStringLiteral("jet_") + lower + u'(' + args.join(QStringLiteral(", ")) + u')';
    // Functions without a fixed result type follow their first argument: Abs of a Long is Long. A
    // text there gives Double, since the result is a number.
    o.type = f->resultType != TypeUnknown ? f->resultType : (kindOf(firstType) == Kind::Text ? TypeDouble : firstType);
    return o;
}

} // namespace detail

// Takes the name in lower case and returns null for an unknown one. The pointer leads into a
// static table, so the caller neither frees it nor has to copy the entry.
const ValueFunction* findValueFunction(const QString& lowerName)
{
    // An entry gives the name, the fewest and most arguments, and the result type. TypeUnknown
    // there means that call() takes the type from the first argument.
    static const ValueFunction functions[] = {
        {"format", 1, 4, TypeText}, {"val", 1, 1, TypeDouble}, {"cdbl", 1, 1, TypeDouble},
        {"cint", 1, 1, TypeInteger}, {"clng", 1, 1, TypeLong}, {"cstr", 1, 1, TypeText},
        {"cbool", 1, 1, TypeBoolean}, {"cbyte", 1, 1, TypeByte}, {"ccur", 1, 1, TypeCurrency},
        {"csng", 1, 1, TypeDouble}, {"cdate", 1, 1, TypeDate}, {"cvdate", 1, 1, TypeDate},
        {"left", 2, 2, TypeText}, {"right", 2, 2, TypeText}, {"mid", 2, 3, TypeText},
        {"instr", 2, 4, TypeLong}, {"len", 1, 1, TypeLong}, {"trim", 1, 1, TypeText},
        {"ltrim", 1, 1, TypeText}, {"rtrim", 1, 1, TypeText}, {"ucase", 1, 1, TypeText},
        {"lcase", 1, 1, TypeText}, {"space", 1, 1, TypeText}, {"chr", 1, 1, TypeText},
        {"asc", 1, 1, TypeInteger}, {"str", 1, 1, TypeText}, {"year", 1, 1, TypeInteger},
        {"month", 1, 1, TypeInteger}, {"day", 1, 1, TypeInteger}, {"hour", 1, 1, TypeInteger},
        {"minute", 1, 1, TypeInteger}, {"second", 1, 1, TypeInteger}, {"weekday", 1, 2, TypeInteger},
        {"dateserial", 3, 3, TypeDate}, {"timeserial", 3, 3, TypeDate}, {"dateadd", 3, 3, TypeDate},
        {"datediff", 3, 5, TypeLong}, {"datepart", 2, 4, TypeInteger}, {"datevalue", 1, 1, TypeDate},
        {"timevalue", 1, 1, TypeDate}, {"date", 0, 0, TypeDate}, {"now", 0, 0, TypeDate},
        {"time", 0, 0, TypeDate}, {"int", 1, 1, TypeUnknown}, {"fix", 1, 1, TypeUnknown},
        {"round", 1, 2, TypeUnknown}, {"abs", 1, 1, TypeUnknown}, {"sgn", 1, 1, TypeInteger},
        {"sqr", 1, 1, TypeDouble}, {"isnumeric", 1, 1, TypeBoolean}, {"isdate", 1, 1, TypeBoolean},
        {"replace", 3, 5, TypeText}, {"strcomp", 2, 3, TypeInteger},
    };
    for (const ValueFunction& f : functions)
        if (lowerName == QLatin1String(f.name))
            return &f;
    return nullptr;
}

// Uses a Translator of its own for the call, so parameters from an earlier translation cannot make
// this rule fail. Throws on a rule that cannot be translated.
QString translateRule(const QString& rule, const QString& field, int daoType, const QString& row, const Catalog& catalog)
{
    return detail::Translator(catalog).rule(rule, field, daoType, row);
}

// Like translateRule(), starts with a fresh Translator, but knows no field or row: a default is
// worked out before any field can be referred to.
QString translateDefault(const QString& expression, const Catalog& catalog)
{
    return detail::Translator(catalog).defaultValue(expression);
}

} // namespace pv::dao::jet
