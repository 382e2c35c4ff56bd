// Flat interface of 3-D cells on the block [0,10]^3 partitioned at x = 4.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <vector>

#include "aci/impl/aci_Coedge.h"
#include "aci/impl/aci_Handles.h"
#include "aci/impl/aci_InterfaceState.h"
#include "aci/impl/aci_SplitCellFlag.h"
#include "aci/impl/aci_caxCell.h"
#include "aci/impl/aci_caxCoedge.h"
#include "fixtures/kernel_fixtures.h"
#include "kernel/cells/ct_api.h"
#include "kernel/entity_list.h"
#include "kernel/kernel_api.h"
#include "kernel/ops_bool/bool_api.h"
#include "kernel/topology.h"

namespace CAE_TEST_FILE {

namespace {

// make_cuboid centres its block on the origin, so moving it by the middle of the x range and by 5
// in y and z gives a block that spans x0 to x1 and 0 to 10 in the other two directions. Box(0, 4)
// is 4 wide and moves to the centre (2, 5, 5). The function returns a value, so it can check with
// EXPECT only; a failed move is reported but the body is still returned.
BODY* Box(double x0, double x1) {
    BODY* b = kernel_fixtures::make_cuboid(x1 - x0, 10, 10);
    EXPECT_TRUE(api_apply_transf(b, translate_transf(SPAvector((x0 + x1) / 2, 5, 5))).ok());
    return b;
}

// Every test gets a freshly built body. The cell and face pointers below belong to that body and
// end with it in TearDown, so no test may keep one of them.
class CellInterface : public ::testing::Test {
protected:
    static void SetUpTestSuite() { kernel_fixtures::start_modeller(); }

    void SetUp() override {
        body = Box(0, 4);
        BODY* tool = Box(4, 10);
        // The second argument receives the result, so body goes on as the whole block.
        // NONREG_UNION keeps the common face at x = 4; a regularised union would merge the two
        // blocks into a single cell and the count of two below would fail.
        ASSERT_TRUE(api_boolean(tool, body, NONREG_UNION).ok());
        // Cells have to be attached before they can be listed, and after the union, since it is
        // the united body that is divided into two.
        ASSERT_TRUE(api_ct_attach(body).ok());
        ENTITY_LIST in, cells;
        in.add(body);
        ASSERT_TRUE(api_ct_get_all_cells(in, cells).ok());
        for (ENTITY* e : cells)
            if (is_CELL3D(e)) all.push_back(static_cast<CELL3D*>(e));
        ASSERT_EQ(all.size(), 2u);
        // left: the cell holding x < 4.
        point_containment cont = point_unknown;
        // The order in which the kernel lists the cells is not relied on. The point (2, 5, 5) lies
        // well inside x < 4, so if the first cell does not contain it, the second one must be the
        // left cell.
        ASSERT_TRUE(api_ct_point_in_cell(SPAposition(2, 5, 5), all[0], cont).ok());
        left = cont == point_inside ? all[0] : all[1];
        right = left == all[0] ? all[1] : all[0];
        ENTITY_LIST faces;
        api_get_faces(body, faces);
        for (ENTITY* e : faces) {
            FACE* f = static_cast<FACE*>(e);
            // Only the partition face is double sided with material on both sides; the outer faces
            // of the block have material on one side. The loop runs on after a match, which does
            // no harm with one such face.
            if (f->sides() == DOUBLE_SIDED && f->cont() == BOTH_INSIDE) internal = f;
        }
        ASSERT_NE(internal, nullptr);
    }
    void TearDown() override { api_del_entity(body); }

