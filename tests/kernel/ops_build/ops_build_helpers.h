// Helpers shared by the construction suites: a kernel result as a test assertion, and a
// straight edge made through the kernel's own maker.
#pragma once

#include <gtest/gtest.h>

#include "kernel/geometry.h"
#include "kernel/kernel_api.h"
#include "kernel/query/query_api.h"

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

// The body's volume by the kernel's own mass properties.
inline double volume(BODY* b) {
    mass_props mp;
    mass_props_options o;
    o.set_level(0);
    EXPECT_TRUE(ok(api_body_mass_props(b, mp, &o)));
    return mp.get_volume();
}

// The kernel's check finds nothing wrong with the body.
inline bool valid(BODY* b) {
    ENTITY_LIST bad;
    return api_check_entity(b, &bad).ok() && bad.iteration_count() == 0;
}

}  // namespace ops_build_test
