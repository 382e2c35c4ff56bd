// Faces with edges inside them (material on both sides), as touching solids leave them: the
// faceting of every such face ends, and its facets cover the face.
#include <gtest/gtest.h>

#include <cmath>
#include <map>

#include <BRepAlgoAPI_Splitter.hxx>
#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepPrimAPI_MakeSphere.hxx>
#include <TopTools_ListOfShape.hxx>
#include <TopLoc_Location.hxx>
#include <gp_Pln.hxx>
#include <gp_Trsf.hxx>

#include "fixtures/kernel_fixtures.h"
#include "kernel/entity_list.h"
#include "kernel/facet/facet_api.h"
#include "kernel/facet/facet_attribs.h"
#include "kernel/geometry.h"
#include "kernel/kernel_api.h"
#include "kernel/occ/occ_convert.h"
#include "facet_test_util.h"

namespace CAE_TEST_FILE {

namespace {

class FacetInternalEdgesTest : public ::testing::Test {
protected:
    void SetUp() override { kernel_fixtures::start_modeller(); }
};

}  // namespace

// A ball of radius 2 with a plate in its equator's plane reaching into it (a ball touching its
// race): the ball's face holds the arcs of the equator the plate meets as edges inside it. Where
// an arc runs through the seam (the plate across x = 2), the two arcs either side of the seam's
// vertex are one chain; the engine's mesh of that face used to stop at its boundary, the
// refinement then splitting triangles across the whole face until it gave up after 200 passes,
// some seconds a face. Each case: the face faceted, every facet turned outwards and within the
// tolerance of the sphere, the facets covering the sphere (an inscribed mesh: its area a little
// under the sphere's), every mesh edge between two triangles.
TEST_F(FacetInternalEdgesTest, BallFaceWithArcsInsideItCoversTheBall) {
    const double radius = 2.0, tol = 0.14, pi = 3.141592653589793;
    struct Case {
        const char* what;
        double x0, half_width;   // the plate: x0 <= x <= 3, |y| <= half_width, z = 0
    } cases[] = {{"one arc through the seam", 0.5, 1.5}, {"an arc through the seam and one apart", -3.0, 1.5},
                 {"an arc away from the seam", -3.0, -0.5}};
    for (const Case& c : cases) for (const bool placed : {false, true}) {
        SCOPED_TRACE(c.what);
        SCOPED_TRACE(placed ? "placed" : "as made");
        const TopoDS_Shape ball = BRepPrimAPI_MakeSphere(radius).Shape();
        const double y0 = c.half_width > 0 ? -c.half_width : 1.0, y1 = c.half_width > 0 ? c.half_width : 3.0;
        const TopoDS_Face plate = BRepBuilderAPI_MakeFace(gp_Pln(gp::XOY()), c.x0, 3.0, y0, y1);
        BRepAlgoAPI_Splitter split;
        TopTools_ListOfShape args, tools;
        args.Append(ball);
        tools.Append(plate);
        split.SetArguments(args);
        split.SetTools(tools);
        split.Build();
        ASSERT_TRUE(split.IsDone());
        // Placed: the shape moved as an instance is (its faces located), centred at `at`.
        const gp_Vec at = placed ? gp_Vec(10, -3, 4) : gp_Vec(0, 0, 0);
        gp_Trsf move;
        move.SetTranslation(at);
        BODY* body = occ_body_from_shape(split.Shape().Moved(TopLoc_Location(move)));
        ASSERT_NE(body, nullptr);
        FACE* sphere = nullptr;
        ENTITY_LIST faces;
        api_get_faces(body, faces);
        for (ENTITY* e : faces) {
            FACE* f = static_cast<FACE*>(e);
            if (f->geometry() && f->geometry()->equation().type() == sphere_type) sphere = f;
        }
        ASSERT_NE(sphere, nullptr);
        ASSERT_TRUE(api_set_entity_refinement(body, make_ref(tol, 15.0, 0.0)).ok());
        recording_manager mm;
        manager_scope scope(&mm);
        const outcome o = api_facet_entity(sphere);
        ASSERT_TRUE(o.ok()) << (o.get_error_info() ? o.get_error_info()->text() : "");
        EXPECT_TRUE(mm.errors.empty());
        double area = 0.0;
        int inwards = 0;
        for (const auto& t : mm.tris) {
            const SPAposition& a = mm.nodes[t[0]].X;
            const SPAposition& b = mm.nodes[t[1]].X;
            const SPAposition& d = mm.nodes[t[2]].X;
            const SPAvector n = (b - a) * (d - a);
            area += 0.5 * n.len();
            const SPAposition centre((a.x() + b.x() + d.x()) / 3, (a.y() + b.y() + d.y()) / 3, (a.z() + b.z() + d.z()) / 3);
            const SPAposition middle(at.X(), at.Y(), at.Z());
            EXPECT_LE(std::fabs(radius - (centre - middle).len()), tol);
            // The face may come reversed: the facets are all turned one way, which counts.
            if (n % (centre - middle) <= 0.0) ++inwards;
        }
        EXPECT_TRUE(inwards == 0 || inwards == static_cast<int>(mm.tris.size())) << inwards << " turned";
        const double sphere_area = 4 * pi * radius * radius;
        EXPECT_LT(area, sphere_area);
        EXPECT_GT(area, 0.95 * sphere_area);
        std::map<std::pair<int, int>, int> uses;
        for (const auto& t : mm.tris)
            for (int k = 0; k < 3; ++k) uses[{std::min(t[k], t[(k + 1) % 3]), std::max(t[k], t[(k + 1) % 3])}]++;
        for (const auto& [e, n] : uses) EXPECT_EQ(n, 2);
        api_set_entity_refinement(body, nullptr, TRUE);
        api_del_entity(body);
    }
}

}  // namespace CAE_TEST_FILE
