#include <gtest/gtest.h>
#include <unistd.h>

#include <csignal>
#include <string>
#include <thread>

#include "app/uti/uti_WriteWhole.h"

namespace CAE_TEST_FILE {

namespace {

// Bytes through a pipe many times its buffer: the writer's calls come back part-done and the
// reader's with what is there, and every byte arrives once, in order.
TEST(uti_WriteWhole, APipeCarriesEveryByteInOrderBothWays) {
    for (const std::size_t size : {std::size_t{0}, std::size_t{1}, std::size_t{3} << 20}) {
        SCOPED_TRACE(size);
        std::string sent(size, '\0');
        for (std::size_t i = 0; i < size; ++i) sent[i] = static_cast<char>((i * 131 + i / 7) & 0xff);
        int ends[2];
        ASSERT_EQ(::pipe(ends), 0);
        bool written = false;
        std::thread writer([&] {
            written = uti_WriteWhole(ends[1], sent.data(), sent.size());
            ::close(ends[1]);
        });
        const std::string got = uti_ReadToEnd(ends[0]);
        writer.join();
        ::close(ends[0]);
        EXPECT_TRUE(written);
        EXPECT_EQ(got.size(), sent.size());
        EXPECT_TRUE(got == sent);
    }
}

// A pipe whose reader is gone takes nothing: the write says so instead of claiming it is done.
TEST(uti_WriteWhole, APipeWithNoReaderIsAFailedWrite) {
    int ends[2];
    ASSERT_EQ(::pipe(ends), 0);
    ::close(ends[0]);
    const auto old = std::signal(SIGPIPE, SIG_IGN);
    const char byte = 'x';
    EXPECT_FALSE(uti_WriteWhole(ends[1], &byte, 1));
    std::signal(SIGPIPE, old);
    ::close(ends[1]);
    EXPECT_EQ(uti_ReadToEnd(-1), "");
}

}  // namespace

}  // namespace CAE_TEST_FILE
