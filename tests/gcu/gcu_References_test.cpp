// Point, line and plane references from a command's argument given as a mesh node, element edge
// or element face of a part's mesh (a unit hexahedron, the part placed 5 up in z), or as three
// coordinates: the kinds tried in turn, sides and paths, and arguments left readable.
#include <gtest/gtest.h>

#include <memory>

#include "app/ftr/ftr_FeatureList.h"
#include "app/gdy/gdy_SurfTypeEnum.h"
#include "app/gsl/gsl_References.h"
#include "app/omu/omu_Arguments.h"
#include "app/omu/omu_PrimValues.h"
#include "gcu/impl/gcu_References.h"
#include "fixtures/part_scene.h"
#include "gme/gme_TestMeshes.h"
#include "mes/impl/mes_EvaluatedMesh.h"
#include "mes/impl/mes_ItemIntObj.h"
#include "mes/impl/mes_MeshAccess.h"

namespace CAE_TEST_FILE {

namespace {

// The part (instance 1000) meshed with one hexahedron on the unit cube, moved 5 up; instance 7
// has no mesh.
struct Meshed {
    ftr_FeatureList list;
    ftr_PrimaryObject part{&list};
    Meshed() {
        part_scene::StartModules();
        list.AddInstance(1000, bdo_Theory());
        list.EvaluatedRep().SetData(1000, new mes_EvaluatedMesh(1000));
        mes_SetMesh(list, 1000, tst_GmeMesh(tst_UnitCube(), {{"C3D8R", {0, 1, 2, 3, 4, 5, 6, 7}}}).release());
        list.EvaluatedRep().SetTransform(1000, gsl_Matrix::Translation(gsl_Vector(0, 0, 5)));
        list.AddInstance(7, bdo_Theory());
    }
    template <class Item>
    static Item* Of(int kind, unsigned instance, unsigned code) {
        return new Item(mes_Owner(), bmg_HitRecord(kind, instance, code, mes_DefaultSurfType));
    }
};

bool Near(double a, double b) { return std::fabs(a - b) < 1e-9; }

TEST(GcuReferences, AMeshNodeOrThreeCoordinatesMakeAPoint) {
    Meshed m;
    const auto node = [](unsigned instance) { return Meshed::Of<mes_NodeIntObj>(mes_NodeKind, instance, 6); };
    for (const char* keyword : {"point", ""}) {
        SCOPED_TRACE(keyword);
        omu_Arguments args;
        if (*keyword)
            args.Add(keyword, node(1000));
        else
            args.Add(node(1000));
        std::unique_ptr<gsl_Dot> dot(gcu_CreateGslDot(&m.part, args, keyword));
        ASSERT_NE(dot, nullptr);
        const gsl_Point& p = dot->GetPoint();
        const gsl_Point corner = gsl_Point(tst_UnitCube()[18], tst_UnitCube()[19], tst_UnitCube()[20] + 5.0);
        EXPECT_TRUE(Near(p.X(), corner.X()) && Near(p.Y(), corner.Y()) && Near(p.Z(), corner.Z()));
    }
    // A node of an instance without a mesh, or a part without a feature list: no point.
    omu_Arguments meshless;
    meshless.Add("point", node(7));
    EXPECT_EQ(gcu_CreateGslDot(&m.part, meshless, "point"), nullptr);
    omu_Arguments ownerless;
    ownerless.Add("point", node(1000));
    EXPECT_EQ(gcu_CreateGslDot(nullptr, ownerless, "point"), nullptr);

    // Not a node: the coordinates are tried next; the arguments stay readable for the command.
    omu_Arguments coordinates;
    auto* xyz = new omu_PrimTuple();
    xyz->Put(1.0);
    xyz->Put(2.0);
    xyz->Put(3.0);
    coordinates.Add("point", xyz);
    std::unique_ptr<gsl_Dot> plain(gcu_CreateGslDot(&m.part, coordinates, "point"));
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(plain->GetPoint().Y(), 2.0);
    coordinates.Begin();
    const omu_PrimTuple* again = nullptr;
    EXPECT_TRUE(coordinates.Get("point", again));
    coordinates.End();

    // An element face is none of the accepted kinds.
    omu_Arguments other;
    other.Add("point", Meshed::Of<mes_ElemFaceIntObj>(mes_FaceKind, 1000, 0));
    EXPECT_EQ(gcu_CreateGslDot(&m.part, other, "point"), nullptr);
}

TEST(GcuReferences, AnElementEdgeMakesALineReversedBySide2) {
    Meshed m;
    struct Case {
        const char* side;   // under the keyword "side"; null: no side keyword
        bool reversed;
        const char* suffix;
    };
    std::unique_ptr<gsl_StLine> forward;
    for (const Case& c : {Case{nullptr, false, ",NO_SURFACE"}, Case{"SIDE2", true, ",FACE8"},
                          Case{"SIDE1", false, ",FACE7"}}) {
        SCOPED_TRACE(c.side ? c.side : "none");
        omu_Arguments args;
        args.Add("edge", Meshed::Of<mes_ElemEdgeIntObj>(mes_EdgeKind, 1000, 0));
        if (c.side) args.Add("side", new omu_PrimString(c.side));
        cow_String path;
        std::unique_ptr<gsl_StLine> line(gcu_CreateGslLine(&m.part, args, "edge", c.side ? "side" : "", path, true));
        ASSERT_NE(line, nullptr);
        if (!forward) forward.reset(line->Copy());
        const double dot = line->Direction().GetX() * forward->Direction().GetX() +
                           line->Direction().GetY() * forward->Direction().GetY() +
                           line->Direction().GetZ() * forward->Direction().GetZ();
        EXPECT_TRUE(Near(dot, c.reversed ? -1.0 : 1.0)) << dot;
        const std::string text = path.CStr();
        EXPECT_EQ(text.substr(text.size() - std::string(c.suffix).size()), c.suffix) << text;
        EXPECT_NE(text.find(".elemEdges[0]"), std::string::npos) << text;
    }
    // Without a side: no suffix. A node is no edge.
    omu_Arguments plain;
    plain.Add("edge", Meshed::Of<mes_ElemEdgeIntObj>(mes_EdgeKind, 1000, 0));
    cow_String path;
    std::unique_ptr<gsl_StLine> line(gcu_CreateGslLine(&m.part, plain, "edge", "", path, false));
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(std::string(path.CStr()).find(','), std::string::npos);
    omu_Arguments node;
    node.Add("edge", Meshed::Of<mes_NodeIntObj>(mes_NodeKind, 1000, 0));
    EXPECT_EQ(gcu_CreateGslLine(&m.part, node, "edge", "", path, true), nullptr);
}

TEST(GcuReferences, AnElementFaceMakesAPlaneSidedByKeywordOrByTheNextArgument) {
    Meshed m;
    struct Case {
        bool positionalSide;
        const char* side;
        bool reversed;
    };
    std::unique_ptr<gsl_Plane> first;
    for (const Case& c : {Case{false, nullptr, false}, Case{false, "SIDE2", true}, Case{true, "SIDE2", true},
                          Case{true, "FACE7", false}}) {
        SCOPED_TRACE(std::string(c.positionalSide ? "positional " : "keyword ") + (c.side ? c.side : "none"));
        omu_Arguments args;
        args.Add(Meshed::Of<mes_ElemFaceIntObj>(mes_FaceKind, 1000, 2));
        if (c.side && c.positionalSide) args.Add(new omu_PrimString(c.side));
        if (c.side && !c.positionalSide) args.Add("side", new omu_PrimString(c.side));
        cow_String path;
        std::unique_ptr<gsl_Plane> plane(
            gcu_CreateGslPlane(&m.part, args, "", c.positionalSide ? "" : "side", path, true, true));
        ASSERT_NE(plane, nullptr);
        if (!first) first.reset(plane->Copy());
        const double dot = plane->Normal().GetX() * first->Normal().GetX() + plane->Normal().GetY() * first->Normal().GetY() +
                           plane->Normal().GetZ() * first->Normal().GetZ();
        EXPECT_TRUE(Near(dot, c.reversed ? -1.0 : 1.0)) << dot;
        EXPECT_NE(std::string(path.CStr()).find(c.reversed ? ",FACE8" : ",FACE7"), std::string::npos) << path.CStr();
    }
    omu_Arguments meshless;
    meshless.Add("face", Meshed::Of<mes_ElemFaceIntObj>(mes_FaceKind, 7, 2));
    cow_String path;
    EXPECT_EQ(gcu_CreateGslPlane(&m.part, meshless, "face", "", path, false, true), nullptr);
}

}  // namespace

}  // namespace CAE_TEST_FILE
