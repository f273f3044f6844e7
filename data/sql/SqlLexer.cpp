#include "data/sql/SqlLexer.h"

#include <cctype>

#include "data/errors/ErrorCatalogue.h"
#include "data/values/CaseFold.h"

namespace data::sql {

using values::lowerAscii;
namespace {

bool isNameByte(unsigned char c) { return std::isalnum(c) || c == '_' || c >= 0x80; }

bool isSpace(unsigned char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v';
}

// The token's kind for a one- or two-character operator at `i`, with its length; End if none.
TokenKind symbolAt(std::string_view sql, std::size_t i, std::size_t& length) {
    const char c = sql[i];
    const char n = i + 1 < sql.size() ? sql[i + 1] : '\0';
    length = 1;
    switch (c) {
        case ',':
            return TokenKind::Comma;
        case '.':
            return TokenKind::Dot;
        case '*':
            return TokenKind::Star;
        case '(':
            return TokenKind::LeftParen;
        case ')':
            return TokenKind::RightParen;
        case ';':
            return TokenKind::Semicolon;
        case '+':
            return TokenKind::Plus;
        case '-':
            return TokenKind::Minus;
        case '=':
            return TokenKind::Equal;
        case '<':
            if (n == '>') {
                length = 2;
                return TokenKind::NotEqual;
            }
            if (n == '=') {
                length = 2;
                return TokenKind::LessEqual;
            }
            return TokenKind::Less;
        case '>':
            if (n == '=') {
                length = 2;
                return TokenKind::GreaterEqual;
            }
            return TokenKind::Greater;
        default:
            return TokenKind::End;
    }
}

// The whole UTF-8 character starting at `i`, for naming a stray character.
std::string_view characterAt(std::string_view sql, std::size_t i) {
    std::size_t j = i + 1;
    while (j < sql.size() && (static_cast<unsigned char>(sql[j]) & 0xC0) == 0x80) ++j;
    return sql.substr(i, j - i);
}

bool isDigitAt(std::string_view sql, std::size_t i) {
    return i < sql.size() && std::isdigit(static_cast<unsigned char>(sql[i]));
}

// The length of the white space at `at`.
std::size_t spaceLength(std::string_view sql, std::size_t at) {
    std::size_t j = at;
    while (j < sql.size() && isSpace(static_cast<unsigned char>(sql[j]))) ++j;
    return j - at;
}

// The length of the number at `at` (a digit): digits, and '.' with more digits.
std::size_t numberLength(std::string_view sql, std::size_t at) {
    std::size_t j = at;
    while (isDigitAt(sql, j)) ++j;
    if (j < sql.size() && sql[j] == '.' && isDigitAt(sql, j + 1)) {
        ++j;
        while (isDigitAt(sql, j)) ++j;
    }
    // "1abc" is neither a number nor a name.
    if (j < sql.size() && (std::isalpha(static_cast<unsigned char>(sql[j])) || sql[j] == '_'))
        throw errors::syntaxError(sql.substr(at, j + 1 - at));
    return j - at;
}

// The length of the plain word at `at`.
std::size_t nameLength(std::string_view sql, std::size_t at) {
    std::size_t j = at;
    while (j < sql.size() && isNameByte(static_cast<unsigned char>(sql[j]))) ++j;
    return j - at;
}

// The length of the [bracketed name] at `at`, its brackets counted.
std::size_t bracketedLength(std::string_view sql, std::size_t at) {
    const std::size_t close = sql.find(']', at + 1);
    if (close == std::string_view::npos) throw errors::unclosedBracket(sql.substr(at));
    if (close == at + 1) throw errors::syntaxError("[]");
    return close + 1 - at;
}

// The length of the text constant at `at` (its opening quote), both quotes counted.
std::size_t quotedLength(std::string_view sql, std::size_t at) {
    const char quote = sql[at];
    std::size_t j = at + 1;
    while (j < sql.size()) {
        if (sql[j] != quote) {
            ++j;
        } else if (j + 1 < sql.size() && sql[j + 1] == quote) {
            j += 2;  // a doubled quote stands for one
        } else {
            return j + 1 - at;
        }
    }
    throw errors::unclosedQuote(sql.substr(at));
}

// The text of a constant without its quotes, each doubled quote made one.
std::string unquoted(std::string_view constant) {
    const char quote = constant.front();
    const std::string_view inside = constant.substr(1, constant.size() - 2);
    std::string text;
    text.reserve(inside.size());
    for (std::size_t i = 0; i < inside.size(); ++i) {
        text += inside[i];
        if (inside[i] == quote) ++i;
    }
    return text;
}

}  // namespace

std::size_t readToken(std::string_view sql, std::size_t at, TokenKind& kind) {
    const unsigned char c = static_cast<unsigned char>(sql[at]);
    if (isSpace(c)) {
        kind = TokenKind::Space;
        return spaceLength(sql, at);
    }
    if (std::isdigit(c)) {
        kind = TokenKind::Number;
        return numberLength(sql, at);
    }
    if (isNameByte(c)) {
        kind = TokenKind::Name;
        return nameLength(sql, at);
    }
    if (c == '[') {
        kind = TokenKind::QuotedName;
        return bracketedLength(sql, at);
    }
    if (c == '\'' || c == '"') {
        kind = TokenKind::String;
        return quotedLength(sql, at);
    }
    std::size_t length = 0;
    kind = symbolAt(sql, at, length);
    if (kind == TokenKind::End) throw errors::syntaxError(characterAt(sql, at));
    return length;
}

Token nextToken(std::string_view sql, std::size_t at) {
    Token t;
    while (at < sql.size()) {
        const std::size_t length = readToken(sql, at, t.kind);
        if (t.kind != TokenKind::Space) {
            t.begin = at;
            t.end = at + length;
            const std::string_view written = sql.substr(at, length);
            if (t.kind == TokenKind::String)
                t.text = unquoted(written);
            else if (t.kind == TokenKind::QuotedName)
                t.text = std::string(written.substr(1, length - 2));
            else
                t.text = std::string(written);
            return t;
        }
        at += length;
    }
    t.kind = TokenKind::End;
    t.begin = t.end = sql.size();
    return t;
}

bool isKeyword(const Token& token, std::string_view keyword) {
    if (token.kind != TokenKind::Name || token.text.size() != keyword.size()) return false;
    for (std::size_t i = 0; i < keyword.size(); ++i)
        if (lowerAscii(token.text[i]) != lowerAscii(keyword[i])) return false;
    return true;
}

}  // namespace data::sql
