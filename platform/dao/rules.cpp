// Field validation rules and default values, written as the original engine's expressions, turned
// into SQLite expressions for the triggers and column defaults that enforce them.

#include "platform/dao/engine_p.h"

#include "platform/system/clock.h"

#include <QDate>

#include <cmath>

namespace pv::dao {

namespace {

struct Token {
    enum Kind { End, Number, String, Date, Word, Name, Op } kind = End;
    QString text;
};

class RuleParser {
public:
    RuleParser(const QString& source, QString operand, bool textOperand)
        : src_(source), operand_(std::move(operand)), text_(textOperand)
    {
        if (text_)
            operand_ += QStringLiteral(" COLLATE JETTEXT");
        advance();
    }

    QString rule()
    {
        QString sql = orExpr();
        expectEnd();
        return sql;
    }

    // A single value, as a default is written.
    QString valueOnly()
    {
        if (tok_.kind == Token::Op && tok_.text == QLatin1String("="))
            advance();
        QString sql = value();
        expectEnd();
        return sql;
    }

    [[noreturn]] void fail() const { throw DaoError::of(jet::SyntaxError, {src_}); }

private:
    bool isWord(const char* w) const
    {
        return tok_.kind == Token::Word && tok_.text.compare(QLatin1String(w), Qt::CaseInsensitive) == 0;
    }
    bool isOp(const char* o) const { return tok_.kind == Token::Op && tok_.text == QLatin1String(o); }
    void expectEnd() const
    {
        if (tok_.kind != Token::End)
            fail();
    }

    QString orExpr()
    {
        QString left = andExpr();
        while (isWord("Or")) {
            advance();
            left = QLatin1Char('(') + left + QStringLiteral(" OR ") + andExpr() + QLatin1Char(')');
        }
        return left;
    }

    QString andExpr()
    {
        QString left = notExpr();
        while (isWord("And")) {
            advance();
            left = QLatin1Char('(') + left + QStringLiteral(" AND ") + notExpr() + QLatin1Char(')');
        }
        return left;
    }

    QString notExpr()
    {
        if (isWord("Not")) {
            advance();
            return QStringLiteral("(NOT ") + notExpr() + QLatin1Char(')');
        }
        return predicate();
    }

    QString predicate()
    {
        if (isOp("(")) {
            advance();
            QString inner = orExpr();
            if (!isOp(")"))
                fail();
            advance();
            return inner;
        }
        if (tok_.kind == Token::Op &&
            (tok_.text == QLatin1String("<") || tok_.text == QLatin1String(">") || tok_.text == QLatin1String("=") ||
             tok_.text == QLatin1String("<=") || tok_.text == QLatin1String(">=") || tok_.text == QLatin1String("<>"))) {
            const QString op = tok_.text;
            advance();
            return QLatin1Char('(') + operand_ + QLatin1Char(' ') + op + QLatin1Char(' ') + value() + QLatin1Char(')');
        }
        if (isWord("Between")) {
            advance();
            const QString low = value();
            if (!isWord("And"))
                fail();
            advance();
            const QString high = value();
            return QLatin1Char('(') + operand_ + QStringLiteral(" BETWEEN ") + low + QStringLiteral(" AND ") + high +
                   QLatin1Char(')');
        }
        if (isWord("Is")) {
            advance();
            bool negate = false;
            if (isWord("Not")) {
                negate = true;
                advance();
            }
            if (!isWord("Null"))
                fail();
            advance();
            return QLatin1Char('(') + operand_ + (negate ? QStringLiteral(" IS NOT NULL)") : QStringLiteral(" IS NULL)"));
        }
        if (isWord("In")) {
            advance();
            if (!isOp("("))
                fail();
            advance();
            QStringList items;
            items << value();
            while (isOp(",")) {
                advance();
                items << value();
            }
            if (!isOp(")"))
                fail();
            advance();
            return QLatin1Char('(') + operand_ + QStringLiteral(" IN (") + items.join(QStringLiteral(", ")) +
                   QStringLiteral("))");
        }
        if (isWord("Like")) {
            advance();
            if (tok_.kind != Token::String)
                fail();
            QString pattern = tok_.text;
            advance();
            pattern.replace(QLatin1Char('*'), QLatin1Char('%')).replace(QLatin1Char('?'), QLatin1Char('_'));
            return QLatin1Char('(') + operand_ + QStringLiteral(" LIKE ") + quoteText(pattern) + QLatin1Char(')');
        }
        // A bare value compares for equality.
        return QLatin1Char('(') + operand_ + QStringLiteral(" = ") + value() + QLatin1Char(')');
    }

    QString value()
    {
        QString sign;
        if (isOp("-") || isOp("+")) {
            sign = tok_.text == QLatin1String("-") ? QStringLiteral("-") : QString();
            advance();
            if (tok_.kind != Token::Number)
                fail();
        }
        switch (tok_.kind) {
        case Token::Number: {
            const QString n = sign + tok_.text;
            advance();
            return n;
        }
        case Token::String: {
            const QString s = quoteText(tok_.text);
            advance();
            return s;
        }
        case Token::Date: {
            const QString serial = tok_.text;
            advance();
            return serial;
        }
        case Token::Word: {
            const QString w = tok_.text.toLower();
            advance();
            if (w == QLatin1String("true") || w == QLatin1String("yes") || w == QLatin1String("on"))
                return QStringLiteral("-1");
            if (w == QLatin1String("false") || w == QLatin1String("no") || w == QLatin1String("off"))
                return QStringLiteral("0");
            if (w == QLatin1String("null"))
                return QStringLiteral("NULL");
            if (w == QLatin1String("date") || w == QLatin1String("now") || w == QLatin1String("time")) {
                if (isOp("(")) {
                    advance();
                    if (!isOp(")"))
                        fail();
                    advance();
                }
                return QStringLiteral("jet_clock('%1')").arg(w);
            }
            fail();
        }
        default:
            fail();
        }
    }

