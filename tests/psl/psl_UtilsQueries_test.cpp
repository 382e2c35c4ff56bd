// Queries on single picks over the box part: distances from a face's and a datum's plane, the
// owner feature of each kind of pick, the side, interior and beam tests, and the arrow of a face
// pick.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "app/bme/bme_Mesh.h"
#include "app/bmg/bmg_HitRecord.h"
#include "app/dtf/dtf_HitRecord.h"
#include "app/dtu/dtu_DatumPlane.h"
#include "app/ftr/ftr_PartInstance.h"
#include "app/gru/gru_DirectionArrow.h"
#include "app/gsl/gsl_Matrix.h"
#include "app/gsl/gsl_References.h"
#include "brp/impl/brp_HitRecord.h"
#include "brp/impl/brp_Utils.h"
#include "fixtures/mesh_grids.h"
#include "gml/impl/gml_FaceGI.h"
#include "fixtures/vtp_models.h"
#include "gml/impl/gml_GeometricModel.h"
#include "gml/impl/gml_VertexGI.h"
#include "mes/impl/mes_EvaluatedMesh.h"
#include "psl/impl/psl_Utils.h"
#include "fixtures/part_scene.h"

namespace CAE_TEST_FILE {

namespace {

gsl_Dot DotAt(double x, double y, double z) {
    gsl_Dot dot;
    dot.SetPoint(gsl_Point(x, y, z));
    return dot;
}

// The number of the box face whose plane has the normal along the axis (0 x, 1 y, 2 z) at the
// given coordinate, in the instance's own frame; 0 when none.
unsigned FaceOn(const part_scene::ScenePart& part, unsigned instance, int axis, double at) {
    for (unsigned f = 1; f <= 6; ++f) {
        const gml_FaceGI* face =
            brp_GetFaceGI(&part.list.ConstEvaluatedRep(), brp_HitRecord(brp_HitRecord::FACE, instance, 1, f, 116));
        gsl_Point root;
        gsl_Vector normal;
        if (!face || !face->GetPlaneSurfaceData(root, normal)) continue;
        const double n[3] = {normal.GetX(), normal.GetY(), normal.GetZ()};
        const double r[3] = {root.X(), root.Y(), root.Z()};
        if (std::fabs(std::fabs(n[axis]) - 1.0) < 1e-9 && std::fabs(r[axis] - at) < 1e-9) return f;
    }
    return 0;
}

// A record of a kind none of the queries knows.
struct OtherRecord : gdy_HitRecord {
    OtherRecord() : gdy_HitRecord(1003) {}
    gdy_HitRecord* CopyRecord() const override { return new OtherRecord(*this); }
};

void InstallMesh(part_scene::ScenePart& part, unsigned instance, bme_Mesh* mesh) {
    static_cast<mes_EvaluatedMesh*>(
        part.list.GetEvaluatedRep().GetDataByType(instance, ftr_FeatureList::MeshDataAtom()))
        ->SetNativeMesh(mesh, &part.list);
}

}  // namespace

TEST(PslUtilsQueries, DistancesAreSignedAndFollowThePlacement) {
    part_scene::ScenePart part({3, 4});
    const ftr_EvaluatedRep& evaluated = part.list.ConstEvaluatedRep();
    const unsigned top = FaceOn(part, 4, 2, 10.0);
    const unsigned side = FaceOn(part, 4, 0, 10.0);
    ASSERT_NE(top, 0u);
    ASSERT_NE(side, 0u);
    const gml_FaceGI* topFace = brp_GetFaceGI(&evaluated, brp_HitRecord(brp_HitRecord::FACE, 4, 1, top, 116));
    const gml_FaceGI* sideFace = brp_GetFaceGI(&evaluated, brp_HitRecord(brp_HitRecord::FACE, 4, 1, side, 116));
    const gsl_Matrix moved = evaluated.GetTransform(4);
    struct Case {
        const char* name;
        const gml_FaceGI* face;
        gsl_Dot dot;
        double distance;  // in magnitude: the face's normal may point either way
    } cases[] = {
        {"above the top", topFace, DotAt(25, 5, 13), 3.0},
        {"on the top", topFace, DotAt(21, 1, 10), 0.0},
        // The instance is moved by 20 in x: its face x = 10 lies at x = 30.
        {"beside the moved side", sideFace, DotAt(35, 5, 5), 5.0},
        {"at the unmoved side", sideFace, DotAt(10, 5, 5), 20.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        bool flag = true;
        EXPECT_NEAR(std::fabs(psl_DistanceBetweenPlaneAndPoint(c.face, moved, &c.dot, flag)), c.distance, 1e-9);
        EXPECT_FALSE(flag);
    }
    // Both sides of one plane answer opposite signs.
    bool flag = true;
    const gsl_Dot above = DotAt(25, 5, 13), below = DotAt(25, 5, 7);
    EXPECT_NEAR(psl_DistanceBetweenPlaneAndPoint(topFace, moved, &above, flag, 1e-3) +
                    psl_DistanceBetweenPlaneAndPoint(topFace, moved, &below, flag, 1e-3),
                0.0, 1e-9);

    const dtu_DatumPlane plane(7, 1000, gsl_Point(0, 0, 2), gsl_Vector(0, 0, 1));
    const gsl_Dot high = DotAt(1, 1, 7), low = DotAt(4, -3, -1);
    flag = true;
    EXPECT_NEAR(psl_DistanceBetweenPlaneAndPoint(&plane, &high, flag), 5.0, 1e-12);
    EXPECT_FALSE(flag);
    EXPECT_NEAR(psl_DistanceBetweenPlaneAndPoint(&plane, &low, flag, 0.5), -3.0, 1e-12);
    EXPECT_EQ(psl_DistanceBetweenPlaneAndPoint(static_cast<const dtu_DatumPlane*>(nullptr), &high, flag), 0.0);
}

TEST(PslUtilsQueries, TheOwnerOfAPickFollowsItsKindAndTheLock) {
    part_scene::ScenePart assembly({3, 4});
    part_scene::ScenePart part({1000});
    const unsigned face = FaceOn(part, 1000, 2, 10.0);
    const brp_HitRecord partFace(brp_HitRecord::FACE, 1000, 1, face, 116);
    const gml_GeometricComponent* gc = brp_GetGC(part.list.ConstEvaluatedRep(), partFace);
    ASSERT_NE(gc, nullptr);
    const brp_HitRecord instanceFace(brp_HitRecord::FACE, 3, 1, face, 116);
    const dtf_HitRecord partDatum(dtu_DATUM_POINT, 51, 1000), instanceDatum(dtu_DATUM_POINT, 53, 3);
    const bmg_HitRecord mesh(3, 0);
    OtherRecord other;
    struct Case {
        const char* name;
        const ftr_FeatureList* list;
        const gdy_HitRecord* hit;
        int owner;
    } cases[] = {
        {"part face", &part.list, &partFace, gc->GetModOpId(true)},
        {"datum on the part", &part.list, &partDatum, 51},
        {"datum of an instance", &assembly.list, &instanceDatum, 3},
        {"mesh", &assembly.list, &mesh, 3},
        {"another kind", &part.list, &other, 0},
        {"none", &part.list, nullptr, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(psl_GetOwnerFeatId(c.hit, *c.list), c.owner);
    }
    // A locked instance owns whatever is picked in it.
    const gml_GeometricComponent* instanceGC = brp_GetGC(assembly.list.ConstEvaluatedRep(), instanceFace);
    ASSERT_NE(instanceGC, nullptr);
    EXPECT_EQ(psl_GetOwnerFeatId(&instanceFace, assembly.list), instanceGC->GetModOpId(true));
    auto* locked = static_cast<ftr_PartInstance*>(assembly.list.Insert(new ftr_PartInstance(&assembly.list)));
    auto* free = static_cast<ftr_PartInstance*>(assembly.list.Insert(new ftr_PartInstance(&assembly.list)));
    locked->SetLockBits(4);
    const brp_HitRecord lockedFace(brp_HitRecord::FACE, locked->GetID(), 1, face, 116);
    const brp_HitRecord freeFace(brp_HitRecord::FACE, free->GetID(), 1, face, 116);
    EXPECT_EQ(psl_GetOwnerFeatId(&lockedFace, assembly.list), static_cast<int>(locked->GetID()));
    // Unlocked and without a model: nothing owns the pick.
    EXPECT_EQ(psl_GetOwnerFeatId(&freeFace, assembly.list), 0);
}

TEST(PslUtilsQueries, SideInteriorAndBeamTestsAskTheRecordsOwnKind) {
    part_scene::ScenePart part({1000});
    mesh_grids::Grid grid(mesh_grids::Cell::kHex, 2, 1, 1);
    InstallMesh(part, 1000, grid.Release().release());
    const brp_HitRecord face(brp_HitRecord::FACE, 1000, 1, FaceOn(part, 1000, 2, 10.0), 116);
    const brp_HitRecord edge(brp_HitRecord::EDGE, 1000, 1, 1, 116);
    const dtf_HitRecord datum(dtu_DATUM_POINT, 1, 1000);
    // A solid's face needs no side and lies outside; every datum needs a side.
    EXPECT_FALSE(psl_HitNeedsSideInfo(&face, part.rep.get()));
    EXPECT_TRUE(psl_HitNeedsSideInfo(&datum, part.rep.get()));
    EXPECT_FALSE(psl_HitNeedsSideInfo(nullptr, part.rep.get()));
    EXPECT_FALSE(psl_HitIsInterior(&face, &part.list));
    EXPECT_FALSE(psl_HitIsInterior(nullptr, &part.list));

    // Of the six faces of the first element exactly one, the one shared with the second, is
    // inside; the same as a record and as an entry of a hit set.
    int insideRecords = 0, insideSets = 0;
    for (int f = 0; f < 6; ++f) {
        const bmg_HitRecord elementFace(1002, 1000, static_cast<std::uint32_t>(8 * 0 + f), 116);
        insideRecords += psl_HitIsInterior(&elementFace, &part.list) ? 1 : 0;
        psl_HitSetRecord set;
        auto* hit = new gdy_BitVecCompHit(static_cast<gdy_HitRecType>(1002), static_cast<gdy_CompHitType>(4),
                                          static_cast<gdy_SurfType>(116), 1000);
        hit->AddHit(f);
        set.Set().AddCompositeHit(hit);
        insideSets += psl_HitIsInterior(&set, &part.list) ? 1 : 0;
    }
    EXPECT_EQ(insideRecords, 1);
    EXPECT_EQ(insideSets, 1);

    // Neither a solid's edge nor a hexahedral mesh holds a beam.
    omu_Varray<void*> records;
    records.append(const_cast<brp_HitRecord*>(&edge));
    psl_HitSetRecord elements;
    auto* all = new gdy_BitVecCompHit(static_cast<gdy_HitRecType>(1002), static_cast<gdy_CompHitType>(3),
                                      static_cast<gdy_SurfType>(116), 1000);
    all->AddHit(0);
    all->AddHit(1);
    elements.Set().AddCompositeHit(all);
    records.append(&elements);
    EXPECT_FALSE(psl_HitsContainBeams(&part.list, part.rep.get(), records));
}

TEST(PslUtilsQueries, TheArrowOfAFacePickStandsOnItsNormal) {
    part_scene::ScenePart part({1000});
    const brp_HitRecord face(brp_HitRecord::FACE, 1000, 1, FaceOn(part, 1000, 2, 10.0), 116);
    const gru_DirectionArrow arrow = psl_CreateArrow(face, part.list, *part.rep, false, false);
    const gru_DirectionArrow turned = psl_CreateArrow(face, part.list, *part.rep, true, false);
    ASSERT_FALSE(arrow.IsNull());
    EXPECT_NEAR(std::fabs(arrow.GetVector().Z()), arrow.GetVector().Length(), 1e-5);
    EXPECT_NEAR(arrow.GetPoint().Z(), 10.0, 1e-5);
    EXPECT_NEAR(arrow.GetVector().Z() + turned.GetVector().Z(), 0.0, 1e-5);
    // A record of a kind without an arrow gives the null arrow.
    OtherRecord other;
    EXPECT_TRUE(psl_CreateArrow(other, part.list, *part.rep, false, false).IsNull());
}

TEST(PslUtilsQueries, ADisplayPointIsThatOfAPickedReferenceOutsideTheExcludedInstances) {
    part_scene::ScenePart part({3, 4});
    // The reference finds its vertex again by the persistent ids of the model.
    part.models[1]->AddAndSynchPersIds(nullptr);
    const gml_VertexGI* corner = vtp_fixtures::VertexAt(*part.models[1], gsl_Point(10, 10, 10));
    ASSERT_NE(corner, nullptr);
    const brp_HitRecord vertex(brp_HitRecord::VERTEX, 4, 1, static_cast<unsigned>(corner->GetGCIndex()), 116);
    std::unique_ptr<gsl_Dot> dot(psl_CreateGslDot(&part.list, part.rep.get(), &vertex));
    ASSERT_NE(dot, nullptr);
    cow_List<cow_String> other, mine;
    other.Append(cow_String("Box-3"));
    mine.Append(cow_String("Box-3"));
    mine.Append(cow_String("Box-4"));
    g3d_Point out(-1, -1, -1, 0);
    // Instance 4 is moved by 20 in x.
    ASSERT_TRUE(psl_GetGslDotDisplayPoint(part.list, dot.get(), other, out));
    EXPECT_EQ(out, g3d_Point(30, 10, 10, 1));
    g3d_Point kept(-1, -1, -1, 0);
    EXPECT_FALSE(psl_GetGslDotDisplayPoint(part.list, dot.get(), mine, kept));
    // A point of coordinates names no pick.
    gsl_Dot coordinates = DotAt(1, 2, 3);
    EXPECT_FALSE(psl_GetGslDotDisplayPoint(part.list, &coordinates, other, kept));
    EXPECT_FALSE(psl_GetGslDotDisplayPoint(part.list, nullptr, other, kept));
    EXPECT_EQ(kept, g3d_Point(-1, -1, -1, 0));
}

}  // namespace CAE_TEST_FILE
