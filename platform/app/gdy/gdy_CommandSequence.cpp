/*
 * Turns sets of integer codes into replayable command text and reads the mask form back. The
 * subscript writer works directly on a code list, while the mask writer first flattens the bit set
 * into 32-bit words, then run-length encodes them as hexadecimal tokens split over several
 * strings. The reader parses every string into word and count runs before it touches a bit, so
 * both directions share one word layout and the digit helpers here must stay in step.
 */
#include "app/gdy/gdy_CommandSequence.h"

#include <cstdint>
#include <vector>

#include "app/omi/omi_BlkBitVect.h"
#include "app/omu/omu_ValueErrorException.h"

cow_String gdy_createCommandSequence(const cow_String& path, const cow_List<int>& codes) {
    std::string out;
    const int n = codes.Size();
    int i = 0;
    while (i < n) {
        const int start = codes[i];
        if (start < 0) {
            ++i;
            continue;
        }
        int end = start + 1;
        ++i;
        // A repeated or lower code ends the run, so 3, 4, 4, 5 gives [3:5] and then [4:6]; the
        // upper bound is exclusive.
        while (i < n && end != INT32_MAX && codes[i] == end) {
            ++end;
            ++i;
        }
        if (!out.empty()) out += '+';
        out += path.View();
        out += '[' + std::to_string(start) + ':' + std::to_string(end) + ']';
    }
    if (out.empty()) out = path.AsStdString() + "[0:0]";
    return cow_String(out);
}

namespace {

// The vector stops at the word of the highest set bit, so bits 0 and 40 give two words, 1 and
// 0x100, and an empty set gives none.
std::vector<std::uint32_t> Words(const omi_BlkBitVect& bits) {
    std::vector<std::uint32_t> words;
    const int last = bits.Last();
    if (last < 0) return words;
    words.assign(static_cast<std::size_t>(last / 32 + 1), 0u);
    for (int b = bits.First(); b >= 0; b = bits.Next(b))
        words[static_cast<std::size_t>(b / 32)] |= 1u << (b % 32);
    return words;
}

char Hex(unsigned v) { return "0123456789abcdef"[v & 15u]; }

void AppendHex(std::string& s, std::uint32_t v) {
    char buf[8];
    int n = 0;
    // Digits come out lowest first and are reversed afterwards; the do-while makes zero yield one
    // digit.
    do {
        buf[n++] = Hex(v);
        v >>= 4;
    } while (v);
    while (n) s += buf[--n];
}

[[noreturn]] void Malformed(const std::string& why) {
    throw omu_ValueErrorException(atr_String(("Invalid mask: " + why).c_str()));
}

// Parses 1 to 8 hexadecimal digits.
bool ParseHex(std::string_view t, std::uint32_t& v) {
    // Eight digits fill 32 bits, so the shift below never drops one.
    if (t.empty() || t.size() > 8) return false;
    v = 0;
    for (char c : t) {
        unsigned d;
        if (c >= '0' && c <= '9') d = static_cast<unsigned>(c - '0');
        else if (c >= 'a' && c <= 'f') d = static_cast<unsigned>(c - 'a' + 10);
        else if (c >= 'A' && c <= 'F') d = static_cast<unsigned>(c - 'A' + 10);
        else return false;
        v = v << 4 | d;
    }
    return true;
}

}  // namespace

cow_String gdy_createCommandSequenceInMask(const cow_String& prefix, const omi_BlkBitVect& bits, int tokensPerString) {
    if (tokensPerString <= 0) tokensPerString = 64;
    const std::vector<std::uint32_t> words = Words(bits);
    std::vector<std::string> strings;
    std::string cur(1, '#');
    int tokens = 0;
    for (std::size_t i = 0; i < words.size();) {
        // Equal neighbouring words share one token: bits 0, 32 and 64 make three words of 1,
        // written as 1*3.
        std::size_t j = i + 1;
        while (j < words.size() && words[j] == words[i]) ++j;
        // Flushing only when another token is waiting avoids a trailing string without tokens.
        if (tokens == tokensPerString) {
            strings.push_back(cur);
            cur.resize(1);  // keeps the leading '#'
            tokens = 0;
        }
        if (tokens) cur += ' ';
        AppendHex(cur, words[i]);
        if (j - i > 1) {
            cur += '*';
            AppendHex(cur, static_cast<std::uint32_t>(j - i));
        }
        ++tokens;
        i = j;
    }
    // An empty set still yields one bare "#", which the reader accepts as no bits.
    strings.push_back(cur);
    std::string out = prefix.AsStdString() + "(";
    // The comma after the last literal keeps a single string a tuple.
    for (const std::string& s : strings) out += "'" + s + "', ";
    out += ")";
    return cow_String(out);
}

void gdy_GetMaskFromString(const cow_List<cow_String>& strings, omi_BlkBitVect& bits) {
    bits.Clear();
    // Runs are held back until all strings have parsed, so a throw leaves the set empty.
    std::vector<std::pair<std::uint32_t, std::uint32_t>> runs;  // word, count
    std::uint64_t total = 0;
    for (int s = 0; s < strings.Size(); ++s) {
        const std::string_view text = strings[s].View();
        if (text.empty() || text[0] != '#') Malformed("a mask string must begin with '#'");
        std::size_t p = 1;
        while (p < text.size()) {
            if (text[p] == ' ') {
                ++p;
                continue;
            }
            std::size_t e = p;
            while (e < text.size() && text[e] != ' ') ++e;
            const std::string_view token = text.substr(p, e - p);
            p = e;
            const std::size_t star = token.find('*');
            std::uint32_t word = 0, count = 1;
            if (!ParseHex(token.substr(0, star), word)) Malformed("bad word '" + std::string(token) + "'");
            if (star != std::string_view::npos && (!ParseHex(token.substr(star + 1), count) || count == 0))
                Malformed("bad repeat count in '" + std::string(token) + "'");
            total += count;
            // Checked per token, before any expansion, which bounds the work and keeps bit indices
            // within int.
            if (total > static_cast<std::uint64_t>(gdy_MaskMaxWords)) Malformed("mask too long");
            runs.emplace_back(word, count);
        }
    }
    std::uint64_t w = 0;
    for (const auto& [word, count] : runs) {
        if (word)
            for (std::uint32_t k = 0; k < count; ++k)
                for (int b = 0; b < 32; ++b)
                    if (word >> b & 1u) bits.Set(static_cast<int>((w + k) * 32 + static_cast<unsigned>(b)));
        // Zero words set nothing but still move the position on.
        w += count;
    }
}
