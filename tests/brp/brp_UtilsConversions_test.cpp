// The geometry utility functions over the L-block (whose edge and coedge numbers differ): hit
// records to components by either representation, soft lookups, round trips through composite
// hit sets, growing picks, copied bodies, set ids and the number format of script text.
#include <gtest/gtest.h>

#include <memory>

#include "aci/impl/aci_EntityList.h"
#include "aci/impl/aci_Handles.h"
#include "app/ftr/ftr_FeatureList.h"
#include "app/gdy/gdy_CompositeHit.h"
#include "app/gdy/gdy_SingleCompHit.h"
#include "app/gsl/gsl_Matrix.h"
#include "app/omi/omi_BlkBitVect.h"
#include "brp/impl/brp_EvaluatedGeom.h"
#include "brp/impl/brp_FormatData.h"
#include "brp/impl/brp_HitRecord.h"
#include "brp/impl/brp_RefHitRecord.h"
#include "brp/impl/brp_Utils.h"
#include "brp_display_fixtures.h"
#include "fixtures/inert_integrator.h"
#include "fixtures/vtp_models.h"
#include "gml/impl/gml_CellGI.h"
#include "gml/impl/gml_CoedgeGI.h"
#include "gml/impl/gml_FaceGI.h"
#include "gml/impl/gml_GeometricModel.h"
#include "gml/impl/gml_VertexGI.h"

