// The look for what a same-domain unification could join: it must never miss what the
// unification joins (the Boolean would then keep faces or edges the "merge" option joins), and
// it must see nothing in the common case of a hole through a plate.
#include <gtest/gtest.h>

#include <BRepAlgoAPI_BuilderAlgo.hxx>
#include <BRepAlgoAPI_Common.hxx>
#include <BRepAlgoAPI_Cut.hxx>
#include <BRepAlgoAPI_Fuse.hxx>
#include <BRepBuilderAPI_MakeEdge.hxx>
#include <BRepBuilderAPI_MakeWire.hxx>
#include <BRepBuilderAPI_NurbsConvert.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <BRepPrimAPI_MakeCone.hxx>
#include <BRepPrimAPI_MakeCylinder.hxx>
#include <BRepPrimAPI_MakeSphere.hxx>
#include <BRepPrimAPI_MakeTorus.hxx>
#include <GC_MakeArcOfCircle.hxx>
#include <ShapeUpgrade_UnifySameDomain.hxx>
#include <TopExp.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Iterator.hxx>
#include <TopTools_IndexedMapOfShape.hxx>
#include <TopTools_ListOfShape.hxx>
#include <gp_Ax2.hxx>
#include <gp_Circ.hxx>

#include "kernel/ops_bool/unify_scan.h"

