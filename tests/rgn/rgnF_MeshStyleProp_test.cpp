// Mesh-style controls: what the meshers find on the faces, the stored record with its older
// version, copies and time stamps.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "acm/impl/acm_MeshPropUtils.h"
#include "app/bas/bas_Mdb.h"
#include "app/cls/cls_Record.h"
#include "app/dbm/dbm_RecordStore.h"
#include "app/omu/omu_ValueErrorException.h"
#include "fixtures/rgn_part_list.h"
#include "gml/impl/gml_ControlRecords.h"
#include "gml/impl/gml_FaceGI.h"
#include "gml/impl/gml_GeometricModel.h"
#include "rgn/ftr/impl/rgnF_ElemTypeProp.h"
#include "rgn/ftr/impl/rgnF_MeshStyleProp.h"
#include "rgn_edge_attributes.h"
#include "rgn_test_support.h"

namespace CAE_TEST_FILE {

namespace {

// Mesh-style features are built on plate faces and checked from two sides: what the mesh control
// query reports for a face after Regenerate, and what the database record holds. Style inserts a
// feature into the part's list, and MesherStyle turns a face's attributes back into a
// cax_MeshControls for comparison. The storage test saves two features, edits their raw records in
// the store and loads them again to reach the older reader and the error path. These controls
// serve throughout as the set that differs from the defaults.
const cax_MeshControls kQuadMap(QUAD_TOPO, MAP, MINIMUM_TRANS, ALLOW_STRUCT_ALG, 1.2);

// What the meshers read for the entity.
cax_MeshControls MesherStyle(const gml_GeometricComponent* gc) {
    cax_ENTITY e = gc->CaxRepresentation();
    // The query writes plain integers through pointers, so the enumerations pass through int
    // variables and are cast back below. Starting them at zero gives a defined result even if an
    // output is not written.
    int topo = 0, tech = 0, alg = 0, trans = 0, allow = 0;
    double growth = 0.0;
    cax_MeshPropUtils_GetMeshControlData(&e, &topo, &tech, &alg, &trans, &allow, &growth);
    return gml_makeMeshControls(static_cast<cax_MeshTopology>(topo), static_cast<cax_MeshTechnique>(tech),
                                static_cast<cax_MeshAlgorithm>(alg), static_cast<cax_MeshTransition>(trans),
                                static_cast<cax_AllowStructAlg>(allow), growth);
}

class MeshStyleTest : public rgn_test::PlateTest {
protected:
    // The list receives the new feature, so callers do not delete the returned pointer. The
    // dominance defaults to 1, which leaves room for a test to go one level above or below it.
    rgnF_MeshStyleProp* Style(std::initializer_list<gml_InstanceGC> members, const cax_MeshControls& c,
                              unsigned dominance = 1) {
        return static_cast<rgnF_MeshStyleProp*>(list->Insert(new rgnF_MeshStyleProp(
            list, cow_List<gml_InstanceGC>(members), c, SPLIT_COPY, MERGE_CUSTOM, PROPERTY_MESH, dominance)));
    }

};

TEST_F(MeshStyleTest, TheMeshersFindTheStyleBesideAnElementType) {
    // One feature covers the same face number on two instances, so it has to reach the geometry of
    // each.
    rgnF_MeshStyleProp* style =
        Style({gml_InstanceGC(p.part->GetFace(1), 1000), gml_InstanceGC(p.moved->GetFace(1), p.movedId)}, kQuadMap);
    cax_ElemControls elements;
    elements.m_lineQuadHexParams.SetElemType("S4R");
    // Puts a second kind of property on face 1 of the first instance. If attaching one replaced
    // the other, either the style checks or the element type count below would fail.
    auto* types = static_cast<rgnF_ElemTypeProp*>(list->Insert(new rgnF_ElemTypeProp(
        list, cow_List<gml_InstanceGC>{gml_InstanceGC(p.part->GetFace(1), 1000)}, elements, 0)));
    // Inserting a feature is not enough for these checks; the regeneration is what makes the
    // controls readable on the faces.
    EXPECT_TRUE(style->Regenerate(list, false));
    EXPECT_TRUE(types->Regenerate(list, false));
    for (const gml_FaceGI* f : {p.part->GetFace(1), p.moved->GetFace(1)}) {
        const cax_MeshControls got = MesherStyle(f);
        EXPECT_EQ(got.m_meshTopology, QUAD_TOPO);
        EXPECT_EQ(got.m_meshTechnique, MAP);
        EXPECT_EQ(got.m_allowStructAlg, ALLOW_STRUCT_ALG);
        EXPECT_DOUBLE_EQ(got.m_growthRatio, 1.2);
    }
    // Face 2 is not a member, so a style showing up here would mean that the attribute had spread
    // beyond the chosen faces.
    EXPECT_EQ(MesherStyle(p.part->GetFace(2)).m_meshTopology, MTOPO_UNKNOWN);
    ASSERT_EQ(rgn_test::ElemTypesOn(p.part->GetFace(1)->CaxRepresentation()).size(), 1u);

    // A higher level on the same face replaces it; a lower one stays off.
    rgnF_MeshStyleProp* tri = Style({gml_InstanceGC(p.part->GetFace(1), 1000)},
                                    cax_MeshControls(TRI_TOPO, FREE, DEFAULT_TRANS, ALLOW_STRUCT_ALG, 0.0), 2);
    rgnF_MeshStyleProp* low = Style({gml_InstanceGC(p.part->GetFace(1), 1000)},
                                    cax_MeshControls(QUAD_TRI_TOPO, FREE, DEFAULT_TRANS, ALLOW_STRUCT_ALG, 0.0), 0);
    // The order matters: the level 2 style goes on first and replaces level 1, then the level 0
    // style meets a face already held by a higher level. Its regeneration still succeeds although
    // nothing is attached.
    EXPECT_TRUE(tri->Regenerate(list, false));
    EXPECT_TRUE(low->Regenerate(list, false));
    EXPECT_EQ(MesherStyle(p.part->GetFace(1)).m_meshTopology, TRI_TOPO);
    // Regenerate returns true in both cases, so the refusal is confirmed by attaching directly,
    // where false reports it.
    EXPECT_FALSE(low->AttachAttribute(p.part->GetFace(1), 1000));
}

TEST_F(MeshStyleTest, TheStoredRecord) {
    // Both features are local objects that are given the list but not inserted in it, so they are
    // saved as separate roots. One has all default controls and the other kQuadMap, so that a
    // default restored by the reader can be told from a stored value.
    rgnF_MeshStyleProp zero(list, cow_List<gml_InstanceGC>{gml_InstanceGC(p.part->GetFace(1), 1000)},
                            cax_MeshControls(), SPLIT_COPY, MERGE_CUSTOM, PROPERTY_MESH, 1);
    rgnF_MeshStyleProp quad(list, cow_List<gml_InstanceGC>{gml_InstanceGC(p.part->GetFace(1), 1000)}, kQuadMap,
                            SPLIT_COPY, MERGE_CUSTOM, PROPERTY_MESH, 1);
    const std::string path = Path("style");
    bas_Mdb::Create(path)->Save({{"zero", [&](const cls_WriteVisitor& v) { zero.DBWrite(v); }},
                                 {"quad", [&](const cls_WriteVisitor& v) { quad.DBWrite(v); }}});
    {
        auto mdb = bas_Mdb::Open(path);
        // The mesh-style part has a record under its own uid, which allows it to be fetched and
        // edited apart from the records of the base classes.
        std::shared_ptr<const cls_Record> record = mdb->Store().Fetch(zero.MeshStyleUid().Value());
        ASSERT_NE(record, nullptr);
        std::vector<std::pair<std::string, std::string>> stored;
        // Keeps the fields whose names start with an underscore. Text is taken as it is and other
        // values go through std::to_string, which prints six decimals, hence "0.000000" for the
        // growth ratio.
        for (const auto& field : record->fields)
            if (field.first[0] == '_')
                stored.emplace_back(field.first, field.second.GetKind() == cls_Value::Text
                                                     ? field.second.Bytes()
                                                     : std::to_string(field.second.AsReal()));
        // A vector of pairs also compares the order, so moving a field in the record fails here
        // just as renaming one does. The enumerations are stored by name and not by number.
        const std::vector<std::pair<std::string, std::string>> expected = {
            {"_mesh_ctrls_meshTopology", "MTOPO_UNKNOWN"},
            {"_mesh_ctrls_meshTechnique", "MTECH_UNKNOWN"},
            {"_mesh_ctrls_meshAlgorithm", "MALGORITHM_UNKNOWN"},
            {"_mesh_ctrls_meshTransition", "MTRANS_UNKNOWN"},
            {"_mesh_ctrls_allowStructAlg", "ALLOW_STRUCT_ALG_UNKNOWN"},
            {"_mesh_ctrls_growthRatio", "0.000000"}};
        EXPECT_EQ(stored, expected);
        std::unique_ptr<rgnF_MeshStyleProp> back(mdb->LoadRoot<rgnF_MeshStyleProp>("zero"));
        ASSERT_NE(back, nullptr);
        EXPECT_EQ(back->Controls(), cax_MeshControls());
        EXPECT_EQ(back->MeshStyleUid(), zero.MeshStyleUid());
    }
    // Version 800: the structured algorithm disallowed, the rest kept; a missing growth ratio 0.0.
    {
        auto mdb = bas_Mdb::Open(path);
        // The fetched record is const, so a copy is changed and put back under the same uid, which
        // replaces the stored one. The surrounding block closes the database before the next one
        // opens the path again.
        cls_Record record = *mdb->Store().Fetch(quad.MeshStyleUid().Value());
        record.version = 800;
        record.Erase("_mesh_ctrls_growthRatio");
        mdb->Store().PutEncoded(record.uid, record.typeId, record.version, record.Encode());
    }
    {
        std::unique_ptr<rgnF_MeshStyleProp> back(bas_Mdb::Open(path)->LoadRoot<rgnF_MeshStyleProp>("quad"));
        ASSERT_NE(back, nullptr);
        // kQuadMap was saved with the structured algorithm allowed, so this value can only come
        // from the reader for version 800. The growth ratio was saved as 1.2 and erased, which
        // makes the 0.0 below a default.
        EXPECT_EQ(back->Controls().m_allowStructAlg, DISALLOW_STRUCT_ALG);
        EXPECT_EQ(back->Controls().m_meshTopology, QUAD_TOPO);
        EXPECT_EQ(back->Controls().m_meshTechnique, MAP);
        EXPECT_EQ(back->Controls().m_meshTransition, MINIMUM_TRANS);
        EXPECT_DOUBLE_EQ(back->Controls().m_growthRatio, 0.0);
    }
    // A missing enumeration name cannot be read.
    {
        auto mdb = bas_Mdb::Open(path);
        // This record keeps its current version, so the ordinary reader handles it. A missing
        // number such as the growth ratio has a default, but a missing enumeration name is an
        // error.
        cls_Record record = *mdb->Store().Fetch(zero.MeshStyleUid().Value());
        record.Erase("_mesh_ctrls_meshTransition");
        mdb->Store().PutEncoded(record.uid, record.typeId, record.version, record.Encode());
    }
    try {
        std::unique_ptr<rgnF_MeshStyleProp>(bas_Mdb::Open(path)->LoadRoot<rgnF_MeshStyleProp>("zero"));
        // Reached only if the load succeeds; without it the test would pass silently when nothing
        // is thrown.
        ADD_FAILURE() << "read without a transition";
    } catch (const omu_ValueErrorException& e) {
        // The message shows 0 in the place where a name was expected and then starts the list of
        // permitted names.
        EXPECT_NE(std::string(e.what()).find("str not allowed: 0  Permissible: MTRANS_UNKNOWN"), std::string::npos)
            << e.what();
    }
    cax_MeshControls bad = kQuadMap;
    // The bad value is accepted when the feature is built, and the error comes when it is saved,
    // because writing has to turn the number into a name and 17 has none.
    bad.m_meshTechnique = static_cast<cax_MeshTechnique>(17);
    rgnF_MeshStyleProp badStyle(list, cow_List<gml_InstanceGC>{gml_InstanceGC(p.part->GetFace(1), 1000)}, bad,
                                SPLIT_COPY, MERGE_CUSTOM, PROPERTY_MESH, 1);
    EXPECT_THROW(bas_Mdb::Create(Path("badstyle"))->Save("s", badStyle), omu_ValueErrorException);
}

TEST_F(MeshStyleTest, CopiesAssignmentAndTimeStamps) {
    rgnF_MeshStyleProp* a = Style({gml_InstanceGC(p.part->GetFace(1), 1000)}, kQuadMap);
    // Differs from the first feature in face, controls, split and merge rules and level, so the
    // values checked after the assignment must have come from it.
    rgnF_MeshStyleProp b(list, cow_List<gml_InstanceGC>{gml_InstanceGC(p.part->GetFace(2), 1000)}, cax_MeshControls(),
                         SPLIT_VOLATILE, MERGE_VOLATILE, PROPERTY_MESH, 0);
    std::unique_ptr<rgnF_MeshStyleProp> copy(static_cast<rgnF_MeshStyleProp*>(a->Copy()));
    EXPECT_EQ(copy->MeshStyleUid(), a->MeshStyleUid());
    EXPECT_EQ(copy->Controls(), kQuadMap);
    // Read before the assignment, because the two ways of copying treat identity differently: Copy
    // keeps the source's uid, while assignment takes the controls and level but leaves the target
    // its own uid.
    const cls_Uid own = b.MeshStyleUid();
    b = *a;
    EXPECT_EQ(b.MeshStyleUid(), own);
    EXPECT_EQ(b.Controls(), kQuadMap);
    EXPECT_EQ(b.DominanceLevel(), 1u);
    // Self-assignment must leave the controls intact; an operator that cleared its target before
    // copying would lose them here.
    b = b;
    EXPECT_EQ(b.Controls(), kQuadMap);
    // The stamps are read beforehand and compared with a strict greater-than, so all three slots
    // have to advance even when the calls follow each other closely.
    const double s0 = a->GetTimeStamp(0), s3 = a->GetTimeStamp(3), s4 = a->GetTimeStamp(4);
    a->UpdateTimeStamps();
    EXPECT_GT(a->GetTimeStamp(0), s0);
    EXPECT_GT(a->GetTimeStamp(3), s3);
    EXPECT_GT(a->GetTimeStamp(4), s4);
}

}  // namespace

}  // namespace CAE_TEST_FILE
