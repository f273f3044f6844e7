#pragma once
// The tables of an open Jet 4.0 file, read through libmdb with our own value decoding.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "data/jet/JetFormat.h"
#include "data/values/TableSource.h"

namespace data::jet {

struct JetTable;
struct JetFile;

class JetTableSource final : public values::TableSource {
  public:
    // Opens the file (whose page 0 has been checked and chose `format`; `pageKey` from it) and
    // reads its catalog (checked as a set: readCatalog) and table definitions; throws DataError
    // when the file is damaged.
    JetTableSource(const std::string& path, const JetFormat& format, std::uint64_t pageCount,
                   std::uint32_t pageKey);
    ~JetTableSource() override;

    // The tables the catalog lists, Jet's own (named "MSys...") and those flagged as system or
    // hidden objects aside.
    std::vector<std::string> tableNames() const override;
    // Any table but Jet's own, by its name without regard to case, whatever its flags hold.
    const values::TableDef* findTable(std::string_view name) const override;
    void scan(const values::TableDef& table,
              const std::function<void(values::RowView&)>& onRow) override;
    std::vector<resultset::FileIdentity> files() const override;

  private:
    std::unique_ptr<JetFile> file_;
    bool scanning_ = false;
};

}  // namespace data::jet
