/*
 * Holds text in a counted buffer that copies and cow_String conversions share. Each object with a
 * buffer owns one count, which assignment or destruction gives back. Text is never edited in
 * place: changes build a new string and assign it, so other holders keep theirs.
 */
#include "app/atr/atr_String.h"

#include <cstring>
#include <ostream>
#include <utility>

#include "app/cow/cow_String.h"

atr_String::atr_String(const char* text) : atr_String(text, text ? std::strlen(text) : 0) {}

atr_String::atr_String(const char* text, std::size_t length) {
    // Null text leaves the string without a buffer, whatever the length; CStr() then gives "".
    if (text) Adopt(cow_StringBuffer::Create(text, length));
}

atr_String::atr_String(const std::string& text) : atr_String(text.data(), text.size()) {}

atr_String::atr_String(const cow_String& text) {
    auto* b = const_cast<cow_StringBuffer*>(text.Buffer());
    // Adopt only stores the pointers, so the count has to be taken separately.
    cow_StringBuffer::AddRef(b);
    Adopt(b);
}

atr_String::atr_String(const atr_String& other) {
    cow_StringBuffer::AddRef(other.m_Buffer);
    Adopt(other.m_Buffer);
}

atr_String::atr_String(atr_String&& other) noexcept
    : m_Chars(std::exchange(other.m_Chars, nullptr)), m_Buffer(std::exchange(other.m_Buffer, nullptr)) {}

atr_String& atr_String::operator=(const atr_String& other) {
    if (this != &other) {
        cow_StringBuffer::AddRef(other.m_Buffer);
        cow_StringBuffer::Release(m_Buffer);
        Adopt(other.m_Buffer);
    }
    return *this;
}

atr_String& atr_String::operator=(atr_String&& other) noexcept {
    if (this != &other) {
        // Has to come before the exchange, which overwrites the only pointer to the old buffer.
        cow_StringBuffer::Release(m_Buffer);
        m_Chars = std::exchange(other.m_Chars, nullptr);
        m_Buffer = std::exchange(other.m_Buffer, nullptr);
    }
    return *this;
}

atr_String::~atr_String() { cow_StringBuffer::Release(m_Buffer); }

cow_String atr_String::AsCowString() const { return cow_String(*this); }

atr_String& atr_String::ReplaceNonTranslated(const char* placeholder, const atr_String& value) {
    const cow_String replaced = AsCowString().Replaced(placeholder, value.CStr());
    // The same buffer coming back means the text is unchanged, so no assignment is needed.
    if (replaced.Buffer() != m_Buffer) *this = atr_String(replaced);
    return *this;
}

atr_String& atr_String::ReplaceNonTranslated(const char* placeholder, int value) {
    return ReplaceNonTranslated(placeholder, atr_String(std::to_string(value)));
}

atr_String& atr_String::operator+=(const atr_String& other) {
    if (other.IsEmpty()) return *this;
    // Working on a copy lets a string be appended to itself: other is read in full before *this
    // changes.
    std::string s = AsStdString();
    s.append(other.View());
    return *this = atr_String(s);
}

atr_String operator+(const atr_String& a, const atr_String& b) {
    atr_String r(a);
    r += b;
    return r;
}

std::ostream& operator<<(std::ostream& os, const atr_String& s) { return os << s.View(); }

atr_String atr_raw(const char* text) { return atr_String(text); }