namespace CAE_TEST_FILE {

namespace {

int count(const TopoDS_Shape& s, TopAbs_ShapeEnum t) {
    TopTools_IndexedMapOfShape m;
    TopExp::MapShapes(s, t, m);
    return m.Extent();
}

// Whether the unification a Boolean runs changes the shape.
bool unification_joins(const TopoDS_Shape& s) {
    ShapeUpgrade_UnifySameDomain u(s, Standard_True, Standard_True, Standard_True);
    u.AllowInternalEdges(Standard_False);
    u.Build();
    return count(u.Shape(), TopAbs_FACE) != count(s, TopAbs_FACE) || count(u.Shape(), TopAbs_EDGE) != count(s, TopAbs_EDGE);
}

TopoDS_Shape cut(const TopoDS_Shape& a, const TopoDS_Shape& b) {
    BRepAlgoAPI_Cut op(a, b);
    EXPECT_TRUE(op.IsDone());
    return op.Shape();
}

TopoDS_Shape wire_of(const TopoDS_Edge& a, const TopoDS_Edge& b) {
    BRepBuilderAPI_MakeWire w(a, b);
    EXPECT_TRUE(w.IsDone());
    return w.Wire();
}

TopoDS_Edge segment(double x0, double y0, double x1, double y1) {
    return BRepBuilderAPI_MakeEdge(gp_Pnt(x0, y0, 0), gp_Pnt(x1, y1, 0)).Edge();
}

TopoDS_Edge arc(double r, double a0, double a1) {
    const gp_Circ c(gp_Ax2(gp_Pnt(0, 0, 0), gp_Dir(0, 0, 1)), r);
    return BRepBuilderAPI_MakeEdge(GC_MakeArcOfCircle(c, a0, a1, Standard_True).Value()).Edge();
}

TEST(UnifyScan, AgreesWithTheUnificationOnSolidsAndWires) {
    const TopoDS_Shape plate = BRepPrimAPI_MakeBox(gp_Pnt(-50, -50, 0), 100, 100, 5).Shape();
    const TopoDS_Shape drill = BRepPrimAPI_MakeCylinder(gp_Ax2(gp_Pnt(0, 0, -5), gp_Dir(0, 0, 1)), 1.5, 15).Shape();
    const TopoDS_Shape drill2 = BRepPrimAPI_MakeCylinder(gp_Ax2(gp_Pnt(10, 0, -5), gp_Dir(0, 0, 1)), 1.5, 15).Shape();
    const TopoDS_Shape one_hole = cut(plate, drill);
    // Two boxes side by side, fused without unification: the sides come in pieces.
    const TopoDS_Shape pieces = BRepAlgoAPI_Fuse(BRepPrimAPI_MakeBox(gp_Pnt(0, 0, 0), 10, 10, 10).Shape(),
                                                 BRepPrimAPI_MakeBox(gp_Pnt(5, 0, 0), 10, 10, 10).Shape())
                                    .Shape();
    // A step: the boxes' top faces at different heights, nothing on one plane but the bottom
    // and the sides that still join.
    const TopoDS_Shape step = BRepAlgoAPI_Fuse(BRepPrimAPI_MakeBox(gp_Pnt(0, 0, 0), 10, 10, 10).Shape(),
                                               BRepPrimAPI_MakeBox(gp_Pnt(10, 0, 0), 10, 10, 5).Shape())
                                  .Shape();
    // A hole through a ball: the sphere meets the hole's cylinder, nothing to join.
    const TopoDS_Shape ball = cut(BRepPrimAPI_MakeSphere(10).Shape(), drill);
    // Surfaces of other elementary kinds meeting: a ring on a plate (plane and torus), a cone on
    // a cylinder, a dome on a post (cylinder and sphere); nothing joins.
    const TopoDS_Shape ring = BRepAlgoAPI_Fuse(plate, BRepPrimAPI_MakeTorus(gp_Ax2(gp_Pnt(0, 0, 5), gp_Dir(0, 0, 1)), 10, 2).Shape()).Shape();
    const TopoDS_Shape post = BRepPrimAPI_MakeCylinder(gp_Ax2(gp_Pnt(0, 0, 0), gp_Dir(0, 0, 1)), 5, 10).Shape();
    const TopoDS_Shape cone_on_post =
        BRepAlgoAPI_Fuse(post, BRepPrimAPI_MakeCone(gp_Ax2(gp_Pnt(0, 0, 10), gp_Dir(0, 0, 1)), 5, 2, 4).Shape()).Shape();
    const TopoDS_Shape dome = BRepAlgoAPI_Fuse(post, BRepPrimAPI_MakeSphere(gp_Pnt(0, 0, 10), 5).Shape()).Shape();
    // A cone cut in two along its axis and fused again: two pieces of one cone.
    const TopoDS_Shape cone = BRepPrimAPI_MakeCone(gp_Ax2(gp_Pnt(0, 0, 0), gp_Dir(0, 0, 1)), 5, 2, 4).Shape();
    const TopoDS_Shape half = BRepPrimAPI_MakeBox(gp_Pnt(-10, 0, -1), 20, 10, 10).Shape();
    const TopoDS_Shape cone_pieces = BRepAlgoAPI_Fuse(cut(cone, half), BRepAlgoAPI_Common(cone, half).Shape()).Shape();
    // Two boxes side by side as two solids sharing the face between them: each side of one
    // meets the other's along an edge the shared face uses too, which no unification crosses.
    TopTools_ListOfShape two;
    two.Append(BRepPrimAPI_MakeBox(gp_Pnt(0, 0, 0), 10, 10, 10).Shape());
    two.Append(BRepPrimAPI_MakeBox(gp_Pnt(10, 0, 0), 10, 10, 10).Shape());
    BRepAlgoAPI_BuilderAlgo cells;
    cells.SetArguments(two);
    cells.Build();
    // A box whose faces are splines, beside a plain box: flat splines on the plain box's planes.
    const TopoDS_Shape spline_box = BRepBuilderAPI_NurbsConvert(BRepPrimAPI_MakeBox(gp_Pnt(10, 0, 0), 10, 10, 10).Shape()).Shape();
    const TopoDS_Shape spline_beside =
        BRepAlgoAPI_Fuse(BRepPrimAPI_MakeBox(gp_Pnt(0, 0, 0), 10, 10, 10).Shape(), spline_box).Shape();
    struct row {
        const char* what;
        TopoDS_Shape shape;
        bool expect;
    };
    const row rows[] = {
        {"plate with one hole", one_hole, false},
        {"plate with two holes", cut(one_hole, drill2), false},
        {"the plate itself", plate, false},
        {"two fused boxes", pieces, true},
        {"a step of two boxes", step, true},
        {"a ball with a hole", ball, false},
        {"a ring on a plate", ring, false},
        {"a cone on a post", cone_on_post, false},
        {"a dome on a post", dome, false},
        {"two pieces of a cone", cone_pieces, true},
        {"a spline box beside a box", spline_beside, true},
        {"two boxes as two solids sharing a face", cells.Shape(), false},
        {"two pieces of a line", wire_of(segment(0, 0, 1, 0), segment(1, 0, 3, 0)), true},
        {"two pieces of a line, drawn towards each other", wire_of(segment(0, 0, 1, 0), segment(3, 0, 1, 0)), true},
        {"a corner of two lines", wire_of(segment(0, 0, 1, 0), segment(1, 0, 1, 2)), false},
        {"two lines at a slight angle", wire_of(segment(0, 0, 1, 0), segment(1, 0, 2, 1e-2)), false},
        {"two arcs of one circle", wire_of(arc(2, 0, 1), arc(2, 1, 2)), true},
        {"an arc and its tangent", wire_of(arc(2, 0, 1.5707963267948966), segment(0, 2, -3, 2)), false},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.what);
        EXPECT_EQ(ops_occ::may_unify(r.shape, true, true), r.expect);
        // Never "nothing" where the unification joins something.
        if (unification_joins(r.shape)) {
            EXPECT_TRUE(ops_occ::may_unify(r.shape, true, true));
        }
    }
    // Faces only or edges only: two pieces of a line are no faces to join.
    EXPECT_FALSE(ops_occ::may_unify(wire_of(segment(0, 0, 1, 0), segment(1, 0, 3, 0)), false, true));
    EXPECT_TRUE(ops_occ::may_unify(pieces, false, true));
    EXPECT_FALSE(ops_occ::may_unify(TopoDS_Shape(), true, true));
    // The vertex between two pieces of a line kept (a region's vertex that faces outside it
    // use): the unification leaves the two pieces, and the look finds nothing to join; a kept
    // vertex elsewhere changes neither.
    const TopoDS_Shape line = wire_of(segment(0, 0, 1, 0), segment(1, 0, 3, 0));
    const TopoDS_Edge first = TopoDS::Edge(TopoDS_Iterator(line).Value());
    auto unified_edges = [&](const TopTools_MapOfShape& kept) {
        ShapeUpgrade_UnifySameDomain u(line, Standard_True, Standard_False, Standard_True);
        u.KeepShapes(kept);
        u.Build();
        return count(u.Shape(), TopAbs_EDGE);
    };
    TopTools_MapOfShape middle, end;
    middle.Add(TopExp::LastVertex(first, Standard_True));
    end.Add(TopExp::FirstVertex(first, Standard_True));
    EXPECT_EQ(unified_edges(middle), 2);
    EXPECT_FALSE(ops_occ::may_unify(line, true, true, middle));
    EXPECT_EQ(unified_edges(end), 1);
    EXPECT_TRUE(ops_occ::may_unify(line, true, true, end));
}

}  // namespace

}  // namespace CAE_TEST_FILE
