// The fixtures of the seed balancing suites: the models' start, once per suite, and the suite of
// seeds derived from original edges.
#pragma once

#include <gtest/gtest.h>

#include "element_density_access.h"

namespace element_curvature_fixture {

class Balancing : public ::testing::Test {
protected:
    static void SetUpTestSuite() { dns_test::Start(); }
};
class Originals : public Balancing {};

}  // namespace element_curvature_fixture
