// A spline face of a great many spans (a terrain's relief) faceted at a sag far below its spans:
// the facets are held to a bounded count however fine the sag, where one of few spans facets to
// its sag as before.
#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>

#include <BRepBuilderAPI_MakeFace.hxx>
#include <Geom_BSplineSurface.hxx>
#include <Precision.hxx>
#include <TColStd_Array1OfInteger.hxx>
#include <TColStd_Array1OfReal.hxx>
#include <TColgp_Array2OfPnt.hxx>

#include "facet_test_util.h"
#include "fixtures/kernel_fixtures.h"
#include "kernel/facet/facet_api.h"
#include "kernel/kernel_api.h"
#include "kernel/occ/occ_convert.h"

namespace CAE_TEST_FILE {

namespace {

class FacetSplineReliefTest : public ::testing::Test {
protected:
    void SetUp() override { kernel_fixtures::start_modeller(); }
};

// A cubic sheet over a square of side n * step, poles on a grid of `step`, its height a ripple
// of `amplitude` over some twenty poles: n - 3 spans each way.
BODY* relief(int n, double step, double amplitude) {
    TColgp_Array2OfPnt poles(1, n, 1, n);
    for (int i = 1; i <= n; ++i)
        for (int j = 1; j <= n; ++j)
            poles(i, j) = gp_Pnt(i * step, j * step, amplitude * std::sin(0.35 * i) * std::cos(0.25 * j));
    const int spans = n - 3;
    TColStd_Array1OfReal knots(1, spans + 1);
    TColStd_Array1OfInteger mults(1, spans + 1);
    for (int k = 1; k <= spans + 1; ++k) {
        knots(k) = (k - 1) * step;
        mults(k) = (k == 1 || k == spans + 1) ? 4 : 1;
    }
    const Handle(Geom_BSplineSurface) s = new Geom_BSplineSurface(poles, knots, knots, mults, mults, 3, 3);
    return occ_body_from_shape(BRepBuilderAPI_MakeFace(s, Precision::Confusion()).Face());
}

std::size_t triangles(BODY* body, double sag) {
    EXPECT_TRUE(api_set_entity_refinement(body, make_ref(sag, 15.0, 0.0)).ok());
    recording_manager mm;
    manager_scope scope(&mm);
    const outcome o = api_facet_entity(body);
    EXPECT_TRUE(o.ok()) << find_err_mess(o.error_number());
    EXPECT_TRUE(mm.errors.empty());
    return mm.tris.size();
}

}  // namespace

TEST_F(FacetSplineReliefTest, ManySpansAreHeldToABoundedCountFewFacetToTheirSag) {
    // 200 x 200 spans of a ripple eighty times the sag: the sag alone made some 200,000 triangles.
    BODY* terrain = relief(203, 25.0, 40.0);
    ASSERT_NE(terrain, nullptr);
    const std::size_t many = triangles(terrain, 0.5);
    EXPECT_GT(many, 1000u);
    EXPECT_LE(many, 60000u);
    api_del_entity(terrain);

    // 40 x 40 spans: faceted to the sag, finer as it is asked finer.
    BODY* small = relief(43, 25.0, 40.0);
    ASSERT_NE(small, nullptr);
    const std::size_t coarse = triangles(small, 8.0), fine = triangles(small, 2.0);
    EXPECT_GT(fine, coarse * 2);
    api_del_entity(small);
}

}  // namespace CAE_TEST_FILE
