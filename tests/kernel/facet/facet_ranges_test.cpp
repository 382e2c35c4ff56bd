// Faces with an edge whose curve on the face runs on a parameter range other than its 3-D
// curve's (the edge not same-range; the two ranges are then a linear map apart): the facets keep
// their boundary on the 3-D edges and cover the face.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <functional>
#include <map>
#include <utility>
#include <vector>

#include <BRepBuilderAPI_MakeEdge.hxx>
#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepBuilderAPI_MakeWire.hxx>
#include <BRepGProp.hxx>
#include <BRep_Builder.hxx>
#include <BRep_Tool.hxx>
#include <BSplCLib.hxx>
#include <GC_MakeArcOfCircle.hxx>
#include <GProp_GProps.hxx>
#include <Geom2dConvert.hxx>
#include <Geom2d_BSplineCurve.hxx>
#include <Geom2d_Circle.hxx>
#include <Geom2d_TrimmedCurve.hxx>
#include <Geom_CylindricalSurface.hxx>
#include <Geom_Surface.hxx>
#include <Geom_Line.hxx>
#include <TColStd_Array1OfReal.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>
#include <ElCLib.hxx>
#include <gp_Ax3.hxx>
#include <gp_Circ.hxx>
#include <gp_Pln.hxx>

#include "fixtures/kernel_fixtures.h"
#include "kernel/facet/facet_api.h"
#include "kernel/geometry.h"
#include "kernel/host/host_body.h"
#include "kernel/kernel_api.h"
#include "facet_test_util.h"