    BODY* body = nullptr;
    std::vector<CELL3D*> all;
    CELL3D* left = nullptr;
    CELL3D* right = nullptr;
    FACE* internal = nullptr;
};

// Copies the pointers out of the flat list, so that the result can be compared with kernel lists
// and stays usable after the flat list is cleared.
std::vector<ENTITY*> Items(const cax_ENTITY_LIST& l) { return std::vector<ENTITY*>(l.items, l.items + l.count); }

TEST_F(CellInterface, FacesShellsAndTheWalk) {
    for (CELL3D* cell : all) {
        cax_CELL h = Cax(cell);
        int n = 0;
        EXPECT_EQ(cax_Cell_CountShells(&h, &n), 0);
        EXPECT_EQ(n, 1);
        EXPECT_EQ(cax_Cell_CountFacesInShell(&h, 1, &n), 0);
        // Five outer faces and the partition face, which both cells count as theirs.
        EXPECT_EQ(n, 6);
        cax_Cell_CountFacesInShell(&h, 0, &n);  // 1 or less: the first shell
        EXPECT_EQ(n, 6);
        // A shell number past the last one is answered with a count of zero.
        cax_Cell_CountFacesInShell(&h, 2, &n);
        EXPECT_EQ(n, 0);
        cax_FACE first0{}, first1{};
        cax_Cell_GetFirstFaceInShell(&h, 0, &first0);
        cax_Cell_GetFirstFaceInShell(&h, 1, &first1);
        EXPECT_NE(first0.face, nullptr);
        EXPECT_EQ(first0.face, first1.face);
        // The handle starts with a pointer that is not null, so the check below passes only if the
        // call really writes null for a shell that does not exist.
        cax_FACE none{reinterpret_cast<FACE*>(1)};
        cax_Cell_GetFirstFaceInShell(&h, 2, &none);
        EXPECT_EQ(none.face, nullptr);

        cax_ENTITY_LIST faces{};
        EXPECT_EQ(cax_Cell_GetFaces(&h, &faces), 0);
        ASSERT_EQ(faces.count, 6);
        ENTITY_LIST kernelFaces;
        ct_cell_faces(cell, kernelFaces);
        std::vector<ENTITY*> expected;
        for (ENTITY* e : kernelFaces) expected.push_back(e);
        // Comparing the vectors also fixes the order: the flat list must give the faces in the
        // same sequence as ct_cell_faces.
        EXPECT_EQ(Items(faces), expected);
        EXPECT_NE(cax_IsInList(CaxEntity(internal), &faces), -1);

        // First face, then next ... to the end: every face once, in the order of the body shell.
        std::vector<ENTITY*> walked;
        cax_FACE f{};
        cax_Cell_GetFirstFaceInShell(&h, 1, &f);
        // The limit of 10 ends the loop if the walk should ever run in a circle. Six faces are
        // expected, so a correct walk stops on the null handle long before that.
        while (f.face && walked.size() < 10) {
            walked.push_back(f.face);
            cax_FACE next{};
            cax_Cell_GetNextFaceInCell(&h, &f, &next);
            f = next;
        }
        std::vector<ENTITY*> inShell;
        // The expected order comes from the face chain of the body shell, reduced to the faces of
        // this cell. The chain holds faces of both cells, so the walk has to skip those of the
        // other one.
        for (FACE* g = internal->shell()->first_face(); g; g = g->next_face())
            if (std::find(expected.begin(), expected.end(), g) != expected.end()) inShell.push_back(g);
        EXPECT_EQ(walked, inShell);
        cax_ClearEntityList(&faces);

        cax_ENTITY_LIST coedges{}, unique{}, vertices{};
        cax_Cell_GetCoedges(&h, &coedges);
        cax_Cell_GetCoedgesUnique(&h, &unique);
        cax_Cell_GetVertices(&h, &vertices);
        // Six faces with four coedges each give 24. Each of the 12 edges is used by two of them,
        // so the unique list keeps one coedge for each edge.
        EXPECT_EQ(coedges.count, 24);
        EXPECT_EQ(unique.count, 12);
        EXPECT_EQ(vertices.count, 8);
        // Twelve coedges could still repeat an edge; the set shows that they stand for twelve
        // different ones.
        std::set<EDGE*> edges;
        for (ENTITY* e : Items(unique)) edges.insert(static_cast<COEDGE*>(e)->edge());
        EXPECT_EQ(edges.size(), 12u);
        cax_ClearEntityList(&coedges);
        cax_ClearEntityList(&unique);
        cax_ClearEntityList(&vertices);
    }

    // The cells on either side of the internal face; an outer face has one side only.
    cax_FACE fi = Cax(internal);
    cax_CELL front{}, back{};
    cax_Cell_GetCellInFront(&fi, &front);
    cax_Cell_GetCellInBack(&fi, &back);
    // Which cell lies in front depends on the direction of the face normal, so the pair is
    // compared as a set and only the front one is then checked against the kernel.
    EXPECT_EQ(std::set<CELL3D*>({front.cell, back.cell}), std::set<CELL3D*>({left, right}));
    EXPECT_EQ(front.cell, front_cell(internal));
    // Takes the first face of the shell, or the one after it when the first happens to be the
    // partition face.
    FACE* outer = internal == body->lump()->shell()->face() ? internal->next_face() : body->lump()->shell()->face();
    cax_FACE fo = Cax(outer);
    cax_Cell_GetCellInFront(&fo, &front);
    cax_Cell_GetCellInBack(&fo, &back);
    // The normal of an outer face points away from the material, so its cell is at the back. The
    // front handle still held a cell from the calls above, so null here also shows that the output
    // is overwritten.
    EXPECT_EQ(front.cell, nullptr);
    EXPECT_NE(back.cell, nullptr);
}

TEST_F(CellInterface, ContainmentBoxAndMass) {
    cax_CELL h = Cax(left);
    struct Case {
        cax_Point p;
        int code;
    } cases[] = {{{2, 5, 5}, 0}, {{4, 5, 5}, 2}, {{8, 5, 5}, 1}, {{0, 0, 0}, 2}};
    for (const Case& c : cases) {
        cax_Point p = c.p;
        int code = -1;
        EXPECT_EQ(cax_Cell_EvalPoint(&h, &p, &code), 0);
        EXPECT_EQ(code, c.code) << p.x;
    }
    cax_CELL hr = Cax(right);
    cax_Point p{8, 5, 5};
    int code = -1;
    cax_Cell_EvalPoint(&hr, &p, &code);
    EXPECT_EQ(code, 0);

    cax_BBox box{};
    EXPECT_EQ(cax_Cell_GetBBox(&h, &box), 0);
    // The box is checked more loosely than the mass because a box may be slightly larger than the
    // geometry it encloses.
    EXPECT_NEAR(box.minX, 0.0, 1e-3);
    EXPECT_NEAR(box.maxX, 4.0, 1e-3);
    EXPECT_NEAR(box.maxZ, 10.0, 1e-3);

    double volume = 0;
    cax_Point centroid{};
    cax_Transform inertia{};
    EXPECT_EQ(cax_Cell_GetMassProp(&h, &volume, &centroid, &inertia, 1e-6), 0);
    // 4 x 10 x 10 = 400, with a relative tolerance of 1e-6, that is 0.0004.
    EXPECT_NEAR(volume, 400.0, 1e-6 * 400);
    EXPECT_NEAR(centroid.x, 2.0, 1e-6);
    EXPECT_NEAR(centroid.y, 5.0, 1e-6);
    // The kernel's answer about the centre of the cell's box.
    double v = 0, accy = 0, pm[3];
    SPAposition cen;
    SPAmatrix tensor;
    SPAunit_vector axes[3];
    // The inertia tensor depends on its reference point, so the kernel is asked about the same box
    // centre, roughly (2, 5, 5), and with the same accuracy of 1e-6.
    ASSERT_TRUE(api_ct_cell_mass_pr(left, SPAposition(0.5 * (box.minX + box.maxX), 0.5 * (box.minY + box.maxY),
                                                      0.5 * (box.minZ + box.maxZ)),
                                    SPAunit_vector(0, 0, 1), 0, 1e-6, v, cen, tensor, pm, axes, accy)
                    .ok());
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) EXPECT_NEAR(inertia.m[i][j], tensor.element(i, j), 1e-6 * (1 + std::fabs(tensor.element(i, j))));
    // Two tensors full of zeros would also agree, so one entry must be clearly different from
    // zero.
    EXPECT_GT(std::fabs(inertia.m[0][0]), 1.0);

