/*
 * Turns Jet SQL text into syntax trees in two steps: tokenize() cuts the whole text into tokens,
 * then Parser walks them once by recursive descent. The free functions at the end each build a
 * Parser for a full statement, a lone expression or a validation rule, and each wants the text
 * used up to its end. Parser methods share one cursor, pos_, and leave it on the first token they
 * did not take, so a caller decides what may follow. Syntax errors leave by exception, mostly with
 * the offset of the token at fault. Date literals become day numbers through parseDateLiteral(),
 * which reports failure by its return value instead.
 */
#include "platform/dao/jet_syntax.h"

#include "platform/dao/jet_errors.h"

#include <QDate>
#include <QRegularExpression>
#include <QSet>

namespace pv::dao::jet {

namespace {

// A default Token is the end marker. For Bracketed, Text and Date, text holds the content without
// its delimiters, so the type is the only sign that [select] was a name and not a keyword. pos is
// the zero-based offset of the token's first character in the source and is used for error
// reports.
struct Token {
    enum class Type { End, Word, Bracketed, Text, Number, Date, Symbol };
    Type type = Type::End;
    QString text;
    int pos = 0;
};

// Letters are judged by Unicode, so names with letters such as ø need no brackets.
bool isWordChar(QChar c)
{
    return c.isLetterOrNumber() || c == u'_';
}

// Each pass of the loop takes one token and moves i past it. Throws on an unclosed bracket, quote
// or date, and on a character outside the grammar, so the parser runs only on a text that was cut
// up completely.
std::vector<Token> tokenize(const QString& s)
{
    std::vector<Token> out;
    const int n = int(s.size());
    int i = 0;
    while (i < n) {
        const QChar c = s[i];
        if (c.isSpace()) {
            ++i;
            continue;
        }
        Token t;
        t.pos = i;
        if (c == u'[') {
            // The first closing bracket ends the name; there is no escape for one inside it.
            // [Order Date] gives the text Order Date, spaces kept.
            const int end = int(s.indexOf(u']', i + 1));
            if (end < 0)
                throw syntaxError(QStringLiteral("["), i);
            t.type = Token::Type::Bracketed;
            t.text = s.mid(i + 1, end - i - 1);
            i = end + 1;
        } else if (c == u'\'' || c == u'"') {
            // Both quote characters delimit text; a doubled quote stands for itself.
            QString text;
            int j = i + 1;
            for (;;) {
                if (j >= n)
                    throw Error(3075, QStringLiteral("Tekst uden afsluttende anførselstegn i forespørgselsudtrykket."));
                if (s[j] == c) {
                    // 'it''s' gives it's. Only the quote that opened the text is checked, so
                    // "it's" needs no doubling.
                    if (j + 1 < n && s[j + 1] == c) {
                        text += c;
                        j += 2;
                        continue;
                    }
                    break;
                }
                text += s[j++];
            }
            t.type = Token::Type::Text;
            t.text = text;
            i = j + 1;
        } else if (c == u'#') {
            // Only the text between the signs is cut out here. Whether it is a real date is
            // settled in primary().
            const int end = int(s.indexOf(u'#', i + 1));
            if (end < 0)
                throw syntaxError(QStringLiteral("#"), i);
            t.type = Token::Type::Date;
            t.text = s.mid(i + 1, end - i - 1);
            i = end + 1;
        } else if (c.isDigit() || (c == u'.' && i + 1 < n && s[i + 1].isDigit())) {
            int j = i;
            while (j < n && s[j].isDigit())
                ++j;
            bool word = false;
            if (j < n && (s[j].isLetter() || s[j] == u'_')) {
                // "91Station": a name that starts with digits, unless it is an exponent.
                const bool exponent = (s[j] == u'e' || s[j] == u'E') && j + 1 < n
                    && (s[j + 1].isDigit() || ((s[j + 1] == u'+' || s[j + 1] == u'-') && j + 2 < n && s[j + 2].isDigit()));
                // 1e5 and 1e-5 stay numbers because a digit follows the exponent mark; 2e and 12ab
                // become words.
                word = !exponent;
            }
            if (word) {
                while (j < n && isWordChar(s[j]))
                    ++j;
                t.type = Token::Type::Word;
            } else {
                if (j < n && s[j] == u'.') {
                    ++j;
                    while (j < n && s[j].isDigit())
                        ++j;
                }
                if (j < n && (s[j] == u'e' || s[j] == u'E')) {
                    // k looks ahead while j stays put, so the exponent is taken only if it has a
                    // digit. 1.5e+3 is one number, while 1.5em stops after 1.5 and leaves em as
                    // the next word.
                    int k = j + 1;
                    if (k < n && (s[k] == u'+' || s[k] == u'-'))
                        ++k;
                    if (k < n && s[k].isDigit()) {
                        j = k;
                        while (j < n && s[j].isDigit())
                            ++j;
                    }
                }
                t.type = Token::Type::Number;
            }
            t.text = s.mid(i, j - i);
            i = j;
        } else if (isWordChar(c)) {
            int j = i;
            while (j < n && isWordChar(s[j]))
                ++j;
            t.type = Token::Type::Word;
            t.text = s.mid(i, j - i);
            i = j;
        } else {
            t.type = Token::Type::Symbol;
            // Pairs are tried before single characters; otherwise <= would come out as < followed
            // by =. != is folded into <>, so the parser has one spelling of "not equal" to test
            // for.
            const QString two = s.mid(i, 2);
            if (two == u"<>" || two == u"<=" || two == u">=" || two == u"!=") {
                t.text = two == u"!=" ? QStringLiteral("<>") : two;
                i += 2;
            } else if (QStringLiteral("(),.*+-/\\^&=<>;?!").contains(c)) {
                t.text = QString(c);
                ++i;
            } else {
                throw syntaxError(QString(c), i);
            }
        }
        out.push_back(t);
    }
    // The closing End token lets the parser read the current token without a bounds check, even
    // for an empty text.
    Token end;
    end.pos = n;
    out.push_back(end);
    return out;
}

// Words that end an expression or a name list; a bare word among them is never a column.
bool isReserved(const QString& w)
{
    // A table alias may follow without AS, so the words that can come after a table must be listed
    // here. Without set, UPDATE T SET a = 1 would take SET as the alias of T; pivot, on and join
    // are at the same risk.
    static const QSet<QString> words = {
        QStringLiteral("select"), QStringLiteral("from"), QStringLiteral("where"), QStringLiteral("group"),
        QStringLiteral("having"), QStringLiteral("order"), QStringLiteral("by"), QStringLiteral("union"),
        QStringLiteral("as"), QStringLiteral("on"), QStringLiteral("inner"), QStringLiteral("left"),
        QStringLiteral("right"), QStringLiteral("outer"), QStringLiteral("join"), QStringLiteral("and"),
        QStringLiteral("or"), QStringLiteral("not"), QStringLiteral("into"), QStringLiteral("set"),
        QStringLiteral("values"), QStringLiteral("pivot"), QStringLiteral("in"), QStringLiteral("is"),
        QStringLiteral("like"), QStringLiteral("between"), QStringLiteral("asc"), QStringLiteral("desc"),
        QStringLiteral("mod"), QStringLiteral("xor"), QStringLiteral("eqv"), QStringLiteral("imp"),
        QStringLiteral("distinct"), QStringLiteral("distinctrow"), QStringLiteral("top"),
    };
    // The longest entry, distinctrow, has 11 characters, so a longer word is turned down before it
    // is lowercased and looked up. An entry of more than 11 characters needs this limit raised as
    // well.
    return w.size() <= 11 && words.contains(w.toLower());
}

// Good for one parse: the cursor only moves forward and is not reset, so call just one of
// statement(), lone() or rule() on an object, and once.
class Parser {
public:
    explicit Parser(const QString& sql) : sql_(sql), toks_(tokenize(sql)) {}

