// Faces meshed ahead on several threads: each face's faceting alone then announces the very
// facets it announces without, takes what was made ahead only while the face's settings hold,
// and fails as before where the face cannot be faceted.
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "facet_test_util.h"
#include "fixtures/kernel_fixtures.h"
#include "kernel/entity_list.h"
#include "kernel/facet/facet_api.h"
#include "kernel/helpers/occ_break.h"
#include "kernel/geometry.h"
#include "kernel/kernel_api.h"
#include "kernel/ops_bool/bool_api.h"

namespace CAE_TEST_FILE {

namespace {

class FacetPremeshTest : public ::testing::Test {
protected:
    void SetUp() override { kernel_fixtures::start_modeller(); }
    void TearDown() override {
        api_facet_premesh_clear();
        api_set_facet_threads(1);
    }
};

// What one face's faceting alone announced.
struct FaceFacets {
    std::vector<recorded_node> nodes;
    std::vector<std::array<int, 3>> tris;
};

FaceFacets facet_alone(FACE* face) {
    recording_manager mm;
    manager_scope scope(&mm);
    EXPECT_TRUE(api_facet_entity(face).ok());
    EXPECT_TRUE(mm.errors.empty());
    return {mm.nodes, mm.tris};
}

// The same facets; of one face, or (`twins`) of the same face of two bodies made alike, whose
// entities are only of the same kind.
void expect_same(const FaceFacets& a, const FaceFacets& b, bool twins = false) {
    ASSERT_EQ(a.nodes.size(), b.nodes.size());
    ASSERT_EQ(a.tris, b.tris);
    for (std::size_t i = 0; i < a.nodes.size(); ++i) {
        EXPECT_EQ(a.nodes[i].kind, b.nodes[i].kind);
        if (!twins) EXPECT_EQ(a.nodes[i].ent, b.nodes[i].ent);
        else EXPECT_EQ(a.nodes[i].ent == nullptr, b.nodes[i].ent == nullptr);
        EXPECT_EQ(a.nodes[i].X.x(), b.nodes[i].X.x());
        EXPECT_EQ(a.nodes[i].X.y(), b.nodes[i].X.y());
        EXPECT_EQ(a.nodes[i].X.z(), b.nodes[i].X.z());
        EXPECT_EQ(a.nodes[i].t, b.nodes[i].t);
        EXPECT_EQ(a.nodes[i].uv.u, b.nodes[i].uv.u);
        EXPECT_EQ(a.nodes[i].uv.v, b.nodes[i].uv.v);
    }
}

std::vector<FACE*> faces_of(BODY* body) {
    ENTITY_LIST list;
    EXPECT_TRUE(api_get_faces(body, list).ok());
    std::vector<FACE*> out;
    for (ENTITY* e : list) out.push_back(static_cast<FACE*>(e));
    return out;
}

// The premesh of the faces, with every face waiting.
void premesh(const std::vector<FACE*>& faces) {
    recording_manager idle;
    manager_scope scope(&idle);
    ENTITY_LIST list;
    for (FACE* f : faces) list.add(f);
    ASSERT_TRUE(api_facet_premesh(list).ok());
    EXPECT_EQ(api_facet_premeshed_count(), static_cast<int>(faces.size()));
}

}  // namespace

// Planes, cylinders with seams, a plate's hole and the faces a Boolean left: every face's facets
// from the mesh made ahead are the facets of one face at a time, node for node, on a body faceted
// for the first time (its twin faceted face by face) and on one faceted before; every face takes
// its own (none is left waiting).
TEST_F(FacetPremeshTest, SameFacetsAsOneAtATime) {
    auto drilled = [] {
        BODY* block = kernel_fixtures::make_cuboid(10.0, 10.0, 10.0);
        BODY* tool = kernel_fixtures::make_cylinder(3.0, 30.0);
        EXPECT_TRUE(api_subtract(tool, block).ok());
        return block;
    };
    for (BODY* (*make)() : {+drilled, +[] { return kernel_fixtures::make_plate_with_hole(); },
                            +[] { return kernel_fixtures::make_block_with_seams(); }}) {
        BODY* body = make();
        BODY* twin = make();
        ASSERT_TRUE(body && twin);
        for (BODY* b : {body, twin}) ASSERT_TRUE(api_set_entity_refinement(b, make_ref(0.01, 15.0, 1.5)).ok());
        const std::vector<FACE*> faces = faces_of(body), twins = faces_of(twin);
        ASSERT_GT(faces.size(), 1u);
        ASSERT_EQ(faces.size(), twins.size());
        std::vector<FaceFacets> alone;
        for (FACE* f : faces) alone.push_back(facet_alone(f));
        ASSERT_TRUE(api_set_facet_threads(4).ok());
        for (const bool first : {true, false}) {
            const std::vector<FACE*>& ahead = first ? twins : faces;
            premesh(ahead);
            for (std::size_t i = 0; i < ahead.size(); ++i) {
                SCOPED_TRACE(std::string(first ? "first faceting, face " : "faceted before, face ") + std::to_string(i));
                expect_same(facet_alone(ahead[i]), alone[i], first);
            }
            EXPECT_EQ(api_facet_premeshed_count(), 0);
        }
        ASSERT_TRUE(api_set_facet_threads(1).ok());
        for (BODY* b : {body, twin}) {
            api_set_entity_refinement(b, nullptr, TRUE);
            api_del_entity(b);
        }
    }
}

// A face whose refinement changed after the mesh ahead is faceted to its new settings, as
// without; one thread meshes nothing ahead; counts out of range are refused.
TEST_F(FacetPremeshTest, StaleSettingsAndThreadCounts) {
    BODY* body = kernel_fixtures::make_cylinder(2.0, 5.0);
    ASSERT_TRUE(api_set_entity_refinement(body, make_ref(0.05, 30.0, 0.0)).ok());
    const std::vector<FACE*> faces = faces_of(body);
    FACE* side = nullptr;
    for (FACE* f : faces)
        if (f->geometry()->identity(2) == CONE_TYPE) side = f;
    ASSERT_NE(side, nullptr);
    const FaceFacets before = facet_alone(side);
    ASSERT_TRUE(api_set_facet_threads(4).ok());
    premesh(faces);
    ASSERT_TRUE(api_set_entity_refinement(side, make_ref(0.001, 30.0, 0.0)).ok());
    const FaceFacets changed = facet_alone(side);
    EXPECT_GT(changed.tris.size(), before.tris.size());
    EXPECT_EQ(api_facet_premeshed_count(), static_cast<int>(faces.size()) - 1);
    ASSERT_TRUE(api_set_facet_threads(1).ok());
    expect_same(changed, facet_alone(side));

    ENTITY_LIST list;
    for (FACE* f : faces) list.add(f);
    ASSERT_TRUE(api_facet_premesh(list).ok());
    EXPECT_EQ(api_facet_premeshed_count(), 0);
    EXPECT_FALSE(api_set_facet_threads(0).ok());
    EXPECT_FALSE(api_set_facet_threads(65).ok());
    EXPECT_EQ(api_facet_threads(), 1);
    api_set_entity_refinement(body, nullptr, TRUE);
    api_del_entity(body);
}

namespace {

// The host's interrupt query for the tests below: counts its polls, and answers yes from the
// poll `from` on.
int g_polls = 0;
int g_askFrom = 1;
bool counting_query() { return ++g_polls >= g_askFrom; }

// The kernel's checker as a host sets it: raises the interrupt once the query says yes.
void raising_checker(const char* where) {
    if (acis_interrupt_asked()) interrupt_acis(where);
}

}  // namespace

// An engine mesh on a thread other than the host's never asks the host; it stops once the
// host's thread has seen the interrupt and set the flag the runs share.
TEST_F(FacetPremeshTest, OtherThreadsStopOnTheFlagTheHostsThreadSets) {
    g_polls = 0;
    g_askFrom = 1;
    set_acis_interrupt_query(counting_query);
    std::atomic<bool> shared{false};
    const Handle(occ_break) host = new occ_break(&shared);
    const Handle(occ_break) worker = new occ_break(&shared);
    const Handle(occ_break) alone = new occ_break;
    bool before = true, after = false, lone = true;
    std::thread([&] {
        before = worker->UserBreak();
        lone = alone->UserBreak();
    }).join();
    EXPECT_FALSE(before);
    EXPECT_FALSE(lone);
    EXPECT_EQ(g_polls, 0);   // the other thread asked nothing
    EXPECT_TRUE(host->UserBreak());
    EXPECT_TRUE(shared.load());
    std::thread([&] {
        after = worker->UserBreak();
        lone = alone->UserBreak();
    }).join();
    EXPECT_TRUE(after);
    EXPECT_FALSE(lone);
    EXPECT_EQ(g_polls, 1);
    set_acis_interrupt_query(nullptr);
}

// An interrupt asked for as the faces are meshed ahead on several threads: no run is kept (none
// runs on to its end), the kernel's checker raises the interrupt after a bounded number of
// polls, and each face then facets as it did before.
TEST_F(FacetPremeshTest, AnInterruptStopsEveryThreadAndKeepsNothing) {
    BODY* block = kernel_fixtures::make_cuboid(10.0, 10.0, 10.0);
    BODY* tool = kernel_fixtures::make_cylinder(3.0, 30.0);
    ASSERT_TRUE(api_subtract(tool, block).ok());
    ASSERT_TRUE(api_set_entity_refinement(block, make_ref(0.01, 15.0, 1.5)).ok());
    const std::vector<FACE*> faces = faces_of(block);
    ASSERT_GT(faces.size(), 4u);
    std::vector<FaceFacets> alone;
    for (FACE* f : faces) alone.push_back(facet_alone(f));
    ASSERT_TRUE(api_set_facet_threads(4).ok());
    ENTITY_LIST list;
    for (FACE* f : faces) list.add(f);
    struct Case {
        const char* what;
        bool checker;  // the host set the kernel's checker
    } cases[] = {{"query alone", false}, {"query and checker", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        g_polls = 0;
        g_askFrom = 1;
        set_acis_interrupt_query(counting_query);
        const acis_interrupt_checker before = set_acis_interrupt_checker(c.checker ? raising_checker : nullptr);
        bool raised = false;
        {
            recording_manager idle;
            manager_scope scope(&idle);
            try {
                EXPECT_TRUE(api_facet_premesh(list).ok());
            } catch (const acis_exception& e) {
                raised = e.error_number() == kernel_err::INTERRUPT;
            }
        }
        set_acis_interrupt_checker(before);
        set_acis_interrupt_query(nullptr);
        clear_acis_interrupted();
        EXPECT_EQ(raised, c.checker);
        EXPECT_EQ(api_facet_premeshed_count(), 0);
        EXPECT_GE(g_polls, 1);
        EXPECT_LE(g_polls, 3);
    }
    ASSERT_TRUE(api_set_facet_threads(1).ok());
    for (std::size_t i = 0; i < faces.size(); ++i) expect_same(facet_alone(faces[i]), alone[i]);
    api_set_entity_refinement(block, nullptr, TRUE);
    api_del_entity(block);
}

}  // namespace CAE_TEST_FILE
