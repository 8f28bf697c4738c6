/*
 * Turns Jet SQL into SQLite text by parsing it and writing new text from the syntax tree. Within
 * one select the FROM clause is registered first, because names, star items and types are then
 * looked up in its Scope, and parent links let a subquery reach the enclosing select. Expressions
 * come back as an Out with SQL, a type and a truth flag; these decide collation, the sign of truth
 * values and which jet_ function is called. One Translator serves one translation and gathers its
 * parameters across nested queries. Saved queries are expanded on the way, either merged into
 * their reader or wrapped as subqueries.
 */
#include "platform/dao/jet_translate.h"

#include "platform/dao/jet_errors.h"
#include "platform/dao/jet_syntax.h"
#include "platform/dao/sql_quoting.h"

#include <QHash>

#include <algorithm>
#include <cmath>

namespace pv::dao::jet {

namespace {

// Table, field, alias and parameter names are compared in this form, while the spelling to show or
// quote is kept beside it. Function names go through toLower instead, to be matched with
// lower-case literals.
QString fold(const QString& name)
{
    return name.toCaseFolded();
}

// Starts with a space so that it can be appended straight to an operand. SQLite refuses a
// statement naming a collation that the connection has not registered, so JETTEXT must exist
// before any of this SQL is prepared.
const QString kCollate = QStringLiteral(" COLLATE JETTEXT");

// Coarse class of a DAO type. Unknown is no error: parameters and mixed expressions have it. It
// counts as not numeric, so such operands get the text collation, which SQLite applies only when
// both compared values turn out to be text.
enum class Kind { Unknown, Number, Text, Date, Bool };

Kind kindOf(int daoType)
{
    switch (daoType) {
    case TypeBoolean: return Kind::Bool;
    case TypeByte: case TypeInteger: case TypeLong: case TypeCurrency: case TypeSingle: case TypeDouble:
        return Kind::Number;
    case TypeDate: return Kind::Date;
    case TypeText: case TypeMemo: return Kind::Text;
    default: return Kind::Unknown;
    }
}

// Dates and truth values count as numbers, since they are written as a serial number and as -1 or
// 0. False means text or not known, which is why callers negate it to decide on a collation.
bool numeric(int daoType)
{
    const Kind k = kindOf(daoType);
    return k == Kind::Number || k == Kind::Date || k == Kind::Bool;
}

// Narrower than kindOf: Currency is a Number there but not integral here, so a sum of Currency
// keeps its type while a sum of Byte becomes Long.
bool integral(int daoType)
{
    return daoType == TypeBoolean || daoType == TypeByte || daoType == TypeInteger || daoType == TypeLong;
}

// A translated expression.
struct Out {
    // Used raw where SQLite wants a condition (WHERE, ON, CASE WHEN). Where a value is shown,
    // compared or stored it must go through value() first, or a true result appears as 1 instead
    // of -1.
    QString sql;
    bool truth = false; // an SQLite truth value (1/0), to be shown as -1/0 where a value is wanted
    int type = TypeUnknown;
    QString column;     // set when the expression is a plain column: its name
    QString source;     // ... and the name of its source
};

struct Column {
    QString name;   // the name Jet shows
    QString folded;
    QString sqlName; // its name in SQLite (stored field, or the result name of a subquery)
    int type = TypeUnknown;
    // When set, it wins over sqlName in columnSql(); unmerge() empties it when the saved query
    // stays a subquery.
    QString expr;   // a merged saved query's column: its expression over the query's own tables
};

// A stored table the rows of a select come from, and how the statement names it.
struct BaseTable {
    QString table;  // stored name
    QString ref;    // the name the statement uses for it
    QString sqlRef; // ... as SQLite names it
    bool rowIds = true;
};

// One named entry of a FROM clause. sql is what stands in the clause and sqlRef is what prefixes
// the columns; for a table without an alias both are the same quoted name.
struct Source {
    QString table;  // a base table's stored name
    bool rowIds = true; // its row ids can be read in the statement
    QString ref;    // the name the statement uses for it (alias or table name)
    QString folded;
    QString sqlRef; // how SQLite names it
    QString sql;    // the FROM element ("T" AS "a", (SELECT ...) AS "q")
    bool baseTable = false;
    // A saved query that only picks rows and columns of its tables can be merged into the
    // statement that reads it, so that statement stays a plain select over those tables (and a
    // dynaset over it stays updatable).
    bool mergeable = false;
    // These texts name the saved query's own tables, so they hold only in a statement that has
    // mergeFrom as its FROM clause.
    QString mergeFrom, mergeWhere, mergeOrder;
    std::vector<BaseTable> mergeBases;
    std::vector<Column> columns;

    // Returns the first match, as a pointer into columns; it is good only while the vectors it
    // lives in do not change.
    const Column* find(const QString& foldedName) const
    {
        for (const Column& c : columns)
            if (c.folded == foldedName)
                return &c;
        return nullptr;
    }
};

// What names mean inside one select. parent points to a Scope on a caller's stack, so a Scope must
// not outlive the call that made it. Lookups hand out pointers into sources, which is why all
// sources are registered before any expression is translated.
struct Scope {
    Scope* parent = nullptr;
    std::vector<Source> sources;
    // Null in statements without a select list, such as UPDATE and DELETE; aliasOut() then finds
    // nothing.
    const std::vector<SelectItem>* items = nullptr; // for aliases used elsewhere in the statement
    QStringList aliases;                            // their aliases, case-folded
    bool inItems = false;
    // The item being translated, or -1 outside the list. It is skipped in alias lookup, so in
    // "SELECT Trim(Navn) AS Navn" the inner Navn reaches the field and not the item itself.
    int currentItem = -1;
    // Stack of the items whose aliases are being expanded. Meeting an index that is already here
    // means a circle such as "b+1 AS a, a+1 AS b".
    std::vector<int> inlining;
    QString aggregateFilter; // crosstab cell condition for the aggregates of the value

    const Source* findSource(const QString& foldedRef) const
    {
        for (const Source& s : sources)
            if (s.folded == foldedRef)
                return &s;
        return nullptr;
    }
};

struct Query {
    QString sql;
    std::vector<Column> columns;
    // Set when the query only picks rows and columns: its parts, for merging into a reader.
    bool mergeable = false;
    // from and where are filled in only when mergeable is set; order is also kept without it.
    QString from, where, order;
    std::vector<BaseTable> bases; // the tables of its FROM, merged queries' included
    // Rows that can be changed: the same select with the row id of each base table that appears
    // once put first, and those tables.
    bool updatable = false;
    // Empty when no table qualifies. Column jet_keyN, counted from 0, holds the row id of
    // keyed[N], so the two orders must stay in step.
    QString keyedSql;
    std::vector<BaseTable> keyed;
};

struct Pivot {
    ExprP value;
    QStringList headings; // also what the text of the pivot value is compared with
};

// The methods call each other in circles: select() reaches translate(), which reaches select()
// again for a subquery, and addSource() goes through savedQuery() back to query(). They all write
// to the same parameters_, so a name met deep inside a saved query shares its number with the same
// name outside.
class Translator {
public:
    explicit Translator(const Catalog& catalog) : catalog_(catalog) {}

    TranslatedStatement statement(const QString& jetSql)
    {
        const Statement st = parseStatement(jetSql);
        // Declared names are registered before the body is translated, so they take the first
        // numbers: "PARAMETERS [B], [A]" makes B ?1 and A ?2 even if the body names A first.
        for (const QString& p : st.declaredParameters)
            parameter(p);
        TranslatedStatement t;
        switch (st.kind) {
        case Statement::Kind::Select:
        case Statement::Kind::Transform: {
            const Query q = query(st, nullptr);
            // INTO does not appear in the SQL, which stays a plain select. Only the kind and
            // intoTable tell the caller to store the rows.
            t.kind = st.select->into.isEmpty() ? TranslatedStatement::Kind::Select : TranslatedStatement::Kind::SelectInto;
            describe(q, t);
            t.keyedSql = q.keyedSql;
            for (const BaseTable& b : q.keyed)
                t.keyedTables.push_back({b.table, b.ref});
            if (!st.select->into.isEmpty()) {
                // An existing table is given in its stored spelling; an unknown name is kept as
                // written.
                const QString stored = catalog_.tableName(st.select->into);
                t.intoTable = stored.isEmpty() ? st.select->into : stored;
            }
            break;
        }
        case Statement::Kind::Insert:
            t.kind = TranslatedStatement::Kind::Insert;
            t.sql = insert(st);
            break;
        case Statement::Kind::Update:
            t.kind = TranslatedStatement::Kind::Update;
            t.sql = update(st);
            break;
        case Statement::Kind::Delete:
            t.kind = TranslatedStatement::Kind::Delete;
            t.sql = remove(st);
            break;
        }
        // Read last, because names join the list and cacheable_ may turn false while the body is
        // being translated.
        t.parameterNames = parameters_;
        t.cacheable = cacheable_;
        return t;
    }

