#include "app/XlsxModuleLoader.h"

#include <atomic>
#include <new>
#include <stdexcept>

#include "app/AppTexts.h"
#include "app/Modules.h"
#include "app/XlsxModule.h"
#include "worksheet/XlsxFileLoader.h"

namespace {

// The module that is missing or cannot be loaded; its text names it as the user reads it.
class XlsxModuleMissing : public std::runtime_error {
  public:
    XlsxModuleMissing()
        : std::runtime_error(texts::xlsxModuleMissing(modulePath(xlsxModuleName))) {}
};

// The maker once the module gave it: the module stays loaded.
std::atomic<worksheet::XlsxFileMaker> loaded{nullptr};

worksheet::XlsxFileMaker loadXlsxModule() {
    if (const worksheet::XlsxFileMaker maker = loaded.load()) return maker;
    using Entry = worksheet::XlsxFileMaker (*)();
    const ModuleEntry module = moduleEntry(xlsxModuleName, xlsxModuleEntry);
    if (module.outOfMemory) throw std::bad_alloc();
    const worksheet::XlsxFileMaker maker =
        module.entry == nullptr ? nullptr : reinterpret_cast<Entry>(module.entry)();
    // Not kept when missing: a later export tries again, as the module may be installed by then.
    if (maker == nullptr) throw XlsxModuleMissing();
    loaded.store(maker);
    return maker;
}

}  // namespace

void useXlsxModule() { worksheet::setXlsxFileLoader(&loadXlsxModule); }
