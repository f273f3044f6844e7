#include "app/ErrorText.h"

#include <functional>
#include <memory>
#include <new>
#include <optional>
#include <stdexcept>
#include <system_error>
#include <typeinfo>
#include <variant>

#include "app/AppTexts.h"
#include "app/VisibleText.h"
#include "worksheet/ReplacementFile.h"

std::string errorText(std::exception_ptr error) {
    // The standard library's own errors carry its English texts: the user sees the program's.
    try {
        std::rethrow_exception(error);
    } catch (const std::bad_alloc&) {
        return std::string(texts::outOfMemory);
    } catch (const std::length_error&) {  // more than any allocation can hold
        return std::string(texts::outOfMemory);
    } catch (const std::logic_error&) {
    } catch (const std::system_error&) {
    } catch (const std::range_error&) {
    } catch (const std::overflow_error&) {
    } catch (const std::underflow_error&) {
    } catch (const std::exception& e) {
        // Errors of the program's own layers, and a result set's own, say what went wrong; a
        // bare runtime_error is the standard library's (a locale it does not know, say).
        if (typeid(e) != typeid(std::runtime_error) && typeid(e) != typeid(std::exception) &&
            dynamic_cast<const std::bad_cast*>(&e) == nullptr &&
            dynamic_cast<const std::bad_exception*>(&e) == nullptr &&
            dynamic_cast<const std::bad_function_call*>(&e) == nullptr &&
            dynamic_cast<const std::bad_weak_ptr*>(&e) == nullptr &&
            dynamic_cast<const std::bad_typeid*>(&e) == nullptr &&
            dynamic_cast<const std::bad_optional_access*>(&e) == nullptr &&
            dynamic_cast<const std::bad_variant_access*>(&e) == nullptr)
            return visibleText(e.what());
    } catch (...) {
    }
    return std::string(texts::unknownError);
}

std::string errorBoxLine(const std::string& message) {
    // Any byte of a character beyond ASCII sorts after "." as that character does.
    if (!message.empty() && static_cast<unsigned char>(message.back()) > '.') return message + '.';
    return message;
}

std::string errorDiagnosticLine(std::exception_ptr error) {
    try {
        std::rethrow_exception(error);
    } catch (const worksheet::FileInUse& e) {
        const std::string prefix(texts::diagnosticPrefix);
        const std::string name = visibleText(e.fileName());
        if (!e.lockFile().empty())
            return prefix + texts::fileInUseLockFile(name, visibleText(e.lockFile()));
        if (e.lockingProcess() > 0)
            return prefix + texts::fileInUseProcess(name, e.lockingProcess());
        return prefix + texts::fileInUseLocked(name);
    } catch (...) {
    }
    return {};
}
