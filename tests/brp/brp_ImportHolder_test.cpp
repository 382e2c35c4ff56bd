// The import holder: the file kinds it accepts, replacing and clearing the held file, what it
// answers without one, and a kernel file of the box fixture read through it.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include <unistd.h>

#include "aci/impl/aci_Handles.h"
#include "brp/impl/brp_ImportHolder.h"
#include "fixtures/vtp_models.h"
#include "gml/impl/gml_File.h"
#include "gml/impl/gml_GeometricModel.h"
#include "gml/impl/gml_SatFile.h"
#include "gml/impl/gml_VdaFile.h"

namespace CAE_TEST_FILE {

namespace {

// The tests drive the holder through its public calls and compare what it answers before, during
// and after holding a file. ExpectEmpty fixes one meaning of empty, and the first test applies it
// at the start, after a refused kind and after Clear. That test works on the shared singleton, so
// it ends with the holder cleared. The second test has a holder of its own: it exports the box to
// a temporary file, reads that file back, and checks the body against the model it came from.
void ExpectEmpty(const brp_ImportHolder& holder) {
    EXPECT_EQ(holder.GetFile(), nullptr);
    EXPECT_TRUE(holder.Kind().IsEmpty());
    EXPECT_FALSE(holder.OK());
    EXPECT_EQ(holder.NumBodies(), 0);
    EXPECT_FALSE(holder.IsFileLegal());
    EXPECT_FALSE(holder.isPlanar());
    // With no bodies, 0, 1 and -1 are all out of range, so the queries must answer false or a null
    // body without indexing anything.
    for (int index : {0, 1, -1}) {
        EXPECT_FALSE(holder.IsThreeD(index));
        EXPECT_FALSE(holder.IsPlanar2D(index));
        EXPECT_FALSE(holder.IsAxisSym(index));
        EXPECT_FALSE(holder.IsDeformable(index));
        EXPECT_FALSE(holder.IsDiscreteRigidSurf(index));
        EXPECT_FALSE(holder.IsAnalRigidSurf(index));
        EXPECT_FALSE(holder.IsSpecialCase(index));
        EXPECT_FALSE(holder.IsEulerian(index));
        EXPECT_EQ(holder.GetBody(true, true, index).body, nullptr);
    }
    cow_List<cow_String> lines;
    holder.GetHeaderLines(lines);
    EXPECT_TRUE(lines.IsEmpty());
}

TEST(BrpImportHolder, OnlyTheExactKindsHoldAFile) {
    brp_ImportHolder& holder = omi_Singleton<brp_ImportHolder>::Instance();
    EXPECT_EQ(&holder, &omi_Singleton<brp_ImportHolder>::Instance());
    ExpectEmpty(holder);
    EXPECT_FALSE(holder.ReadBodies(false));   // nothing to read

    holder.SetFile(cow_String("part.vda"), cow_String("vda"));
    ASSERT_NE(dynamic_cast<gml_VdaFile*>(holder.GetFile()), nullptr);
    EXPECT_EQ(holder.Kind(), "vda");
    EXPECT_EQ(holder.GetFile()->FileName(), "part.vda");
    EXPECT_EQ(holder.GetFile()->Mode(), "import");
    EXPECT_FALSE(holder.OK());   // named, not read

    // The match is exact: "SAT" and "Vda" differ in case, "sat " by a trailing space, and "step"
    // is no accepted kind.
    for (const char* kind : {"SAT", "sat ", "Vda", "", "step"}) {
        SCOPED_TRACE(kind);
        // A file is held again before the refused kind is tried, otherwise an empty holder would
        // not show that the refusal dropped it.
        holder.SetFile(cow_String("part.sat"), cow_String("sat"));
        ASSERT_NE(dynamic_cast<gml_SatFile*>(holder.GetFile()), nullptr);
        holder.SetFile(cow_String("part.sat"), cow_String(kind));   // the file before is dropped
        ExpectEmpty(holder);
    }
    holder.SetFile(cow_String("part.sat"), cow_String("sat"));
    holder.Clear();
    ExpectEmpty(holder);
}

TEST(BrpImportHolder, AKernelFileOfTheBoxGivesOneBodyAndItsHeader) {
    vtp_fixtures::Start();
    std::unique_ptr<gml_GeometricModel> box = vtp_fixtures::ModelOf(vtp_fixtures::BlockBody());
    if (!box) GTEST_SKIP() << "the kernel refused the box";
    // The process id in the name keeps test processes running side by side from sharing the file.
    const std::string path =
        (std::filesystem::temp_directory_path() / ("brp_import_" + std::to_string(::getpid()) + ".sat")).string();
    {
        // The writer lives in this block alone, so it is destroyed before the holder reads the
        // same path.
        gml_SatFile out(cow_String(path.c_str()), cow_String("export"));
        cax_ENTITY_LIST bodies = cax_CreateEntityList(1);
        bodies.items[0] = CaxEntity(box->GetCaxBody()).entity;
        out.SetBodies(bodies);
        ASSERT_TRUE(out.WriteBodies(omu_Varray<gsl_Matrix*>()));
        cax_ClearEntityList(&bodies);
    }
    brp_ImportHolder holder;
    holder.SetFile(cow_String(path.c_str()), cow_String("sat"));
    ASSERT_TRUE(holder.ReadBodies(false));
    EXPECT_TRUE(holder.OK());
    EXPECT_TRUE(holder.IsFileLegal());
    EXPECT_FALSE(holder.isPlanar());
    ASSERT_EQ(holder.NumBodies(), 1);
    EXPECT_TRUE(holder.IsThreeD(0));
    EXPECT_FALSE(holder.IsPlanar2D(0));
    // Body indexes start at 0: with one body, index 1 is already past the end and answers false.
    EXPECT_FALSE(holder.IsThreeD(1));
    cow_List<cow_String> lines;
    holder.GetHeaderLines(lines);
    EXPECT_FALSE(lines.IsEmpty());

    cax_BODY body = holder.GetBody(false, false, 0);
    ASSERT_NE(body.body, nullptr);
    gml_GeometricModel read(&body);
    EXPECT_EQ(read.NumberOfFaces(), box->NumberOfFaces());
    EXPECT_EQ(holder.GetBody(false, false, 1).body, nullptr);

    // Held again under another kind: the bodies read go with the file.
    holder.SetFile(cow_String(path.c_str()), cow_String("SAT"));
    EXPECT_EQ(holder.NumBodies(), 0);
    std::filesystem::remove(path);
}

}  // namespace

}  // namespace CAE_TEST_FILE