    // Takes Jet texts and not SQLite ones. A name in the expression or criteria that is not a
    // field of the domain becomes a parameter and is handed back in parameterNames.
    TranslatedStatement domain(const QString& function, const QString& expression, const QString& domainName,
                               const QString& criteria)
    {
        TranslatedStatement t;
        t.kind = TranslatedStatement::Kind::Select;
        describe(domainQuery(function, expression, domainName, criteria), t);
        t.parameterNames = parameters_;
        t.cacheable = cacheable_;
        return t;
    }

    // A validation rule: a condition over the one field of the row `row`.
    QString rule(const QString& text, const QString& field, int daoType, const QString& row)
    {
        const ExprP e = parseRule(text, field);
        Scope sc;
        Source src;
        // This source never enters a FROM clause, so only sqlRef and the one column matter. row is
        // used exactly as given, without quoting: with row "NEW" the field is written as NEW, a
        // dot and the quoted field name.
        src.sqlRef = row;
        src.columns.push_back({field, fold(field), field, daoType, {}});
        sc.sources.push_back(src);
        const Out o = translate(*e, sc);
        // Must follow translate(), which is what fills parameters_; before it, a reference to
        // another field would not show.
        refuseNonConstant(*e, text);
        return o.sql;
    }

    // A default value: an expression of constants and the clock.
    QString defaultValue(const QString& text)
    {
        QString body = text.trimmed();
        // Drops a leading equals sign, so "=Date()" is parsed as "Date()".
        if (body.startsWith(u'='))
            body.remove(0, 1);
        const ExprP e = parseExpression(body);
        // With no sources at all, a name can only become a parameter, and refuseNonConstant() then
        // rejects it.
        Scope sc;
        const Out o = translate(*e, sc);
        refuseNonConstant(*e, text);
        // Goes through value() because the result is stored and not tested: a default of "1=1"
        // must give -1.
        return value(o);
    }

private:
    // What a rule or default cannot hold: another field (a parameter here), a subquery, a total.
    void refuseNonConstant(const Expr& e, const QString& text) const
    {
        // A domain call is an ordinary Call node in the tree, so it has to be recognised by its
        // name. Parameters are tested separately, since they are known only from the translation.
        const auto reachesData = [](const Expr& x) {
            return isSubquery(x) || isAggregateCall(x) || (x.kind == Expr::Kind::Call && isDomainName(x.text.toLower()));
        };
        if (!parameters_.isEmpty() || anyPart(e, reachesData))
            throw Error(3075, QStringLiteral("Syntaksfejl i udtrykket '%1'.").arg(text));
    }

    // Fills the two lists in step: entry i of both describes result column i. The jet_key columns
    // that come first in keyedSql are not among them.
    static void describe(const Query& q, TranslatedStatement& t)
    {
        t.sql = q.sql;
        for (const Column& c : q.columns) {
            t.columnNames << c.name;
            t.columnTypes << c.type;
        }
    }

    // ---- parameters -------------------------------------------------------------------------

    QString parameter(const QString& name)
    {
        // Gives one number per name, whatever its case: [A], [B] and [a] come out as ?1, ?2 and
        // ?1, so one bound value serves both mentions. Slots made by a "?" are passed over, since
        // a name such as [1] could otherwise match the text "1" stored for one.
        const QString f = fold(name);
        int index = -1;
        for (int i = 0; i < parameters_.size(); ++i)
            if (fold(parameters_[i]) == f && !positional_.contains(i))
                index = i;
        if (index < 0) {
            parameters_ << name;
            index = int(parameters_.size()) - 1;
        }
        return u'?' + QString::number(index + 1);
    }

    QString positionalParameter()
    {
        // Every "?" gets a slot of its own, named by its count among the "?" marks. After one
        // named parameter, the first "?" is stored as "1" at index 1 and written as ?2.
        parameters_ << QString::number(++positionalCount_);
        positional_ << int(parameters_.size()) - 1;
        return u'?' + QString::number(parameters_.size());
    }

    // ---- sources ----------------------------------------------------------------------------

    // One table, saved query or subquery of the FROM clause.
    void addSource(const FromP& f, Scope& sc)
    {
        Source s;
        if (f->kind == FromItem::Kind::Subquery) {
            if (f->alias.isEmpty())
                throw unsupported(QStringLiteral("(SELECT ...) uden AS-navn i FROM"));
            Statement inner;
            inner.select = f->select;
            // No parent is passed, so a select in FROM cannot see the sources beside it or around
            // it; a name it does not know becomes a parameter.
            const Query q = query(inner, nullptr);
            s.ref = f->alias;
            s.sqlRef = quoteId(f->alias);
            s.sql = u'(' + q.sql + QStringLiteral(") AS ") + s.sqlRef;
            s.columns = q.columns;
        } else {
            // Tables are looked up first, so a stored table wins over a saved query of the same
            // name.
            const QString stored = catalog_.tableName(f->name);
            if (!stored.isEmpty()) {
                s.baseTable = true;
                s.table = stored;
                s.ref = f->alias.isEmpty() ? stored : f->alias;
                s.sqlRef = quoteId(s.ref);
                s.sql = quoteId(stored);
                if (!f->alias.isEmpty())
                    s.sql += QStringLiteral(" AS ") + s.sqlRef;
                for (const QString& field : catalog_.fieldNames(stored)) {
                    Column c;
                    c.name = field;
                    c.folded = fold(field);
                    c.sqlName = field;
                    c.type = catalog_.fieldType(stored, field);
                    s.columns.push_back(c);
                }
            } else {
                QString storedQuery, text;
                if (!catalog_.queryDef(f->name, &storedQuery, &text))
                    throw Error(3078, QStringLiteral("Databasen kan ikke finde inputtabellen eller forespørgslen '%1'. "
                                                     "Kontroller, at den findes, og at navnet er stavet korrekt.")
                                          .arg(f->name));
                const Query q = savedQuery(storedQuery, text);
                s.ref = f->alias.isEmpty() ? storedQuery : f->alias;
                s.sqlRef = quoteId(s.ref);
                s.sql = u'(' + q.sql + QStringLiteral(") AS ") + s.sqlRef;
                s.columns = q.columns;
                // Both forms are kept, the subquery in sql and the parts for merging, because the
                // choice between them depends on the reader's whole FROM clause and select, which
                // selectCore() judges later.
                s.mergeable = q.mergeable;
                s.mergeFrom = q.from;
                s.mergeWhere = q.where;
                s.mergeOrder = q.order;
                s.mergeBases = q.bases;
            }
        }
        s.folded = fold(s.ref);
        // The test is on the name used in the statement and not on the table: "T AS a, T AS b"
        // passes, "T, T" does not.
        if (sc.findSource(s.folded))
            throw Error(3075, QStringLiteral("Tabellen eller forespørgslen '%1' er nævnt to gange i FROM uden "
                                             "et AS-navn.").arg(s.ref));
        sc.sources.push_back(std::move(s));
    }

    Query savedQuery(const QString& name, const QString& text)
    {
        const QString f = fold(name);
        // expanding_ is a stack of the queries now open, not a list of those seen, so reading a
        // query twice side by side is allowed while A reading B reading A is not. The size test
        // lets at most 33 be open at once.
        if (expanding_.contains(f) || expanding_.size() > 32)
            throw Error(3103, QStringLiteral("Cirkulær reference forårsaget af forespørgslen '%1'.").arg(name));
        expanding_ << f;
        const Statement st = parseStatement(text);
        if (st.kind != Statement::Kind::Select && st.kind != Statement::Kind::Transform)
            throw Error(3078, QStringLiteral("Forespørgslen '%1' er ikke en udvælgelsesforespørgsel og kan ikke "
                                             "bruges som tabel.").arg(name));
        // Parameters declared in the saved query join those of the statement that reads it; a name
        // already known keeps its number.
        for (const QString& p : st.declaredParameters)
            parameter(p);
        Query q = query(st, nullptr);
        // After an exception the name stays on the stack, but then the whole Translator is given
        // up, being a temporary in the entry functions.
        expanding_.removeLast();
        return q;
    }

    QString fromSql(const FromP& f, Scope& sc)
    {
        // A leaf was registered earlier, so its text is found through its address in the syntax
        // tree. Calling this before registerSources() would pick the wrong source, since value()
        // gives 0 for a missing key.
        if (f->kind != FromItem::Kind::Join)
            return sc.sources[sourceByItem_.value(f.get())].sql;
        const QString type = f->join == u"left" ? QStringLiteral(" LEFT JOIN ")
                           : f->join == u"right" ? QStringLiteral(" RIGHT JOIN ") : QStringLiteral(" INNER JOIN ");
        QString right = fromSql(f->right, sc);
        // SQLite groups joins from the left, so a join on the right side keeps its meaning only
        // inside parentheses; one on the left needs none.
        if (f->right->kind == FromItem::Kind::Join)
            right = u'(' + right + u')';
        return fromSql(f->left, sc) + type + right + QStringLiteral(" ON ") + condition(*f->on, sc);
    }

