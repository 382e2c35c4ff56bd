// Mapped and swept regions: corners and sweep paths found through their descriptors, the stored
// records and deep copies.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "acm/impl/acm_MeshPropUtils.h"
#include "app/bas/bas_Mdb.h"
#include "app/cls/cls_Record.h"
#include "app/dbm/dbm_RecordStore.h"
#include "fixtures/rgn_part_list.h"
#include "gml/impl/gml_CoedgeGI.h"
#include "gml/impl/gml_FaceGI.h"
#include "gml/impl/gml_GeometricModel.h"
#include "gml/impl/gml_VertexGI.h"
#include "rgn/ftr/impl/rgnF_MapRegionProp.h"
#include "rgn/ftr/impl/rgnF_SweepRevRegionProp.h"
#include "rgn_test_support.h"

namespace CAE_TEST_FILE {

namespace {

// The corner count is written only when a map region is present and the caller passed a pointer.
// Callers preset it to -1, which tells an untouched count from a region with 0 corners.
bool HasMapRegion(const gml_GeometricComponent* gc, int* corners = nullptr) {
    cax_ENTITY e = gc->CaxRepresentation();
    int has = 0;
    cax_MeshPropUtils_GcHasAMapRegionProp(&e, &has);
    if (has && corners) {
        void** list = nullptr;
        cax_MeshPropUtils_GetMapRgnCorners(&e, corners, &list);
    }
    return has != 0;
}

// Asks the attribute on the entity itself, so it shows what was really attached and not what a
// control believes.
bool HasSweepRegion(const gml_GeometricComponent* gc) {
    cax_ENTITY e = gc->CaxRepresentation();
    int has = 0;
    cax_MeshPropUtils_GcHasASweepRegionProp(&e, &has);
    return has != 0;
}

class RegionControlsTest : public rgn_test::PlateTest {
protected:
    // The end vertices of the face's first two coedges as corners of the instance.
    cow_List<gml_InstanceGC> Corners(gml_GeometricModel* model, unsigned instance, int count) {
        // Takes the model's vertices numbered 1 to count, each paired with the given instance id.
        // A count of 3 gives vertices 1, 2 and 3.
        cow_List<gml_InstanceGC> out;
        for (int i = 1; i <= count; ++i) out.Append(gml_InstanceGC(model->GetVertex(i), instance));
        return out;
    }
    // Inserted into the fixture's list, which the test then regenerates against; the caller does
    // not delete the result.
    rgnF_MapRegionProp* Map(const gml_InstanceGC& region, const cow_List<gml_InstanceGC>& corners) {
        return static_cast<rgnF_MapRegionProp*>(list->Insert(
            new rgnF_MapRegionProp(list, region, corners, SPLIT_COPY, MERGE_CUSTOM, PROPERTY_MAPRGN, 0)));
    }

};

TEST_F(RegionControlsTest, AMappedRegionNeedsEveryCorner) {
    // Four corners found: attached with four corners; none: attached with none; one corner lost
    // with its instance's geometry: nothing.
    rgnF_MapRegionProp* four = Map(gml_InstanceGC(p.moved->GetFace(1), p.movedId), Corners(p.moved, p.movedId, 4));
    rgnF_MapRegionProp* none = Map(gml_InstanceGC(p.moved->GetFace(2), p.movedId), {});
    // Three corners lie on the part and the fourth on another instance, so removing that
    // instance's geometry loses exactly one corner while the region face stays available.
    cow_List<gml_InstanceGC> mixed = Corners(p.part, 1000, 3);
    mixed.Append(gml_InstanceGC(p.lockable->GetVertex(1), p.lockableId));
    rgnF_MapRegionProp* lost = Map(gml_InstanceGC(p.part->GetFace(1), 1000), mixed);
    ASSERT_EQ(four->NumCorners(), 4);
    // Done after the controls were built, because their corners are taken from live geometry, and
    // before they regenerate. Of the three controls only lost refers to this instance.
    list->GetEvaluatedRep().SetGeom(p.lockableId, nullptr);
    for (rgnF_MapRegionProp* c : {four, none, lost}) {
        c->SetState(1);
        EXPECT_TRUE(c->Regenerate(list, false));
    }
    int corners = -1;
    EXPECT_TRUE(HasMapRegion(p.moved->GetFace(1), &corners));
    EXPECT_EQ(corners, 4);
    // Reset so that the 0 expected next cannot be left over or mistaken for a count that was not
    // written.
    corners = -1;
    EXPECT_TRUE(HasMapRegion(p.moved->GetFace(2), &corners));
    EXPECT_EQ(corners, 0);
    EXPECT_FALSE(HasMapRegion(p.part->GetFace(1)));
}

// Loading keeps the uid of the corner list, copying renews it. The copy and the assignment target
// own separate corner descriptors, so changing one control's corners cannot reach the other's.
TEST_F(RegionControlsTest, MappedRegionRecordAndCopies) {
    rgnF_MapRegionProp three(list, gml_InstanceGC(p.part->GetFace(1), 1000), Corners(p.part, 1000, 3), SPLIT_COPY,
                             MERGE_CUSTOM, PROPERTY_MAPRGN, 0);
    const std::string path = Path("map");
    bas_Mdb::Create(path)->Save("m", three);
    std::unique_ptr<rgnF_MapRegionProp> back(bas_Mdb::Open(path)->LoadRoot<rgnF_MapRegionProp>("m"));
    ASSERT_NE(back, nullptr);
    ASSERT_EQ(back->NumCorners(), 3);
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        ASSERT_NE(back->Corner(i), nullptr);
        // The distance must be exactly 0.0: stored coordinates come back without rounding.
        EXPECT_EQ(back->Corner(i)->Point().GetDistance(three.Corner(i)->Point()), 0.0);
    }
    EXPECT_EQ(back->CornerListUid(), three.CornerListUid());

