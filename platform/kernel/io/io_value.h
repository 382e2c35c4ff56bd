#pragma once
// One value of a saved record as the file readers deliver it. Text files give words (numbers
// and keywords), strings and pointers; tagged binary files give typed values.

#include <string>

struct io_value {
    enum kind_t {
        word,       // text: a number or a keyword, as written
        integer,    // binary: char, short, long, enum
        real,       // binary: float, double
        string,     // both
        pointer,    // both: a record index, -1 for none
        position,   // binary: three reals
        vector,     // binary: three reals
        log_true,   // binary: logical true
        log_false,  // binary: logical false
        subtype_start,
        subtype_end
    };
    kind_t kind = word;
    long long i = 0;
    double d[3] = {0.0, 0.0, 0.0};
    std::string s;
};
