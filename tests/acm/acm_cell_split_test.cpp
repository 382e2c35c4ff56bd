// The split of a cell by a patch over a loop of edges: loops on faces, free wire edges imprinted
// first, an existing patch, the best-fit surface, loops round a cylinder, the loop sense and the
// failures that undo everything.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "aci/impl/aci_BackPointer.h"
#include "aci/impl/aci_CallFrame.h"
#include "aci/impl/aci_InterfaceState.h"
#include "aci/impl/aci_SplitCells.h"
#include "acm/impl/acm_Solid.h"
#include "acm/impl/acm_caxMeshGeom.h"
#include "acm_shell_test_util.h"
#include "acm_test_util.h"
#include "fixtures/body_measures.h"
#include "fixtures/kernel_fixtures.h"
#include "kernel/cells/cellular_topology.h"
#include "kernel/cells/ct_api.h"
#include "kernel/entity_list.h"
#include "kernel/geom/geom_surface.h"
#include "kernel/geometry.h"
#include "kernel/kernel_api.h"
#include "kernel/ops_bool/bool_api.h"
#include "kernel/topology.h"

namespace CAE_TEST_FILE {

namespace {

using acm_shell_test::DebugCapture;

// The tests call the acm_Solid steps directly to see their own results and messages, and the flat
// wrapper to see the status, the handle and the undoing. The error text is emptied before each
// test because it would otherwise survive from the one before.
class CellSplit : public ::testing::Test {
protected:
    static void SetUpTestSuite() { acm_test::Start(); }
    void SetUp() override { aci_StoreErrorMessage(""); }
};

// Points count as equal within 1e-6, because coordinates computed by the kernel need not match
// exactly.
bool At(const SPAposition& a, const SPAposition& b) { return (a - b).len() < 1e-6; }

BODY* Block(double x0, double x1, double y0 = 0, double y1 = 10) {
    BODY* b = nullptr;
    if (!api_make_cuboid(x1 - x0, y1 - y0, 10, b).ok()) return nullptr;
    // The cuboid is created around the origin and then moved to its place. Block(4, 10, 0, 5)
    // makes a 6 x 5 x 10 box and moves its centre to (7, 2.5, 5); z runs from 0 to 10 for each
    // block.
    api_apply_transf(b, translate_transf(SPAvector((x0 + x1) / 2, (y0 + y1) / 2, 5)));
    // Works the move into the geometry, so that edge positions read later are the final
    // coordinates and can be compared with those of other bodies.
    api_change_body_trans(b, nullptr);
    return b;
}

// Imprints the plane x = 4 (a large square sheet) on the body.
void ImprintPlaneX4(BODY* body) {
    // The sheet reaches well beyond the blocks in y and z, so its imprint runs right round the
    // body and closes. On the full block it leaves a ring of four edges at x = 4.
    FACE* sheet = acm_test::PolygonFace({{4, -20, -20}, {4, 20, -20}, {4, 20, 30}, {4, -20, 30}});
    // A fatal check in a helper leaves the helper alone. The calling test goes on and notices the
    // missing edges by its own checks.
    ASSERT_NE(sheet, nullptr);
    BODY* tool = sheet->shell()->lump()->body();
    ASSERT_TRUE(api_imprint(tool, body).ok());
    api_del_entity(tool);
}

std::vector<CELL3D*> Cells(BODY* body) { return kernel_fixtures::cells3d_of(body); }

std::vector<double> SortedVolumes(BODY* body) { return kernel_fixtures::sorted_cell_volumes(body); }

// The coedges of the body's edges that satisfy the test, chained into a loop (each edge's first
// coedge).
template <class Pred>
std::vector<COEDGE*> LoopOf(BODY* body, Pred keep) {
    ENTITY_LIST edges;
    api_get_edges(body, edges);
    std::vector<EDGE*> pool;
    for (ENTITY* e : edges)
        if (keep(static_cast<EDGE*>(e))) pool.push_back(static_cast<EDGE*>(e));
    std::vector<COEDGE*> loop;
    if (pool.empty()) return loop;
    EDGE* cur = pool.front();
    pool.erase(pool.begin());
    loop.push_back(cur->coedge());
    // The open end of the chain. Each step looks for an edge that touches it with either end,
    // because the edges' own directions do not follow the loop.
    SPAposition end = cur->end_pos();
    while (!pool.empty()) {
        auto it = std::find_if(pool.begin(), pool.end(),
                               [&](EDGE* e) { return At(e->start_pos(), end) || At(e->end_pos(), end); });
        // A gap gives an empty result, so the size check in the caller fails. Whether the last
        // edge meets the first is not tested here.
        if (it == pool.end()) return {};
        // Moves on to the end that did not match. If the chain ends at (4, 0, 0) and the next edge
        // runs from (4, 10, 0) to (4, 0, 0), the new end is (4, 10, 0).
        end = At((*it)->start_pos(), end) ? (*it)->end_pos() : (*it)->start_pos();
        loop.push_back((*it)->coedge());
        pool.erase(it);
    }
    return loop;
}

// A free wire edge from p to q (its first coedge).
COEDGE* FreeEdge(const SPAposition& p, const SPAposition& q) {
    EDGE* e = nullptr;
    EXPECT_TRUE(api_mk_ed_line(p, q, e).ok());
    BODY* w = nullptr;
    EXPECT_TRUE(api_make_ewire(1, &e, w).ok());
    // The edge stays in its own wire body. The caller deletes that body, and must get hold of it
    // before a split replaces the coedge in the loop.
    return e->coedge();
}

// The 10 x 10 x 10 block with one cell.
BODY* CelledBlock(bool ring) {
    BODY* b = Block(0, 10);
    if (!b) return nullptr;
    // The imprint comes before the cells are attached, so they are built on the divided faces. The
    // ring divides faces but not the volume, so there is still one cell.
    if (ring) ImprintPlaneX4(b);
    if (!api_ct_attach(b).ok()) return nullptr;
    return b;
}

cax_ENTITY_LIST ListOf(std::vector<COEDGE*>& loop) {
    // The list uses the vector's own storage, so a coedge written to the list shows up in the
    // vector. The vector must not grow while the list is in use.
    return cax_ENTITY_LIST{reinterpret_cast<ENTITY**>(loop.data()), static_cast<int>(loop.size())};
}

int FaceCount(BODY* b) { return static_cast<int>(kernel_fixtures::faces_of(b).size()); }

FACE* InternalFace(BODY* body) {
    // A face inside the material is double-sided with material on both sides. The outer faces of
    // the block fail this test, so the patch is what remains.
    for (FACE* f : kernel_fixtures::faces_of(body))
        if (f->sides() == DOUBLE_SIDED && f->cont() == BOTH_INSIDE) return f;
    return nullptr;
}

TEST_F(CellSplit, RingOnTheSideFacesSplitsTheBlockIntoFourHundredAndSixHundred) {
    BODY* b = CelledBlock(true);
    ASSERT_NE(b, nullptr);
    ASSERT_EQ(Cells(b).size(), 1u);
    std::vector<COEDGE*> loop = LoopOf(b, [](EDGE* e) { return std::fabs(e->mid_pos().x() - 4) < 1e-9; });
    ASSERT_EQ(loop.size(), 4u);
    // The split overwrites the entries of loop, so the original coedges are kept for the
    // comparison at the end.
    const std::vector<COEDGE*> before = loop;
    CELL3D* old = Cells(b)[0];
    ASSERT_TRUE(acm_Solid::SplitCellCoverEdges(old, 4, loop.data(), nullptr, true)) << aci_GetErrorText();
    const std::vector<CELL3D*> now = Cells(b);
    // The old cell's address is compared with the live cells and not dereferenced, since the split
    // has replaced the cell.
    EXPECT_EQ(std::find(now.begin(), now.end(), old), now.end()) << "the cell was replaced by two new ones";
    const std::vector<double> v = SortedVolumes(b);
    ASSERT_EQ(v.size(), 2u);
    // The plane x = 4 cuts the block into 4 x 10 x 10 = 400 and 6 x 10 x 10 = 600. The volumes are
    // sorted, so the smaller comes first.
    EXPECT_NEAR(v[0], 400.0, 1e-6);
    EXPECT_NEAR(v[1], 600.0, 1e-6);
    FACE* patch = InternalFace(b);
    ASSERT_NE(patch, nullptr) << "the patch is the face the two cells share";
    EXPECT_NEAR(acm_shell_test::Area(patch), 100.0, 1e-6);
    EXPECT_EQ(patch->geometry()->equation().type(), plane_type);
    // Each loop coedge was replaced by a coedge of a free wire copy of its edge.
    for (int i = 0; i < 4; ++i) {
        EXPECT_NE(loop[i], before[i]);
        EXPECT_TRUE(At(loop[i]->edge()->mid_pos(), before[i]->edge()->mid_pos()));
    }
    EXPECT_TRUE(kernel_fixtures::checks_clean(b));
    api_del_entity(b);
}

TEST_F(CellSplit, FreeWireEdgeIsImprintedAndReplacedByTheNewFaceCoedge) {
    BODY* b = CelledBlock(false);
    ASSERT_NE(b, nullptr);
    const int faces = FaceCount(b);
    COEDGE* wire = FreeEdge(SPAposition(4, 0, 10), SPAposition(4, 10, 10));
    COEDGE* loop[1] = {wire};
    ASSERT_TRUE(acm_Solid::SplitFacesAlongWires(Cells(b)[0], 1, loop, nullptr)) << aci_GetErrorText();
    EXPECT_NE(loop[0], wire);
    // The coedge of a free wire belongs to no loop, so a loop here shows that the entry now names
    // a coedge on a face of the block.
    ASSERT_NE(loop[0]->loop(), nullptr) << "a face coedge";
    const SPAposition s = loop[0]->start_pos(), e = loop[0]->end_pos();
    // The new coedge may run either way along the line, so both orders of the end points are
    // accepted.
    EXPECT_TRUE((At(s, SPAposition(4, 0, 10)) && At(e, SPAposition(4, 10, 10))) ||
                (At(e, SPAposition(4, 0, 10)) && At(s, SPAposition(4, 10, 10))));
    EXPECT_EQ(FaceCount(b), faces + 1) << "only the top face was split";
    // The imprint leaves the free wire in place. It still belongs to the test and is deleted apart
    // from the block.
    api_del_entity(wire->wire()->body());
    api_del_entity(b);
}

TEST_F(CellSplit, FreeWireEdgeOffTheCellFailsAndChangesNothing) {
    BODY* b = CelledBlock(false);
    ASSERT_NE(b, nullptr);
    const int faces = FaceCount(b);
    // The line runs at z = 20, ten above the top of the block, so it lies on none of its faces.
    COEDGE* wire = FreeEdge(SPAposition(4, 0, 20), SPAposition(4, 10, 20));
    std::vector<COEDGE*> loop = {wire};
    cax_ENTITY_LIST coedges = ListOf(loop);
    cax_CELL cell = Cax(Cells(b)[0]);
    EXPECT_FALSE(acm_Solid::SplitFacesAlongWires(Cells(b)[0], 1, loop.data(), nullptr));
    EXPECT_STREQ(aci_GetErrorText(), "failed to find a face to split");
    // Through the flat interface the split reports its own failure on top.
    cax_ENTITY_LIST empty{nullptr, 0};
    // The same failure gives another text than the direct call, because the caller's message
    // replaces the one stored by the imprint step.
    EXPECT_EQ(cax_Solid_SplitCellCoverEdges(&cell, &coedges, &empty, 0), 1);
    EXPECT_STREQ(aci_GetErrorText(), "splitting failed");
    EXPECT_EQ(FaceCount(b), faces);
    EXPECT_EQ(Cells(b).size(), 1u);
    EXPECT_EQ(loop[0], wire);
    api_del_entity(wire->wire()->body());
    api_del_entity(b);
}

// The hexagon where the plane x + y + z = 15 meets the block's six faces, drawn as free wire
// edges: six coedges through the imprint step (its tables hold the whole loop), and the united
// wire is cleaned before its check.
TEST_F(CellSplit, SixFreeWireEdgesAreImprintedAndSplitTheBlockInHalves) {
    BODY* b = CelledBlock(false);
    ASSERT_NE(b, nullptr);
    // The coordinates of each point add up to 15. Neighbouring points share a face of the block:
    // the first two lie on x = 10, the next pair on y = 0, and the last point and the first on z =
    // 0. Each edge can thus be imprinted on one face.
    const SPAposition h[6] = {{10, 5, 0}, {10, 0, 5}, {5, 0, 10}, {0, 5, 10}, {0, 10, 5}, {5, 10, 0}};
    std::vector<COEDGE*> loop;
    std::vector<BODY*> wires;
    for (int i = 0; i < 6; ++i) {
        loop.push_back(FreeEdge(h[i], h[(i + 1) % 6]));
        // The wire bodies are noted now, because after the split the entries of loop may name
        // other coedges and no longer lead to these wires.
        wires.push_back(loop.back()->wire()->body());
    }
    cax_ENTITY_LIST coedges = ListOf(loop);
    cax_CELL cell = Cax(Cells(b)[0]);
    ASSERT_EQ(cax_Solid_SplitCellCoverEdges(&cell, &coedges, nullptr, 0), 0) << aci_GetErrorText();
    const std::vector<double> v = SortedVolumes(b);
    ASSERT_EQ(v.size(), 2u);
    const std::vector<CELL3D*> now = Cells(b);
    // The split replaces the cell, so the handle must have been rewritten. A handle left as it was
    // would name a cell that is gone.
    EXPECT_NE(std::find(now.begin(), now.end(), cell.cell), now.end()) << "the handle names a live cell";
    // The plane passes through the centre (5, 5, 5) of the block and so cuts its volume of 1000
    // into equal halves.
    EXPECT_NEAR(v[0], 500.0, 1e-5);
    EXPECT_NEAR(v[1], 500.0, 1e-5);
    for (BODY* w : wires) api_del_entity(w);
    api_del_entity(b);
}

TEST_F(CellSplit, LoopBoundingAnExistingFaceFails) {
    BODY* b = CelledBlock(false);
    ASSERT_NE(b, nullptr);
    const int faces = FaceCount(b);
    // These four edges already bound the top face, so a patch over them would lie on a face that
    // exists.
    std::vector<COEDGE*> loop = LoopOf(b, [](EDGE* e) { return std::fabs(e->mid_pos().z() - 10) < 1e-9; });
    ASSERT_EQ(loop.size(), 4u);
    const std::vector<COEDGE*> before = loop;
    cax_ENTITY_LIST coedges = ListOf(loop);
    cax_CELL cell = Cax(Cells(b)[0]);
    // The last argument is 1 in this file for loops made of the body's own edges and 0 for loops
    // of free wire edges.
    EXPECT_EQ(cax_Solid_SplitCellCoverEdges(&cell, &coedges, nullptr, 1), 1);
    EXPECT_NE(std::string(aci_GetErrorText()).find("the N-sided patch already exists"), std::string::npos) << aci_GetErrorText();
    EXPECT_EQ(FaceCount(b), faces);
    EXPECT_EQ(Cells(b).size(), 1u);
    EXPECT_EQ(loop, before);
    api_del_entity(b);
}

// A stepped body: [0, 4] x [0, 10] joined with [4, 10] x [0, 5]. The rectangle x = 4, y in [0, 5]
// touches the step face (x = 4, y in [5, 10]) along its edge at y = 5: the patch takes its plane.
TEST_F(CellSplit, LoopInThePlaneOfANeighbouringFaceTakesThatPlane) {
    BODY* b = Block(0, 4);
    BODY* right = Block(4, 10, 0, 5);
    ASSERT_TRUE(b && right);
    // The first body is the tool and is used up by the union. The result stays in b, so right is
    // not deleted separately.
    ASSERT_TRUE(api_unite(right, b).ok());
    ImprintPlaneX4(b);
    ASSERT_TRUE(api_ct_attach(b).ok());
    std::vector<COEDGE*> loop = LoopOf(b, [](EDGE* e) {
        const SPAposition m = e->mid_pos();
        // The bound keeps the edge at y = 5 and drops the edges at x = 4 further up, which belong
        // to the step face. What remains is the rectangle's four sides.
        return std::fabs(m.x() - 4) < 1e-9 && m.y() < 5 + 1e-9;
    });
    ASSERT_EQ(loop.size(), 4u);
    FACE* fit = nullptr;
    bool exists = true;
    std::string text;
    {
        DebugCapture capture(2);
        // The search runs inside a modify bracket because it is called directly here, without the
        // flat wrapper around it.
        aci_InModifyBracket([&](outcome&) { acm_Solid::FindPatchSurface(4, loop.data(), &fit, &exists); });
        text = capture.Text();
    }
    EXPECT_FALSE(exists);
    ASSERT_NE(fit, nullptr);
    EXPECT_EQ(fit->geometry()->equation().type(), plane_type);
    // The plane's normal may point along either x direction, so the sign is dropped.
    EXPECT_NEAR(std::fabs(static_cast<const plane&>(fit->geometry()->equation()).normal().x()), 1.0, 1e-9);
    EXPECT_NE(text.find("Best fit surface has been found for N-sided patch.\n"), std::string::npos) << text;

    cax_ENTITY_LIST coedges = ListOf(loop);
    cax_CELL cell = Cax(Cells(b)[0]);
    ASSERT_EQ(cax_Solid_SplitCellCoverEdges(&cell, &coedges, nullptr, 1), 0) << aci_GetErrorText();
    const std::vector<double> v = SortedVolumes(b);
    ASSERT_EQ(v.size(), 2u);
    // The new cells are 6 x 5 x 10 = 300 and 4 x 10 x 10 = 400.
    EXPECT_NEAR(v[0], 300.0, 1e-6);
    EXPECT_NEAR(v[1], 400.0, 1e-6);
    api_del_entity(b);
}

// A cylinder with a hole: the outer top circle lies on the cylinder face (met first) and on the
// annular top face. The circle wraps the cylinder's periodic direction, so the plane is taken.
TEST_F(CellSplit, LoopRoundACylinderDoesNotTakeTheCylinder) {
    BODY* b = kernel_fixtures::make_cylinder(5, 10);
    BODY* hole = kernel_fixtures::make_cylinder(2, 10);
    ASSERT_TRUE(b && hole);
    // The hole is the tool and is used up. What stays in b has an outer wall of radius 5, an inner
    // wall of radius 2 and ring-shaped ends.
    ASSERT_TRUE(api_subtract(hole, b).ok());
    COEDGE* onSide = nullptr;
    for (FACE* f : kernel_fixtures::faces_of(b)) {
        if (f->geometry()->equation().type() != cone_type) continue;
        for (LOOP* l = f->loop(); l; l = l->next()) {
            COEDGE* c = l->start();
            do {
                const SPAposition m = c->edge()->mid_pos();
                // Both walls have the cone type, so the radius tells them apart: at z = 10 the
                // circle of radius 5 passes the bound of 4 and the one of radius 2 does not.
                if (std::fabs(m.z() - 10) < 1e-9 && std::hypot(m.x(), m.y()) > 4) onSide = c;
                c = c->next();
            } while (c && c != l->start());
        }
    }
    ASSERT_NE(onSide, nullptr);
    // A full circle is one closed edge, so this single coedge is already a complete loop.
    COEDGE* loop[1] = {onSide};
    FACE* fit = nullptr;
    bool exists = true;
    aci_InModifyBracket([&](outcome&) { acm_Solid::FindPatchSurface(1, loop, &fit, &exists); });
    EXPECT_FALSE(exists);
    ASSERT_NE(fit, nullptr);
    EXPECT_EQ(fit->geometry()->equation().type(), plane_type);
    api_del_entity(b);
}

TEST_F(CellSplit, LoopSense) {
    BODY* b = CelledBlock(false);
    ASSERT_NE(b, nullptr);
    std::vector<COEDGE*> top = LoopOf(b, [](EDGE* e) { return std::fabs(e->mid_pos().z() - 10) < 1e-9; });
    ASSERT_EQ(top.size(), 4u);
    const plane up(SPAposition(0, 0, 10), SPAunit_vector(0, 0, 1));
    // The same plane as above with its normal turned round, so just the sense relative to the loop
    // changes between the two calls.
    const plane down(SPAposition(0, 0, 10), SPAunit_vector(0, 0, -1));
    bool sameUp = false, sameDown = false;
    std::string text;
    {
        DebugCapture capture(2);
        EXPECT_TRUE(acm_Solid::CheckLoopSense(4, top.data(), up, &sameUp));
        EXPECT_TRUE(acm_Solid::CheckLoopSense(4, top.data(), down, &sameDown));
        text = capture.Text();
    }
    // Which normal agrees depends on the edge the loop starts with. The test therefore asks that
    // the answers differ and not which one is true.
    EXPECT_NE(sameUp, sameDown) << "one of the two normals is against the loop";
    EXPECT_NE(text.find("edge loop sense is opposite to surface sense\n"), std::string::npos) << text;

    // First and last edges not meeting.
    std::vector<COEDGE*> open = {top[0], top[1], top[2]};
    std::swap(open[1], open[2]);
    // The first and third edges are opposite sides of the top square and share no end point, so
    // they cannot form a closed loop.
    std::vector<COEDGE*> apart = {top[0], top[2]};
    {
        DebugCapture capture(2);
        bool same = true;
        EXPECT_FALSE(acm_Solid::CheckLoopSense(2, apart.data(), up, &same));
        EXPECT_NE(capture.Text().find("\nERROR: coedges of wire body do not form a closed loop.\n"),
                  std::string::npos);
    }
    api_del_entity(b);
}

TEST_F(CellSplit, DebugLevelTwoChecksTheBodyFirstAndSavesTheWireAndTheImprintBodies) {
    BODY* b = CelledBlock(false);
    ASSERT_NE(b, nullptr);
    {
        // Without back pointers the body fails its integrity check: no message, nothing changed.
        std::vector<COEDGE*> top = LoopOf(b, [](EDGE* e) { return std::fabs(e->mid_pos().z() - 10) < 1e-9; });
        DebugCapture capture(2);
        // At debug level 2 the body is checked before the split begins. The failure is signalled
        // by the return value alone.
        EXPECT_FALSE(acm_Solid::SplitCellCoverEdges(Cells(b)[0], 4, top.data(), nullptr, true));
        EXPECT_STREQ(aci_GetErrorText(), "");
    }
    std::vector<std::unique_ptr<int>> objects;
    acm_test::TagWithBackPointers(b, objects);
    // Files left by an earlier run would make the check below pass without this run having written
    // them, so they are removed first.
    for (const char* f : {"wire_to_cover.sat", "before_face_split.sat", "shell_tool.sat"}) std::remove(f);
    const SPAposition r[4] = {{4, 0, 0}, {4, 0, 10}, {4, 10, 10}, {4, 10, 0}};
    std::vector<COEDGE*> loop;
    std::vector<BODY*> wires;
    for (int i = 0; i < 4; ++i) {
        loop.push_back(FreeEdge(r[i], r[(i + 1) % 4]));
        wires.push_back(loop.back()->wire()->body());
    }
    cax_ENTITY_LIST coedges = ListOf(loop);
    cax_CELL cell = Cax(Cells(b)[0]);
    {
        DebugCapture capture(2);
        ASSERT_EQ(cax_Solid_SplitCellCoverEdges(&cell, &coedges, nullptr, 0), 0) << aci_GetErrorText();
    }
    for (const char* f : {"wire_to_cover.sat", "before_face_split.sat", "shell_tool.sat"}) {
        FILE* fp = std::fopen(f, "r");
        EXPECT_NE(fp, nullptr) << f;
        if (fp) std::fclose(fp);
        // Cleans up the working directory, so the three files are not left behind for later runs.
        std::remove(f);
    }
    const std::vector<double> v = SortedVolumes(b);
    ASSERT_EQ(v.size(), 2u);
    EXPECT_NEAR(v[0], 400.0, 1e-6);
    // The free wires are still the test's own after a successful split and must be deleted besides
    // the block.
    for (BODY* w : wires) api_del_entity(w);
    api_del_entity(b);
}

}  // namespace

namespace {

// Three free wire edges that do not close: they are imprinted, then the cover fails and every
// change, the imprints included, is undone.
TEST_F(CellSplit, FailedCoverUndoesTheImprints) {
    BODY* b = CelledBlock(false);
    ASSERT_NE(b, nullptr);
    const int faces = FaceCount(b);
    // The three edges form a U in the plane x = 4. The side from (4, 10, 0) back to (4, 0, 0) is
    // left out, so each edge can be imprinted but the wire has no inside to cover.
    const SPAposition u[4] = {{4, 0, 0}, {4, 0, 10}, {4, 10, 10}, {4, 10, 0}};
    std::vector<COEDGE*> loop;
    std::vector<BODY*> wires;
    for (int i = 0; i < 3; ++i) {
        loop.push_back(FreeEdge(u[i], u[i + 1]));
        wires.push_back(loop.back()->wire()->body());
    }
    const std::vector<COEDGE*> before = loop;
    cax_ENTITY_LIST coedges = ListOf(loop);
    cax_CELL cell = Cax(Cells(b)[0]);
    EXPECT_EQ(cax_Solid_SplitCellCoverEdges(&cell, &coedges, nullptr, 0), 1);
    EXPECT_STREQ(aci_GetErrorText(), "splitting failed");
    EXPECT_EQ(FaceCount(b), faces) << "the imprints are undone";
    EXPECT_EQ(Cells(b).size(), 1u);
    // The block's cell is the one the handle named before the call, so undoing brought back the
    // same cell and not an equal new one.
    EXPECT_EQ(Cax(Cells(b)[0]).cell, cell.cell);
    for (std::size_t i = 0; i < wires.size(); ++i) {
        // The entries of loop are restored as well, although the imprint step had replaced them
        // before the cover failed.
        EXPECT_EQ(loop[i], before[i]);
        ASSERT_NE(before[i]->wire(), nullptr) << "the free wires are as they were";
        EXPECT_EQ(before[i]->wire()->body(), wires[i]);
    }
    for (BODY* w : wires) api_del_entity(w);
    api_del_entity(b);
}

}  // namespace

}  // namespace CAE_TEST_FILE