    // The FROM clause of a statement that reads its saved queries as subqueries.
    QString fromClause(const std::vector<FromP>& from, Scope& sc)
    {
        for (const FromP& f : from)
            registerSources(f, sc);
        // Has to stand between the two steps: joinSql() translates the ON conditions, and these
        // must name the columns of the subqueries and not the tables inside them.
        unmerge(sc);
        return joinSql(from, sc);
    }

    // With expr empty, columnSql() falls back to the source's name and sqlName, which is what the
    // subquery form offers.
    static void unmerge(Scope& sc)
    {
        for (Source& src : sc.sources)
            for (Column& c : src.columns)
                c.expr.clear();
    }

    QString joinSql(const std::vector<FromP>& from, Scope& sc)
    {
        QStringList parts;
        for (const FromP& f : from)
            parts << fromSql(f, sc);
        return parts.join(QStringLiteral(", "));
    }

    // A join written in parentheses on the right of another goes to SQLite in parentheses too,
    // and the row ids of its tables cannot be read from outside it.
    void registerSources(const FromP& f, Scope& sc, bool nested = false)
    {
        if (f->kind == FromItem::Kind::Join) {
            // Left before right, so sources stand in the order they are written, which is also the
            // order in which "SELECT *" lists their columns.
            registerSources(f->left, sc, nested);
            // In "A JOIN (B JOIN C ...)" A stays readable while B and C become nested. The flag is
            // handed down, so everything deeper inside the parentheses is nested too.
            registerSources(f->right, sc, nested || f->right->kind == FromItem::Kind::Join);
            return;
        }
        addSource(f, sc);
        // addSource() has just appended exactly one source, so back() is the one for f.
        sc.sources.back().rowIds = !nested;
        // Stores an index and not a pointer, because sources may move as it grows. insert()
        // replaces an old entry for the same address, which matters since the tree of a saved
        // query is freed after use and its addresses can come back.
        sourceByItem_.insert(f.get(), int(sc.sources.size()) - 1);
    }

    // ---- queries ----------------------------------------------------------------------------

    Query query(const Statement& st, Scope* parent)
    {
        if (st.kind == Statement::Kind::Transform)
            return crosstab(st, parent);
        return select(*st.select, parent);
    }

    Query select(const Select& s, Scope* parent, const Pivot* pivot = nullptr)
    {
        // A UNION without ALL removes duplicates. SQLite takes the collation for that comparison
        // from the leftmost select that has one, so it is enough to put it on the columns of the
        // first.
        const bool distinctUnion = std::any_of(s.unions.begin(), s.unions.end(), [](const auto& u) { return !u.second; });
        Query first = selectCore(s, parent, pivot, distinctUnion);
        if (s.unions.empty())
            return first;
        first.mergeable = false;
        first.updatable = false;
        first.keyedSql.clear();
        first.keyed.clear();
        QString sql = first.sql;
        for (const auto& [part, all] : s.unions) {
            if (!part->orderBy.empty() || !part->unions.empty())
                throw unsupported(QStringLiteral("UNION ... ORDER BY"));
            // A LIMIT in SQLite belongs to the whole compound and not to one of its selects, so
            // TOP inside a union has no direct counterpart.
            if (part->top >= 0 || s.top >= 0)
                throw unsupported(QStringLiteral("TOP ... UNION"));
            const Query q = selectCore(*part, parent, nullptr, false);
            if (q.columns.size() != first.columns.size())
                throw Error(3307, QStringLiteral("Antallet af kolonner i de to valgte tabeller eller forespørgsler i "
                                                 "en foreningsforespørgsel stemmer ikke overens."));
            // Merges the column types by position. An unknown type on the right changes nothing,
            // two different number types give Double (Long with Currency), and different kinds
            // such as Long with Text give Unknown, so the column is later treated as possible
            // text.
            for (size_t i = 0; i < q.columns.size(); ++i) {
                int& t = first.columns[i].type;
                const int u = q.columns[i].type;
                if (t == u || u == TypeUnknown)
                    continue;
                t = t == TypeUnknown ? u : (kindOf(t) == Kind::Number && kindOf(u) == Kind::Number) ? TypeDouble : TypeUnknown;
            }
            sql += (all ? QStringLiteral(" UNION ALL ") : QStringLiteral(" UNION ")) + q.sql;
        }
        if (!s.orderBy.empty()) {
            QStringList terms;
            for (const OrderItem& o : s.orderBy)
                terms << unionOrderTerm(o, first) + (o.desc ? QStringLiteral(" DESC") : QString());
            // The union becomes a subquery, so that the order applies to all of it and its terms
            // can refer to the result columns by name.
            sql = QStringLiteral("SELECT * FROM (") + sql + QStringLiteral(") ORDER BY ") + terms.join(QStringLiteral(", "));
        }
        first.sql = sql;
        return first;
    }

    QString unionOrderTerm(const OrderItem& o, const Query& q)
    {
        const Expr& e = *o.expr;
        if (e.kind == Expr::Kind::Column) {
            // Both spellings are tried, because a result column may itself be called
            // "Stationer.Navn" when two columns shared a name. The first column that matches
            // either one is taken.
            const QString wanted = fold(e.qualifier.isEmpty() ? e.text : e.qualifier + u'.' + e.text);
            const QString bare = fold(e.text);
            for (const Column& c : q.columns)
                if (c.folded == wanted || (c.folded == bare))
                    return quoteId(c.name) + (numeric(c.type) ? QString() : kCollate);
        }
        // A position such as "ORDER BY 2" goes out as written, and SQLite reads it as the second
        // result column. Numbers outside 1 to the column count are refused.
        if (e.kind == Expr::Kind::Number && e.number >= 1 && e.number <= double(q.columns.size()))
            return e.text;
        throw unsupported(QStringLiteral("ORDER BY af et udtryk i en foreningsforespørgsel"));
    }

