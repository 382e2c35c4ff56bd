// Virtual-topology marks and user properties: creation through the flat interface, the
// queries, switching off and deleting, merges, splits, copies and records.

#include <gtest/gtest.h>

#include "aci/impl/aci_EntityList.h"
#include "aci/impl/aci_MyProperty.h"
#include "aci/impl/aci_VirtualTopo.h"
#include "aci/impl/aci_VirtualTopoProp.h"
#include "aci/impl/aci_caxVirtualTopoProp.h"
#include "datum_test_start.h"
#include "fixtures/kernel_fixtures.h"
#include "kernel/delta_state.h"
#include "kernel/kernel_api.h"
#include "kernel/kernel_attribs.h"

namespace CAE_TEST_FILE {

namespace {

constexpr int kSplitCopy = 1, kMergeCustom = 6, kSoften = 11;

class VirtTopo : public ::testing::Test {
protected:
    void SetUp() override {
        datum_test::Start();
        body_ = kernel_fixtures::make_cuboid();
        ASSERT_NE(body_, nullptr);
        edges_ = attrib_test::Edges(body_);
        vertices_ = attrib_test::Vertices(body_);
    }
    // A mark made as the builders make it.
    int Mark(ENTITY* e, std::initializer_list<int> ids, int kind) {
        std::vector<int> v(ids);
        cax_IntArray a{static_cast<int>(v.size()), v.data()};
        cax_ENTITY h = CaxEntity(e);
        const int status = cax_VirtualTopoProp_FirstCreation(&h, &a, kSplitCopy, kMergeCustom, kSoften, 1, kind);
        EXPECT_EQ(h.entity, e);
        return status;
    }
    static int Marks(const ENTITY* e) {
        int n = 0;
        for (ATTRIB* a = e->attrib(); a; a = a->next())
            if (aci_VirtualTopoProp::IsA(a)) ++n;
        return n;
    }
    EDGE* Edge(int i) { return static_cast<EDGE*>(edges_[i]); }
    BODY* body_ = nullptr;
    ENTITY_LIST edges_;
    ENTITY_LIST vertices_;
};

TEST_F(VirtTopo, SoftMarkOnACoedgeLandsOnItsEdge) {
    COEDGE* c = Edge(0)->coedge();
    ASSERT_EQ(Mark(c, {4, 9}, 1), 0);
    EXPECT_EQ(Marks(c), 0);
    EXPECT_EQ(Marks(Edge(0)), 1);
    for (ENTITY* e : {static_cast<ENTITY*>(c), static_cast<ENTITY*>(c->partner()), static_cast<ENTITY*>(Edge(0))}) {
        cax_ENTITY h = CaxEntity(e);
        int soft = -1;
        EXPECT_EQ(cax_VirtualTopoProp_IsSoftVirtTopo(&h, &soft), 0);
        EXPECT_EQ(soft, 1);
    }
    // Argument orders: id then flag; flag then id. The reported id is the last of the list.
    cax_ENTITY h = CaxEntity(c);
    int a = -1, b = -1;
    cax_VirtualTopoProp_IsSoftVirtTopoId(&h, &a, &b);
    EXPECT_EQ(a, 9);
    EXPECT_EQ(b, 1);
    cax_VirtualTopoProp_IsChildVirtTopo(&h, &a, &b);
    EXPECT_EQ(a, 0);
    EXPECT_EQ(b, 9);
    cax_VirtualTopoProp_HasVirtTopoAttrib(&h, &a, &b);
    EXPECT_EQ(a, 9);
    EXPECT_EQ(b, 1);
    EXPECT_EQ(aci_VirtualTopoProp::Find(c)->GetFeatureIdCount(), 2);

    // An entity without mark.
    cax_ENTITY plain = CaxEntity(Edge(1));
    a = b = -1;
    cax_VirtualTopoProp_HasVirtTopoAttrib(&plain, &a, &b);
    EXPECT_EQ(a, 0);
    EXPECT_EQ(b, 0);
    cax_VirtualTopoProp_IsChildVirtTopo(&plain, &a, &b);
    EXPECT_EQ(a, 0);
    EXPECT_EQ(b, 0);
}

TEST_F(VirtTopo, DisableKeepsTheMarkDeleteRemovesIt) {
    ASSERT_EQ(Mark(Edge(0), {5}, 1), 0);
    ASSERT_EQ(Mark(Edge(1), {6}, 2), 0);
    cax_ENTITY h0 = CaxEntity(Edge(0)->coedge());
    cax_ENTITY h1 = CaxEntity(Edge(1));
    int flag = -1, id = -1;
    cax_VirtualTopoProp_IsChildVirtTopoSingle(&h1, &flag);
    EXPECT_EQ(flag, 1);

    EXPECT_EQ(cax_VirtualTopoProp_DisableVirtualTopoAttrib(&h0), 0);
    cax_VirtualTopoProp_IsSoftVirtTopo(&h0, &flag);
    EXPECT_EQ(flag, 0);
    cax_VirtualTopoProp_HasVirtTopoAttrib(&h0, &id, &flag);
    EXPECT_EQ(flag, 1);
    EXPECT_EQ(id, 5);

    ENTITY* items[] = {Edge(0), Edge(1), Edge(2)};
    cax_ENTITY_LIST list{items, 3};
    EXPECT_EQ(cax_VirtualTopoProp_DisableVirtualTopoAttribs(&list), 0);
    cax_VirtualTopoProp_IsChildVirtTopoSingle(&h1, &flag);
    EXPECT_EQ(flag, 0);
    EXPECT_EQ(Marks(Edge(1)), 1);

    EXPECT_EQ(cax_VirtualTopoProp_DeleteVirtualTopoAttrib(&h0), 0);
    EXPECT_EQ(Marks(Edge(0)), 0);
    EXPECT_EQ(cax_VirtualTopoProp_DeleteVirtualTopoAttribs(&list), 0);
    EXPECT_EQ(Marks(Edge(1)), 0);
    EXPECT_EQ(cax_VirtualTopoProp_DeleteVirtualTopoAttrib(&h0), 0);   // nothing left: no harm
}

TEST_F(VirtTopo, CreationAgainstDominanceAndBadInput) {
    ASSERT_EQ(Mark(Edge(0), {3}, 1), 0);
    EXPECT_EQ(Mark(Edge(0), {3}, 1), 1);   // the same mark is there already: lost
    // Equal dominance: the mark with the greater feature id wins.
    EXPECT_EQ(Mark(Edge(0), {2}, 1), 1);
    EXPECT_EQ(Mark(Edge(0), {5}, 1), 0);
    EXPECT_EQ(Marks(Edge(0)), 1);
    EXPECT_EQ(aci_VirtualTopoProp::Find(Edge(0))->GetFeatureId(0), 5);
    cax_IntArray empty{0, nullptr};
    cax_ENTITY h = CaxEntity(Edge(1));
    EXPECT_EQ(cax_VirtualTopoProp_FirstCreation(&h, &empty, kSplitCopy, kMergeCustom, kSoften, 1, 1), 1);
    EXPECT_EQ(cax_VirtualTopoProp_FirstCreation(&h, nullptr, kSplitCopy, kMergeCustom, kSoften, 1, 1), 1);
    cax_ENTITY none{nullptr};
    int ids[] = {1};
    cax_IntArray one{1, ids};
    EXPECT_EQ(cax_VirtualTopoProp_FirstCreation(&none, &one, kSplitCopy, kMergeCustom, kSoften, 1, 1), 1);
    EXPECT_EQ(Marks(Edge(1)), 0);
}

TEST_F(VirtTopo, MergeAndCopyOnto) {
    ASSERT_EQ(Mark(Edge(0), {1}, 1), 0);
    ASSERT_EQ(Mark(Edge(1), {2}, 1), 0);
    aci_VirtualTopoProp* second = aci_VirtualTopoProp::Find(Edge(1));
    // Edge 0 merges into edge 1 and goes: only edge 1's mark remains there.
    Edge(0)->merge_attrib(Edge(1), TRUE);
    EXPECT_EQ(Marks(Edge(0)), 0);
    EXPECT_EQ(Marks(Edge(1)), 1);
    EXPECT_EQ(aci_VirtualTopoProp::Find(Edge(1)), second);

    // Into an edge without mark: the mark moves; without deletion it stays.
    ASSERT_EQ(Mark(Edge(2), {7}, 2), 0);
    Edge(2)->merge_attrib(Edge(3), FALSE);
    EXPECT_EQ(Marks(Edge(2)), 1);
    Edge(2)->merge_attrib(Edge(3), TRUE);
    EXPECT_EQ(Marks(Edge(2)), 0);
    EXPECT_EQ(aci_VirtualTopoProp::Find(Edge(3))->GetFeatureId(0), 7);

    // Copy onto an entity carrying two marks: exactly one remains, the copy.
    aci_VirtualTopoProp* src = aci_VirtualTopoProp::Find(Edge(3));
    src->AddFeatureId(8);
    const int kind2 = 2, kind1 = 1;
    new aci_VirtualTopoProp(Edge(4), 11, kSplitCopy, kMergeCustom, kSoften, 1, &kind1);
    new aci_VirtualTopoProp(Edge(4), 12, kSplitCopy, kMergeCustom, kSoften, 1, &kind1);
    ASSERT_EQ(Marks(Edge(4)), 2);
    AttribWPJ* copy = src->CopyOnto(Edge(4));
    EXPECT_EQ(Marks(Edge(4)), 1);
    EXPECT_EQ(aci_VirtualTopoProp::Find(Edge(4)), copy);
    auto* c = static_cast<aci_VirtualTopoProp*>(copy);
    EXPECT_EQ(c->GetVirtTopoKind(), kind2);
    EXPECT_EQ(c->FeatureIds().Count(), 2);
    EXPECT_EQ(c->FeatureIds()[0], 7);
    EXPECT_EQ(c->FeatureIds()[1], 8);
    EXPECT_EQ(c->MergeRule(), kMergeCustom);

    // Split of the owner with SPLIT_COPY: both pieces carry the mark.
    Edge(4)->split_attrib(Edge(5));
    EXPECT_EQ(Marks(Edge(4)), 1);
    EXPECT_EQ(Marks(Edge(5)), 1);
}

TEST_F(VirtTopo, FeatureListOwnerAndRecovery) {
    VERTEX* vs = Edge(0)->start();
    VERTEX* ve = Edge(0)->end();
    ASSERT_EQ(Mark(vs, {4, 5}, 1), 0);
    ASSERT_EQ(Mark(ve, {4}, 1), 0);
    ASSERT_EQ(Mark(Edge(0), {4, 5, 6}, 1), 0);
    struct Case {
        ENTITY* e;
        int boundary, single, two;
    } cases[] = {
        {vs, 0, 0, 1},
        {ve, 0, 1, 0},
        {Edge(0), 0, 0, 0},                 // three ids: neither
        {Edge(0)->coedge(), 1, 1, 1},       // judged by its end vertices
        {Edge(1), 1, 0, 0},
    };
    for (const Case& c : cases) {
        cax_ENTITY h = CaxEntity(c.e);
        int s = -1, t = -1;
        EXPECT_EQ(cax_VirtualTopoProp_FtrListOwner(&h, c.boundary, &s, &t), 0);
        EXPECT_EQ(s, c.single);
        EXPECT_EQ(t, c.two);
    }
    // A face: its edges judged.
    cax_ENTITY he = CaxEntity(Edge(0));
    cax_VirtualTopoProp_DeleteVirtualTopoAttrib(&he);
    ASSERT_EQ(Mark(Edge(0), {4}, 1), 0);
    FACE* face = Edge(0)->coedge()->loop()->face();
    cax_ENTITY hf = CaxEntity(face);
    int s = -1, t = -1;
    cax_VirtualTopoProp_FtrListOwner(&hf, 1, &s, &t);
    EXPECT_EQ(s, 1);
    EXPECT_EQ(t, 0);

    // Recovery: the soft coedges (both of edge 0) and vertices reporting the id.
    ASSERT_EQ(Mark(Edge(1), {9}, 2), 0);   // a child mark is never recovered
    cax_BODY hb = CaxBody(body_);
    cax_ENTITY_LIST found{nullptr, 0};
    ASSERT_EQ(cax_VirtualTopoProp_RecoverSoftVirtComps(&hb, 4, &found), 0);
    ASSERT_EQ(found.count, 3);
    EXPECT_TRUE(is_COEDGE(found.items[0]));
    EXPECT_TRUE(is_COEDGE(found.items[1]));
    EXPECT_EQ(found.items[2], ve);
    cax_ClearEntityList(&found);
    ASSERT_EQ(cax_VirtualTopoProp_RecoverSoftVirtComps(&hb, 5, &found), 0);
    ASSERT_EQ(found.count, 1);
    EXPECT_EQ(found.items[0], vs);
    cax_ClearEntityList(&found);
    ASSERT_EQ(cax_VirtualTopoProp_RecoverSoftVirtComps(&hb, 9, &found), 0);
    EXPECT_EQ(found.count, 0);
    cax_ClearEntityList(&found);
}

TEST_F(VirtTopo, RecordsRoundTrip) {
    ASSERT_EQ(Mark(Edge(0), {3, 8, 2}, 2), 0);
    ENTITY_LIST faces = attrib_test::Faces(body_);
    int ids[] = {21, 22};
    cax_IntArray a{2, ids};
    cax_ENTITY hf = CaxEntity(faces[0]);
    const int v1 = 5, v2 = -6;
    ASSERT_EQ(cax_MyProperty_MyPropertyFirstCreation(&hf, &a, 1, 5, 4, 0, &v1, &v2), 0);
    for (bool text : {true, false}) {
        const std::string data = datum_test::SaveBody(body_, text);
        if (text) {
            EXPECT_NE(data.find("VirtualTopoAttrib-aci_Property-aci_Set-aci_Feature-wpj-attrib"), std::string::npos);
            EXPECT_NE(data.find("aci_MyProperty-aci_Property-aci_Set-aci_Feature-wpj-attrib"), std::string::npos);
        }
        BODY* back = datum_test::RestoreBody(data, text);
        ASSERT_NE(back, nullptr);
        ENTITY_LIST edges = attrib_test::Edges(back);
        const aci_VirtualTopoProp* m = aci_VirtualTopoProp::Find(edges[0]);
        ASSERT_NE(m, nullptr);
        EXPECT_EQ(m->GetVirtTopoKind(), 2);
        ASSERT_EQ(m->FeatureIds().Count(), 3);
        EXPECT_EQ(m->FeatureIds()[0], 3);
        EXPECT_EQ(m->FeatureIds()[2], 2);
        EXPECT_EQ(m->PropertyKind(), kSoften);
        EXPECT_EQ(m->DominanceLevel(), 1u);
        const auto* p =
            static_cast<aci_MyProperty*>(find_leaf_attrib(attrib_test::Faces(back)[0], aci_MyProperty::TypeNumber()));
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(p->FirstValue(), 5);
        EXPECT_EQ(p->SecondValue(), -6);
        EXPECT_EQ(p->FeatureIds().Count(), 2);
        EXPECT_EQ(p->MergeRule(), 5);
    }
}

TEST_F(VirtTopo, UserPropertyRules) {
    ENTITY_LIST faces = attrib_test::Faces(body_);
    FACE* a = nullptr;
    FACE* b = nullptr;
    attrib_test::AdjacentFaces(body_, a, b);
    int ids[] = {30};
    cax_IntArray one{1, ids};
    cax_ENTITY ha = CaxEntity(a);
    ASSERT_EQ(cax_MyProperty_MyPropertyFirstCreation(&ha, &one, kSplitCopy, kMergeCustom, 4, 2, nullptr, nullptr), 0);
    // A stronger property of the same kind is there already: a weaker one is lost.
    int other[] = {31};
    cax_IntArray two{1, other};
    const int v = 1;
    EXPECT_EQ(cax_MyProperty_MyPropertyFirstCreation(&ha, &two, kSplitCopy, kMergeCustom, 4, 1, &v, &v), 1);
    auto* p = static_cast<aci_MyProperty*>(find_leaf_attrib(a, aci_MyProperty::TypeNumber()));
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->GetFeatureId(0), 30);
    EXPECT_EQ(p->FirstValue(), 0);

