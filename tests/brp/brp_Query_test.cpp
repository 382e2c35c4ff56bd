// The part queries on the box: the counts, an instance without a model, loops of picked edges
// and whether they make one valid loop; the node-component relation's equality.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "app/gdy/gdy_CompositeHit.h"
#include "brp/impl/brp_HitRecord.h"
#include "brp/impl/brp_NodeGcRelation.h"
#include "brp/impl/brp_Query.h"
#include "brp/impl/brp_Utils.h"
#include "brp_display_fixtures.h"
#include "fixtures/vtp_models.h"
#include "gml/impl/gml_CoedgeGI.h"
#include "gml/impl/gml_FaceGI.h"
#include "gml/impl/gml_GeometricModel.h"
#include "gml/impl/gml_InstanceGC.h"
#include "gml/impl/gml_VirtualCompIntegrator.h"

namespace CAE_TEST_FILE {

namespace {

using brp_display::DisplayedPart;

// Hit records of the first n coedges of face 1 of the box (the caller owns them).
std::vector<std::unique_ptr<brp_HitRecord>> FaceEdgeHits(const gml_GeometricModel& model, int n) {
    int count = 0;
    // Coedges writes the ring's length into count and returns a new[] array that must be freed
    // here; the array holds only pointers, so the coedges themselves stay with the model.
    gml_CoedgeGI** coedges = model.GetFace(1)->Coedges(count);
    std::vector<std::unique_ptr<brp_HitRecord>> hits;
    // The loop stops at the smaller of n and the ring's length, so asking for more than the face
    // has gives fewer records instead of reading past the array.
    for (int i = 0; i < n && i < count; ++i) hits.emplace_back(brp_CreateHitRecord(1000, coedges[i]));
    delete[] coedges;
    return hits;
}

// The pointers are borrowed: they stay valid only while the vector of owning records lives. The
// returned vector is often a temporary whose data() is passed on, which lasts just to the end of
// that call expression.
std::vector<const brp_HitRecord*> Raw(const std::vector<std::unique_ptr<brp_HitRecord>>& hits) {
    std::vector<const brp_HitRecord*> raw;
    for (const auto& h : hits) raw.push_back(h.get());
    return raw;
}

TEST(BrpQuery, TheBoxIsCountedAndAnInstanceWithoutAModelIsEmpty) {
    DisplayedPart part(brp_display::Box());
    ASSERT_NE(part.model, nullptr);
    EXPECT_EQ(brp_Query::GetNumCells(part.list, 1000), 1);
    EXPECT_EQ(brp_Query::GetNumFaces(part.list, 1000), 6);
    EXPECT_EQ(brp_Query::GetNumEdges(part.list, 1000), 12);
    EXPECT_EQ(brp_Query::GetNumVertices(part.list, 1000), 8);
    // The expected number is read from the model itself, so this checks that the query reaches the
    // same model rather than fixing a number.
    EXPECT_EQ(brp_Query::GetNumIPs(part.list, 1000), part.model->GetNumIPs());

    // The point is added after the part was displayed, so the query has to read the model's
    // present state. Bit 4 is the id given here; a set built by position would not have that bit
    // for a single point.
    part.model->AppendRefPoint(gsl_Point(1, 2, 3), 4, 1, "RP-4", "");
    const omi_BlkBitVect refs = brp_Query::GetRefPointIds(part.list, 1000);
    EXPECT_TRUE(refs.IsSet(4));
    EXPECT_EQ(refs.Count(), 1);

    // No model is stored under these keys: 7 is an ordinary unused id, 0 and -1 are the edge
    // cases. Counts must come back as 0 and id sets as empty.
    for (int key : {7, 0, -1}) {
        SCOPED_TRACE(key);
        EXPECT_EQ(brp_Query::GetNumCells(part.list, key), 0);
        EXPECT_EQ(brp_Query::GetNumFaces(part.list, key), 0);
        EXPECT_EQ(brp_Query::GetNumEdges(part.list, key), 0);
        EXPECT_EQ(brp_Query::GetNumVertices(part.list, key), 0);
        EXPECT_EQ(brp_Query::GetNumIPs(part.list, key), 0);
        EXPECT_TRUE(brp_Query::GetDatumIds(part.list, key).IsEmpty());
        EXPECT_TRUE(brp_Query::GetRefPointIds(part.list, key).IsEmpty());
    }
}

TEST(BrpQuery, PickedEdgesAreCountedAsLoopsAndAFaceHitFails) {
    DisplayedPart part(brp_display::Box());
    const auto four = FaceEdgeHits(*part.model, 4);
    ASSERT_EQ(four.size(), 4u);
    int loops = 0;
    // Four coedges are the complete ring of a box face, so they close into exactly one loop.
    EXPECT_TRUE(brp_Query::GetNumLoops(4, Raw(four).data(), &part.rep, loops));
    EXPECT_EQ(loops, 1);

    const auto three = FaceEdgeHits(*part.model, 3);
    // Three of the four leave an open chain, which is reported through the return value.
    EXPECT_FALSE(brp_Query::GetNumLoops(3, Raw(three).data(), &part.rep, loops));

    const std::unique_ptr<brp_HitRecord> face(brp_CreateHitRecord(1000, part.model->GetFace(1)));
    const brp_HitRecord* one[] = {face.get()};
    // Set to a value that no earlier call left behind, so the -1 below can only have been written
    // by the failing call.
    loops = 5;
    EXPECT_FALSE(brp_Query::GetNumLoops(1, one, &part.rep, loops));
    EXPECT_EQ(loops, -1);
}

TEST(BrpQuery, OnlyTheWholeRingOfAFaceIsAValidLoop) {
    DisplayedPart part(brp_display::Box());
    int count = 0;
    gml_CoedgeGI** coedges = part.model->GetFace(1)->Coedges(count);
    ASSERT_EQ(count, 4);
    // With n = 4 the whole ring is picked and the loop is valid; with n = 3 the last coedge is
    // missing and the same call must refuse it.
    for (int n : {4, 3}) {
        SCOPED_TRACE(n);
        cow_List<gml_InstanceGC> comps;
        for (int i = 0; i < n; ++i) comps.Append(gml_InstanceGC(coedges[i], 1000));
        gdy_CompositeHitSet hits;
        brp_ConvertGmlToCompHitSet(hits, comps);
        EXPECT_EQ(brp_Query::IsValidEdgeLoop(hits, part.list.EvaluatedRep()), n == 4);
    }
    // Freed only after both passes, since each pass reads the array again.
    delete[] coedges;
    // A face among the picks is no edge loop.
    cow_List<gml_InstanceGC> withFace;
    withFace.Append(gml_InstanceGC(part.model->GetFace(2), 1000));
    gdy_CompositeHitSet hits;
    brp_ConvertGmlToCompHitSet(hits, withFace);
    EXPECT_FALSE(brp_Query::IsValidEdgeLoop(hits, part.list.EvaluatedRep()));
}

TEST(BrpQuery, VirtualEdgesCountThroughTheEdgesTheyStandFor) {
    // The fixture gives null when the kernel cannot build the model; that skips the test instead
    // of failing it.
    std::unique_ptr<gml_GeometricModel> block = vtp_fixtures::SoftSplitBlock();
    if (!block) GTEST_SKIP() << "the kernel refused the split block";
    // This has to come before the move below, which leaves block empty; from there on the model is
    // reached through part.model.
    ASSERT_TRUE(block->HasVirtualComps());
    DisplayedPart part(std::move(block));
    // A merged face's ring that holds a virtual coedge, picked edge by edge.
    const auto& faces = part.model->GetVirtualCompIntegrator()->VirtualComps(FACE_TYPE);
    cow_List<gml_InstanceGC> comps;
    std::vector<std::unique_ptr<brp_HitRecord>> hits;
    bool virtualPicked = false;
    // The search ends at the first face whose ring has a virtual coedge, so comps and hits
    // describe one ring and not a mixture of several.
    for (int f = 0; f < faces.length() && !virtualPicked; ++f) {
        int count = 0;
        gml_CoedgeGI** ring = static_cast<const gml_FaceGI*>(faces[f])->Coedges(count);
        // The ring is scanned completely before anything is collected, because the virtual coedge
        // may come last. The second loop then takes every coedge of the ring, the ordinary ones
        // too, as a partial ring would not close.
        for (int i = 0; i < count; ++i) virtualPicked = virtualPicked || ring[i]->IsVirtual();
        for (int i = 0; virtualPicked && i < count; ++i) {
            comps.Append(gml_InstanceGC(ring[i], 1000));
            hits.emplace_back(brp_CreateHitRecord(1000, ring[i]));
        }
        delete[] ring;
    }
    // Without this check a model with no such ring would leave both lists empty, and the checks
    // below would say nothing about virtual edges.
    ASSERT_TRUE(virtualPicked);
    int loops = 0;
    // The same ring is tested twice, here as hit records and below as a composite hit set, and
    // both forms must agree that it is one closed loop.
    EXPECT_TRUE(brp_Query::GetNumLoops(static_cast<int>(hits.size()), Raw(hits).data(), &part.rep, loops));
    EXPECT_EQ(loops, 1);
    gdy_CompositeHitSet set;
    brp_ConvertGmlToCompHitSet(set, comps);
    EXPECT_TRUE(brp_Query::IsValidEdgeLoop(set, part.list.EvaluatedRep()));
}

TEST(BrpNodeGcRelation, AllThreeFieldsDecideEquality) {
    const brp_NodeGcRelation none;
    EXPECT_EQ(none.gcType, INVALID_COMP_TYPE);
    const brp_NodeGcRelation onFace(4, 9, FACE_TYPE), onEdge(4, 9, COEDGE_TYPE);
    // The two relations differ only in their type, so a comparison of the two numbers alone would
    // wrongly call them equal.
    EXPECT_NE(onFace, onEdge);
    EXPECT_EQ(onFace, onFace);
    EXPECT_EQ(onFace, brp_NodeGcRelation(4, 9, FACE_TYPE));
    EXPECT_NE(onFace, brp_NodeGcRelation(5, 9, FACE_TYPE));
    // Starts with the invalid type, so equality after the assignment shows that the type was
    // carried over along with the numbers.
    brp_NodeGcRelation copy;
    copy = onEdge;
    EXPECT_EQ(copy, onEdge);
}

}  // namespace

}  // namespace CAE_TEST_FILE
