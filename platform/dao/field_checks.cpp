// The checks a stored table's fields put on the values written to them, in one list: the
// table's triggers test them for any SQL that writes the table, and the layer tests them itself
// for its own updates, where it already holds the values (the update trigger then stands aside).

#include "platform/dao/engine_p.h"

#include "platform/dao/jet_syntax.h"

#include <algorithm>
#include <cmath>

namespace pv::dao {

// A rule on a number field made only of comparisons with number literals (">=0",
// "Between 1 And 53 Or Is Null"), worked out here as SQL would, Null included; any other rule
// is left to the rule's SQL translation.
class NumericRule {
public:
    // Parses the field's validation rule and turns it into a tree of nodes, all or nothing: one
    // part that node cannot take gives a null pointer. DatabaseImpl::breaks then runs the rule as
    // SQL instead.
    static std::shared_ptr<NumericRule> of(const FieldData& field)
    {
        // Text and Memo rules go to SQL, since the tree compares values as doubles only.
        if (field.type == FieldType::Text || field.type == FieldType::Memo)
            return nullptr;
        auto rule = std::make_shared<NumericRule>();
        try {
            rule->root_ = rule->node(*jet::parseRule(field.validationRule, field.name), field.name);
        } catch (const std::exception&) {
            // A rule the parser does not read is left to its SQL translation, which checks it.
            return nullptr;
        }
        return rule->root_ ? rule : nullptr;
    }

    // -1 Null, 0 false, 1 true.
    int holds(const Variant& v) const { return eval(*root_, v); }

private:
    // One step of the rule. Compare holds its operator in op and one number, Between its two
    // bounds, In its list; And, Or and Not hold their operands in args.
    struct Node {
        enum Kind { Compare, Between, In, IsNull, And, Or, Not } kind;
        QString op;
        bool negated = false;
        std::vector<double> numbers;
        std::vector<std::unique_ptr<Node>> args;
    };

    // Reads a number, date or Boolean literal, signed or not, into out. On false, out is left as
    // it was.
    static bool literal(const jet::Expr& e, double* out)
    {
        using K = jet::Expr::Kind;
        if (e.kind == K::Number || e.kind == K::Date || e.kind == K::Bool) {
            *out = e.number;
            return true;
        }
        // A sign is a node of its own around the literal, so -5 is read as 5 by the inner call and
        // negated here.
        if (e.kind == K::Unary && (e.text == u"-" || e.text == u"+") && literal(*e.args[0], out)) {
            *out = e.text == u"-" ? -*out : *out;
            return true;
        }
        return false;
    }

    // Only the unqualified name of the rule's own field counts, in any case. A rule that mentions
    // another column therefore fails here and goes to SQL.
    static bool isField(const jet::Expr& e, const QString& field)
    {
        return e.kind == jet::Expr::Kind::Column && e.qualifier.isEmpty() && foldName(e.text) == foldName(field);
    }

    // Builds the tree from the parsed rule, top down. A null result from any depth is passed up to
    // of, so a tree is never returned with a part missing.
    std::unique_ptr<Node> node(const jet::Expr& e, const QString& field)
    {
        using K = jet::Expr::Kind;
        auto n = std::make_unique<Node>();
        n->negated = e.negated;
        double d = 0;
        if (e.kind == K::Binary && (e.text == u"and" || e.text == u"or")) {
            n->kind = e.text == u"and" ? Node::And : Node::Or;
        } else if (e.kind == K::Unary && e.text == u"not") {
            n->kind = Node::Not;
        } else if (e.kind == K::Binary && e.args.size() == 2 && isField(*e.args[0], field) && literal(*e.args[1], &d)) {
            static const QStringList ops = {QStringLiteral("="), QStringLiteral("<>"), QStringLiteral("<"),
                                            QStringLiteral(">"), QStringLiteral("<="), QStringLiteral(">=")};
            // Any other operator makes the whole rule fall back to SQL. eval relies on this list,
            // as it takes whatever is not one of the first five for ">=".
            if (!ops.contains(e.text))
                return nullptr;
            n->kind = Node::Compare;
            n->op = e.text;
            n->numbers = {d};
            return n;
        } else if ((e.kind == K::Between || e.kind == K::InList || e.kind == K::IsNull) && isField(*e.args[0], field)) {
            n->kind = e.kind == K::Between ? Node::Between : e.kind == K::InList ? Node::In : Node::IsNull;
            // args[0] is the field itself, so the bounds or list members start at 1 and land in
            // numbers from 0.
            for (size_t i = 1; i < e.args.size(); ++i) {
                if (!literal(*e.args[i], &d))
                    return nullptr;
                n->numbers.push_back(d);
            }
            return n;
        } else {
            return nullptr;
        }
        // Only And, Or and Not get here; the leaf kinds have returned above.
        for (const auto& a : e.args) {
            auto child = node(*a, field);
            if (!child)
                return nullptr;
            n->args.push_back(std::move(child));
        }
        return n;
    }

