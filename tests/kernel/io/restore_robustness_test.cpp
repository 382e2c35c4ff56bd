// Damaged save files: truncated or corrupted data fail with a file error and build nothing.

#include <gtest/gtest.h>

#include <random>
#include <string>

#include "fixtures/kernel_fixtures.h"
#include "kernel/bulletin.h"
#include "kernel/io/io_errors.h"
#include "kernel/io/io_test_util.h"
#include "kernel/io/save_restore.h"
#include "kernel/options.h"

namespace CAE_TEST_FILE {

using namespace io_test;

namespace {

class DamagedFiles : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override {
        kernel_fixtures::start_modeller();
        register_test_attribs();
        ASSERT_TRUE(api_save_version(17, 0).ok());
        build_model(model_);
        bytes_ = save_to_bytes(model_, GetParam());
        ASSERT_GT(bytes_.size(), 1000u);
    }
    void TearDown() override { delete_all(model_); }

    // Restores the bytes; on failure checks that nothing was built and gives the error.
    err_mess_type try_restore(const std::string& data) {
        const std::size_t live = kernel_live_entity_count();
        ENTITY_LIST out;
        const outcome o = restore_from_bytes(data, GetParam(), out);
        if (!o.ok()) {
            EXPECT_EQ(out.iteration_count(), 0);
            EXPECT_EQ(kernel_live_entity_count(), live);
            return o.error_number();
        }
        delete_all(out);
        return 0;
    }

    ENTITY_LIST model_;
    std::string bytes_;
};

TEST_P(DamagedFiles, EveryTruncationFails) {
    // A text file's last byte is the newline after the end marker, not data.
    const std::size_t n = bytes_.size() - (GetParam() ? 1 : 0);
    for (std::size_t k = 0; k < 150; ++k) {
        const std::size_t cut = k * (n - 1) / 149;   // from empty to one byte of data short
        const err_mess_type e = try_restore(bytes_.substr(0, cut));
        EXPECT_GE(e, kernel_io_err::FILE_IO) << "cut at " << cut;
        EXPECT_LE(e, kernel_io_err::RECORD_OVERRUN) << "cut at " << cut;
    }
}

TEST_P(DamagedFiles, RandomCorruptionNeverCrashesOrBuildsHalf) {
    std::mt19937 rng(12345u + (GetParam() ? 1u : 0u));
    int failures = 0;
    for (int k = 0; k < 300; ++k) {
        std::string d = bytes_;
        std::uniform_int_distribution<std::size_t> pos(0, d.size() - 1);
        switch (k % 5) {
        case 0:   // one random byte
            d[pos(rng)] = static_cast<char>(rng() & 0xff);
            break;
        case 1:   // one bit
            d[pos(rng)] ^= static_cast<char>(1u << (rng() % 8));
            break;
        case 2: {   // a digit changed (counts, indices, lengths in text; any data in binary)
            for (int tries = 0; tries < 100; ++tries) {
                const std::size_t p = pos(rng);
                if (d[p] >= '0' && d[p] <= '9') {
                    d[p] = static_cast<char>('0' + rng() % 10);
                    break;
                }
            }
            break;
        }
        case 3: {   // a range removed
            const std::size_t p = pos(rng);
            d.erase(p, std::min<std::size_t>(1 + rng() % 16, d.size() - p));
            break;
        }
        default: {   // a range repeated
            const std::size_t p = pos(rng);
            d.insert(p, d.substr(p, 1 + rng() % 16));
            break;
        }
        }
        if (try_restore(d) != 0) ++failures;
    }
    EXPECT_GT(failures, 100);   // most damage is detected
}

INSTANTIATE_TEST_SUITE_P(Forms, DamagedFiles, ::testing::Values(true, false),
                         [](const ::testing::TestParamInfo<bool>& i) { return i.param ? "Text" : "Binary"; });

TEST(DamagedFiles, HeaderAndVersionChecks) {
    kernel_fixtures::start_modeller();
    BODY* box = kernel_fixtures::make_cuboid(1, 1, 1);
    ENTITY_LIST list;
    list.add(box);
    ENTITY_LIST out;
    // Binary: any change of the 15 leading characters.
    std::string bin = save_to_bytes(list, false);
    bin[3] ^= 0x20;
    EXPECT_EQ(restore_from_bytes(bin, false, out).error_number(), kernel_io_err::BAD_HEADER);
    // Text: a save version above the kernel's own.
    std::string text = save_to_bytes(list, true);
    ASSERT_EQ(text.compare(0, 5, "1700 "), 0);
    text[1] = '8';
    EXPECT_EQ(restore_from_bytes(text, true, out).error_number(), kernel_io_err::BAD_VERSION);
    // An entity type nobody restores.
    text = save_to_bytes(list, true);
    const std::size_t p = text.find(" lump ");
    ASSERT_NE(p, std::string::npos);
    text.replace(p, 6, " lamp ");
    EXPECT_EQ(restore_from_bytes(text, true, out).error_number(), kernel_io_err::UNKNOWN_TYPE);
    // A face whose loop pointer names a vertex.
    text = save_to_bytes(list, true);
    const std::size_t f = text.find(" face $");
    const std::size_t v = text.find(" vertex ");
    ASSERT_NE(f, std::string::npos);
    ASSERT_NE(v, std::string::npos);
    const std::size_t vstart = text.rfind("\n-", v) + 2;
    const std::string vindex = text.substr(vstart, v - vstart);
    const std::size_t loop_ptr = text.find('$', f + 7);   // second pointer of the face: its loop
    const std::size_t loop_end = text.find(' ', loop_ptr);
    text.replace(loop_ptr + 1, loop_end - loop_ptr - 1, vindex);
    const std::size_t live = kernel_live_entity_count();
    EXPECT_EQ(restore_from_bytes(text, true, out).error_number(), kernel_io_err::BAD_POINTER);
    EXPECT_EQ(kernel_live_entity_count(), live);
    EXPECT_TRUE(out.empty());
    api_del_entity(box);
}

TEST(DamagedFiles, BrokenCoedgeRingIsRefused) {
    kernel_fixtures::start_modeller();
    BODY* box = kernel_fixtures::make_cuboid(1, 1, 1);
    ENTITY_LIST list;
    list.add(box);
    std::string text = save_to_bytes(list, true);
    // The first coedge's next pointer made to point at itself: the loop no longer closes.
    const std::size_t c = text.find(" coedge $");
    ASSERT_NE(c, std::string::npos);
    const std::size_t cstart = text.rfind("\n-", c) + 2;
    const std::string self = text.substr(cstart, c - cstart);
    const std::size_t next_end = text.find(' ', c + 8);
    text.replace(c + 9, next_end - c - 9, self);
    ENTITY_LIST out;
    EXPECT_EQ(restore_from_bytes(text, true, out).error_number(), kernel_io_err::BAD_TOPOLOGY);
    api_del_entity(box);
}

}  // namespace

}  // namespace CAE_TEST_FILE
