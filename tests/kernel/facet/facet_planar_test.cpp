// A plane whose hole touches its outline at a vertex they share (a pin's hole tangent to a
// disc's rim, as component models draw them): the engine's mesher takes the touching loops for
// crossing ones and makes nothing of the face, so the faceter triangulates the loops itself.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include <BRepBuilderAPI_MakeEdge.hxx>
#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepBuilderAPI_MakeVertex.hxx>
#include <BRepBuilderAPI_MakeWire.hxx>
#include <GC_MakeArcOfCircle.hxx>
#include <Geom_Circle.hxx>
#include <gp_Ax2.hxx>
#include <gp_Circ.hxx>
#include <gp_Pln.hxx>
#include <BRep_Tool.hxx>
#include <Poly_PolygonOnTriangulation.hxx>
#include <Poly_Triangulation.hxx>
#include <TopExp.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Edge.hxx>
#include <TopoDS_Face.hxx>
#include <TopoDS_Vertex.hxx>

#include "fixtures/kernel_fixtures.h"
#include "kernel/entity_list.h"
#include "kernel/facet/facet_api.h"
#include "kernel/facet/facet_planar.h"
#include "kernel/facet/refinement.h"
#include "kernel/kernel_api.h"
#include "kernel/occ/occ_convert.h"
#include "facet_test_util.h"

namespace CAE_TEST_FILE {

namespace {

constexpr double kPi = 3.141592653589793;

class FacetPlanarTest : public ::testing::Test {
protected:
    void SetUp() override { kernel_fixtures::start_modeller(); }
};

// A disc of radius 10 round the origin with holes of the radii given, centred on the x axis.
// Touching: the first touches the rim from inside at its vertex (10, 0), the second at its
// vertex (-10, 0), drawn as two arcs; clear: each stands apart from the rim and the others.
TopoDS_Face Disc(const std::vector<double>& holes, bool touching) {
    const gp_Ax2 axis(gp_Pnt(0, 0, 0), gp_Dir(0, 0, 1));
    const TopoDS_Vertex right = BRepBuilderAPI_MakeVertex(gp_Pnt(10, 0, 0));
    const TopoDS_Vertex left = BRepBuilderAPI_MakeVertex(gp_Pnt(-10, 0, 0));
    const Handle(Geom_Circle) rim = new Geom_Circle(gp_Circ(axis, 10.0));
    BRepBuilderAPI_MakeWire outer;
    outer.Add(BRepBuilderAPI_MakeEdge(rim, right, left, 0.0, kPi).Edge());
    outer.Add(BRepBuilderAPI_MakeEdge(rim, left, right, kPi, 2.0 * kPi).Edge());
    BRepBuilderAPI_MakeFace face(gp_Pln(gp_Pnt(0, 0, 0), gp_Dir(0, 0, 1)), outer.Wire());
    double x = 10.0;
    for (std::size_t i = 0; i < holes.size(); ++i) {
        const double r = holes[i];
        const double centre = touching ? (i == 0 ? 10.0 - r : -10.0 + r) : x - 1.0 - r;
        x = centre - r;
        const Handle(Geom_Circle) c = new Geom_Circle(gp_Circ(gp_Ax2(gp_Pnt(centre, 0, 0), gp_Dir(0, 0, 1)), r));
        BRepBuilderAPI_MakeWire hole;
        if (touching && i == 1) {
            const TopoDS_Vertex far = BRepBuilderAPI_MakeVertex(gp_Pnt(centre + r, 0, 0));
            hole.Add(BRepBuilderAPI_MakeEdge(c, far, left, 0.0, kPi).Edge());
            hole.Add(BRepBuilderAPI_MakeEdge(c, left, far, kPi, 2.0 * kPi).Edge());
        } else {
            // The circle starts at its point nearest the rim: the rim's vertex when it touches.
            const TopoDS_Vertex start = touching ? right : BRepBuilderAPI_MakeVertex(gp_Pnt(centre + r, 0, 0)).Vertex();
            hole.Add(BRepBuilderAPI_MakeEdge(c, start, start, 0.0, 2.0 * kPi).Edge());
        }
        face.Add(TopoDS::Wire(hole.Wire().Reversed()));
    }
    return face.Face();
}

// The triangulation's area in its parameters, and how many triangles turn clockwise there.
struct Triangulated {
    bool ok = false;
    double area = 0.0;
    int clockwise = 0;
    int triangles = 0;
    std::size_t polygons = 0;
    bool polygonsOnNodes = true;   // every edge's polygon on the triangulation's nodes, ends at its vertices
};

Triangulated Triangulate(const TopoDS_Face& f) {
    Triangulated out;
    Handle(Poly_Triangulation) tri;
    std::vector<Handle(Poly_PolygonOnTriangulation)> polys;
    out.ok = facet_detail::planar_loops_mesh(f, 0.01, 15.0 * kPi / 180.0, tri, polys);
    if (!out.ok) return out;
    out.triangles = tri->NbTriangles();
    for (int t = 1; t <= tri->NbTriangles(); ++t) {
        int a, b, c;
        tri->Triangle(t).Get(a, b, c);
        const gp_Pnt2d p = tri->UVNode(a), q = tri->UVNode(b), r = tri->UVNode(c);
        const double twice = (q.X() - p.X()) * (r.Y() - p.Y()) - (q.Y() - p.Y()) * (r.X() - p.X());
        out.area += 0.5 * twice;
        if (twice < 0.0) ++out.clockwise;
    }
    out.polygons = polys.size();
    std::size_t i = 0;
    for (TopExp_Explorer ex(f, TopAbs_EDGE); ex.More() && i < polys.size(); ex.Next(), ++i) {
        const TopoDS_Edge& e = TopoDS::Edge(ex.Current());
        const Handle(Poly_PolygonOnTriangulation)& poly = polys[i];
        const int n = poly->NbNodes();
        TopoDS_Vertex v1, v2;
        TopExp::Vertices(TopoDS::Edge(e.Oriented(TopAbs_FORWARD)), v1, v2);
        const auto at = [&](int j) { return tri->Node(poly->Node(j)); };
        out.polygonsOnNodes = out.polygonsOnNodes && n >= 2 && poly->HasParameters() &&
                              at(1).Distance(BRep_Tool::Pnt(v1)) < 1e-9 && at(n).Distance(BRep_Tool::Pnt(v2)) < 1e-9;
    }
    return out;
}

}  // namespace

// Holes touching the rim at one of its vertices (the second as two arcs, touching at the other
// vertex) and holes clear of it: the loops are triangulated, every triangle turned one way in the
// parameters, covering the disc less its holes (the chords' sag apart), each edge's polygon on the
// triangulation's nodes from its first vertex to its last.
TEST_F(FacetPlanarTest, APlaneWhoseHolesTouchItsOutlineIsTriangulatedInItsParameters) {
    struct Case {
        std::vector<double> holes;
        bool touching;
    } cases[] = {{{2.0}, true}, {{2.0, 0.5}, true}, {{2.0, 1.0, 0.5}, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.holes.size()) + (c.touching ? " touching" : " clear"));
        double area = kPi * 100.0;
        for (double r : c.holes) area -= kPi * r * r;
        const TopoDS_Face face = Disc(c.holes, c.touching);
        const Triangulated t = Triangulate(face);
        ASSERT_TRUE(t.ok);
        EXPECT_GT(t.triangles, 10);
        EXPECT_EQ(t.clockwise, 0);
        EXPECT_NEAR(t.area, area, 0.01 * area);
        std::size_t edges = 0;
        for (TopExp_Explorer ex(face, TopAbs_EDGE); ex.More(); ex.Next()) ++edges;
        EXPECT_EQ(t.polygons, edges);
        EXPECT_TRUE(t.polygonsOnNodes);
    }
}

