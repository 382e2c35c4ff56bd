/*
 * Exercises msh_DiscreteCoedge, a chain of nodes and elements along a geometric coedge, with one
 * signed edge code per element if it is a boundary coedge. The tests build small chains by hand,
 * run one operation and compare the node, element and code lists, since the three must be turned,
 * rotated, trimmed and stored in step. Cases that need no geometry pass a null coedge; the others
 * take real coedges from modelled bodies, which must outlive the chains. The last group writes
 * coedges to a database or to in-memory records and reads them back.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/bas/bas_Mdb.h"
#include "app/bme/bme_ElementData.h"
#include "app/ftr/ftr_FeatureList.h"
#include "brp/impl/brp_EvaluatedGeom.h"
#include "dns/impl/dns_EdgeDensity.h"
#include "app/bme/bme_FEMList.h"
#include "app/bme/bme_Mesh.h"
#include "app/bme/bme_NodeData.h"
#include "app/cls/cls_ClassMetadata.h"
#include "app/cls/cls_MemoryRecordSource.h"
#include "app/cls/cls_MetadataRegistrar.h"
#include "app/cls/cls_ReadSession.h"
#include "app/cls/cls_WriteSession.h"
#include "app/dbm/dbm_DatabaseException.h"
#include "app/mem/mem_Alloc.h"
#include "cae/impl/CAE_Module.h"
#include "fixtures/mesh_grids.h"
#include "fixtures/vtp_models.h"
#include "gml/impl/gml_CoedgeGI.h"
#include "gml/impl/gml_GeometricModel.h"
#include "gml/impl/gml_VertexGI.h"
#include "msh/impl/msh_DiscreteCoedge.h"
#include "msh/impl/msh_DiscreteCoedgeArray.h"
#include "msh/impl/msh_Mesh.h"
#include "msh/impl/msh_NodeData.h"
#include "mut/impl/mut_MesException.h"
#include "msh_test_support.h"

namespace CAE_TEST_FILE {

using msh_test::Elements;
using msh_test::Nodes;
using U = std::vector<unsigned>;
using C = std::vector<signed char>;

namespace {

// A coedge without codes gives an empty vector instead of a null dereference. Otherwise the length
// is taken from NumElements, as the code array carries no count of its own.
C Codes(const msh_DiscreteCoedge& c) {
    return c.EdgeCodes() ? C(c.EdgeCodes(), c.EdgeCodes() + c.NumElements()) : C();
}

// Builds a coedge through the constructor that takes codes; an empty code list is passed as a null
// pointer. The vectors are by-value parameters that end with the call, so the tests count on the
// coedge keeping lists of its own.
std::unique_ptr<msh_DiscreteCoedge> Boundary(const gml_CoedgeGI* coedge, U nodes, U elements, C codes) {
    return std::make_unique<msh_DiscreteCoedge>(coedge, static_cast<unsigned>(nodes.size()),
                                                static_cast<unsigned>(elements.size()), nodes.data(),
                                                elements.data(), codes.empty() ? nullptr : codes.data(), true);
}

// Uses the constructor without a code argument. The result reports no edge codes and is not a
// boundary coedge, which the join test checks on a chain made from two of these.
std::unique_ptr<msh_DiscreteCoedge> Domain(const gml_CoedgeGI* coedge, U nodes, U elements) {
    return std::make_unique<msh_DiscreteCoedge>(coedge, static_cast<unsigned>(nodes.size()),
                                                static_cast<unsigned>(elements.size()), nodes.data(),
                                                elements.data(), true);
}

gsl_Point P(double x, double y, double z) { return gsl_Point(x, y, z); }

// --- edge codes, as one table over single elements

TEST(MshDiscreteCoedgeCodes, CodesOfNodePairsInEachShape) {
    // One element with a two-node chain a-b on it. code is the expected 1-based edge number and
    // warns tells whether the lookup must report that it failed.
    struct Case {
        const char* type;
        unsigned a, b;
        signed char code;
        bool warns;
    };
    // In S4R, code k is the edge from local node k-1 to node k modulo 4, so nodes 0 and 3 give
    // code 4. The direction of the pair does not matter: 2-1 gives 2 just as 1-2 would. In C3D8
    // the edges between the two faces come last, which is why 7-3 gives 12.
    const Case cases[] = {
        {"S4R", 0, 1, 1, false}, {"S4R", 2, 1, 2, false}, {"S4R", 2, 3, 3, false}, {"S4R", 0, 3, 4, false},
        {"S4R", 0, 2, 1, true},  // a diagonal is no edge
        {"S3", 2, 0, 3, false},  {"S3", 1, 2, 2, false},  {"S8R", 3, 0, 4, false},
        {"C3D4", 0, 3, 4, false}, {"C3D4", 3, 1, 5, false}, {"C3D4", 2, 3, 6, false},
        {"C3D10", 4, 0, 1, false},  // the first node is a mid-side node: no corner, no warning
        {"C3D8", 0, 6, 9, false},   // the second node is neither neighbour in the face: the edge across
        {"C3D8", 7, 3, 12, false}, {"C3D8", 5, 6, 6, false}, {"C3D6", 5, 2, 9, false}, {"C3D6", 4, 3, 4, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.type) + " " + std::to_string(c.a) + "-" + std::to_string(c.b));
        auto mesh = mesh_grids::SingleElement(c.type);
        // The chain starts with code 0, which no case expects, so a match has to come from the
        // evaluation.
        auto coedge = Boundary(nullptr, {c.a, c.b}, {0}, {0});
        msh_test::DebugCapture debug(2);
        // Returns a fresh array and leaves the coedge's own codes alone; the caller releases it
        // with mem_Free. ResetEdgeCodes, used further down, stores its result in the coedge
        // instead.
        signed char* codes = coedge->EvaluateEdgeCodes(mesh->GetElementData());
        ASSERT_NE(codes, nullptr);
        EXPECT_EQ(codes[0], c.code);
        mem_Free(codes);
        // Compares presence of the warning with the expectation in both directions, so a warning
        // on a good pair fails as well as a missing one on the diagonal.
        EXPECT_EQ(debug.Text().find("WARNING: failed to evaluate edge codes") != std::string::npos, c.warns);
    }
    // Below debug level 2 the failed lookup is silent; the code stays 1.
    auto quad = mesh_grids::SingleElement("S4R");
    // Starts from code 4, so that the 1 seen afterwards shows that the reset overwrote the old
    // code even though nodes 1 and 3 form no edge.
    auto diagonal = Boundary(nullptr, {1, 3}, {0}, {4});
    msh_test::DebugCapture quiet(1);
    diagonal->ResetEdgeCodes(quad->GetElementData());
    EXPECT_EQ(Codes(*diagonal), C({1}));
    EXPECT_EQ(quiet.Text(), "");
}

// An inverted code names the edge the same two nodes span once the element is turned over as
// the mesh record turns it (its shape's inversion permutation): codes and rows stay in step.
TEST(MshDiscreteCoedgeCodes, InvertingFollowsTheElementTurn) {
    for (const char* type : {"S4R", "S3"}) {
        const unsigned n = std::string(type) == "S4R" ? 4u : 3u;
        for (unsigned code = 1; code <= n; ++code) {
            SCOPED_TRACE(std::string(type) + " " + std::to_string(code));
            auto mesh = mesh_grids::SingleElement(type);
            const int* row = mesh->GetElementData().GetElemConnectivity(0);
            // The modulo closes the ring: for S4R and code 4 this takes row[3] and row[0], for S3
            // and code 3 it takes row[2] and row[0].
            const unsigned a = static_cast<unsigned>(row[code - 1]), b = static_cast<unsigned>(row[code % n]);
            auto coedge = Boundary(nullptr, {a, b}, {0}, {static_cast<signed char>(code)});
            coedge->InvertEdgeCodes(mesh->GetElementData());
            // Turns the element itself, after the codes were inverted. The second chain below then
            // looks up the same two nodes in the turned connectivity, giving an independent answer
            // to compare with.
            mesh->GetElementDataToModify().GetClassToModify(0)->InvertElementConnectivity(0);
            auto turned = Boundary(nullptr, {a, b}, {0}, {0});
            turned->ResetEdgeCodes(mesh->GetElementData());
            EXPECT_EQ(Codes(*coedge), Codes(*turned));
            // Without this check the comparison above would also pass if both sides had ended up
            // as 0, the value that InvertEdgeCodes gives for a code that names no edge.
            EXPECT_NE(Codes(*coedge), C({0}));
        }
    }
}

// Covers the inputs that inversion must not turn: codes outside the element's edge range,
// second-order shells, solids, elements not flagged as flipped and coedges not marked as boundary.
TEST(MshDiscreteCoedgeCodes, InvertingTurnsOnlyLinearSurfaceElements) {
    struct Case {
        const char* type;
        signed char before, after;
    };
    // For S4R the valid codes are 1 to 4, so 7 becomes 0. The S8R and C3D8 entries hold a valid
    // code 1 and must come back unchanged because of their element type.
    const Case cases[] = {{"S4R", 7, 0}, {"S3", 0, 0}, {"S8R", 1, 1}, {"C3D8", 1, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.type) + " " + std::to_string(c.before));
        auto mesh = mesh_grids::SingleElement(c.type);
        auto coedge = Boundary(nullptr, {0, 1}, {0}, {c.before});
        coedge->InvertEdgeCodes(mesh->GetElementData());
        EXPECT_EQ(Codes(*coedge), C({c.after}));
    }
    // Restricted to flipped elements: an element not flagged keeps its code.
    for (signed char before : {1, 2, 3, 4}) {
        auto mesh = mesh_grids::SingleElement("S4R");
        auto kept = Boundary(nullptr, {0, 1}, {0}, {before});
        const bool flipped[1] = {false};
        kept->InvertEdgeCodes(mesh->GetElementData(), flipped);
        EXPECT_EQ(Codes(*kept), C({before}));
    }
    // A domain coedge has no codes to invert.
    auto mesh = mesh_grids::SingleElement("S4R");
    auto domain = Boundary(nullptr, {0, 1}, {0}, {1});
    // The codes are still there after the flag is cleared, which shows that InvertEdgeCodes goes
    // by the boundary flag and not by the presence of codes.
    domain->SetBoundary(false);
    domain->InvertEdgeCodes(mesh->GetElementData());
    EXPECT_EQ(Codes(*domain), C({1}));
}

// Building from an edge list sorts the result instead of following the order in which edges were
// set. The codes come straight from the encoded face and edge, so each one has to stay with its
// element through that sorting.
TEST(MshDiscreteCoedgeCodes, BuiltFromAnEdgeListTheChainIsUnorderedWithAscendingNodes) {
    // Quadrilaterals: the bottom row's edges (face 0, edge 0) of a 2 x 2 grid, listed backwards.
    mesh_grids::Grid quads(mesh_grids::Cell::kQuad, 2, 2, 0);
    // The list holds encoded edges made of element, face and edge index. On these quadrilaterals
    // edge index 0 becomes code 1 and edge index 1 becomes code 2.
    bme_FEMEdgeList edges(&quads.Mesh());
    edges.Set(bme_EncodedEdge(quads.CellElement(1, 0), 0, 0).Code());
    edges.Set(bme_EncodedEdge(quads.CellElement(0, 0), 0, 0).Code());
    edges.Set(bme_EncodedEdge(quads.CellElement(1, 1), 0, 1).Code());  // right side of the top-right cell
    msh_DiscreteCoedge dc(false);
    dc.BuildDiscreteCoedge(edges);
    EXPECT_TRUE(dc.IsBoundary());
    // Known but not ordered is a state of its own: the coedge is certain that its lists do not
    // follow the curve, as opposed to an undecided one, whose OrderKnown is false.
    EXPECT_TRUE(dc.OrderKnown());
    EXPECT_FALSE(dc.OrderedFlag());
    EXPECT_EQ(Nodes(dc), U({quads.Node(0, 0), quads.Node(1, 0), quads.Node(2, 0), quads.Node(2, 1), quads.Node(2, 2)}));
    EXPECT_EQ(Elements(dc), U({quads.CellElement(0, 0), quads.CellElement(1, 0), quads.CellElement(1, 1)}));
    EXPECT_EQ(Codes(dc), C({1, 1, 2}));

    // Hexahedra: code 1 is face 0, edge 3 and code 12 face 4, edge 0 of the shape.
    mesh_grids::Grid hexes(mesh_grids::Cell::kHex, 1, 1, 1);
    bme_FEMEdgeList solid(&hexes.Mesh());
    solid.Set(bme_EncodedEdge(0, 0, 3).Code());
    solid.Set(bme_EncodedEdge(0, 4, 0).Code());
    // Reuses the same coedge, so the build has to replace the earlier three elements and five
    // nodes. The two hexahedron edges share no node, hence four nodes for two elements instead of
    // the usual three.
    dc.BuildDiscreteCoedge(solid);
    EXPECT_EQ(Codes(dc), C({1, 12}));
    EXPECT_EQ(dc.NumNodes(), 4u);
}

// --- orientation, parameters and joins on real coedges

class MshDiscreteCoedgeGeometry : public ::testing::Test {
protected:
    // The modeller is started before a body is created. If the model is missing, the fatal
    // assertion here makes GoogleTest skip the test body, so tests can use m_Block without
    // checking it.
    void SetUp() override {
        vtp_fixtures::Start();
        m_Block = vtp_fixtures::ModelOf(vtp_fixtures::BlockBody());
        ASSERT_TRUE(m_Block);
    }
    // Finds the coedge that runs from a to b; the direction counts. GoogleTest's ASSERT macros
    // need a void function, so a miss is recorded with EXPECT and null is returned, and callers
    // must check the pointer before using it.
    const gml_CoedgeGI* From(gsl_Point a, gsl_Point b) const {
        const gml_CoedgeGI* c = vtp_fixtures::CoedgeFromTo(*m_Block, a, b);
        EXPECT_NE(c, nullptr);
        return c;
    }
    // Owns the coedges that From hands out, so those pointers are valid as long as this model
    // lives. The rewiring test releases it to a feature list.
    std::unique_ptr<gml_GeometricModel> m_Block;
};

TEST_F(MshDiscreteCoedgeGeometry, AnOpenChainTurnsOnlyWhenItStartsStrictlyNearerTheEnd) {
    const gml_CoedgeGI* c = From(P(0, 0, 0), P(10, 0, 0));
    ASSERT_TRUE(c);
    // Coordinates are packed x y z per node: nodes 0 to 3 lie at x = 0, 5, 7 and 10 on the coedge.
    bme_NodeData nodes({0, 0, 0, 5, 0, 0, 7, 0, 0, 10, 0, 0}, {});
    // First node at x = 5: equally far from both vertices, kept.
    auto tie = Boundary(c, {1, 3}, {4}, {2});
    tie->UpdateOrientation(nodes);
    EXPECT_EQ(Nodes(*tie), U({1, 3}));
    // First node at x = 7: nearer the end vertex, nodes, elements and codes reversed.
    auto turned = Boundary(c, {2, 1, 0}, {7, 8}, {3, 4});
    turned->UpdateOrientation(nodes);
    EXPECT_EQ(Nodes(*turned), U({0, 1, 2}));
    EXPECT_EQ(Elements(*turned), U({8, 7}));
    EXPECT_EQ(Codes(*turned), C({4, 3}));
}

// A closed chain starts and ends on the same node, so distances to the end vertices cannot tell
// its direction. The second node's parameter decides instead: past the middle of the range means
// that the chain runs backwards.
TEST(MshDiscreteCoedgeClosed, AClosedChainTurnsOnlyWhenItsSecondNodeLiesBeyondTheMiddle) {
    vtp_fixtures::Start();
    auto sheet = vtp_fixtures::ModelOf(vtp_fixtures::SeamedSheetBody());
    ASSERT_TRUE(sheet);
    const gml_CoedgeGI* circle = vtp_fixtures::FirstClosedCoedge(*sheet);
    ASSERT_NE(circle, nullptr);
    gsl_Point range;
    circle->ParameterRange(range);
    // The two range values may come in either order, so they are sorted before fractions of the
    // range are taken.
    const double lo = std::min(range.X(), range.Y()), hi = std::max(range.X(), range.Y());
    const auto at = [&](double t) {
        gsl_Point p;
        circle->EvaluatePosition(p, t);
        return p;
    };
    const gsl_Point start = at(lo), middle = at(lo + 0.5 * (hi - lo)), beyond = at(lo + 0.6 * (hi - lo));
    bme_NodeData nodes({float(start.X()), float(start.Y()), float(start.Z()), float(middle.X()), float(middle.Y()),
                        float(middle.Z()), float(beyond.X()), float(beyond.Y()), float(beyond.Z())},
                       {});
    // The middle point's parameter is evaluated back from single-precision coordinates: it must
    // not land beyond the middle by more than the rounding, so the tie case leaves it alone.
    const double tMiddle = circle->EvaluateParameter(gsl_Point(float(middle.X()), float(middle.Y()), float(middle.Z())));
    // A precondition of the tie case rather than a check of the coedge: if rounding pushed the
    // middle point past the middle, the chain below would rightly be turned.
    ASSERT_LE(tMiddle - lo, 0.5 * (hi - lo));
    {
        auto tie = Domain(circle, {0, 1, 0}, {5, 6});
        tie->UpdateOrientation(nodes);
        // The node list 0, 1, 0 reads the same both ways, so the elements are what shows that the
        // chain was left alone.
        EXPECT_EQ(Elements(*tie), U({5, 6}));
    }
    // The second node is node 2, at 0.6 of the range, so the chain is reversed. Node 0 stays at
    // both ends while the elements turn to 7, 6, 5.
    auto turned = Domain(circle, {0, 2, 1, 0}, {5, 6, 7});
    turned->UpdateOrientation(nodes);
    EXPECT_EQ(Nodes(*turned), U({0, 1, 2, 0}));
    EXPECT_EQ(Elements(*turned), U({7, 6, 5}));
}

// Joins two chains into one that runs along c from S to E. The constructor looks for the chain
// that touches S, turns each part as needed and appends the other. The conditions are tried in the
// numbered order, so a pair that fits several takes the first.
TEST_F(MshDiscreteCoedgeGeometry, JoiningFollowsTheFourVertexCases) {
    const gsl_Point S(0, 0, 0), E(10, 0, 0), F(10, 10, 0), G(0, 10, 0);
    const gml_CoedgeGI* c = From(S, E);
    const gml_CoedgeGI* p = From(E, S);
    const gml_CoedgeGI* d = From(E, F);
    const gml_CoedgeGI* dBack = From(F, E);
    const gml_CoedgeGI* away = From(F, G);
    ASSERT_TRUE(c && p && d && dBack && away);
    // Two elements (three nodes) on A, three elements (four nodes) on B.
    const U aNodes{1, 2, 3}, aElems{10, 11}, bNodes{3, 4, 5, 6}, bElems{20, 21, 22};
    struct Case {
        const char* name;
        const gml_CoedgeGI* a;
        const gml_CoedgeGI* b;
        U nodes, elements;
        C codes;
    };
    // After turning, the second part loses its first node, which would stand for the joint twice.
    // For "a fwd, b rev", B turns to 6, 5, 4, 3 and drops 6, giving 1, 2, 3, 5, 4, 3. The drop
    // goes by position, not by node number. The outer ends decide the match; the parts need not
    // meet in the middle, as c joined with c shows.
    const Case cases[] = {
        // 1: A starts at S; B ends at E (forward) or starts at E (reversed).
        {"a fwd, b fwd", c, c, {1, 2, 3, 4, 5, 6}, {10, 11, 20, 21, 22}, {1, 2, 5, 6, 7}},
        {"a fwd, b rev", c, p, {1, 2, 3, 5, 4, 3}, {10, 11, 22, 21, 20}, {1, 2, 7, 6, 5}},
        // 2: A ends at S.
        {"a rev, b fwd", p, c, {3, 2, 1, 4, 5, 6}, {11, 10, 20, 21, 22}, {2, 1, 5, 6, 7}},
        {"a rev, b rev", p, p, {3, 2, 1, 5, 4, 3}, {11, 10, 22, 21, 20}, {2, 1, 7, 6, 5}},
        // 3: B starts at S (A touches S at neither end).
        {"b fwd, a fwd", dBack, c, {3, 4, 5, 6, 2, 3}, {20, 21, 22, 10, 11}, {5, 6, 7, 1, 2}},
        {"b fwd, a rev", d, c, {3, 4, 5, 6, 2, 1}, {20, 21, 22, 11, 10}, {5, 6, 7, 2, 1}},
        // 4: B ends at S.
        {"b rev, a fwd", dBack, p, {6, 5, 4, 3, 2, 3}, {22, 21, 20, 10, 11}, {7, 6, 5, 1, 2}},
        {"b rev, a rev", d, p, {6, 5, 4, 3, 2, 1}, {22, 21, 20, 11, 10}, {7, 6, 5, 2, 1}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        auto a = Boundary(k.a, aNodes, aElems, {1, 2});
        auto b = Boundary(k.b, bNodes, bElems, {5, 6, 7});
        msh_DiscreteCoedge joined(c, *a, *b);
        // Element counts add up, 2 + 3 = 5, while the node counts 3 + 4 lose one for the joint.
        EXPECT_EQ(joined.NumElements(), 5u);
        EXPECT_EQ(joined.NumNodes(), 6u);
        EXPECT_EQ(Nodes(joined), k.nodes);
        EXPECT_EQ(Elements(joined), k.elements);
        EXPECT_EQ(Codes(joined), k.codes);
        EXPECT_EQ(joined.GCoedge(), c);
        EXPECT_EQ(joined.GCId(), c->GetGCIndex());
        EXPECT_TRUE(joined.IsBoundary());
    }
    // Chains without codes join without codes.
    auto a = Domain(c, aNodes, aElems);
    auto b = Domain(c, bNodes, bElems);
    msh_DiscreteCoedge plain(c, *a, *b);
    EXPECT_EQ(plain.EdgeCodes(), nullptr);
    EXPECT_FALSE(plain.IsBoundary());

    // The start matches but the other chain does not reach E; and no chain touches S at all.
    const auto throwsFaild = [&](const gml_CoedgeGI* ca, const gml_CoedgeGI* cb) {
        auto x = Boundary(ca, aNodes, aElems, {1, 2});
        auto y = Boundary(cb, bNodes, bElems, {5, 6, 7});
        try {
            msh_DiscreteCoedge bad(c, *x, *y);
        } catch (const mut_MesException& e) {
            EXPECT_NE(e.AsString().AsStdString().find("msh_DiscreteCoedge: Faild to create discrete coedge"), std::string::npos);
            EXPECT_EQ(e.File(), "msh/impl/msh_DiscreteCoedge");
            return true;
        }
        return false;
    };
    // A starts at S, but B runs from F to G and has no end at E.
    EXPECT_TRUE(throwsFaild(c, away));
    EXPECT_TRUE(throwsFaild(away, c));  // case 3 matches the start (B on c), A ends nowhere near E
    EXPECT_TRUE(throwsFaild(d, away));  // neither chain touches S
}

// A mesh holding the given nodes and no elements.
std::unique_ptr<msh_Mesh> NodesMesh(std::vector<gsl_Point> points) {
    // The node data and the empty element data are allocated here and handed to the mesh as raw
    // pointers; nothing in this helper deletes them. Points are narrowed to single precision, so
    // tests that compare exactly use values such as 0.25 or 7.5.
    auto* nodes = new msh_NodeData(static_cast<unsigned>(points.size()), 2.0);
    for (const gsl_Point& p : points) nodes->AppendNode(float(p.X()), float(p.Y()), float(p.Z()));
    return std::make_unique<msh_Mesh>(0u, nodes, new bme_ElementData(), nullptr);
}

TEST(MshDiscreteCoedgeParameters, AnUndecidedManualChainIsSpacedEvenlyOtherwiseEvaluated) {
    vtp_fixtures::Start();
    auto plate = vtp_fixtures::ModelOf(vtp_fixtures::ImprintedPlateBody());
    ASSERT_TRUE(plate);
    const std::vector<gml_CoedgeGI*> chain = vtp_fixtures::PlateBottomChain(*plate);
    ASSERT_EQ(chain.size(), 3u);
    const gml_CoedgeGI* c = chain[0];  // (0, 0, 0) to (2, 0, 0)
    gsl_Point range;
    c->ParameterRange(range);
    ASSERT_DOUBLE_EQ(range.X(), 0.0);
    ASSERT_DOUBLE_EQ(range.Y(), 2.0);
    // The inner nodes are deliberately spaced unevenly, so that evenly spread parameters and
    // evaluated ones give different results.
    auto mesh = NodesMesh({P(0, 0, 0), P(0.25, 0, 0), P(1.25, 0, 0), P(1.75, 0, 0), P(2, 0, 0)});
    auto dc = Domain(c, {0, 1, 2, 3, 4}, {0, 1, 2, 3});
    // Marking the coedge as manual also makes its order undecided, which is the condition for even
    // spacing.
    dc->SetManuallyCreated(true);
    ASSERT_FALSE(dc->OrderKnown());
    double* even = dc->BuildNodeParamArrayFirstOrder(mesh.get());
    ASSERT_NE(even, nullptr);
    // Four elements over the range 0 to 2 give steps of 0.5, whatever the nodes' real positions at
    // 0.25, 1.25 and 1.75.
    EXPECT_EQ(std::vector<double>(even, even + 5), std::vector<double>({0, 0.5, 1, 1.5, 2}));
    mem_Free(even);
    // A mesher coedge (or one known to be ordered) evaluates its nodes.
    dc->SetManuallyCreated(false);
    dc->InitIsOrdered();
    // With no mid-side nodes in the chain, both builders must return the same five values. Each
    // returns its own array, released at the end of the pass.
    for (double* params : {dc->BuildNodeParamArrayFirstOrder(mesh.get()), dc->BuildNodeParamArray(mesh.get(), true)}) {
        ASSERT_NE(params, nullptr);
        const double want[5] = {0, 0.25, 1.25, 1.75, 2};
        for (int i = 0; i < 5; ++i) EXPECT_NEAR(params[i], want[i], 1e-6) << i;
        mem_Free(params);
    }
    auto empty = Domain(c, {}, {});
    // A chain without nodes yields null rather than an empty array, so callers have to test the
    // result before reading it.
    EXPECT_EQ(empty->BuildNodeParamArray(mesh.get(), true), nullptr);
    // Positions in chain order, x y z per node.
    double* positions = dc->BuildNodePositions(mesh->GetNodeData(), true);
    // Index 3 is the x of the second node and index 12, three times four, the x of the fifth.
    EXPECT_DOUBLE_EQ(positions[3], 0.25);
    EXPECT_DOUBLE_EQ(positions[12], 2.0);
    mem_Free(positions);
}

TEST_F(MshDiscreteCoedgeGeometry, RewiringFindsTheCoedgeByIndexOrByPointAndThenOrients) {
    const gml_CoedgeGI* c = From(P(0, 0, 0), P(10, 0, 0));
    ASSERT_TRUE(c);
    auto mesh = NodesMesh({P(0, 0, 0), P(5, 0, 0), P(10, 0, 0)});
    // Read back a coedge knows its index only; one found by point is turned to run with it.
    auto byIndex = Domain(nullptr, {0, 1, 2}, {});
    // Setting the coedge records its index, and setting null afterwards drops the pointer while
    // the index stays. This leaves the state of a coedge that was just read.
    byIndex->SetGCoedge(c);
    byIndex->SetGCoedge(nullptr);
    auto byPoint = Boundary(c, {2, 1, 0}, {0, 1}, {1, 2});
    byPoint->SetPoint(c->GetArbitraryPointIn());
    // Marks the coedge as outdated, so its stored index no longer counts and the point set above
    // is used to find it.
    byPoint->SetAcisVersion(true);
    auto lost = Boundary(c, {2, 1, 0}, {0, 1}, {1, 2});
    lost->SetAcisVersion(true);  // outdated without a point: not found again
    // Keeps a plain pointer for the comparison below, because m_Block is null once it is released
    // to the feature list.
    const gml_GeometricModel* model = m_Block.get();
    ftr_FeatureList features;
    features.GetEvaluatedRep().SetGeom(2, new brp_EvaluatedGeom(2, m_Block.release()));
    // The feature list gets a copy, so the local mesh can still supply node data to
    // RewireAndOrient.
    features.SetMesh(2, new msh_Mesh(*mesh));
    // (The mesh has no elements: the coedge found by point must list none.)
    byPoint->SetDataMembers(3, 0, msh_CopyIndices(U({2, 1, 0}).data(), 3), nullptr, nullptr);
    EXPECT_TRUE(byIndex->Rewire(&features, 2));
    EXPECT_EQ(byIndex->GCoedge(), model->GetCoedge(c->GetGCIndex()));
    EXPECT_TRUE(byPoint->RewireAndOrient(&features, 2, mesh->GetNodeData()));
    EXPECT_EQ(byPoint->GCoedge(), c);
    // The chain began at node 2, at x = 10, while the coedge starts at x = 0; rewiring with
    // orientation therefore reverses it.
    EXPECT_EQ(Nodes(*byPoint), U({0, 1, 2}));
    EXPECT_FALSE(byPoint->IsAcisVersionOutdated());
    EXPECT_FALSE(lost->Rewire(&features, 2));
    ftr_FeatureList empty;
    // With no geometry for the feature, rewiring reports failure even for a coedge that was wired
    // successfully before.
    EXPECT_FALSE(byIndex->Rewire(&empty, 2));
}

TEST_F(MshDiscreteCoedgeGeometry, PositionsFollowTheParameterWithCornersKeptInFront) {
    // A coedge running against its curve's parameter.
    const gml_CoedgeGI* c = From(P(0, 0, 0), P(10, 0, 0));
    // Which of the edge's two coedges runs against the curve's parameter depends on the model, so
    // the one that does is picked here.
    const gml_CoedgeGI* against = c && !c->IncreasingParameter() ? c : From(P(10, 0, 0), P(0, 0, 0));
    ASSERT_TRUE(against);
    ASSERT_FALSE(against->IncreasingParameter());
    auto mesh = NodesMesh({P(10, 0, 0), P(5, 0, 0), P(0, 0, 0), P(7.5, 0, 0), P(2.5, 0, 0)});
    // Two elements have three corner nodes, so the remaining two of the five are mid-side nodes,
    // stored after the corners.
    auto dc = Domain(against, {0, 1, 2, 3, 4}, {0, 1});  // corners 0 1 2, mid nodes 3 4
    const auto xs = [&](bool follow) {
        double* p = dc->BuildNodePositions(mesh->GetNodeData(), follow);
        std::vector<double> x;
        for (int i = 0; i < 5; ++i) x.push_back(p[3 * i]);
        mem_Free(p);
        return x;
    };
    EXPECT_EQ(xs(false), std::vector<double>({10, 5, 0, 7.5, 2.5}));
    // Corners and mid-side nodes are reversed separately: 10, 5, 0 becomes 0, 5, 10 and 7.5, 2.5
    // becomes 2.5, 7.5. Reversing all five at once would put mid-side nodes in front.
    EXPECT_EQ(xs(true), std::vector<double>({0, 5, 10, 2.5, 7.5}));
    // A first-order chain is reversed whole.
    auto first = Domain(against, {0, 1, 2}, {0, 1});
    double* p = first->BuildNodePositions(mesh->GetNodeData(), true);
    EXPECT_EQ(std::vector<double>({p[0], p[3], p[6]}), std::vector<double>({0, 5, 10}));
    mem_Free(p);
}

TEST_F(MshDiscreteCoedgeGeometry, NodePositionsBecomeTheEdgeDensitysSeeds) {
    const gml_CoedgeGI* c = From(P(0, 0, 0), P(10, 0, 0));
    ASSERT_TRUE(c);
    (new dns_EdgeDensity(c, 5))->ApplyToEdge();
    dns_EdgeDensity* density = dns_GetDensity(c);
    ASSERT_NE(density, nullptr);
    auto mesh = NodesMesh({P(0, 0, 0), P(2, 0, 0), P(5, 0, 0), P(10, 0, 0)});
    auto dc = Domain(c, {0, 1, 2, 3}, {0, 1, 2});
    // Four nodes bound three elements, so the density's element count must change from the 5 it
    // was created with to 3.
    dc->DeriveIntProSeeds(mesh->GetNodeData());
    EXPECT_EQ(density->IntproNumElem(), 3);
    const double* params = density->GetIntproSeedParams();
    ASSERT_NE(params, nullptr);
    const double t2 = c->EvaluateParameter(P(2, 0, 0)), t5 = c->EvaluateParameter(P(5, 0, 0));
    // The curve's parameter may run against the coedge, so the expected inner seeds are sorted;
    // the density holds them in ascending order.
    EXPECT_NEAR(params[1], std::min(t2, t5), 1e-6);
    EXPECT_NEAR(params[2], std::max(t2, t5), 1e-6);
}

// --- list edits used by the smoother and the mesh operations

TEST(MshDiscreteCoedgeEdits, MovingTheVertexNodeRotatesAClosedChain) {
    const unsigned a = 1, b = 2, c = 3, d = 4;
    // Moving to the second node shifts the chain forward by one: the first element and its code go
    // to the end, and the new vertex node b both opens and closes the list.
    auto toB = Boundary(nullptr, {a, b, c, d, a}, {10, 11, 12, 13}, {1, 2, 3, 4});
    toB->MoveVertexNode(a, b);
    EXPECT_EQ(Nodes(*toB), U({b, c, d, a, b}));
    EXPECT_EQ(Elements(*toB), U({11, 12, 13, 10}));
    EXPECT_EQ(Codes(*toB), C({2, 3, 4, 1}));
    // Moving to the node before the end shifts the other way: the last element and code come to
    // the front, and d takes both ends.
    auto toD = Boundary(nullptr, {a, b, c, d, a}, {10, 11, 12, 13}, {1, 2, 3, 4});
    toD->MoveVertexNode(a, d);
    EXPECT_EQ(Nodes(*toD), U({d, a, b, c, d}));
    EXPECT_EQ(Elements(*toD), U({13, 10, 11, 12}));
    EXPECT_EQ(Codes(*toD), C({4, 1, 2, 3}));
    // An open chain: towards the front the old vertex node becomes the last node.
    auto open = Domain(nullptr, {a, b, c, d}, {10, 11, 12});
    open->MoveVertexNode(a, b);
    EXPECT_EQ(Nodes(*open), U({b, c, d, a}));
    EXPECT_EQ(Elements(*open), U({11, 12, 10}));
    auto openBack = Domain(nullptr, {a, b, c, d}, {10, 11, 12});
    // The backward shift treats an open chain like a closed one: the last node d is dropped and c
    // is put in front, so c stands at both ends.
    openBack->MoveVertexNode(a, c);
    EXPECT_EQ(Nodes(*openBack), U({c, a, b, c}));
    EXPECT_EQ(Elements(*openBack), U({12, 10, 11}));
}

// Trimming or extending an end must act on the matching end of all three lists. The given node
// decides which end is meant.
TEST(MshDiscreteCoedgeEdits, EndNodesComeAndGoAtTheRightEnd) {
    auto chain = Boundary(nullptr, {1, 2, 3, 4}, {10, 11, 12}, {1, 2, 3});
    chain->RemoveEndNode(1);
    EXPECT_EQ(Nodes(*chain), U({2, 3, 4}));
    EXPECT_EQ(Elements(*chain), U({11, 12}));
    EXPECT_EQ(Codes(*chain), C({2, 3}));
    chain->RemoveEndNode(4);
    EXPECT_EQ(Nodes(*chain), U({2, 3}));
    EXPECT_EQ(Elements(*chain), U({11}));
    EXPECT_EQ(Codes(*chain), C({2}));
    // The arguments are the present end node, the new node, the new element and its code. Node 2
    // is the first node, so 9, 19 and 4 go to the front of their lists.
    chain->AddEndNode(2, 9, 19, 4);
    EXPECT_EQ(Nodes(*chain), U({9, 2, 3}));
    EXPECT_EQ(Elements(*chain), U({19, 11}));
    EXPECT_EQ(Codes(*chain), C({4, 2}));
    chain->AddEndNode(3, 8, 18, 1);
    EXPECT_EQ(Nodes(*chain), U({9, 2, 3, 8}));
    EXPECT_EQ(Elements(*chain), U({19, 11, 18}));
    EXPECT_EQ(Codes(*chain), C({4, 2, 1}));
    // A coedge without codes gets none.
    auto domain = Domain(nullptr, {1, 2}, {10});
    // The code 3 passed here is dropped, since the coedge has no code list to extend.
    domain->AddEndNode(1, 0, 9, 3);
    EXPECT_EQ(Nodes(*domain), U({0, 1, 2}));
    EXPECT_EQ(domain->EdgeCodes(), nullptr);
}

TEST(MshDiscreteCoedgeEdits, RemovingAndAppendingNodesKeepsCodesInStep) {
    auto one = Boundary(nullptr, {5}, {}, {});
    // The sole node of a chain is kept, so the call changes nothing.
    one->RemoveNode(5);
    EXPECT_EQ(Nodes(*one), U({5}));
    auto chain = Boundary(nullptr, {1, 2, 3}, {10, 11}, {1, 2});
    // Node 7 is not in the chain; both nodes and codes must stay as they are.
    chain->RemoveNode(7);
    EXPECT_EQ(Nodes(*chain), U({1, 2, 3}));
    EXPECT_EQ(Codes(*chain), C({1, 2}));
    chain->RemoveNode(1);
    EXPECT_EQ(Nodes(*chain), U({2, 3}));
    EXPECT_EQ(Codes(*chain)[0], 2);
    chain->AppendNode(4);
    chain->AppendElement(12);
    EXPECT_EQ(Nodes(*chain), U({2, 3, 4}));
    ASSERT_NE(chain->EdgeCodes(), nullptr);
    // AppendElement takes no code, so the new entry in a coded coedge is 0 until the codes are
    // evaluated.
    EXPECT_EQ(chain->EdgeCodes()[chain->NumElements() - 1], 0);
    auto domain = Domain(nullptr, {1}, {});
    domain->AppendNode(2);
    EXPECT_EQ(domain->EdgeCodes(), nullptr);
}

TEST(MshDiscreteCoedgeEdits, CopiesAssignmentAndEquality) {
    auto a = Boundary(nullptr, {1, 2, 3}, {10, 11}, {1, 2});
    a->SetElemGeomSense(false);
    // The first flag says whether the order is known, the second whether the chain is ordered.
    // Both lists and flags have to survive the copy and the assignment below.
    a->SetOrderState(true, false);
    msh_DiscreteCoedge copy(*a);
    EXPECT_TRUE(copy == *a);
    EXPECT_EQ(Codes(copy), C({1, 2}));
    EXPECT_FALSE(copy.ElemGeomSense());
    EXPECT_FALSE(copy.OrderedFlag());
    // The copy must have its own code array; with a shared one, inverting or resetting the codes
    // of one coedge would alter the other.
    EXPECT_NE(copy.EdgeCodes(), a->EdgeCodes());
    auto other = Boundary(nullptr, {1, 2, 3}, {10, 11}, {1, 3});
    EXPECT_TRUE(*other != *a);
    *other = *a;
    EXPECT_TRUE(*other == *a);
    EXPECT_FALSE(other->ElemGeomSense());
    auto noCodes = Domain(nullptr, {1, 2, 3}, {10, 11});
    EXPECT_TRUE(*noCodes != *a);
}

// Walks through the order states: a new coedge is known and ordered, marking it manual makes it
// undecided, and InitIsOrdered settles it again once it is no longer manual.
TEST(MshDiscreteCoedgeEdits, OrderingStateMovesAsTheLifecycleSays) {
    auto dc = Domain(nullptr, {1, 2, 3}, {10, 11});
    EXPECT_TRUE(dc->OrderKnown());
    EXPECT_TRUE(dc->OrderedFlag());
    dc->SetManuallyCreated(true);
    EXPECT_FALSE(dc->OrderKnown());
    dc->InitIsOrdered();
    EXPECT_FALSE(dc->OrderKnown());
    dc->SetManuallyCreated(false);
    dc->InitIsOrdered();
    EXPECT_TRUE(dc->OrderKnown());
    // A manual, known-unordered coedge becomes undecided when renumbered.
    dc->SetManuallyCreated(true);
    dc->SetOrderState(true, false);
    // Renumbering may change which order the nodes appear in, so a manual chain recorded as
    // unordered has to be decided afresh. One recorded as ordered, below, keeps its state.
    dc->RemoveAndRewireNodeIds(msh_test::Map(4));
    EXPECT_FALSE(dc->OrderKnown());
    dc->SetOrderState(true, true);
    dc->RemoveAndRewireElemIds(msh_test::Map(12));
    EXPECT_TRUE(dc->OrderKnown());
}

// --- stored record

class MshDiscreteCoedgeStore : public msh_test::BlockStoreTest {};

TEST_F(MshDiscreteCoedgeStore, MetadataOfTheCoedgeAndItsArray) {
    const cls_ClassMetadata* md = cls_MetadataRegistrar::ClassRegistrar().Find(msh_DiscreteCoedge::TypeId());
    ASSERT_NE(md, nullptr);
    EXPECT_EQ(md->Name(), "msh_DiscreteCoedge");
    EXPECT_EQ(md->Version(), 800u);
    EXPECT_EQ(md->BaseTypeId(), msh_DiscreteEntity::TypeId());
    struct Attr {
        const char* name;
        int type;
        unsigned arg;
        int collection;
    };
    // Pins the stored layout, including the order of the attributes, since the loop compares by
    // position. A change to a name, type or position in the registration must be matched here.
    const Attr want[] = {{"gCoedgeId", 7, 1, 0}, {"edgeCodes", 15, 2293761u, 54}, {"boundary", 13, 1, 0},
                         {"elemGeomSense", 13, 1, 0}};
    ASSERT_EQ(md->Attributes().size(), 4u);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(md->Attributes()[i].handle.Name(), want[i].name);
        EXPECT_EQ(md->Attributes()[i].type, want[i].type) << want[i].name;
        EXPECT_EQ(md->Attributes()[i].typeArgument, want[i].arg) << want[i].name;
        EXPECT_EQ(md->Attributes()[i].collection, want[i].collection) << want[i].name;
    }
    const cls_ClassMetadata* array = cls_MetadataRegistrar::ClassRegistrar().Find(msh_DiscreteCoedgeArray::TypeId());
    ASSERT_NE(array, nullptr);
    EXPECT_EQ(array->Name(), "msh_DiscreteCoedgeArray");
    EXPECT_EQ(array->BaseTypeId(), msh_DiscreteEntityArray::TypeId());
    // The array class registers no attributes of its own and relies on its base for storage.
    EXPECT_TRUE(array->Attributes().empty());
}

// The geometric coedge itself is not restored: a coedge read back has a null pointer and the
// index, and must be rewired before geometry can be used.
TEST_F(MshDiscreteCoedgeStore, CoedgesRoundTripAndCodelessOnesReadBackWithoutCodes) {
    const gml_CoedgeGI* c = vtp_fixtures::CoedgeFromTo(*m_Block, P(0, 0, 0), P(10, 0, 0));
    ASSERT_NE(c, nullptr);
    msh_DiscreteCoedgeArray array;
    auto withCodes = Boundary(c, {1, 2, 3}, {10, 11}, {1, 4});
    withCodes->SetElemGeomSense(false);
    withCodes->SetManuallyCreated(true);
    array.Append(withCodes.release());
    array.Append(Domain(c, {1, 2, 3}, {20, 21}).release());
    {
        // The inner scope ends the writing database object before the same path is opened for
        // reading.
        auto db = bas_Mdb::Create(m_Path);
        db->Save({bas_Mdb::RootWrite{"dcel", [&](const cls_WriteVisitor& v) { array.DBWrite(v); }}});
    }
    auto db = bas_Mdb::Open(m_Path);
    std::unique_ptr<msh_DiscreteCoedgeArray> read(db->LoadRoot<msh_DiscreteCoedgeArray>("dcel"));
    ASSERT_TRUE(read);
    ASSERT_EQ(read->NumDEntities(), 2u);
    const msh_DiscreteCoedge* a = read->GetDiscreteCoedge(0u);
    const msh_DiscreteCoedge* b = read->GetDiscreteCoedge(1u);
    EXPECT_EQ(a->GCoedge(), nullptr);
    EXPECT_EQ(a->GCId(), c->GetGCIndex());
    EXPECT_EQ(Nodes(*a), U({1, 2, 3}));
    EXPECT_EQ(Codes(*a), C({1, 4}));
    EXPECT_TRUE(a->IsBoundary());
    EXPECT_FALSE(a->ElemGeomSense());
    // No point was set by hand before the write, yet one is present after reading, so rewiring can
    // also search by point.
    EXPECT_TRUE(a->IsPointSet());
    EXPECT_EQ(b->EdgeCodes(), nullptr);
    EXPECT_FALSE(b->IsBoundary());
    EXPECT_EQ(Elements(*b), U({20, 21}));
    // After reading, mesher coedges count as ordered and manual ones are undecided.
    read->InitIsOrdered();
    // The first coedge was marked manual before it was saved, so this also shows that the flag
    // survives the round trip.
    EXPECT_FALSE(a->OrderKnown());
    EXPECT_TRUE(b->OrderKnown());
    EXPECT_TRUE(b->OrderedFlag());
}

TEST_F(MshDiscreteCoedgeStore, EdgeCodesOfAnotherLengthFailTheRead) {
    const gml_CoedgeGI* c = vtp_fixtures::CoedgeFromTo(*m_Block, P(0, 0, 0), P(10, 0, 0));
    ASSERT_NE(c, nullptr);
    msh_DiscreteCoedgeArray array;
    array.Append(Boundary(c, {1, 2, 3}, {10, 11}, {1, 4}).release());
    cls_WriteSession write;
    array.DBWrite(write.RootVisitor("dcel"));
    const cls_Ref root = write.Roots().at(0).ref;
    std::vector<cls_Record> records;
    // Copies the records out of the write session so that one of them can be altered later without
    // touching the session.
    for (const cls_Record* r : write.Records()) records.push_back(*r);
    // Builds a new source and session from the current records on each call, so the later call
    // sees the altered list instead of objects from the first read.
    const auto read = [&] {
        auto source = std::make_shared<cls_MemoryRecordSource>();
        for (const cls_Record& r : records) source->Put(std::make_shared<cls_Record>(r));
        auto session = std::make_shared<cls_ReadSession>(source);
        std::unique_ptr<msh_DiscreteCoedgeArray> back(static_cast<msh_DiscreteCoedgeArray*>(
            session->CreateObject(root, msh_DiscreteCoedgeArray::TypeId(), 0, "dcel")));
        return back && back->NumDEntities() == 1u && Codes(*back->GetDiscreteCoedge(0u)) == C({1, 4});
    };
    // Proves that the unaltered records can be read, so the exception at the end must stem from
    // the longer list.
    EXPECT_TRUE(read());
    // A coedge without codes writes an empty list.
    {
        msh_DiscreteCoedgeArray plain;
        plain.Append(Domain(c, {1, 2}, {10}).release());
        cls_WriteSession session;
        plain.DBWrite(session.RootVisitor("plain"));
        // The check on the list sits inside a search, which would pass silently if no record
        // matched; this flag makes that a failure.
        bool seen = false;
        for (const cls_Record* r : session.Records()) {
            if (r->typeId != msh_DiscreteCoedge::TypeId()) continue;
            const cls_Value* codes = r->Find("edgeCodes");
            ASSERT_NE(codes, nullptr);
            // The attribute holds a reference, not the codes themselves; the list is a record of
            // its own whose uid equals the reference's oid.
            for (const cls_Record* list : session.Records())
                if (list->uid == codes->GetRef().oid) {
                    seen = true;
                    EXPECT_TRUE(list->Find(cls_ItemsField)->Items().empty());
                }
        }
        EXPECT_TRUE(seen);
    }
    // Lengthens the stored code list so that it no longer matches the coedge's two elements; the
    // read must then throw instead of returning a coedge whose codes are out of step.
    ASSERT_TRUE(msh_test::GrowStoredList(records, msh_DiscreteCoedge::TypeId(), "edgeCodes"));
    EXPECT_THROW(read(), dbm_DatabaseException);
}

}  // namespace

}  // namespace CAE_TEST_FILE