    // The order of the steps matters: all sources are registered, then merging is decided, since
    // it changes what columnSql() writes, and only then is an expression translated. The pivot
    // columns follow the ordinary ones, and the clauses after them are gathered in tail.
    Query selectCore(const Select& s, Scope* parent, const Pivot* pivot, bool collateColumns)
    {
        Scope sc;
        sc.parent = parent;
        for (const FromP& f : s.from)
            registerSources(f, sc);
        // items and aliases run in step, with an empty text for an item without an alias, so
        // aliasOut() can use one index for both.
        sc.items = &s.items;
        for (const SelectItem& item : s.items)
            sc.aliases << fold(item.alias);
        // One saved query that only picks rows and columns: read its tables directly. Not with
        // subqueries in the statement, whose own tables could take the merged names.
        const bool merge = sc.sources.size() == 1 && sc.sources.front().mergeable && s.from.size() == 1
                         && s.from.front()->kind == FromItem::Kind::Table && !hasSubquery(s);
        if (!merge)
            unmerge(sc);
        // When merging, names still resolve through the saved query's Source but are written as
        // its expressions. With Q as "SELECT a AS x FROM T WHERE a > 1", the statement "SELECT x
        // FROM Q WHERE x < 5" reads T directly, shows T.a as x and tests both T.a > 1 and T.a < 5.
        const QString from = merge ? sc.sources.front().mergeFrom : joinSql(s.from, sc);

        struct OutCol {
            QString sql;
            QString name;
            QString source;
            // Marks a column shown under its own name. Only these may be renamed with their source
            // when names clash; an alias given in the statement stays as it is.
            bool columnRef = false;
            int type = TypeUnknown;
        };
        std::vector<OutCol> cols;
        for (size_t i = 0; i < s.items.size(); ++i) {
            const SelectItem& item = s.items[i];
            if (item.expr->kind == Expr::Kind::Star) {
                // Tells whether the qualifier matched a source. "SELECT *" without a FROM clause
                // also leaves it false and ends in the error.
                bool any = false;
                for (const Source& src : sc.sources) {
                    if (!item.expr->qualifier.isEmpty() && src.folded != fold(item.expr->qualifier))
                        continue;
                    any = true;
                    for (const Column& c : src.columns)
                        cols.push_back({columnSql(src, c), c.name, src.ref, true, c.type});
                }
                if (!any)
                    throw Error(3078, QStringLiteral("Databasen kan ikke finde inputtabellen eller forespørgslen '%1'.")
                                          .arg(item.expr->qualifier.isEmpty() ? QStringLiteral("*") : item.expr->qualifier));
                continue;
            }
            // Set only while this item is translated. In the select list an alias comes before a
            // field, in WHERE and the other clauses the field comes first, so the flag must be off
            // again before they are reached.
            sc.inItems = true;
            sc.currentItem = int(i);
            const Out o = translate(*item.expr, sc);
            sc.inItems = false;
            sc.currentItem = -1;
            OutCol c;
            c.sql = value(o);
            c.type = o.type;
            if (!item.alias.isEmpty()) {
                c.name = item.alias;
            } else if (!o.column.isEmpty()) {
                c.name = o.column;
                c.source = o.source;
                c.columnRef = true;
            } else {
                // Numbered by place in the written list, where a star counts as one item: an
                // unnamed second item becomes Expr1001.
                c.name = QStringLiteral("Expr%1").arg(1000 + int(i));
            }
            cols.push_back(c);
        }
        // Two columns of one name are told apart by their source, as "Stationer.Navn".
        QHash<QString, int> count;
        // Counted in a pass of its own, because all names have to be known before the first one is
        // changed. An alias counts towards a clash although it is not renamed itself.
        for (const OutCol& c : cols)
            ++count[fold(c.name)];
        for (OutCol& c : cols)
            if (c.columnRef && count[fold(c.name)] > 1)
                c.name = c.source + u'.' + c.name;

        Query q;
        QStringList list;
        // Duplicates are found by comparing the result columns, so for DISTINCT and UNION the
        // collation must sit on the columns themselves.
        const bool collate = collateColumns || s.distinct;
        for (const OutCol& c : cols) {
            list << c.sql + (collate && !numeric(c.type) ? kCollate : QString()) + QStringLiteral(" AS ") + quoteId(c.name);
            q.columns.push_back({c.name, fold(c.name), c.name, c.type, {}});
        }

        if (pivot) {
            sc.inItems = true;
            for (int i = 0; i < pivot->headings.size(); ++i) {
                // Both calls below read this: pivotCondition() as the heading to compare with, and
                // aggregate() as the sign that it must add a FILTER.
                sc.aggregateFilter = pivot->headings[i];
                const QString cond = pivotCondition(sc);
                const Out o = translate(*pivot->value, sc);
                // A cell without rows must be Null, also for Count, which would give 0 by itself.
                // So for Sum(x) the column reads: Null when no row of the group meets the
                // condition, else sum(x) filtered by that condition.
                list << QStringLiteral("CASE WHEN count(*) FILTER (WHERE %1) = 0 THEN NULL ELSE %2 END AS %3")
                            .arg(cond, value(o), quoteId(pivot->headings[i]));
                q.columns.push_back({pivot->headings[i], fold(pivot->headings[i]), pivot->headings[i], o.type, {}});
            }
            // Left set, it would also filter the aggregates in HAVING and ORDER BY.
            sc.aggregateFilter.clear();
            sc.inItems = false;
        }

        QString tail;
        if (!from.isEmpty())
            tail += QStringLiteral(" FROM ") + from;
        QStringList where;
        if (merge && !sc.sources.front().mergeWhere.isEmpty())
            where << u'(' + sc.sources.front().mergeWhere + u')';
        if (s.where)
            where << condition(*s.where, sc);
        if (!where.isEmpty())
            tail += QStringLiteral(" WHERE ") + where.join(QStringLiteral(" AND "));
        // orderTerm() serves for grouping too, since GROUP BY needs the same collation for texts
        // that Jet holds equal to land in one group.
        QStringList groups;
        for (const ExprP& g : s.groupBy)
            groups << orderTerm(*g, sc);
        // Needed only over several sources, as a single one already gives each of its rows once.
        // An explicit GROUP BY or an aggregate settles the rows by itself.
        if (s.distinctRow && groups.isEmpty() && !hasAggregate(s) && sc.sources.size() > 1)
            groups = distinctRowGroups(s, sc);
        if (!groups.isEmpty())
            tail += QStringLiteral(" GROUP BY ") + groups.join(QStringLiteral(", "));
        if (s.having)
            tail += QStringLiteral(" HAVING ") + condition(*s.having, sc);
        QStringList order;
        // In a union the ORDER BY belongs to the whole of it and is written by select() instead.
        if (s.unions.empty()) {
            for (const OrderItem& o : s.orderBy)
                order << orderTerm(*o.expr, sc) + (o.desc ? QStringLiteral(" DESC") : QString());
            if (order.isEmpty() && pivot) // a crosstab comes sorted by its row headings
                for (const ExprP& g : s.groupBy)
                    order << orderTerm(*g, sc);
            // Handed on only while the reader keeps the saved query's rows as they are. After
            // grouping, DISTINCT or an aggregate the single rows that this order refers to are
            // gone.
            if (order.isEmpty() && merge && !sc.sources.front().mergeOrder.isEmpty() && groups.isEmpty()
                && !s.distinct && !hasAggregate(s))
                order << sc.sources.front().mergeOrder; // the saved query's own order
            // Kept without the words ORDER BY, so that a reader merging this query can place it in
            // a clause of its own, over several levels if need be.
            q.order = order.join(QStringLiteral(", "));
        }
        // The ranking form below adds rank() to the inner list, where DISTINCT would compare it
        // along with the columns.
        if (s.top >= 0 && !order.isEmpty() && s.distinct)
            throw unsupported(QStringLiteral("TOP ... ORDER BY med DISTINCT"));

        if (merge) {
            q.bases = sc.sources.front().mergeBases;
        } else {
            for (const Source& src : sc.sources)
                if (src.baseTable)
                    q.bases.push_back({src.table, src.ref, src.sqlRef, src.rowIds});
        }
        q.updatable = s.unions.empty() && !s.distinct && groups.isEmpty() && !s.having && !pivot;
        // The whole select, with `keys` first in its list. TOP n with an order keeps every row
        // that ties with the n-th on the order, as Jet does: those ranked n or better.
        const auto assemble = [&](const QStringList& keys) {
            const QString head = s.distinct ? QStringLiteral("SELECT DISTINCT ") : QStringLiteral("SELECT ");
            const QString all = (keys + list).join(QStringLiteral(", "));
            if (s.top >= 0 && !order.isEmpty()) {
                // The outer list names the keys and columns one by one, which keeps jet_rank out
                // of the result.
                QStringList outer;
                for (int k = 0; k < keys.size(); ++k)
                    outer << QStringLiteral("jet_key%1").arg(k);
                for (const Column& c : q.columns)
                    outer << quoteId(c.name);
                // With TOP 2 over the values 9, 8, 8, 7 in falling order the ranks are 1, 2, 2, 4,
                // so three rows come back. A LIMIT 2 would drop one of the two 8s.
                return QStringLiteral("SELECT %1 FROM (%2%3, rank() OVER (ORDER BY %4) AS jet_rank%5) WHERE jet_rank <= %6 "
                                      "ORDER BY jet_rank")
                    .arg(outer.join(QStringLiteral(", ")), head, all, order.join(QStringLiteral(", ")), tail)
                    .arg(s.top);
            }
            QString sql = head + all + tail;
            if (!order.isEmpty())
                sql += QStringLiteral(" ORDER BY ") + order.join(QStringLiteral(", "));
            // Reached only without an order; there are then no ties to keep and a plain LIMIT will
            // do.
            if (s.top >= 0)
                sql += QStringLiteral(" LIMIT ") + QString::number(s.top);
            return sql;
        };
        q.sql = assemble({});
        if (q.updatable) {
            QStringList keys;
            for (const BaseTable& b : q.bases) {
                // Counted by stored name, so a table joined with itself under two aliases gets no
                // key on either side. A table inside a nested join is left out as well, but the
                // others still get theirs.
                const auto same = std::count_if(q.bases.begin(), q.bases.end(),
                                                [&](const BaseTable& o) { return fold(o.table) == fold(b.table); });
                if (same != 1 || !b.rowIds)
                    continue;
                keys << QStringLiteral("%1.rowid AS jet_key%2").arg(b.sqlRef).arg(keys.size());
                q.keyed.push_back(b);
            }
            if (!keys.isEmpty())
                q.keyedSql = assemble(keys);
        }
        // A reader that merges adds its own WHERE to this one. After grouping, DISTINCT, TOP or an
        // aggregate that test would act before the step instead of on its result, so any of these
        // rules merging out.
        q.mergeable = !from.isEmpty() && s.unions.empty() && !s.distinct && groups.isEmpty() && !s.having
                    && !hasAggregate(s) && s.top < 0 && !pivot && s.into.isEmpty();
        if (q.mergeable) {
            q.from = from;
            q.where = where.join(QStringLiteral(" AND "));
            // Here q.columns has exactly one entry for each of cols, since the pivot columns that
            // could follow them exclude merging. These expressions are what the reader writes in
            // place of the column names.
            for (size_t i = 0; i < cols.size(); ++i)
                q.columns[i].expr = cols[i].sql;
        }
        return q;
    }

