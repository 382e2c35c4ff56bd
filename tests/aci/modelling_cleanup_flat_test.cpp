// Flat interface of the clean-up operations, blends and chamfers, and the split of a body's edges
// by a tool sheet: the edges handed on once each, the caller's list rebuilt only on success, the
// current error of a failed blend, the option "merge" around every blend, and transforms applied
// and removed around the split.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "aci/impl/aci_CallFrame.h"
#include "aci/impl/aci_Edge.h"
#include "aci/impl/aci_InterfaceState.h"
#include "aci/impl/aci_caxModelingCleanup.h"
#include "attrib_test_util.h"
#include "modelling_flat_fixture.h"
#include "fixtures/kernel_fixtures.h"
#include "kernel/bulletin.h"
#include "kernel/entity_list.h"
#include "kernel/geometry.h"
#include "kernel/kernel_api.h"
#include "kernel/options.h"
#include "kernel/topology.h"

namespace CAE_TEST_FILE {

namespace {

class ModellingCleanupFlat : public ModellingFlatTest {};

int Edges(BODY* b) { return attrib_test::Edges(b).iteration_count(); }
int Faces(BODY* b) { return attrib_test::Faces(b).iteration_count(); }
int MergeOption() { return find_option("merge")->count(); }

cax_ENTITY_LIST Flat(const std::vector<ENTITY*>& items) {
    ENTITY_LIST list;
    for (ENTITY* e : items) list.add(e, false);
    return Flat(list);
}

// The edge of the block [0, 10]^3 that runs along x at y = y0, z = z0.
EDGE* EdgeAlongX(BODY* body, double y0, double z0) {
    for (ENTITY* e : attrib_test::Edges(body)) {
        EDGE* edge = static_cast<EDGE*>(e);
        const SPAposition s = edge->start_pos(), t = edge->end_pos();
        if (std::abs(s.y() - y0) < 1e-9 && std::abs(t.y() - y0) < 1e-9 && std::abs(s.z() - z0) < 1e-9 &&
            std::abs(t.z() - z0) < 1e-9 && std::abs(s.x() - t.x()) > 1.0)
            return edge;
    }
    return nullptr;
}

// The block [0, 10]^3 with its placement folded into its geometry.
BODY* Block() {
    BODY* b = kernel_fixtures::make_block(0, 10);
    if (b) api_change_body_trans(b, nullptr);
    return b;
}

cax_Transform Shift(double x, double y, double z) {
    cax_Transform t{};
    for (int i = 0; i < 4; ++i) t.m[i][i] = 1;
    t.m[0][3] = x;
    t.m[1][3] = y;
    t.m[2][3] = z;
    return t;
}

// ---------------------------------------------------------------------------------------------

TEST_F(ModellingCleanupFlat, SmallEdgeOfTwoCoedgesIsRemovedOnce) {
    BODY* body = Keep(kernel_fixtures::make_cuboid(10, 20, 30));
    EDGE* first = static_cast<EDGE*>(attrib_test::Edges(body)[0]);
    const SPAposition s = first->start_pos();
    const SPAvector d = first->end_pos() - s;
    const double f = 0.4 / d.len();
    ASSERT_TRUE(aci_Edge::SplitAtNewVertex(first, cax_Point{s.x() + f * d.x(), s.y() + f * d.y(), s.z() + f * d.z()}));
    EDGE* shortEdge = nullptr;
    for (ENTITY* e : attrib_test::Edges(body))
        if (static_cast<EDGE*>(e)->length() < 1.0) shortEdge = static_cast<EDGE*>(e);
    ASSERT_NE(shortEdge, nullptr);
    const int before = Edges(body);

    // Both coedges of the one short edge: handed on as one edge.
    cax_ENTITY_LIST list = Flat({shortEdge->coedge(), shortEdge->coedge()->partner()});
    int count = -1;
    double size = -1.0;
    EXPECT_EQ(cax_Modeling_RemoveSmallEdges(&list, &count, &size), 0) << cax_GetErrorString();
    EXPECT_EQ(count, 0);
    EXPECT_GT(size, 0.0);
    EXPECT_FALSE(attrib_test::InBody(body, shortEdge));
    EXPECT_EQ(Edges(body), before - 1);
    EXPECT_EQ(list.count, 1) << "rebuilt from the one edge handed on";
    cax_ClearEntityList(&list);

    // Nothing short: failure, the list as it was.
    EDGE* longEdge = static_cast<EDGE*>(attrib_test::Edges(body)[0]);
    list = Flat({longEdge->coedge()});
    ENTITY** items = list.items;
    EXPECT_EQ(cax_Modeling_RemoveSmallEdges(&list, &count, &size), 1);
    EXPECT_EQ(list.items, items);
    EXPECT_EQ(list.items[0], longEdge->coedge());
    cax_ClearEntityList(&list);
}

TEST_F(ModellingCleanupFlat, ChainOfEdgesIsMergedIntoOne) {
    FACE* face = kernel_fixtures::polygon_face({SPAposition(0, 0, 0), SPAposition(20, 0, 0), SPAposition(50, 0, 0),
                                                SPAposition(100, 0, 0), SPAposition(100, 50, 0),
                                                SPAposition(0, 50, 0)});
    ASSERT_NE(face, nullptr);
    BODY* body = Keep(face->shell()->lump()->body());
    std::vector<ENTITY*> side;
    for (ENTITY* e : attrib_test::Edges(body)) {
        EDGE* edge = static_cast<EDGE*>(e);
        if (std::abs(edge->start_pos().y()) < 1e-9 && std::abs(edge->end_pos().y()) < 1e-9) side.push_back(edge->coedge());
    }
    ASSERT_EQ(side.size(), 3u);
    cax_ENTITY_LIST list = Flat(side);
    EXPECT_EQ(cax_Modeling_MergeEdges(&list, 0), 0) << cax_GetErrorString();
    EXPECT_EQ(Edges(body), 4);
    cax_ClearEntityList(&list);

    // A single edge is no chain: failure, the list untouched.
    list = Flat({attrib_test::Edges(body)[0]->identity(0) == EDGE_TYPE
                     ? static_cast<ENTITY*>(static_cast<EDGE*>(attrib_test::Edges(body)[0])->coedge())
                     : nullptr});
    ENTITY** items = list.items;
    EXPECT_EQ(cax_Modeling_MergeEdges(&list, 0), 1);
    EXPECT_EQ(list.items, items);
    cax_ClearEntityList(&list);
}

TEST_F(ModellingCleanupFlat, SmallFacesAndSlivers) {
    BODY* body = Keep(kernel_fixtures::half_ellipse_prism(0.9, 0.5));
    ASSERT_NE(body, nullptr);
    FACE* end = kernel_fixtures::two_edge_face(body);
    ASSERT_NE(end, nullptr);
    cax_ENTITY_LIST list = Flat({end});
    int count = -1;
    double size = -1.0;
    EXPECT_EQ(cax_Modeling_RemoveSmallFaces(&list, &count, &size), 0) << cax_GetErrorString();
    EXPECT_EQ(count, 0);
    EXPECT_FALSE(attrib_test::InBody(body, end));
    cax_ClearEntityList(&list);

    // Of a pair the smaller face is the sliver: it goes and the list holds it alone.
    BODY* pair = Keep(kernel_fixtures::half_ellipse_prism(0.9, 0.5));
    FACE* small = kernel_fixtures::two_edge_face(pair);
    FACE* large = nullptr;
    for (ENTITY* f : attrib_test::Faces(pair))
        if (f != small && attrib_test::Edges(f).iteration_count() > 2) large = static_cast<FACE*>(f);
    ASSERT_NE(large, nullptr);
    list = Flat({large, small});
    double tolerance = -1.0;
    EXPECT_EQ(cax_Modeling_RemoveSlivers(&list, &tolerance), 0) << cax_GetErrorString();
    EXPECT_FALSE(attrib_test::InBody(pair, small));
    EXPECT_TRUE(attrib_test::InBody(pair, large));
    ASSERT_EQ(list.count, 1);
    EXPECT_EQ(list.items[0], small);
    cax_ClearEntityList(&list);

    // Three faces name no sliver: failure, the list untouched.
    BODY* box = Keep(kernel_fixtures::make_cuboid());
    std::vector<ENTITY*> three;
    for (ENTITY* f : attrib_test::Faces(box))
        if (three.size() < 3) three.push_back(f);
    list = Flat(three);
    EXPECT_EQ(cax_Modeling_RemoveSlivers(&list, &tolerance), 1);
    EXPECT_EQ(list.count, 3);
    EXPECT_EQ(Faces(box), 6);
    cax_ClearEntityList(&list);
}

TEST_F(ModellingCleanupFlat, BlendsAndChamfers) {
    struct Case {
        const char* name;
        double size;
        int chamfer;
        int status;
        int fallback;
        int faces;   // of the block afterwards
    } cases[] = {
        {"round", 1.0, 0, 0, 0, 7},
        {"impossible round", 50.0, 0, 1, 0, 6},
        {"chamfer", 1.0, 1, 0, 0, 7},
        {"impossible chamfer, fallback fails too", 50.0, 1, 1, 1, 6},
    };
    // Merging is switched on for the blend only, on every path: off after it as the interface's
    // start leaves it, and on again where a caller had it on (a blend once left it off for every
    // later Boolean of the process).
    const int mergeBefore = MergeOption();
    for (const int merging : {0, 1})
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + (merging ? ", merging on before" : ", merging off before"));
        find_option("merge")->set(merging);
        cax_ClearError();
        BODY* block = Keep(Block());
        EDGE* edge = EdgeAlongX(block, 0, 0);
        ASSERT_NE(edge, nullptr);
        cax_ENTITY_LIST list = Flat({edge->coedge(), edge->coedge()->partner()});
        int fallback = -1;
        EXPECT_EQ(cax_Modeling_BlendEdges(&list, c.size, c.chamfer, &fallback), c.status);
        EXPECT_EQ(fallback, c.fallback);
        EXPECT_EQ(MergeOption(), merging) << "the option is back as it was on every path";
        EXPECT_EQ(Faces(block), c.faces);
        int number = 0;
        cax_GetErrorNumber(&number);
        if (c.status) {
            EXPECT_NE(number, 0);
            EXPECT_STREQ(cax_GetErrorString(), find_err_mess(number)) << "the kernel's own text";
        } else {
            EXPECT_EQ(number, 0);
        }
        cax_ClearEntityList(&list);
    }
    find_option("merge")->set(mergeBefore);
}

