// The further mesh controls: element sense, seam cracks and their deletion, the generic control.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "aci/impl/aci_caxSeamCrack.h"
#include "app/bas/bas_Mdb.h"
#include "app/cls/cls_ClassRegistrar.h"
#include "app/cls/cls_MetadataRegistrar.h"
#include "app/cls/cls_Record.h"
#include "app/dbm/dbm_RecordStore.h"
#include "app/omi/omi_Singleton.h"
#include "fixtures/rgn_part_list.h"
#include "gml/impl/gml_CoedgeGI.h"
#include "gml/impl/gml_FaceGI.h"
#include "gml/impl/gml_GeometricModel.h"
#include "rgn/ftr/impl/rgnF_ElemGeomSenseProp.h"
#include "rgn/ftr/impl/rgnF_MyProperty.h"
#include "rgn/ftr/impl/rgnF_SeamCrackCreateProp.h"
#include "rgn/ftr/impl/rgnF_SeamCrackDelProp.h"
#include "rgn_edge_attributes.h"
#include "rgn_test_support.h"

namespace CAE_TEST_FILE {

namespace {

using rgn_test::Hits;

// Counts as a crack only when the query returns 1 and also raises the flag. The flag starts at 0,
// so a call that leaves it unwritten reads as no crack.
bool HasSeamCrack(const gml_GeometricComponent* gc) {
    cax_ENTITY e = gc->CaxRepresentation();
    int flag = 0;
    return cax_SeamCrackProp_HasSeamCrack(&e, &flag) == 1 && flag == 1;
}

class OtherControlsTest : public rgn_test::PlateTest {
protected:
    // Puts the list in front of the other constructor arguments, since the control needs it both
    // to be built and to be inserted. The cast back to T is unchecked, so it relies on Insert
    // returning the control it was given.
    template <class T, class... A>
    T* Add(A&&... args) {
        return static_cast<T*>(list->Insert(new T(list, std::forward<A>(args)...)));
    }

};

TEST_F(OtherControlsTest, SeamCracksAndTheirDeletion) {
    // The edges come from two instances, so one control has to reach both models. Coedge 2 of
    // p.part is left out on purpose: it shows below that the crack does not spread to an edge that
    // was not named.
    const cow_List<gml_InstanceGC> edges{gml_InstanceGC(p.part->GetCoedge(1), 1000),
                                         gml_InstanceGC(p.moved->GetCoedge(2), p.movedId)};
    auto* crack = Add<rgnF_SeamCrackCreateProp>(edges, SPLIT_COPY, MERGE_CUSTOM, PROPERTY_SEAM_CRACK, 0u);
    EXPECT_TRUE(crack->Regenerate(list, false));
    EXPECT_TRUE(HasSeamCrack(p.part->GetCoedge(1)));
    EXPECT_TRUE(HasSeamCrack(p.moved->GetCoedge(2)));
    EXPECT_FALSE(HasSeamCrack(p.part->GetCoedge(2)));

    // The deletion takes the same edge list as the creation, so both instances must lose their
    // crack in one regeneration.
    auto* del = Add<rgnF_SeamCrackDelProp>(edges, SPLIT_COPY, MERGE_CUSTOM, PROPERTY_DEL_SEAM_CRACK, 0u);
    EXPECT_TRUE(del->Regenerate(list, false));
    EXPECT_FALSE(HasSeamCrack(p.part->GetCoedge(1)));
    EXPECT_FALSE(HasSeamCrack(p.moved->GetCoedge(2)));
    EXPECT_TRUE(del->Regenerate(list, false));   // none left: nothing happens
    unsigned occluded = 0;
    EXPECT_TRUE(del->IsOccludeProp(occluded));
    // The answer is a type id with the class number in the low 16 bits: 599 * 65536 + 19 =
    // 39256083. The next test expects the same number from the DynTypeId of the seam crack
    // control, so the deletion names the class it cancels.
    EXPECT_EQ(occluded, 599u * 65536u + 19u);

    // Stamp 3 only for the seam crack and the element sense.
    const double s0 = crack->GetTimeStamp(0), s3 = crack->GetTimeStamp(3);
    // Both stamps are read before this call because the check is relative: stamp 0 must keep its
    // exact value while stamp 3 must grow.
    crack->UpdateTimeStamps();
    EXPECT_EQ(crack->GetTimeStamp(0), s0);
    EXPECT_GT(crack->GetTimeStamp(3), s3);
}

// The controls are built on the stack and neither inserted nor regenerated, so both answers must
// come from the object alone.
TEST_F(OtherControlsTest, EditableInALockedListAndTypeIds) {
    const cow_List<gml_InstanceGC> one{gml_InstanceGC(p.part->GetCoedge(1), 1000)};
    Hits h;
    h.Add(h.e, p.part->GetCoedge(1), 1000);
    omu_Varray<int> sets;
    const rgnF_SeamCrackCreateProp crack(list, one, SPLIT_COPY, MERGE_CUSTOM, PROPERTY_SEAM_CRACK, 0);
    const rgnF_SeamCrackDelProp del(list, one, SPLIT_COPY, MERGE_CUSTOM, PROPERTY_DEL_SEAM_CRACK, 0);
    const rgnF_ElemGeomSenseProp sense(list, one, cax_ElemGeomSense(), SPLIT_COPY, MERGE_CUSTOM,
                                       PROPERTY_ELEM_GEOM_SENSE, 0);
    // The hits go in by position: edges in the second of the four pointer slots here, faces in the
    // third in the tests below. Slots without hits are null.
    const rgnF_MyProperty generic(list, nullptr, &h.e, nullptr, nullptr, sets, cow_String("G"), SPLIT_COPY,
                                  MERGE_CUSTOM, PROPERTY_NONE, 5, 0.5, 0);
    struct Case {
        const rgnF_Property* control;
        bool editable;
        unsigned classNumber;
    };
    // The creation and the deletion of a seam crack refuse editing in a locked list, while the
    // element sense and the generic control allow it. The class number also labels the trace, so a
    // failure shows which control it belongs to.
    for (const Case& c : {Case{&crack, false, 19}, Case{&del, false, 20}, Case{&sense, true, 18},
                          Case{&generic, true, 4}}) {
        SCOPED_TRACE(c.classNumber);
        EXPECT_EQ(c.control->EditableInLockedList(), c.editable);
        EXPECT_EQ(c.control->DynTypeId(), 599u * 65536u + c.classNumber);
    }
}

TEST_F(OtherControlsTest, TheGenericControlCarriesItsIdsAndTwoZeros) {
    // One face from each of two instances, so that the ids written on a face can be told apart by
    // instance.
    Hits h;
    h.Add(h.f, p.part->GetFace(1), 1000);
    h.Add(h.f, p.moved->GetFace(1), p.movedId);
    omu_Varray<int> sets;
    auto* generic = static_cast<rgnF_MyProperty*>(list->Insert(new rgnF_MyProperty(
        list, nullptr, nullptr, &h.f, nullptr, sets, cow_String("G"), SPLIT_COPY, MERGE_CUSTOM, PROPERTY_NONE, 7, 2.5,
        0)));
    EXPECT_TRUE(generic->Regenerate(list, false));
    // The id is read from the inserted control because it is the first of the two ids expected on
    // each face.
    const int id = static_cast<int>(generic->GetID());
    for (auto [face, instance] : {std::pair<const gml_FaceGI*, int>{p.part->GetFace(1), 1000},
                                  {p.moved->GetFace(1), static_cast<int>(p.movedId)}}) {
        SCOPED_TRACE(instance);
        const std::vector<rgn_test::GenericAttr> on = rgn_test::GenericsOn(face->CaxRepresentation());
        // This has to be an ASSERT: the lines below index element 0, which does not exist if no
        // attribute was attached.
        ASSERT_EQ(on.size(), 1u);
        // The order matters: first the id of the control, then the instance the face was picked
        // in. The two faces therefore share the first id and differ in the second.
        EXPECT_EQ(on[0].featureIds, (std::vector<int>{id, instance}));
        EXPECT_EQ(on[0].first, 0);
        EXPECT_EQ(on[0].second, 0);
    }
    // The caller owns what Copy returns, and the copy is not in the list. It keeps the uid of its
    // source, unlike assignment, which the next test shows to keep the uid of the target.
    std::unique_ptr<rgnF_MyProperty> copy(static_cast<rgnF_MyProperty*>(generic->Copy()));
    EXPECT_EQ(copy->OwnUid(), generic->OwnUid());
    EXPECT_EQ(copy->Density(), 7u);
    EXPECT_DOUBLE_EQ(copy->Bias(), 2.5);
}

TEST_F(OtherControlsTest, ElementSenseIsAttachedAndReadsFalseWhenNotStored) {
    const cow_List<gml_InstanceGC> face{gml_InstanceGC(p.part->GetFace(2), 1000)};
    auto* flipped = Add<rgnF_ElemGeomSenseProp>(face, cax_ElemGeomSense(false), SPLIT_COPY, MERGE_CUSTOM,
                                                PROPERTY_ELEM_GEOM_SENSE, 1u);
    EXPECT_TRUE(flipped->Regenerate(list, false));
    cax_ENTITY e = p.part->GetFace(2)->CaxRepresentation();
    // Starts at 1, the opposite of the expected value, so that a query which writes nothing cannot
    // pass.
    int sense = 1;
    EXPECT_EQ(cax_ElemGeomSenseProp_GetElemGeomSense(&e, &sense), 0);
    EXPECT_EQ(sense, 0);

    // The sense is default-constructed, which means true; the check on a fresh cax_ElemGeomSense
    // further down pins that down.
    rgnF_ElemGeomSenseProp forward(list, face, cax_ElemGeomSense(), SPLIT_COPY, MERGE_CUSTOM,
                                   PROPERTY_ELEM_GEOM_SENSE, 1);
    const std::string path = Path("sense");
    bas_Mdb::Create(path)->Save("s", forward);
    {
        // First the untouched record: the stored true and the uid both come back. This object is
        // gone before the record is rewritten.
        std::unique_ptr<rgnF_ElemGeomSenseProp> back(bas_Mdb::Open(path)->LoadRoot<rgnF_ElemGeomSenseProp>("s"));
        ASSERT_NE(back, nullptr);
        EXPECT_TRUE(back->Sense().Get());
        EXPECT_EQ(back->OwnUid(), forward.OwnUid());
    }
    {
        auto mdb = bas_Mdb::Open(path);
        // Takes the record by the control's uid, drops one field and puts it back under the same
        // uid, type id and version, so the loader still finds it and meets nothing unusual but the
        // missing field.
        cls_Record record = *mdb->Store().Fetch(forward.OwnUid().Value());
        record.Erase("tempElemSense");
        mdb->Store().PutEncoded(record.uid, record.typeId, record.version, record.Encode());
    }
    std::unique_ptr<rgnF_ElemGeomSenseProp> back(bas_Mdb::Open(path)->LoadRoot<rgnF_ElemGeomSenseProp>("s"));
    ASSERT_NE(back, nullptr);
    // A missing field reads as false although a default-constructed sense is true. Replacing the
    // loader's fallback by the default constructor would flip the sense of such records.
    EXPECT_FALSE(back->Sense().Get());
    EXPECT_TRUE(cax_ElemGeomSense().Get());

    rgnF_ElemGeomSenseProp other(list, face, cax_ElemGeomSense(false), SPLIT_VOLATILE, MERGE_VOLATILE,
                                 PROPERTY_ELEM_GEOM_SENSE, 0);
    // Remembered before the assignment, which must take over the sense of the source but not its
    // identity.
    const cls_Uid own = other.OwnUid();
    other = forward;
    EXPECT_TRUE(other.Sense().Get());
    EXPECT_EQ(other.OwnUid(), own);
}

// Saves and reloads a generic control to check that density, bias and set ids survive. The
// metadata builder is registered ahead of both steps.
TEST_F(OtherControlsTest, TheGenericRecordRoundTrips) {
    omi_Singleton<cls_MetadataRegistrar>::Instance().initClassMetadata(&rgnF_MyProperty::BuildClassMetadata, 3);
    Hits h;
    h.Add(h.f, p.part->GetFace(1), 1000);
    omu_Varray<int> sets;
    // One set id, so that the comparison at the end cannot be met by a list that was lost and came
    // back empty.
    sets.append(12);
    const rgnF_MyProperty generic(list, nullptr, nullptr, &h.f, nullptr, sets, cow_String("G"), SPLIT_COPY,
                                  MERGE_CUSTOM, PROPERTY_NONE, 7, 2.5, 0);
    const std::string path = Path("generic");
    bas_Mdb::Create(path)->Save("g", generic);
    std::unique_ptr<rgnF_MyProperty> back(bas_Mdb::Open(path)->LoadRoot<rgnF_MyProperty>("g"));
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->Density(), 7u);
    EXPECT_DOUBLE_EQ(back->Bias(), 2.5);
    EXPECT_EQ(back->SetIds(), (std::vector<int>{12}));
}

}  // namespace

}  // namespace CAE_TEST_FILE
