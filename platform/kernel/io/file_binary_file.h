#pragma once
// FileBinaryFile: the tagged binary form over a runtime-library FILE (numbers little-endian).

#include <cstdio>

#include "kernel/io/binary_file.h"

class FileBinaryFile : public BinaryFile {
public:
    explicit FileBinaryFile(FILE* fp);
    std::size_t read(void* buffer, std::size_t length, int swap) override;
    void write(const void* data, std::size_t length, int swap) override;
    long set_mark() override;
    long goto_mark(long mark) override;

private:
    FILE* fp_;
};
