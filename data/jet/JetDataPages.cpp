#include "data/jet/JetDataPages.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "data/jet/JetNumbers.h"

namespace data::jet {

namespace {

constexpr std::size_t kPageSize = 4096;
constexpr std::uint32_t kBlockPages = 32;
constexpr unsigned char kDataPage = 0x01;

}  // namespace

JetDataPages::JetDataPages(MdbHandle* mdb, MdbTableDef* def) : mdb_(mdb), def_(def) {
    // An encrypted file's pages are deciphered by libmdb's own reads; the block read is only for
    // plain pages of the one size this reader opens.
    if (mdb->f->db_key == 0 && mdb->f->stream != nullptr &&
        static_cast<std::size_t>(mdb->fmt->pg_size) == kPageSize)
        fd_ = ::fileno(mdb->f->stream);
}

bool JetDataPages::load(std::uint32_t page) {
    if (page < blockFirst_ || page - blockFirst_ >= blockPages_) {
        if (block_.empty()) block_.resize(kBlockPages * kPageSize);
        blockPages_ = 0;
        blockFirst_ = page;
        const off_t offset = static_cast<off_t>(page) * static_cast<off_t>(kPageSize);
        std::size_t got = 0;
        while (got < block_.size()) {
            const ssize_t n = ::pread(fd_, block_.data() + got, block_.size() - got,
                                      offset + static_cast<off_t>(got));
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) break;
            got += static_cast<std::size_t>(n);
        }
        blockPages_ = static_cast<std::uint32_t>(got / kPageSize);
        if (blockPages_ == 0) return false;
    }
    std::memcpy(mdb_->pg_buf, block_.data() + (page - blockFirst_) * kPageSize, kPageSize);
    mdb_->cur_pg = page;
    mdb_->cur_pos = 0;
    return true;
}

bool JetDataPages::next() {
    if (fd_ < 0) return mdb_read_next_dpg(def_) != 0;
    for (;;) {
        const gint32 page = mdb_map_find_next(
            mdb_, def_->usage_map, static_cast<unsigned>(def_->map_sz), def_->cur_phys_pg);
        // A map of a kind the walk does not know: libmdb's step reads the pages one by one.
        if (page < 0) return mdb_read_next_dpg(def_) != 0;
        if (page == 0) return false;
        if (!load(static_cast<std::uint32_t>(page))) return false;
        def_->cur_phys_pg = static_cast<guint32>(page);
        if (mdb_->pg_buf[0] == kDataPage && readU32(mdb_->pg_buf + 4) == def_->entry->table_pg)
            return true;
        // A page the map lists that belongs to another table: skipped, as libmdb does.
    }
}

}  // namespace data::jet