namespace CAE_TEST_FILE {

namespace {

using brp_display::DisplayedPart;
using R = brp_HitRecord;

// Gives each test its own displayed L-block, stored as instance 1000. The tests reach it in two
// ways: through Rep(), the evaluated representation, and through part->rep, the display
// representation. A skip in SetUp also skips the test body, so the tests may use m without a null
// check.
class BrpUtilsL : public ::testing::Test {
protected:
    void SetUp() override {
        part = std::make_unique<DisplayedPart>(brp_display::LBlock());
        if (!part->model) GTEST_SKIP() << "the kernel refused the L-block";
        m = part->model;
    }
    const ftr_EvaluatedRep& Rep() const { return part->list.ConstEvaluatedRep(); }
    std::unique_ptr<DisplayedPart> part;
    // Borrowed from part, so it must not be deleted or used after part is gone.
    gml_GeometricModel* m = nullptr;
};

TEST_F(BrpUtilsL, RecordsFindTheirComponentsByEitherRepresentation) {
    // Lookups come in two forms: the evaluated representation with a record by reference, and the
    // display representation with a record by pointer. Both must end at the same component object.
    const gdy_DisplayRep* rep = &part->rep;
    for (R::brp_CType type : {R::VERTEX, R::EDGE, R::FACE, R::CELL}) {
        // The arguments after the type are the instance id, the body, the index within that body
        // and the side. Index 1 exists for all four types.
        const R hit(type, 1000, 1, 1, 116);
        const gml_GeometricComponent* byEval = brp_GetGC(Rep(), hit);
        ASSERT_NE(byEval, nullptr) << type;
        EXPECT_EQ(brp_GetGC(rep, &hit), byEval) << type;
        EXPECT_EQ(brp_GetInstanceGC(rep, &hit), gml_InstanceGC(byEval, 1000));
    }
    // Index 2 rules out a lookup that ignores the index and simply returns the first face.
    const R face2(R::FACE, 1000, 1, 2, 116);
    EXPECT_EQ(brp_GetFace(rep, &face2).Component(), m->GetFace(2));
    EXPECT_EQ(brp_GetFace(rep, &face2).InstanceId(), 1000u);
    // Types 1004 to 1007 name no component; the pair keeps the instance id.
    for (R::brp_CType type : {R::BODY, R::ALL_BODIES, R::REF_POINT, R::NONE}) {
        const R hit(type, 1000, 1, 1, 116);
        EXPECT_EQ(brp_GetGC(Rep(), hit), nullptr) << type;
        EXPECT_EQ(brp_GetGC(rep, &hit), nullptr) << type;
        // The pair is therefore not empty in both halves: a caller has to test Component() and
        // cannot conclude from a valid instance id that something was found.
        const gml_InstanceGC pair = brp_GetInstanceGC(rep, &hit);
        EXPECT_EQ(pair.InstanceId(), 1000u);
        EXPECT_EQ(pair.Component(), nullptr);
    }
    // Index 0 and past the count name nothing; a missing body gives the empty pair.
    EXPECT_EQ(brp_GetGC(Rep(), R(R::EDGE, 1000, 1, 0, 116)), nullptr);
    // The L-block has 18 edges and 8 faces, so 19 and the 9 below are the first indices past the
    // end.
    EXPECT_EQ(brp_GetGC(Rep(), R(R::EDGE, 1000, 1, 19, 116)), nullptr);
    EXPECT_EQ(brp_GetGC(Rep(), R(R::FACE, 1000, 1, 9, 116)), nullptr);
    // The model's components all belong to body 1, so body 2 fails although face 1 exists.
    const R otherBody(R::FACE, 1000, 2, 1, 116);
    EXPECT_TRUE(brp_GetFace(rep, &otherBody).IsEmpty());
    // A null record is accepted and gives a pair without a component.
    EXPECT_EQ(brp_GetFace(rep, nullptr).Component(), nullptr);
}

TEST_F(BrpUtilsL, SoftEdgesAreLookedUpOnlyThroughTheIntegrator) {
    // The soft flag is set through a context, which the record is then built from; the record's
    // index is 3.
    const R soft = [] {
        gdy_CompositeHitCTX c;
        c.hitRecKind = 1000;
        c.compHitCode = gdy_COMPHIT_EDGES;
        c.instanceId = 1000;
        c.softVirtualTopology = true;
        return R(c, 3, 0.0f, g3d_Point());
    }();
    ASSERT_TRUE(soft.SoftVirtualTopology());
    // Edge 3 exists as an ordinary edge, so null here shows that a soft record does not fall back
    // to the ordinary numbering.
    EXPECT_EQ(brp_GetGC(Rep(), soft), nullptr);   // no integrator
    auto* integrator = new gml_modeltest::InertIntegrator;
    m->SetVirtualCompIntegrator(integrator);
    // The integrator now reports virtual components but has no soft edges, so index 3 is above a
    // count of 0 and the lookup fails on the range instead of on a missing integrator.
    integrator->SetHasVirtualComps(true);
    EXPECT_EQ(integrator->SoftEdgeCount(), 0);
    EXPECT_EQ(brp_GetGC(Rep(), soft), nullptr);   // above the soft-edge count
    // Vertex 1 is an ordinary vertex of the block, yet the lookup with the last argument true does
    // not return it.
    EXPECT_EQ(brp_GetVertexGI(*m, 1, true), nullptr);
    // The same index without the flag is the ordinary edge.
    EXPECT_EQ(brp_GetGC(Rep(), R(R::EDGE, 1000, 1, 3, 116)), m->GetCoedge(m->EdgeToCoedge(3)));
    // Switched back so that the model is torn down in the state it had before the test.
    integrator->SetHasVirtualComps(false);
}

TEST_F(BrpUtilsL, EveryComponentRoundTripsThroughACompositeHitSet) {
    cow_List<gml_InstanceGC> all;
    // Component numbers start at 1 and the getter gives null past the last one, which ends the
    // loop.
    for (int v = 1; m->GetVertex(v); ++v) all.Append(gml_InstanceGC(m->GetVertex(v), 1000));
    // Edges are walked by edge number and mapped to one coedge each; walking the coedges would
    // list an edge once for each face that uses it.
    for (unsigned e = 1; e <= static_cast<unsigned>(m->NumberOfEdges()); ++e)
        all.Append(gml_InstanceGC(m->GetCoedge(m->EdgeToCoedge(e)), 1000));
    for (int f = 1; m->GetFace(f); ++f) all.Append(gml_InstanceGC(m->GetFace(f), 1000));
    for (int c = 1; m->GetCell(c); ++c) all.Append(gml_InstanceGC(m->GetCell(c), 1000));
    // 12 vertices, 18 edges, 8 faces and 1 cell make 39 components.
    ASSERT_EQ(all.Size(), 12 + 18 + 8 + 1);

    // Each component's record names it by its viewer id: an edge by its number.
    for (int i = 0; i < all.Size(); ++i) {
        std::unique_ptr<R> record(brp_CreateHitRecord(1000, all[i].Component()));
        ASSERT_TRUE(record);
        unsigned body = 0, index = 0;
        // Fills body and index by reference. For an edge the index is its edge number and not the
        // coedge's own index, which is why the L-block, where the two differ, is used.
        brp_GetBrpIds(all[i].Component(), body, index);
        EXPECT_EQ(body, 1u);
        EXPECT_EQ(record->Index(), index);
        EXPECT_EQ(record->Side(), 116);
        // The reverse lookup must return the very coedge that EdgeToCoedge chose, not the other
        // one on the same edge.
        EXPECT_EQ(brp_GetGC(Rep(), *record), all[i].Component());
    }
    gdy_CompositeHitSet hits;
    brp_ConvertGmlToCompHitSet(hits, all);
    EXPECT_EQ(hits.NumHits(), all.Size());
    cow_List<gml_InstanceGC> back;
    EXPECT_TRUE(brp_ConvertCompHitSetToGml(&hits, Rep(), back));
    ASSERT_EQ(back.Size(), all.Size());
    // Membership is checked instead of position, so the order after the round trip is left open.
    // Together with the equal sizes and the distinct inputs this shows that nothing was lost or
    // added.
    for (int i = 0; i < all.Size(); ++i) EXPECT_TRUE(back.IsMember(all[i])) << i;

    omu_Varray<void*> records;
    EXPECT_EQ(brp_ConvertCompHitSetToBrp(hits, records), all.Size());
    omu_Varray<void*> v, e, f, c, p;
    // Sorts the records by type into vertices, edges, faces, cells and reference points, in that
    // order of arguments.
    brp_splitOmuArray(records, v, e, f, c, p);
    EXPECT_EQ(v.length(), 12);
    EXPECT_EQ(e.length(), 18);
    EXPECT_EQ(f.length(), 8);
    EXPECT_EQ(c.length(), 1);
    // The caller owns the records and frees each once, through this array and not through the five
    // sorted ones. The cast is needed because deleting a void pointer is undefined.
    for (void* r : records) delete static_cast<gdy_HitRecord*>(r);
}

TEST(BrpUtilsSets, EmptySetsAndForeignHits) {
    ftr_FeatureList list;
    gdy_CompositeHitSet empty;
    omu_Varray<void*> records;
    EXPECT_EQ(brp_ConvertCompHitSetToBrp(empty, records), 0);
    cow_List<gml_InstanceGC> out;
    // A prior entry makes the check stronger: after converting an empty set the size must still be
    // 1, so the list was neither cleared nor extended.
    out.Append(gml_InstanceGC(nullptr, 5));
    EXPECT_TRUE(brp_ConvertCompHitSetToGml(&empty, list.ConstEvaluatedRep(), out));
    EXPECT_EQ(out.Size(), 1);
    // A reference-point hit becomes a reference-point record; a mesh hit none.
    gdy_CompositeHitSet mixed;
    auto* ref = new gdy_BitVecCompHit(gdy_HITREC_REFPOINT, gdy_COMPHIT_VERTICES, gdy_SURF_NONE, 1000);
    ref->AddHit(2);
    mixed.AddHit(ref);
    auto* mesh = new gdy_BitVecCompHit(gdy_HITREC_MESH, gdy_COMPHIT_ELEMENTS, gdy_SURF_NONE, 1000);
    mesh->AddHit(1);
    mixed.AddHit(mesh);
    // Two hits go in and one record comes out: the mesh hit is left out without an error code, so
    // a caller can only notice it by comparing counts.
    EXPECT_EQ(brp_ConvertCompHitSetToBrp(mixed, records), 1);
    ASSERT_EQ(records.length(), 1);
    // A void pointer cannot be the source of a dynamic_cast, so it is first cast to the record
    // base class.
    EXPECT_NE(dynamic_cast<brp_RefHitRecord*>(static_cast<gdy_HitRecord*>(records[0])), nullptr);
    omu_Varray<void*> v, e, f, c, p;
    brp_splitOmuArray(records, v, e, f, c, p);
    EXPECT_EQ(p.length(), 1);
    delete static_cast<gdy_HitRecord*>(records[0]);
    // Unlike the conversion to records, the conversion to components reports hits it cannot turn
    // into a component by returning false.
    EXPECT_FALSE(brp_ConvertCompHitSetToGml(&mixed, list.ConstEvaluatedRep(), out));
}

TEST_F(BrpUtilsL, GrowingPicks) {
    gdy_CompositeHitSet out;
    // A face hit already in the set lets the checks below tell a set left alone from one that was
    // emptied.
    auto* keep = new gdy_BitVecCompHit(gdy_HITREC_GEOMETRY, gdy_COMPHIT_FACES, gdy_SURF_NONE, 1000);
    keep->AddHit(1);
    out.AddHit(keep);
    // By curvature: an edge hit leaves the set alone; a face hit leaves one bit-vector hit.
    gdy_BitVecCompHit edge(gdy_HITREC_GEOMETRY, gdy_COMPHIT_EDGES, gdy_SURF_NONE, 1000);
    edge.AddHit(1);
    EXPECT_EQ(brp_HitsByCurvature(*m, edge, &part->rep, out, true, true), 0);
    EXPECT_EQ(out.NumCompositeHits(), 1);
    gdy_BitVecCompHit face(gdy_HITREC_GEOMETRY, gdy_COMPHIT_FACES, gdy_SURF_NONE, 1000);
    face.AddHit(1);
    // The picked face itself counts, so the result is at least 1 even if no neighbour joins by
    // curvature.
    EXPECT_GE(brp_HitsByCurvature(*m, face, &part->rep, out, true, true), 1);
    // The set held one composite hit before the call and still holds one, so the result is not
    // stacked as a second hit for the same instance.
    ASSERT_EQ(out.NumCompositeHits(), 1);
    EXPECT_EQ(out.GetNthHit(0)->StorageForm(), gdy_COMPOSITE_BITVEC);
    EXPECT_TRUE(out.GetNthHit(0)->HasHit(1));

    // By feature angle: vertex and cell hits do nothing; reinforcements only on a model without
    // any empties the set; otherwise the set holds the selection.
    gdy_CompositeHitCTX ctx;
    ctx.hitRecKind = 1000;
    ctx.instanceId = 1000;
    const omu_Varray<cax_ENTITY> none;
    for (int code : {gdy_COMPHIT_VERTICES, gdy_COMPHIT_CELLS}) {
        // The type is given twice, in the seed's context and as a separate argument, and the two
        // are kept the same.
        ctx.compHitCode = code;
        EXPECT_EQ(brp_propagateHitsByAngle(*m, 30, gdy_SingleCompHit(ctx, 1, 0, gsl_Point()), true, true, false,
                                           &part->rep, code, out, none), 0);
        EXPECT_EQ(out.NumCompositeHits(), 1);
    }
    ctx.compHitCode = gdy_COMPHIT_FACES;
    const gdy_SingleCompHit seed(ctx, 1, 0, gsl_Point());
    // Only the third flag differs from the calls that keep the set. A return of 0 therefore does
    // not tell whether out was kept or emptied; its contents have to be looked at.
    EXPECT_EQ(brp_propagateHitsByAngle(*m, 30, seed, true, true, true, &part->rep, 10, out, none), 0);
    EXPECT_EQ(out.NumCompositeHits(), 0);
    gml_GeometricModel::CompList selected;
    // The model's own selection from face 1 with the same angle supplies the expected count, so
    // the test does not depend on how many faces the angle reaches.
    m->SelectByFeatAngle(1, FACE_TYPE, 100, true, true, selected);
    const int n = brp_propagateHitsByAngle(*m, 100, seed, true, true, false, &part->rep, 10, out, none);
    EXPECT_EQ(n, selected.length());
    // Faces of the block meet at 90 degrees, which is below 100, so the selection must go beyond
    // the seed.
    EXPECT_GT(n, 1);

    // Ambiguous seeds: a seed the propagated set already holds adds nothing.
    gdy_BitVecCompHit seeds(ctx);
    seeds.AddHit(1);
    gdy_CompositeHitSet propagated, seedSet;
    // Face 1 is not yet in the propagated set, so this one seed is counted and its selection is
    // added there.
    EXPECT_EQ(brp_AmbiguousHitsByAngle(*m, 100, seeds, true, true, false, &part->rep, propagated, seedSet), 1);
    const int grown = propagated.NumHits();
    EXPECT_EQ(grown, n);
    // A fresh seed set leaves propagated as the only state carried over from the first call, so
    // the 0 below is due to face 1 being in it already.
    gdy_CompositeHitSet seedSet2;
    EXPECT_EQ(brp_AmbiguousHitsByAngle(*m, 100, seeds, true, true, false, &part->rep, propagated, seedSet2), 0);
    EXPECT_EQ(propagated.NumHits(), grown);
}

TEST_F(BrpUtilsL, FeatureAngleSelectionOfEdgesExpandsWithinThePickedEdges) {
    // The edges of the top face (z = 10), given as viewer ids: edge numbers.
    const gml_FaceGI* top = vtp_fixtures::FacesInPlaneZ(*m, 10).front();
    omu_Varray<int> edges;
    ASSERT_TRUE(m->FaceEdges(static_cast<unsigned>(top->GetGCIndex()), edges));
    // The top of an L has six sides; any other number would mean that the wrong face was found.
    ASSERT_EQ(edges.length(), 6);
    omi_BlkBitVect ids;
    for (int e : edges) ids.Set(e);
    omu_Varray<cax_ENTITY> entities;
    // Turns the edge numbers into kernel entities, which serve below as the limit for the growing
    // selection.
    brp_GetAcisEntities(&ids, gdy_COMPHIT_EDGES, *m, entities);
    EXPECT_EQ(entities.length(), 12);   // both coedges of each edge
    for (int e : edges) {
        const omu_Varray<int>* ring = m->EdgeCoedgeList(static_cast<unsigned>(e));
        for (int c : *ring) {
            bool found = false;
            // The wrapper is compared by the kernel entity inside it, since that is what
            // identifies the coedge.
            for (cax_ENTITY x : entities) found |= x.entity == m->GetCoedge(c)->CaxRepresentation().entity;
            EXPECT_TRUE(found) << "coedge " << c << " of edge " << e;
        }
    }
    // Growing from one of them by a wide angle stays on the top loop and reaches all six.
    gdy_CompositeHitCTX ctx;
    ctx.hitRecKind = 1000;
    ctx.instanceId = 1000;
    ctx.compHitCode = gdy_COMPHIT_EDGES;
    gdy_CompositeHitSet out;
    // The top edges turn by 90 degrees at the corners, within the limit of 100, but so do the
    // vertical edges that start there. The list of entities is what keeps those out and the result
    // at six.
    brp_propagateHitsByAngle(*m, 100, gdy_SingleCompHit(ctx, edges[0], 0, gsl_Point()), true, true, false,
                             &part->rep, 11, out, entities);
    ASSERT_EQ(out.NumCompositeHits(), 1);
    cow_List<int> got;
    out.GetNthHit(0)->GetIndices(got);
    EXPECT_EQ(got.Size(), 6);
    // The indices are edge numbers again, the same numbering as the input, so they can be compared
    // without going through coedges.
    for (int e : edges) EXPECT_TRUE(got.IsMember(e)) << e;
}

TEST_F(BrpUtilsL, CopiedBodiesSetIdsAndTheNumberFormat) {
    // A part: one copy and the identity; without a model, success with nothing.
    ftr_PrimaryObject partObject(&part->list, 129);
    std::vector<gsl_Matrix> transforms;
    // Starts empty and is filled by each call; it has to be cleared with cax_ClearEntityList
    // before it is used again.
    cax_ENTITY_LIST bodies{nullptr, 0};
    EXPECT_EQ(brp_GetCopiedAcisBodyList(partObject, transforms, bodies), 1);
    EXPECT_EQ(bodies.count, 1);
    // Each body has a transform at the same position in the other list, so the two counts must
    // match.
    ASSERT_EQ(transforms.size(), 1u);
    EXPECT_EQ(transforms[0], gsl_Matrix());
    ASSERT_NE(bodies.items[0], nullptr);
    EXPECT_NE(bodies.items[0], CaxEntity(m->GetCaxBody()).entity);   // a copy, not the model's body
    cax_ClearEntityList(&bodies);
    ftr_FeatureList emptyList;
    ftr_PrimaryObject emptyPart(&emptyList, 129);
    // Emptied by hand so that the check below shows this call added no transform.
    transforms.clear();
    EXPECT_EQ(brp_GetCopiedAcisBodyList(emptyPart, transforms, bodies), 1);
    EXPECT_EQ(bodies.count, 0);
    EXPECT_TRUE(transforms.empty());
    cax_ClearEntityList(&bodies);
    // An assembly: instance 1000 and instances without geometry are skipped.
    ftr_FeatureList assembly;
    // Copies are stored because the fixture's part still holds m itself.
    assembly.GetEvaluatedRep().SetGeom(1000, new brp_EvaluatedGeom(1000, m->Copy(false)));
    assembly.GetEvaluatedRep().SetGeom(4, new brp_EvaluatedGeom(4, m->Copy(false)));
    // Built without a model, so instance 5 has an entry but no body to copy.
    assembly.GetEvaluatedRep().SetGeom(5, new brp_EvaluatedGeom(5));
    const gsl_Matrix moved = gsl_Matrix::Translation(gsl_Vector(3, 0, 0));
    assembly.GetEvaluatedRep().SetTransform(4, moved);
    ftr_PrimaryObject root(&assembly, 128);
    EXPECT_EQ(brp_GetCopiedAcisBodyList(root, transforms, bodies), 1);
    // Of the instances 1000, 4 and 5 only 4 remains, and its transform is the translation by 3
    // along x set above.
    EXPECT_EQ(bodies.count, 1);
    ASSERT_EQ(transforms.size(), 1u);
    EXPECT_EQ(transforms[0], moved);
    cax_ClearEntityList(&bodies);
    // Kind 7 is neither the 129 used for a part nor the 128 used for an assembly, so the call
    // returns 0.
    EXPECT_EQ(brp_GetCopiedAcisBodyList(ftr_PrimaryObject(&assembly, 7), transforms, bodies), 0);

    // The 7 shows that a failed call, here for a face, leaves the caller's list as it was.
    cow_List<int> setIds{7};
    EXPECT_FALSE(brp_GetEdgeSetIds(m->GetFace(1), setIds));
    EXPECT_EQ(setIds, cow_List<int>{7});
    EXPECT_TRUE(brp_GetEdgeSetIds(m->GetCoedge(m->EdgeToCoedge(1)), setIds));

    brp_FormatData& format = brp_FormatData::Get();
    EXPECT_EQ(&format, &brp_FormatData::Get());
    EXPECT_EQ(format.Kind(), 1);
    EXPECT_EQ(format.Second(), 20);
    EXPECT_EQ(format.Third(), 6);
    // In binary floating point 0.1 + 0.2 gives 0.30000000000000004; the text must come out without
    // that trailing error.
    EXPECT_EQ(format.FormatDigits(0.1 + 0.2), "0.3");
    // The reference format must not be used after this. Instance() then gives null, so it does not
    // create the object by itself.
    brp_FormatData::Release();
    EXPECT_EQ(omi_SingletonBase<brp_FormatData>::Instance(), nullptr);
}

}  // namespace

}  // namespace CAE_TEST_FILE
