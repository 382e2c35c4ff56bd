#include "aci/impl/aci_IOfilter.h"

#include <climits>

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

// Header and identifiers are the binary file's forms; only the header text is the blob's own.
void aci_IOfilter::write_header(int h0, int h1, int h2, int h3) { write_header_text(kHeaderText, h0, h1, h2, h3); }

bool aci_IOfilter::read_header(int& h0, int& h1, int& h2, int& h3) {
    return read_header_text(kHeaderText, h0, h1, h2, h3);
}

// A null identifier is written as an empty one.
void aci_IOfilter::write_id(const char* id, int level) { BinaryFile::write_id(id ? id : "", level); }

int aci_IOfilter::read_id(char* buf, int size) { return BinaryFile::read_id(buf, size); }