    // The first word, after an optional PARAMETERS list, picks the branch and the kind. Each
    // branch fills only the fields of its own kind, and all of them meet at the check for leftover
    // tokens at the end.
    Statement statement()
    {
        Statement st;
        if (word(u"parameters")) {
            next();
            for (;;) {
                // The reference stays good after next(), since the token list does not change once
                // it is built.
                const Token& nameTok = cur();
                if (nameTok.type != Token::Type::Word && nameTok.type != Token::Type::Bracketed)
                    throw syntaxError(QStringLiteral("PARAMETERS"), nameTok.pos);
                // Only the names are kept; the types are skipped. PARAMETERS [P1] Text (50), P2
                // Long; records P1 and P2.
                st.declaredParameters << nameTok.text;
                next();
                // The type: one or more words (Text, Long, Short Text (50), ...).
                while (cur().type == Token::Type::Word && !symbol(u",") && !symbol(u";"))
                    next();
                if (symbol(u"(")) {
                    // The test for End is needed because next() does not move past the last token;
                    // without it an unclosed parenthesis would loop for ever.
                    while (!symbol(u")") && cur().type != Token::Type::End)
                        next();
                    expectSymbol(u")");
                }
                if (symbol(u",")) {
                    next();
                    continue;
                }
                expectSymbol(u";");
                break;
            }
        }
        if (word(u"select") || symbol(u"(")) {
            st.kind = Statement::Kind::Select;
            st.select = selectWithUnion();
        } else if (word(u"transform")) {
            next();
            st.kind = Statement::Kind::Transform;
            st.transformValue = expression();
            if (word(u"as")) { // the name of the value field plays no part in the result
                next();
                name();
            }
            // selectCore() reads neither UNION nor ORDER BY. A union is therefore refused here,
            // and the sort order has to be read separately, before PIVOT.
            st.select = selectCore();
            if (word(u"order"))
                st.select->orderBy = orderBy();
            expectWord(u"pivot");
            // concat() sits below the comparisons, so it stops at IN. With expression(), PIVOT m
            // IN (1, 2) would become one membership test and the column list would be lost.
            st.pivot = concat(); // an In that follows is the list of columns, not a comparison
            if (word(u"in")) {
                next();
                expectSymbol(u"(");
                // Set apart from the list itself, so the presence of an IN clause can be told
                // without looking at pivotIn.
                st.hasPivotIn = true;
                for (;;) {
                    st.pivotIn.push_back(expression());
                    if (!symbol(u","))
                        break;
                    next();
                }
                expectSymbol(u")");
            }
        } else if (word(u"insert")) {
            next();
            expectWord(u"into");
            st.kind = Statement::Kind::Insert;
            st.table = name();
            // A parenthesis after the table name opens the column list. The number of columns is
            // not compared with the number of values here.
            if (symbol(u"(")) {
                next();
                for (;;) {
                    QString col = name();
                    // The qualifier is dropped: T.Name is stored as Name.
                    if (symbol(u".")) { // Table.Field
                        next();
                        col = name();
                    }
                    st.columns << col;
                    if (!symbol(u","))
                        break;
                    next();
                }
                expectSymbol(u")");
            }
            if (word(u"values")) {
                next();
                expectSymbol(u"(");
                for (;;) {
                    st.values.push_back(expression());
                    if (!symbol(u","))
                        break;
                    next();
                }
                expectSymbol(u")");
            } else {
                st.select = selectWithUnion();
            }
        } else if (word(u"update")) {
            next();
            st.kind = Statement::Kind::Update;
            if (word(u"distinctrow"))
                next();
            st.from = fromList();
            expectWord(u"set");
            for (;;) {
                // The target is read with primary(), which stops before the equals sign.
                // expression() would swallow a = 1 as a comparison. The right side is a full
                // expression, so in a = b = 1 the value given to a is the result of b = 1.
                ExprP target = primary();
                if (target->kind != Expr::Kind::Column)
                    throw syntaxError(QStringLiteral("SET"), target->pos);
                expectSymbol(u"=");
                st.assignments.emplace_back(target, expression());
                if (!symbol(u","))
                    break;
                next();
            }
            if (word(u"where")) {
                next();
                st.where = expression();
            }
        } else if (word(u"delete")) {
            next();
            st.kind = Statement::Kind::Delete;
            if (word(u"distinctrow"))
                next();
            // deleteTarget stays empty for DELETE FROM and DELETE * FROM; it is filled for DELETE
            // T and DELETE T.*, where the FROM list may join several tables.
            if (!word(u"from")) {
                // DELETE *, DELETE T.*, DELETE T
                if (symbol(u"*")) {
                    next();
                } else {
                    st.deleteTarget = name();
                    if (symbol(u".")) {
                        next();
                        expectSymbol(u"*");
                    }
                }
            }
            expectWord(u"from");
            st.from = fromList();
            if (word(u"where")) {
                next();
                st.where = expression();
            }
        } else {
            throw Error(3129, QStringLiteral("Ugyldig SQL-sætning; DELETE, INSERT, PROCEDURE, SELECT eller UPDATE var forventet."));
        }
        // One closing semicolon is allowed. Whatever comes after it is an error, so two statements
        // in one text are refused.
        if (symbol(u";"))
            next();
        if (cur().type != Token::Type::End)
            throw syntaxError(cur().text, cur().pos);
        return st;
    }

