#pragma once
// Internal state of the save or restore in progress (kernel io sources only).

#include <cstddef>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "kernel/io/io_value.h"

class ENTITY;
class ATTRIB;
class FileInterface;

struct io_record {
    std::string chain;
    std::vector<io_value> values;
};

struct io_save_context {
    FileInterface* file = nullptr;          // null while probing
    std::vector<const ENTITY*>* targets = nullptr;   // probing: pointers written
    int ids_written = 0;                    // probing: identifier parts written
    const std::unordered_map<const ENTITY*, long>* index = nullptr;
    long current_index = -1;
    bool sequence_numbers = true;
    int version = 0;
};

struct io_restore_context {
    const io_record* record = nullptr;
    std::size_t pos = 0;
    long record_count = 0;
    int version = 0;
    std::unordered_map<const ATTRIB*, long> attrib_owner;   // owner record index per attribute
};

io_save_context*& current_io_save();
io_restore_context*& current_io_restore();

// Record indices travel through read_ptr as pointers, until the linking pass maps them: index i
// is the pointer value (i + 1) * kIndexStep. The step keeps the values aligned as objects are,
// since the classes' fields hold them as typed pointers that pass through conversions.
inline constexpr std::uintptr_t kIndexStep = alignof(std::max_align_t);
inline ENTITY* encode_index(long i) {
    return i < 0 ? nullptr : reinterpret_cast<ENTITY*>((static_cast<std::uintptr_t>(i) + 1) * kIndexStep);
}
inline long decode_index(const ENTITY* p) {
    return p ? static_cast<long>(reinterpret_cast<std::uintptr_t>(p) / kIndexStep) - 1 : -1;
}