    // Works in SQL's three-valued logic. For "Between 1 And 53 Or Is Null", Null gives -1 Or 1,
    // which is 1, so the rule holds; 60 gives 0 Or 0, which is 0, so it is broken.
    static int eval(const Node& n, const Variant& v)
    {
        const bool null = v.isNull();
        // The 0 for Null is only a filler: each kind that compares x tests null first.
        const double x = null ? 0 : v.numberValue();
        // Null stays Null when negated; only 0 and 1 swap.
        const auto negate = [&](int t) { return t < 0 ? t : (n.negated ? 1 - t : t); };
        switch (n.kind) {
        case Node::IsNull: return negate(null ? 1 : 0);
        case Node::Compare: {
            if (null)
                return -1;
            const double y = n.numbers[0];
            const bool r = n.op == u"=" ? x == y : n.op == u"<>" ? x != y : n.op == u"<" ? x < y
                         : n.op == u">" ? x > y : n.op == u"<=" ? x <= y : x >= y;
            return r ? 1 : 0;
        }
        // Both bounds are included. Bounds given in reverse, as in Between 5 And 1, match no
        // number.
        case Node::Between:
            return null ? -1 : negate(x >= n.numbers[0] && x <= n.numbers[1] ? 1 : 0);
        case Node::In:
            return null ? -1 : negate(std::find(n.numbers.begin(), n.numbers.end(), x) != n.numbers.end() ? 1 : 0);
        case Node::Not: {
            const int a = eval(*n.args[0], v);
            return a < 0 ? a : 1 - a;
        }
        // A false side decides even when the other is Null; otherwise Null wins over true.
        case Node::And: {
            const int a = eval(*n.args[0], v), b = eval(*n.args[1], v);
            return (a == 0 || b == 0) ? 0 : (a < 0 || b < 0) ? -1 : 1;
        }
        // The mirror of And: a true side decides even when the other is Null.
        case Node::Or: {
            const int a = eval(*n.args[0], v), b = eval(*n.args[1], v);
            return (a == 1 || b == 1) ? 1 : (a < 0 || b < 0) ? -1 : 0;
        }
        }
        return -1;
    }

