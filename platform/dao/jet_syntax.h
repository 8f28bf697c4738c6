#pragma once

// Syntax tree of the Jet SQL dialect and its parser.

#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

namespace pv::dao::jet {

struct Expr;
struct Select;
struct FromItem;
using ExprP = std::shared_ptr<Expr>;
using SelectP = std::shared_ptr<Select>;
using FromP = std::shared_ptr<FromItem>;

struct Expr {
    enum class Kind {
        Null, Number, Text, Date, Bool, // literals
        Column,   // [qualifier.]name; also unknown names, which become parameters
        Star,     // [qualifier.]*
        Param,    // ? (positional)
        Unary,    // op: "-", "+", "not"
        Binary,   // op: lower-case operator or keyword ("and", "mod", "&", "<>", ...)
        Call,     // text: function name; star: Count(*)
        Between,  // args: value, low, high
        InList,   // args: value, items...
        InSelect, // args: value; select
        IsNull,   // args: value
        Like,     // args: value, pattern
        Exists,   // select
        Subquery, // select
    };
    Kind kind = Kind::Null;
    QString text;      // literal text, number text, name, function name, operator
    QString qualifier; // Column and Star
    double number = 0; // Number and Date (serial), Bool (-1 or 0)
    bool negated = false; // Not Between, Not In, Is Not Null, Not Like
    bool star = false;    // Count(*)
    std::vector<ExprP> args;
    SelectP select;
    int pos = 0; // offset in the statement text, for messages
};

struct FromItem {
    enum class Kind { Table, Join, Subquery };
    Kind kind = Kind::Table;
    QString name;  // table or saved query
    QString alias; // empty when none
    QString join;  // "inner", "left", "right"
    FromP left, right;
    ExprP on;
    SelectP select;
};

struct SelectItem {
    ExprP expr;
    QString alias;
};

struct OrderItem {
    ExprP expr;
    bool desc = false;
};

struct Select {
    bool distinct = false;
    bool distinctRow = false;
    long long top = -1;
    std::vector<SelectItem> items;
    QString into;
    std::vector<FromP> from; // comma-separated sources
    ExprP where;
    std::vector<ExprP> groupBy;
    ExprP having;
    // UNION: the selects that follow this one, each with its ALL flag; the ORDER BY then
    // applies to the whole union.
    std::vector<std::pair<SelectP, bool>> unions;
    std::vector<OrderItem> orderBy;
};

struct Statement {
    enum class Kind { Select, Transform, Insert, Update, Delete };
    Kind kind = Kind::Select;
    QStringList declaredParameters; // PARAMETERS clause, in order
    SelectP select;                 // Select, Transform, Insert ... Select
    // Transform
    ExprP transformValue;
    ExprP pivot;
    std::vector<ExprP> pivotIn;
    bool hasPivotIn = false;
    // Insert
    QString table;
    QStringList columns;
    std::vector<ExprP> values;
    // Update and Delete
    std::vector<FromP> from;
    std::vector<std::pair<ExprP, ExprP>> assignments;
    ExprP where;
    QString deleteTarget; // the T of DELETE T.* FROM ...
};

// Parses one statement; throws pv::RuntimeError naming the construct that is not understood.
Statement parseStatement(const QString& sql);

// Parses a lone expression (the criteria texts of domain functions and Find).
ExprP parseExpression(const QString& text);

// Parses a field's validation rule. A comparison in it may leave out its left side, which is then
// the field named `field` (">=1 And <=53", "Is Null Or Between 1 And 999"), and a bare value is
// compared with the field for equality ("Like 'A*' Or -1").
ExprP parseRule(const QString& text, const QString& field);

// Date literal text (#mm/dd/yyyy [hh:nn[:ss]]#, also yyyy-mm-dd) as a serial day number.
bool parseDateLiteral(const QString& text, double* serial);

} // namespace pv::dao::jet
