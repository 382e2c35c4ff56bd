#include "gml/impl/gml_Blob.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "app/aio/aio_Streams.h"
#include "app/cls/cls_BlobReader.h"
#include "app/cls/cls_BlobWriter.h"

namespace {

bool SwappedSize(unsigned int length) { return length == 2 || length == 4 || length == 8; }

// Stored order is little-endian: only a big-endian host reverses the bytes of a number.
void ToStoredOrder(char* bytes, unsigned int length) {
    if constexpr (std::endian::native == std::endian::big) std::reverse(bytes, bytes + length);
    (void)bytes;
    (void)length;
}

}  // namespace

void gml_blobWriteFunc(void* writer, const void* data, unsigned int length, int swap) {
    auto* blob = static_cast<cls_BlobWriter*>(writer);
    if (!blob || (!data && length > 0)) return;
    if (!swap || length <= 1) {
        blob->Write(data, length);
        return;
    }
    if (!SwappedSize(length)) {
        aio_cout << "WARNING: Writing data of unrecognized size: " << static_cast<int>(length) << '\n';
        aio_cout.flush();
        blob->Write(data, length);
        return;
    }
    char number[8];
    std::memcpy(number, data, length);
    ToStoredOrder(number, length);
    blob->Write(number, length);
}

unsigned int gml_blobReadFunc(void* reader, void* buffer, unsigned int length, int swap) {
    auto* blob = static_cast<cls_BlobReader*>(reader);
    if (!blob || !buffer || length == 0) return 0;
    const std::size_t got = blob->Read(buffer, length);
    // A number cut short by the end of the blob is given back as it lies.
    if (swap && got == length && SwappedSize(length)) ToStoredOrder(static_cast<char*>(buffer), length);
    return static_cast<unsigned int>(got);
}