TEST_F(ModellingCleanupFlat, EdgesAreSplitWhereTheyMeetTheToolSheet) {
    FACE* cut = kernel_fixtures::polygon_face({{5, -1, -1}, {5, 11, -1}, {5, 11, 11}, {5, -1, 11}});
    ASSERT_NE(cut, nullptr);
    BODY* sheet = Keep(cut->shell()->lump()->body());
    cax_BODY tool = Cax(sheet);

    // No coedge: nothing split.
    BODY* block = Keep(Block());
    cax_BODY target = Cax(block);
    const int edges = Edges(block);
    cax_ENTITY_LIST empty{nullptr, 0};
    EXPECT_EQ(cax_Modeling_SplitEdgeByShell(&tool, nullptr, &target, &empty, nullptr), 1);
    EXPECT_EQ(Edges(block), edges);

    // An edge that misses the sheet: status 1, nothing split.
    EDGE* alongY = nullptr;
    for (ENTITY* e : attrib_test::Edges(block)) {
        EDGE* edge = static_cast<EDGE*>(e);
        if (std::abs(edge->start_pos().x()) < 1e-9 && std::abs(edge->end_pos().x()) < 1e-9) alongY = edge;
    }
    ASSERT_NE(alongY, nullptr);
    cax_ENTITY_LIST miss = Flat({alongY->coedge()});
    EXPECT_EQ(cax_Modeling_SplitEdgeByShell(&tool, nullptr, &target, &miss, nullptr), 1);
    EXPECT_EQ(Edges(block), edges);
    cax_ClearEntityList(&miss);

    // Both placed 100 along y, where they meet: the edge along x is split at x = 5 in the
    // block's own coordinates; the block keeps no transform, the sheet keeps its own.
    EDGE* alongX = EdgeAlongX(block, 0, 0);
    ASSERT_NE(alongX, nullptr);
    cax_ENTITY_LIST hit = Flat({alongX->coedge()});
    cax_Transform toolPlace = Shift(0, 100, 0);
    cax_Transform bodyPlace = Shift(0, 100, 0);
    EXPECT_EQ(cax_Modeling_SplitEdgeByShell(&tool, &toolPlace, &target, &hit, &bodyPlace), 0) << cax_GetErrorString();
    EXPECT_EQ(Edges(block), edges + 1);
    EXPECT_EQ(block->transform(), nullptr);
    ASSERT_NE(sheet->transform(), nullptr);
    EXPECT_NEAR(sheet->transform()->transform().translation().y(), 100.0, 1e-9);
    bool splitAtFive = false;
    for (ENTITY* e : attrib_test::Vertices(block)) {
        const SPAposition p = static_cast<VERTEX*>(e)->position();
        splitAtFive = splitAtFive || (std::abs(p.x() - 5) < 1e-6 && std::abs(p.y()) < 1e-6 && std::abs(p.z()) < 1e-6);
    }
    EXPECT_TRUE(splitAtFive);
    cax_ClearEntityList(&hit);
}

}  // namespace

}  // namespace CAE_TEST_FILE
