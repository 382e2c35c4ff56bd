// The geometry picture written on a thread of its own is the file written in place, byte for
// byte; every face outside is shaded wherever the part stands; a file that cannot be opened is
// refused at once, one that cannot be written when the write is waited for.
#include "pmj/impl/pmj_GeometryPicture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "cae/impl/CAE_Module.h"
#include "cax/impl/cax_Handles.h"
#include "fixtures/scratch_folder.h"
#include "gml/impl/gml_GMAdo.h"
#include "gml/impl/gml_GeometricModel.h"
#include "pmj/impl/pmj_PartJob.h"

// The kernel's entity kinds and the model's component kinds share names: the shapes come from
// the kernel fixtures' own translation unit.
class BODY;
namespace kernel_fixtures {
BODY* make_cylinder(double radius, double height);
BODY* make_block(double x0, double x1);
BODY* make_partitioned_block();
}

namespace CAE_TEST_FILE {

namespace {

class PmjGeometryPicture : public ::testing::Test {
protected:
    static void SetUpTestSuite() { CAE_Module_initialize(s_Components); }
    static void TearDownTestSuite() { CAE_Module_finalize(s_Components); }
    static int s_Components;
    InScratchFolder m_Scratch{"cae_pmj_geometry_picture"};

    void SetUp() override {
        cax_BODY body{kernel_fixtures::make_cylinder(2.0, 5.0)};
        ASSERT_NE(body.body, nullptr);
        model = gml_GMHandle(new gml_GeometricModel(&body, true, true, PRECISE, 2));
        model->AddAndSynchPersIds(nullptr);
    }
    gml_GMHandle model;
};
int PmjGeometryPicture::s_Components = 0;

std::string Contents(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace

TEST_F(PmjGeometryPicture, WrittenBesideIsTheFileWrittenInPlace) {
    const GeometryPictureFacts inPlace = DrawGeometry(*model, "in_place.svg");
    std::unique_ptr<PictureWrite> later;
    const GeometryPictureFacts beside = DrawGeometry(*model, "beside.svg", &later);
    ASSERT_NE(later, nullptr);
    later->Finish();
    EXPECT_EQ(beside.faceBatches, inPlace.faceBatches);
    EXPECT_EQ(beside.edgeBatches, inPlace.edgeBatches);
    EXPECT_EQ(beside.pointList, inPlace.pointList);
    EXPECT_EQ(beside.path, "beside.svg");
    const std::string text = Contents("in_place.svg");
    EXPECT_NE(text.find("</svg>"), std::string::npos);
    EXPECT_EQ(Contents("beside.svg"), text);
    // Waited for once, the write is done: a second wait has nothing to say.
    EXPECT_NO_THROW(later->Finish());
}

// A part far from the origin (an assembly's part where the assembly put it) is drawn whole, and a
// face inside the solid, between two cells, is counted apart: the shaded view leaves it out.
TEST_F(PmjGeometryPicture, EveryFaceOutsideIsShadedWhereverThePartStands) {
    struct Case {
        const char* name;
        BODY* (*make)();
        int shaded, inside, edges;
    };
    const Case cases[] = {
        {"a block 5 000 from the origin", [] { return kernel_fixtures::make_block(5000.0, 5010.0); }, 6, 0, 12},
        {"a block of two cells", [] { return kernel_fixtures::make_partitioned_block(); }, 10, 1, 20},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        cax_BODY body{c.make()};
        ASSERT_NE(body.body, nullptr);
        gml_GMHandle far(new gml_GeometricModel(&body, true, true, PRECISE, 2));
        far->AddAndSynchPersIds(nullptr);
        const GeometryPictureFacts facts = DrawGeometry(*far, "part.svg");
        EXPECT_EQ(facts.faceBatches, c.shaded);
        EXPECT_EQ(facts.insideFaces, c.inside);
        EXPECT_EQ(facts.faceBatches + facts.insideFaces, far->NumberOfFaces());
        EXPECT_EQ(facts.edgeBatches, c.edges);
    }
}

TEST_F(PmjGeometryPicture, AFileThatCannotBeWrittenIsAnError) {
    std::filesystem::create_directory("a_folder");
    std::unique_ptr<PictureWrite> later;
    EXPECT_THROW(DrawGeometry(*model, "a_folder", &later), JobError);
    EXPECT_EQ(later, nullptr);
    EXPECT_THROW(DrawGeometry(*model, "a_folder"), JobError);
    // Opened, but every write fails: said when the write is waited for.
    if (std::filesystem::exists("/dev/full")) {
        DrawGeometry(*model, "/dev/full", &later);
        ASSERT_NE(later, nullptr);
        EXPECT_THROW(later->Finish(), JobError);
        // Not waited for, the write's end is waited for as it goes, and its failure goes unsaid.
        DrawGeometry(*model, "/dev/full", &later);
        later.reset();
    }
}

}  // namespace CAE_TEST_FILE
