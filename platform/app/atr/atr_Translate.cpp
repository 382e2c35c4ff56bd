/*
 * Looks keys up in one process-wide catalogue and fills placeholders in a single pass over the
 * format. The format helpers translate first and substitute afterwards, so catalogue entries carry
 * the placeholders and arguments go in untranslated. An atr_translate object does its lookup when
 * built, so later catalogue changes do not reach it.
 */
#include "app/atr/atr_Translate.h"

#include <cctype>
#include <map>
#include <string>
#include <vector>

namespace {
std::map<std::string, std::string>& Catalogue() {
    // Built on first use, so static objects of other files can translate during their own
    // initialization.
    static std::map<std::string, std::string> c;
    return c;
}

atr_String Translate(const char* key) {
    if (!key) return atr_String();
    auto it = Catalogue().find(key);
    if (it != Catalogue().end()) return atr_String(it->second);
    return atr_StripContext(key);
}
}  // namespace

atr_translate::atr_translate(const char* key) : m_Result(Translate(key)) {}
atr_translate::atr_translate(const atr_String& key) : m_Result(Translate(key.HasBuffer() ? key.CStr() : nullptr)) {}

void atr_SetTranslation(const char* key, const char* translated) {
    // A null translation is stored as empty text, and Translate then returns that empty text, not
    // the key.
    if (key) Catalogue()[key] = translated ? translated : "";
}

void atr_ClearTranslations() { Catalogue().clear(); }

atr_String atr_StripContext(const char* key) {
    if (!key) return atr_String();
    std::string s(key);
    // Cuts at the first marker: "H %s\@sketch" becomes "H %s".
    const auto pos = s.find("\\@");
    if (pos != std::string::npos) s.resize(pos);
    return atr_String(s);
}

atr_String atr_TranslatedString(const char* key) { return atr_translate(key); }

atr_String atr_SubstituteFormat(const atr_String& format, std::initializer_list<atr_String> args) {
    const std::vector<atr_String> a(args);
    const std::string_view f = format.View();
    std::string out;
    // Numbered placeholders do not advance this: "%2 %s" with arguments a, b gives "b a".
    std::size_t next = 0;  // next sequential argument
    for (std::size_t i = 0; i < f.size(); ++i) {
        const char c = f[i];
        // A % ending the format has nothing after it to examine and is copied as it is.
        if (c != '%' || i + 1 >= f.size()) {
            out += c;
            continue;
        }
        const char d = f[i + 1];
        if (d == '%') {
            out += '%';
            ++i;
        } else if (d >= '1' && d <= '9') {
            const std::size_t n = static_cast<std::size_t>(d - '1');
            // One past the placeholder: i + 2 for "%1", i + 4 for "%1$s". Only one digit is read,
            // so "%10" is argument 1 followed by "0".
            std::size_t end = i + 2;
            // "%1$s" / "%1$d" forms
            if (end + 1 < f.size() + 1 && end < f.size() && f[end] == '$' && end + 1 < f.size() &&
                std::isalpha(static_cast<unsigned char>(f[end + 1])))
                end += 2;
            if (n < a.size()) {
                // Goes straight to the output, so a placeholder inside an argument is not
                // expanded.
                out.append(a[n].View());
            } else {
                out.append(f.substr(i, end - i));
            }
            // The loop's ++i then lands on end.
            i = end - 1;
        } else if (d == 's' || d == 'd' || d == 'i' || d == 'u') {
            if (next < a.size()) {
                out.append(a[next++].View());
            } else {
                out.append(f.substr(i, 2));
            }
            ++i;
        } else {
            // Copies just the %; the next pass handles the character after it.
            out += c;
        }
    }
    return atr_String(out);
}

atr_String atr_SubstituteFormat(const atr_String& format, const atr_String& arg1) {
    // The braces select the initializer_list overload; a bare arg1 would make this function call
    // itself.
    return atr_SubstituteFormat(format, {arg1});
}

atr_String atr_SubstituteFormat(const atr_String& format, const atr_String& arg1, const atr_String& arg2) {
    return atr_SubstituteFormat(format, {arg1, arg2});
}

atr_String atr_TranslateFormat1(const char* format, const atr_String& arg1) {
    return atr_SubstituteFormat(atr_translate(format), {arg1});
}

atr_String atr_TranslateFormat2(const char* format, const atr_String& arg1, const atr_String& arg2) {
    return atr_SubstituteFormat(atr_translate(format), {arg1, arg2});
}

atr_String atr_TranslateFormatInt(const char* format, int value) {
    // %d and %s are treated alike, so the number is passed as decimal text.
    return atr_SubstituteFormat(atr_translate(format), {atr_String(std::to_string(value))});
}

atr_String atr_TranslateFormatIntString(const char* format, int value, const atr_String& text) {
    return atr_SubstituteFormat(atr_translate(format), {atr_String(std::to_string(value)), text});
}
