// The mesh module's start-up: its type table and the stored layouts it registers.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/cls/cls_ClassMetadata.h"
#include "app/cls/cls_MetadataRegistrar.h"
#include "app/cls/cls_Record.h"
#include "app/gsl/gsl_Point.h"
#include "app/nex/nex_DynamicCast.h"
#include "app/typ/typ_ArchCompTable.h"
#include "cae/impl/CAE_Module.h"
#include "gme/impl/gme_Mesh.h"
#include "app/dbc/dbc_OldClassRegistrar.h"
#include "app/omi/omi_Singleton.h"
#include "gml/impl/gml_GeometricModel.h"
#include "msh/impl/msh_DiscreteFace.h"
#include "msh/impl/msh_Interface.h"
#include "msh/impl/msh_LabelMap.h"
#include "msh/impl/msh_NodeData.h"
#include "msh/impl/msh_Reinforcement.h"
#include "msh_test_support.h"

namespace CAE_TEST_FILE {

namespace {

// The type table and the class registrar are checked separately here. The first answers name and
// base questions by type id, the second holds the stored layout of a class. Both are read between
// the start and the balancing finalize, which must bring the counter back to 0.
TEST(MshModule, TypeTableAndStoredLayouts) {
    int counter = 0;
    msh_initialize(counter);
    EXPECT_STREQ(typ_ArchCompTable::ClassName(msh_NodeData::TypeId()), "msh_NodeData");
    EXPECT_STREQ(typ_ArchCompTable::ClassName(msh_Node::TypeId()), "msh_Node");
    // A type id has 800 in its upper 16 bits and the class's row number in the lower 16, so row 20
    // is 52428800 + 20 = 52428820.
    EXPECT_STREQ(typ_ArchCompTable::ClassName((800u << 16) | 20u), "msh_Reinforcement");
    // The base comes first and the derived class second. The cast need not be a single step: row
    // 12 reaches gme_Mesh through row 9, msh_Mesh.
    EXPECT_TRUE(nex_canDynamicCastPtr(bme_NodeData::TypeId(), msh_NodeData::TypeId()));
    EXPECT_TRUE(nex_canDynamicCastPtr(gme_Mesh::TypeId(), (800u << 16) | 12u));  // msh_Mesh2D
    EXPECT_TRUE(nex_canDynamicCastPtr((800u << 16) | 1u, (800u << 16) | 16u));    // cell is an entity

    cls_ClassRegistrar& registrar = cls_MetadataRegistrar::ClassRegistrar();
    const cls_ClassMetadata* nodes = registrar.Find(msh_NodeData::TypeId());
    ASSERT_NE(nodes, nullptr);
    EXPECT_EQ(nodes->Name(), "msh_NodeData");
    EXPECT_EQ(nodes->Version(), 800u);
    EXPECT_EQ(nodes->BaseTypeId(), bme_NodeData::TypeId());
    struct Expected {
        const char* name;
        int index, type;
        unsigned argument;
        int collection;
    };
    // The index is the attribute's position in the stored layout, so reordering the fields fails
    // here even if the names stay. The four lists share type and argument and are told apart by
    // collection alone: 53 for both parameter arrays, 55 for nodeType, 54 for paramSet.
    for (const Expected& e : {Expected{"gr", 0, 10, 1u, 0}, Expected{"paramX", 1, 15, cls_ListTypeId, 53},
                              Expected{"paramY", 2, 15, cls_ListTypeId, 53}, Expected{"nodeType", 3, 15, cls_ListTypeId, 55},
                              Expected{"paramSet", 4, 15, cls_ListTypeId, 54}}) {
        const cls_AttributeInfo* a = nodes->FindAttribute(e.name);
        // An assertion that ends the test, because the pointer is dereferenced just below; the
        // name tells which round of the loop failed.
        ASSERT_NE(a, nullptr) << e.name;
        EXPECT_EQ(a->handle.Index(), e.index) << e.name;
        EXPECT_EQ(a->type, e.type) << e.name;
        EXPECT_EQ(a->typeArgument, e.argument) << e.name;
        EXPECT_EQ(a->collection, e.collection) << e.name;
    }
    const cls_ClassMetadata* point = registrar.Find(gsl_Point::TypeId());
    ASSERT_NE(point, nullptr);
    EXPECT_EQ(point->Name(), "gsl_Point");
    for (const char* axis : {"x", "y", "z"}) {
        const cls_AttributeInfo* a = point->FindAttribute(axis);
        ASSERT_NE(a, nullptr) << axis;
        EXPECT_EQ(a->type, 10) << axis;
    }
    msh_finalize(counter);
    EXPECT_EQ(counter, 0);
}

// Nested starts are counted inside the module, and the caller's counter moves only on the
// outermost pair: 5, 6 after the first start, still 6 after the second, 6 after the first stop, 5
// after the second. Beginning at 5 shows that the counter is stepped and not set.
TEST(MshModule, StartsOnceAndStopsOnTheBalancingCall) {
    int counter = 5;
    msh_initialize(counter);
    EXPECT_EQ(counter, 6);
    auto& old = omi_Singleton<dbc_OldClassRegistrar>::Instance();
    // Taken after the first start, so that any later difference can only come from a repeated
    // start registering readers again.
    const std::size_t readers = old.Count();
    msh_initialize(counter);
    EXPECT_EQ(counter, 6);
    EXPECT_EQ(old.Count(), readers);
    msh_finalize(counter);
    EXPECT_EQ(counter, 6);
    msh_finalize(counter);
    EXPECT_EQ(counter, 5);
    // Started again in the same process: the readers are not registered a second time.
    msh_initialize(counter);
    EXPECT_EQ(old.Count(), readers);
    msh_finalize(counter);
    EXPECT_EQ(counter, 5);
}

TEST(MshModule, TypeTableRowsAndMetadataVersions) {
    int counter = 0;
    msh_initialize(counter);
    // The base id a row carries when its class has no base in the table. It is 1, not 0, so a test
    // for zero would not find the root classes.
    const std::uint32_t none = 1u;
    auto id = [](std::uint32_t k) { return (800u << 16) | k; };
    // Entry 0 is a filler that keeps the array position equal to the class number; the loops below
    // therefore run from 1 to 20.
    const std::pair<const char*, std::uint32_t> rows[21] = {
        {nullptr, 0},
        {"msh_DiscreteEntity", none},         {"msh_DiscreteVertex", id(1)},       {"msh_DiscreteCoedge", id(1)},
        {"msh_DiscreteFace", id(1)},          {"msh_DiscreteEntityArray", none},   {"msh_DiscreteVertexArray", id(5)},
        {"msh_DiscreteCoedgeArray", id(5)},   {"msh_DiscreteFaceArray", id(5)},    {"msh_Mesh", gme_Mesh::TypeId()},
        {"msh_Mesh0D", id(9)},                {"msh_Mesh1D", id(9)},               {"msh_Mesh2D", id(9)},
        {"msh_Mesh3D", id(9)},                {"msh_Node", none},                  {"msh_NodeData", bme_NodeData::TypeId()},
        {"msh_DiscreteCell", id(1)},          {"msh_DiscreteCellArray", id(5)},    {"msh_Interface", none},
        {"msh_InterfaceList", none},          {"msh_Reinforcement", gme_Reinforcement::TypeId()},
    };
    for (std::uint32_t k = 1; k < 21; ++k) {
        SCOPED_TRACE(k);
        const typ_Entry* row = typ_ArchCompTable::FindEntry(id(k));
        ASSERT_NE(row, nullptr);
        EXPECT_EQ(row->kind, 7);
        EXPECT_STREQ(row->className, rows[k].first);
        EXPECT_EQ(row->baseTypeId, rows[k].second);
    }
    // Number 21 is the first one past the table, so a class added there must extend the rows above
    // and this check as well.
    EXPECT_EQ(typ_ArchCompTable::FindEntry(id(21)), nullptr);

    cls_ClassRegistrar& registrar = cls_MetadataRegistrar::ClassRegistrar();
    for (std::uint32_t k = 1; k < 21; ++k) {
        if (k == 14) continue;  // msh_Node has a row but no record
        SCOPED_TRACE(rows[k].first);
        const cls_ClassMetadata* md = registrar.Find(id(k));
        ASSERT_NE(md, nullptr);
        EXPECT_EQ(md->Name(), rows[k].first);
        // The metadata version moves when a stored layout changes, while the type id keeps its
        // 800: msh_DiscreteEntity is still id(1) although its layout is at 1018.
        const std::uint32_t version = k == 1 ? 1018u : k == 18 ? 819u : k == 20 ? 1225u : 800u;
        EXPECT_EQ(md->Version(), version);
    }
    msh_finalize(counter);
}

TEST(MshModule, LabelTexts) {
    const std::pair<const char*, const char*> labels[] = {
        {"msh_SmoothProgress", "Applying mesh smoothing"},
        {"msh_SmoothUnits", "iterations"},
        {"msh_MergeProgress", "Merging meshes..."},
        {"msh_RgnMeshProgress", "Generating region meshes"},
        {"msh_RgnMeshProgress_Units", "regions"},
        {"msh_MeshAssociation", "Error: Failed to associate mesh with geometry"},
    };
    for (const auto& [key, text] : labels) EXPECT_EQ(msh_LabelMap::LabelString(key).AsStdString(), text) << key;
    // Keys match exactly: another case, an empty key, a longer key, a mere prefix and null all
    // give an empty text. The cast is needed because a bare nullptr has its own type, and the
    // list's element type could then not be deduced.
    for (const char* key : {"msh_smoothunits", "", "msh_SmoothUnitsX", "msh_Smooth", static_cast<const char*>(nullptr)})
        EXPECT_EQ(msh_LabelMap::LabelString(key).AsStdString(), "") << (key ? key : "null");
}

// --- older stored versions

class MshOldVersions : public ::testing::Test {
protected:
    void SetUp() override {
        gme_initialize(m_Counter);
        msh_initialize(m_Counter);
    }
    // Stops in the reverse order of the starts, with the same counter passed through both modules.
    void TearDown() override {
        msh_finalize(m_Counter);
        gme_finalize(m_Counter);
    }
    // The value expected after reading a version 800 record. Such a record stores no modeler
    // version, so the conversion supplies one less than the current one, which marks the entity as
    // outdated.
    static int BelowCurrent() { return gml_GeometricModel::GetCurrentAcisVersion() - 1; }
    int m_Counter = 0;
};

// A face with node and element lists and a point, written; its entity level made to look like
// a record of the given version.
msh_test::Saved OldEntity(std::uint32_t version) {
    const unsigned nodes[] = {4, 7, 9};
    const unsigned elements[] = {2, 5};
    const signed char codes[] = {1, 3};
    msh_DiscreteFace face(nullptr, nullptr, 3, 2, nodes, elements, codes);
    face.SetPoint(gsl_Point(1.5, 2.5, 3.5));
    // Set on the live face, so that the false read back later must come from the conversion and
    // not from the source object.
    face.SetManuallyCreated(true);
    msh_test::Saved saved = msh_test::Saved::Of(face);
    // Each class level of the face has its own record. Only the entity level is aged; the levels
    // above it keep their current version, so one read mixes old and new records.
    cls_Record* entity = saved.OfType(msh_DiscreteEntity::TypeId());
    entity->version = version;
    entity->Set("gmPid", cls_Value::MakeUint(1));
    if (version == 800) {
        // The two old layouts differ in this pair: 800 has _usePoint and no _acisVersion, 819 the
        // reverse.
        entity->Erase("_acisVersion");
        entity->Set("_usePoint", cls_Value::MakeBool(true));
    } else {
        // An arbitrary value that must come through the read unchanged, in contrast to the
        // computed one for 800.
        entity->Set("_acisVersion", cls_Value::MakeInt(4242));
    }
    // Not a field of either version: left over here, the conversion to 1018 must clear it.
    entity->Set("manuallyCreated", cls_Value::MakeInt(1));
    return saved;
}

TEST_F(MshOldVersions, DiscreteEntityRecordsOf800And819) {
    for (std::uint32_t version : {800u, 819u}) {
        SCOPED_TRACE(version);
        msh_test::Saved saved = OldEntity(version);
        std::unique_ptr<msh_DiscreteFace> back(saved.Read<msh_DiscreteFace>());
        ASSERT_NE(back, nullptr);
        EXPECT_EQ(msh_test::Nodes(*back), (std::vector<unsigned>{4, 7, 9}));
        EXPECT_EQ(msh_test::Elements(*back), (std::vector<unsigned>{2, 5}));
        EXPECT_EQ(back->GmPid(), 1u);
        EXPECT_DOUBLE_EQ(back->RefPoint().Y(), 2.5);
        EXPECT_FALSE(back->ManuallyCreated());
        // For 800 the version is made up by the conversion, for 819 it is the stored 4242. Only
        // the first is known to lie below the current version, hence the outdated check for 800
        // alone.
        EXPECT_EQ(back->AcisVersion(), version == 800 ? BelowCurrent() : 4242);
        if (version == 800) {
            EXPECT_TRUE(back->IsAcisVersionOutdated());
        }
    }
    // The stored schemas of both versions are known.
    const cls_ClassRegistrar& old = omi_Singleton<dbc_OldClassRegistrar>::Instance().OldSchemas();
    // Old schemas are looked up by type id and version together, in a registrar apart from the one
    // holding the current layouts.
    const cls_ClassMetadata* v800 = old.Find(msh_DiscreteEntity::TypeId(), 800);
    const cls_ClassMetadata* v819 = old.Find(msh_DiscreteEntity::TypeId(), 819);
    ASSERT_TRUE(v800 && v819);
    EXPECT_EQ(v800->Attributes().size(), 5u);
    EXPECT_EQ(v800->Attributes()[3].handle.Name(), "_usePoint");
    ASSERT_NE(v819->FindAttribute("_acisVersion"), nullptr);
    // Index 5 is the sixth position, beyond the five attributes of version 800.
    EXPECT_EQ(v819->FindAttribute("_acisVersion")->handle.Index(), 5);
    EXPECT_EQ(v819->FindAttribute("_usePoint"), nullptr);
}

TEST_F(MshOldVersions, InterfaceAndReinforcementRecordsOf800) {
    msh_Interface empty(nullptr, nullptr);
    msh_test::Saved interface = msh_test::Saved::Of(empty);
    cls_Record* i = interface.OfType(msh_Interface::TypeId());
    i->version = 800;
    i->Erase("_acisVersion");
    i->Set("_usePoint", cls_Value::MakeBool(false));
    // Set only in the record, never on the object, so the 6 read back proves that the stored field
    // was used.
    i->Set("faceId", cls_Value::MakeUint(6));
    i->Set("adjustDistance", cls_Value::MakeReal(0.25));
    std::unique_ptr<msh_Interface> readInterface(interface.Read<msh_Interface>());
    ASSERT_NE(readInterface, nullptr);
    EXPECT_EQ(readInterface->FaceId(), 6u);
    EXPECT_EQ(readInterface->AcisVersion(), BelowCurrent());

    const unsigned indices[] = {3, 4};
    msh_Reinforcement rnf(nullptr, 9u, 2u, indices);
    rnf.SetGcPoint(gsl_Point(7, 8, 9));
    msh_test::Saved reinforcement = msh_test::Saved::Of(rnf);
    cls_Record* r = reinforcement.OfType(msh_Reinforcement::TypeId());
    r->version = 800;
    // The reinforcement's field names have no leading underscore, unlike those of the interface
    // and the entity; erasing the wrong spelling would leave the current field in the aged record.
    r->Erase("acisVersion");
    r->Erase(cls_BaseField);  // version 800 was not written over the mesh base's reinforcement
    r->Set("usePoint", cls_Value::MakeBool(true));
    r->Set("gcId", cls_Value::MakeUint(3));
    std::unique_ptr<msh_Reinforcement> readRnf(reinforcement.Read<msh_Reinforcement>());
    ASSERT_NE(readRnf, nullptr);
    EXPECT_EQ(readRnf->GcId(), 3u);
    EXPECT_DOUBLE_EQ(readRnf->GcPoint().Z(), 9.0);
    EXPECT_EQ(readRnf->AcisVersion(), BelowCurrent());
}

}  // namespace

}  // namespace CAE_TEST_FILE
