// Element-type controls: layers and parents, what reaches the kernel entities, the stored record
// with its older versions, copies and time stamps.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/bas/bas_Mdb.h"
#include "app/cls/cls_Record.h"
#include "app/dbm/dbm_RecordStore.h"
#include "app/omu/omu_ValueErrorException.h"
#include "fixtures/rgn_part_list.h"
#include "gml/impl/gml_FaceGI.h"
#include "gml/impl/gml_GeometricModel.h"
#include "rgn/ftr/impl/rgnF_DelEdgeSeedProp.h"
#include "rgn/ftr/impl/rgnF_ElemTypeProp.h"
#include "rgn_edge_attributes.h"
#include "rgn_test_support.h"

namespace CAE_TEST_FILE {

namespace {

// Sets the element names for two of the three parameter sets. The triangle and wedge set keeps its
// defaults, so tests that need it changed do so themselves.
cax_ElemControls Named(const char* lqh, const char* tet = "C3D4") {
    cax_ElemControls c;
    c.m_lineQuadHexParams.SetElemType(lqh);
    c.m_tetParams.SetElemType(tet);
    return c;
}

class ElemTypeTest : public rgn_test::PlateTest {
protected:
    // The control goes into the feature list and gets its id there, which later decides between
    // two controls on one layer. Layer 0 means no layer. Nothing reaches the faces until
    // Regenerate or AttachAttribute is called.
    rgnF_ElemTypeProp* Prop(std::initializer_list<gml_InstanceGC> members, const cax_ElemControls& c, unsigned layer) {
        return static_cast<rgnF_ElemTypeProp*>(
            list->Insert(new rgnF_ElemTypeProp(list, cow_List<gml_InstanceGC>(members), c, layer)));
    }
    // Reads the attributes from the kernel entity of the face, so the result shows what was
    // attached and not what the feature intends.
    std::vector<rgn_test::ElemTypeAttr> On(const gml_FaceGI* f) {
        return rgn_test::ElemTypesOn(f->CaxRepresentation());
    }

};

TEST_F(ElemTypeTest, ConstructionRulesAndLayerParents) {
    // One face belongs to the part itself, under instance id 1000, and the other to a moved
    // instance. The layer rules treat the two differently.
    const gml_InstanceGC own(p.part->GetFace(1), 1000), other(p.moved->GetFace(1), p.movedId);
    rgnF_ElemTypeProp* none = Prop({own}, Named("S4R"), 0);
    EXPECT_EQ(none->HowToSplit(), SPLIT_COPY);
    EXPECT_EQ(none->HowToMerge(), MERGE_CUSTOM);
    EXPECT_EQ(none->PropertyKind(), PROPERTY_ELEMENT);
    EXPECT_EQ(none->DominanceLevel(), 0u);
    // With layer 0 and no other source of parents the list is empty.
    EXPECT_EQ(none->NmrParentIDs(), 0);

    struct Case {
        const char* what;
        std::vector<gml_InstanceGC> members;
        bool parent;
    };
    // The first member alone decides whether the layer becomes a parent. The same two faces give a
    // parent when the part's own face leads and none when the instance's face does; an empty list
    // gives none and must not fail.
    const Case cases[] = {
        {"own first", {own, other}, true}, {"instance first", {other, own}, false}, {"empty", {}, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        cow_List<gml_InstanceGC> members;
        for (const gml_InstanceGC& m : c.members) members.Append(m);
        rgnF_ElemTypeProp prop(list, members, Named("S4R"), 77);
        bool found = false;
        // Parent ids count from 1, and other parents may stand beside the layer, so the list is
        // searched. The result also takes in the permanent flag: a layer found as a parent that is
        // not permanent would fail the first case.
        for (int i = 1; i <= prop.NmrParentIDs(); ++i)
            if (prop.GetNthParentID(i) == 77u) found = prop.IsNthParentPermanent(i);
        EXPECT_EQ(found, c.parent);
    }
}

TEST_F(ElemTypeTest, AMissingLayerKeepsTheControlOffThePartsOwnGeometryOnly) {
    // No layer 4711 exists in the part. The control covers one face of the part itself and one of
    // an instance, so a single run shows both outcomes.
    rgnF_ElemTypeProp* prop = Prop(
        {gml_InstanceGC(p.part->GetFace(1), 1000), gml_InstanceGC(p.moved->GetFace(1), p.movedId)}, Named("S4R"), 4711);
    // Skipping the part's own face does not count as a failure, so the return value does not tell
    // whether all members got their attribute.
    EXPECT_TRUE(prop->Regenerate(list, false));
    EXPECT_TRUE(On(p.part->GetFace(1)).empty());
    const std::vector<rgn_test::ElemTypeAttr> moved = On(p.moved->GetFace(1));
    ASSERT_EQ(moved.size(), 1u);
    // The instance's face gets the control with the unknown layer id written in as it is.
    EXPECT_EQ(moved[0].layerId, 4711);
    EXPECT_STREQ(moved[0].controls.GetLineQuadHexElem(), "S4R");
    // Called directly, the attach step does report the refusal, and it leaves the face without an
    // attribute.
    EXPECT_FALSE(prop->AttachAttribute(p.part->GetFace(2), 1000));
    EXPECT_TRUE(On(p.part->GetFace(2)).empty());

    // With layer id 0 every component reaches the kernel.
    rgnF_ElemTypeProp* plain = Prop({gml_InstanceGC(p.part->GetFace(2), 1000)}, Named("S3"), 0);
    EXPECT_TRUE(plain->Regenerate(list, false));
    ASSERT_EQ(On(p.part->GetFace(2)).size(), 1u);
    EXPECT_EQ(On(p.part->GetFace(2))[0].featureId, static_cast<int>(plain->GetID()));
}

TEST_F(ElemTypeTest, OneAttributePerLayerTheLaterFeatureWinning) {
    const gml_InstanceGC face(p.moved->GetFace(2), p.movedId);
    // Three controls on one face in rising order of id: one without a layer and two on layer 5.
    // Two attributes should remain, one for each layer id.
    rgnF_ElemTypeProp* base = Prop({face}, Named("S4R"), 0);
    rgnF_ElemTypeProp* first = Prop({face}, Named("S4"), 5);
    rgnF_ElemTypeProp* second = Prop({face}, Named("S8R"), 5);
    // The first one on a higher dominance level: it plays no part between element types.
    rgnF_DelEdgeSeedProp level3(list, cow_List<gml_InstanceGC>{face}, SPLIT_COPY, MERGE_CUSTOM, PROPERTY_ELEMENT, 3);
    // The cast selects the base class assignment, so just the common part is overwritten. The
    // element name and layer 5 stay. Members, split and merge rules and kind were given equal
    // values in the carrier, which leaves the level as the one difference.
    static_cast<rgnF_Property&>(*first) = level3;
    ASSERT_EQ(first->DominanceLevel(), 3u);
    // Run in order of id, so the second control meets the first one's attribute on layer 5 and has
    // to replace it, although the first has the higher dominance level.
    EXPECT_TRUE(base->Regenerate(list, false));
    EXPECT_TRUE(first->Regenerate(list, false));
    EXPECT_TRUE(second->Regenerate(list, false));
    std::vector<rgn_test::ElemTypeAttr> on = On(p.moved->GetFace(2));
    ASSERT_EQ(on.size(), 2u);
    // The order of attributes on an entity is not something to rely on, so they are sorted by
    // layer: index 0 is then layer 0 and index 1 is layer 5.
    std::sort(on.begin(), on.end(), [](const auto& a, const auto& b) { return a.layerId < b.layerId; });
    EXPECT_EQ(on[0].featureId, static_cast<int>(base->GetID()));
    EXPECT_EQ(on[1].featureId, static_cast<int>(second->GetID()));
    EXPECT_STREQ(on[1].controls.GetLineQuadHexElem(), "S8R");
    // The earlier one does not come back.
    EXPECT_FALSE(first->AttachAttribute(p.moved->GetFace(2), static_cast<int>(p.movedId)));
}

TEST_F(ElemTypeTest, DefaultControlsAreStoredByNameAndReadBackTheSame) {
    // Default controls are saved without setting anything, which pins down both the stored names
    // and the default values.
    rgnF_ElemTypeProp prop(list, cow_List<gml_InstanceGC>{gml_InstanceGC(p.part->GetFace(1), 1000)}, cax_ElemControls(),
                           0);
    const std::string path = Path("elemdefault");
    bas_Mdb::Create(path)->Save("e", prop);
    auto mdb = bas_Mdb::Open(path);
    // Fetches the record of this class by its own unique id, to look at the raw fields before any
    // reader interprets them.
    std::shared_ptr<const cls_Record> record = mdb->Store().Fetch(prop.ElemTypeUid().Value());
    ASSERT_NE(record, nullptr);
    std::vector<std::string> names;
    for (const auto& field : record->fields)
        if (field.first != cls_BaseField) names.push_back(field.first);
    // Three parameter sets of 32 fields each plus the layer id make 97. The sets therefore start
    // at 0, 32 and 64, and the layer id comes last at index 96. Adding a field to the parameter
    // set moves the total by three.
    ASSERT_EQ(names.size(), 97u);
    EXPECT_EQ(names[0], "lineQuadHexParams_elemType");
    EXPECT_EQ(names[32], "triWedgeParams_elemType");
    EXPECT_EQ(names[95], "tetParams_quadraticBulkVisk");
    EXPECT_EQ(names[96], "_layerId");
    // The three sets share their field names and differ in the prefix alone, so one loop checks
    // the same defaults for each of them.
    for (const char* prefix : {"lineQuadHexParams_", "triWedgeParams_", "tetParams_"}) {
        SCOPED_TRACE(prefix);
        auto text = [&](const char* f) { return record->Find(std::string(prefix) + f)->Bytes(); };
        auto real = [&](const char* f) { return record->Find(std::string(prefix) + f)->AsReal(); };
        // Unset choices are stored as names too, not left out. This matters on reading, where an
        // absent enumeration name is an error.
        EXPECT_EQ(text("elemType"), "NOT_APPLICABLE");
        EXPECT_EQ(text("geomOrder"), "ORDER_UNKNOWN");
        EXPECT_EQ(text("elemLibrary"), "LIB_UNKNOWN");
        EXPECT_EQ(text("kinematicSplit"), "KINESPLIT_UNKNOWN");
        EXPECT_EQ(text("hourglassCtrl"), "HRGLSCTRL_UNKNOWN");
        EXPECT_EQ(text("stressRate"), "STRESSRATE_UNKNOWN");
        EXPECT_EQ(text("soAccuracy"), "SACCURACY_UNKNOWN");
        EXPECT_EQ(text("distortionCtrl"), "DISTCTRL_UNKNOWN");
        EXPECT_EQ(text("elemDeletion"), "UNKNOWN_ELEM_DELETION");
        EXPECT_FALSE(record->Find(std::string(prefix) + "viscosityDefined")->AsInt() != 0);
        // Not all numeric defaults are zero. A reader that filled a gap with 0.0 would change the
        // control silently, so these values need care when a field is added or upgraded.
        EXPECT_DOUBLE_EQ(real("weightFactor"), 0.5);
        EXPECT_DOUBLE_EQ(real("lengthRatio"), 0.1);
        EXPECT_DOUBLE_EQ(real("rotHrGls"), 1.0);
        EXPECT_DOUBLE_EQ(real("quadraticBulkVisk"), 1.0);
        EXPECT_DOUBLE_EQ(real("hrGlsStiffness"), 0.0);
    }
    std::unique_ptr<rgnF_ElemTypeProp> back(mdb->LoadRoot<rgnF_ElemTypeProp>("e"));
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->Controls(), cax_ElemControls());
    // Compares the bytes of the weight factor, which is stricter than the equality above: the
    // double must come back from the file bit for bit.
    EXPECT_EQ(std::memcmp(&back->Controls().m_tetParams.m_weightFactor, &prop.Controls().m_tetParams.m_weightFactor,
                          sizeof(double)),
              0);
    EXPECT_EQ(back->LayerId(), 0u);
    EXPECT_EQ(back->ElemTypeUid(), prop.ElemTypeUid());
}

TEST_F(ElemTypeTest, StoredNamesAreCutAndBadEnumerationsFail) {
    cax_ElemControls c = Named("S4R");
    // These values differ from the defaults and sit in the two sets other than the first, so the
    // read shows that each set gets its own fields back.
    c.m_triWedgeParams.m_elemDeletion = ELEM_DELETION_ON;
    c.m_tetParams.m_linearBulkVisk = 0.06;
    c.m_tetParams.m_linearBulkViskDefined = true;
    rgnF_ElemTypeProp prop(list, cow_List<gml_InstanceGC>{gml_InstanceGC(p.part->GetFace(1), 1000)}, c, 3);
    const std::string path = Path("elemcut");
    bas_Mdb::Create(path)->Save("e", prop);
    {
        auto mdb = bas_Mdb::Open(path);
        cls_Record record = *mdb->Store().Fetch(prop.ElemTypeUid().Value());
        // The long name is put into the record directly instead of through the controls. The cut
        // seen below therefore happens on reading, whatever the setter does.
        record.Set("lineQuadHexParams_elemType", cls_Value::MakeText("ABCDEFGHIJKLMNOPQRST"));
        mdb->Store().PutEncoded(record.uid, record.typeId, record.version, record.Encode());
    }
    {
        std::unique_ptr<rgnF_ElemTypeProp> back(bas_Mdb::Open(path)->LoadRoot<rgnF_ElemTypeProp>("e"));
        ASSERT_NE(back, nullptr);
        // Twenty letters go in and the first fifteen, A to O, come out. The rest is dropped
        // without an error, and the fields after the name are still read correctly.
        EXPECT_STREQ(back->Controls().GetLineQuadHexElem(), "ABCDEFGHIJKLMNO");
        EXPECT_EQ(back->Controls().m_triWedgeParams.m_elemDeletion, ELEM_DELETION_ON);
        EXPECT_TRUE(back->Controls().m_tetParams.m_linearBulkViskDefined);
        EXPECT_DOUBLE_EQ(back->Controls().m_tetParams.m_linearBulkVisk, 0.06);
        EXPECT_EQ(back->LayerId(), 3u);
    }
    {
        auto mdb = bas_Mdb::Open(path);
        cls_Record record = *mdb->Store().Fetch(prop.ElemTypeUid().Value());
        // Changes the same file once more, so the long name is still in it. That one reads without
        // trouble, which leaves the absent stress rate as the cause of the failure.
        record.Erase("tetParams_stressRate");
        mdb->Store().PutEncoded(record.uid, record.typeId, record.version, record.Encode());
    }
    try {
        std::unique_ptr<rgnF_ElemTypeProp>(bas_Mdb::Open(path)->LoadRoot<rgnF_ElemTypeProp>("e"));
        ADD_FAILURE() << "read without a stress rate";
    } catch (const omu_ValueErrorException& e) {
        // The absent text is read as "0". The list of permitted names that follows begins with the
        // stress rate's own, which shows that the right enumeration complained.
        EXPECT_NE(std::string(e.what()).find("omu_PrimEnum(const cow_String&) - str not allowed: 0  Permissible: "
                                             "STRESSRATE_UNKNOWN"),
                  std::string::npos)
            << e.what();
    }
    cax_ElemControls bad;
    // The feature accepts a value outside the enumeration when it is constructed. Saving fails,
    // because there is no name to store for 42.
    bad.m_triWedgeParams.m_hourglassCtrl = static_cast<cax_HourglassControl>(42);
    rgnF_ElemTypeProp badProp(list, cow_List<gml_InstanceGC>{gml_InstanceGC(p.part->GetFace(1), 1000)}, bad, 0);
    try {
        bas_Mdb::Create(Path("elembad"))->Save("e", badProp);
        ADD_FAILURE() << "wrote hourglass control 42";
    } catch (const omu_ValueErrorException& e) {
        EXPECT_NE(std::string(e.what()).find("omu_PrimEnum(Enum) - Enum value not allowed: 42  Permissible: "),
                  std::string::npos)
            << e.what();
    }
}

TEST_F(ElemTypeTest, CopiesAssignmentAndTimeStamps) {
    rgnF_ElemTypeProp* a = Prop({gml_InstanceGC(p.part->GetFace(1), 1000)}, Named("S4R"), 0);
    // This control is not in the list and differs in member, element name and layer, so the
    // assignment below has something to change in each.
    rgnF_ElemTypeProp b(list, cow_List<gml_InstanceGC>{gml_InstanceGC(p.moved->GetFace(1), p.movedId)}, Named("S3"), 9);
    std::unique_ptr<rgnF_ElemTypeProp> copy(static_cast<rgnF_ElemTypeProp*>(a->Copy()));
    // A copy keeps the unique id of its source.
    EXPECT_EQ(copy->ElemTypeUid(), a->ElemTypeUid());
    EXPECT_EQ(copy->Controls(), a->Controls());
    const cls_Uid own = b.ElemTypeUid();
    // Assignment takes the controls and the layer but leaves the target its own unique id, so
    // layer 9 becomes 0 and S3 becomes S4R.
    b = *a;
    EXPECT_EQ(b.ElemTypeUid(), own);
    EXPECT_EQ(b.LayerId(), 0u);
    EXPECT_STREQ(b.Controls().GetLineQuadHexElem(), "S4R");
    // Self-assignment must not lose the element name.
    b = b;
    EXPECT_STREQ(b.Controls().GetLineQuadHexElem(), "S4R");

    // Changing an element type concerns stamp 4 alone, while 0 and 3 must stay exactly as they
    // were. The new stamp has to be strictly greater even when the update follows the creation at
    // once.
    const double s0 = a->GetTimeStamp(0), s3 = a->GetTimeStamp(3), s4 = a->GetTimeStamp(4);
    a->UpdateTimeStamps();
    EXPECT_EQ(a->GetTimeStamp(0), s0);
    EXPECT_EQ(a->GetTimeStamp(3), s3);
    EXPECT_GT(a->GetTimeStamp(4), s4);
}

// Records of the stored versions 800 and 868, written as those versions wrote them.
class ElemTypeUpgradeTest : public ElemTypeTest {};

TEST_F(ElemTypeUpgradeTest, OlderVersionsGainTheirDefaults) {
    // The values differ from the defaults in the fields that the older version lacks. After
    // reading, a default can then be told from a value that was really stored.
    cax_ElemControls c = Named("C3D8R");
    c.m_lineQuadHexParams.m_maxDegradation = 0.7;
    c.m_lineQuadHexParams.m_maxDegradationDefined = true;
    c.m_tetParams.m_elemDeletion = ELEM_DELETION_ON;
    c.m_tetParams.m_quadraticBulkVisk = 1.4;
    rgnF_ElemTypeProp prop(list, cow_List<gml_InstanceGC>{gml_InstanceGC(p.part->GetFace(1), 1000)}, c, 6);
    // Version 868 lacks just the layer id. Version 800 also lacks nine fields in each of the three
    // sets, 27 in all, for damage, viscosity, deletion and bulk viscosity.
    for (std::uint32_t version : {800u, 868u}) {
        SCOPED_TRACE(version);
        const std::string path = Path(version == 800 ? "elem800" : "elem868");
        bas_Mdb::Create(path)->Save("e", prop);
        {
            auto mdb = bas_Mdb::Open(path);
            cls_Record record = *mdb->Store().Fetch(prop.ElemTypeUid().Value());
            // The file is written in the current format and then cut down. The version number has
            // to be lowered together with the removal: the same gap in a current record is an
            // error for an enumeration such as the deletion choice.
            record.version = version;
            record.Erase("_layerId");
            if (version == 800)
                for (const char* prefix : {"lineQuadHexParams_", "triWedgeParams_", "tetParams_"})
                    for (const char* f :
                         {"maxDegradationDefined", "viscosityDefined", "maxDegradation", "viscosity", "elemDeletion",
                          "linearBulkViskDefined", "quadraticBulkViskDefined", "linearBulkVisk", "quadraticBulkVisk"})
                        record.Erase(std::string(prefix) + f);
            mdb->Store().PutEncoded(record.uid, record.typeId, record.version, record.Encode());
        }
        std::unique_ptr<rgnF_ElemTypeProp> back(bas_Mdb::Open(path)->LoadRoot<rgnF_ElemTypeProp>("e"));
        ASSERT_NE(back, nullptr);
        // Layer 6 was given to the feature, so a 0 here proves that the default was filled in.
        EXPECT_EQ(back->LayerId(), 0u);
        EXPECT_STREQ(back->Controls().GetLineQuadHexElem(), "C3D8R");
        const cax_ElemCtrlParams& lqh = back->Controls().m_lineQuadHexParams;
        const cax_ElemCtrlParams& tet = back->Controls().m_tetParams;
        // The upgrade fills the absent fields with defaults of its own. Degradation and viscosity
        // become 0.0, while both bulk viscosities become 1.0. The deletion choice becomes
        // ELEM_DELETION_DEFAULT, which is not the UNKNOWN_ELEM_DELETION that new controls are
        // stored with.
        if (version == 800) {
            EXPECT_DOUBLE_EQ(lqh.m_maxDegradation, 0.0);
            EXPECT_FALSE(lqh.m_maxDegradationDefined);
            EXPECT_DOUBLE_EQ(lqh.m_viscosity, 0.0);
            EXPECT_EQ(tet.m_elemDeletion, ELEM_DELETION_DEFAULT);
            EXPECT_EQ(lqh.m_elemDeletion, ELEM_DELETION_DEFAULT);
            EXPECT_DOUBLE_EQ(tet.m_quadraticBulkVisk, 1.0);
            EXPECT_DOUBLE_EQ(tet.m_linearBulkVisk, 1.0);
            EXPECT_FALSE(tet.m_quadraticBulkViskDefined);
        } else {
            // These fields are present in an 868 record, so the upgrade must leave them alone: 0.7
            // and 1.4 come back as written instead of 0.0 and 1.0.
            EXPECT_DOUBLE_EQ(lqh.m_maxDegradation, 0.7);
            EXPECT_TRUE(lqh.m_maxDegradationDefined);
            EXPECT_EQ(tet.m_elemDeletion, ELEM_DELETION_ON);
            EXPECT_DOUBLE_EQ(tet.m_quadraticBulkVisk, 1.4);
        }
    }
}

}  // namespace

}  // namespace CAE_TEST_FILE