    // Unlike statement(), this does not accept a closing semicolon.
    ExprP lone()
    {
        ExprP e = expression();
        if (cur().type != Token::Type::End)
            throw syntaxError(cur().text, cur().pos);
        return e;
    }

    // Works in two passes. While parsing, comparison() fills in the field where a predicate has no
    // left side; ruleValues() then turns the remaining bare values into comparisons. For the field
    // Qty, >0 And <10 becomes Qty > 0 And Qty < 10, and 1 Or 2 becomes Qty = 1 Or Qty = 2.
    ExprP rule(const QString& field)
    {
        // Must be set before lone() runs, as startsRulePredicate() goes by it.
        ruleField_ = field;
        return ruleValues(lone());
    }

private:
    const Token& cur() const { return toks_[pos_]; }
    // Looking past the end gives the End token, so callers can look several tokens ahead without a
    // check.
    const Token& peek(int k = 1) const { return toks_[std::min(pos_ + k, int(toks_.size()) - 1)]; }
    // Stops on the End token, which keeps cur() valid. A loop that calls this until it finds
    // something must therefore test for End itself.
    void next()
    {
        if (pos_ < int(toks_.size()) - 1)
            ++pos_;
    }
    // Matches bare words only, in either case, k tokens ahead. A bracketed name never counts as a
    // keyword, which is why [From] can be used as a column.
    bool word(QStringView w, int k = 0) const
    {
        const Token& t = k ? peek(k) : cur();
        return t.type == Token::Type::Word && t.text.compare(w, Qt::CaseInsensitive) == 0;
    }
    bool symbol(QStringView s) const { return cur().type == Token::Type::Symbol && cur().text == s; }
    void expectWord(QStringView w)
    {
        // The End token has no text, so there the error names the missing word; elsewhere it names
        // the token that stood in its place.
        if (!word(w))
            throw syntaxError(cur().type == Token::Type::End ? w.toString().toUpper() : cur().text, cur().pos);
        next();
    }
    void expectSymbol(QStringView s)
    {
        if (!symbol(s))
            throw syntaxError(cur().type == Token::Type::End ? s.toString() : cur().text, cur().pos);
        next();
    }
    // Takes a bracketed name whatever it says, but a bare word only if it is not reserved. Without
    // that test SELECT a AS FROM T would take FROM as the alias.
    QString name()
    {
        const Token& t = cur();
        if (t.type == Token::Type::Bracketed || (t.type == Token::Type::Word && !isReserved(t.text))) {
            QString n = t.text;
            next();
            return n;
        }
        throw syntaxError(t.type == Token::Type::End ? QStringLiteral("slutningen") : t.text, t.pos);
    }

