// The closed-form box of faces on tori: the engine's optimal box of the same face to within
// its tolerance, holding the face, for whole tori, patches and faces a cut leaves, whichever
// way the axis lies.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <BRepAdaptor_Surface.hxx>
#include <BRepAlgoAPI_Common.hxx>
#include <BRepAlgoAPI_Cut.hxx>
#include <BRepBndLib.hxx>
#include <BRepTools.hxx>
#include <BRepTopAdaptor_FClass2d.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <BRepPrimAPI_MakeTorus.hxx>
#include <Bnd_Box.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>
#include <gp_Ax2.hxx>
#include <gp_Pnt2d.hxx>

#include "kernel/query/torus_box.h"

namespace CAE_TEST_FILE {

namespace {

constexpr double kPi = 3.14159265358979323846;

std::vector<TopoDS_Face> TorusFaces(const TopoDS_Shape& s) {
    std::vector<TopoDS_Face> out;
    for (TopExp_Explorer ex(s, TopAbs_FACE); ex.More(); ex.Next()) {
        const TopoDS_Face& f = TopoDS::Face(ex.Current());
        if (BRepAdaptor_Surface(f, Standard_False).GetType() == GeomAbs_Torus) out.push_back(f);
    }
    return out;
}

void ExpectSameBox(const Bnd_Box& mine, const Bnd_Box& engine, double tol, const std::string& what) {
    double a[6], e[6];
    mine.Get(a[0], a[1], a[2], a[3], a[4], a[5]);
    engine.Get(e[0], e[1], e[2], e[3], e[4], e[5]);
    for (int i = 0; i < 6; ++i) EXPECT_NEAR(a[i], e[i], tol) << what << ", side " << i;
}

// Every point of the face on a grid of its parameters lies in the box.
void ExpectHoldsFace(const Bnd_Box& box, const TopoDS_Face& face, const std::string& what) {
    double u0, u1, v0, v1;
    BRepTools::UVBounds(face, u0, u1, v0, v1);
    const BRepTopAdaptor_FClass2d inFace(face, 1e-9);
    const BRepAdaptor_Surface s(face, Standard_False);
    double lo[3], hi[3];
    box.Get(lo[0], lo[1], lo[2], hi[0], hi[1], hi[2]);
    int held = 0, out = 0;
    constexpr int n = 60;
    for (int i = 0; i <= n; ++i)
        for (int j = 0; j <= n; ++j) {
            const double u = u0 + (u1 - u0) * i / n, v = v0 + (v1 - v0) * j / n;
            if (inFace.Perform(gp_Pnt2d(u, v)) != TopAbs_IN) continue;
            const gp_Pnt p = s.Value(u, v);
            ++held;
            for (int k = 0; k < 3; ++k)
                if (p.Coord(k + 1) < lo[k] - 1e-12 || p.Coord(k + 1) > hi[k] + 1e-12) ++out;
        }
    EXPECT_GT(held, 0) << what;
    EXPECT_EQ(out, 0) << what;
}

gp_Ax2 Oblique() { return gp_Ax2(gp_Pnt(1.5, -2.0, 0.7), gp_Dir(0.3, -0.5, 0.81), gp_Dir(0.6, 0.7, 0.2).Crossed(gp_Dir(0.3, -0.5, 0.81))); }

TEST(TorusBoxTest, FacesOnToriBoxAsTheEngineBoxesThem) {
    const gp_Ax2 upright(gp_Pnt(0, 0, 0), gp_Dir(0, 0, 1));
    struct row {
        const char* name;
        TopoDS_Shape shape;
    };
    std::vector<row> rows = {
        {"whole torus, axis along z", BRepPrimAPI_MakeTorus(upright, 3.0, 1.0).Shape()},
        {"whole torus, oblique axis", BRepPrimAPI_MakeTorus(Oblique(), 3.0, 1.0).Shape()},
        {"patch, oblique", BRepPrimAPI_MakeTorus(Oblique(), 4.0, 0.5, -0.3 * kPi, 0.6 * kPi, 1.3 * kPi).Shape()},
        {"quarter patch, upright", BRepPrimAPI_MakeTorus(upright, 2.0, 0.4, 0.0, 0.5 * kPi, 0.5 * kPi).Shape()},
    };
    // Faces a cut leaves: trimmed by planes across the tube, so that some extremes fall outside
    // the face and its sides come from the cut's edges.
    const TopoDS_Shape cutter = BRepPrimAPI_MakeBox(gp_Pnt(-1.0, -10.0, -10.0), 20.0, 20.0, 20.0).Shape();
    rows.push_back({"cut, oblique", BRepAlgoAPI_Cut(BRepPrimAPI_MakeTorus(Oblique(), 3.0, 1.0).Shape(), cutter).Shape()});
    rows.push_back({"common, upright",
                    BRepAlgoAPI_Common(BRepPrimAPI_MakeTorus(upright, 3.0, 1.0).Shape(),
                                       BRepPrimAPI_MakeBox(gp_Pnt(-1.0, -4.5, 0.2), 5.0, 9.0, 3.0).Shape())
                        .Shape()});
    for (const row& r : rows) {
        const std::vector<TopoDS_Face> faces = TorusFaces(r.shape);
        ASSERT_FALSE(faces.empty()) << r.name;
        for (const TopoDS_Face& f : faces)
            for (bool useTol : {true, false})
                for (bool reversed : {false, true}) {
                    const TopoDS_Face face = reversed ? TopoDS::Face(f.Reversed()) : f;
                    Bnd_Box mine, engine;
                    ASSERT_TRUE(query_occ::add_torus_face_box(face, useTol, mine)) << r.name;
                    BRepBndLib::AddOptimal(face, engine, Standard_False, useTol);
                    // The engine's sides carry the error of its search and, where the face
                    // reaches them at an edge, sometimes the surface's enlargement.
                    const std::string what = std::string(r.name) + (reversed ? ", reversed" : "");
                    ExpectSameBox(mine, engine, 1e-6, what);
                    ExpectHoldsFace(mine, face, what);
                }
    }
}

TEST(TorusBoxTest, WholeUprightTorusIsItsExactBoxAndOtherSurfacesAreLeftToTheEngine) {
    const TopoDS_Shape t = BRepPrimAPI_MakeTorus(gp_Ax2(gp_Pnt(1, 2, 3), gp_Dir(0, 0, 1)), 3.0, 1.0).Shape();
    const std::vector<TopoDS_Face> faces = TorusFaces(t);
    ASSERT_EQ(faces.size(), 1u);
    Bnd_Box b;
    ASSERT_TRUE(query_occ::add_torus_face_box(faces[0], false, b));
    Bnd_Box exact;
    exact.Update(1 - 4, 2 - 4, 3 - 1, 1 + 4, 2 + 4, 3 + 1);
    ExpectSameBox(b, exact, 2e-7, "whole torus");

    // A face on another surface is left to the engine.
    const TopoDS_Shape box = BRepPrimAPI_MakeBox(1.0, 1.0, 1.0).Shape();
    Bnd_Box none;
    EXPECT_FALSE(query_occ::add_torus_face_box(TopoDS::Face(TopExp_Explorer(box, TopAbs_FACE).Current()), true, none));
    EXPECT_TRUE(none.IsVoid());
}

}  // namespace

}  // namespace CAE_TEST_FILE
