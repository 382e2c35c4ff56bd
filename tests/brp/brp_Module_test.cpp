// The module frame: start-up registers the component, the atoms and both stored classes once;
// only the last stop releases the singletons.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <memory>
#include <string>

#include <unistd.h>

#include "app/bas/bas_Mdb.h"
#include "app/cls/cls_ClassMetadata.h"
#include "app/cls/cls_MetadataRegistrar.h"
#include "app/ftr/ftr_EvaluatedDatum.h"
#include "app/ftr/ftr_FeatureList.h"
#include "app/omi/omi_Singleton.h"
#include "app/omu/omu_Atom.h"
#include "app/typ/typ_ArchCompTable.h"
#include "brp/impl/brp_EvaluatedDatum.h"
#include "brp/impl/brp_EvaluatedGeom.h"
#include "brp/impl/brp_FormatData.h"
#include "cae/impl/CAE_Module.h"

namespace CAE_TEST_FILE {

namespace {

// One test follows the module from its first start to its last stop, because registration and the
// singletons are process-wide state and the steps build on each other. It checks what the first
// start registered, saves and reloads a geometry and a datum record on the strength of that, then
// nests a second start and stop inside the first. Starts and stops have to pair up: the format
// object survives the inner stop and goes with the outer one.
TEST(BrpModule, StartsOnceRegistersItsTypesAndStopsWithTheLastCaller) {
    // The feature kernel's classes are registered first, since the rows checked below name them as
    // bases.
    ftr_EvaluatedData::RegisterClasses();
    int first = 0, second = 0;
    brp_initialize(first);
    EXPECT_EQ(first, 1);
    EXPECT_TRUE(omi_Singleton<brp_FormatData>::Exists());
    for (const char* name :
         {"brp_DisplayEditor", "brp_DisplayGeom", "brp_PickFragment", "brp_FeatureAdapter", "brp_EvaluatedGeom"})
        EXPECT_FALSE(omu_Atom::Find(name).IsNull()) << name;

    // The component's table: class 1 to 3 with their bases; the feature kernel's own ids stay
    // where they were.
    struct Row {
        std::uint32_t type;
        const char* name;
        std::uint32_t base;
    };
    // A type id is the component number times 65536 plus the class number: 776 * 65536 + 1 =
    // 50855937, and the base 769 * 65536 + 8 = 50397192.
    for (const Row& row : {Row{776u * 65536u + 1u, "brp_Blank", 769u * 65536u + 1u},
                           Row{brp_EvaluatedGeom::TypeId(), "brp_EvaluatedGeom", 769u * 65536u + 8u},
                           Row{brp_EvaluatedDatum::TypeId(), "brp_EvaluatedDatum", ftr_EvaluatedDatum::TypeId()}}) {
        ASSERT_NE(typ_ArchCompTable::ClassName(row.type), nullptr) << row.name;
        EXPECT_STREQ(typ_ArchCompTable::ClassName(row.type), row.name);
        EXPECT_EQ(typ_ArchCompTable::BaseTypeId(row.type), row.base) << row.name;
    }
    EXPECT_STREQ(typ_ArchCompTable::ClassName(769u * 65536u + 8u), "ftr_EvaluatedData");
    EXPECT_TRUE(typ_ArchCompTable::IsKindOf(brp_EvaluatedDatum::TypeId(), ftr_EvaluatedDatum::TypeId()));
    EXPECT_TRUE(typ_ArchCompTable::IsKindOf(brp_EvaluatedGeom::TypeId(), ftr_EvaluatedData::TypeId()));

    for (std::uint32_t id : {brp_EvaluatedGeom::TypeId(), brp_EvaluatedDatum::TypeId()}) {
        const cls_ClassMetadata* md = cls_MetadataRegistrar::ClassRegistrar().Find(id);
        ASSERT_NE(md, nullptr) << id;
        EXPECT_EQ(md->Version(), 800u);
    }
    EXPECT_EQ(cls_MetadataRegistrar::ClassRegistrar().Find(brp_EvaluatedDatum::TypeId())->Name(), "brp_EvaluatedDatum");

    // Both records read back with nothing registered by hand.
    const std::string path =
        (std::filesystem::temp_directory_path() / ("brp_module_" + std::to_string(::getpid()) + ".mdb")).string();
    // Process ids are reused, so a file left by an earlier run could have this name; removing a
    // missing file is no error.
    std::filesystem::remove(path);
    {
        // The datum record is built on the address of the geometry, so the geometry is declared
        // first and destroyed last.
        brp_EvaluatedGeom geometry(7);
        brp_EvaluatedDatum datums(7, &geometry);
        bas_Mdb::Create(path)->Save({{"geometry", [&](const cls_WriteVisitor& v) { geometry.DBWrite(v); }},
                                     {"datums", [&](const cls_WriteVisitor& v) { datums.DBWrite(v); }}});
        auto mdb = bas_Mdb::Open(path);
        std::unique_ptr<brp_EvaluatedGeom> geom(mdb->LoadRoot<brp_EvaluatedGeom>("geometry"));
        std::unique_ptr<brp_EvaluatedDatum> read(mdb->LoadRoot<brp_EvaluatedDatum>("datums"));
        ASSERT_NE(geom, nullptr);
        ASSERT_NE(read, nullptr);
        EXPECT_EQ(geom->InstanceId(), 7u);
        EXPECT_EQ(read->InstanceId(), 7u);
        // The datum root is loaded separately from the geometry root and must still come back with
        // a geometry, again of instance 7.
        ASSERT_NE(read->Geometry(), nullptr);
        EXPECT_EQ(read->Geometry()->InstanceId(), 7u);
    }
    std::filesystem::remove(path);

    // A second start only counts (the caller's counter is raised by the first start alone); the
    // format lives until the last stop.
    brp_FormatData* format = &brp_FormatData::Get();
    brp_initialize(second);
    EXPECT_EQ(second, 0);
    // The same address as before shows that the second start did not build a new format object.
    EXPECT_EQ(&brp_FormatData::Get(), format);
    // The inner stop leaves this counter at 0 instead of taking it to -1; the counter raised by
    // the first start drops from 1 to 0 at the last stop.
    brp_finalize(second);
    EXPECT_EQ(second, 0);
    EXPECT_TRUE(omi_Singleton<brp_FormatData>::Exists());
    brp_finalize(first);
    EXPECT_EQ(first, 0);
    EXPECT_FALSE(omi_Singleton<brp_FormatData>::Exists());
}

}  // namespace

}  // namespace CAE_TEST_FILE
