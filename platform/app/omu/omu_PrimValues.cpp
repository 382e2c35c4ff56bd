/*
 * Turns plain values into script text, reads quoted literals back and compares values by content.
 * Quote and ReadLiteral are a pair, so an escape added to one must be added to the other. A tuple
 * has two cursors: m_Filled is where Put starts looking for an unset slot, and m_Read is where the
 * typed Get methods read. Those move on only after a match, so a caller can try one kind after
 * another on the same item.
 */
#include "app/omu/omu_PrimValues.h"

#include <charconv>
#include <cstdio>

bool omu_PrimNone::operator==(const omu_Primitive& other) const {
    return dynamic_cast<const omu_PrimNone*>(&other) != nullptr;
}

cow_String omu_PrimInt::AsString() const { return cow_String(std::to_string(m_Value)); }
bool omu_PrimInt::operator==(const omu_Primitive& other) const {
    // omu_PrimBool derives from omu_PrimInt, so True equals 1 here; the next test makes 2 equal
    // 2.0.
    if (const auto* i = dynamic_cast<const omu_PrimInt*>(&other)) return i->m_Value == m_Value;
    if (const auto* f = dynamic_cast<const omu_PrimFloat*>(&other)) return f->Value() == static_cast<double>(m_Value);
    return false;
}

cow_String omu_PrimFloat::AsString() const {
    char buf[64];
    // to_chars writes no terminating zero, so the string is built up to r.ptr; 64 characters are
    // enough for any double in this form.
    const auto r = std::to_chars(buf, buf + sizeof buf, m_Value);
    std::string s(buf, r.ptr);
    // The n in the set matches inf and nan, and the e matches exponents such as 1e+30; none of
    // these may gain a ".0".
    if (s.find_first_of(".eEn") == std::string::npos) s += ".0";  // 3 -> 3.0, as a float
    return cow_String(s);
}
bool omu_PrimFloat::operator==(const omu_Primitive& other) const {
    if (const auto* f = dynamic_cast<const omu_PrimFloat*>(&other)) return f->m_Value == m_Value;
    if (const auto* i = dynamic_cast<const omu_PrimInt*>(&other)) return static_cast<double>(i->Value()) == m_Value;
    return false;
}

std::string omu_PrimString::Quote(std::string_view text) {
    std::string out;
    out.reserve(text.size() + 2);
    out += '\'';
    for (const char ch : text) {
        // Where char is signed, bytes from 0x80 up would be negative and pass for control
        // characters. As unsigned values they reach the output unchanged, which keeps UTF-8 text
        // intact.
        const auto c = static_cast<unsigned char>(ch);
        switch (c) {
        case '\'': out += "\\'"; break;
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        default:
            if (c < 0x20 || c == 0x7F) {
                char hex[8];
                // Two digits are written even for small values, because ReadLiteral takes exactly
                // two: byte 1 becomes \x01.
                std::snprintf(hex, sizeof hex, "\\x%02x", c);
                out += hex;
            } else {
                out += ch;
            }
        }
    }
    out += '\'';
    return out;
}

// Both pos and out change only on success, so after false the caller can try another reading from
// the same place.
bool omu_PrimString::ReadLiteral(std::string_view text, std::size_t& pos, std::string& out) {
    if (pos >= text.size() || (text[pos] != '\'' && text[pos] != '"')) return false;
    const char quote = text[pos];
    std::string value;
    for (std::size_t i = pos + 1; i < text.size(); ++i) {
        const char c = text[i];
        // Only the kind of quote that opened the literal closes it, so "it's" in double quotes
        // reads as it's.
        if (c == quote) {
            out = std::move(value);
            pos = i + 1;
            return true;
        }
        if (c == '\n' || c == '\r') return false;  // a literal does not span lines
        if (c != '\\') {
            value += c;
            continue;
        }
        if (++i >= text.size()) return false;
        switch (text[i]) {
        case '\'': value += '\''; break;
        case '"': value += '"'; break;
        case '\\': value += '\\'; break;
        case 'n': value += '\n'; break;
        case 'r': value += '\r'; break;
        case 't': value += '\t'; break;
        case 'x': {
            if (i + 2 >= text.size()) return false;
            unsigned v = 0;
            const auto r = std::from_chars(text.data() + i + 1, text.data() + i + 3, v, 16);
            // from_chars stops early at a character that is not a hex digit, so its end is
            // checked: \x4g is refused instead of being read as 4.
            if (r.ptr != text.data() + i + 3) return false;
            value += static_cast<char>(v);
            i += 2;
            break;
        }
        default: return false;
        }
    }
    // The text ended before the closing quote.
    return false;
}

cow_String omu_PrimString::AsString(int mode) const { return cow_String(mode == 0 ? Quote(m_Text) : m_Text); }
bool omu_PrimString::operator==(const omu_Primitive& other) const {
    const auto* s = dynamic_cast<const omu_PrimString*>(&other);
    return s && s->m_Text == m_Text;
}

