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

}  // namespace

std::vector<Token> tokenize(std::string_view sql) {
    std::vector<Token> tokens;
    std::size_t i = 0;
    while (true) {
        while (i < sql.size() && isSpace(static_cast<unsigned char>(sql[i]))) ++i;
        Token t;
        t.begin = i;
        if (i == sql.size()) {
            t.end = i;
            tokens.push_back(std::move(t));
            return tokens;
        }
        const unsigned char c = static_cast<unsigned char>(sql[i]);
        if (std::isdigit(c)) {
            std::size_t j = i;
            while (j < sql.size() && std::isdigit(static_cast<unsigned char>(sql[j]))) ++j;
            if (j + 1 < sql.size() && sql[j] == '.' &&
                std::isdigit(static_cast<unsigned char>(sql[j + 1]))) {
                ++j;
                while (j < sql.size() && std::isdigit(static_cast<unsigned char>(sql[j]))) ++j;
            }
            // "1abc" is neither a number nor a name.
            if (j < sql.size() &&
                (std::isalpha(static_cast<unsigned char>(sql[j])) || sql[j] == '_'))
                throw errors::syntaxError(sql.substr(i, j + 1 - i));
            t.kind = TokenKind::Number;
            t.text = std::string(sql.substr(i, j - i));
            i = j;
        } else if (isNameByte(c)) {
            std::size_t j = i;
            while (j < sql.size() && isNameByte(static_cast<unsigned char>(sql[j]))) ++j;
            t.kind = TokenKind::Name;
            t.text = std::string(sql.substr(i, j - i));
            i = j;
        } else if (c == '[') {
            const std::size_t close = sql.find(']', i + 1);
            if (close == std::string_view::npos) throw errors::unclosedBracket(sql.substr(i));
            if (close == i + 1) throw errors::syntaxError("[]");
            t.kind = TokenKind::QuotedName;
            t.text = std::string(sql.substr(i + 1, close - i - 1));
            i = close + 1;
        } else if (c == '\'' || c == '"') {
            std::size_t j = i + 1;
            bool closed = false;
            while (j < sql.size()) {
                if (sql[j] == static_cast<char>(c)) {
                    if (j + 1 < sql.size() && sql[j + 1] == static_cast<char>(c)) {
                        t.text += static_cast<char>(c);
                        j += 2;
                        continue;
                    }
                    closed = true;
                    ++j;
                    break;
                }
                t.text += sql[j++];
            }
            if (!closed) throw errors::unclosedQuote(sql.substr(i));
            t.kind = TokenKind::String;
            i = j;
        } else {
            std::size_t length = 0;
            t.kind = symbolAt(sql, i, length);
            if (t.kind == TokenKind::End) throw errors::syntaxError(characterAt(sql, i));
            t.text = std::string(sql.substr(i, length));
            i += length;
        }
        t.end = i;
        tokens.push_back(std::move(t));
    }
}

bool isKeyword(const Token& token, std::string_view keyword) {
    if (token.kind != TokenKind::Name || token.text.size() != keyword.size()) return false;
    for (std::size_t i = 0; i < keyword.size(); ++i)
        if (lowerAscii(token.text[i]) != lowerAscii(keyword[i])) return false;
    return true;
}

}  // namespace data::sql