    // Set in every rule that of returns, so holds can use it without a test.
    std::unique_ptr<Node> root_;
};

// The order of the list decides which error is raised when a value breaks several checks. The
// checks point to the table's FieldData, so they must not outlive the table's fields.
std::vector<FieldCheck> fieldChecks(const TableDefData& t)
{
    // Folded names of the fields that a primary or required index keeps from being Null, though
    // the field itself may not be marked required.
    QSet<QString> indexRequired;
    for (const auto& i : t.indexes)
        if (i->primary || i->required)
            for (const QString& f : i->fields)
                indexRequired.insert(foldName(bareField(f)));

    std::vector<FieldCheck> checks;
    const auto add = [&](const FieldData& f, FieldCheck::Kind kind, const QStringList& message, qint64 lo = 0,
                         qint64 hi = 0) { checks.push_back({kind, &f, lo, hi, message, {}, {}}); };
    for (const auto& fp : t.fields) {
        const FieldData& f = *fp;
        // A counter gets neither the Null check nor the text check, but keeps its range check.
        const bool counter = (f.attributes & dbAutoIncrField) != 0;
        if (!counter && f.required)
            add(f, FieldCheck::IsNull, {QString::number(jet::RequiredNull), f.name});
        else if (!counter && indexRequired.contains(foldName(f.name)))
            add(f, FieldCheck::IsNull, {QString::number(jet::NullInIndex)});
        switch (f.type) {
        case FieldType::Text:
        case FieldType::Memo:
            // A size of 0 means no length check; a Memo never has one.
            if (f.type == FieldType::Text && f.size > 0)
                add(f, FieldCheck::LongerThan, {QString::number(jet::FieldTooSmall)}, 0, f.size);
            if (!f.allowZeroLength)
                add(f, FieldCheck::Empty, {QString::number(jet::ZeroLength), f.name});
            break;
        case FieldType::Byte:
        case FieldType::Integer:
        case FieldType::Long: {
            const qint64 lo = f.type == FieldType::Byte ? 0 : f.type == FieldType::Integer ? -32768 : -2147483648LL;
            const qint64 hi = f.type == FieldType::Byte ? 255 : f.type == FieldType::Integer ? 32767 : 2147483647LL;
            // Has to come before the range check: SQLite sorts text above all numbers, so a text
            // would also satisfy NOT BETWEEN and be reported as an overflow.
            if (!counter)
                add(f, FieldCheck::Text, {QString::number(jet::ConversionError)});
            add(f, FieldCheck::OutOfRange, {QString::number(jet::NumericOverflow)}, lo, hi);
            break;
        }
        default:
            add(f, FieldCheck::Text, {QString::number(jet::ConversionError)});
            break;
        }
        // Comes last for each field, so a rule is tried only on a value that passed the plain
        // checks. The field's own validation text, when there is one, replaces the general
        // message.
        if (!f.validationRule.trimmed().isEmpty()) {
            if (!f.validationText.isEmpty())
                add(f, FieldCheck::BreaksRule, {QString::number(jet::ValidationText), f.validationText});
            else
                add(f, FieldCheck::BreaksRule,
                    {QString::number(jet::ValidationRule), f.validationRule, t.name + QLatin1Char('.') + f.name});
        }
    }
    return checks;
}

// Tells whether two values count as the same content. Unlike in SQL, Null equals Null here, and a
// text never equals a number, so "5" and 5 differ.
bool sameStored(const Variant& stored, const Variant& value)
{
    if (stored.isNull() || value.isNull())
        return stored.isNull() && value.isNull();
    // Texts are compared exactly, case included.
    if (stored.isText() || value.isText())
        return stored.isText() && value.isText() && stored.rawText() == value.rawText();
    return stored.numberValue() == value.numberValue();
}

// The row is a name such as NEW in a trigger, or r in the query that breaks runs. For a Byte field
// the range check reads: the field NOT BETWEEN 0 AND 255. A Null value makes each condition but IS
// NULL come out Null, which does not count as broken.
QString FieldCheck::condition(const QString& row) const
{
    const QString n = row + QLatin1Char('.') + quoteId(field->name);
    switch (kind) {
    case IsNull: return n + QStringLiteral(" IS NULL");
    case LongerThan: return QStringLiteral("length(%1) > %2").arg(n).arg(hi);
    case Empty: return n + QStringLiteral(" = ''");
    case Text: return QStringLiteral("typeof(%1) = 'text'").arg(n);
    case OutOfRange: return QStringLiteral("%1 NOT BETWEEN %2 AND %3").arg(n).arg(lo).arg(hi);
    // NOT of a Null result is still Null, so a rule that cannot be decided is not broken.
    case BreaksRule: return QStringLiteral("NOT ") + ruleToSql(field->validationRule, *field, row);
    }
    return {};
}

// Relies on fieldChecks putting the error number first in message, with the arguments after it.
DaoError FieldCheck::error() const
{
    return DaoError::of(message.first().toInt(), message.mid(1));
}

namespace {

// Whether a value breaks a check that needs no statement: 1 or 0, or -1 for a validation rule.
// Inline, as every field of every update the layer writes passes through it.
inline int breaksPlainCheck(const FieldCheck& check, const Variant& v)
{
    // Must agree with FieldCheck::condition, which states the same checks for the triggers. Null
    // breaks IsNull alone here.
    switch (check.kind) {
    case FieldCheck::IsNull: return v.isNull();
    case FieldCheck::LongerThan: return v.isText() && v.rawText().size() > check.hi;
    case FieldCheck::Empty: return v.isText() && v.rawText().isEmpty();
    case FieldCheck::Text: return v.isText();
    case FieldCheck::OutOfRange:
        return !v.isNull() && !v.isText() && (v.numberValue() < double(check.lo) || v.numberValue() > double(check.hi));
    case FieldCheck::BreaksRule: return -1;
    }
    return 0;
}

} // namespace

// Tries the cheapest way first: the plain test, then the numeric tree, then a statement on the
// connection. What is built is kept in the check, so later values of the same field reuse it.
bool DatabaseImpl::breaks(const FieldCheck& check, const Variant& v)
{
    if (const int plain = breaksPlainCheck(check, v); plain >= 0)
        return plain == 1;
    // Once an evaluator exists the rule is known not to fit the numeric form, so it is not parsed
    // again.
    if (!check.numeric && !check.evaluator)
        check.numeric = NumericRule::of(*check.field);
    // Only a definite false breaks the rule; -1, for Null, passes as it does in SQL.
    if (check.numeric)
        return check.numeric->holds(v) == 0;
    // The rule's own translation, over a one-row table that holds the value.
    if (!check.evaluator)
        check.evaluator = std::make_shared<Statement>(
            handle(), QStringLiteral("SELECT %1 FROM (SELECT ?1 AS %2) AS r")
                          .arg(check.condition(QStringLiteral("r")), quoteId(check.field->name)));
    Statement& st = *check.evaluator;
    // Needed although the statement is also reset below: a step that throws skips that one.
    st.reset();
    st.bind(1, v);
    // The query selects the negated rule, so a value other than 0 means broken, and Null means not
    // broken.
    const bool broken = st.step() && !st.isNull(0) && st.int64(0) != 0;
    st.reset();
    return broken;
}

namespace {

// Whether coerceToField leaves a check to be broken: it makes the value of the field's own type,
// in its range and within its size.
bool coercionLeaves(const FieldCheck& check)
{
    return check.kind == FieldCheck::IsNull || check.kind == FieldCheck::Empty || check.kind == FieldCheck::BreaksRule;
}

} // namespace

// The changes may come in any order; the error raised is the one of the lowest field ordinal. With
// changes to fields 5, 2 and 3 where 5 and 2 are broken, 5 is noted, 2 replaces it and 3 is not
// tested. Nothing is thrown until all changes are seen.
void DatabaseImpl::checkUpdate(const TableDefData& t, const std::vector<std::pair<const FieldData*, Variant>>& changes,
    bool coerced)
{
    const TableChecks& checks = checksOf(t);
    // Field by field in the table's order, as the trigger's one CASE tests them.
    const FieldCheck* first = nullptr;
    int firstOrdinal = 0;
    for (const auto& [field, value] : changes) {
        // A field after the broken one in the table cannot change the result.
        if (first && field->ordinal > firstOrdinal)
            continue;
        const std::vector<const FieldCheck*>* list = nullptr;
        // The ordinal is trusted only when that place really holds this field; a negative one
        // becomes a huge index and fails the bound. Otherwise the map finds the field by its
        // address.
        if (const auto at = size_t(field->ordinal); at < checks.fieldAt.size() && checks.fieldAt[at] == field) {
            list = coerced ? &checks.byOrdinalCoerced[at] : &checks.byOrdinal[at];
        } else {
            const auto it = checks.byField.find(field);
            if (it == checks.byField.end())
                continue;
            list = &it->second;
        }
        for (const FieldCheck* c : *list) {
            // Matters for the list from the map, which is not filtered; byOrdinalCoerced already
            // is.
            if (coerced && !coercionLeaves(*c))
                continue;
            // The plain test runs inline, and breaks is called only for a validation rule, which
            // gives -1.
            const int plain = breaksPlainCheck(*c, value);
            if (plain == 1 || (plain < 0 && breaks(*c, value))) {
                first = c;
                firstOrdinal = field->ordinal;
                break;
            }
        }
    }
    if (first)
        throw first->error();
}

// False means checkUpdate with coerced set can raise nothing for this field. Uses the same lookup,
// by place first and then by address.
bool DatabaseImpl::checkedAfterConversion(const TableDefData& t, const FieldData& field)
{
    const TableChecks& checks = checksOf(t);
    if (const auto at = size_t(field.ordinal); at < checks.fieldAt.size() && checks.fieldAt[at] == &field)
        return !checks.byOrdinalCoerced[at].empty();
    const auto it = checks.byField.find(&field);
    return it != checks.byField.end() && std::any_of(it->second.begin(), it->second.end(), [](const FieldCheck* c) {
        return coercionLeaves(*c);
    });
}

// Built on first use and kept by the table's address. A built entry is returned as it stands, so a
// change to the table's fields or indexes needs the entry dropped, together with lastCheckedTable
// and lastChecks.
const DatabaseImpl::TableChecks& DatabaseImpl::checksOf(const TableDefData& t)
{
    if (lastCheckedTable == &t && lastChecks)
        return *lastChecks;
    // A std::map keeps its elements in place as others are added, so lastChecks and the returned
    // reference stay valid until this entry is erased.
    auto& slot = tableChecks[&t];
    if (!slot.built) {
        // The lists below hold pointers into this vector, so it must not grow or be replaced after
        // they are filled.
        slot.checks = fieldChecks(t);
        for (const FieldCheck& c : slot.checks)
            slot.byField[c.field].push_back(&c);
        for (const auto& f : t.fields) {
            slot.fieldAt.push_back(f.get());
            // Also gives a field without checks an empty list, which keeps the three vectors in
            // step with t.fields.
            slot.byOrdinal.push_back(slot.byField[f.get()]);
            slot.byOrdinalCoerced.emplace_back();
            for (const FieldCheck* c : slot.byOrdinal.back())
                if (coercionLeaves(*c))
                    slot.byOrdinalCoerced.back().push_back(c);
        }
        // Set last, so an entry whose build threw is not taken for a finished one.
        slot.built = true;
    }
    lastCheckedTable = &t;
    lastChecks = &slot;
    return slot;
}

} // namespace pv::dao
