#pragma once
// One stored record: one class level of one persistent object (or one list, table or blob),
// kept under its uid with its type id, its class version and its attributes by name.
//
// Reserved attribute names (never used by classes):
//   "##BaseClass"  reference to the record of the object's base-class level
//   "##Count", "##Collection", "##Items", "##Keys"  content of list and table records
#include <cstdint>
#include <functional>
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
    // The same from bytes the record may take over: a large text or blob that ends them becomes
    // the value without a copy (data is then left empty).
    static cls_Record Decode(std::uint64_t uid, std::uint32_t typeId, std::uint32_t version, std::string&& data);

    // The attribute bytes of Encode in pieces, in order, without a copy of the whole: a large
    // text, blob or packed list is handed over from its value.
    void EncodeTo(const std::function<void(const char*, std::size_t)>& piece) const;
    // Whether EncodeTo hands a value over as it is (a text, blob or packed list of 64 KB or more).
    bool HandsValuesOver() const;

    // Checksum of a stored record (uid, type, version and attribute bytes); the bytes may also
    // be given in pieces: ChecksumEnd(ChecksumAdd(ChecksumBegin(uid, type, version), bytes...)).
    static std::uint32_t Checksum(std::uint64_t uid, std::uint32_t typeId, std::uint32_t version,
                                  const void* data, std::size_t size);
private:
    static cls_Record Decode(std::uint64_t uid, std::uint32_t typeId, std::uint32_t version, const void* data,
                             std::size_t size, std::string* adopt);

public:
    static std::uint32_t ChecksumBegin(std::uint64_t uid, std::uint32_t typeId, std::uint32_t version);
    static std::uint32_t ChecksumAdd(std::uint32_t running, const void* data, std::size_t size);
    static std::uint32_t ChecksumEnd(std::uint32_t running) { return running ^ 0xFFFFFFFFu; }
};
