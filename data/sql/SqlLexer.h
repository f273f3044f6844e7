#pragma once
// The tokens of a Jet SQL text and the lexer that cuts the text into them.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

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
    End,  // past the last token
};

struct Token {
    TokenKind kind = TokenKind::End;
    std::string text;       // the name, the digits or the constant's text (quotes undone)
    std::size_t begin = 0;  // byte offsets of the token in the SQL text
    std::size_t end = 0;
};

// The tokens of the SQL text, ending with one End token; throws DataError on a stray character,
// an unclosed quote or an unclosed bracket.
std::vector<Token> tokenize(std::string_view sql);

// True when the token is the plain word `keyword` (ASCII, compared without regard to case).
bool isKeyword(const Token& token, std::string_view keyword);

}  // namespace data::sql