    // The first SELECT is the head of the whole union: the later parts hang on its unions list in
    // source order.
    SelectP selectWithUnion()
    {
        SelectP first;
        // Looks one token further, so that a parenthesis with no SELECT behind it is reported by
        // selectCore().
        if (symbol(u"(") && word(u"select", 1)) {
            next();
            first = selectCore();
            expectSymbol(u")");
        } else {
            first = selectCore();
        }
        while (word(u"union")) {
            next();
            bool all = false;
            if (word(u"all")) {
                all = true;
                next();
            }
            SelectP part;
            if (symbol(u"(")) {
                next();
                part = selectCore();
                expectSymbol(u")");
            } else {
                part = selectCore();
            }
            // The flag belongs to the link in front of this part: in A UNION B UNION ALL C, B is
            // stored with false and C with true.
            first->unions.emplace_back(part, all);
        }
        // An ORDER BY after the last part sorts the whole result, so it is stored on the head.
        // selectCore() leaves it unread for that reason.
        if (word(u"order"))
            first->orderBy = orderBy();
        return first;
    }

    // Reads one SELECT up to HAVING. Clauses may be left out, but their order is fixed: one out of
    // place stays unread and the caller trips over it.
    SelectP selectCore()
    {
        auto s = std::make_shared<Select>();
        expectWord(u"select");
        // The predicates may come in any order and be combined, as in DISTINCT TOP 5. ALL is the
        // default and leaves no trace; a column with that name needs brackets when it comes first.
        for (;;) {
            if (word(u"distinct")) {
                s->distinct = true;
                next();
            } else if (word(u"distinctrow")) {
                s->distinctRow = true;
                next();
            } else if (word(u"all")) {
                next();
            } else if (word(u"top")) {
                next();
                if (cur().type != Token::Type::Number)
                    throw syntaxError(QStringLiteral("TOP"), cur().pos);
                s->top = cur().text.toLongLong();
                next();
                if (word(u"percent"))
                    throw unsupported(QStringLiteral("TOP ... PERCENT"));
            } else {
                break;
            }
        }
        for (;;) {
            SelectItem item;
            item.expr = expression();
            // An alias needs AS here, unlike in the FROM list. In SELECT a b FROM T, the b is left
            // over and ends in an error.
            if (word(u"as")) {
                next();
                item.alias = name();
            }
            s->items.push_back(item);
            if (!symbol(u","))
                break;
            next();
        }
        // SELECT ... INTO keeps the kind Select; only a filled into tells it apart from a plain
        // query.
        if (word(u"into")) {
            next();
            s->into = name();
        }
        if (word(u"from")) {
            next();
            s->from = fromList();
        }
        if (word(u"where")) {
            next();
            s->where = expression();
        }
        if (word(u"group")) {
            next();
            expectWord(u"by");
            for (;;) {
                s->groupBy.push_back(expression());
                if (!symbol(u","))
                    break;
                next();
            }
        }
        if (word(u"having")) {
            next();
            s->having = expression();
        }
        return s;
    }

    // Ascending is the default, so ASC is accepted and changes nothing. The sort key is a full
    // expression, not just a column name.
    std::vector<OrderItem> orderBy()
    {
        expectWord(u"order");
        expectWord(u"by");
        std::vector<OrderItem> out;
        for (;;) {
            OrderItem o;
            o.expr = expression();
            if (word(u"desc")) {
                o.desc = true;
                next();
            } else if (word(u"asc")) {
                next();
            }
            out.push_back(o);
            if (!symbol(u","))
                break;
            next();
        }
        return out;
    }

    // Commas bind looser than joins: A, B INNER JOIN C ON x gives two entries, A and the join of B
    // and C.
    std::vector<FromP> fromList()
    {
        std::vector<FromP> out;
        for (;;) {
            out.push_back(joinExpr());
            if (!symbol(u","))
                break;
            next();
        }
        return out;
    }

    // Builds joins from the left: A JOIN B ON x JOIN C ON y becomes a join whose left side is the
    // join of A and B. Each branch leaves the cursor on JOIN, which is then consumed in one place.
    FromP joinExpr()
    {
        FromP left = fromPrimary();
        for (;;) {
            QString type;
            if (word(u"inner") && word(u"join", 1)) {
                type = QStringLiteral("inner");
                next();
            } else if ((word(u"left") || word(u"right")) && (word(u"join", 1) || (word(u"outer", 1) && word(u"join", 2)))) {
                // LEFT OUTER JOIN and LEFT JOIN both give the type left. The type is lowercased,
                // so later code can compare it directly.
                type = cur().text.toLower();
                next();
                if (word(u"outer"))
                    next();
            } else if (word(u"join")) {
                type = QStringLiteral("inner");
            } else {
                break;
            }
            expectWord(u"join");
            auto j = std::make_shared<FromItem>();
            j->kind = FromItem::Kind::Join;
            j->join = type;
            j->left = left;
            // The right side is a single table, a subquery or a group in parentheses. A nested
            // join on the right must therefore have parentheses.
            j->right = fromPrimary();
            expectWord(u"on");
            j->on = expression();
            left = j;
        }
        return left;
    }

