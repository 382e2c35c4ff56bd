// The test that lets a Boolean leave out the engine's look for inside-out arguments: it may say
// "surely outward" only of solids the engine's own classification finds not inside out, and it
// must not say it of an inside-out one. Each case is held against the engine's classification
// of a point at infinity.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include <BOPTools_AlgoTools.hxx>
#include <BRepAlgoAPI_Cut.hxx>
#include <BRepBuilderAPI_Transform.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <BRepPrimAPI_MakeCylinder.hxx>
#include <BRepPrimAPI_MakeSphere.hxx>
#include <BRep_Builder.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Compound.hxx>
#include <TopoDS_Solid.hxx>
#include <gp_Ax1.hxx>
#include <gp_Trsf.hxx>

#include "kernel/helpers/solid_outward.h"

namespace CAE_TEST_FILE {

namespace {

TopoDS_Shape Box() { return BRepPrimAPI_MakeBox(gp_Pnt(-1, -2, -3), 2, 4, 6).Shape(); }

TopoDS_Shape Turned(const TopoDS_Shape& s, const gp_Dir& axis, double angle) {
    gp_Trsf t;
    t.SetRotation(gp_Ax1(gp::Origin(), axis), angle);
    return BRepBuilderAPI_Transform(s, t, Standard_True).Shape();
}

// A box with a box-shaped void inside: one solid of two shells.
TopoDS_Shape BoxWithVoid() {
    const TopoDS_Shape outer = BRepPrimAPI_MakeBox(gp_Pnt(0, 0, 0), 10, 10, 10).Shape();
    const TopoDS_Shape inner = BRepPrimAPI_MakeBox(gp_Pnt(3, 3, 3), 4, 4, 4).Shape();
    TopoDS_Solid s;
    BRep_Builder bb;
    bb.MakeSolid(s);
    for (TopExp_Explorer ex(outer, TopAbs_SHELL); ex.More(); ex.Next()) bb.Add(s, ex.Current());
    for (TopExp_Explorer ex(inner, TopAbs_SHELL); ex.More(); ex.Next()) bb.Add(s, ex.Current().Reversed());
    return s;
}

TopoDS_Shape Both(const TopoDS_Shape& a, const TopoDS_Shape& b) {
    TopoDS_Compound c;
    BRep_Builder bb;
    bb.MakeCompound(c);
    bb.Add(c, a);
    bb.Add(c, b);
    return c;
}

// Whether the engine's classification finds a solid of the shape inside out.
bool EngineFindsInverted(const TopoDS_Shape& s) {
    for (TopExp_Explorer ex(s, TopAbs_SOLID); ex.More(); ex.Next())
        if (BOPTools_AlgoTools::IsInvertedSolid(TopoDS::Solid(ex.Current()))) return true;
    return false;
}

struct Case {
    std::string name;
    std::function<TopoDS_Shape()> make;
    bool outward;   // what the test is to answer
};

}  // namespace

TEST(SolidOutward, AnswersOnlyWhatTheEngineWouldFindAndLeavesTheRestToIt) {
    constexpr double quarter = 0.78539816339744830962;
    const std::vector<Case> cases = {
        {"box", [] { return Box(); }, true},
        {"box inside out", [] { return Box().Reversed(); }, false},
        {"box turned about z", [] { return Turned(Box(), gp::DZ(), 0.3); }, true},
        // Every plane face slanted: nothing at an extreme along an axis, so not sure.
        {"box turned about two axes", [] { return Turned(Turned(Box(), gp::DZ(), quarter), gp::DX(), quarter); }, false},
        {"cylinder", [] { return BRepPrimAPI_MakeCylinder(2, 5).Shape(); }, true},
        {"cylinder inside out", [] { return BRepPrimAPI_MakeCylinder(2, 5).Shape().Reversed(); }, false},
        // No plane face at all.
        {"sphere", [] { return BRepPrimAPI_MakeSphere(3).Shape(); }, false},
        {"plate drilled",
         [] {
             const TopoDS_Shape plate = BRepPrimAPI_MakeBox(gp_Pnt(0, 0, 0), 20, 20, 2).Shape();
             const TopoDS_Shape drill = BRepPrimAPI_MakeCylinder(gp_Ax2(gp_Pnt(10, 10, -1), gp::DZ()), 3, 4).Shape();
             return BRepAlgoAPI_Cut(plate, drill).Shape();
         },
         true},
        {"box with a void", [] { return BoxWithVoid(); }, true},
        {"box with a void inside out", [] { return BoxWithVoid().Reversed(); }, false},
        {"a box and a box inside out", [] { return Both(Box(), BRepPrimAPI_MakeBox(gp_Pnt(5, 5, 5), 1, 1, 1).Shape().Reversed()); }, false},
        {"two boxes", [] { return Both(Box(), BRepPrimAPI_MakeBox(gp_Pnt(5, 5, 5), 1, 1, 1).Shape()); }, true},
        // No solid: nothing for the engine to look at.
        {"a face", [] { return TopExp_Explorer(Box(), TopAbs_FACE).Current(); }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const TopoDS_Shape s = c.make();
        const bool outward = ops_occ::solids_surely_outward(s);
        EXPECT_EQ(outward, c.outward);
        if (outward) {
            EXPECT_FALSE(EngineFindsInverted(s));
        }
    }
    // The inside-out cases are inside out to the engine too: the table tells them apart.
    EXPECT_TRUE(EngineFindsInverted(Box().Reversed()));
    EXPECT_TRUE(EngineFindsInverted(BoxWithVoid().Reversed()));
}

}  // namespace CAE_TEST_FILE
