#pragma once
// The process's environment variables, as the program reads them.
#include <cstdlib>
#include <string>

// The value of the variable `name`; empty when it is not set.
inline std::string environmentValue(const char* name) {
    const char* value = std::getenv(name);
    return value == nullptr ? std::string() : std::string(value);
}

// Whether the variable `name` is set to something other than nothing.
inline bool environmentSet(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr && *value != '\0';
}