    FromP fromPrimary()
    {
        auto f = std::make_shared<FromItem>();
        if (symbol(u"(")) {
            next();
            if (word(u"select")) {
                f->kind = FromItem::Kind::Subquery;
                f->select = selectWithUnion();
                expectSymbol(u")");
            } else {
                // The parentheses only group, so the inner item is returned as it is, with no node
                // of its own. This path does not read an alias; the tables inside carry theirs.
                f = joinExpr();
                expectSymbol(u")");
                return f;
            }
        } else {
            f->kind = FromItem::Kind::Table;
            f->name = name();
            if (symbol(u".")) // owner.table is not part of this dialect
                throw unsupported(f->name + QStringLiteral("."));
        }
        if (word(u"as")) {
            next();
            f->alias = name();
        } else if (cur().type == Token::Type::Bracketed || (cur().type == Token::Type::Word && !isReserved(cur().text))) {
            // FROM Orders o gives the alias o, while in FROM Orders WHERE the reserved word stops
            // the name from being taken as one.
            f->alias = name();
        }
        return f;
    }

    // Precedence, lowest first: Imp, Eqv, Xor, Or, And, Not, comparison, &, + -, Mod, \, * /, unary -, ^
    ExprP expression() { return binaryLevel(0); }

    // The level is the index in the table of words, loosest first. Operands come from the next
    // level up, so a Or b And c groups as a Or (b And c). The loop makes equal operators group
    // from the left.
    ExprP binaryLevel(int level)
    {
        static const char16_t* const levels[] = {u"imp", u"eqv", u"xor", u"or", u"and"};
        if (level == 5)
            return notLevel();
        ExprP left = binaryLevel(level + 1);
        while (word(levels[level])) {
            auto e = std::make_shared<Expr>();
            e->kind = Expr::Kind::Binary;
            e->text = cur().text.toLower();
            e->pos = cur().pos;
            next();
            // Braces evaluate from left to right, and left is read before the right operand moves
            // the cursor on.
            e->args = {left, binaryLevel(level + 1)};
            left = e;
        }
        return left;
    }

    // Binds looser than a comparison: Not a = 1 means Not (a = 1). The call to itself allows Not
    // Not a. A rule that starts with Not Like also comes through here and becomes a Not around the
    // field's Like, while a Not after an operand sets the negated flag in comparison().
    ExprP notLevel()
    {
        if (word(u"not")) {
            auto e = std::make_shared<Expr>();
            e->kind = Expr::Kind::Unary;
            e->text = QStringLiteral("not");
            e->pos = cur().pos;
            next();
            e->args = {notLevel()};
            return e;
        }
        return comparison();
    }

    // In a rule a comparison may leave out its left side: the field.
    bool startsRulePredicate() const
    {
        if (ruleField_.isEmpty())
            return false;
        if (cur().type == Token::Type::Symbol)
            return symbol(u"=") || symbol(u"<>") || symbol(u"<") || symbol(u">") || symbol(u"<=") || symbol(u">=");
        return word(u"like") || word(u"between") || word(u"in") || word(u"is")
            || (word(u"not") && (word(u"like", 1) || word(u"in", 1) || word(u"between", 1)));
    }

    // Consumes no token: the operator that follows is still the current one when comparison() goes
    // on. The new column has no place of its own in the text, so it borrows the operator's
    // position.
    ExprP ruleOperand() const
    {
        auto e = std::make_shared<Expr>();
        e->kind = Expr::Kind::Column;
        e->text = ruleField_;
        e->pos = cur().pos;
        return e;
    }

    // A bare value among a rule's predicates ("Is Null Or -1") is compared with the field.
    ExprP ruleValues(const ExprP& e) const
    {
        // Walks down through the connectives and Not, changing their operands in place, and stops
        // at nodes that already give a yes or no. Whatever else it meets, such as a number, a sum
        // or a function call, is wrapped as field = value.
        static const QStringList connectives = {QStringLiteral("and"), QStringLiteral("or"), QStringLiteral("xor"),
                                                QStringLiteral("eqv"), QStringLiteral("imp")};
        static const QStringList comparisons = {QStringLiteral("="), QStringLiteral("<>"), QStringLiteral("<"),
                                                QStringLiteral(">"), QStringLiteral("<="), QStringLiteral(">=")};
        switch (e->kind) {
        case Expr::Kind::Binary:
            if (connectives.contains(e->text)) {
                // Parentheses leave no node behind, so (1 Or 2) is reached in the same way as 1 Or
                // 2.
                e->args = {ruleValues(e->args[0]), ruleValues(e->args[1])};
                return e;
            }
            if (comparisons.contains(e->text))
                return e;
            break;
        case Expr::Kind::Unary:
            if (e->text == u"not") {
                e->args = {ruleValues(e->args[0])};
                return e;
            }
            break;
        case Expr::Kind::Between: case Expr::Kind::InList: case Expr::Kind::InSelect: case Expr::Kind::IsNull:
        case Expr::Kind::Like: case Expr::Kind::Exists:
            return e;
        default:
            break;
        }
        // In Is Null Or -1 the right side is a Unary node for the minus sign. It falls out of the
        // switch and becomes field = -1.
        auto eq = std::make_shared<Expr>();
        eq->kind = Expr::Kind::Binary;
        eq->text = QStringLiteral("=");
        eq->pos = e->pos;
        eq->args = {ruleOperand(), e};
        return eq;
    }

