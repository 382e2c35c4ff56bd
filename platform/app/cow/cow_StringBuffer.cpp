/*
 * Allocates header and characters as one counted block and frees it with the last count.
 */
#include "app/cow/cow_StringBuffer.h"

#include <cstring>

#include "app/mem/mem_Alloc.h"

cow_StringBuffer* cow_StringBuffer::Create(const char* text, std::size_t length) {
    // Text of 5 characters needs 6 bytes from data on, including the terminating zero.
    auto* b = static_cast<cow_StringBuffer*>(
        mem_OperatorNewThrowBuiltin(offsetof(cow_StringBuffer, data) + length + 1));
    b->count = 1;
    b->length = length;
    if (length && text) std::memcpy(b->data, text, length);
    b->data[length] = '\0';
    return b;
}

void cow_StringBuffer::Release(cow_StringBuffer* b) {
    if (b && --b->count == 0) mem_Free(b);
}
