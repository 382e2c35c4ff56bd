#pragma once
// One stored record: one class level of one persistent object (or one list, table or blob),
// kept under its uid with its type id, its class version and its attributes by name.
//
// Reserved attribute names (never used by classes):
//   "##BaseClass"  reference to the record of the object's base-class level
//   "##Count", "##Collection", "##Items", "##Keys"  content of list and table records
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/cls/cls_Value.h"

inline constexpr std::uint32_t cls_ListTypeId = 0x00230001;   // one-dimensional list record
inline constexpr std::uint32_t cls_TableTypeId = 0x00230002;  // table keyed by unsigned ints
inline constexpr std::uint32_t cls_BlobTypeId = 0x00230005;   // blob record
inline constexpr std::uint32_t cls_NoTypeId = 1;              // "no class" (no persistent base)

inline constexpr const char* cls_BaseField = "##BaseClass";
inline constexpr const char* cls_CountField = "##Count";
inline constexpr const char* cls_CollectionField = "##Collection";
inline constexpr const char* cls_ItemsField = "##Items";
inline constexpr const char* cls_KeysField = "##Keys";

class cls_Record {
public:
    std::uint64_t uid = 0;
    std::uint32_t typeId = 0;
    std::uint32_t version = 0;
    std::vector<std::pair<std::string, cls_Value>> fields;

    const cls_Value* Find(std::string_view name) const;
    cls_Value* Find(std::string_view name);
    cls_Value& Set(std::string_view name, cls_Value v);
    bool Erase(std::string_view name);

    // Every non-null reference held by the record, lists included.
    void CollectRefs(std::vector<std::uint64_t>& out) const;

    // Attribute bytes as stored (the uid, type and version are stored beside them).
    std::string Encode() const;
    // Rebuilds a record from stored bytes; throws dbm_DatabaseException for anything malformed
    // (truncated values, counts larger than the data, list counts that disagree with their items).
    static cls_Record Decode(std::uint64_t uid, std::uint32_t typeId, std::uint32_t version,
                             const void* data, std::size_t size);

    // Checksum of a stored record (uid, type, version and attribute bytes).
    static std::uint32_t Checksum(std::uint64_t uid, std::uint32_t typeId, std::uint32_t version,
                                  const void* data, std::size_t size);
};