    // Reads one operand, then as many predicates as follow, each taking the result so far as its
    // left side: a = b = c is (a = b) = c. Operands come from concat(), so they can hold
    // arithmetic and & but no bare And, Or or Not.
    ExprP comparison()
    {
        ExprP left = startsRulePredicate() ? ruleOperand() : concat();
        for (;;) {
            // Taken before a possible NOT is consumed, so for Not Like the node points at the NOT.
            const int at = cur().pos;
            if (cur().type == Token::Type::Symbol
                && (symbol(u"=") || symbol(u"<>") || symbol(u"<") || symbol(u">") || symbol(u"<=") || symbol(u">="))) {
                auto e = std::make_shared<Expr>();
                e->kind = Expr::Kind::Binary;
                e->text = cur().text;
                e->pos = at;
                next();
                e->args = {left, concat()};
                left = e;
                continue;
            }
            bool negated = false;
            // Looks one word ahead, so a NOT that belongs to none of the three is left for the
            // caller.
            if (word(u"not") && (word(u"like", 1) || word(u"in", 1) || word(u"between", 1))) {
                negated = true;
                next();
            }
            if (word(u"like")) {
                next();
                auto e = std::make_shared<Expr>();
                e->kind = Expr::Kind::Like;
                e->negated = negated;
                e->pos = at;
                e->args = {left, concat()};
                left = e;
            } else if (word(u"between")) {
                next();
                auto e = std::make_shared<Expr>();
                e->kind = Expr::Kind::Between;
                e->negated = negated;
                e->pos = at;
                // The bounds must not be read with expression(), which would take the And between
                // them as a connective. In x Between 1 And 5 And y = 2 the bounds are 1 and 5, and
                // the second And is left for binaryLevel().
                ExprP low = concat();
                expectWord(u"and");
                e->args = {left, low, concat()};
                left = e;
            } else if (word(u"in")) {
                next();
                expectSymbol(u"(");
                auto e = std::make_shared<Expr>();
                e->negated = negated;
                e->pos = at;
                // The tested value is args[0]. For a list the candidates follow from args[1] on;
                // for a subquery they come from select instead.
                e->args = {left};
                if (word(u"select")) {
                    e->kind = Expr::Kind::InSelect;
                    e->select = selectWithUnion();
                } else {
                    e->kind = Expr::Kind::InList;
                    for (;;) {
                        e->args.push_back(expression());
                        if (!symbol(u","))
                            break;
                        next();
                    }
                }
                expectSymbol(u")");
                left = e;
            } else if (word(u"is")) {
                next();
                auto e = std::make_shared<Expr>();
                e->kind = Expr::Kind::IsNull;
                e->pos = at;
                // Here the NOT comes after IS, so it is handled apart from the NOT in front of
                // Like, In and Between.
                if (word(u"not")) {
                    e->negated = true;
                    next();
                }
                expectWord(u"null");
                e->args = {left};
                left = e;
            } else {
                if (negated)
                    throw syntaxError(QStringLiteral("NOT"), at);
                return left;
            }
        }
    }

    // The position is handed in because the cursor has already passed the operator when both
    // operands are known.
    ExprP binaryOf(ExprP left, const QString& op, ExprP right, int pos)
    {
        auto e = std::make_shared<Expr>();
        e->kind = Expr::Kind::Binary;
        e->text = op;
        e->pos = pos;
        e->args = {std::move(left), std::move(right)};
        return e;
    }

    // First of the arithmetic levels. Each reads its operands from the next tighter one and groups
    // from the left, so "a" & 1 + 2 joins a with the sum 3.
    ExprP concat()
    {
        ExprP left = additive();
        while (symbol(u"&")) {
            const int at = cur().pos;
            next();
            left = binaryOf(left, QStringLiteral("&"), additive(), at);
        }
        return left;
    }

    ExprP additive()
    {
        ExprP left = modulo();
        while (symbol(u"+") || symbol(u"-")) {
            // The operator and its position must be saved before next(), after which cur() is the
            // right operand. Grouping from the left makes 10 - 4 - 3 come to 3, not 9.
            const QString op = cur().text;
            const int at = cur().pos;
            next();
            left = binaryOf(left, op, modulo(), at);
        }
        return left;
    }

    ExprP modulo()
    {
        ExprP left = intDivision();
        while (word(u"mod")) {
            const int at = cur().pos;
            next();
            left = binaryOf(left, QStringLiteral("mod"), intDivision(), at);
        }
        return left;
    }

    ExprP intDivision()
    {
        ExprP left = multiplicative();
        while (symbol(u"\\")) {
            const int at = cur().pos;
            next();
            left = binaryOf(left, QStringLiteral("\\"), multiplicative(), at);
        }
        return left;
    }

