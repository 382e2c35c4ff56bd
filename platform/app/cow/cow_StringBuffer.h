#pragma once
// The counted character buffer shared by cow_String and atr_String. A buffer is created with
// a count of 1; Release frees it when the count reaches 0.

#include <cstddef>

struct cow_StringBuffer {
    int count;
    std::size_t length;
    char data[1];  // length characters and a terminating zero

    static cow_StringBuffer* Create(const char* text, std::size_t length);
    static void AddRef(cow_StringBuffer* b) {
        if (b) ++b->count;
    }
    static void Release(cow_StringBuffer* b);
};
