#pragma once
// aci_IOfilter: the kernel's tagged binary save stream poured through callbacks, so that a body
// can live inside a field of a model-database record (a blob). The filter never reorders bytes:
// the swap flag given to the callbacks says which data are numbers (1) and which are characters
// (0). A pair of callbacks that gives back exactly the bytes written, for the same lengths and
// swap flags, keeps blobs readable.
//
// Stream: the 15 characters "ACIS BinaryFile" (swap 0), four 4-byte header integers (swap 1),
// then the kernel's tagged records; a type identifier is written part by part (split at '-'):
// tag 14 when more follows (also when the level is above 1), 13 for the last part, one length
// byte, the characters.
//
// The filter lives on the caller's stack for one save or one restore; it cannot be rewound.

#include <cstddef>

#include "kernel/io/binary_file.h"

typedef void (*aci_BlobWriteFunc)(void* context, const void* data, unsigned int length, int swap);
typedef unsigned int (*aci_BlobReadFunc)(void* context, void* buffer, unsigned int length, int swap);

class aci_IOfilter : public BinaryFile {
public:
    // Exactly 15 characters: the header is written and read as 15 bytes, without terminator.
    static constexpr const char* kHeaderText = "ACIS BinaryFile";

    aci_IOfilter(void* writeContext, aci_BlobWriteFunc writeFunc);   // write form
    aci_IOfilter(void* readContext, aci_BlobReadFunc readFunc);      // read form
    ~aci_IOfilter() override;

    // Raw transfer through the callbacks (a missing callback moves nothing).
    std::size_t read(void* buffer, std::size_t length, int swap) override;
    void write(const void* data, std::size_t length, int swap) override;

    void write_header(int h0, int h1, int h2, int h3) override;
    bool read_header(int& h0, int& h1, int& h2, int& h3) override;
    void write_id(const char* id, int level) override;
    int read_id(char* buf, int size) override;

    // The stream records no marks and cannot move back.
    long set_mark() override { return 1; }
    long goto_mark(long mark) override { return mark; }

private:
    void* m_writeContext = nullptr;
    void* m_readContext = nullptr;
    aci_BlobWriteFunc m_writeFunc = nullptr;
    aci_BlobReadFunc m_readFunc = nullptr;
};