    // DISTINCTROW over a join that shows the fields of some of its tables only: each row of those
    // tables once. Grouping by their row ids does that; with a saved query among them (no row id)
    // the rows are already what Jet gives for the queries of this program.
    QStringList distinctRowGroups(const Select& s, Scope& sc)
    {
        std::vector<bool> used(sc.sources.size(), false);
        for (const SelectItem& item : s.items)
            markSources(*item.expr, sc, used);
        // With every source shown there are no rows to fold together, and the empty list leaves
        // the join ungrouped.
        if (std::all_of(used.begin(), used.end(), [](bool b) { return b; }))
            return {};
        QStringList groups;
        for (size_t i = 0; i < sc.sources.size(); ++i) {
            if (!used[i])
                continue;
            if (!sc.sources[i].baseTable)
                return {};
            // For "SELECT DISTINCTROW A.* FROM A INNER JOIN B" the only group is A.rowid, so a row
            // of A that meets three rows of B is shown once.
            groups << sc.sources[i].sqlRef + QStringLiteral(".rowid");
        }
        return groups;
    }

    // depth counts the steps through aliases and stops at 8. Without the limit "Trim(Navn) AS
    // Navn" would lead back to itself for ever, as its argument has the name of its own alias.
    void markSources(const Expr& e, const Scope& sc, std::vector<bool>& used, int depth = 0)
    {
        if (e.kind == Expr::Kind::Star) {
            for (size_t i = 0; i < sc.sources.size(); ++i)
                if (e.qualifier.isEmpty() || sc.sources[i].folded == fold(e.qualifier))
                    used[i] = true;
            return;
        }
        if (e.kind == Expr::Kind::Column) {
            for (size_t i = 0; i < sc.sources.size(); ++i) {
                const Source& src = sc.sources[i];
                // A name without a qualifier marks every source that has such a field; this pass
                // does not complain about an ambiguous one.
                if (e.qualifier.isEmpty() ? src.find(fold(e.text)) != nullptr : src.folded == fold(e.qualifier))
                    used[i] = true;
            }
            // An alias of the select list counts through its own expression.
            if (e.qualifier.isEmpty() && sc.items && depth < 8)
                for (const SelectItem& item : *sc.items)
                    if (!item.alias.isEmpty() && fold(item.alias) == fold(e.text))
                        markSources(*item.expr, sc, used, depth + 1);
            return;
        }
        // Only the arguments are followed, so a select inside the expression marks nothing.
        for (const ExprP& a : e.args)
            markSources(*a, sc, used, depth);
    }

    static bool isDomainName(const QString& lower)
    {
        return lower.size() > 1 && lower.startsWith(u'd')
            && (lower == u"dcount" || lower == u"dsum" || lower == u"davg" || lower == u"dmin" || lower == u"dmax"
                || lower == u"dfirst" || lower == u"dlast" || lower == u"dlookup");
    }

    static bool isAggregateName(const QString& lower)
    {
        static const QStringList names = {
            QStringLiteral("count"), QStringLiteral("sum"), QStringLiteral("avg"), QStringLiteral("min"),
            QStringLiteral("max"), QStringLiteral("first"), QStringLiteral("last"), QStringLiteral("stdev"),
            QStringLiteral("stdevp"), QStringLiteral("var"), QStringLiteral("varp"),
        };
        return names.contains(lower);
    }

    // True when the expression or any part of it meets the test.
    template <typename Test>
    static bool anyPart(const Expr& e, Test test)
    {
        // Goes down through args alone. The select of a subquery is not entered, so an aggregate
        // inside it does not turn the outer select into an aggregate one.
        if (test(e))
            return true;
        for (const ExprP& a : e.args)
            if (anyPart(*a, test))
                return true;
        return false;
    }

    static bool isAggregateCall(const Expr& e)
    {
        return e.kind == Expr::Kind::Call && isAggregateName(e.text.toLower());
    }

    static bool isSubquery(const Expr& e)
    {
        return e.kind == Expr::Kind::Subquery || e.kind == Expr::Kind::Exists || e.kind == Expr::Kind::InSelect;
    }

    static bool hasSubquery(const Select& s)
    {
        // ON conditions are not gathered, because the merge test that calls this accepts only a
        // single table or saved query, which has none.
        std::vector<const Expr*> parts;
        for (const SelectItem& item : s.items)
            parts.push_back(item.expr.get());
        for (const ExprP& g : s.groupBy)
            parts.push_back(g.get());
        for (const OrderItem& o : s.orderBy)
            parts.push_back(o.expr.get());
        for (const ExprP& e : {s.where, s.having})
            if (e)
                parts.push_back(e.get());
        return std::any_of(parts.begin(), parts.end(), [](const Expr* e) { return anyPart(*e, isSubquery); });
    }

    static bool hasAggregate(const Select& s)
    {
        return std::any_of(s.items.begin(), s.items.end(),
                           [](const SelectItem& item) { return anyPart(*item.expr, isAggregateCall); });
    }

    Query crosstab(const Statement& st, Scope* parent)
    {
        const Select& s = *st.select;
        if (!s.unions.empty())
            throw unsupported(QStringLiteral("TRANSFORM ... UNION"));
        Pivot p;
        p.value = st.transformValue;
        // A fixed IN list gives the headings without touching the data; pivot values outside it
        // get no column.
        if (st.hasPivotIn) {
            for (const ExprP& v : st.pivotIn) {
                QString heading;
                switch (v->kind) {
                case Expr::Kind::Text: heading = v->text; break;
                case Expr::Kind::Number: heading = v->text; break;
                default: throw unsupported(QStringLiteral("PIVOT ... IN med andet end tal og tekster"));
                }
                p.headings << heading;
            }
        } else {
            // The headings below are read from the data now, so the same text can give other
            // columns later and the translation must not be reused.
            cacheable_ = false;
            Scope sc;
            sc.parent = parent;
            // A separate pass over the FROM clause, with saved queries as subqueries. selectCore()
            // registers the same items again, which overwrites their entries in sourceByItem_.
            const QString from = fromClause(s.from, sc);
            const Out pv = translate(*st.pivot, sc);
            // The distinct values are sorted as values and turned into heading text only outside,
            // so the numbers 2 and 10 come in that order and not as texts. A date is passed as a
            // date to get a date's heading.
            QString sql = QStringLiteral("SELECT jet_heading(")
                        + (pv.type == TypeDate ? QStringLiteral("jet_asdate(v)") : QStringLiteral("v"))
                        + QStringLiteral(") FROM (SELECT DISTINCT ") + value(pv)
                        + (numeric(pv.type) ? QString() : kCollate) + QStringLiteral(" AS v");
            if (!from.isEmpty())
                sql += QStringLiteral(" FROM ") + from;
            if (s.where)
                sql += QStringLiteral(" WHERE ") + condition(*s.where, sc);
            sql += QStringLiteral(") ORDER BY v") + (numeric(pv.type) ? QString() : kCollate);
            // This query runs during translation, before any parameter has a value.
            if (!parameters_.isEmpty())
                throw unsupported(QStringLiteral("TRANSFORM med parametre og uden PIVOT ... IN"));
            p.headings = catalog_.columnValues(sql);
        }
        pivotExpr_ = st.pivot;
        Query q = selectCore(s, parent, &p, false);
        pivotExpr_.reset();
        return q;
    }

    // ---- statements -------------------------------------------------------------------------

    QString insert(const Statement& st)
    {
        const QString table = catalog_.tableName(st.table);
        if (table.isEmpty())
            throw Error(3078, QStringLiteral("Databasen kan ikke finde outputtabellen '%1'.").arg(st.table));
        const QStringList fields = catalog_.fieldNames(table);
        // Finds the stored spelling of a field whatever the case in the statement; an unknown name
        // is an error here and never a parameter.
        auto storedField = [&](const QString& name) {
            for (const QString& f : fields)
                if (fold(f) == fold(name))
                    return f;
            throw Error(3127, QStringLiteral("INSERT INTO-sætningen indeholder følgende ukendte feltnavn: '%1'.").arg(name));
        };
        QStringList targets;
        for (const QString& c : st.columns)
            targets << quoteId(storedField(c));
        QString body;
        if (st.select) {
            Statement inner;
            inner.select = st.select;
            const Query q = query(inner, nullptr);
            // A column that was renamed because of a clash, such as "Stationer.Navn", still goes
            // to the field Navn: only the part after the last dot counts.
            if (targets.isEmpty()) // without a field list the columns go to the fields of their names
                for (const Column& c : q.columns)
                    targets << quoteId(storedField(c.name.section(u'.', -1)));
            if (targets.size() != int(q.columns.size()))
                throw Error(3346, QStringLiteral("Antallet af forespørgselsværdier og destinationsfelter er forskelligt."));
            body = q.sql;
        } else {
            // VALUES has no sources, so a name in it becomes a parameter.
            Scope sc;
            QStringList values;
            for (const ExprP& v : st.values)
                values << value(translate(*v, sc));
            // Without a field list the values go to the first fields in stored order. Fewer values
            // than fields are accepted; with too many, targets stops at the last field and the
            // size test below fails.
            if (targets.isEmpty())
                for (int i = 0; i < values.size() && i < fields.size(); ++i)
                    targets << quoteId(fields[i]);
            if (targets.size() != values.size())
                throw Error(3346, QStringLiteral("Antallet af forespørgselsværdier og destinationsfelter er forskelligt."));
            body = QStringLiteral("VALUES (") + values.join(QStringLiteral(", ")) + u')';
        }
        return QStringLiteral("INSERT INTO ") + quoteId(table) + QStringLiteral(" (") + targets.join(QStringLiteral(", "))
             + QStringLiteral(") ") + body;
    }

