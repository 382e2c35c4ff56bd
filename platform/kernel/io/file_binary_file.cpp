/*
 * Carries the tagged binary form over a C FILE that the caller opens and closes. Numbers of up to
 * 8 bytes are brought to little-endian order in read and write, and other data pass unchanged.
 */
#include "kernel/io/file_binary_file.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "kernel/io/io_errors.h"

namespace {
// Reversal undoes itself, so one function serves both directions; on a little-endian machine it
// does nothing.
void to_little_endian(unsigned char* p, std::size_t n) {
    if constexpr (std::endian::native == std::endian::big) std::reverse(p, p + n);
}
}  // namespace

FileBinaryFile::FileBinaryFile(FILE* fp) : fp_(fp) {
    if (!fp_) kernel_io_error(kernel_io_err::NO_FILE, "no file given");
}

std::size_t FileBinaryFile::read(void* buffer, std::size_t length, int swap) {
    // The file is this reader's or writer's alone while it works: no lock for each value.
    const std::size_t got = fread_unlocked(buffer, 1, length, fp_);
    // A number that came in short is left as it is; the count returned tells the caller.
    if (swap && got == length && length <= 8) to_little_endian(static_cast<unsigned char*>(buffer), length);
    return got;
}

void FileBinaryFile::write(const void* data, std::size_t length, int swap) {
    if (length == 0) return;
    std::size_t put = 0;
    if (swap && length <= 8) {
        // The caller's data are const, so the bytes are turned in a copy.
        unsigned char tmp[8];
        std::memcpy(tmp, data, length);
        to_little_endian(tmp, length);
        put = fwrite_unlocked(tmp, 1, length, fp_);
    } else {
        put = fwrite_unlocked(data, 1, length, fp_);
    }
    if (put != length) kernel_io_error(kernel_io_err::FILE_IO, "write failed");
}

long FileBinaryFile::set_mark() { return std::ftell(fp_); }

long FileBinaryFile::goto_mark(long mark) {
    // A negative mark comes from a failed ftell and is not sought. A successful fseek also clears
    // the end-of-file state left by a short read.
    if (mark >= 0) std::fseek(fp_, mark, SEEK_SET);
    return mark;
}
