/*
 * Turns a parsed Jet statement into SQLite text, together with the column names, types, parameters
 * and row keys a caller needs. The sources of a FROM are registered in a Scope first, because
 * expressions are resolved against them; the clauses are then translated and put together. Saved
 * queries expand recursively, and one that only picks rows and columns can be merged into the
 * select that reads it instead of being nested. Parameters, the stack of open saved queries and
 * the cacheable flag build up in members during translation, so a fresh Translator is used for
 * every statement.
 */
#include "platform/dao/jet_translator.h"

#include <algorithm>

namespace pv::dao::jet {

namespace detail {

TranslatedStatement Translator::statement(const QString& jetSql)
{
    const Statement st = parseStatement(jetSql);
    // Declared parameters take their numbers before the body is translated, so PARAMETERS a, b
    // gives ?1 and ?2 even if the query mentions b first.
    for (const QString& p : st.declaredParameters)
        parameter(p);
    TranslatedStatement t;
    switch (st.kind) {
    case Statement::Kind::Select:
    case Statement::Kind::Transform: {
        // Row keys are wanted for a plain select only, not for a crosstab or a SELECT INTO. The
        // first selectCore to run takes the flag and clears it.
        keysWanted_ = st.kind == Statement::Kind::Select && st.select->into.isEmpty();
        const Query q = query(st, nullptr);
        t.kind = st.select->into.isEmpty() ? TranslatedStatement::Kind::Select : TranslatedStatement::Kind::SelectInto;
        describe(q, t);
        t.keyedSql = q.keyedSql;
        for (const BaseTable& b : q.keyed)
            t.keyedTables.push_back({b.table, b.ref});
        if (!st.select->into.isEmpty()) {
            // An existing target table is named in its stored spelling, a new one as the statement
            // writes it.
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
    // Read after the translation, which is what adds parameters and, for a crosstab without fixed
    // headings, clears the cacheable flag.
    t.parameterNames = parameters_;
    t.cacheable = cacheable_;
    return t;
}

TranslatedStatement Translator::domain(const QString& function, const QString& expression, const QString& domainName,
                                       const QString& criteria)
{
    TranslatedStatement t;
    t.kind = TranslatedStatement::Kind::Select;
    describe(domainQuery(function, expression, domainName, criteria), t);
    t.parameterNames = parameters_;
    t.cacheable = cacheable_;
    return t;
}

// The two lists run in parallel: entry i of each describes output column i.
void Translator::describe(const Query& q, TranslatedStatement& t)
{
    t.sql = q.sql;
    for (const Column& c : q.columns) {
        t.columnNames << c.name;
        t.columnTypes << c.type;
    }
}

// Gives the same number to every use of a name, compared in folded form. The first name seen
// becomes ?1, a second one ?2, and a repeat of the first is ?1 again.
QString Translator::parameter(const QString& name)
{
    const QString f = fold(name);
    int index = -1;
    // Positional parameters are stored under names such as "1", so they are skipped here;
    // otherwise a named parameter called 1 would be joined with one of them.
    for (int i = 0; i < parameters_.size(); ++i)
        if (fold(parameters_[i]) == f && !positional_.contains(i))
            index = i;
    if (index < 0) {
        parameters_ << name;
        index = int(parameters_.size()) - 1;
    }
    return u'?' + QString::number(index + 1);
}

// Every call makes a new parameter, named by its count among the positional ones. After one named
// parameter, the first positional one is called "1" but is written ?2.
QString Translator::positionalParameter()
{
    parameters_ << QString::number(++positionalCount_);
    positional_ << int(parameters_.size()) - 1;
    return u'?' + QString::number(parameters_.size());
}

// Resolves one FROM item to a subquery, a table or a saved query, in that order, and appends it to
// the scope. A table wins over a saved query of the same name.
void Translator::addSource(const FromP& f, Scope& sc)
{
    Source s;
    if (f->kind == FromItem::Kind::Subquery) {
        if (f->alias.isEmpty())
            throw unsupported(QStringLiteral("(SELECT ...) uden AS-navn i FROM"));
        Statement inner;
        inner.select = f->select;
        // Translated without a parent scope, so a select inside FROM cannot refer to columns of
        // the statement around it.
        const Query q = query(inner, nullptr);
        s.ref = f->alias;
        s.sqlRef = quoteId(f->alias);
        s.sql = u'(' + q.sql + QStringLiteral(") AS ") + s.sqlRef;
        s.columns = q.columns;
    } else {
        const QString stored = catalog_.tableName(f->name);
        if (!stored.isEmpty()) {
            s.baseTable = true;
            s.table = stored;
            s.ref = f->alias.isEmpty() ? stored : f->alias;
            s.sqlRef = quoteId(s.ref);
            s.sql = quoteId(stored);
            if (!f->alias.isEmpty())
                s.sql += QStringLiteral(" AS ") + s.sqlRef;
            // The order from the catalog is kept, and it is the order in which a * lists the
            // fields.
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
            // The pieces of the saved query are kept beside its nested form, so that selectCore
            // can choose between reading it as a subquery and merging it.
            s.mergeable = q.mergeable;
            s.mergeFrom = q.from;
            s.mergeWhere = q.where;
            s.mergeOrder = q.order;
            s.mergeBases = q.bases;
        }
    }
    s.folded = fold(s.ref);
    // Names must be unique within one FROM, since columns are found by them. The same table may
    // appear twice only if an alias tells the two apart.
    if (sc.findSource(s.folded))
        throw Error(3075, QStringLiteral("Tabellen eller forespørgslen '%1' er nævnt to gange i FROM uden "
                                         "et AS-navn.").arg(s.ref));
    sc.sources.push_back(std::move(s));
}

// Expands a saved query in place. Its parameters join those of the statement, so a name used in
// both is one parameter with one value.
Query Translator::savedQuery(const QString& name, const QString& text)
{
    const QString f = fold(name);
    // expanding_ holds the queries currently being expanded, outermost first. Finding the name
    // there means that it refers to itself, directly or through others; the size limit stops very
    // deep nesting before the recursion grows further.
    if (expanding_.contains(f) || expanding_.size() > 32)
        throw Error(3103, QStringLiteral("Cirkulær reference forårsaget af forespørgslen '%1'.").arg(name));
    expanding_ << f;
    const Statement st = parseStatement(text);
    if (st.kind != Statement::Kind::Select && st.kind != Statement::Kind::Transform)
        throw Error(3078, QStringLiteral("Forespørgslen '%1' er ikke en udvælgelsesforespørgsel og kan ikke "
                                         "bruges som tabel.").arg(name));
    for (const QString& p : st.declaredParameters)
        parameter(p);
    Query q = query(st, nullptr);
    // Taken off again so that the same query can be used a second time beside this one, which is
    // no circle.
    expanding_.removeLast();
    return q;
}

// Writes a FROM item as text from sources registered earlier; registerSources must have run on the
// same items, because leaves are looked up by their address.
QString Translator::fromSql(const FromP& f, Scope& sc)
{
    if (f->kind != FromItem::Kind::Join)
        return sc.sources[sourceByItem_.value(f.get())].sql;
    const QString type = f->join == u"left" ? QStringLiteral(" LEFT JOIN ")
                       : f->join == u"right" ? QStringLiteral(" RIGHT JOIN ") : QStringLiteral(" INNER JOIN ");
    QString right = fromSql(f->right, sc);
    // Joins group from the left in SQLite, so only a join on the right side needs parentheses to
    // keep its shape: a JOIN (b JOIN c ON ...) ON ...
    if (f->right->kind == FromItem::Kind::Join)
        right = u'(' + right + u')';
    return fromSql(f->left, sc) + type + right + QStringLiteral(" ON ") + condition(*f->on, sc);
}

// The plain way to handle FROM, without merging. All sources are registered before any text is
// made, because an ON condition may name any of them.
QString Translator::fromClause(const std::vector<FromP>& from, Scope& sc)
{
    for (const FromP& f : from)
        registerSources(f, sc);
    unmerge(sc);
    return joinSql(from, sc);
}

// Drops the stored expressions of merged columns. They refer to tables inside the saved query,
// which are not visible once it is read as a subquery.
void Translator::unmerge(Scope& sc)
{
    for (Source& src : sc.sources)
        for (Column& c : src.columns)
            c.expr.clear();
}

QString Translator::joinSql(const std::vector<FromP>& from, Scope& sc)
{
    QStringList parts;
    for (const FromP& f : from)
        parts << fromSql(f, sc);
    return parts.join(QStringLiteral(", "));
}

// Walks joins from left to right, so sources end up in the order they are written, which is also
// the order a bare * lists them.
void Translator::registerSources(const FromP& f, Scope& sc, bool nested)
{
    if (f->kind == FromItem::Kind::Join) {
        registerSources(f->left, sc, nested);
        // Everything below a join on the right side is nested, since fromSql puts it in
        // parentheses. In a JOIN (b JOIN c), a offers its rowid for keys while b and c do not.
        registerSources(f->right, sc, nested || f->right->kind == FromItem::Kind::Join);
        return;
    }
    addSource(f, sc);
    sc.sources.back().rowIds = !nested;
    // Stores an index and not a pointer, because the vector of sources may move as it grows.
    sourceByItem_.insert(f.get(), int(sc.sources.size()) - 1);
}

Query Translator::query(const Statement& st, Scope* parent)
{
    if (st.kind == Statement::Kind::Transform)
        return crosstab(st, parent);
    return select(*st.select, parent);
}

// Translates a select and the UNION parts that follow it. Names come from the first part, types
// from all parts together, and an ORDER BY applies to the whole.
Query Translator::select(const Select& s, Scope* parent, const Pivot* pivot)
{
    // True if at least one part is joined by UNION without ALL. The first select then carries the
    // text collation, so that duplicates are found as the database compares texts.
    const bool distinctUnion = std::any_of(s.unions.begin(), s.unions.end(), [](const auto& u) { return !u.second; });
    Query first = selectCore(s, parent, pivot, distinctUnion);
    if (s.unions.empty())
        return first;
    // A union can be neither merged into an outer select nor updated, and its rows do not belong
    // to single table rows, so what selectCore offered for the first part alone is withdrawn.
    first.mergeable = false;
    first.updatable = false;
    first.keyedSql.clear();
    first.keyed.clear();
    QString sql = first.sql;
    for (const auto& [part, all] : s.unions) {
        if (!part->orderBy.empty() || !part->unions.empty())
            throw unsupported(QStringLiteral("UNION ... ORDER BY"));
        if (part->top >= 0 || s.top >= 0)
            throw unsupported(QStringLiteral("TOP ... UNION"));
        const Query q = selectCore(*part, parent, nullptr, false);
        if (q.columns.size() != first.columns.size())
            throw Error(3307, QStringLiteral("Antallet af kolonner i de to valgte tabeller eller forespørgsler i "
                                             "en foreningsforespørgsel stemmer ikke overens."));
        for (size_t i = 0; i < q.columns.size(); ++i) {
            int& t = first.columns[i].type;
            const int u = q.columns[i].type;
            if (t == u || u == TypeUnknown)
                continue;
            // An unknown type takes the other part's, two different number types become Double,
            // and a mix such as number and text becomes unknown.
            t = t == TypeUnknown ? u : (kindOf(t) == Kind::Number && kindOf(u) == Kind::Number) ? TypeDouble : TypeUnknown;
        }
        sql += (all ? QStringLiteral(" UNION ALL ") : QStringLiteral(" UNION ")) + q.sql;
    }
    if (!s.orderBy.empty()) {
        QStringList terms;
        for (const OrderItem& o : s.orderBy)
            terms << unionOrderTerm(o, first) + (o.desc ? QStringLiteral(" DESC") : QString());
        // Made into a subquery so that the terms can name the output columns of the union together
        // with a collation.
        sql = QStringLiteral("SELECT * FROM (") + sql + QStringLiteral(") ORDER BY ") + terms.join(QStringLiteral(", "));
    }
    first.sql = sql;
    return first;
}

// Only an output column or its position can order a union. A column name may be qualified, which
// also finds a column called "Stationer.Navn"; the first match in list order wins.
QString Translator::unionOrderTerm(const OrderItem& o, const Query& q)
{
    const Expr& e = *o.expr;
    if (e.kind == Expr::Kind::Column) {
        const QString wanted = fold(e.qualifier.isEmpty() ? e.text : e.qualifier + u'.' + e.text);
        const QString bare = fold(e.text);
        for (const Column& c : q.columns)
            if (c.folded == wanted || (c.folded == bare))
                return quoteId(c.name) + (numeric(c.type) ? QString() : kCollate);
    }
    // Positions count from 1: with three columns, 1 to 3 are accepted and 4 is refused. The number
    // is passed on as written.
    if (e.kind == Expr::Kind::Number && e.number >= 1 && e.number <= double(q.columns.size()))
        return e.text;
    throw unsupported(QStringLiteral("ORDER BY af et udtryk i en foreningsforespørgsel"));
}

// Builds one select: sources, output columns, pivot columns, then the clauses from WHERE to TOP.
// It also records what an outer select or the caller may do with the result: merge it, update it
// or read it by row key. collateColumns gives the text columns the collation even without
// DISTINCT.
Query Translator::selectCore(const Select& s, Scope* parent, const Pivot* pivot, bool collateColumns)
{
    // Only the statement's own select is read by row key; the selects inside it come later.
    const bool withKeys = keysWanted_;
    // Cleared before the sources are registered, because a subquery or saved query among them runs
    // through this function too and would take the flag.
    keysWanted_ = false;
    Scope sc;
    sc.parent = parent;
    for (const FromP& f : s.from)
        registerSources(f, sc);
    sc.items = &s.items;
    for (const SelectItem& item : s.items)
        sc.aliases << fold(item.alias);
    // One saved query that only picks rows and columns: read its tables directly. Not with
    // subqueries in the statement, whose own tables could take the merged names.
    const bool merge = sc.sources.size() == 1 && sc.sources.front().mergeable && s.from.size() == 1
                     && s.from.front()->kind == FromItem::Kind::Table && !hasSubquery(s);
    if (!merge)
        unmerge(sc);
    // When merging, the tables of the saved query stand directly in this FROM, and its columns are
    // written as the expressions they stand for.
    const QString from = merge ? sc.sources.front().mergeFrom : joinSql(s.from, sc);

    struct OutCol {
        QString sql;
        QString name;
        QString source;
        bool columnRef = false;
        int type = TypeUnknown;
    };
    std::vector<OutCol> cols;
    for (size_t i = 0; i < s.items.size(); ++i) {
        const SelectItem& item = s.items[i];
        if (item.expr->kind == Expr::Kind::Star) {
            bool any = false;
            for (const Source& src : sc.sources) {
                // A qualified star takes only its own source. If no source has that name, any
                // stays false and the statement is refused.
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
            // Numbered by the place in the select list, counted from 0: an unnamed expression in
            // third place becomes Expr1002.
            c.name = QStringLiteral("Expr%1").arg(1000 + int(i));
        }
        cols.push_back(c);
    }
    // Two columns of one name are told apart by their source, as "Stationer.Navn".
    QHash<QString, int> count;
    // Counts every output name, aliases included, but only plain column references are renamed
    // below. An alias stays as the user wrote it.
    for (const OutCol& c : cols)
        ++count[fold(c.name)];
    for (OutCol& c : cols)
        if (c.columnRef && count[fold(c.name)] > 1)
            c.name = c.source + u'.' + c.name;

    Query q;
    QStringList list;
    // DISTINCT compares the output columns, so texts need the collation there to drop rows that
    // differ in ways the database ignores.
    const bool collate = collateColumns || s.distinct;
    for (const OutCol& c : cols) {
        list << c.sql + (collate && !numeric(c.type) ? kCollate : QString()) + QStringLiteral(" AS ") + quoteId(c.name);
        q.columns.push_back({c.name, fold(c.name), c.name, c.type, {}});
    }

    // Adds one column per heading. Each translates the same value expression again, with
    // aggregateFilter set to the heading at hand; the filter is cleared afterwards so that HAVING
    // and ORDER BY do not pick it up.
    if (pivot) {
        sc.inItems = true;
        for (int i = 0; i < pivot->headings.size(); ++i) {
            sc.aggregateFilter = pivot->headings[i];
            const QString cond = pivotCondition(sc);
            const Out o = translate(*pivot->value, sc);
            // A cell without rows is Null, also for an aggregate such as Count that would answer
            // 0.
            list << QStringLiteral("CASE WHEN count(*) FILTER (WHERE %1) = 0 THEN NULL ELSE %2 END AS %3")
                        .arg(cond, value(o), quoteId(pivot->headings[i]));
            q.columns.push_back({pivot->headings[i], fold(pivot->headings[i]), pivot->headings[i], o.type, {}});
        }
        sc.aggregateFilter.clear();
        sc.inItems = false;
    }

    QString tail;
    if (!from.isEmpty())
        tail += QStringLiteral(" FROM ") + from;
    QStringList where;
    // The parentheses keep an OR inside the saved query's condition together when it is joined
    // with this select's own by AND.
    if (merge && !sc.sources.front().mergeWhere.isEmpty())
        where << u'(' + sc.sources.front().mergeWhere + u')';
    if (s.where)
        where << condition(*s.where, sc);
    if (!where.isEmpty())
        tail += QStringLiteral(" WHERE ") + where.join(QStringLiteral(" AND "));
    QStringList groups;
    for (const ExprP& g : s.groupBy)
        groups << orderTerm(*g, sc);
    // DISTINCTROW matters only for several sources and no grouping or aggregate; it is then done
    // as a GROUP BY on row ids.
    if (s.distinctRow && groups.isEmpty() && !hasAggregate(s) && sc.sources.size() > 1)
        groups = distinctRowGroups(s, sc);
    if (!groups.isEmpty())
        tail += QStringLiteral(" GROUP BY ") + groups.join(QStringLiteral(", "));
    if (s.having)
        tail += QStringLiteral(" HAVING ") + condition(*s.having, sc);
    QStringList order;
    if (s.unions.empty()) {
        for (const OrderItem& o : s.orderBy)
            order << orderTerm(*o.expr, sc) + (o.desc ? QStringLiteral(" DESC") : QString());
        if (order.isEmpty() && pivot) // a crosstab comes sorted by its row headings
            for (const ExprP& g : s.groupBy)
                order << orderTerm(*g, sc);
        // The saved query's order is taken over only if this select has none and returns its rows
        // one by one; after grouping, DISTINCT or an aggregate those terms may no longer fit.
        if (order.isEmpty() && merge && !sc.sources.front().mergeOrder.isEmpty() && groups.isEmpty()
            && !s.distinct && !hasAggregate(s))
            order << sc.sources.front().mergeOrder; // the saved query's own order
        q.order = order.join(QStringLiteral(", "));
    }
    if (s.top >= 0 && !order.isEmpty() && s.distinct)
        throw unsupported(QStringLiteral("TOP ... ORDER BY med DISTINCT"));

    if (merge) {
        // A merged select reads the saved query's tables under the names used there, so they are
        // also its base tables.
        q.bases = sc.sources.front().mergeBases;
    } else {
        for (const Source& src : sc.sources)
            if (src.baseTable)
                q.bases.push_back({src.table, src.ref, src.sqlRef, src.rowIds});
    }
    q.updatable = s.unions.empty() && !s.distinct && groups.isEmpty() && !s.having && !pivot;
    // The whole select, with `keys` first in its list. TOP n with an order keeps every row
    // that ties with the n-th on the order, as Jet does: those ranked n or better.
    const QString columnsSql = list.join(QStringLiteral(", "));
    const QString orderSql = order.join(QStringLiteral(", "));
    const auto assemble = [&](const QStringList& keys) {
        const QString head = s.distinct ? QStringLiteral("SELECT DISTINCT ") : QStringLiteral("SELECT ");
        const QString all = keys.isEmpty() ? columnsSql : keys.join(QStringLiteral(", ")) + QStringLiteral(", ") + columnsSql;
        // TOP 2 over the values 10, 20, 20, 30 ranks them 1, 2, 2, 4 and returns three rows, where
        // LIMIT 2 would cut one of the ties. The outer select lists the columns by name, which
        // leaves jet_rank out of the result.
        if (s.top >= 0 && !order.isEmpty()) {
            QStringList outer;
            // The keys are already computed inside the subquery, so the outer list repeats them by
            // their aliases.
            for (int k = 0; k < keys.size(); ++k)
                outer << QStringLiteral("jet_key%1").arg(k);
            for (const Column& c : q.columns)
                outer << quoteId(c.name);
            return QStringLiteral("SELECT %1 FROM (%2%3, rank() OVER (ORDER BY %4) AS jet_rank%5) WHERE jet_rank <= %6 "
                                  "ORDER BY jet_rank")
                .arg(outer.join(QStringLiteral(", ")), head, all, orderSql, tail)
                .arg(s.top);
        }
        QString sql;
        sql.reserve(head.size() + all.size() + tail.size() + orderSql.size() + 32);
        sql += head + all + tail;
        if (!order.isEmpty())
            sql += QStringLiteral(" ORDER BY ") + orderSql;
        // Reached only without an order, where there are no ties to keep, so TOP 5 is simply LIMIT
        // 5.
        if (s.top >= 0)
            sql += QStringLiteral(" LIMIT ") + QString::number(s.top);
        return sql;
    };
    q.sql = assemble({});
    // A second text with the row ids in front. It differs from q.sql only in those extra columns,
    // so both return the same rows.
    if (q.updatable && withKeys) {
        QStringList keys;
        QStringList folded;
        for (const BaseTable& b : q.bases)
            folded << fold(b.table);
        for (size_t i = 0; i < q.bases.size(); ++i) {
            const BaseTable& b = q.bases[i];
            // A table that occurs twice is left out, as are tables inside a parenthesised join.
            // The keys are numbered by those kept, so jet_key0 belongs to keyed[0] even if the
            // first base table was skipped.
            if (folded.count(folded.at(qsizetype(i))) != 1 || !b.rowIds)
                continue;
            keys << QStringLiteral("%1.rowid AS jet_key%2").arg(b.sqlRef).arg(keys.size());
            q.keyed.push_back(b);
        }
        if (!keys.isEmpty())
            q.keyedSql = assemble(keys);
    }
    // Merging is allowed only when reading the rows directly gives the same result. TOP, for
    // instance, must cut before an outer WHERE filters, and grouping must come before it. An order
    // is allowed, because it travels along in q.order.
    q.mergeable = !from.isEmpty() && s.unions.empty() && !s.distinct && groups.isEmpty() && !s.having
                && !hasAggregate(s) && s.top < 0 && !pivot && s.into.isEmpty();
    if (q.mergeable) {
        q.from = from;
        q.where = where.join(QStringLiteral(" AND "));
        // Columns and expressions match by index, since a pivot, which would add columns without
        // an entry in cols, is never mergeable.
        for (size_t i = 0; i < cols.size(); ++i)
            q.columns[i].expr = cols[i].sql;
    }
    return q;
}

// Finds the row ids to group by for DISTINCTROW. For customers joined with orders and only
// customer columns listed, it gives the customer's rowid, so each customer comes once however many
// orders it has.
QStringList Translator::distinctRowGroups(const Select& s, Scope& sc)
{
    std::vector<bool> used(sc.sources.size(), false);
    for (const SelectItem& item : s.items)
        markSources(*item.expr, sc, used);
    // If every source contributes a column, there is nothing to collapse, and an empty list means
    // no grouping.
    if (std::all_of(used.begin(), used.end(), [](bool b) { return b; }))
        return {};
    QStringList groups;
    for (size_t i = 0; i < sc.sources.size(); ++i) {
        if (!used[i])
            continue;
        // A subquery has no rowid to group by, so the whole attempt is given up instead of
        // grouping by only some of the sources.
        if (!sc.sources[i].baseTable)
            return {};
        groups << sc.sources[i].sqlRef + QStringLiteral(".rowid");
    }
    return groups;
}

// Sets used[i] for each source that the expression reads, going down through its arguments. depth
// counts alias steps only and stops at 8, so aliases that refer to each other cannot recurse
// without end.
void Translator::markSources(const Expr& e, const Scope& sc, std::vector<bool>& used, int depth)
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
            // An unqualified name marks every source that has such a column, even if there are
            // several; a qualified one marks the source it names.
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
    for (const ExprP& a : e.args)
        markSources(*a, sc, used, depth);
}

// Searches every clause that can hold an expression, except join conditions; those do not matter
// to the caller, which merges only when FROM has a single item.
bool Translator::hasSubquery(const Select& s)
{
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

// Looks at the select list alone, so an aggregate that stands only in HAVING or ORDER BY does not
// count here.
bool Translator::hasAggregate(const Select& s)
{
    return std::any_of(s.items.begin(), s.items.end(),
                       [](const SelectItem& item) { return anyPart(*item.expr, isAggregateCall); });
}

// Settles the column headings first, from PIVOT ... IN or from the data, and then lets selectCore
// build one column per heading.
Query Translator::crosstab(const Statement& st, Scope* parent)
{
    const Select& s = *st.select;
    if (!s.unions.empty())
        throw unsupported(QStringLiteral("TRANSFORM ... UNION"));
    Pivot p;
    p.value = st.transformValue;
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
        // The headings are read from the data now and written into the SQL, so the text is wrong
        // for later data and must not be reused.
        cacheable_ = false;
        Scope sc;
        sc.parent = parent;
        const QString from = fromClause(s.from, sc);
        const Out pv = translate(*st.pivot, sc);
        // The inner select finds the distinct values, the outer one turns them into text. Sorting
        // is on the value and not on the heading, so the number 2 comes before 10. Date values are
        // marked again, because a stored date carries no subtype.
        QString sql = QStringLiteral("SELECT jet_heading(")
                    + (pv.type == TypeDate ? QStringLiteral("jet_asdate(v)") : QStringLiteral("v"))
                    + QStringLiteral(") FROM (SELECT DISTINCT ") + value(pv)
                    + (numeric(pv.type) ? QString() : kCollate) + QStringLiteral(" AS v");
        if (!from.isEmpty())
            sql += QStringLiteral(" FROM ") + from;
        if (s.where)
            sql += QStringLiteral(" WHERE ") + condition(*s.where, sc);
        sql += QStringLiteral(") ORDER BY v") + (numeric(pv.type) ? QString() : kCollate);
        // The headings query runs during translation, when no parameter has a value yet. The test
        // includes parameters that earlier parts of the statement brought in.
        if (!parameters_.isEmpty())
            throw unsupported(QStringLiteral("TRANSFORM med parametre og uden PIVOT ... IN"));
        p.headings = catalog_.columnValues(sql);
    }
    // Set only while this select is translated, so that other selects do not see the pivot.
    pivotExpr_ = st.pivot;
    Query q = selectCore(s, parent, &p, false);
    pivotExpr_.reset();
    return q;
}

QString Translator::insert(const Statement& st)
{
    const QString table = catalog_.tableName(st.table);
    if (table.isEmpty())
        throw Error(3078, QStringLiteral("Databasen kan ikke finde outputtabellen '%1'.").arg(st.table));
    const QStringList fields = catalog_.fieldNames(table);
    // Finds the stored spelling of a field, and refuses names that the table does not have before
    // SQLite sees the statement.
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
        // Only the part after the last dot counts, so a column told apart as "Stationer.Navn" goes
        // to the field Navn.
        if (targets.isEmpty()) // without a field list the columns go to the fields of their names
            for (const Column& c : q.columns)
                targets << quoteId(storedField(c.name.section(u'.', -1)));
        if (targets.size() != int(q.columns.size()))
            throw Error(3346, QStringLiteral("Antallet af forespørgselsværdier og destinationsfelter er forskelligt."));
        body = q.sql;
    } else {
        // An empty scope, because VALUES has no sources whose columns could be named.
        Scope sc;
        QStringList values;
        for (const ExprP& v : st.values)
            values << value(translate(*v, sc));
        // Without a field list the values fill the table's fields from the first on; fewer values
        // than fields is allowed. With more values than fields the lists differ in length and the
        // check below refuses them.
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

// Takes a join tree apart into its tables and its ON conditions. outer is set when a join is not
// an inner one and is never reset, so the caller must start it as false.
void Translator::flattenInner(const FromP& f, std::vector<FromP>& tables, std::vector<ExprP>& ons, bool& outer)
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

// Assignments are resolved first, as they decide the target table; then the statement is written
// for one source or for a join.
QString Translator::update(const Statement& st)
{
    Scope sc;
    const QString from = fromClause(st.from, sc);
    // The assignments name fields of one table: the target.
    const Source* target = nullptr;
    QStringList sets;
    for (const auto& [lhs, rhs] : st.assignments) {
        const Source* src = nullptr;
        const Column* col = nullptr;
        findColumn(*lhs, sc, &src, &col);
        if (!col)
            throw Error(3073, QStringLiteral("Handlingen skal bruge et felt, der kan opdateres: '%1'.").arg(lhs->text));
        // Target and source are compared by address, which works because the scope's sources no
        // longer change after fromClause. Two aliases of one table count as different targets.
        if (target && target != src)
            throw unsupported(QStringLiteral("UPDATE af felter fra flere tabeller"));
        target = src;
        if (!target->baseTable)
            throw unsupported(QStringLiteral("UPDATE gennem en forespørgsel"));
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
    // Moving the ON conditions to WHERE gives the same rows only for inner joins; in an outer join
    // it would drop the rows without a match.
    if (outer)
        throw unsupported(QStringLiteral("UPDATE over LEFT/RIGHT JOIN"));
    QStringList others;
    // SQLite's UPDATE ... FROM has the target in scope already, and naming it again would join the
    // table with itself.
    for (const Source& s : sc.sources)
        if (&s != target)
            others << s.sql;
    QStringList conds;
    for (const ExprP& on : ons)
        conds << condition(*on, sc);
    if (!where.isEmpty())
        conds << where;
    QString sql = QStringLiteral("UPDATE ") + target->sql + QStringLiteral(" SET ") + sets.join(QStringLiteral(", "))
                + QStringLiteral(" FROM ") + others.join(QStringLiteral(", "));
    if (!conds.isEmpty())
        sql += QStringLiteral(" WHERE ") + conds.join(QStringLiteral(" AND "));
    return sql;
}

// Works out the one table to delete from. With several sources the statement must name it, by
// alias if it has one, since findSource looks for the name used in FROM.
QString Translator::remove(const Statement& st)
{
    Scope sc;
    const QString from = fromClause(st.from, sc);
    const Source* target = nullptr;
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
    // DELETE takes no join in SQLite, so a subquery collects the row ids of the target. A row
    // joined several times appears several times there, which does not matter to IN.
    QString sub = QStringLiteral("SELECT ") + target->sqlRef + QStringLiteral(".rowid FROM ") + from;
    if (!where.isEmpty())
        sub += QStringLiteral(" WHERE ") + where;
    // The alias belongs to the subquery; the outer DELETE needs the bare table, so Ordrer AS o is
    // cut to Ordrer.
    QString table = target->sql;
    if (table.contains(QStringLiteral(" AS ")))
        table = table.section(QStringLiteral(" AS "), 0, 0);
    return QStringLiteral("DELETE FROM ") + table + QStringLiteral(" WHERE rowid IN (") + sub + u')';
}

// Builds a syntax tree for the call as if it were written out: DSum of Pris over Ordrer becomes
// SELECT Sum(Pris) FROM Ordrer. The domain may therefore be a table or a saved query. The function
// name is matched without regard to case.
Query Translator::domainQuery(const QString& function, const QString& expression, const QString& domainName,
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
    auto sel = std::make_shared<Select>();
    ExprP e = parseExpression(expression);
    if (!agg.isEmpty()) {
        auto call = std::make_shared<Expr>();
        call->kind = Expr::Kind::Call;
        call->text = agg;
        // DCount("*") has to become Count(*), which counts rows; a star passed as an ordinary
        // argument would not be an expression.
        if (e->kind == Expr::Kind::Star)
            call->star = true;
        else
            call->args = {e};
        e = call;
    } else {
        // DFirst and DLookup use no aggregate: one row is read with TOP 1, without an order, so
        // which of several matching rows comes first is left to SQLite.
        sel->top = 1;
    }
    sel->items.push_back({e, QString()});
    auto src = std::make_shared<FromItem>();
    src->kind = FromItem::Kind::Table;
    src->name = domainName;
    sel->from.push_back(src);
    // Criteria of blanks alone counts as none and leaves all rows in.
    if (!criteria.trimmed().isEmpty())
        sel->where = parseExpression(criteria);
    return select(*sel, nullptr);
}

} // namespace detail

// Makes a new Translator for every call, so parameters and open saved queries from one statement,
// also a failed one, cannot reach the next.
TranslatedStatement translate(const QString& jetSql, const Catalog& catalog)
{
    return detail::Translator(catalog).statement(jetSql);
}

TranslatedStatement translateDomain(const QString& function, const QString& expression, const QString& domain,
                                    const QString& criteria, const Catalog& catalog)
{
    return detail::Translator(catalog).domain(function, expression, domain, criteria);
}

} // namespace pv::dao::jet