    // Takes a tree of joins apart, which keeps the rows only while all of them are inner joins,
    // where an ON condition means the same as one in WHERE. outer is set and never cleared, so one
    // flag can cover several FROM entries.
    static void flattenInner(const FromP& f, std::vector<FromP>& tables, std::vector<ExprP>& ons, bool& outer)
    {
        if (f->kind != FromItem::Kind::Join) {
            tables.push_back(f);
            return;
        }
        if (f->join != u"inner")
            outer = true;
        flattenInner(f->left, tables, ons, outer);
        flattenInner(f->right, tables, ons, outer);
        ons.push_back(f->on);
    }

    QString update(const Statement& st)
    {
        Scope sc;
        const QString from = fromClause(st.from, sc);
        // The assignments name fields of one table: the target.
        const Source* target = nullptr;
        QStringList sets;
        for (const auto& [lhs, rhs] : st.assignments) {
            const Source* src = nullptr;
            const Column* col = nullptr;
            // findColumn() and not column(), since the latter would turn an unknown name on the
            // left side into a parameter instead of an error.
            findColumn(*lhs, sc, &src, &col);
            if (!col)
                throw Error(3073, QStringLiteral("Handlingen skal bruge et felt, der kan opdateres: '%1'.").arg(lhs->text));
            if (target && target != src)
                throw unsupported(QStringLiteral("UPDATE af felter fra flere tabeller"));
            target = src;
            if (!target->baseTable)
                throw unsupported(QStringLiteral("UPDATE gennem en forespørgsel"));
            // SQLite takes only a bare field name on the left of SET, so the qualifier is dropped
            // there; the right side keeps its qualifiers.
            sets << quoteId(col->sqlName) + QStringLiteral(" = ") + value(translate(*rhs, sc));
        }
        if (!target)
            throw syntaxError(QStringLiteral("SET"), 0);
        QString where = st.where ? condition(*st.where, sc) : QString();
        if (sc.sources.size() == 1) {
            QString sql = QStringLiteral("UPDATE ") + target->sql + QStringLiteral(" SET ") + sets.join(QStringLiteral(", "));
            if (!where.isEmpty())
                sql += QStringLiteral(" WHERE ") + where;
            return sql;
        }
        // Over a join: the rows of the target that the join gives, each set from its joined row.
        std::vector<FromP> tables;
        std::vector<ExprP> ons;
        bool outer = false;
        for (const FromP& f : st.from)
            flattenInner(f, tables, ons, outer);
        // Moving the ON condition of an outer join to WHERE would lose the rows that have no
        // match.
        if (outer)
            throw unsupported(QStringLiteral("UPDATE over LEFT/RIGHT JOIN"));
        QStringList others;
        // Compared by address and not by table, so a second alias of the target's own table stays
        // in the list.
        for (const Source& s : sc.sources)
            if (&s != target)
                others << s.sql;
        QStringList conds;
        for (const ExprP& on : ons)
            conds << condition(*on, sc);
        if (!where.isEmpty())
            conds << where;
        // "UPDATE A INNER JOIN B ON A.k = B.k SET A.x = B.y" becomes "UPDATE A SET x = B.y FROM B
        // WHERE A.k = B.k". SQLite joins the target to the FROM list by itself, so naming it there
        // again would add a second, unrelated copy.
        QString sql = QStringLiteral("UPDATE ") + target->sql + QStringLiteral(" SET ") + sets.join(QStringLiteral(", "))
                    + QStringLiteral(" FROM ") + others.join(QStringLiteral(", "));
        if (!conds.isEmpty())
            sql += QStringLiteral(" WHERE ") + conds.join(QStringLiteral(" AND "));
        return sql;
    }

    QString remove(const Statement& st)
    {
        Scope sc;
        const QString from = fromClause(st.from, sc);
        const Source* target = nullptr;
        // The target is matched by the name used in the statement, so an aliased table must be
        // given by its alias.
        if (!st.deleteTarget.isEmpty()) {
            target = sc.findSource(fold(st.deleteTarget));
            if (!target)
                throw Error(3078, QStringLiteral("Databasen kan ikke finde inputtabellen eller forespørgslen '%1'.")
                                      .arg(st.deleteTarget));
        } else if (sc.sources.size() == 1) {
            target = &sc.sources.front();
        } else {
            throw Error(3128, QStringLiteral("Angiv den tabel, der indeholder de poster, du vil slette."));
        }
        if (!target->baseTable)
            throw unsupported(QStringLiteral("DELETE gennem en forespørgsel"));
        const QString where = st.where ? condition(*st.where, sc) : QString();
        if (sc.sources.size() == 1) {
            QString sql = QStringLiteral("DELETE FROM ") + target->sql;
            if (!where.isEmpty())
                sql += QStringLiteral(" WHERE ") + where;
            return sql;
        }
        // SQLite's DELETE takes no join, so the join moves into a select that picks the row ids of
        // the target; a row found several times is still deleted once.
        QString sub = QStringLiteral("SELECT ") + target->sqlRef + QStringLiteral(".rowid FROM ") + from;
        if (!where.isEmpty())
            sub += QStringLiteral(" WHERE ") + where;
        // The alias is cut off because it is needed only in the select inside IN, while the outer
        // DELETE names the stored table.
        QString table = target->sql;
        if (table.contains(QStringLiteral(" AS ")))
            table = table.section(QStringLiteral(" AS "), 0, 0);
        return QStringLiteral("DELETE FROM ") + table + QStringLiteral(" WHERE rowid IN (") + sub + u')';
    }

    // ---- domain functions -------------------------------------------------------------------

    Query domainQuery(const QString& function, const QString& expression, const QString& domainName,
                      const QString& criteria)
    {
        const QString f = function.toLower();
        QString agg;
        if (f == u"dcount") agg = QStringLiteral("Count");
        else if (f == u"dsum") agg = QStringLiteral("Sum");
        else if (f == u"davg") agg = QStringLiteral("Avg");
        else if (f == u"dmin") agg = QStringLiteral("Min");
        else if (f == u"dmax") agg = QStringLiteral("Max");
        else if (f == u"dfirst" || f == u"dlookup") agg.clear();
        else if (f == u"dlast") agg = QStringLiteral("Last");
        else throw Error(3085, QStringLiteral("Udefineret funktion '%1' i udtrykket.").arg(function));
        // The query is built as a syntax tree and goes through select() like a written one:
        // DSum("Antal", "Salg", "Uge=5") becomes "SELECT Sum(Antal) FROM Salg WHERE Uge=5", with
        // the same rules for names, saved queries and types.
        auto sel = std::make_shared<Select>();
        ExprP e = parseExpression(expression);
        if (!agg.isEmpty()) {
            auto call = std::make_shared<Expr>();
            call->kind = Expr::Kind::Call;
            call->text = agg;
            // DCount("*", ...) parses to a lone star, which has to become the star flag of
            // Count(*), as translate() refuses a star as an argument.
            if (e->kind == Expr::Kind::Star)
                call->star = true;
            else
                call->args = {e};
            e = call;
        } else {
            // DFirst and DLookup read the row itself. With no matching row they give no row at
            // all, where a plain aggregate such as Sum gives one row holding Null.
            sel->top = 1;
        }
        sel->items.push_back({e, QString()});
        auto src = std::make_shared<FromItem>();
        src->kind = FromItem::Kind::Table;
        src->name = domainName;
        sel->from.push_back(src);
        // A criteria of nothing but spaces counts as none; parsing it would fail for want of an
        // expression.
        if (!criteria.trimmed().isEmpty())
            sel->where = parseExpression(criteria);
        return select(*sel, nullptr);
    }

