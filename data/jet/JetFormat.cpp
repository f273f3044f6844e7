#include "data/jet/JetFormat.h"

namespace data::jet {

namespace {

constexpr JetFormat jet4() {
    JetFormat f;
    f.version = 1;
    f.pageSize = 4096;
    f.header.maskedStart = 0x18;
    f.header.maskedLength = 128;
    f.header.passwordOffset = 0x42;
    f.header.passwordLength = 40;  // 20 UTF-16 code units
    f.header.creationDateOffset = 0x72;
    f.header.pageKeyOffset = 0x3E;
    f.dataPage.ownerOffset = 4;
    f.dataPage.slotCountOffset = 12;
    f.dataPage.slotTableOffset = 14;
    f.dataPage.rowOffsetMask = 0x1fff;
    f.definition.lengthOffset = 8;
    f.definition.maxColumnsOffset = 41;
    f.definition.indexCountOffset = 47;
    f.definition.realIndexCountOffset = 51;
    f.definition.columnsStart = 63;
    f.definition.realIndexEntrySize = 12;
    f.definition.columnEntrySize = 25;
    f.definition.entryFlagsOffset = 16;
    f.definition.nameLengthSize = 2;
    f.definition.nameUnitSize = 2;   // names are UTF-16LE
    f.definition.longestName = 128;  // 64 code units
    f.definition.realIndexSectionSize = 52;
    f.definition.indexRootOffset = 38;
    f.definition.indexSectionSize = 28;
    f.definition.shortestIndexName = 4;  // its length and one UTF-16 code unit
    f.indexOwnerOffset = 4;
    f.mapPageHeader = 4;
    f.row.countSize = 2;
    f.row.offsetSize = 2;
    return f;
}

}  // namespace

// Constant-initialised: ready before any other file's static initialisers run.
constexpr JetFormat kJet4Format = jet4();

const JetFormat* jetFormatOf(unsigned version) {
    // Version 0 is Jet 3 (Access 97), 2 and above the ACE formats: neither is read.
    if (version == kJet4Format.version) return &kJet4Format;
    return nullptr;
}

}  // namespace data::jet
