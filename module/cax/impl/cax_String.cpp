/*
 * Implements a string that always owns a terminated heap buffer, so its character pointer is never
 * null, even for empty text. CopyText and NewBuffer make every buffer, and mem_Free releases them.
 * Operations that change the text build the new buffer first and then swap it in. Substr relies on
 * cax_String_Sub, which clips the range and passes its buffer to the private owning constructor.
 */
#include "cax/impl/cax_String.h"

#include <climits>
#include <cstdio>
#include <cstring>

#include "app/mem/mem_Alloc.h"
#include "app/nex/nex_TextException.h"

namespace {
// Largest text a cax_String can hold (its length is an int and the buffer adds a terminator).
constexpr std::size_t kMaxLength = static_cast<std::size_t>(INT_MAX) - 1;

[[noreturn]] void ThrowTooLong() {
    nex_TextException(atr_String("cax_String - text too long")).Throw("cax/impl/cax_String", __LINE__);
}

// The limit is INT_MAX - 1, so that length + 1 for the terminator still fits in an int.
int CheckedLength(std::size_t n) {
    if (n > kMaxLength) ThrowTooLong();
    return static_cast<int>(n);
}

char* NewBuffer(std::size_t length) {
    return static_cast<char*>(mem_OperatorNewThrowBuiltin(length + 1));
}

char* CopyText(const char* text, std::size_t length) {
    char* buffer = NewBuffer(length);
    if (length) std::memcpy(buffer, text, length);
    buffer[length] = '\0';
    return buffer;
}
}  // namespace

cax_String::cax_String() : m_length(0), m_chars(CopyText("", 0)) {}

cax_String::cax_String(int value) : m_length(0), m_chars(nullptr) {
    // Sixteen bytes are enough for a 32-bit int: the longest text, -2147483648, takes 11
    // characters and the terminator.
    char text[16];
    const int n = std::snprintf(text, sizeof(text), "%d", value);
    m_chars = CopyText(text, static_cast<std::size_t>(n));
    m_length = n;
}

cax_String::cax_String(const char* text) : m_length(0), m_chars(nullptr) {
    if (!text) text = "";
    const std::size_t n = std::strlen(text);
    // The length is checked before allocating, so a text that is too long throws while there is no
    // buffer to lose.
    m_length = CheckedLength(n);
    m_chars = CopyText(text, n);
}

cax_String::cax_String(const cax_String& other)
    : m_length(other.m_length), m_chars(CopyText(other.m_chars, static_cast<std::size_t>(other.m_length))) {}

cax_String::cax_String(char* buffer, int length) : m_length(length), m_chars(buffer) {}

cax_String::~cax_String() {
    mem_Free(m_chars);
    m_chars = nullptr;
    m_length = 0;
}

cax_String& cax_String::operator=(const cax_String& other) {
    if (this == &other) return *this;
    // Copying before the free keeps the old text intact if the allocation throws.
    char* copy = CopyText(other.m_chars, static_cast<std::size_t>(other.m_length));
    mem_Free(m_chars);
    m_chars = copy;
    m_length = other.m_length;
    return *this;
}

cax_String& cax_String::operator+=(const cax_String& other) {
    const std::size_t a = static_cast<std::size_t>(m_length);
    const std::size_t b = static_cast<std::size_t>(other.m_length);
    // The lengths are added as size_t, so two long texts cannot overflow an int before the check
    // sees their sum.
    const int total = CheckedLength(a + b);
    char* buffer = NewBuffer(a + b);
    std::memcpy(buffer, m_chars, a);
    std::memcpy(buffer + a, other.m_chars, b);  // other may be *this: read before the free
    buffer[a + b] = '\0';
    mem_Free(m_chars);
    m_chars = buffer;
    m_length = total;
    return *this;
}

// strcmp stops at the first zero byte, whereas operator== compares the full stored length. The two
// can disagree for text with a zero byte written into it.
int cax_String::Compare(const cax_String& other) const {
    const int c = std::strcmp(m_chars, other.m_chars);  // compares as unsigned char
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

// With the set "x", "xxyx" becomes "yx": only the leading run goes. A null or empty set changes
// nothing.
cax_String& cax_String::LeftTrim(const char* set) {
    if (!set || !*set) return *this;
    const std::size_t skip = std::strspn(m_chars, set);
    if (skip == 0) return *this;
    const std::size_t rest = static_cast<std::size_t>(m_length) - skip;
    char* buffer = CopyText(m_chars + skip, rest);
    mem_Free(m_chars);
    m_chars = buffer;
    m_length = static_cast<int>(rest);
    return *this;
}

cax_String cax_String::Substr(int position, int count) const {
    if (position < 0) position = 0;
    if (position > m_length) position = m_length;
    const int available = m_length - position;
    // Taking the smaller count avoids computing position + count, which could overflow. For
    // "abcdef", position 4 and count 5 leave 2 characters, "ef"; a negative count passes through
    // and gives the empty string.
    const int n = count < available ? count : available;
    // End relative to the text that starts at the position.
    return cax_String_Sub(m_chars + position, 0, n);
}

cax_String operator+(const cax_String& a, const cax_String& b) {
    cax_String result(a);
    result += b;
    return result;
}

bool operator==(const cax_String& a, const cax_String& b) {
    return a.length() == b.length() && std::memcmp(a.ConstGetString(), b.ConstGetString(), a.length()) == 0;
}

cax_String cax_String_Sub(const char* text, int start, int end) {
    if (!text) return cax_String();
    // Clip the range to the text without reading past its terminator.
    const std::size_t limit = end > 0 ? static_cast<std::size_t>(end) : 0;
    // Only the first end bytes are scanned. For "abc" with start 1 and end 10, len is 3 and the
    // result "bc"; a start of 5 is pulled back to 3 and gives the empty string.
    const std::size_t len = strnlen(text, limit);
    std::size_t from = start > 0 ? static_cast<std::size_t>(start) : 0;
    if (from > len) from = len;
    const std::size_t n = len - from;
    return cax_String(CopyText(text + from, n), static_cast<int>(n));
}
