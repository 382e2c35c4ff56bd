/*
 * Implements a string value over a counted cow_StringBuffer, with m_Chars kept beside it as a
 * direct pointer to the buffer's characters. Copying takes another reference instead of copying
 * text, and the edits build their result in a std::string or a view and wrap it in a new buffer,
 * so other holders of the old one see no change. Adopt sets both fields but neither counts nor
 * releases, so its callers must do that themselves.
 */
#include "app/cow/cow_String.h"

#include <cctype>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <ostream>
#include <utility>

#include "app/atr/atr_String.h"

cow_String::cow_String(const char* text) : cow_String(text, text ? std::strlen(text) : 0) {}

// Null text gets no buffer, while empty non-null text still goes through Create.
cow_String::cow_String(const char* text, std::size_t length) {
    if (!text) return;
    Adopt(cow_StringBuffer::Create(text, length));
}

cow_String::cow_String(const std::string& text) : cow_String(text.data(), text.size()) {}
cow_String::cow_String(std::string_view text) : cow_String(text.data(), text.size()) {}

// Shares the buffer of the atr_String rather than copying it; the cast is there because the count
// changes even for a const source.
cow_String::cow_String(const atr_String& text) {
    cow_StringBuffer* b = const_cast<cow_StringBuffer*>(text.Buffer());
    cow_StringBuffer::AddRef(b);
    Adopt(b);
}

cow_String::cow_String(const cow_String& other) {
    cow_StringBuffer::AddRef(other.m_Buffer);
    Adopt(other.m_Buffer);
}

cow_String::cow_String(cow_String&& other) noexcept
    : m_Chars(std::exchange(other.m_Chars, nullptr)), m_Buffer(std::exchange(other.m_Buffer, nullptr)) {}

// The new buffer is counted before the old one is released, so it stays alive even when both
// strings already share it.
cow_String& cow_String::operator=(const cow_String& other) {
    if (this != &other) {
        cow_StringBuffer::AddRef(other.m_Buffer);
        cow_StringBuffer::Release(m_Buffer);
        Adopt(other.m_Buffer);
    }
    return *this;
}

cow_String& cow_String::operator=(cow_String&& other) noexcept {
    if (this != &other) {
        cow_StringBuffer::Release(m_Buffer);
        m_Chars = std::exchange(other.m_Chars, nullptr);
        m_Buffer = std::exchange(other.m_Buffer, nullptr);
    }
    return *this;
}

cow_String::~cow_String() { cow_StringBuffer::Release(m_Buffer); }

void cow_String::Adopt(cow_StringBuffer* b) {
    m_Buffer = b;
    m_Chars = b ? b->data : nullptr;
}

// Formats twice: first to measure, then to write. The first pass uses up ap, hence the copy. For
// "%d" with 42, n is 2, the buffer grows to 3 for the terminator and is cut back to 2. A
// formatting error (negative n) gives an empty string.
cow_String cow_String::Format(const char* format, ...) {
    va_list ap;
    va_start(ap, format);
    va_list ap2;
    va_copy(ap2, ap);
    const int n = std::vsnprintf(nullptr, 0, format, ap);
    va_end(ap);
    std::string out;
    if (n > 0) {
        out.resize(static_cast<std::size_t>(n) + 1);
        std::vsnprintf(out.data(), out.size(), format, ap2);
        out.resize(static_cast<std::size_t>(n));
    }
    va_end(ap2);
    return cow_String(out);
}

cow_String cow_String::FromInt(long long value) { return Format("%lld", value); }

// Takes the lowest precision that reads back as the same value: 1234567 fails at 6 digits
// (1.23457e+06) and passes at 7. NaN never compares equal, so it runs through to 17.
cow_String cow_String::FromDouble(double value) {
    char buf[64];
    for (int prec = 6; prec <= 17; ++prec) {
        std::snprintf(buf, sizeof buf, "%.*g", prec, value);
        if (std::strtod(buf, nullptr) == value) break;
    }
    return cow_String(buf);
}

// A start equal to Length is allowed; only an empty text can match there.
int cow_String::Find(const char* text, int from) const {
    if (!text || from < 0 || static_cast<std::size_t>(from) > Length()) return -1;
    const auto pos = View().find(text, static_cast<std::size_t>(from));
    return pos == std::string_view::npos ? -1 : static_cast<int>(pos);
}

int cow_String::Find(char c, int from) const {
    if (from < 0 || static_cast<std::size_t>(from) > Length()) return -1;
    const auto pos = View().find(c, static_cast<std::size_t>(from));
    return pos == std::string_view::npos ? -1 : static_cast<int>(pos);
}

int cow_String::FindLast(char c) const {
    const auto pos = View().rfind(c);
    return pos == std::string_view::npos ? -1 : static_cast<int>(pos);
}

bool cow_String::StartsWith(const char* text) const { return text && View().starts_with(text); }
bool cow_String::EndsWith(const char* text) const { return text && View().ends_with(text); }

// A negative length means up to the end. On "abcdef", (4, 10) is cut to "ef", and (-2, 3) gives
// "abc" because moving the start to 0 leaves the length alone.
cow_String cow_String::SubString(int start, int length) const {
    const int n = Size();
    if (start < 0) start = 0;
    if (start >= n) return cow_String("");
    if (length < 0 || start + length > n) length = n - start;
    return cow_String(CStr() + start, static_cast<std::size_t>(length));
}

cow_String cow_String::ToUpper() const {
    std::string s = AsStdString();
    // toupper is undefined for negative values, so the char goes through unsigned char first.
    for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return cow_String(s);
}

cow_String cow_String::ToLower() const {
    std::string s = AsStdString();
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return cow_String(s);
}

cow_String cow_String::Trimmed() const {
    std::string_view v = View();
    while (!v.empty() && std::isspace(static_cast<unsigned char>(v.front()))) v.remove_prefix(1);
    while (!v.empty() && std::isspace(static_cast<unsigned char>(v.back()))) v.remove_suffix(1);
    return cow_String(v);
}

cow_String cow_String::Replaced(const char* what, const char* with) const {
    // An empty search text would match without advancing pos, and the loop would never end.
    if (!what || !*what) return *this;
    const std::string_view w(what);
    const std::string_view r(with ? with : "");
    std::string out;
    std::string_view v = View();
    std::size_t pos = 0;
    for (;;) {
        const auto hit = v.find(w, pos);
        if (hit == std::string_view::npos) break;
        out.append(v.substr(pos, hit - pos));
        out.append(r);
        pos = hit + w.size();
    }
    // Each hit moves pos past at least one character, so 0 means nothing was found and the
    // existing buffer can be shared.
    if (pos == 0) return *this;
    out.append(v.substr(pos));
    return cow_String(out);
}

// Copies the whole text on each call, so appending in a loop costs quadratic time.
cow_String& cow_String::operator+=(const cow_String& other) {
    if (other.IsEmpty()) return *this;
    std::string s = AsStdString();
    s.append(other.View());
    return *this = cow_String(s);
}

cow_String& cow_String::operator+=(const char* text) { return *this += cow_String(text); }

// The length is passed because a lone char has no terminator.
cow_String& cow_String::operator+=(char c) { return *this += cow_String(&c, 1); }

cow_String operator+(const cow_String& a, const cow_String& b) {
    cow_String r(a);
    r += b;
    return r;
}
cow_String operator+(const cow_String& a, const char* b) { return a + cow_String(b); }
cow_String operator+(const char* a, const cow_String& b) { return cow_String(a) + b; }

std::ostream& operator<<(std::ostream& os, const cow_String& s) { return os << s.View(); }
