#include "worksheet/XlsxFileLoader.h"

#include <atomic>
#include <stdexcept>

namespace worksheet {
namespace {

// Installed at the program's start, before any export; atomic all the same, as an export may run
// on another thread than the one that installed it.
std::atomic<XlsxFileLoader> installed{nullptr};

}  // namespace

void setXlsxFileLoader(XlsxFileLoader loader) { installed.store(loader); }

XlsxFileMaker xlsxFileMaker() {
    const XlsxFileLoader loader = installed.load();
    if (loader == nullptr) throw std::logic_error("no xlsx writer was installed");
    return loader();
}

}  // namespace worksheet
