#pragma once
// Internal to the mesh record: arrays of plain numbers stored as blob records (little-endian
// bytes, as the machine holds them) so that meshes of millions of elements store and load in
// one copy.
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "app/cls/cls_BlobReader.h"
#include "app/cls/cls_BlobWriter.h"
#include "app/dbm/dbm_DatabaseException.h"

template <class T>
void bme_WriteArray(const cls_WriteVisitor& visitor, const cls_FieldHandle& field, const T* data, std::size_t count) {
    cls_BlobWriter writer(visitor, field, cls_Uid());
    if (count) writer.Write(data, count * sizeof(T));
    writer.Close();
}

// Reads an array of exactly `count` values; a blob of another size is a damaged record.
template <class T>
std::vector<T> bme_ReadArray(const cls_ReadVisitor& visitor, const cls_FieldHandle& field, std::size_t count,
                             const char* what) {
    cls_BlobReader reader(visitor, field);
    if (reader.Size() != count * sizeof(T))
        DBM_FAIL(std::string("mesh record: ") + what + " holds " + std::to_string(reader.Size()) + " bytes, " +
                 std::to_string(count * sizeof(T)) + " expected");
    std::vector<T> out(count);
    if (count) std::memcpy(out.data(), reader.Data().data(), count * sizeof(T));
    return out;
}