    std::unique_ptr<rgnF_MapRegionProp> copy(static_cast<rgnF_MapRegionProp*>(three.Copy()));
    EXPECT_EQ(copy->OwnUid(), three.OwnUid());
    EXPECT_NE(copy->CornerListUid(), three.CornerListUid());
    ASSERT_EQ(copy->NumCorners(), 3);
    EXPECT_NE(copy->Corner(0), three.Corner(0));
    // Begins with no corners on another face, so the three corners seen after the assignment can
    // only come from the source.
    rgnF_MapRegionProp other(list, gml_InstanceGC(p.part->GetFace(2), 1000), {}, SPLIT_COPY, MERGE_CUSTOM,
                             PROPERTY_MAPRGN, 0);
    const cls_Uid own = other.OwnUid();
    other = three;
    EXPECT_EQ(other.OwnUid(), own);
    ASSERT_EQ(other.NumCorners(), 3);
    // Different pointers show that assignment clones the descriptors. Sharing them would leave two
    // controls holding the same object.
    EXPECT_NE(other.Corner(2), three.Corner(2));
    // The corners must survive being assigned to themselves; clearing the target first would lose
    // all three.
    other = other;
    EXPECT_EQ(other.NumCorners(), 3);
}

// First a complete sweep attaches to face 1 with its alignment flag. Then the stored path
// descriptor is blanked, and the control read back keeps its flag but has no path edge and refuses
// to attach.
TEST_F(RegionControlsTest, ASweptRegionWithoutItsPathAttachesNothing) {
    rgnF_SweepRevRegionProp* sweep = static_cast<rgnF_SweepRevRegionProp*>(list->Insert(new rgnF_SweepRevRegionProp(
        list, gml_InstanceGC(p.part->GetFace(1), 1000), gml_InstanceGC(p.part->GetCoedge(1), 1000), true, SPLIT_COPY,
        MERGE_CUSTOM, PROPERTY_SWPRGN, 0)));
    EXPECT_TRUE(sweep->Regenerate(list, false));
    EXPECT_TRUE(HasSweepRegion(p.part->GetFace(1)));
    cax_ENTITY face = p.part->GetFace(1)->CaxRepresentation();
    int aligned = 0;
    gml_CoedgeGI* path = nullptr;
    cax_MeshPropUtils_GetSweepPathFromProp(&face, &aligned, &path);
    EXPECT_EQ(aligned, 1);

    const std::string file = Path("sweep");
    bas_Mdb::Create(file)->Save("s", *sweep);
    {
        // The scope ends this handle before the file is opened again to load the edited record.
        auto mdb = bas_Mdb::Open(file);
        cls_Record record = *mdb->Store().Fetch(sweep->OwnUid().Value());
        // An empty value takes the place of the path descriptor while the other fields stay, so
        // loading succeeds and gives a null PathEdge.
        record.Set("_edge_descriptor", cls_Value());
        mdb->Store().PutEncoded(record.uid, record.typeId, record.version, record.Encode());
    }
    std::unique_ptr<rgnF_SweepRevRegionProp> back(bas_Mdb::Open(file)->LoadRoot<rgnF_SweepRevRegionProp>("s"));
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->PathEdge(), nullptr);
    EXPECT_TRUE(back->Aligned());
    // Uses face 2 because face 1 already carries the sweep attached above, which would hide a
    // refused attachment.
    EXPECT_FALSE(back->AttachAttribute(p.part->GetFace(2), 1000));
    EXPECT_FALSE(HasSweepRegion(p.part->GetFace(2)));
    // Copying has to cope with a null path; the copy of the complete sweep below gets a path
    // descriptor of its own.
    std::unique_ptr<rgnF_SweepRevRegionProp> copy(static_cast<rgnF_SweepRevRegionProp*>(back->Copy()));
    EXPECT_EQ(copy->PathEdge(), nullptr);
    std::unique_ptr<rgnF_SweepRevRegionProp> full(static_cast<rgnF_SweepRevRegionProp*>(sweep->Copy()));
    ASSERT_NE(full->PathEdge(), nullptr);
    EXPECT_NE(full->PathEdge(), sweep->PathEdge());
    EXPECT_EQ(full->OwnUid(), sweep->OwnUid());
}

}  // namespace

}  // namespace CAE_TEST_FILE