    // CopyOnto runs the creation on the target and answers the same set found there.
    AttribWPJ* copy = p->CopyOnto(b);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy, find_leaf_attrib(b, aci_MyProperty::TypeNumber()));
    EXPECT_EQ(p->CopyOnto(b), copy);   // a second copy finds the first one
    // Custom merge keeps the property and, with the owner going, moves it over; the absorbing
    // entity's same set stays as well.
    a->merge_attrib(b, TRUE);
    int n = 0;
    for (ATTRIB* x = b->attrib(); x; x = x->next())
        if (aci_MyProperty::IsA(x)) ++n;
    EXPECT_EQ(n, 2);
}

}  // namespace

namespace {

// A wire body of one line whose coedge carries an intersection record.
BODY* GraphWithRecord(ENTITY* face, ENTITY* meets, int flag) {
    EDGE* e = nullptr;
    EXPECT_TRUE(api_mk_ed_line(SPAposition(0, 0, 0), SPAposition(1, 0, 0), e).ok());
    EDGE* edges[] = {e};
    BODY* graph = nullptr;
    EXPECT_TRUE(api_make_ewire(1, edges, graph).ok());
    ENTITY_LIST coedges;
    api_get_coedges(graph, coedges);
    api_bb_begin();
    auto* rec = new ATTRIB_INTCOED(coedges[0]);
    rec->set_intersection(face, meets, flag);
    api_bb_end(outcome(), TRUE);
    return graph;
}

}  // namespace