// A hole that crosses the rim is no face to triangulate: nothing is made.
TEST_F(FacetPlanarTest, LoopsThatCrossAreLeftUnmeshed) {
    const gp_Ax2 axis(gp_Pnt(0, 0, 0), gp_Dir(0, 0, 1));
    BRepBuilderAPI_MakeFace face(gp_Pln(gp_Pnt(0, 0, 0), gp_Dir(0, 0, 1)),
                                 BRepBuilderAPI_MakeWire(BRepBuilderAPI_MakeEdge(gp_Circ(axis, 10.0)).Edge()).Wire());
    const gp_Ax2 across(gp_Pnt(10, 0, 0), gp_Dir(0, 0, 1));
    face.Add(TopoDS::Wire(BRepBuilderAPI_MakeWire(BRepBuilderAPI_MakeEdge(gp_Circ(across, 2.0)).Edge()).Wire().Reversed()));
    EXPECT_FALSE(Triangulate(face.Face()).ok);
}

// The faceter takes such a plane whole, the engine's mesh or, where the engine makes none (the
// loops of an imported part, whose touching vertices carry their tolerance), the one made here.
TEST_F(FacetPlanarTest, TheFaceterFacetsAPlaneWhoseHoleTouchesItsOutline) {
    BODY* body = occ_body_from_shape(Disc({2.0, 0.5}, true));
    ASSERT_NE(body, nullptr);
    ENTITY_LIST faces;
    api_get_faces(body, faces);
    ASSERT_EQ(faces.iteration_count(), 1);
    EXPECT_TRUE(api_set_entity_refinement(body, make_ref(0.01, 15.0, 0.0)).ok());
    recording_manager mm;
    {
        manager_scope scope(&mm);
        EXPECT_TRUE(api_facet_entity(faces[0]).ok());
    }
    EXPECT_TRUE(mm.errors.empty());
    double area = 0.0;
    for (const auto& t : mm.tris) area += 0.5 * ((mm.nodes[t[1]].X - mm.nodes[t[0]].X) * (mm.nodes[t[2]].X - mm.nodes[t[0]].X)).len();
    const double want = kPi * (100.0 - 4.0 - 0.25);
    EXPECT_NEAR(area, want, 0.01 * want);
    api_del_entity(body);
}

}  // namespace CAE_TEST_FILE