    Out domainCall(const Expr& e, Scope& sc)
    {
        const QString f = e.text.toLower();
        if (e.args.size() < 2 || e.args.size() > 3)
            throw Error(3075, QStringLiteral("Forkert antal argumenter til funktionen '%1'.").arg(e.text));
        // Only when all the arguments are literal texts can the domain be read now. One built from
        // fields, as in "Uge=" & [Uge], differs from row to row and takes the path through
        // jet_domain.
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
        // Fills up the missing criteria, so that jet_domain gets four arguments in both cases:
        // function, expression, domain and criteria.
        if (args.size() == 3)
            args << QStringLiteral("NULL");
        Out o;
        o.sql = QStringLiteral("jet_domain(") + args.join(QStringLiteral(", ")) + u')';
        // The expression is known only at run time, so the type is open except for a count.
        o.type = f == u"dcount" ? TypeLong : TypeUnknown;
        return o;
    }

    // ---- expressions ------------------------------------------------------------------------

    static QString value(const Out& o) { return o.truth ? QStringLiteral("(-") + o.sql + u')' : o.sql; }

    // A value handed to one of the dialect's functions: a date goes as a date, not as its serial
    // number, so Format, & and the date functions treat it as one.
    static QString argument(const Out& o)
    {
        return o.type == TypeDate ? QStringLiteral("jet_asdate(") + o.sql + u')' : value(o);
    }

    // Leaves out value() on purpose: SQLite counts any number but 0 as true, so 1/0 and -1/0 serve
    // equally well as a condition.
    QString condition(const Expr& e, Scope& sc) { return translate(e, sc).sql; }

    QString orderTerm(const Expr& e, Scope& sc)
    {
        const Out o = translate(e, sc);
        return value(o) + (numeric(o.type) ? QString() : kCollate);
    }

