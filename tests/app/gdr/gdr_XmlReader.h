/*
 * Parses XML by recursive descent over one string, with m_I as the byte position that all the
 * parsing methods share and advance. Read first checks every character, then skips an optional
 * declaration and lets Element parse the root, which calls itself for each child. Name and Decode
 * take the pieces in between, and a failure goes through Fail, whose false travels back up to
 * Read. Only white space may follow the root; comments, CDATA sections and document type
 * declarations are refused.
 */
#pragma once
// A strict reader of the XML the SVG writer produces, for the tests: it refuses what an XML 1.0
// parser refuses of that subset (bytes that are not UTF-8, characters XML cannot carry, a bare
// `<` or `&`, unknown entities, unbalanced tags, attributes without quotes) and hands back every
// element in document order with its attributes and its decoded text.
#include <cctype>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace gdr_test {

// Text on both sides of a child is joined and the child's own text stays with the child: in
// <a>x<b/>y</a>, a has the text "xy". Attributes are sorted by name, not kept in document order.
struct XmlElement {
    std::string name;
    std::map<std::string, std::string> attributes;
    std::string text;  // the character data directly inside, decoded
};

// One reader can be used again, since Read resets its state. After a failure, elements still holds
// what was parsed up to that point, so the result of Read has to be checked first.
class XmlReader {
public:
    // False with a reason when the text is not well-formed.
    bool Read(const std::string& xml) {
        m_S = xml;
        m_I = 0;
        elements.clear();
        error.clear();
        // Checking the whole text up front lets the parser work byte by byte afterwards and copy
        // multi-byte characters unchanged.
        if (!CheckCharacters()) return false;
        // A declaration counts only at the very first byte. Its content is skipped, not examined.
        if (m_S.compare(0, 5, "<?xml") == 0) {
            const std::size_t end = m_S.find("?>");
            if (end == std::string::npos) return Fail("unterminated declaration");
            m_I = end + 2;
        }
        Space();
        if (!Element()) return false;
        Space();
        return m_I == m_S.size() ? true : Fail("content after the root element");
    }

