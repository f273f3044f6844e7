#include "data/sql/SqlParser.h"

#include <charconv>
#include <deque>

#include "data/errors/ErrorCatalogue.h"
#include "data/sql/SqlLexer.h"

namespace data::sql {

using values::Value;
namespace {

// Words that are never taken as plain names (a [bracketed] name may still be one of them): the
// ones the grammar needs to tell clauses apart, and a few of clauses that are not supported, so
// that the error names them. BY, ASC and DESC are recognised only where they can stand.
constexpr std::string_view reservedWords[] = {
    "select", "from",  "where",    "order", "as",    "and",    "or",    "not",  "is",      "null",
    "true",   "false", "distinct", "top",   "group", "having", "union", "like", "between", "join",
};

bool isReserved(const Token& t) {
    for (std::string_view word : reservedWords)
        if (isKeyword(t, word)) return true;
    return false;
}

bool isComparison(TokenKind k) {
    return k == TokenKind::Equal || k == TokenKind::NotEqual || k == TokenKind::Less ||
           k == TokenKind::Greater || k == TokenKind::LessEqual || k == TokenKind::GreaterEqual;
}

CompareOp compareOpOf(TokenKind k) {
    switch (k) {
        case TokenKind::NotEqual:
            return CompareOp::NotEqual;
        case TokenKind::Less:
            return CompareOp::Less;
        case TokenKind::Greater:
            return CompareOp::Greater;
        case TokenKind::LessEqual:
            return CompareOp::LessEqual;
        case TokenKind::GreaterEqual:
            return CompareOp::GreaterEqual;
        default:
            return CompareOp::Equal;
    }
}

// The value of a number token's digits, negated when `negative`: an integer when it fits.
Value numberValue(const std::string& digits, bool negative) {
    const char* first = digits.data();
    const char* last = digits.data() + digits.size();
    if (digits.find('.') == std::string::npos) {
        std::int64_t n = 0;
        const auto r = std::from_chars(first, last, n);
        if (r.ec == std::errc() && r.ptr == last) return Value::integer(negative ? -n : n);
    }
    double d = 0;
    std::from_chars(first, last, d);
    return Value::real(negative ? -d : d);
}

class Parser {
  public:
    explicit Parser(std::string_view sql) : sql_(sql) {}

    SelectStatement statement() {
        SelectStatement s;
        expectKeyword("select");
        s.items.push_back(selectItem());
        while (accept(TokenKind::Comma)) s.items.push_back(selectItem());
        expectKeyword("from");
        s.tables.push_back(tableName());
        while (accept(TokenKind::Comma)) s.tables.push_back(tableName());
        if (acceptKeyword("where")) s.where = condition();
        if (acceptKeyword("order")) {
            expectKeyword("by");
            s.orderBy.push_back(orderItem());
            while (accept(TokenKind::Comma)) s.orderBy.push_back(orderItem());
        }
        accept(TokenKind::Semicolon);
        if (peek().kind != TokenKind::End) fail();
        return s;
    }

  private:
    // The token `ahead` places after the current one, read from the text when first asked for;
    // End once the text is read.
    const Token& peek(std::size_t ahead = 0) {
        while (ahead_.size() <= ahead) {
            if (!ahead_.empty() && ahead_.back().kind == TokenKind::End) return ahead_.back();
            ahead_.push_back(nextToken(sql_, read_));
            read_ = ahead_.back().end;
        }
        return ahead_[ahead];
    }
    // The current token, which the next one then follows; End stays current.
    Token take() {
        if (peek().kind == TokenKind::End) return ahead_.front();
        Token t = std::move(ahead_.front());
        ahead_.pop_front();
        taken_ = t.end;
        return t;
    }
    bool accept(TokenKind k) {
        if (peek().kind != k) return false;
        take();
        return true;
    }
    bool acceptKeyword(std::string_view word) {
        if (!isKeyword(peek(), word)) return false;
        take();
        return true;
    }
    void expect(TokenKind k) {
        if (!accept(k)) fail();
    }
    void expectKeyword(std::string_view word) {
        if (!acceptKeyword(word)) fail();
    }
    // Raises the syntax error at the current token; a fault of the text further on (a stray
    // character, an unclosed quote or bracket) is named instead, as it would have been had the
    // whole text been cut into tokens first.
    [[noreturn]] void fail() {
        const Token& t = peek();
        const std::string_view culprit = sql_.substr(t.begin, t.end - t.begin);
        for (std::size_t at = read_; at < sql_.size();) at = nextToken(sql_, at).end;
        throw errors::syntaxError(culprit);
    }

    bool atName() {
        const Token& t = peek();
        return t.kind == TokenKind::QuotedName || (t.kind == TokenKind::Name && !isReserved(t));
    }
    std::string name() {
        if (!atName()) fail();
        return take().text;
    }

