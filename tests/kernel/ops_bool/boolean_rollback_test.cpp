// A Boolean that is rolled back gives its operands' engine shapes back as they were: the engine
// widens tolerances, adds p-curves and sets ranges on its arguments' shapes in place, and a
// failed unification can take wires or edges out of them. The shapes the layer keeps for the
// entities must come back in the state they had, or the next operation on the same bodies sees
// what the refused one left.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include <BRep_Builder.hxx>
#include <BRep_GCurve.hxx>
#include <BRep_TEdge.hxx>
#include <BRep_TVertex.hxx>
#include <BRep_Tool.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <Geom2d_Line.hxx>
#include <TopExp.hxx>
#include <TopExp_Explorer.hxx>
#include <TopTools_IndexedMapOfShape.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Iterator.hxx>

#include "fixtures/body_measures.h"
#include "fixtures/kernel_fixtures.h"
#include "kernel/api_bracket.h"
#include "kernel/kernel_api.h"
#include "kernel/occ/occ_convert.h"
#include "kernel/occ/occ_tshape_state.h"
#include "kernel/ops_bool/bool_api.h"

namespace CAE_TEST_FILE {

namespace {

// What of a TShape the engine changes in place, as text: its tolerance, its sub-shapes and, for
// an edge, each representation with its range.
std::string state_of(const TopoDS_Shape& s) {
    std::string out;
    auto put = [&](double v) { out += std::to_string(v) + " "; };
    for (TopoDS_Iterator it(s, Standard_False, Standard_False); it.More(); it.Next())
        out += std::to_string(reinterpret_cast<std::uintptr_t>(it.Value().TShape().get())) + " ";
    if (s.ShapeType() == TopAbs_EDGE) {
        const auto* te = static_cast<const BRep_TEdge*>(s.TShape().get());
        put(te->Tolerance());
        for (BRep_ListOfCurveRepresentation::Iterator it(te->Curves()); it.More(); it.Next()) {
            out += it.Value()->DynamicType()->Name();
            if (const auto* g = dynamic_cast<const BRep_GCurve*>(it.Value().get())) {
                put(g->First());
                put(g->Last());
                // The curves it holds, by address: the engine sets a p-curve in place too.
                if (g->IsCurveOnSurface()) out += std::to_string(reinterpret_cast<std::uintptr_t>(g->PCurve().get())) + " ";
                if (g->IsCurve3D()) out += std::to_string(reinterpret_cast<std::uintptr_t>(g->Curve3D().get())) + " ";
            }
        }
    } else if (s.ShapeType() == TopAbs_VERTEX) {
        put(BRep_Tool::Tolerance(TopoDS::Vertex(s)));
    } else if (s.ShapeType() == TopAbs_FACE) {
        put(BRep_Tool::Tolerance(TopoDS::Face(s)));
    }
    return out;
}

// The engine shapes the layer keeps for the bodies' entities, each with its state.
std::vector<std::string> kept_states(const std::vector<BODY*>& bodies) {
    occ_body_converter conv;
    std::vector<std::string> out;
    for (BODY* b : bodies) {
        TopTools_IndexedMapOfShape all;
        TopExp::MapShapes(conv.to_shape(b, false), all);
        for (int i = 1; i <= all.Extent(); ++i) {
            const TopAbs_ShapeEnum k = all(i).ShapeType();
            if (k != TopAbs_FACE && k != TopAbs_WIRE && k != TopAbs_EDGE && k != TopAbs_VERTEX) continue;
            out.push_back(std::to_string(reinterpret_cast<std::uintptr_t>(all(i).TShape().get())) + ": " +
                          state_of(all(i)));
        }
    }
    return out;
}

void interrupt_at_boolean(const char* where) {
    if (std::strcmp(where, "boolean") == 0) interrupt_acis("stop");
}

BODY* moved(BODY* b, double x, double y, double z) {
    EXPECT_TRUE(api_apply_transf(b, translate_transf(SPAvector(x, y, z))).ok());
    return b;
}

struct rollback_case {
    const char* name;
    BODY* (*tool)();
    BOOL_TYPE type;
};

// Tools that meet the 20-cube blank (centred on the origin) where the engine must work on the
// blank's own edges and faces: through it, on a face of it, a hair off a face (the engine widens
// the tolerances it finds there).
const rollback_case kCases[] = {
    {"drill", [] { return moved(kernel_fixtures::make_cylinder(5, 30), 0, 0, -15); }, SUBTRACTION},
    {"block on a face", [] { return moved(kernel_fixtures::make_cuboid(10, 10, 10), 5, 5, 15); }, UNION},
    {"block a hair off a face", [] { return moved(kernel_fixtures::make_cuboid(10, 10, 10), 0, 0, 15 + 3e-7); }, UNION},
};

class BooleanRollbackTest : public ::testing::TestWithParam<rollback_case> {
protected:
    void SetUp() override { kernel_fixtures::start_modeller(); }
};

TEST_P(BooleanRollbackTest, AnInterruptedBooleanGivesTheOperandsShapesBack) {
    const rollback_case& c = GetParam();
    BODY* blank = kernel_fixtures::make_cuboid(20, 20, 20);
    BODY* tool = c.tool();
    const double blank_volume = kernel_fixtures::volume_of(blank);
    const std::vector<std::string> before = kept_states({blank, tool});

    acis_interrupt_checker old = set_acis_interrupt_checker(interrupt_at_boolean);
    EXPECT_THROW(api_boolean(tool, blank, c.type), acis_exception);
    set_acis_interrupt_checker(old);
    clear_acis_interrupted();

    EXPECT_EQ(kept_states({blank, tool}), before);
    EXPECT_NEAR(kernel_fixtures::volume_of(blank), blank_volume, 1e-9 * blank_volume);
    // The same Boolean then goes through.
    ASSERT_TRUE(api_boolean(tool, blank, c.type).ok());
    EXPECT_TRUE(kernel_fixtures::checks_clean(blank));
}

INSTANTIATE_TEST_SUITE_P(Tools, BooleanRollbackTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<rollback_case>& i) {
                             std::string n = i.param.name;
                             for (char& ch : n)
                                 if (ch == ' ') ch = '_';
                             return n;
                         });

// The noted state is put back whatever of it was changed: tolerances, representations and their
// ranges, a face's wires, an edge's vertices.
TEST(TShapeState, RestoreUndoesEveryKindOfChangeInPlace) {
    const TopoDS_Shape box = BRepPrimAPI_MakeBox(1, 2, 3).Shape();
    TopExp_Explorer fx(box, TopAbs_FACE);
    const TopoDS_Face face = TopoDS::Face(fx.Current());
    fx.Next();
    const TopoDS_Face other = TopoDS::Face(fx.Current());
    const TopoDS_Edge edge = TopoDS::Edge(TopExp_Explorer(face, TopAbs_EDGE).Current());
    const TopoDS_Vertex vertex = TopExp::FirstVertex(edge);
    const std::string faces_before = state_of(face) + "|" + state_of(other);
    const std::string edge_before = state_of(edge), vertex_before = state_of(vertex);

    occ_tshape_state noted;
    noted.add(box);
    EXPECT_GT(noted.size(), 20u);   // the solid, shell, 6 faces and wires, 12 edges, 8 vertices

    BRep_Builder bb;
    bb.UpdateEdge(edge, 1e-3);
    bb.UpdateVertex(vertex, 1e-2);
    bb.UpdateFace(face, 1e-4);
    bb.UpdateEdge(edge, new Geom2d_Line(gp_Pnt2d(0, 0), gp_Dir2d(1, 0)), other, 1e-3);   // a p-curve more
    bb.Range(edge, 0.1, 0.2);
    // A p-curve the edge had, replaced in its own representation (as the engine's same-parameter
    // fix does).
    for (BRep_ListOfCurveRepresentation::Iterator it(static_cast<BRep_TEdge*>(edge.TShape().get())->Curves()); it.More();
         it.Next())
        if (it.Value()->IsCurveOnSurface(BRep_Tool::Surface(face), face.Location()))
            it.Value()->PCurve(new Geom2d_Line(gp_Pnt2d(1, 1), gp_Dir2d(0, 1)));
    TopoDS_Face open = other;
    open.Free(Standard_True);
    bb.Remove(open, TopoDS_Iterator(other).Value());   // the face without its wire
    ASSERT_NE(state_of(face) + "|" + state_of(other), faces_before);
    ASSERT_NE(state_of(edge), edge_before);
    ASSERT_NE(state_of(vertex), vertex_before);

    noted.restore();
    EXPECT_EQ(state_of(face) + "|" + state_of(other), faces_before);
    EXPECT_EQ(state_of(edge), edge_before);
    EXPECT_EQ(state_of(vertex), vertex_before);
    EXPECT_FALSE(other.Free());   // flags as they were
    // A second restore from the same notes gives the same state (the notes are not used up).
    bb.UpdateEdge(edge, 1e-1);
    noted.restore();
    EXPECT_EQ(state_of(edge), edge_before);
}

}  // namespace

}  // namespace CAE_TEST_FILE