    ExprP multiplicative()
    {
        ExprP left = unary();
        while (symbol(u"*") || symbol(u"/")) {
            const QString op = cur().text;
            const int at = cur().pos;
            next();
            left = binaryOf(left, op, unary(), at);
        }
        return left;
    }

    // The sign is applied to the whole power: -2 ^ 2 is -(2 ^ 2), so -4. A signed number is a
    // Unary node over a Number, not a negative Number.
    ExprP unary()
    {
        if (symbol(u"-") || symbol(u"+")) {
            auto e = std::make_shared<Expr>();
            e->kind = Expr::Kind::Unary;
            e->text = cur().text;
            e->pos = cur().pos;
            next();
            e->args = {unary()};
            return e;
        }
        return power();
    }

    // Groups from the left like the other operators: 2 ^ 3 ^ 2 is (2 ^ 3) ^ 2, so 64 and not 512.
    ExprP power()
    {
        ExprP left = primary();
        while (symbol(u"^")) {
            const int at = cur().pos;
            next();
            // -2 binds looser than ^, but an exponent may carry its own sign.
            ExprP right;
            if (symbol(u"-") || symbol(u"+")) {
                auto u = std::make_shared<Expr>();
                u->kind = Expr::Kind::Unary;
                u->text = cur().text;
                u->pos = cur().pos;
                next();
                // primary() and not unary(): the exponent takes one sign and no further power, so
                // 2 ^ -1 ^ 2 is (2 ^ -1) ^ 2.
                u->args = {primary()};
                right = u;
            } else {
                right = primary();
            }
            left = binaryOf(left, QStringLiteral("^"), right, at);
        }
        return left;
    }

    // Reads one operand: a literal, something in parentheses, a function call or a name. The order
    // of the tests matters for bare words, where constants and EXISTS come before the check for
    // reserved words and calls come before plain columns.
    ExprP primary()
    {
        const Token t = cur();
        auto e = std::make_shared<Expr>();
        e->pos = t.pos;
        switch (t.type) {
        case Token::Type::End:
            throw syntaxError(QStringLiteral("slutningen"), t.pos);
        case Token::Type::Text:
            next();
            e->kind = Expr::Kind::Text;
            e->text = t.text;
            return e;
        case Token::Type::Number:
            next();
            e->kind = Expr::Kind::Number;
            e->text = t.text;
            e->number = t.text.toDouble();
            return e;
        case Token::Type::Date:
            next();
            e->kind = Expr::Kind::Date;
            e->text = t.text;
            // The date is converted at once, so number holds its serial day and an impossible date
            // fails at parse time.
            if (!parseDateLiteral(t.text, &e->number))
                throw Error(3075, QStringLiteral("Syntaksfejl i datoen '#%1#' i forespørgselsudtrykket.").arg(t.text));
            return e;
        case Token::Type::Symbol:
            if (t.text == u"(") {
                next();
                // A SELECT right after the parenthesis makes it a subquery used as a value;
                // otherwise the parentheses only steer the grouping and leave no node.
                if (word(u"select")) {
                    e->kind = Expr::Kind::Subquery;
                    e->select = selectWithUnion();
                    expectSymbol(u")");
                    return e;
                }
                ExprP inner = expression();
                expectSymbol(u")");
                return inner;
            }
            // An operand is expected at this point, so the star means all columns. As
            // multiplication it is consumed in multiplicative() and does not get here.
            if (t.text == u"*") {
                next();
                e->kind = Expr::Kind::Star;
                return e;
            }
            if (t.text == u"?") {
                next();
                e->kind = Expr::Kind::Param;
                return e;
            }
            throw syntaxError(t.text, t.pos);
        case Token::Type::Word:
        case Token::Type::Bracketed:
            break;
        }
        if (t.type == Token::Type::Word) {
            const QString w = t.text.toLower();
            if (w == u"null") {
                next();
                e->kind = Expr::Kind::Null;
                return e;
            }
            // on is a reserved word too, so this test has to come before the check below. The ON
            // of a join is not affected, because joinExpr() consumes it before it asks for an
            // expression. A column called Yes or On needs brackets.
            if (w == u"true" || w == u"yes" || w == u"on") {
                next();
                e->kind = Expr::Kind::Bool;
                // True is -1, as in Jet.
                e->number = -1;
                return e;
            }
            if (w == u"false" || w == u"no" || w == u"off") {
                next();
                e->kind = Expr::Kind::Bool;
                e->number = 0;
                return e;
            }
            if (w == u"exists") {
                next();
                expectSymbol(u"(");
                e->kind = Expr::Kind::Exists;
                e->select = selectWithUnion();
                expectSymbol(u")");
                return e;
            }
            // Left( and Right( are functions although LEFT and RIGHT are words of joins.
            const bool callFollows = peek().type == Token::Type::Symbol && peek().text == u"(";
            if (isReserved(w) && !(callFollows && (w == u"left" || w == u"right")))
                throw syntaxError(t.text, t.pos);
            if (callFollows) {
                next();
                next();
                e->kind = Expr::Kind::Call;
                e->text = t.text;
                if (symbol(u")")) {
                    next();
                    return e;
                }
                // Count(*) is marked with a flag and has no arguments. The lookahead for the
                // closing parenthesis keeps any other use of the star on the normal argument path.
                if (symbol(u"*") && peek().type == Token::Type::Symbol && peek().text == u")") {
                    e->star = true;
                    next();
                    next();
                    return e;
                }
                if (word(u"distinct"))
                    throw unsupported(t.text + QStringLiteral("(DISTINCT ...)"));
                // Each argument has to be there: a comma with nothing before it fails in
                // primary().
                for (;;) {
                    e->args.push_back(expression());
                    if (!symbol(u","))
                        break;
                    next();
                }
                expectSymbol(u")");
                return e;
            }
        }
        // A name, maybe qualified: a.b, [a].[b], a.*, also a!b.
        next();
        e->kind = Expr::Kind::Column;
        e->text = t.text;
        if ((symbol(u".") || symbol(u"!")) && (peek().type == Token::Type::Word || peek().type == Token::Type::Bracketed
                                               || (peek().type == Token::Type::Symbol && peek().text == u"*"))) {
            // What was read as the column turns out to be the qualifier. T!Name and T.Name give
            // the same node.
            next();
            e->qualifier = t.text;
            if (symbol(u"*")) {
                next();
                e->kind = Expr::Kind::Star;
                e->text.clear();
                return e;
            }
            // No check for reserved words after the separator, so T.Order works without brackets
            // although a bare Order does not.
            e->text = cur().text;
            next();
            if (symbol(u".") && (peek().type == Token::Type::Word || peek().type == Token::Type::Bracketed))
                throw unsupported(t.text + u'.' + e->text + QStringLiteral(".…"));
        }
        return e;
    }

