// Hit records as the viewer's contexts see them: the code-to-type table both ways, the fields a
// context carries through a record and back, equality that ignores where the pick landed, and
// reference-point hits.
#include <gtest/gtest.h>

#include <memory>

#include "app/ftr/ftr_FeatureList.h"
#include "brp/impl/brp_HitRecord.h"
#include "brp/impl/brp_RefHitRecord.h"

namespace CAE_TEST_FILE {

namespace {

// Every field set here except the kind differs from what a record made without a context reports
// further down (side 116, flag false, empty name, limit 20, not soft), so a field lost on the way
// through a record shows up as a wrong value. Only the hit code varies between callers.
gdy_CompositeHitCTX Context(int code) {
    gdy_CompositeHitCTX context;
    context.compositeType = gdy_COMPOSITE_SINGLE;
    context.hitRecKind = 1000;
    context.compHitCode = code;
    context.side = 107;
    context.instanceId = 4;
    context.flag = true;
    context.name = "pick";
    context.limit = 33;
    context.softVirtualTopology = true;
    return context;
}

// A record of the mesh kind, to compare geometry hits against.
class MeshKindRecord : public gdy_HitRecord {
public:
    // Kind 1002 differs from the 1000 of geometry hits and the 1005 of reference-point hits.
    // IsEqual is not overridden, so a comparison with this record on the left runs the inherited
    // one.
    MeshKindRecord() : gdy_HitRecord(1002) {}
    gdy_HitRecord* CopyRecord() const override { return new MeshKindRecord(*this); }
};

TEST(BrpHitContext, CodesMapToTypesNamesAndBack) {
    struct Row {
        int code;
        brp_HitRecord::brp_CType type;
        // The code the record hands back, kept apart from the code going in because the mapping is
        // not one to one: 26 reads as BODY but returns as 8, and 5, 18 and -1 read as NONE and
        // return as 0.
        int written;
        const char* name;
    };
    const Row rows[] = {
        {12, brp_HitRecord::VERTEX, 12, "Vertex"}, {11, brp_HitRecord::EDGE, 11, "Edge"},
        {10, brp_HitRecord::FACE, 10, "Face"},     {9, brp_HitRecord::CELL, 9, "Cell"},
        {8, brp_HitRecord::BODY, 8, "Body"},       {26, brp_HitRecord::BODY, 8, "Body"},
        {7, brp_HitRecord::ALL_BODIES, 7, "AllBodies"}, {13, brp_HitRecord::REF_POINT, 13, "Ref Point"},
        {0, brp_HitRecord::NONE, 0, ""},           {5, brp_HitRecord::NONE, 0, ""},
        {18, brp_HitRecord::NONE, 0, ""},          {-1, brp_HitRecord::NONE, 0, ""},
    };
    for (const Row& row : rows) {
        // The expectations below do not stop the loop, so the trace tells which input code a
        // failure belongs to.
        SCOPED_TRACE(row.code);
        const brp_HitRecord hit(Context(row.code), 3, 0.5f, g3d_Point(1, 2, 3));
        EXPECT_EQ(hit.Type(), row.type);
        EXPECT_EQ(hit.GetTypeName(), cow_String(row.name));
        EXPECT_EQ(hit.GetCompositeHitCTX(gdy_COMPOSITE_ZSORT).compHitCode, row.written);
    }
}

TEST(BrpHitContext, AContextPassesThroughARecordAndBack) {
    const brp_HitRecord hit(Context(10), 3, 0.25f, g3d_Point(1, 2, 3));
    EXPECT_EQ(hit.GetKind(), 1000);
    EXPECT_EQ(hit.GetDepth(), 0.25f);
    EXPECT_EQ(hit.GetPoint(), g3d_Point(1, 2, 3));
    // Context sets no body, yet the record reports body 1.
    EXPECT_EQ(hit.BodyId(), 1u);
    EXPECT_EQ(hit.Index(), 3u);
    EXPECT_EQ(hit.InstanceId(), 4u);
    EXPECT_TRUE(hit.HasSide());
    EXPECT_FALSE(hit.ExcludedLowerDimEntity());

    const gdy_CompositeHitCTX back = hit.GetCompositeHitCTX(gdy_COMPOSITE_ZSORT);
    gdy_CompositeHitCTX expected = Context(10);
    expected.compositeType = gdy_COMPOSITE_ZSORT;   // the caller's, not the pick's
    EXPECT_EQ(back.compositeType, expected.compositeType);
    EXPECT_EQ(back.hitRecKind, 1000);
    EXPECT_TRUE(back.SameTarget(expected));
    EXPECT_EQ(back.flag, true);
    EXPECT_EQ(back.limit, 33);
    // Context leaves value and flag2 alone, so they come back as 0 and false.
    EXPECT_EQ(back.value, 0);
    EXPECT_FALSE(back.flag2);

    // A record made without a context gives the default context's values.
    const gdy_CompositeHitCTX plain =
        brp_HitRecord(brp_HitRecord::EDGE, 1000, 1, 2, gdy_HitRecord::kNoSurfType).GetCompositeHitCTX(gdy_COMPOSITE_BITVEC);
    // The type alone supplies the code here: EDGE gives 11, as in the table above.
    EXPECT_EQ(plain.compHitCode, 11);
    EXPECT_EQ(plain.side, 116);
    // This is the instance passed to the constructor, not a default.
    EXPECT_EQ(plain.instanceId, 1000u);
    EXPECT_FALSE(plain.flag);
    EXPECT_TRUE(plain.name.IsEmpty());
    EXPECT_EQ(plain.limit, 20);
    EXPECT_FALSE(plain.softVirtualTopology);

    // Copies keep the base's point and depth.
    std::unique_ptr<gdy_HitRecord> copy(hit.CopyRecord());
    // The copy is made through the base pointer and owned by the caller, which must delete it.
    EXPECT_EQ(copy->GetPoint(), g3d_Point(1, 2, 3));
    EXPECT_EQ(copy->GetDepth(), 0.25f);
    EXPECT_EQ(copy->GetKind(), 1000);
}

TEST(BrpHitContext, EqualityIgnoresWhereThePickLandedButNothingElse) {
    const brp_HitRecord hit(Context(10), 3, 0.25f, g3d_Point(1, 2, 3));
    const brp_HitRecord elsewhere(Context(10), 3, 9.0f, g3d_Point(7, 8, 9));
    EXPECT_EQ(hit, elsewhere);
    EXPECT_TRUE(hit.IsEqual(elsewhere));

    // Each case starts again from Context(10) and changes one thing while point and depth stay
    // equal, so only that field can make the records differ.
    gdy_CompositeHitCTX other = Context(10);
    other.name = "other";
    EXPECT_FALSE(hit.IsEqual(brp_HitRecord(other, 3, 0.25f, g3d_Point(1, 2, 3))));
    other = Context(10);
    other.flag = false;
    EXPECT_FALSE(hit.IsEqual(brp_HitRecord(other, 3, 0.25f, g3d_Point(1, 2, 3))));
    other = Context(10);
    other.limit = 20;
    EXPECT_FALSE(hit.IsEqual(brp_HitRecord(other, 3, 0.25f, g3d_Point(1, 2, 3))));
    other = Context(10);
    other.softVirtualTopology = false;
    EXPECT_FALSE(hit.IsEqual(brp_HitRecord(other, 3, 0.25f, g3d_Point(1, 2, 3))));
    // Here the contexts are identical and only the index differs, 4 against 3.
    EXPECT_FALSE(hit.IsEqual(brp_HitRecord(Context(10), 4, 0.25f, g3d_Point(1, 2, 3))));

    // Records of other kinds are never equal to a geometry hit, either way round.
    const brp_RefHitRecord ref(Context(13), 3, 0.25f);
    const MeshKindRecord mesh;
    // ref shares number 3, instance 4 and depth 0.25 with hit, so matching numbers must not be
    // enough. Both orders are tested because the record on the left decides which comparison runs.
    EXPECT_FALSE(hit.IsEqual(ref));
    EXPECT_FALSE(hit.IsEqual(mesh));
    EXPECT_FALSE(ref.IsEqual(hit));
    EXPECT_FALSE(mesh.IsEqual(hit));
}

TEST(BrpHitContext, ReferencePointHits) {
    const brp_RefHitRecord ref(Context(13), 12, 0.5f);
    // The kind is the record's own: the context passed in said 1000.
    EXPECT_EQ(ref.GetKind(), 1005);
    EXPECT_EQ(ref.FeatureId(), 12u);
    EXPECT_EQ(ref.InstanceId(), 4u);
    EXPECT_EQ(ref.GetDepth(), 0.5f);
    const gdy_CompositeHitCTX context = ref.GetCompositeHitCTX(gdy_COMPOSITE_ZSORT);
    EXPECT_EQ(context.compositeType, gdy_COMPOSITE_ZSORT);
    EXPECT_EQ(context.hitRecKind, 1005);
    EXPECT_EQ(context.compHitCode, 13);
    EXPECT_EQ(context.instanceId, 4u);
    // Side 107 and the name "pick" went in with the context but are not carried: the side returns
    // as 116 and the name empty.
    EXPECT_EQ(context.side, 116);
    EXPECT_TRUE(context.name.IsEmpty());

    // This constructor takes the feature id, the instance and the depth, so 12 and 4 match the
    // record built from the context; changing either one below breaks equality.
    EXPECT_TRUE(ref.IsEqual(brp_RefHitRecord(12, 4, 3.0f)));   // depth does not count
    EXPECT_FALSE(ref.IsEqual(brp_RefHitRecord(12, 5, 0.5f)));
    EXPECT_FALSE(ref.IsEqual(brp_RefHitRecord(11, 4, 0.5f)));

    // No model for the instance: no point, the output untouched.
    ftr_FeatureList list;
    // Starting from a nonzero point makes any write by the failing call visible.
    gsl_Point point(1, 2, 3);
    EXPECT_FALSE(ref.ComputePoint(&list.ConstEvaluatedRep(), point));
    EXPECT_EQ(point, gsl_Point(1, 2, 3));
    // A null representation is accepted and reported as failure, like an instance that is not
    // there.
    EXPECT_FALSE(ref.ComputePoint(nullptr, point));
    cow_List<g3d_Point> points;
    ref.GetPointsOn(&list.ConstEvaluatedRep(), points);
    EXPECT_TRUE(points.IsEmpty());
}

}  // namespace

}  // namespace CAE_TEST_FILE
