// A point plainly inside a face: wherever the quick answer is given it is the engine's full
// answer (BRepExtrema_DistShapeShape for the distance and the nearest point, the face classifier
// for inside), it is given for every point that lies on the face well clear of its boundary, and
// it is refused near an edge or a vertex, on a seam, at a pole or apex, off the surface and
// outside the face. Over real faces: planes, cylinders (whole and in part), a cone, a sphere, a
// torus, the faces a cut leaves and B-spline faces of the same shapes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include <BRepAdaptor_Surface.hxx>
#include <BRepAlgoAPI_Cut.hxx>
#include <BRepBuilderAPI_NurbsConvert.hxx>
#include <BRepBuilderAPI_MakeVertex.hxx>
#include <BRepClass_FaceClassifier.hxx>
#include <BRepExtrema_DistShapeShape.hxx>
#include <BRepLProp_SLProps.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <BRepPrimAPI_MakeCone.hxx>
#include <BRepPrimAPI_MakeCylinder.hxx>
#include <BRepPrimAPI_MakeSphere.hxx>
#include <BRepPrimAPI_MakeTorus.hxx>
#include <BRepTools.hxx>
#include <BRep_Tool.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>
#include <gp_Ax2.hxx>

#include "kernel/query/face_point.h"

namespace CAE_TEST_FILE {

namespace {

constexpr double kTol = 1e-6;
constexpr double kPi = 3.14159265358979323846;

struct full_answer {
    double d;          // the engine's distance from the point to the face
    gp_Pnt nearest;    // its nearest point
    TopAbs_State in;   // the face classifier's state of the point
    double boundary;   // the engine's distance from the point to the face's edges and vertices
};

full_answer FullWay(const TopoDS_Face& f, const gp_Pnt& p) {
    const TopoDS_Vertex v = BRepBuilderAPI_MakeVertex(p).Vertex();
    BRepExtrema_DistShapeShape ds(f, v);
    EXPECT_TRUE(ds.IsDone());
    full_answer a{ds.Value(), ds.PointOnShape1(1), BRepClass_FaceClassifier(f, p, kTol).State(), 1e100};
    for (TopExp_Explorer ex(f, TopAbs_EDGE); ex.More(); ex.Next()) {
        BRepExtrema_DistShapeShape de(ex.Current(), v);
        if (de.IsDone()) a.boundary = std::min(a.boundary, de.Value());
    }
    for (TopExp_Explorer ex(f, TopAbs_VERTEX); ex.More(); ex.Next())
        a.boundary = std::min(a.boundary, BRep_Tool::Pnt(TopoDS::Vertex(ex.Current())).Distance(p));
    return a;
}

std::vector<TopoDS_Face> FacesOf(const TopoDS_Shape& s) {
    std::vector<TopoDS_Face> out;
    for (TopExp_Explorer ex(s, TopAbs_FACE); ex.More(); ex.Next()) out.push_back(TopoDS::Face(ex.Current()));
    return out;
}

struct named_shape {
    std::string name;
    TopoDS_Shape shape;
};

std::vector<named_shape> Shapes() {
    const gp_Ax2 tilted(gp_Pnt(1, -2, 3), gp_Dir(0.3, 0.4, 0.866));
    const TopoDS_Shape block = BRepPrimAPI_MakeBox(gp_Pnt(-5, -5, 0), 10, 10, 4).Shape();
    const TopoDS_Shape hole = BRepPrimAPI_MakeCylinder(gp_Ax2(gp_Pnt(0, 0, -1), gp_Dir(0, 0, 1)), 2.0, 6).Shape();
    const TopoDS_Shape ball = BRepPrimAPI_MakeSphere(gp_Pnt(5, 0, 4), 2.5).Shape();
    return {
        {"box", BRepPrimAPI_MakeBox(gp_Pnt(1, 2, 3), 4, 5, 6).Shape()},
        {"cylinder", BRepPrimAPI_MakeCylinder(tilted, 2.0, 5.0).Shape()},
        {"part cylinder", BRepPrimAPI_MakeCylinder(tilted, 3.0, 2.0, 0.6 * kPi).Shape()},
        {"cone", BRepPrimAPI_MakeCone(tilted, 3.0, 0.0, 4.0).Shape()},
        {"sphere", BRepPrimAPI_MakeSphere(tilted, 2.5).Shape()},
        {"torus", BRepPrimAPI_MakeTorus(tilted, 4.0, 1.0).Shape()},
        {"block with hole and dent", BRepAlgoAPI_Cut(BRepAlgoAPI_Cut(block, hole).Shape(), ball).Shape()},
        // Free-form faces: the same shapes as B-spline surfaces.
        {"B-spline cylinder", BRepBuilderAPI_NurbsConvert(BRepPrimAPI_MakeCylinder(tilted, 2.0, 5.0).Shape()).Shape()},
        {"B-spline torus", BRepBuilderAPI_NurbsConvert(BRepPrimAPI_MakeTorus(tilted, 4.0, 1.0).Shape()).Shape()},
        {"B-spline block with hole",
         BRepBuilderAPI_NurbsConvert(BRepAlgoAPI_Cut(block, hole).Shape()).Shape()},
    };
}

// The points to try on a face: a grid over its parameter bounds (inside and outside the face,
// on seams, at poles), n steps a side, each on the surface, within the tolerance off it and well off it; and
// along every edge, on it and at a fraction of the tolerance from it.
std::vector<gp_Pnt> Probes(const TopoDS_Face& f, int n) {
    std::vector<gp_Pnt> out;
    double u0, u1, v0, v1;
    BRepTools::UVBounds(f, u0, u1, v0, v1);
    const BRepAdaptor_Surface s(f);
    BRepLProp_SLProps props(s, 1, 1e-9);
    for (int i = 0; i <= n; ++i)
        for (int j = 0; j <= n; ++j) {
            const double u = u0 + (u1 - u0) * i / n, v = v0 + (v1 - v0) * j / n;
            const gp_Pnt p = s.Value(u, v);
            out.push_back(p);
            props.SetParameters(u, v);
            if (!props.IsNormalDefined()) continue;
            const gp_Vec nrm(props.Normal());
            out.push_back(p.Translated(nrm * (0.4 * kTol)));
            out.push_back(p.Translated(nrm * (5.0 * kTol)));
            out.push_back(p.Translated(nrm * 0.3));
        }
    for (TopExp_Explorer ex(f, TopAbs_EDGE); ex.More(); ex.Next()) {
        const TopoDS_Edge& e = TopoDS::Edge(ex.Current());
        if (BRep_Tool::Degenerated(e)) continue;
        double t0, t1;
        const Handle(Geom_Curve) c = BRep_Tool::Curve(e, t0, t1);
        if (c.IsNull()) continue;
        for (int k = 0; k <= 6; ++k) {
            const gp_Pnt p = c->Value(t0 + (t1 - t0) * k / 6);
            out.push_back(p);
            out.push_back(p.Translated(gp_Vec(0.7 * kTol, -0.5 * kTol, 0.4 * kTol)));
            out.push_back(p.Translated(gp_Vec(-1.5 * kTol, 0.5 * kTol, 0.3 * kTol)));
        }
    }
    return out;
}

TEST(FacePoint, QuickAnswerIsTheFullAnswerWhereGivenAndIsGivenWellInside) {
    for (const named_shape& ns : Shapes()) {
        int quick = 0, plainlyInside = 0, nearBoundary = 0;
        for (const TopoDS_Face& f : FacesOf(ns.shape)) {
            // Fewer on free-form faces, whose full answers are slow.
            const int n = BRepAdaptor_Surface(f).GetType() <= GeomAbs_Torus ? 14 : 7;
            for (const gp_Pnt& p : Probes(f, n)) {
                query_occ::face_foot ff;
                const bool fast = query_occ::plainly_inside_face(f, p, kTol, ff);
                const full_answer a = FullWay(f, p);
                const std::string where = ns.name + " at (" + std::to_string(p.X()) + ", " + std::to_string(p.Y()) +
                                          ", " + std::to_string(p.Z()) + ")";
                if (fast) {
                    ++quick;
                    EXPECT_EQ(a.in, TopAbs_IN) << where;
                    EXPECT_NEAR(ff.d, a.d, 1e-10) << where;
                    EXPECT_LT(ff.foot.Distance(a.nearest), 1e-10) << where;
                    EXPECT_LE(ff.d, kTol) << where;
                    EXPECT_GT(a.boundary, 2.0 * kTol) << where;
                }
                // On the face, clear of its boundary: the quick answer must come.
                if (a.in == TopAbs_IN && a.d <= 0.5 * kTol && a.boundary > 10.0 * kTol) {
                    ++plainlyInside;
                    EXPECT_TRUE(fast) << "refused " << where;
                }
                // Near an edge or a vertex (seams, poles and apexes among them): never.
                if (a.boundary <= 2.0 * kTol) {
                    ++nearBoundary;
                    EXPECT_FALSE(fast) << "near the boundary " << where;
                }
                // Off the surface by more than the tolerance, or outside the face: never.
                if (a.d > kTol || a.in == TopAbs_OUT) {
                    EXPECT_FALSE(fast) << "off the face " << where;
                }
            }
        }
        EXPECT_GT(plainlyInside, 50) << ns.name;
        EXPECT_GT(nearBoundary, 20) << ns.name;
        EXPECT_GE(quick, plainlyInside) << ns.name;
    }
}

TEST(FacePoint, RefusesANullFace) {
    query_occ::face_foot ff;
    EXPECT_FALSE(query_occ::plainly_inside_face(TopoDS_Face(), gp_Pnt(0, 0, 0), kTol, ff));
}

}  // namespace

}  // namespace CAE_TEST_FILE