    ColumnName columnName() {
        ColumnName c;
        const std::size_t begin = peek().begin;
        c.column = name();
        if (accept(TokenKind::Dot)) {
            c.table = std::move(c.column);
            c.column = name();
        }
        c.written = std::string(sql_.substr(begin, taken_ - begin));
        return c;
    }

    SelectItem selectItem() {
        SelectItem item;
        if (accept(TokenKind::Star)) {
            item.star = true;
            return item;
        }
        if (atName() && peek(1).kind == TokenKind::Dot && peek(2).kind == TokenKind::Star) {
            item.star = true;
            item.starTable = take().text;
            take();
            take();
            return item;
        }
        item.column = columnName();
        if (acceptKeyword("as")) item.alias = name();
        return item;
    }

    TableName tableName() {
        const Token& t = peek();
        TableName n;
        n.written = std::string(sql_.substr(t.begin, t.end - t.begin));
        n.name = name();
        return n;
    }

    OrderItem orderItem() {
        OrderItem item;
        item.name = columnName();
        if (acceptKeyword("desc"))
            item.descending = true;
        else
            acceptKeyword("asc");
        return item;
    }

    std::unique_ptr<Condition> condition() {
        auto left = conjunction();
        while (acceptKeyword("or"))
            left = joined(Condition::Kind::Or, std::move(left), conjunction());
        return left;
    }

    std::unique_ptr<Condition> conjunction() {
        auto left = negation();
        while (acceptKeyword("and"))
            left = joined(Condition::Kind::And, std::move(left), negation());
        return left;
    }

    static std::unique_ptr<Condition> joined(Condition::Kind kind, std::unique_ptr<Condition> a,
                                             std::unique_ptr<Condition> b) {
        auto c = std::make_unique<Condition>();
        c->kind = kind;
        c->begin = a->begin;
        c->end = b->end;
        c->first = std::move(a);
        c->second = std::move(b);
        return c;
    }

    std::unique_ptr<Condition> negation() {
        const std::size_t begin = peek().begin;
        if (!acceptKeyword("not")) return primary();
        auto c = std::make_unique<Condition>();
        c->kind = Condition::Kind::Not;
        c->first = negation();
        c->begin = begin;
        c->end = c->first->end;
        return c;
    }

    std::unique_ptr<Condition> primary() {
        const std::size_t begin = peek().begin;
        if (accept(TokenKind::LeftParen)) {
            auto inner = condition();
            expect(TokenKind::RightParen);
            // "(a) = 1": the parentheses held an operand, not a condition.
            const bool operandFollows = isComparison(peek().kind) || isKeyword(peek(), "is");
            if (inner->kind != Condition::Kind::Truth || !operandFollows) {
                inner->begin = begin;
                inner->end = taken_;
                return inner;
            }
            inner->left.begin = begin;
            inner->left.end = taken_;
            return predicate(std::move(inner->left));
        }
        return predicate(operand());
    }

    // The condition that starts with `left`: a comparison, IS [NOT] NULL, or the operand alone.
    std::unique_ptr<Condition> predicate(Operand left) {
        auto c = std::make_unique<Condition>();
        c->begin = left.begin;
        if (isComparison(peek().kind)) {
            c->kind = Condition::Kind::Compare;
            c->op = compareOpOf(take().kind);
            c->right = operand();
            c->end = c->right.end;
        } else if (acceptKeyword("is")) {
            c->kind = acceptKeyword("not") ? Condition::Kind::IsNotNull : Condition::Kind::IsNull;
            expectKeyword("null");
            c->end = taken_;
        } else {
            c->kind = Condition::Kind::Truth;
            c->end = left.end;
        }
        c->left = std::move(left);
        return c;
    }

    Operand operand() {
        Operand o;
        o.begin = peek().begin;
        const Token& t = peek();
        if (t.kind == TokenKind::String) {
            o.literal = Value::text(take().text);
        } else if (t.kind == TokenKind::Number) {
            o.literal = numberValue(take().text, false);
        } else if (t.kind == TokenKind::Plus || t.kind == TokenKind::Minus) {
            const bool negative = take().kind == TokenKind::Minus;
            if (peek().kind != TokenKind::Number) fail();
            o.literal = numberValue(take().text, negative);
        } else if (acceptKeyword("true")) {
            o.literal = Value::boolean(true);
        } else if (acceptKeyword("false")) {
            o.literal = Value::boolean(false);
        } else if (acceptKeyword("null")) {
            o.literal = Value();
        } else {
            o.kind = Operand::Kind::Column;
            o.column = columnName();
        }
        o.end = taken_;
        return o;
    }

    std::string_view sql_;
    std::deque<Token> ahead_;  // tokens read and not yet taken, the current one first
    std::size_t read_ = 0;     // where the text's next token is read from
    std::size_t taken_ = 0;    // the end of the token taken last
};

}  // namespace

SelectStatement parseSelect(std::string_view sql) { return Parser(sql).statement(); }

}  // namespace data::sql
