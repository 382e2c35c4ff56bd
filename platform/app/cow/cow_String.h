#pragma once
// Reference-counted character string: a pointer to the characters and a pointer to a counted
// buffer. Copies share the buffer; a string without a buffer is the empty text.

#include <cstddef>
#include <functional>
#include <iosfwd>
#include <string>
#include <string_view>

#include "app/cow/cow_StringBuffer.h"

class atr_String;

class cow_String {
public:
    cow_String() = default;
    cow_String(const char* text);  // NOLINT: implicit on purpose
    cow_String(const char* text, std::size_t length);
    cow_String(const std::string& text);  // NOLINT
    cow_String(std::string_view text);    // NOLINT
    cow_String(const atr_String& text);   // NOLINT: shares the buffer
    cow_String(const cow_String& other);
    cow_String(cow_String&& other) noexcept;
    cow_String& operator=(const cow_String& other);
    cow_String& operator=(cow_String&& other) noexcept;
    ~cow_String();

    // printf-style construction.
    static cow_String Format(const char* format, ...) __attribute__((format(printf, 1, 2)));
    static cow_String FromInt(long long value);
    static cow_String FromDouble(double value);  // shortest "%g"-like text

    const char* CStr() const { return m_Chars ? m_Chars : ""; }
    const char* c_str() const { return CStr(); }
    std::size_t Length() const { return m_Buffer ? m_Buffer->length : 0; }
    int Size() const { return static_cast<int>(Length()); }
    bool IsEmpty() const { return Length() == 0; }
    bool HasBuffer() const { return m_Buffer != nullptr; }
    std::string_view View() const { return {CStr(), Length()}; }
    std::string AsStdString() const { return std::string(View()); }
    char operator[](std::size_t i) const { return CStr()[i]; }

    // Position of the first occurrence at or after `from`, -1 when absent.
    int Find(const char* text, int from = 0) const;
    int Find(char c, int from = 0) const;
    int FindLast(char c) const;
    bool StartsWith(const char* text) const;
    bool EndsWith(const char* text) const;
    cow_String SubString(int start, int length = -1) const;
    cow_String ToUpper() const;
    cow_String ToLower() const;
    cow_String Trimmed() const;
    // Every occurrence of `what` replaced by `with`.
    cow_String Replaced(const char* what, const char* with) const;

    cow_String& operator+=(const cow_String& other);
    cow_String& operator+=(const char* text);
    cow_String& operator+=(char c);

    int Compare(const cow_String& other) const { return View().compare(other.View()); }
    int UseCount() const { return m_Buffer ? m_Buffer->count : 0; }
    // The shared buffer (for atr_String and tests of sharing).
    const cow_StringBuffer* Buffer() const { return m_Buffer; }

private:
    friend class atr_String;
    void Adopt(cow_StringBuffer* b);  // takes over one count
    const char* m_Chars = nullptr;
    cow_StringBuffer* m_Buffer = nullptr;
};

cow_String operator+(const cow_String& a, const cow_String& b);
cow_String operator+(const cow_String& a, const char* b);
cow_String operator+(const char* a, const cow_String& b);
inline bool operator==(const cow_String& a, const cow_String& b) { return a.View() == b.View(); }
inline bool operator==(const cow_String& a, const char* b) { return a.View() == std::string_view(b ? b : ""); }
inline bool operator!=(const cow_String& a, const cow_String& b) { return !(a == b); }
inline bool operator!=(const cow_String& a, const char* b) { return !(a == b); }
inline bool operator<(const cow_String& a, const cow_String& b) { return a.View() < b.View(); }
std::ostream& operator<<(std::ostream& os, const cow_String& s);

template <>
struct std::hash<cow_String> {
    std::size_t operator()(const cow_String& s) const noexcept { return std::hash<std::string_view>()(s.View()); }
};