    // A null cell: containment 0 with the error recorded; the mass outputs untouched.
    cax_CELL none{nullptr};
    // With code at -1 and the error cleared first, the 0 and the text below can only come from
    // this call.
    code = -1;
    cax_ClearError();
    EXPECT_EQ(cax_Cell_EvalPoint(&none, &p, &code), 0);
    EXPECT_EQ(code, 0);
    EXPECT_STREQ(cax_GetErrorString(), "failed to query point in cell - error");
    double untouched = -5;
    EXPECT_EQ(cax_Cell_GetMassProp(&none, &untouched, nullptr, nullptr, 1e-6), 0);
    EXPECT_EQ(untouched, -5);
}

TEST_F(CellInterface, CoedgesRoundTheInternalFaceAndTheSplitFlag) {
    // A coedge of the internal face: its partner ring reaches a face of the other cell.
    COEDGE* c = internal->loop()->start();
    cax_COEDGE h = Cax(c);
    for (CELL3D* cell : {left, right}) {
        cax_CELL hc = Cax(cell);
        cax_COEDGE out{};
        // The partition face bounds both cells, so the same starting coedge must find a next one
        // for each of them.
        ASSERT_EQ(cax_Coedge_GetNextOnCell(&h, &hc, &out), 0);
        ASSERT_NE(out.coedge, c);
        const FACE* f = out.coedge->loop()->face();
        EXPECT_TRUE(front_cell(f) == cell || back_cell(f) == cell);
    }
    // Over the previous-coedge links the walk stays in the loop: the internal face has both cells,
    // a face of one cell finds nothing for the other.
    for (CELL3D* cell : {left, right}) EXPECT_EQ(aci_Coedge::GetPreviousOnCell(c, cell), c->previous());
    EXPECT_EQ(aci_Coedge::GetPreviousOnCell(c, nullptr), nullptr);
    EXPECT_EQ(aci_Coedge::GetPreviousOnCell(nullptr, left), nullptr);
    ENTITY_LIST faces;
    api_get_faces(body, faces);
    FACE* leftOnly = nullptr;
    for (ENTITY* e : faces) {
        FACE* f = static_cast<FACE*>(e);
        // Takes a face that has the left cell on one side and is not shared with the right one;
        // the last match is kept.
        if (f != internal && (front_cell(f) == left || back_cell(f) == left)) leftOnly = f;
    }
    ASSERT_NE(leftOnly, nullptr);
    COEDGE* outer = leftOnly->loop()->start();
    EXPECT_EQ(aci_Coedge::GetPreviousOnCell(outer, left), outer->previous());
    EXPECT_EQ(aci_Coedge::GetPreviousOnCell(outer, right), nullptr);
    // The edge handle of a coedge is its edge's; of an edge the edge itself; of a face none.
    EXPECT_EQ(aci_Coedge::ToEdgeHandle(c).edge, c->edge());
    EXPECT_EQ(aci_Coedge::ToEdgeHandle(c->edge()).edge, c->edge());
    EXPECT_EQ(aci_Coedge::ToEdgeHandle(internal).edge, nullptr);
    EXPECT_EQ(aci_Coedge::ToEdgeHandle(nullptr).edge, nullptr);

    int flag = -1;
    // The partition face is double sided, yet with material on both sides it still counts as
    // solid, unlike a sheet face.
    cax_Coedge_IsPureSolid(&h, 1, &flag);
    EXPECT_EQ(flag, 1);

    // The flag is set and read without a handle, so it is shared state. The test starts by
    // checking that it is clear and leaves it clear for whatever runs next.
    EXPECT_FALSE(aci_IsSplitCellFlagSet());
    EXPECT_EQ(cax_Cell_SetSplitCell(), 0);
    EXPECT_TRUE(aci_IsSplitCellFlagSet());
    EXPECT_EQ(cax_Cell_ClearSplitCell(), 0);
    EXPECT_FALSE(aci_IsSplitCellFlagSet());
}

}  // namespace

}  // namespace CAE_TEST_FILE
