/*
 * Scans an expression once from left to right and builds its template in a local string. With "a"
 * as the only known name, "2*a+b1" becomes "2*%f+b1", and "a" is appended to the found list if
 * asked for.
 */
#include "app/cmdC/cmdC_SketchParser.h"

#include <cctype>
#include <string>

namespace {

// The cast is needed because the ctype functions are undefined for negative char values other than
// EOF.
bool NameStart(char c) { return std::isalpha(static_cast<unsigned char>(c)) || c == '_'; }
bool NamePart(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }
bool Digit(char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; }

} // namespace

void cmdC_SketchParser::ParseExpression(const cow_String& text, const cow_List<cow_String>& names, bool listNames,
                                        cow_String& templ, cow_List<cow_String>& found) {
    const std::string_view s = text.View();
    std::string out;
    out.reserve(s.size());
    std::size_t i = 0;
    while (i < s.size()) {
        const char c = s[i];
        if (Digit(c) || (c == '.' && i + 1 < s.size() && Digit(s[i + 1]))) {
            // A number, so that the "e" of "1e5" is not taken for a name.
            const std::size_t start = i;
            while (i < s.size() && (Digit(s[i]) || s[i] == '.')) ++i;
            // The exponent is taken only if a digit follows. In "2exp" the number ends after "2",
            // and the next turn reads "exp" as a name.
            if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
                std::size_t at = i + 1;
                if (at < s.size() && (s[at] == '+' || s[at] == '-')) ++at;
                if (at < s.size() && Digit(s[at])) {
                    i = at;
                    while (i < s.size() && Digit(s[i])) ++i;
                }
            }
            out.append(s.substr(start, i - start));
        } else if (NameStart(c)) {
            const std::size_t start = i;
            while (i < s.size() && NamePart(s[i])) ++i;
            const cow_String name(s.substr(start, i - start));
            if (names.IsMember(name)) {
                out += "%f";
                // Appended without a check for duplicates, so entry n belongs to slot n.
                if (listNames) found.Append(name);
            } else {
                out.append(s.substr(start, i - start));
            }
        } else {
            out += c;
            ++i;
        }
    }
    templ = cow_String(out);
}