TEST_F(VirtTopo, IntersectionRecordsRemoveSoftMarksOfPlainCrossingsOnly) {
    ENTITY_LIST faces = attrib_test::Faces(body_);
    ASSERT_EQ(Mark(Edge(0), {4}, 1), 0);
    ASSERT_EQ(Mark(Edge(1), {4}, 1), 0);
    ASSERT_EQ(Mark(Edge(2), {4}, 2), 0);
    struct Case {
        ENTITY* face;
        EDGE* edge;
        int flag;
        bool removed;
    } cases[] = {
        {faces[0], Edge(1), 1, false},    // runs along the coedge: not a plain crossing
        {nullptr, Edge(1), 0, false},     // no face recorded
        {Edge(3), Edge(1), 0, false},     // the recorded "face" is not a face
        {faces[0], Edge(2), 0, false},    // child mark: not soft
        {faces[0], Edge(0), 0, true},
    };
    for (const Case& c : cases) {
        BODY* graph = GraphWithRecord(c.face, c.edge->coedge(), c.flag);
        aci_RemoveVirtTopoAtIntersections(graph);
        EXPECT_EQ(Marks(c.edge), c.removed ? 0 : 1) << c.flag;
        api_del_entity(graph);
    }
    EXPECT_EQ(Marks(Edge(1)), 1);
    // A body without records and a null body change nothing.
    aci_RemoveVirtTopoAtIntersections(body_);
    aci_RemoveVirtTopoAtIntersections(nullptr);
    EXPECT_EQ(Marks(Edge(1)), 1);
    EXPECT_EQ(Marks(Edge(2)), 1);
}

}  // namespace CAE_TEST_FILE
