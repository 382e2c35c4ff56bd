#pragma once
// SummaryFileInterface: a file interface that keeps a summary of what it wrote (the number of
// records and of values), for diagnostics of save files.

#include "kernel/io/file_interface.h"

class SummaryFileInterface : public FileInterface {
public:
    long records_written() const { return records_; }
    long values_written() const { return values_; }

protected:
    void count_record() { ++records_; }
    void count_value() { ++values_; }

private:
    long records_ = 0;
    long values_ = 0;
};
