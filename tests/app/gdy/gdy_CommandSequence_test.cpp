// Command text of selections: subscripts and masks, and the mask reader on hostile input.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "app/gdy/gdy_CommandSequence.h"
#include "app/omi/omi_BlkBitVect.h"
#include "app/omu/omu_ValueErrorException.h"

namespace CAE_TEST_FILE {

namespace {

std::vector<int> Bits(const omi_BlkBitVect& b) {
    std::vector<int> out;
    // First and Next give a negative number when no bit is left, so an empty set yields an empty
    // list.
    for (int i = b.First(); i >= 0; i = b.Next(i)) out.push_back(i);
    return out;
}

// The strings of the tuple text the writer gives for an empty prefix.
cow_List<cow_String> Strings(const std::string& tuple) {
    cow_List<cow_String> out;
    // Takes the text between each pair of quotes and skips all else, so ('#1', '#2') gives #1 and
    // #2. Quotes must come in pairs, and the strings must hold none themselves.
    std::size_t p = 0;
    while ((p = tuple.find('\'', p)) != std::string::npos) {
        const std::size_t e = tuple.find('\'', p + 1);
        out.Append(cow_String(tuple.substr(p + 1, e - p - 1)));
        p = e + 1;
    }
    return out;
}

TEST(GdyCommandSequence, SubscriptsSelectCodesInOrder) {
    // Neighbouring codes that rise by one join into a half-open range, so 3, 4, 5 becomes [3:6].
    // Order and repeats are kept, as 7, 3, 7 shows, negative codes are dropped, and an empty
    // selection becomes the empty range [0:0].
    const struct {
        std::vector<int> codes;
        const char* text;
    } cases[] = {
        {{4}, "p.nodes[4:5]"},
        {{3, 4, 5, 9}, "p.nodes[3:6]+p.nodes[9:10]"},
        {{7, 3, 7}, "p.nodes[7:8]+p.nodes[3:4]+p.nodes[7:8]"},
        {{}, "p.nodes[0:0]"},
        {{-1, 2}, "p.nodes[2:3]"},
    };
    for (const auto& c : cases) {
        cow_List<int> codes;
        for (int v : c.codes) codes.Append(v);
        EXPECT_EQ(gdy_createCommandSequence("p.nodes", codes).AsStdString(), c.text);
    }
}

TEST(GdyCommandSequence, MaskReadsBackWhatWasWritten) {
    std::mt19937 rng(7);
    // Besides the empty set and far codes, these sit on both sides of multiples of 32: 31 and 32,
    // then 63 to 65.
    const std::vector<std::vector<int>> fixed = {{}, {0}, {31}, {32}, {3, 7}, {1000000}, {0, 1, 2, 63, 64, 65, 200000}};
    std::vector<std::vector<int>> sets = fixed;
    for (int t = 0; t < 60; ++t) {
        std::vector<int> s;
        // n may be 0, which gives one more empty set; the 1 + keeps span, the divisor below, from
        // being 0.
        const int n = static_cast<int>(rng() % 300), span = 1 + static_cast<int>(rng() % 5000);
        for (int i = 0; i < n; ++i) s.push_back(static_cast<int>(rng() % static_cast<unsigned>(span)));
        if (t % 3 == 0)
            for (int i = 100; i < 900; ++i) s.push_back(i);  // long runs of full words
        sets.push_back(s);
    }
    for (const auto& s : sets) {
        omi_BlkBitVect in;
        for (int v : s) in.Set(v);
        for (int per : {0, 1, 3}) {
            const std::string text = gdy_createCommandSequenceInMask("", in, per).AsStdString();
            ASSERT_EQ(text.front(), '(');
            omi_BlkBitVect out;
            // A bit set beforehand shows that the reader replaces the contents: if it merely
            // added, 5 would turn up in sets that lack it.
            out.Set(5);
            gdy_GetMaskFromString(Strings(text), out);
            EXPECT_EQ(Bits(out), Bits(in)) << text;
        }
    }
    // A far code is written as a run, not as thousands of words.
    omi_BlkBitVect far;
    far.Set(1000000);
    EXPECT_LT(gdy_createCommandSequenceInMask("", far, 0).Size(), 40);
    EXPECT_EQ(gdy_createCommandSequenceInMask("x=", far, 0).AsStdString().rfind("x=(", 0), 0u);
}

TEST(GdyCommandSequence, MalformedMasksAreRejected) {
    const char* bad[] = {"", "1f", "#zz", "#1f*0", "#1f*", "#123456789", "#1*ffffffff", "#ff*400001", "#1\n2", "#-1"};
    for (const char* b : bad) {
        omi_BlkBitVect out;
        // The preset bit must be gone after the throw: a refused mask leaves the set empty, not
        // with old or half-read contents.
        out.Set(3);
        EXPECT_THROW(gdy_GetMaskFromString(cow_List<cow_String>{cow_String(b)}, out), omu_ValueErrorException) << b;
        EXPECT_TRUE(out.IsEmpty()) << b;
    }
    // Mutated masks: either a clear error or a set that the writer reproduces.
    omi_BlkBitVect seed;
    for (int v : {1, 2, 40, 41, 42, 700, 5000}) seed.Set(v);
    const std::string base = Strings(gdy_createCommandSequenceInMask("", seed, 2).AsStdString()).First().AsStdString();
    const std::string alphabet = "#*0123456789abcdefABCDEFgz \t'\\\x01";
    std::mt19937 rng(11);
    int accepted = 0, rejected = 0;
    for (int t = 0; t < 400; ++t) {
        std::string m = base;
        for (int k = 1 + static_cast<int>(rng() % 3); k > 0; --k) {
            // An empty text would make the modulo divide by zero; at 0 an insertion still works.
            const std::size_t at = m.empty() ? 0 : rng() % m.size();
            switch (rng() % 3) {
                case 0: if (!m.empty()) m[at] = alphabet[rng() % alphabet.size()]; break;
                case 1: m.insert(m.begin() + static_cast<long>(at), alphabet[rng() % alphabet.size()]); break;
                default: if (!m.empty()) m.erase(at, 1);
            }
        }
        omi_BlkBitVect out;
        try {
            gdy_GetMaskFromString(cow_List<cow_String>{cow_String(m)}, out);
            ++accepted;
            omi_BlkBitVect again;
            // A mutated mask may be accepted in a spelling the writer wouldn't use, so the sets
            // are compared and not the texts.
            gdy_GetMaskFromString(Strings(gdy_createCommandSequenceInMask("", out, 0).AsStdString()), again);
            EXPECT_EQ(Bits(again), Bits(out)) << m;
        } catch (const omu_ValueErrorException& e) {
            ++rejected;
            EXPECT_NE(e.AsString().AsStdString().find("Invalid mask"), std::string::npos);
        }
    }
    // Without both outcomes the loop would have tested just one of the two paths.
    EXPECT_GT(accepted, 0);
    EXPECT_GT(rejected, 0);
}

}  // namespace

}  // namespace CAE_TEST_FILE
