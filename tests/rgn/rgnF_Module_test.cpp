// The region module's start-up: its type table, atom, class records and readers of older
// versions, the counted frame, and a model holding one feature of every region class.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <set>

#include "app/bas/bas_Mdb.h"
#include "app/cls/cls_ClassMetadata.h"
#include "app/cls/cls_ClassRegistrar.h"
#include "app/cls/cls_MetadataRegistrar.h"
#include "app/dbc/dbc_OldClassRegistrar.h"
#include "app/omi/omi_Singleton.h"
#include "app/omu/omu_Atom.h"
#include "app/typ/typ_ArchCompTable.h"
#include "cae/impl/CAE_Module.h"
#include "gml/impl/gml_CoedgeGI.h"
#include "gml/impl/gml_FaceGI.h"
#include "gml/impl/gml_GeometricModel.h"
#include "rgn/ftr/impl/rgnF_DelEdgeSeedProp.h"
#include "rgn/ftr/impl/rgnF_DelPartSeedProp.h"
#include "rgn/ftr/impl/rgnF_EdgeSeedProp.h"
#include "rgn/ftr/impl/rgnF_ElemGeomSenseProp.h"
#include "rgn/ftr/impl/rgnF_ElemTypeProp.h"
#include "rgn/ftr/impl/rgnF_MapRegionProp.h"
#include "rgn/ftr/impl/rgnF_MeshSet.h"
#include "rgn/ftr/impl/rgnF_MeshSidedSet.h"
#include "rgn/ftr/impl/rgnF_MeshStyleProp.h"
#include "rgn/ftr/impl/rgnF_MyProperty.h"
#include "rgn/ftr/impl/rgnF_PartSeedProp.h"
#include "rgn/ftr/impl/rgnF_SeamCrackCreateProp.h"
#include "rgn/ftr/impl/rgnF_SeamCrackDelProp.h"
#include "rgn/ftr/impl/rgnF_SidedSet.h"
#include "rgn/ftr/impl/rgnF_SweepRevRegionProp.h"
#include "rgn_test_support.h"

