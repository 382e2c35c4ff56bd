/*
 * Checks how picks are gathered and classified, from a hit object through a set of hits to a mesh
 * hit record. A gdy_BitVecCompHit collects entity indices under one context of kind, code and
 * instance, and a gdy_CompositeHitSet counts several of them. The kind numbers of old and present
 * picks overlap, so a kind can be read only along with its hit code. The tables run that rule
 * through gdy_HitRecKindOf, the hit's constructor and the bmg_HitRecord made from a context.
 */
#include <gtest/gtest.h>

#include "app/gdy/gdy_CompositeHit.h"

TEST(GdyCompositeHit, BitVectorHitsAndSets) {
    auto* hit = new gdy_BitVecCompHit(gdy_HITREC_MESH, gdy_COMPHIT_ELEMENTS, gdy_SURF_NONE, 12u);
    // Six calls leave four hits: the second 3 is a duplicate that counts once, and -5 is dropped.
    for (int i : {130, 3, 64, 3, -5, 0}) hit->AddHit(i, 0, 0, 0, 0);
    EXPECT_EQ(hit->NumHits(), 4);
    EXPECT_TRUE(hit->HasHit(64));
    EXPECT_FALSE(hit->HasHit(65));
    EXPECT_FALSE(hit->HasHit(100000));
    // The 99 must vanish, since GetIndices replaces the list; the indices come out ascending, not
    // in the order they were added.
    cow_List<int> out = {99};
    hit->GetIndices(out);
    EXPECT_EQ(std::vector<int>(out.begin(), out.end()), (std::vector<int>{0, 3, 64, 130}));
    EXPECT_EQ(hit->HitRecType(), gdy_HITREC_MESH);
    EXPECT_EQ(hit->CompHitType(), gdy_COMPHIT_ELEMENTS);
    EXPECT_EQ(hit->SurfType(), gdy_SURF_NONE);
    EXPECT_EQ(hit->InstanceId(), 12u);

    gdy_CompositeHitSet set;
    set.AddHit(hit);
    // A null hit isn't filed, so two remain and asking for place 2 gives null. NumHits adds up the
    // entities, 4 and 0, not the objects.
    set.AddHit(nullptr);
    set.AddHit(new gdy_BitVecCompHit(gdy_HITREC_MESH, gdy_COMPHIT_NODES, gdy_SURF_NONE, 1u));
    EXPECT_EQ(set.NumCompositeHits(), 2);
    EXPECT_EQ(set.GetNthHit(0), hit);
    EXPECT_EQ(set.GetNthHit(2), nullptr);
    EXPECT_EQ(set.NumHits(), 4);
}

#include "app/bmg/bmg_HitRecord.h"

namespace CAE_TEST_FILE {

// Record kinds: a mesh pick is told from a geometry pick by its kind; picks of the old form, which
// carried the mesh entity kind there, read as mesh picks; other kinds are kept.
TEST(GdyCompositeHit, RecordKindsAndOldFormPicks) {
    EXPECT_EQ(gdy_HITREC_GEOMETRY, 1000);
    EXPECT_EQ(gdy_HITREC_DATUM, 1001);
    EXPECT_EQ(gdy_HITREC_MESH, 1002);
    EXPECT_EQ(gdy_HITREC_IP, 1004);
    EXPECT_EQ(gdy_HITREC_REFPOINT, 1005);
    EXPECT_EQ(gdy_HITREC_NONE, 1008);
    const struct {
        const char* what;
        int kind, code, expected;
    } cases[] = {
        {"old node pick", 1000, gdy_COMPHIT_NODES, gdy_HITREC_MESH},
        {"old element-edge pick", 1001, gdy_COMPHIT_ELEMENT_EDGES, gdy_HITREC_MESH},
        {"old element-face pick", 1002, gdy_COMPHIT_ELEMENT_FACES, gdy_HITREC_MESH},
        {"old element pick", 1003, gdy_COMPHIT_ELEMENTS, gdy_HITREC_MESH},
        {"old pick of all elements", 1003, gdy_COMPHIT_ALL_ELEMENTS, gdy_HITREC_MESH},
        {"geometry face", 1000, gdy_COMPHIT_FACES, gdy_HITREC_GEOMETRY},
        {"geometry vertex", 1000, gdy_COMPHIT_VERTICES, gdy_HITREC_GEOMETRY},
        {"datum axis", 1001, 15, gdy_HITREC_DATUM},
        {"interesting point", 1004, 18, gdy_HITREC_IP},
        {"reference point", 1005, 13, gdy_HITREC_REFPOINT},
        {"reference point over nodes code", 1005, gdy_COMPHIT_NODES, gdy_HITREC_REFPOINT},
        {"default context", 1008, 0, gdy_HITREC_NONE},
    };
    // 1000 with the nodes code becomes mesh, but 1000 with the faces code stays geometry. The hit
    // must hold the corrected kind in its context too, since records are made from contexts.
    for (const auto& c : cases) {
        EXPECT_EQ(gdy_HitRecKindOf(c.kind, c.code), c.expected) << c.what;
        const gdy_BitVecCompHit hit(static_cast<gdy_HitRecType>(c.kind), static_cast<gdy_CompHitType>(c.code),
                                    gdy_SURF_NONE, 1u);
        EXPECT_EQ(hit.HitRecType(), c.expected) << c.what;
        EXPECT_EQ(hit.Context().hitRecKind, c.expected) << c.what;
    }
}

// A mesh record made from a pick's context: record kind 1002, entity kind from the hit code.
TEST(GdyCompositeHit, MeshRecordsFromPickContexts) {
    const struct {
        int kind, code, recType, entity;
    } cases[] = {
        {gdy_HITREC_MESH, gdy_COMPHIT_NODES, 1002, 1000},
        {gdy_HITREC_MESH, gdy_COMPHIT_ELEMENT_EDGES, 1002, 1001},
        {gdy_HITREC_MESH, gdy_COMPHIT_ELEMENT_FACES, 1002, 1002},
        {gdy_HITREC_MESH, gdy_COMPHIT_ELEMENTS, 1002, 1003},
        {1003, gdy_COMPHIT_ELEMENTS, 1002, 1003},  // old form
        {1000, gdy_COMPHIT_NODES, 1002, 1000},     // old form
        {gdy_HITREC_GEOMETRY, gdy_COMPHIT_FACES, 1000, 0},
        {gdy_HITREC_NONE, 0, 1008, 0},
    };
    for (const auto& c : cases) {
        gdy_CompositeHitCTX ctx;
        // The context is filled by hand, so the old kind 1003 reaches bmg_HitRecord uncorrected,
        // and the record has to sort it out: 1003 with the elements code gives kind 1002 and
        // entity kind 1003. For the geometry and default cases the entity kind is 0.
        ctx.hitRecKind = c.kind;
        ctx.compHitCode = c.code;
        ctx.instanceId = 9;
        const bmg_HitRecord r(ctx, 42, 0.5, g3d_Point());
        EXPECT_EQ(r.HitRecType(), c.recType) << c.kind << "/" << c.code;
        EXPECT_EQ(r.HitKind(), c.entity) << c.kind << "/" << c.code;
        EXPECT_EQ(r.InstanceId(), 9u);
        EXPECT_EQ(r.Index(), 42u);
    }
    EXPECT_EQ(bmg_HitRecord(1000, 1, 2).HitRecType(), gdy_HITREC_MESH);
    EXPECT_FALSE(bmg_HitRecord(1000, 1, 2) == bmg_HitRecord(gdy_CompositeHitCTX(), 2, 0.0, g3d_Point()));
}

}  // namespace CAE_TEST_FILE
