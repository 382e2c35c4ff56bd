#pragma once
// Translatable user text. Same layout as cow_String (characters and a counted buffer); every
// user message and exception text is one. It converts to cow_String by sharing the buffer.

#include <cstddef>
#include <iosfwd>
#include <string>
#include <string_view>

#include "app/cow/cow_StringBuffer.h"

class cow_String;

class atr_String {
public:
    atr_String() = default;
    atr_String(const char* text);  // NOLINT: implicit on purpose
    atr_String(const char* text, std::size_t length);
    atr_String(const std::string& text);          // NOLINT
    explicit atr_String(const cow_String& text);  // shares the buffer
    atr_String(const atr_String& other);
    atr_String(atr_String&& other) noexcept;
    atr_String& operator=(const atr_String& other);
    atr_String& operator=(atr_String&& other) noexcept;
    ~atr_String();

    const char* CStr() const { return m_Chars ? m_Chars : ""; }
    const char* c_str() const { return CStr(); }
    std::size_t Length() const { return m_Buffer ? m_Buffer->length : 0; }
    bool IsEmpty() const { return Length() == 0; }
    bool HasBuffer() const { return m_Buffer != nullptr; }
    std::string_view View() const { return {CStr(), Length()}; }
    std::string AsStdString() const { return std::string(View()); }
    cow_String AsCowString() const;

    // Replaces every occurrence of `placeholder` (such as "%NUMEXPECTED%") by `value`, without
    // translating either; returns *this.
    atr_String& ReplaceNonTranslated(const char* placeholder, const atr_String& value);
    atr_String& ReplaceNonTranslated(const char* placeholder, int value);

    atr_String& operator+=(const atr_String& other);

    int UseCount() const { return m_Buffer ? m_Buffer->count : 0; }
    const cow_StringBuffer* Buffer() const { return m_Buffer; }

private:
    void Adopt(cow_StringBuffer* b) {
        m_Buffer = b;
        m_Chars = b ? b->data : nullptr;
    }
    const char* m_Chars = nullptr;
    cow_StringBuffer* m_Buffer = nullptr;
};

atr_String operator+(const atr_String& a, const atr_String& b);
inline bool operator==(const atr_String& a, const atr_String& b) { return a.View() == b.View(); }
inline bool operator==(const atr_String& a, const char* b) { return a.View() == std::string_view(b ? b : ""); }
inline bool operator!=(const atr_String& a, const atr_String& b) { return !(a == b); }
std::ostream& operator<<(std::ostream& os, const atr_String& s);

// A text taken as it is, with no translation context attached.
atr_String atr_raw(const char* text);
