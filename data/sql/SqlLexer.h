#pragma once
// The tokens of a Jet SQL text, read one at a time from a position in the text.
#include <cstddef>
#include <string>
#include <string_view>

namespace data::sql {

enum class TokenKind {
    Name,        // a plain word: a keyword or a name (letters, digits, '_', any non-ASCII)
    QuotedName,  // a [bracketed name]; never a keyword
    Number,      // digits, optionally '.' and more digits
    String,      // a text constant in '...' or "..." (the quote doubled inside)
    Comma,
    Dot,
    Star,
    LeftParen,
    RightParen,
    Semicolon,
    Plus,
    Minus,
    Equal,
    NotEqual,
    Less,
    Greater,
    LessEqual,
    GreaterEqual,
    Space,  // white space between tokens
    End,    // past the last token
};

struct Token {
    TokenKind kind = TokenKind::End;
    std::string text;       // the name, the digits or the constant's text (quotes undone)
    std::size_t begin = 0;  // byte offsets of the token in the SQL text
    std::size_t end = 0;
};

// The length of the token that starts at byte `at` of the SQL text (below its size), and its
// kind in `kind`; a run of white space is a token of its own. Throws DataError on a stray
// character, an unclosed quote or an unclosed bracket.
std::size_t readToken(std::string_view sql, std::size_t at, TokenKind& kind);

// The token after the white space from byte `at` on, with its text; an End token at `sql.size()`
// when only white space is left. Throws as readToken does.
Token nextToken(std::string_view sql, std::size_t at);

// True when the token is the plain word `keyword` (ASCII, compared without regard to case).
bool isKeyword(const Token& token, std::string_view keyword);

}  // namespace data::sql
