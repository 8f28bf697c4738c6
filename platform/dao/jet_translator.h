#pragma once

// Internal to the dialect: the translator of a parsed statement into SQLite, in two halves along
// its seam. jet_statements.cpp turns statements, their sources and select lists into SQL;
// jet_expressions.cpp turns expressions (and the validation rules and defaults that are
// expressions) into SQL, reaching back into the statement half only for subqueries.

#include "platform/dao/jet_errors.h"
#include "platform/dao/jet_syntax.h"
#include "platform/dao/jet_translate.h"
#include "platform/dao/sql_quoting.h"

#include <QHash>

#include <vector>

namespace pv::dao::jet::detail {

inline QString fold(const QString& name)
{
    return name.toCaseFolded();
}

inline const QString kCollate = QStringLiteral(" COLLATE JETTEXT");

enum class Kind { Unknown, Number, Text, Date, Bool };

inline Kind kindOf(int daoType)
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

inline bool numeric(int daoType)
{
    const Kind k = kindOf(daoType);
    return k == Kind::Number || k == Kind::Date || k == Kind::Bool;
}

inline bool integral(int daoType)
{
    return daoType == TypeBoolean || daoType == TypeByte || daoType == TypeInteger || daoType == TypeLong;
}

// A translated expression.
struct Out {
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
    QString expr;   // a merged saved query's column: its expression over the query's own tables
};

// A stored table the rows of a select come from, and how the statement names it.
struct BaseTable {
    QString table;  // stored name
    QString ref;    // the name the statement uses for it
    QString sqlRef; // ... as SQLite names it
    bool rowIds = true;
};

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
    QString mergeFrom, mergeWhere, mergeOrder;
    std::vector<BaseTable> mergeBases;
    std::vector<Column> columns;

    const Column* find(const QString& foldedName) const
    {
        for (const Column& c : columns)
            if (c.folded == foldedName)
                return &c;
        return nullptr;
    }
};

struct Scope {
    Scope* parent = nullptr;
    std::vector<Source> sources;
    const std::vector<SelectItem>* items = nullptr; // for aliases used elsewhere in the statement
    QStringList aliases;                            // their aliases, case-folded
    bool inItems = false;
    int currentItem = -1;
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
    QString from, where, order;
    std::vector<BaseTable> bases; // the tables of its FROM, merged queries' included
    // Rows that can be changed: the same select with the row id of each base table that appears
    // once put first, and those tables.
    bool updatable = false;
    QString keyedSql;
    std::vector<BaseTable> keyed;
};

struct Pivot {
    ExprP value;
    QStringList headings; // also what the text of the pivot value is compared with
};

class Translator {
public:
    explicit Translator(const Catalog& catalog) : catalog_(catalog) {}

    TranslatedStatement statement(const QString& jetSql);
    TranslatedStatement domain(const QString& function, const QString& expression, const QString& domainName,
                               const QString& criteria);

    // A validation rule: a condition over the one field of the row `row`.
    QString rule(const QString& text, const QString& field, int daoType, const QString& row);

    // A default value: an expression of constants and the clock.
    QString defaultValue(const QString& text);

private:
    // What a rule or default cannot hold: another field (a parameter here), a subquery, a total.
    void refuseNonConstant(const Expr& e, const QString& text) const;
    static void describe(const Query& q, TranslatedStatement& t);

    // ---- parameters -------------------------------------------------------------------------

    QString parameter(const QString& name);
    QString positionalParameter();

    // ---- sources ----------------------------------------------------------------------------

    // One table, saved query or subquery of the FROM clause.
    void addSource(const FromP& f, Scope& sc);
    Query savedQuery(const QString& name, const QString& text);
    QString fromSql(const FromP& f, Scope& sc);

    // The FROM clause of a statement that reads its saved queries as subqueries.
    QString fromClause(const std::vector<FromP>& from, Scope& sc);
    static void unmerge(Scope& sc);
    QString joinSql(const std::vector<FromP>& from, Scope& sc);

    // A join written in parentheses on the right of another goes to SQLite in parentheses too,
    // and the row ids of its tables cannot be read from outside it.
    void registerSources(const FromP& f, Scope& sc, bool nested = false);

    // ---- queries ----------------------------------------------------------------------------

    Query query(const Statement& st, Scope* parent);
    Query select(const Select& s, Scope* parent, const Pivot* pivot = nullptr);
    QString unionOrderTerm(const OrderItem& o, const Query& q);
    Query selectCore(const Select& s, Scope* parent, const Pivot* pivot, bool collateColumns);

    // DISTINCTROW over a join that shows the fields of some of its tables only: each row of those
    // tables once. Grouping by their row ids does that; with a saved query among them (no row id)
    // the rows are already what Jet gives for the queries of this program.
    QStringList distinctRowGroups(const Select& s, Scope& sc);
    void markSources(const Expr& e, const Scope& sc, std::vector<bool>& used, int depth = 0);
    static bool isDomainName(const QString& lower);
    static bool isAggregateName(const QString& lower);

    // True when the expression or any part of it meets the test.
    template <typename Test>
    static bool anyPart(const Expr& e, Test test)
    {
        if (test(e))
            return true;
        for (const ExprP& a : e.args)
            if (anyPart(*a, test))
                return true;
        return false;
    }

    static bool isAggregateCall(const Expr& e);
    static bool isSubquery(const Expr& e);
    static bool hasSubquery(const Select& s);
    static bool hasAggregate(const Select& s);
    Query crosstab(const Statement& st, Scope* parent);

    // ---- statements -------------------------------------------------------------------------

    QString insert(const Statement& st);
    static void flattenInner(const FromP& f, std::vector<FromP>& tables, std::vector<ExprP>& ons, bool& outer);
    QString update(const Statement& st);
    QString remove(const Statement& st);

    // ---- domain functions -------------------------------------------------------------------

    Query domainQuery(const QString& function, const QString& expression, const QString& domainName,
                      const QString& criteria);
    Out domainCall(const Expr& e, Scope& sc);

    // ---- expressions ------------------------------------------------------------------------

    static QString value(const Out& o) { return o.truth ? QStringLiteral("(-") + o.sql + u')' : o.sql; }

    // A value handed to one of the dialect's functions: a date goes as a date, not as its serial
    // number, so Format, & and the date functions treat it as one.
    static QString argument(const Out& o);
    QString condition(const Expr& e, Scope& sc) { return translate(e, sc).sql; }

    QString orderTerm(const Expr& e, Scope& sc);
    void findColumn(const Expr& e, Scope& sc, const Source** src, const Column** col);
    static QString columnSql(const Source& s, const Column& c);
    Out columnOut(const Source& s, const Column& c);
    bool aliasOut(const Expr& e, Scope& sc, Out* out);
    Out column(const Expr& e, Scope& sc);
    Out translate(const Expr& e, Scope& sc);
    void flattenConcat(const Expr& e, std::vector<const Expr*>& parts);
    Out binary(const Expr& e, Scope& sc);
    Out aggregate(const Expr& e, Scope& sc, const QString& lower);
    QString pivotCondition(Scope& sc);
    Out call(const Expr& e, Scope& sc);
    const Catalog& catalog_;
    QStringList parameters_;
    QList<int> positional_;
    int positionalCount_ = 0;
    QStringList expanding_;
    bool cacheable_ = true;
    QHash<const FromItem*, int> sourceByItem_;
    ExprP pivotExpr_;
    bool keysWanted_ = false; // the next select made is the statement's own: give its row keys
};

} // namespace pv::dao::jet::detail