    // Looks in this one scope only; column() walks the parents. With a known qualifier but an
    // unknown field src is set and col stays null, so callers must test col.
    void findColumn(const Expr& e, Scope& sc, const Source** src, const Column** col)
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
                // A second source with the same field makes the bare name ambiguous. The loop
                // therefore runs to the end instead of stopping at the first hit.
                if (*col)
                    throw Error(3079, QStringLiteral("Det angivne felt '%1' kan henvise til mere end én tabel, der er "
                                                     "anført i FROM-delsætningen i SQL-sætningen.").arg(e.text));
                *src = &s;
                *col = c;
            }
        }
    }

    static QString columnSql(const Source& s, const Column& c)
    {
        return c.expr.isEmpty() ? s.sqlRef + u'.' + quoteId(c.sqlName) : c.expr;
    }

    // column and source mark the result as a plain column; selectCore() names an item without an
    // alias from them.
    Out columnOut(const Source& s, const Column& c)
    {
        Out o;
        o.sql = columnSql(s, c);
        o.type = c.type;
        o.column = c.name;
        o.source = s.ref;
        return o;
    }

    bool aliasOut(const Expr& e, Scope& sc, Out* out)
    {
        if (!sc.items || !e.qualifier.isEmpty())
            return false;
        const QString f = fold(e.text);
        const auto& items = *sc.items;
        for (int i = 0; i < int(items.size()); ++i) {
            if (items[i].alias.isEmpty() || sc.aliases[i] != f)
                continue;
            if (i == sc.currentItem)
                continue;
            if (std::find(sc.inlining.begin(), sc.inlining.end(), i) != sc.inlining.end())
                throw Error(3103, QStringLiteral("Cirkulær reference forårsaget af aliasset '%1' i forespørgslens "
                                                 "SELECT-liste.").arg(items[i].alias));
            // SQLite cannot refer to an alias from inside the same select list, so the alias's
            // expression is written out in its place: in "Pris*2 AS a, a+1 AS b" the second
            // becomes Pris * 2, in parentheses, plus 1. currentItem moves to i so that this
            // expression does not find its own alias.
            sc.inlining.push_back(i);
            const int saved = sc.currentItem;
            sc.currentItem = i;
            Out o = translate(*items[i].expr, sc);
            sc.currentItem = saved;
            sc.inlining.pop_back();
            o.sql = u'(' + o.sql + u')';
            // A reference to an alias is no longer a plain column; an item that holds nothing else
            // gets an ExprN name instead of the field's.
            o.column.clear();
            *out = o;
            return true;
        }
        return false;
    }

    Out column(const Expr& e, Scope& sc)
    {
        Out o;
        if (!e.qualifier.isEmpty()) {
            const QString q = fold(e.qualifier);
            // The innermost source of that name wins and hides one of the same name further out.
            for (Scope* s = &sc; s; s = s->parent) {
                if (const Source* src = s->findSource(q)) {
                    if (const Column* c = src->find(fold(e.text)))
                        return columnOut(*src, *c);
                    // The source is known but has no such field. The search ends here, and the
                    // full text "T.x" becomes the name of a parameter.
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
        // For a bare name the order is: fields of this select, its aliases, then the fields of
        // each enclosing select. Aliases of enclosing selects are not looked at.
        for (Scope* s = &sc; s; s = s->parent) {
            const Source* src = nullptr;
            const Column* col = nullptr;
            findColumn(e, *s, &src, &col);
            if (col)
                return columnOut(*src, *col);
            if (s == &sc && aliasOut(e, sc, &o))
                return o;
        }
        // Jet asks for a value for a name it does not know, so this is a parameter and not an
        // error.
        o.sql = parameter(e.text);
        return o;
    }

    Out translate(const Expr& e, Scope& sc)
    {
        Out o;
        switch (e.kind) {
        case Expr::Kind::Null:
            o.sql = QStringLiteral("NULL");
            return o;
        case Expr::Kind::Number:
            o.sql = e.text;
            // 5 is Long, while 5.0, 1e3 and 3000000000 are Double; the last one is beyond the
            // largest 32-bit number, 2147483647.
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
            // 17 significant digits are enough to bring back exactly the same double, so a time of
            // day in the fraction is kept.
            o.sql = QString::number(e.number, 'g', 17);
            // A whole day such as 45000 becomes 45000.0, which SQLite reads as a floating-point
            // number and not as an integer.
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
            // The collation goes on the tested value because SQLite compares both bounds by the
            // left operand's collation. It is left out when that value, or both bounds, are known
            // to be numbers.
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
            // SQLite compares the whole list by the collation of the left operand, so one item
            // that may be text is enough to add it.
            const bool coll = !numeric(v.type) && !allNumeric;
            o.sql = u'(' + value(v) + (coll ? kCollate : QString()) + (e.negated ? QStringLiteral(" NOT IN (") : QStringLiteral(" IN ("))
                  + items.join(QStringLiteral(", ")) + QStringLiteral("))");
            o.truth = true;
            o.type = TypeInteger;
            return o;
        }
        case Expr::Kind::InSelect: {
            const Out v = translate(*e.args[0], sc);
            // Passing this scope as the parent lets the inner select name columns of the outer
            // row.
            const Query q = select(*e.select, &sc);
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
            // Jet's wildcards are * and ? where SQLite's LIKE has % and _, so the match is left to
            // jet_like. The value goes through argument(), so a date is matched as a date and not
            // as its serial number.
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

    void flattenConcat(const Expr& e, std::vector<const Expr*>& parts)
    {
        // Turns a chain into one call: a & b & c gives jet_concat(a, b, c) instead of nested ones.
        // Parentheses between the parts may be dropped, as joining texts gives the same result in
        // any grouping.
        if (e.kind == Expr::Kind::Binary && e.text == u"&") {
            flattenConcat(*e.args[0], parts);
            flattenConcat(*e.args[1], parts);
        } else {
            parts.push_back(&e);
        }
    }

    Out binary(const Expr& e, Scope& sc)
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
            o.sql = u'(' + a.sql + (op == u"and" ? QStringLiteral(" AND ") : QStringLiteral(" OR ")) + b.sql + u')';
            o.truth = true;
            o.type = TypeInteger;
            return o;
        }
        if (op == u"xor") {
            // Each CASE brings its side to 1 or 0, so -1 Xor 1 compares 1 with 1 and is false.
            // Having no ELSE, it gives Null for Null, and the comparison is then Null too. The
            // arg() with two texts fills both places at once, so a % marker in the first is not
            // replaced by the second.
            o.sql = QStringLiteral("((CASE WHEN %1 THEN 1 WHEN NOT %1 THEN 0 END) <> (CASE WHEN %2 THEN 1 WHEN NOT %2 THEN 0 END))")
                        .arg(a.sql, b.sql);
            o.truth = true;
            o.type = TypeInteger;
            return o;
        }
        if (op == u"eqv" || op == u"imp")
            throw unsupported(op.toUpper());
        if (op == u"=" || op == u"<>" || op == u"<" || op == u">" || op == u"<=" || op == u">=") {
            const bool coll = !numeric(a.type) && !numeric(b.type);
            // Both sides go through value(), so that a truth value can be compared with a stored
            // or literal one: "(x > 1) = True" becomes (-(x > 1)) = -1, which holds when x is 2.
            o.sql = u'(' + value(a) + u' ' + op + u' ' + value(b) + (coll ? kCollate : QString()) + u')';
            o.truth = true;
            o.type = TypeInteger;
            return o;
        }
        const QString va = value(a), vb = value(b);
        const int ta = a.truth ? TypeInteger : a.type, tb = b.truth ? TypeInteger : b.type;
        // A date on either side wins, so a date plus 7 is a date. Whole numbers give Long,
        // Currency lasts only with Currency, and other pairs of numbers give Double. With an
        // unknown side that is not paired with a date the type stays Unknown.
        auto numericResult = [&]() {
            if (kindOf(ta) == Kind::Date || kindOf(tb) == Kind::Date)
                return TypeDate;
            if (integral(ta) && integral(tb))
                return TypeLong;
            if (ta == TypeCurrency && tb == TypeCurrency)
                return TypeCurrency;
            return (numeric(ta) && numeric(tb)) ? TypeDouble : TypeUnknown;
        };
        // SQLite's own + would make numbers of texts. Known numbers are added, known texts are
        // joined, and when the types do not settle it jet_add decides from the values at run time.
        if (op == u"+") {
            if (numeric(ta) && numeric(tb)) {
                o.sql = u'(' + va + QStringLiteral(" + ") + vb + u')';
                o.type = numericResult();
            } else if (kindOf(ta) == Kind::Text && kindOf(tb) == Kind::Text) {
                o.sql = u'(' + va + QStringLiteral(" || ") + vb + u')';
                o.type = TypeText;
            } else {
                o.sql = QStringLiteral("jet_add(") + argument(a) + QStringLiteral(", ") + argument(b) + u')';
            }
            return o;
        }
        if (op == u"-" || op == u"*") {
            o.sql = u'(' + va + u' ' + op + u' ' + vb + u')';
            o.type = numericResult();
            // The difference of two dates is a number of days: 45010 - 45000 is 10 and must not be
            // shown as a date.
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
        // These three go to functions and not to SQLite operators; any operator still without a
        // name here is refused.
        const QString fn = op == u"\\" ? QStringLiteral("jet_intdiv") : op == u"mod" ? QStringLiteral("jet_mod")
                         : op == u"^" ? QStringLiteral("jet_pow") : QString();
        if (fn.isEmpty())
            throw unsupported(op);
        o.sql = fn + u'(' + va + QStringLiteral(", ") + vb + u')';
        o.type = op == u"^" ? TypeDouble : TypeLong;
        return o;
    }

    Out aggregate(const Expr& e, Scope& sc, const QString& lower)
    {
        Out o;
        QString filter;
        // Empty outside a crosstab, and then nothing is added to the call.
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
            // Byte and Integer sums are typed Long, as a total easily outgrows its field's type.
            // Currency stays Currency, and other numbers, dates among them, become Double.
            o.type = integral(t) ? TypeLong : (t == TypeCurrency ? TypeCurrency : (numeric(t) ? TypeDouble : TypeUnknown));
        } else if (lower == u"avg") {
            o.sql = QStringLiteral("avg(") + v + u')';
            o.type = t == TypeCurrency ? TypeCurrency : TypeDouble;
        } else if (lower == u"min" || lower == u"max") {
            // The collation stands inside the parentheses, where it decides which text SQLite
            // takes as smallest or largest.
            o.sql = lower + u'(' + v + (numeric(t) ? QString() : kCollate) + u')';
            o.type = t;
        } else if (lower == u"first" || lower == u"last") {
            // SQLite has no such aggregates, so jet_first and jet_last must be registered on the
            // connection, as must the statistical ones in the next branch.
            o.sql = QStringLiteral("jet_") + lower + u'(' + v + u')';
            o.type = t;
        } else {
            o.sql = QStringLiteral("jet_") + lower + u'(' + v + u')';
            o.type = TypeDouble;
        }
        // SQLite wants the FILTER clause after the closing parenthesis of the call.
        o.sql += filter;
        return o;
    }

    QString pivotCondition(Scope& sc)
    {
        // The cell condition: the text of the pivot value equals the column heading; a Null
        // pivot value has the heading "<>".
        const QString heading = sc.aggregateFilter;
        const QString saved = sc.aggregateFilter;
        // Cleared while the pivot expression is translated: an aggregate in it would otherwise ask
        // for the pivot condition again, without end. The caller still needs the heading, so it is
        // put back afterwards.
        sc.aggregateFilter.clear();
        const Out p = translate(*pivotExpr_, sc);
        sc.aggregateFilter = saved;
        if (heading == u"<>")
            return u'(' + value(p) + QStringLiteral(" IS NULL)");
        // Uses the same jet_heading as the query that collects the headings in crosstab(), so the
        // two texts agree, for dates too.
        return QStringLiteral("jet_heading(") + argument(p) + QStringLiteral(") = ") + quoteText(heading) + kCollate;
    }

    Out call(const Expr& e, Scope& sc)
    {
        // Aggregates and domain functions are told apart first, as they are missing from the table
        // of value functions. IIf, IsNull and Nz are written as SQLite expressions, and what is
        // left must be in that table.
        const QString lower = e.text.toLower();
        Out o;
        if (isAggregateName(lower))
            return aggregate(e, sc, lower);
        if (isDomainName(lower))
            return domainCall(e, sc);
        auto argc = [&](int lo, int hi) {
            if (int(e.args.size()) < lo || int(e.args.size()) > hi)
                throw Error(3075, QStringLiteral("Forkert antal argumenter til funktionen '%1'.").arg(e.text));
        };
        if (lower == u"iif") {
            argc(3, 3);
            const Out c = translate(*e.args[0], sc), a = translate(*e.args[1], sc), b = translate(*e.args[2], sc);
            // A condition that is Null falls to the ELSE branch. The condition is used raw, the
            // two results as values.
            o.sql = QStringLiteral("(CASE WHEN ") + c.sql + QStringLiteral(" THEN ") + value(a) + QStringLiteral(" ELSE ")
                  + value(b) + QStringLiteral(" END)");
            const int ta = a.truth ? TypeInteger : a.type, tb = b.truth ? TypeInteger : b.type;
            const bool aNull = e.args[1]->kind == Expr::Kind::Null, bNull = e.args[2]->kind == Expr::Kind::Null;
            // A literal Null takes the type of the other branch, so IIf(x, Null, 5) is Long. Long
            // beside Double gives Double, while Long beside Date gives Unknown, because the kinds
            // differ.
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
            // With different types the result can hold either, so it is left Unknown and may later
            // be compared as text.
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
        // The jet_ prefix keeps these apart from SQLite's own functions of the same name, such as
        // date, round and abs, which follow other rules.
        o.sql = QStringLiteral("jet_") + lower + u'(' + args.join(QStringLiteral(", ")) + u')';
        // TypeUnknown in the table means "as the first argument": Abs of a Long is Long, and Int
        // of a date stays a date. A text argument is read as a number there, so it gives Double.
        o.type = f->resultType != TypeUnknown ? f->resultType : (kindOf(firstType) == Kind::Text ? TypeDouble : firstType);
        return o;
    }

    // Held by reference, so the catalog must outlive the Translator.
    const Catalog& catalog_;
    // Entry i is bound to ?i+1. Entries are only ever added, since numbers already written into
    // SQL text depend on their places.
    QStringList parameters_;
    // Indexes in parameters_ that belong to "?" marks, whose stored names are mere counts.
    QList<int> positional_;
    int positionalCount_ = 0;
    QStringList expanding_;
    bool cacheable_ = true;
    QHash<const FromItem*, int> sourceByItem_;
    ExprP pivotExpr_;
};

} // namespace

// Expects the name in lower case. The result points into a static table and stays valid; null
// means that there is no such function.
const ValueFunction* findValueFunction(const QString& lowerName)
{
    // Each row holds the name, the least and greatest number of arguments and the result type. A
    // new row also needs a function called jet_ plus the name on the connection, as call() writes
    // that name without checking that it exists.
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

// A new Translator for each call, so numbering starts again at ?1 and nothing carries over from
// another statement.
TranslatedStatement translate(const QString& jetSql, const Catalog& catalog)
{
    return Translator(catalog).statement(jetSql);
}

// Gives a bare condition that yields 1 or 0, not a value in Jet's -1 and 0. It holds no
// parameters, as a rule that needs one is refused with an error.
QString translateRule(const QString& rule, const QString& field, int daoType, const QString& row, const Catalog& catalog)
{
    return Translator(catalog).rule(rule, field, daoType, row);
}

QString translateDefault(const QString& expression, const Catalog& catalog)
{
    return Translator(catalog).defaultValue(expression);
}

TranslatedStatement translateDomain(const QString& function, const QString& expression, const QString& domain,
                                    const QString& criteria, const Catalog& catalog)
{
    return Translator(catalog).domain(function, expression, domain, criteria);
}

} // namespace pv::dao::jet