    void advance()
    {
        while (pos_ < src_.size() && src_.at(pos_).isSpace())
            ++pos_;
        tok_ = Token{};
        if (pos_ >= src_.size())
            return;
        const QChar c = src_.at(pos_);
        if (c.isDigit() || (c == QLatin1Char('.') && pos_ + 1 < src_.size() && src_.at(pos_ + 1).isDigit())) {
            const qsizetype start = pos_;
            while (pos_ < src_.size() && (src_.at(pos_).isDigit() || src_.at(pos_) == QLatin1Char('.')))
                ++pos_;
            tok_ = {Token::Number, src_.mid(start, pos_ - start)};
            return;
        }
        if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
            QString s;
            ++pos_;
            while (true) {
                if (pos_ >= src_.size())
                    fail();
                if (src_.at(pos_) == c) {
                    if (pos_ + 1 < src_.size() && src_.at(pos_ + 1) == c) {
                        s += c;
                        pos_ += 2;
                        continue;
                    }
                    ++pos_;
                    break;
                }
                s += src_.at(pos_++);
            }
            tok_ = {Token::String, s};
            return;
        }
        if (c == QLatin1Char('#')) {
            const qsizetype end = src_.indexOf(QLatin1Char('#'), pos_ + 1);
            if (end < 0)
                fail();
            // #m/d/yyyy# (or #yyyy-mm-dd#), as the original wrote date literals; kept as a serial.
            const QString text = src_.mid(pos_ + 1, end - pos_ - 1).trimmed();
            pos_ = end + 1;
            QDate date = QDate::fromString(text, QStringLiteral("M/d/yyyy"));
            if (!date.isValid())
                date = QDate::fromString(text, Qt::ISODate);
            if (!date.isValid())
                fail();
            tok_ = {Token::Date, QString::number(QDate(1899, 12, 30).daysTo(date))};
            return;
        }
        if (c.isLetter() || c == QLatin1Char('_')) {
            const qsizetype start = pos_;
            while (pos_ < src_.size() && (src_.at(pos_).isLetterOrNumber() || src_.at(pos_) == QLatin1Char('_')))
                ++pos_;
            tok_ = {Token::Word, src_.mid(start, pos_ - start)};
            return;
        }
        if (c == QLatin1Char('<') || c == QLatin1Char('>')) {
            QString op(c);
            ++pos_;
            if (pos_ < src_.size() && (src_.at(pos_) == QLatin1Char('=') || (c == QLatin1Char('<') && src_.at(pos_) == QLatin1Char('>'))))
                op += src_.at(pos_++);
            tok_ = {Token::Op, op};
            return;
        }
        if (QStringLiteral("=(),-+").contains(c)) {
            ++pos_;
            tok_ = {Token::Op, QString(c)};
            return;
        }
        fail();
    }

    QString src_;
    QString operand_;
    bool text_ = false;
    qsizetype pos_ = 0;
    Token tok_;
};

} // namespace

QString ruleToSql(const QString& rule, const QString& operand, bool textOperand)
{
    if (rule.trimmed().isEmpty())
        return {};
    RuleParser p(rule, operand, textOperand);
    return p.rule();
}

QString defaultToSql(const QString& expression)
{
    if (expression.trimmed().isEmpty())
        return {};
    RuleParser p(expression, QString(), false);
    const QString sql = p.valueOnly();
    if (sql.startsWith(QLatin1String("jet_clock")) || sql.startsWith(QLatin1Char('-')))
        return QLatin1Char('(') + sql + QLatin1Char(')');
    return sql;
}

Variant evaluateDefault(const QString& expression, const FieldData& field)
{
    const QString sql = defaultToSql(expression);
    if (sql.isEmpty() || sql == QLatin1String("NULL"))
        return Variant::null();
    Variant v;
    if (sql.startsWith(QLatin1String("(jet_clock"))) {
        const QDateTime now = pv::Clock::now();
        const double day = double(QDate(1899, 12, 30).daysTo(now.date()));
        const double frac = now.time().msecsSinceStartOfDay() / 86400000.0;
        if (sql.contains(QLatin1String("'date'")))
            v = Variant::date(day);
        else if (sql.contains(QLatin1String("'time'")))
            v = Variant::date(frac);
        else
            v = Variant::date(day + frac);
    } else if (sql.startsWith(QLatin1Char('\''))) {
        v = Variant(sql.mid(1, sql.size() - 2).replace(QStringLiteral("''"), QStringLiteral("'")));
    } else {
        QString n = sql;
        n.remove(QLatin1Char('(')).remove(QLatin1Char(')'));
        v = Variant(n.toDouble());
    }
    try {
        return coerceToField(v, field);
    } catch (const DaoError&) {
        return Variant::null();
    }
}

} // namespace pv::dao