// m_Read stays 0 in the new tuple, so a copy is read from its first item wherever the reading of
// other stands.
omu_PrimTuple::omu_PrimTuple(const omu_PrimTuple& other) : omu_Primitive(other) { *this = other; }
omu_PrimTuple& omu_PrimTuple::operator=(const omu_PrimTuple& other) {
    if (this == &other) return *this;
    m_Bracket = other.m_Bracket;
    std::vector<std::unique_ptr<omu_Primitive>> items(other.m_Items.size());
    for (std::size_t i = 0; i < items.size(); ++i)
        if (other.m_Items[i]) items[i].reset(other.m_Items[i]->Copy());
    m_Items = std::move(items);
    m_Filled = other.m_Filled;
    return *this;
}
void omu_PrimTuple::Set(std::size_t i, omu_Primitive* item) {
    std::unique_ptr<omu_Primitive> held(item);
    if (i >= m_Items.size()) return;
    // Emptying a slot before m_Filled moves the mark back, or Put would pass over the gap. With
    // three slots filled, Set(1, nullptr) makes m_Filled 1 and the next Put fills slot 1.
    if (!held && i < m_Filled) m_Filled = i;
    m_Items[i] = std::move(held);
}
void omu_PrimTuple::Put(omu_Primitive* item) {
    std::unique_ptr<omu_Primitive> held(item);
    // A null item is ignored and takes no slot.
    if (!held) return;
    // The search starts past the slots known to be set, so that filling a tuple item by item
    // costs the same per item however long it has grown.
    while (m_Filled < m_Items.size() && m_Items[m_Filled]) ++m_Filled;
    if (m_Filled < m_Items.size())
        m_Items[m_Filled++] = std::move(held);
    else {
        m_Items.push_back(std::move(held));
        // No unset slot was left, so the mark goes past the new last item.
        m_Filled = m_Items.size();
    }
}
void omu_PrimTuple::Put(long value) { Put(new omu_PrimInt(value)); }
void omu_PrimTuple::Put(double value) { Put(new omu_PrimFloat(value)); }
void omu_PrimTuple::Put(const std::string& text) { Put(new omu_PrimString(text)); }

bool omu_PrimTuple::Get(long& out) const {
    // A boolean is accepted as well, being an omu_PrimInt; a float is not.
    const auto* v = dynamic_cast<const omu_PrimInt*>(Get(m_Read));
    if (!v) return false;
    out = v->Value();
    ++m_Read;
    return true;
}
bool omu_PrimTuple::Get(double& out) const {
    const omu_Primitive* item = Get(m_Read);
    if (const auto* f = dynamic_cast<const omu_PrimFloat*>(item))
        out = f->Value();
    else if (const auto* i = dynamic_cast<const omu_PrimInt*>(item))
        out = static_cast<double>(i->Value());
    else
        return false;
    ++m_Read;
    return true;
}
bool omu_PrimTuple::Get(std::string& out) const {
    const auto* v = dynamic_cast<const omu_PrimString*>(Get(m_Read));
    if (!v) return false;
    out = v->Value();
    ++m_Read;
    return true;
}
// The pointer given out still belongs to this tuple and is valid only while the tuple keeps that
// item.
bool omu_PrimTuple::Get(const omu_PrimTuple*& out) const {
    const auto* v = dynamic_cast<const omu_PrimTuple*>(Get(m_Read));
    if (!v) return false;
    out = v;
    ++m_Read;
    return true;
}

cow_String omu_PrimTuple::AsString() const {
    std::string s(1, m_Bracket);
    for (std::size_t i = 0; i < m_Items.size(); ++i) {
        if (i) s += ", ";
        s += m_Items[i] ? std::string(m_Items[i]->AsRepr().CStr()) : "None";
    }
    // In script text (5) is just the number 5 in brackets, so a single item needs the comma to
    // stay a tuple: (5,). A list does not.
    if (m_Items.size() == 1 && m_Bracket == '(') s += ",";
    return cow_String(s + (m_Bracket == '[' ? "]" : ")"));
}
// The bracket is not compared, so (1, 2) equals [1, 2].
bool omu_PrimTuple::operator==(const omu_Primitive& other) const {
    const auto* t = dynamic_cast<const omu_PrimTuple*>(&other);
    if (!t || t->m_Items.size() != m_Items.size()) return false;
    for (std::size_t i = 0; i < m_Items.size(); ++i) {
        const omu_Primitive* a = m_Items[i].get();
        const omu_Primitive* b = t->m_Items[i].get();
        // When either slot is unset the pointers themselves are compared, so an unset slot equals
        // only another unset slot and not an omu_PrimNone, although both are written as None.
        if (!a || !b ? a != b : !(*a == *b)) return false;
    }
    return true;
}
