#include "app/Modules.h"

#include <dlfcn.h>
#include <limits.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <iostream>

#include "app/Environment.h"

namespace {

// The folder of the program file, as the kernel names it (links resolved).
std::string programFolder() {
    std::string path(PATH_MAX, '\0');
    const ssize_t length = ::readlink("/proc/self/exe", path.data(), path.size());
    if (length <= 0 || static_cast<std::size_t>(length) >= path.size()) return {};
    path.resize(static_cast<std::size_t>(length));
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string()
                                      : path.substr(0, std::max<std::size_t>(slash, 1));
}

// `relative` taken from `folder`, whose ".." parts go up from it (it names no link).
std::string joined(std::string folder, std::string relative) {
    while (relative.rfind("../", 0) == 0 && folder.size() > 1) {
        folder.erase(std::max<std::size_t>(folder.rfind('/'), 1));
        relative.erase(0, 3);
    }
    return folder + (folder.back() == '/' ? "" : "/") + relative;
}

// Whether the loader's text `error` says it found no room for the module or a library of it:
// mapping a segment fails then, or an allocation (the system's words for ENOMEM).
bool shortOfMemory(const char* error) {
    if (error == nullptr) return false;
    const std::string text(error);
    return text.find("failed to map segment") != std::string::npos ||
           text.find("annot allocate memory") != std::string::npos ||
           text.find(std::strerror(ENOMEM)) != std::string::npos;
}

#if defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer) || \
    __has_feature(memory_sanitizer)
#define RACEEXPORT_SANITIZED 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define RACEEXPORT_SANITIZED 1
#endif

// Whether a module's own libraries may be looked in before the program's. Not when a library was
// put before all others (LD_PRELOAD, /etc/ld.so.preload), valgrind's aside: an allocator in
// place of the C library's, say, would then serve the program but not the module's libraries,
// and each would free what the other allocated. Not under a loader audit, nor with a
// sanitizer's run-time, which refuses it.
bool ownLibrariesFirstAllowed() {
#ifdef RACEEXPORT_SANITIZED
    constexpr bool sanitized = true;
#else
    constexpr bool sanitized = false;
#endif
    if (sanitized) return false;
    const char* preload = std::getenv("LD_PRELOAD");
    if (preload != nullptr && !preloadAllowsOwnLibrariesFirst(preload)) return false;
    if (environmentSet("LD_AUDIT")) return false;
    return ::access("/etc/ld.so.preload", F_OK) != 0;
}

}  // namespace

bool preloadAllowsOwnLibrariesFirst(std::string_view preload) {
    constexpr std::string_view separators = " :";
    while (!preload.empty()) {
        const std::size_t start = preload.find_first_not_of(separators);
        if (start == std::string_view::npos) break;
        preload.remove_prefix(start);
        const std::string_view path = preload.substr(0, preload.find_first_of(separators));
        preload.remove_prefix(path.size());
        const std::size_t slash = path.rfind('/');
        const std::string_view file =
            slash == std::string_view::npos ? path : path.substr(slash + 1);
        if (file.rfind("vgpreload_", 0) != 0) return false;
    }
    return true;
}

std::ostream& programStandardError() { return std::cerr; }

std::string modulePath(const std::string& name) {
    static const std::string folder = [] {
        const std::string program = programFolder();
        return program.empty() ? std::string() : joined(program, RACEEXPORT_MODULE_FOLDER);
    }();
    // Without the program's own folder no module is looked for anywhere else.
    if (folder.empty()) return {};
    return folder + "/" + name;
}

ModuleEntry moduleEntry(const std::string& name, const char* symbol, ModuleBinding binding) {
    ModuleEntry loaded;
    const std::string path = modulePath(name);
    if (path.empty() || path.front() != '/') return loaded;
    int flags = RTLD_NOW | RTLD_LOCAL;
    if (binding == ModuleBinding::OwnLibrariesFirst && ownLibrariesFirstAllowed()) {
        flags |= RTLD_DEEPBIND;
    }
    void* module = ::dlopen(path.c_str(), flags);
    if (module == nullptr) {
        loaded.outOfMemory = shortOfMemory(::dlerror());
        return loaded;
    }
    loaded.entry = ::dlsym(module, symbol);
    return loaded;
}
