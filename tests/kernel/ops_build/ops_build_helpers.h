// Helpers shared by the construction suites: a kernel result as a test assertion, and a
// straight edge made through the kernel's own maker.
#pragma once

#include <gtest/gtest.h>

#include "kernel/geometry.h"
#include "kernel/kernel_api.h"

namespace ops_build_test {

// Success, or the failure with its error number.
inline ::testing::AssertionResult ok(const outcome& r) {
    if (r.ok()) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "kernel error " << r.error_number();
}

inline EDGE* line(const SPAposition& a, const SPAposition& b) {
    EDGE* e = nullptr;
    EXPECT_TRUE(ok(api_mk_ed_line(a, b, e)));
    return e;
}

}  // namespace ops_build_test
