#pragma once
// An in-memory result set that records how an export treats it, and can refuse bookmarks.
#include <stdexcept>

#include "data/errors/ErrorCatalogue.h"
#include "data/values/MemoryResultSet.h"

namespace testsupport {

class ProbeResultSet : public data::values::MemoryResultSet {
  public:
    enum class Bookmarks {
        Offered,   // bookmarks as the in-memory set gives them
        Refused,   // the validity test fails with an error
        None,      // no bookmarks offered at all
        BrokenGo,  // valid, but moving to one fails
    };

    using MemoryResultSet::MemoryResultSet;

    Bookmarks bookmarks = Bookmarks::Offered;
    // Whether rows are offered for reading whole, as the in-memory set does; when not, every
    // cell is read through the value functions.
    bool wholeRows = true;
    int disables = 0;
    int enables = 0;
    mutable int readsWhileShown = 0;  // value reads while notifications were not suspended

    void disableControls() override {
        ++disables;
        MemoryResultSet::disableControls();
    }
    void enableControls() override {
        ++enables;
        MemoryResultSet::enableControls();
    }
    resultset::Bookmark bookmark() const override {
        if (bookmarks == Bookmarks::None) return std::nullopt;
        return MemoryResultSet::bookmark();
    }
    bool bookmarkValid(const resultset::Bookmark& mark) const override {
        if (bookmarks == Bookmarks::Refused) throw data::errors::invalidBookmark();
        return MemoryResultSet::bookmarkValid(mark);
    }
    void gotoBookmark(const resultset::Bookmark& mark) override {
        if (bookmarks == Bookmarks::BrokenGo) throw data::errors::invalidBookmark();
        MemoryResultSet::gotoBookmark(mark);
    }
    std::int32_t valueAsInteger(int column) const override {
        noteRead();
        return MemoryResultSet::valueAsInteger(column);
    }
    double valueAsDouble(int column) const override {
        noteRead();
        return MemoryResultSet::valueAsDouble(column);
    }
    std::string valueAsText(int column) const override {
        noteRead();
        return MemoryResultSet::valueAsText(column);
    }
    bool valueIsNull(int column) const override {
        noteRead();
        return MemoryResultSet::valueIsNull(column);
    }
    bool valueAsBoolean(int column) const override {
        noteRead();
        return MemoryResultSet::valueAsBoolean(column);
    }
    std::string valueAsUnicodeText(int column) const override {
        noteRead();
        return MemoryResultSet::valueAsUnicodeText(column);
    }

    bool readsWholeRows() const override { return wholeRows; }
    void readRow(const std::vector<resultset::ReadAs>& readAs,
                 resultset::CellSink& sink) const override {
        noteRead();
        MemoryResultSet::readRow(readAs, sink);
    }

  private:
    void noteRead() const {
        if (!controlsDisabled()) ++readsWhileShown;
    }
};

}  // namespace testsupport