    const QString& sql_;
    std::vector<Token> toks_;
    // Index of the current token; stays within toks_ because next() stops on the End token.
    int pos_ = 0;
    QString ruleField_; // set while parsing a validation rule
};

} // namespace

// Throws unless the text is exactly one statement.
Statement parseStatement(const QString& sql)
{
    return Parser(sql).statement();
}

ExprP parseExpression(const QString& text)
{
    return Parser(text).lone();
}

// The field name is put into the tree as given, so pass it without brackets.
ExprP parseRule(const QString& text, const QString& field)
{
    return Parser(text).rule(field);
}

// Gives the date as days since 30 December 1899, with the time of day as a fraction. Returns false
// for a text that is no date or time, and then leaves *serial as it was.
bool parseDateLiteral(const QString& text, double* serial)
{
    // Slashed dates are read month first whatever the locale; a year in front needs four digits
    // and hyphens. Both the date and the time are optional in the pattern, so an empty text
    // matches too and is turned down separately below.
    static const QRegularExpression us(QStringLiteral(
        R"(^\s*(?:(\d{1,2})[/-](\d{1,2})[/-](\d{2,4})|(\d{4})-(\d{1,2})-(\d{1,2}))?\s*(?:(\d{1,2}):(\d{2})(?::(\d{2}))?\s*([AaPp][Mm])?)?\s*$)"));
    const auto m = us.match(text);
    if (!m.hasMatch() || text.trimmed().isEmpty())
        return false;
    double days = 0;
    if (!m.captured(1).isEmpty() || !m.captured(4).isEmpty()) {
        int y, mo, d;
        if (!m.captured(1).isEmpty()) {
            mo = m.captured(1).toInt();
            d = m.captured(2).toInt();
            y = m.captured(3).toInt();
            // Two-digit years up to 29 fall in the 2000s, the rest in the 1900s: 29 is 2029 and 30
            // is 1930.
            if (m.captured(3).size() <= 2)
                y += y < 30 ? 2000 : 1900;
        } else {
            y = m.captured(4).toInt();
            mo = m.captured(5).toInt();
            d = m.captured(6).toInt();
        }
        const QDate date(y, mo, d);
        // The pattern checks only digits, so 2/30/2024 is caught here. So is 13/1/2024: day and
        // month are not swapped to make a date fit.
        if (!date.isValid())
            return false;
        // 1/2/1900 gives 3. Earlier dates give negative numbers, and a time with no date keeps 0.
        days = double(QDate(1899, 12, 30).daysTo(date));
    }
    if (!m.captured(7).isEmpty()) {
        int h = m.captured(7).toInt();
        const int mi = m.captured(8).toInt();
        const int s = m.captured(9).isEmpty() ? 0 : m.captured(9).toInt();
        const QString ampm = m.captured(10).toLower();
        // 12 is the special hour: 12:30 PM stays 12:30, while 12:30 AM becomes 0:30. The range
        // check has to follow this step, as it applies to the 24-hour value.
        if (ampm == u"pm" && h < 12)
            h += 12;
        if (ampm == u"am" && h == 12)
            h = 0;
        if (h > 23 || mi > 59 || s > 59)
            return false;
        const double frac = (h * 3600 + mi * 60 + s) / 86400.0;
        // The fraction counts away from zero on both sides. 6:00 is 0.25, so on 29 December 1899,
        // day -1, it gives -1.25 and not -0.75.
        days += days < 0 ? -frac : frac;
    }
    *serial = days;
    return true;
}

} // namespace pv::dao::jet
