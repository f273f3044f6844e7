/*
 * Reads connection strings into pairs and options, and quotes values for writing.
 * splitConnectionString walks the text once, with readKey and readValue moving one shared position
 * forward; parseConnectionString picks the keys it knows and then checks their values.
 * quoteConnectionValue is the counterpart of readValue, so a change to the quoting rules of one
 * needs the same change in the other.
 */
#include "data/connection/ConnectionString.h"

#include "data/errors/ErrorCatalogue.h"
#include "data/values/CaseFold.h"

namespace data::connection {

using values::lowerAscii;
namespace {

bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

std::string_view trimmed(std::string_view s) {
    while (!s.empty() && isSpace(s.front())) s.remove_prefix(1);
    while (!s.empty() && isSpace(s.back())) s.remove_suffix(1);
    return s;
}

// Reads a key up to its single "=" (a doubled "==" stands for "=" in the key); `pos` ends
// after the "=".
std::string readKey(std::string_view text, std::size_t& pos) {
    std::string key;
    while (pos < text.size()) {
        const char c = text[pos];
        if (c == '=') {
            // The doubled sign is tested before a single one may end the key: a==b=c gives the key
            // a=b and the value c.
            if (pos + 1 < text.size() && text[pos + 1] == '=') {
                key += '=';
                pos += 2;
                continue;
            }
            ++pos;
            return key;
        }
        // A ";" or the end of the text before a single "=" means a key without a value, as in
        // "Mode;Data Source=x"; that is an error, not an empty value.
        if (c == ';') break;
        key += c;
        ++pos;
    }
    throw errors::malformedConnectionString();
}

// Reads a value up to the ";" that ends it (or the end); `pos` ends on that ";".
std::string readValue(std::string_view text, std::size_t& pos) {
    while (pos < text.size() && isSpace(text[pos])) ++pos;
    // A quote counts only as the first character after the blanks; in a"b it is ordinary text and
    // the value ends at the next ";".
    if (pos < text.size() && (text[pos] == '"' || text[pos] == '\'')) {
        const char quote = text[pos++];
        std::string value;
        for (;;) {
            if (pos >= text.size()) throw errors::malformedConnectionString();
            const char c = text[pos++];
            if (c != quote) {
                value += c;
                continue;
            }
            // Two quotes in a row stand for one, so "a""b" reads as a"b, while a quote followed by
            // anything else closes the value.
            if (pos < text.size() && text[pos] == quote) {
                value += quote;
                ++pos;
                continue;
            }
            break;
        }
        while (pos < text.size() && isSpace(text[pos])) ++pos;
        if (pos < text.size() && text[pos] != ';') throw errors::malformedConnectionString();
        return value;
    }
    const std::size_t start = pos;
    while (pos < text.size() && text[pos] != ';') ++pos;
    return std::string(trimmed(text.substr(start, pos - start)));
}

// True when each "|"-separated word of the mode is one the provider knows.
bool validMode(std::string_view mode) {
    static const char* const kWords[] = {
        "read",
        "write",
        "readwrite",
        "share deny none",
        "share deny read",
        "share deny write",
        "share exclusive",
        "share compat",
        "share deny all",
    };
    while (true) {
        const std::size_t bar = mode.find('|');
        const std::string word = lowerAscii(trimmed(mode.substr(0, bar)));
        // A word of digits alone passes as well as the named ones. An empty word does not, so
        // "read|" fails on the part after the bar.
        bool known = !word.empty() && word.find_first_not_of("0123456789") == std::string::npos;
        for (const char* w : kWords) known = known || word == w;
        if (!known) return false;
        if (bar == std::string_view::npos) return true;
        mode.remove_prefix(bar + 1);
    }
}

}  // namespace

std::vector<ConnectionPair> splitConnectionString(std::string_view text) {
    std::vector<ConnectionPair> pairs;
    std::size_t pos = 0;
    while (pos < text.size()) {
        while (pos < text.size() && (isSpace(text[pos]) || text[pos] == ';')) ++pos;
        if (pos >= text.size()) break;
        std::string key = lowerAscii(trimmed(readKey(text, pos)));
        // Catches text such as "=x", where readKey succeeds but leaves nothing before the sign.
        if (key.empty()) throw errors::malformedConnectionString();
        std::string value = readValue(text, pos);
        pairs.push_back(ConnectionPair{std::move(key), std::move(value)});
    }
    return pairs;
}

ConnectionOptions parseConnectionString(std::string_view text) {
    ConnectionOptions options;
    // Keys not listed here, such as "user id", are skipped without an error.
    for (ConnectionPair& pair : splitConnectionString(text)) {
        if (pair.key == "provider")
            options.provider = std::move(pair.value);
        else if (pair.key == "data source")
            options.dataSource = std::move(pair.value);
        else if (pair.key == "mode")
            options.mode = std::move(pair.value);
        else if (pair.key == "jet oledb:database password")
            options.password = std::move(pair.value);
        else if (pair.key == "jet oledb:engine type")
            options.engineType = std::move(pair.value);
    }
    // The checks run after the loop, so only the last value of a repeated key is judged. An empty
    // provider, engine type or mode counts as not given and passes; an empty data source does not.
    if (!options.provider.empty() && lowerAscii(options.provider) != "microsoft.jet.oledb.4.0")
        throw errors::unsupportedProvider();
    if (!options.engineType.empty() && trimmed(options.engineType) != "5")
        throw errors::unsupportedEngineType();
    if (!options.mode.empty() && !validMode(options.mode)) throw errors::invalidAccessMode();
    if (options.dataSource.empty()) throw errors::noDataSource();
    return options;
}

std::string quoteConnectionValue(std::string_view value) {
    const bool plain = value.find_first_of(";\"'=") == std::string_view::npos &&
                       (value.empty() || (!isSpace(value.front()) && !isSpace(value.back())));
    if (plain) return std::string(value);
    char quote = '"';
    // Single quotes are used only when they save doubling: a"b becomes 'a"b', but a value holding
    // both kinds, a"b'c, becomes "a""b'c".
    if (value.find('"') != std::string_view::npos && value.find('\'') == std::string_view::npos)
        quote = '\'';
    std::string out(1, quote);
    for (const char c : value) {
        out += c;
        if (c == quote) out += quote;
    }
    out += quote;
    return out;
}

}  // namespace data::connection