    std::vector<XmlElement> elements;
    std::string error;

private:
    // Returns false in every case, so callers can write return Fail(...) or put it after ||. The
    // position is taken from m_I at the time of the call.
    bool Fail(const std::string& why) {
        error = why + " at byte " + std::to_string(m_I);
        return false;
    }
    void Space() {
        while (m_I < m_S.size() && (m_S[m_I] == ' ' || m_S[m_I] == '\n' || m_S[m_I] == '\t' || m_S[m_I] == '\r')) ++m_I;
    }
    // Leaves out control characters other than tab, line feed and carriage return, the surrogates
    // D800 to DFFF, and FFFE and FFFF.
    static bool Allowed(std::uint32_t c) {
        return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) || (c >= 0xE000 && c <= 0xFFFD) ||
               (c >= 0x10000 && c <= 0x10FFFF);
    }
    // Every character is well-formed UTF-8 and allowed by XML 1.0.
    bool CheckCharacters() {
        for (std::size_t i = 0; i < m_S.size();) {
            const unsigned char b = static_cast<unsigned char>(m_S[i]);
            // The lead byte's high bits give the length in bytes: 0xE2 >> 4 is 14, so three. Zero
            // means the byte cannot start a character, as with a continuation byte such as 0x82.
            int n = b < 0x80 ? 1 : (b >> 5) == 6 ? 2 : (b >> 4) == 14 ? 3 : (b >> 3) == 30 ? 4 : 0;
            // The comma sets m_I to the start of the bad character so that the message names its
            // place. When all goes well m_I is not touched, and Read goes on from 0.
            if (n == 0 || i + n > m_S.size()) return m_I = i, Fail("not UTF-8");
            std::uint32_t c = n == 1 ? b : n == 2 ? (b & 0x1F) : n == 3 ? (b & 0x0F) : (b & 0x07);
            for (int k = 1; k < n; ++k) {
                const unsigned char x = static_cast<unsigned char>(m_S[i + k]);
                if ((x & 0xC0) != 0x80) return m_I = i, Fail("not UTF-8");
                // Each continuation byte adds six bits. For E2 82 AC the value goes from 2 to 0x82
                // to 0x20AC.
                c = (c << 6) | (x & 0x3F);
            }
            // Refuses overlong forms, where a value is spelled with more bytes than it needs: C0
            // 80 decodes to 0, which is below 0x80 and so too small for two bytes.
            if ((n == 2 && c < 0x80) || (n == 3 && c < 0x800) || (n == 4 && c < 0x10000) || !Allowed(c))
                return m_I = i, Fail("a character XML 1.0 does not allow");
            i += static_cast<std::size_t>(n);
        }
        return true;
    }
    // Encodes a code point as UTF-8, the reverse of the decoding above: 0xE9 becomes C3 A9. Needed
    // for numeric references, whose character is not in the input as bytes.
    static void Append(std::string& out, std::uint32_t c) {
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else if (c < 0x800) {
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            out += static_cast<char>(0xE0 | (c >> 12));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (c >> 18));
            out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    // Decodes character data up to `stop`; false on a bare `<` or a bad reference.
    bool Decode(char stop, std::string& out) {
        // Stops on the stop character without consuming it and also returns true at the end of the
        // input, so the caller must test which of the two happened.
        while (m_I < m_S.size() && m_S[m_I] != stop) {
            const char c = m_S[m_I];
            // Reached only in attribute values; for element text `<` is the stop character and
            // ends the loop first.
            if (c == '<') return Fail("a bare <");
            if (c != '&') {
                out += c;
                ++m_I;
                continue;
            }
            const std::size_t end = m_S.find(';', m_I);
            // Leaves room for at most 11 characters between & and ;, so a stray & is not matched
            // with a semicolon far off in the text.
            if (end == std::string::npos || end - m_I > 12) return Fail("a bare &");
            const std::string ref = m_S.substr(m_I + 1, end - m_I - 1);
            static const std::map<std::string, char> named{{"lt", '<'}, {"gt", '>'}, {"amp", '&'}, {"quot", '"'}, {"apos", '\''}};
            // The decoded character goes straight to the output and is not scanned again, so
            // &amp;lt; gives the text &lt; and not a <.
            if (named.count(ref)) {
                out += named.at(ref);
            } else if (ref.size() > 1 && ref[0] == '#') {
                // Only a small x marks hexadecimal: &#x41; and &#65; both give A, while &#X41;
                // fails the digit check below.
                const bool hex = ref[1] == 'x';
                const std::string digits = ref.substr(hex ? 2 : 1);
                // Has to come before std::stoul, which would throw on an empty string and would
                // accept leading spaces or a sign.
                if (digits.empty() || digits.find_first_not_of(hex ? "0123456789abcdefABCDEF" : "0123456789") != std::string::npos)
                    return Fail("a bad character reference");
                const unsigned long v = std::stoul(digits, nullptr, hex ? 16 : 10);
                if (!Allowed(static_cast<std::uint32_t>(v))) return Fail("a reference to a character XML does not allow");
                Append(out, static_cast<std::uint32_t>(v));
            } else {
                return Fail("an unknown entity &" + ref + ";");
            }
            m_I = end + 1;
        }
        return true;
    }
    // Leaves the position on the first character that cannot belong to a name. Fails if nothing
    // was taken, which is also how markup such as <!-- is refused.
    bool Name(std::string& name) {
        const std::size_t start = m_I;
        while (m_I < m_S.size() && (std::isalnum(static_cast<unsigned char>(m_S[m_I])) || m_S[m_I] == '-' ||
                                    m_S[m_I] == '_' || m_S[m_I] == ':' || m_S[m_I] == '.'))
            ++m_I;
        name = m_S.substr(start, m_I - start);
        return !name.empty() || Fail("a missing name");
    }
    bool Element() {
        if (m_I >= m_S.size() || m_S[m_I] != '<') return Fail("no element");
        ++m_I;
        // An index and not a reference, because parsing children grows the vector and may move its
        // elements. Adding the entry before the children gives document order.
        const std::size_t index = elements.size();
        elements.emplace_back();
        std::string name;
        if (!Name(name)) return false;
        elements[index].name = name;
        for (;;) {
            Space();
            if (m_I >= m_S.size()) return Fail("unterminated tag");
            if (m_S.compare(m_I, 2, "/>") == 0) {
                m_I += 2;
                return true;
            }
            if (m_S[m_I] == '>') {
                ++m_I;
                break;
            }
            std::string key, value;
            if (!Name(key)) return false;
            if (m_I >= m_S.size() || m_S[m_I] != '=') return Fail("an attribute without a value");
            ++m_I;
            if (m_I >= m_S.size() || (m_S[m_I] != '"' && m_S[m_I] != '\'')) return Fail("an attribute without quotes");
            // The value must end with the same kind of quote that opened it; the other kind may
            // appear inside.
            const char quote = m_S[m_I++];
            if (!Decode(quote, value)) return false;
            // Decode also succeeds when the input runs out, so a missing closing quote shows up
            // only here.
            if (m_I >= m_S.size()) return Fail("unterminated attribute");
            ++m_I;
            // Tested before storing, since the assignment would silently replace the earlier
            // value.
            if (elements[index].attributes.count(key)) return Fail("a repeated attribute");
            elements[index].attributes[key] = value;
        }
        // Alternates between text and markup: after each stretch of text comes either the closing
        // tag, which ends the element, or a child.
        for (;;) {
            std::string text;
            if (!Decode('<', text)) return false;
            elements[index].text += text;
            if (m_I >= m_S.size()) return Fail("unterminated element " + name);
            if (m_S.compare(m_I, 2, "</") == 0) {
                m_I += 2;
                std::string closing;
                if (!Name(closing)) return false;
                // Comparing with this call's own name catches crossed tags such as <a><b></a></b>.
                if (closing != name) return Fail("</" + closing + "> closes <" + name + ">");
                Space();
                if (m_I >= m_S.size() || m_S[m_I] != '>') return Fail("unterminated end tag");
                ++m_I;
                return true;
            }
            // The child moves m_I past its own end, so the next round picks up the text that
            // follows it.
            if (!Element()) return false;
        }
    }

    std::string m_S;
    // Byte offset into m_S of the next character to read.
    std::size_t m_I = 0;
};

}  // namespace gdr_test