namespace CAE_TEST_FILE {

namespace {

// Type ids pack the module number 599 into the upper 16 bits and the class number into the lower
// ones, so dividing by 65536 gives back the module and the remainder gives the class. The first
// test reads the process-wide tables that start-up fills and then exercises the counted start and
// stop calls. The second builds a plate model with the concrete region classes, saves it, rewrites
// some records in older layouts and loads the whole list again. Both depend on the module staying
// started in this process, so the full shut-down is tried in a child process.
constexpr std::uint32_t Rgn(int k) { return 599u * 65536u + static_cast<std::uint32_t>(k); }

TEST(RegionModule, TypeTableAtomRecordsAndOlderVersions) {
    // Must come first: the type table, the atom and the registrars are looked up below as start-up
    // leaves them.
    rgn_fixtures::Start();
    // One row serves two lookups: the type table and the class registrar must agree on the base,
    // and the registrar must also give the version. Bases inside the module are written with Rgn,
    // so Rgn(5) is class 5.
    struct Row {
        int number;
        const char* name;
        std::uint32_t base;
        std::uint32_t version;   // 0: an abstract record without a version of its own here
    } rows[] = {
        {1, "rgnF_Set", 769u * 65536u + 1u, 1138},        {2, "rgnF_SidedSet", Rgn(5), 800},
        {3, "rgnF_Property", Rgn(5), 800},                {4, "rgnF_MyProperty", Rgn(3), 800},
        {5, "rgnF_GeomSet", Rgn(1), 1048},                {6, "rgnF_MeshSet", Rgn(1), 800},
        {7, "rgnF_MeshProperty", Rgn(6), 800},            {8, "rgnF_ElemTypeProp", Rgn(3), 1052},
        {9, "rgnF_MeshStyleProp", Rgn(3), 842},           {10, "rgnF_EdgeSeedProp", Rgn(3), 800},
        {11, "rgnF_MapRegionProp", Rgn(3), 800},          {12, "rgnF_SweepRevRegionProp", Rgn(3), 800},
        {13, "rgnF_MeshSidedSet", Rgn(6), 800},           {14, "rgnF_PartProperty", 769u * 65536u + 1u, 800},
        {15, "rgnF_PartSeedsProp", Rgn(14), 800},         {16, "rgnF_DelPartSeedProp", Rgn(14), 800},
        {17, "rgnF_DelEdgeSeedProp", Rgn(3), 800},        {18, "rgnF_ElemGeomSenseProp", Rgn(3), 800},
        {19, "rgnF_SeamCrackCreateProp", Rgn(3), 800},    {20, "rgnF_SeamCrackDelProp", Rgn(3), 800},
    };
    const cls_ClassRegistrar& registrar = cls_MetadataRegistrar::ClassRegistrar();
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const typ_Entry* entry = typ_ArchCompTable::FindEntry(Rgn(row.number));
        // An assertion and not an expectation, because the entry is dereferenced just below.
        ASSERT_NE(entry, nullptr);
        EXPECT_EQ(entry->kind, 7);
        EXPECT_STREQ(entry->className, row.name);
        EXPECT_EQ(entry->baseTypeId, row.base);
        // Every class is registered, the generic control included (row 15 keeps its table name).
        const cls_ClassMetadata* md = registrar.Find(Rgn(row.number));
        ASSERT_NE(md, nullptr);
        EXPECT_EQ(md->Version(), row.version);
        EXPECT_EQ(md->BaseTypeId(), row.base);
    }
    // Class 21 is the first number after the last row; a lookup of an unknown id gives null.
    EXPECT_EQ(typ_ArchCompTable::FindEntry(Rgn(21)), nullptr);
    // Exactly those twenty classes of the module have records.
    int regionClasses = 0;
    // Adds each comparison as 0 or 1. The loop above has found all twenty rows, so a total of
    // twenty means that no further class of the module is registered.
    for (std::uint32_t type : registrar.TypeIds()) regionClasses += type / 65536u == 599u;
    EXPECT_EQ(regionClasses, 20);
    EXPECT_FALSE(omu_Atom::Find("rgnF_EvaluatedRegion").IsNull());

    const cls_ClassRegistrar& old = omi_Singleton<dbc_OldClassRegistrar>::Instance().OldSchemas();
    // Older readers are kept in a registrar of their own and found by type and version together.
    // Class 8, now at 1052, has readers for 800 and 868. Only versions older than the current ones
    // appear here.
    const std::pair<std::uint32_t, std::uint32_t> readers[] = {{Rgn(9), 800},  {Rgn(8), 800},  {Rgn(8), 868},
                                                               {Rgn(5), 800},  {Rgn(5), 1012}, {Rgn(1), 800},
                                                               {Rgn(1), 1012}, {Rgn(1), 1034}};
    for (const auto& [type, version] : readers) {
        SCOPED_TRACE(testing::Message() << type % 65536u << " version " << version);
        EXPECT_NE(old.Find(type, version), nullptr);
    }

    // A further start-up registers nothing and leaves the caller's counter; so does the matching
    // shut-down.
    const std::size_t classes = registrar.Size();
    // Both sizes are taken before the extra start-up calls, so a second registration would show as
    // growth even if lookups still worked.
    const std::size_t readerCount = omi_Singleton<dbc_OldClassRegistrar>::Instance().Count();
    int counter = 0;
    // The module is already running, so these two calls only nest deeper and the two finalize
    // calls below undo them. The numbers have to match: one finalize too many could shut the
    // module down for the tests that follow.
    rgnF_initialize(counter);
    rgnF_initialize(counter);
    EXPECT_EQ(counter, 0);
    EXPECT_EQ(registrar.Size(), classes);
    EXPECT_EQ(omi_Singleton<dbc_OldClassRegistrar>::Instance().Count(), readerCount);
    rgnF_finalize(counter);
    rgnF_finalize(counter);
    EXPECT_EQ(counter, 0);