namespace CAE_TEST_FILE {

namespace {

// The face's first edge on a curve other than a line: its curve on the face moved onto [c, d]
// (the same points at the linearly mapped parameters), the edge no longer same-range. A line
// on the face goes over onto a straight spline of the new range; a circle, whose parameter is
// its angle, is turned about its centre, so only a shift of the range keeps it a circle.
TopoDS_Edge reparametrise_curved_edge(const TopoDS_Face& face, double c, double d) {
    for (TopExp_Explorer ex(face, TopAbs_EDGE); ex.More(); ex.Next()) {
        const TopoDS_Edge e = TopoDS::Edge(ex.Current());
        double a, b;
        if (BRep_Tool::Curve(e, a, b)->DynamicType() == STANDARD_TYPE(Geom_Line)) continue;
        const Handle(Geom2d_Curve) pc = BRep_Tool::CurveOnSurface(e, face, a, b);
        Handle(Geom2d_Curve) moved;
        if (const Handle(Geom2d_Circle) circle = Handle(Geom2d_Circle)::DownCast(pc)) {
            if (std::fabs((d - c) - (b - a)) > 1e-12) return TopoDS_Edge();
            moved = Handle(Geom2d_Circle)::DownCast(circle->Copy());
            moved->Rotate(circle->Location(), a - c);
        } else {
            Handle(Geom2d_BSplineCurve) spline = Geom2dConvert::CurveToBSplineCurve(new Geom2d_TrimmedCurve(pc, a, b));
            TColStd_Array1OfReal knots(1, spline->NbKnots());
            spline->Knots(knots);
            BSplCLib::Reparametrize(c, d, knots);
            spline->SetKnots(knots);
            moved = spline;
        }
        BRep_Builder bb;
        bb.UpdateEdge(e, moved, face, BRep_Tool::Tolerance(e));
        bb.Range(e, face, c, d);
        bb.SameRange(e, Standard_False);
        bb.SameParameter(e, Standard_False);
        return e;
    }
    return TopoDS_Edge();
}

const gp_Ax3 kFrame(gp_Pnt(1, 2, 3), gp_Dir(0, 0, 1), gp_Dir(1, 0, 0));

// A quarter of a cylinder of radius 2 and height 1.5 (its arcs on [0, pi/2]).
TopoDS_Face cylinder_patch() {
    return BRepBuilderAPI_MakeFace(new Geom_CylindricalSurface(kFrame, 2.0), 0.0, M_PI / 2, 0.0, 1.5, 1e-7).Face();
}

// A half disk of radius 3: a half circle (on [0, pi]) closed by its diameter.
TopoDS_Face half_disk() {
    const gp_Circ circle(kFrame.Ax2(), 3.0);
    const gp_Pnt p0 = ElCLib::Value(0.0, circle), p1 = ElCLib::Value(M_PI, circle);
    BRepBuilderAPI_MakeWire wire(BRepBuilderAPI_MakeEdge(GC_MakeArcOfCircle(circle, 0.0, M_PI, true).Value()).Edge(),
                                 BRepBuilderAPI_MakeEdge(p1, p0).Edge());
    return BRepBuilderAPI_MakeFace(gp_Pln(kFrame), wire.Wire()).Face();
}

struct range_case {
    const char* name;
    std::function<TopoDS_Face()> make;
    double c, d;     // the range the curved edge's face curve is moved onto
    double length;   // longest facet edge asked for
};

double dist(const SPAposition& a, const SPAposition& b) { return (a - b).len(); }

}  // namespace

TEST(FacetRangesTest, FacetsOfAFaceWithANonSameRangeEdgeCloseOnItsEdgesAndCoverIt) {
    kernel_fixtures::start_modeller();
    const std::vector<range_case> table = {
        {"cylinder patch, range shifted and stretched", cylinder_patch, 10.0, 10.0 + M_PI, 0.2},
        {"cylinder patch, range shifted and shrunk", cylinder_patch, -7.0, -7.0 + 0.25, 0.2},
        {"half disk, range shifted", half_disk, 0.7, 0.7 + M_PI, 0.3},
    };
    for (const range_case& k : table) {
        SCOPED_TRACE(k.name);
        const TopoDS_Face face = k.make();
        GProp_GProps props;
        BRepGProp::SurfaceProperties(face, props);
        const double area = props.Mass();
        const TopoDS_Edge moved = reparametrise_curved_edge(face, k.c, k.d);
        ASSERT_FALSE(moved.IsNull());
        ASSERT_FALSE(BRep_Tool::SameRange(moved));
        // The edge is sound but for its flags: its face curve, read at the mapped parameters,
        // runs on its 3-D curve (the engine's check flags any edge not same-range, whatever its
        // curves).
        {
            double a, b, c, d;
            const Handle(Geom_Curve) curve = BRep_Tool::Curve(moved, a, b);
            const Handle(Geom2d_Curve) pc = BRep_Tool::CurveOnSurface(moved, face, c, d);
            const Handle(Geom_Surface) surface = BRep_Tool::Surface(face);
            for (int i = 0; i <= 8; ++i) {
                const double t = a + (b - a) * i / 8.0;
                const gp_Pnt2d uv = pc->Value(c + (t - a) * (d - c) / (b - a));
                EXPECT_LT(surface->Value(uv.X(), uv.Y()).Distance(curve->Value(t)), 1e-9);
            }
        }
        // As read, and moved: the engine's copies made for a move (a reflection on the body's
        // transform, a rotation of the body's geometry) keep the face curve on its range.
        struct move {
            const char* name;
            std::function<outcome(BODY*)> apply;
            SPAtransf frame;   // the body's transform, from its geometry to the world
        };
        const SPAtransf mirror = reflect_transf(SPAvector(1, 0.5, 0));
        const std::vector<move> moves = {
            {"as read", [](BODY*) { return outcome(); }, SPAtransf()},
            {"reflected", [&](BODY* b) { return api_apply_transf(b, mirror); }, mirror},
            {"rotated", [](BODY* b) { return api_transform_entity(b, rotate_transf(0.7, SPAvector(1, 1, 0))); },
             SPAtransf()},
        };
        for (const move& mv : moves) {
            SCOPED_TRACE(mv.name);
            BODY* body = nullptr;
            ASSERT_TRUE(api_body_from_host_shape(face, body).ok());
            ASSERT_TRUE(mv.apply(body).ok());
            REFINEMENT* ref = nullptr;
            ASSERT_TRUE(api_create_refinement(ref).ok());
            ref->set_surface_tol(0.01);
            ref->set_normal_tol(30.0);
            ref->set_max_edge_length(k.length);
            ASSERT_TRUE(api_set_entity_refinement(body, ref).ok());
            recording_manager mm;
            {
                manager_scope scope(&mm);
                const outcome o = api_facet_entity(body);
                ASSERT_TRUE(o.ok()) << find_err_mess(o.error_number()) << " "
                                    << (o.get_error_info() ? o.get_error_info()->text() : std::string());
            }
            EXPECT_TRUE(mm.errors.empty()) << (mm.errors.empty() ? "" : mm.errors.front());
            ASSERT_FALSE(mm.tris.empty());
            // Facet edges used by one triangle make the boundary: each joins nodes of the edges
            // (vertices and edge nodes, on their 3-D curves) and is no longer than asked.
            std::map<std::pair<int, int>, int> uses;
            double facets = 0.0;
            for (const auto& t : mm.tris) {
                for (int i = 0; i < 3; ++i) ++uses[std::minmax(t[i], t[(i + 1) % 3])];
                facets += 0.5 * ((mm.nodes[t[1]].X - mm.nodes[t[0]].X) * (mm.nodes[t[2]].X - mm.nodes[t[0]].X)).len();
            }
            int boundary = 0;
            for (const auto& [ab, n] : uses) {
                EXPECT_LE(n, 2);
                if (n != 1) continue;
                ++boundary;
                for (int v : {ab.first, ab.second}) {
                    const recorded_node& node = mm.nodes[v];
                    EXPECT_NE(node.kind, 2) << "a face node on the boundary at " << node.X.x() << " " << node.X.y() << " "
                                            << node.X.z();
                    if (node.kind == 1) {
                        const EDGE* e = static_cast<const EDGE*>(node.ent);
                        EXPECT_LT(dist(e->geometry()->equation().eval_position(node.t) * mv.frame, node.X), 1e-7);
                    }
                }
                EXPECT_LE(dist(mm.nodes[ab.first].X, mm.nodes[ab.second].X), k.length * (1 + 1e-9));
            }
            EXPECT_GT(boundary, 8);
            // The facets cover the face: their area falls short of it by the chords' sagittas only.
            EXPECT_NEAR(facets, area, 0.01 * area);
            api_set_entity_refinement(body, nullptr, TRUE);
            api_del_entity(body);
        }
    }
}

}  // namespace CAE_TEST_FILE
