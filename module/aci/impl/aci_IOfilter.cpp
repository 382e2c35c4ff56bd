#include "aci/impl/aci_IOfilter.h"

#include <climits>
#include <cstdint>
#include <cstring>

#include "kernel/io/io_errors.h"

aci_IOfilter::aci_IOfilter(void* writeContext, aci_BlobWriteFunc writeFunc)
    : m_writeContext(writeContext), m_writeFunc(writeFunc) {}

aci_IOfilter::aci_IOfilter(void* readContext, aci_BlobReadFunc readFunc)
    : m_readContext(readContext), m_readFunc(readFunc) {}

aci_IOfilter::~aci_IOfilter() = default;

std::size_t aci_IOfilter::read(void* buffer, std::size_t length, int swap) {
    if (!m_readFunc || length == 0) return 0;
    // The callbacks count in unsigned int: a longer request is made in pieces.
    std::size_t total = 0;
    char* out = static_cast<char*>(buffer);
    while (total < length) {
        const std::size_t want = length - total < UINT_MAX ? length - total : UINT_MAX;
        const unsigned int got = m_readFunc(m_readContext, out + total, static_cast<unsigned int>(want), swap);
        total += got < want ? got : want;   // never more than was asked for
        if (got < want) break;
    }
    return total;
}

void aci_IOfilter::write(const void* data, std::size_t length, int swap) {
    if (!m_writeFunc) return;
    const char* in = static_cast<const char*>(data);
    do {
        const std::size_t n = length < UINT_MAX ? length : UINT_MAX;
        m_writeFunc(m_writeContext, in, static_cast<unsigned int>(n), swap);
        in += n;
        length -= n;
    } while (length > 0);
}

void aci_IOfilter::write_header(int h0, int h1, int h2, int h3) {
    write(kHeaderText, 15, 0);
    const std::int32_t v[4] = {h0, h1, h2, h3};
    for (std::int32_t x : v) write(&x, 4, 1);
}

bool aci_IOfilter::read_header(int& h0, int& h1, int& h2, int& h3) {
    const long mark = set_mark();
    char text[15];
    if (read(text, 15, 0) != 15 || std::memcmp(text, kHeaderText, 15) != 0) {
        goto_mark(mark);
        return false;
    }
    int* out[4] = {&h0, &h1, &h2, &h3};
    for (int* o : out) {
        std::int32_t x = 0;
        if (read(&x, 4, 1) != 4) {
            goto_mark(mark);
            return false;
        }
        *o = x;
    }
    return true;
}

void aci_IOfilter::write_id(const char* id, int level) {
    const char* p = id ? id : "";
    for (;;) {
        const char* dash = std::strchr(p, '-');
        const std::size_t n = dash ? static_cast<std::size_t>(dash - p) : std::strlen(p);
        if (n > 255) kernel_io_error(kernel_io_err::ID_TOO_LONG, "identifier part longer than 255 characters");
        write_tagged((dash || level > 1) ? tag_id_more : tag_id_last);
        const unsigned char len = static_cast<unsigned char>(n);
        write(&len, 1, 1);
        write(p, n, 0);
        if (!dash) break;
        p = dash + 1;
    }
}

int aci_IOfilter::read_id(char* buf, int size) {
    const int limit = size > 0 ? size - 1 : 32767;
    int len = 0;
    for (;;) {
        const int t = read_type();
        if (t != tag_id_last && t != tag_id_more) kernel_io_error(kernel_io_err::BAD_TAG, "identifier expected");
        unsigned char n = 0;
        read_and_test(&n, 1, 1);
        if (len + n >= limit) kernel_io_error(kernel_io_err::ID_TOO_LONG, "identifier too long");
        read_and_test(buf + len, n, 0);
        len += n;
        if (t == tag_id_last) break;
        // The "-" between parts counts against the limit as well (the buffer is never overrun).
        if (len + 1 >= limit) kernel_io_error(kernel_io_err::ID_TOO_LONG, "identifier too long");
        buf[len++] = '-';
    }
    buf[len] = '\0';
    return len;
}