    // Only the shut-down that matches the first start-up lowers the caller's counter, once (in a
    // child process: this one keeps its module started).
    auto shutDownToTheEnd = [] {
        int c = 0;
        // How many start-ups are outstanding is not known here, so the loop finalizes until the
        // counter moves. The limit of 1000 ends it if that does not happen.
        for (int calls = 0; c == 0 && calls < 1000; ++calls) rgnF_finalize(c);
        // One call past the end. The counter must still be -1 and not -2, and the exit code
        // carries that result to the parent process.
        rgnF_finalize(c);
        std::exit(c == -1 ? 0 : 1);
    };
    EXPECT_EXIT(shutDownToTheEnd(), testing::ExitedWithCode(0), "");
}

class RegionModelTest : public rgn_test::PlateTest {};

TEST_F(RegionModelTest, AModelWithEveryRegionClassReadsBackWhole) {
    const gml_InstanceGC face(p.part->GetFace(1), 1000), edge(p.part->GetCoedge(1), 1000);
    const cow_List<gml_InstanceGC> faces{face}, edges{edge};
    rgn_test::Hits h;
    // The same face and edge are given in two forms: as hits for the constructors that take hit
    // lists, and as the InstanceGC lists above for the others.
    h.Add(h.f, p.part->GetFace(1), 1000, false, 106);
    h.Add(h.e, p.part->GetCoedge(1), 1000);
    omu_Varray<int> setIds;
    // Pointers are kept for the features whose records are rewritten later; the others are
    // inserted without one.
    auto* geom = static_cast<rgnF_GeomSet*>(list->Insert(new rgnF_GeomSet(
        list, nullptr, nullptr, &h.f, nullptr, nullptr, "Geom", SPLIT_VOLATILE, MERGE_VOLATILE, 0, rgnF_NameMap())));
    auto* skin = static_cast<rgnF_SidedSet*>(
        list->Insert(new rgnF_SidedSet(list, nullptr, nullptr, &h.f, nullptr, "Skin", SPLIT_VOLATILE, MERGE_VOLATILE)));
    list->Insert(new rgnF_MyProperty(list, nullptr, &h.e, nullptr, nullptr, setIds, cow_String("Generic"), SPLIT_COPY,
                                     MERGE_CUSTOM, PROPERTY_EDGE_SEED, 4, 1.5, 2));
    cax_ElemControls elements;
    elements.m_lineQuadHexParams.SetElemType("S4R");
    // Two features of this class are needed because each stored record can be taken back to one
    // version only, one to 800 and the other to 868.
    auto* type800 = static_cast<rgnF_ElemTypeProp*>(list->Insert(new rgnF_ElemTypeProp(list, faces, elements, 0)));
    auto* type868 = static_cast<rgnF_ElemTypeProp*>(list->Insert(new rgnF_ElemTypeProp(list, faces, elements, 6)));
    auto* style = static_cast<rgnF_MeshStyleProp*>(list->Insert(
        new rgnF_MeshStyleProp(list, faces, cax_MeshControls(QUAD_TOPO, FREE, MINIMUM_TRANS, ALLOW_STRUCT_ALG, 0.0),
                               SPLIT_COPY, MERGE_CUSTOM, PROPERTY_MESH, 1)));
    auto* seed = static_cast<rgnF_EdgeSeedProp*>(list->Insert(new rgnF_EdgeSeedProp(
        list, edges, cax_SeedControls(5, SEED_FIXED, USER_CREATOR), SPLIT_COPY, MERGE_CUSTOM, PROPERTY_EDGE_SEED, 1)));
    list->Insert(new rgnF_DelEdgeSeedProp(list, edges, SPLIT_COPY, MERGE_CUSTOM, PROPERTY_DEL_EDGE_SEED, 1));
    auto* mapped = static_cast<rgnF_MapRegionProp*>(list->Insert(new rgnF_MapRegionProp(
        list, face, cow_List<gml_InstanceGC>{}, SPLIT_COPY, MERGE_CUSTOM, PROPERTY_MAPRGN, 0)));
    list->Insert(new rgnF_SweepRevRegionProp(list, face, edge, true, SPLIT_COPY, MERGE_CUSTOM, PROPERTY_SWPRGN, 0));
    list->Insert(new rgnF_ElemGeomSenseProp(list, faces, cax_ElemGeomSense(), SPLIT_COPY, MERGE_CUSTOM,
                                            PROPERTY_ELEM_GEOM_SENSE, 0));
    list->Insert(new rgnF_SeamCrackCreateProp(list, edges, SPLIT_COPY, MERGE_CUSTOM, PROPERTY_SEAM_CRACK, 0));
    list->Insert(new rgnF_SeamCrackDelProp(list, edges, SPLIT_COPY, MERGE_CUSTOM, PROPERTY_DEL_SEAM_CRACK, 0));
    list->Insert(new rgnF_PartSeedProp(list, p.movedId, 0.5, 0.1, 0.2, SEED_FREE, PART_PROPERTY_SEED));
    list->Insert(new rgnF_DelPartSeedProp(list, p.movedId, DEL_PART_PROPERTY_SEED));
    list->Insert(new rgnF_MeshSet(list, "Mesh", std::vector<int>{bme_NODE, 1000, 3, 116}, 0, 3));
    // Shares the name "Mesh" with the set inserted just before it. Sets and surfaces are looked up
    // with different suffixes, so both have to survive the round trip.
    list->Insert(new rgnF_MeshSidedSet(list, "Mesh", std::vector<int>{bme_ELEMENT_FACE, 1000, 2, 102}, 0, 3));

    const std::string path = Path("every");
    bas_Mdb::Create(path)->Save("features", *list);
    // Some records rewritten as the older versions wrote them, one of each: the geometry set and
    // its region rows at 800, the edge seed's region row at 1012, the surface's at 1034, the
    // mapped region's geometry-set row at 1012, the element types at 800 and 868, the mesh style
    // at 800.
    {
        auto mdb = bas_Mdb::Open(path);
        // Fetches a record by uid, copies it because the stored one is const, sets the older
        // version, erases the fields that version lacked, applies an optional edit and writes it
        // back under the same uid and type. A failed ASSERT leaves only this lambda, not the test.
        auto downgrade = [&](const cls_Uid& uid, std::uint32_t version, std::vector<std::string> erased,
                             std::function<void(cls_Record&)> more = {}) {
            std::shared_ptr<const cls_Record> stored = mdb->Store().Fetch(uid.Value());
            ASSERT_NE(stored, nullptr);
            cls_Record record = *stored;
            record.version = version;
            for (const std::string& name : erased) record.Erase(name);
            if (more) more(record);
            mdb->Store().PutEncoded(record.uid, record.typeId, record.version, record.Encode());
        };
        const std::vector<std::string> names = {"_reinfNamesKeys", "_reinfNamesValues", "_reinfNamesValSizes"};
        downgrade(geom->OwnUid(), 800, {"_is_reinforcement", "_is_writeable"});
        // At version 800 the reinforcement flag sat in the geometry set's row and not in the base
        // set's row. It is therefore erased from the one above and set to true here, for the
        // reader to carry over.
        downgrade(geom->GeomSetUid(), 800, {"_is_Mapped", names[0], names[1], names[2]},
                  [](cls_Record& r) { r.Set("_is_reinforcement", cls_Value::MakeBool(true)); });
        downgrade(seed->OwnUid(), 1012, {"_is_writeable"});
        downgrade(skin->OwnUid(), 1034, {"_is_writeable"});
        // Only the geometry-set row of this feature goes back to 1012; its other rows keep the
        // current version, so records of different ages are read together in one object.
        downgrade(mapped->GeomSetUid(), 1012, names);
        std::vector<std::string> since868;
        // Three prefixes with nine fields each give 27 names, and the layer id makes 28. Version
        // 868 already had those 27, so its record loses the layer id alone.
        for (const char* prefix : {"lineQuadHexParams_", "triWedgeParams_", "tetParams_"})
            for (const char* f : {"maxDegradationDefined", "viscosityDefined", "maxDegradation", "viscosity",
                                  "elemDeletion", "linearBulkViskDefined", "quadraticBulkViskDefined",
                                  "linearBulkVisk", "quadraticBulkVisk"})
                since868.push_back(std::string(prefix) + f);
        since868.push_back("_layerId");
        downgrade(type800->ElemTypeUid(), 800, since868);
        downgrade(type868->ElemTypeUid(), 868, {"_layerId"});
        downgrade(style->MeshStyleUid(), 800, {"_mesh_ctrls_growthRatio"});
    }
    // The block above has closed its database, so this opens the rewritten file anew. The caller
    // owns the loaded list, which outlives the temporary database object.
    std::unique_ptr<ftr_FeatureList> read(bas_Mdb::Open(path)->LoadRoot<ftr_FeatureList>("features"));
    ASSERT_NE(read, nullptr);
    // The comparisons below pair features by id, so they make sense only if both lists hold the
    // same ids.
    ASSERT_EQ(read->GetIds(), list->GetIds());
    std::set<std::uint32_t> classes;
    for (unsigned id : list->GetIds()) {
        const ftr_Feature* before = list->Get(id);
        const ftr_Feature* after = read->Get(id);
        ASSERT_NE(after, nullptr) << id;
        EXPECT_EQ(after->DynTypeId(), before->DynTypeId()) << id;
        EXPECT_EQ(after->GetName(), before->GetName()) << id;
        // Dividing by 65536 keeps out features of other modules. The set counts a class once, so
        // the two element-type features add one.
        if (before->DynTypeId() / 65536u == 599u) classes.insert(before->DynTypeId());
    }
    // Of the twenty registered classes, numbers 1, 3, 7 and 14 serve as bases and are not
    // inserted, which leaves 16.
    EXPECT_EQ(classes.size(), 16u);   // every concrete region class
    // The id is looked up in the original list and used in the loaded one, which works because the
    // ids were found equal. A missing or wrongly typed feature makes the dynamic_cast give null.
    const auto* generic = dynamic_cast<const rgnF_MyProperty*>(read->Get(list->FindId("Generic", "!!Set!!")));
    ASSERT_NE(generic, nullptr);
    const auto* meshSet = dynamic_cast<const rgnF_MeshSet*>(read->Get(list->FindId("Mesh", "!!Set!!")));
    const auto* meshSurface = dynamic_cast<const rgnF_MeshSidedSet*>(read->Get(list->FindId("Mesh", "!!Surface!!")));
    ASSERT_TRUE(meshSet && meshSurface);
    EXPECT_EQ(meshSurface->Members(), (std::vector<int>{bme_ELEMENT_FACE, 1000, 2, 102}));

    // The older records went through their upgrades.
    auto as = [&](const ftr_Feature* before) { return read->Get(before->GetID()); };
    // The flag was erased from the set's own row, so true here has to come from the value placed
    // in the geometry row.
    EXPECT_TRUE(static_cast<const rgnF_Set*>(as(geom))->IsReinforcement());
    // The explicit element type is needed because the four pointers have different classes. Where
    // the writeable field was erased, its absence has to read as true.
    for (const ftr_Feature* f : std::initializer_list<const ftr_Feature*>{geom, seed, skin, mapped})
        EXPECT_TRUE(static_cast<const rgnF_Set*>(as(f))->IsWriteable()) << f->GetName();
    EXPECT_EQ(static_cast<const rgnF_ElemTypeProp*>(as(type868))->LayerId(), 0u);
    EXPECT_STREQ(static_cast<const rgnF_ElemTypeProp*>(as(type800))->Controls().GetLineQuadHexElem(), "S4R");
    // The style was built with the structured algorithm allowed; reading it at version 800 turns
    // that into disallowed.
    EXPECT_EQ(static_cast<const rgnF_MeshStyleProp*>(as(style))->Controls().m_allowStructAlg, DISALLOW_STRUCT_ALG);
}

}  // namespace

}  // namespace CAE_TEST_FILE
