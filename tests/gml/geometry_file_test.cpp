// Geometry files: reading a kernel save file into classified bodies with their placements,
// bad files and kernel failures, writing bodies for export, and the VDA file that is not read.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "aci/impl/aci_Handles.h"
#include "aci/impl/aci_InterfaceState.h"
#include "aci/impl/aci_caxEntity.h"
#include "app/gsl/gsl_Matrix.h"
#include "app/gsl/gsl_Vector.h"
#include "app/nex/nex_OutOfMemoryException.h"
#include "app/nex/nex_TextException.h"
#include "app/uti/uti_IOErrorException.h"
#include "app/uti/uti_InterruptedException.h"
#include "face_cell_bodies.h"
#include "fixtures/scratch_folder.h"
#include "geometry_file_bodies.h"
#include "gml/impl/gml_SatFile.h"
#include "gml/impl/gml_VdaFile.h"
#include "tool_bodies.h"

namespace CAE_TEST_FILE {

using namespace geometry_file_bodies;

namespace {

// The handle refers to the file's own body, not a copy, so the caller must not delete it. GetBody
// is the call that hands out copies.
cax_BODY CaxBodyOf(const gml_File& file, int index) {
    return CaxBodyFromEntity(file.GetBodies().items[index]);
}

// 10 * 20 * 30 = 6000 for the block and 2 * 1 = 2 for the sheet. Rigid moves keep both values, so
// they identify a body wherever it lies.
constexpr double kBlockVolume = 10.0 * 20.0 * 30.0;
constexpr double kSheetArea = 2.0;

std::string ReadText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

std::vector<std::string> FirstLines(const std::string& path, int n) {
    std::ifstream in(path);
    std::vector<std::string> lines;
    std::string line;
    while (static_cast<int>(lines.size()) < n && std::getline(in, line)) lines.push_back(line);
    return lines;
}

// The text of the exception thrown by f, "" when none of that kind was thrown.
template <class E, class F>
std::string Thrown(F f) {
    // An exception of another type passes through and fails the running test, so the wrong kind
    // cannot be mistaken for the expected text.
    try {
        f();
    } catch (const E& e) {
        return e.AsString().CStr();
    }
    return "";
}

class GeometryFile : public ::testing::Test {
protected:
    // A fatal failure here makes gtest skip the test body, so the tests may take the two-body file
    // as present. The kernel is started before the file is built, and an error left by an earlier
    // test is cleared.
    void SetUp() override {
        face_cell::Start();
        cax_ClearError();
        path = (scratch.path() / "two_bodies.sat").string();
        ASSERT_TRUE(WriteTwoBodyFile(path));
    }
    InScratchFolder scratch{"cae_geometry_file"};
    std::string path;
};

TEST_F(GeometryFile, TwoBodiesAreReadWithHeaderKindsAndPlanarity) {
    gml_SatFile file(path.c_str(), "import");
    // Constructing the object reads nothing: the file counts as legal until a read says otherwise,
    // but OK stays false until ReadBodies succeeds.
    EXPECT_TRUE(file.IsLegal());
    EXPECT_FALSE(file.OK());
    ASSERT_TRUE(file.ReadBodies(false));
    EXPECT_TRUE(file.OK());
    ASSERT_EQ(file.NumBodies(), 2);
    EXPECT_FALSE(file.IsPlanar()) << "the block is not planar";

    cow_List<cow_String> header;
    file.GetHeaderLines(header);
    const std::vector<std::string> expected = FirstLines(path, 3);
    ASSERT_EQ(header.Size(), 3);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(std::string(header.ConstGet(i).CStr()), expected[static_cast<std::size_t>(i)]);

    // Part kinds: block, then sheet (two-sided faces in one plane).
    struct Row {
        const char* kind;
        bool (gml_File::*query)(int) const;
        bool block, sheet;
    };
    // Each row pairs a query with its expected answers for body 0, the block, and body 1, the
    // sheet. The sheet fits every kind the block does, plus planar and axisymmetric. It is no
    // analytical rigid surface, unlike the planar body of wires in
    // LooseEdgesBecomeOnePlanarWireBody.
    const Row rows[] = {
        {"three-dimensional", &gml_File::IsThreeD, true, true},
        {"planar two-dimensional", &gml_File::IsPlanar2D, false, true},
        {"axisymmetric", &gml_File::IsAxisSym, false, true},
        {"deformable", &gml_File::IsDeformable, true, true},
        {"discrete rigid surface", &gml_File::IsDiscreteRigidSurf, true, true},
        {"special case", &gml_File::IsSpecialCase, false, false},
        {"analytical rigid surface", &gml_File::IsAnalRigidSurf, false, false},
        {"Eulerian", &gml_File::IsEulerian, false, false},
    };
    for (const Row& r : rows) {
        EXPECT_EQ((file.*r.query)(0), r.block) << r.kind;
        EXPECT_EQ((file.*r.query)(1), r.sheet) << r.kind;
        // With two bodies, 2 is the first index past the end and -1 lies before the start; both
        // give false instead of throwing.
        EXPECT_FALSE((file.*r.query)(2)) << r.kind << " outside the bodies";
        EXPECT_FALSE((file.*r.query)(-1)) << r.kind;
    }
    EXPECT_GT(file.MaxGap(), 0.0);
    EXPECT_LT(file.MaxGap(), 1e-3);
}

TEST_F(GeometryFile, GetBodyPlacesTheSheetByItsTransforms) {
    gml_SatFile file(path.c_str(), "import");
    ASSERT_TRUE(file.ReadBodies(false));
    const std::size_t live = tool_bodies::LiveEntities();

    struct Case {
        bool first, second;
        bool moved, flat;   // flat: lies in the XY plane
        bool shifted;       // starts at x = 0
    };
    // The first flag alone lays the sheet in the XY plane. The second alone does that and also
    // starts it at x = 0, so adding the first to it changes nothing checked here. With neither,
    // the copy stays as read and moved is false.
    const Case cases[] = {
        {false, false, false, false, false},
        {true, false, true, true, false},
        {false, true, true, true, true},
        {true, true, true, true, true},
    };
    for (const Case& c : cases) {
        // Preset to the opposite of the expected answer, so a GetBody that left the flag alone
        // would fail the check.
        bool moved = !c.moved;
        const cax_BODY sheet = file.GetBody(c.first, c.second, 1, moved);
        ASSERT_NE(sheet.body, nullptr);
        EXPECT_EQ(moved, c.moved) << c.first << c.second;
        EXPECT_NEAR(tool_bodies::Area(sheet), kSheetArea, 1e-6);
        const Extent e = VertexExtent(sheet);
        if (c.flat) {
            EXPECT_NEAR(e.min[2], 0.0, 1e-9) << c.first << c.second;
            EXPECT_NEAR(e.max[2], 0.0, 1e-9) << c.first << c.second;
        } else {
            EXPECT_TRUE(tool_bodies::HasVertexAt(sheet, kSheetOrigin[0], kSheetOrigin[1], kSheetOrigin[2]))
                << "as read";
        }
        if (c.shifted)
            EXPECT_NEAR(e.min[0], 0.0, 1e-9);
        else
            EXPECT_LT(e.min[0], -1.0) << "without the shift the sheet reaches x < 0";
        DeleteBody(sheet);
    }
    // The block is not planar: its transforms are the identity, and the copy is the body as read.
    bool moved = true;
    const cax_BODY block = file.GetBody(true, true, 0, moved);
    EXPECT_FALSE(moved);
    EXPECT_NEAR(tool_bodies::Volume(block), kBlockVolume, 1e-6);
    EXPECT_TRUE(tool_bodies::HasVertexAt(block, 1, 2, 3));
    DeleteBody(block);

    // 2 is one past the last body, -1 is below the first and 1000 is far out: each gives a null
    // handle and resets moved to false. There is no copy to delete.
    for (int index : {2, -1, 1000}) {
        moved = true;
        EXPECT_EQ(file.GetBody(true, true, index, moved).body, nullptr) << index;
        EXPECT_FALSE(moved);
    }
    EXPECT_EQ(tool_bodies::LiveEntities(), live) << "every copy was the caller's";
    // The file's own bodies were not moved.
    moved = false;
    const cax_BODY again = file.GetBody(false, false, 1, moved);
    EXPECT_TRUE(tool_bodies::HasVertexAt(again, kSheetOrigin[0], kSheetOrigin[1], kSheetOrigin[2]));
    DeleteBody(again);
}

TEST_F(GeometryFile, LooseEdgesBecomeOnePlanarWireBody) {
    const std::string edges = (scratch.path() / "edges.sat").string();
    ASSERT_TRUE(WriteLooseEdgesFile(edges));
    gml_SatFile file(edges.c_str(), "import");
    ASSERT_TRUE(file.ReadBodies(false));
    // The file holds two edges and no body, so the count of 1 shows that the read joined them into
    // a body of its own making.
    ASSERT_EQ(file.NumBodies(), 1);
    EXPECT_TRUE(file.IsPlanar());
    EXPECT_TRUE(file.IsPlanar2D(0));
    EXPECT_TRUE(file.IsAnalRigidSurf(0)) << "a planar body of wires only";
    bool moved = false;
    const cax_BODY wire = file.GetBody(true, true, 0, moved);
    ASSERT_NE(wire.body, nullptr);
    // The edges run from (0, 0, 4) over (3, 0, 4) to (3, 2, 4), so bringing them to z = 0 counts
    // as a move even though their plane is already parallel to XY.
    EXPECT_TRUE(moved) << "lifted from z = 4 onto the XY plane";
    const Extent e = VertexExtent(wire);
    EXPECT_NEAR(e.min[2], 0.0, 1e-9);
    EXPECT_NEAR(e.max[2], 0.0, 1e-9);
    EXPECT_GE(e.min[0], -1e-9);
    DeleteBody(wire);
}

TEST_F(GeometryFile, UnreadableFilesThrowAndKeepNoBody) {
    const std::string text = ReadText(path);
    const std::string folder = (scratch.path() / "folder.sat").string();
    std::filesystem::create_directory(folder);
    struct Case {
        const char* name;
        std::string content;   // written to the file unless a path is given
        std::string path;
    };
    // An empty path means the content is written to bad.sat, cut to zero length first, so no case
    // sees bytes from the one before. The missing file and the folder give a path and write
    // nothing. The truncated text ends halfway through a valid file, and the header-only text
    // stops after its first line break.
    const Case cases[] = {
        {"not a save file", "solid cube\n  facet normal 0 0 1\nendsolid\n", ""},
        {"truncated", text.substr(0, text.size() / 2), ""},
        {"header only", text.substr(0, text.find('\n') + 1), ""},
        {"empty", "", ""},
        {"missing", "", (scratch.path() / "none.sat").string()},
        {"a folder", "", folder},
    };
    for (const Case& c : cases) {
        std::string file = c.path;
        if (file.empty()) {
            file = (scratch.path() / "bad.sat").string();
            std::ofstream(file, std::ios::binary | std::ios::trunc) << c.content;
        }
        // A file that held bodies before forgets them.
        gml_SatFile sat(path.c_str(), "import");
        ASSERT_TRUE(sat.ReadBodies(false));
        // The object sat holds two bodies during the failing read, so an unchanged count shows
        // that bad neither keeps partial bodies nor deletes those of another object.
        const std::size_t live = tool_bodies::LiveEntities();
        gml_SatFile bad(file.c_str(), "import");
        // The six failures share one exception type and text, so the message alone does not tell a
        // missing file from a damaged one.
        EXPECT_EQ(Thrown<nex_TextException>([&] { bad.ReadBodies(false); }), "Failed to read the geometry.") << c.name;
        EXPECT_FALSE(bad.OK()) << c.name;
        EXPECT_EQ(bad.NumBodies(), 0) << c.name;
        EXPECT_EQ(tool_bodies::LiveEntities(), live) << c.name << ": no body kept";
        cow_List<cow_String> header;
        bad.GetHeaderLines(header);
        EXPECT_EQ(header.Size(), 0) << c.name;
    }
}

TEST_F(GeometryFile, AFileOfANewerKernelVersionIsNotLegal) {
    std::string text = ReadText(path);
    // Searching backwards from position 0 tests for the start of the string. This guards the
    // replacement below, which swaps four digits for four and leaves the rest of the file as it
    // was.
    ASSERT_EQ(text.rfind("1700 ", 0), 0u) << text.substr(0, 20);
    text.replace(0, 4, "9900");
    const std::string newer = (scratch.path() / "newer.sat").string();
    std::ofstream(newer, std::ios::binary) << text;
    gml_SatFile file(newer.c_str(), "import");
    EXPECT_EQ(Thrown<nex_TextException>([&] { file.ReadBodies(false); }), "Failed to read the geometry.");
    EXPECT_FALSE(file.IsLegal());
    gml_SatFile good(path.c_str(), "import");
    ASSERT_TRUE(good.ReadBodies(false));
    EXPECT_TRUE(good.IsLegal());
}

TEST_F(GeometryFile, ANewReadReplacesTheBodiesReadBefore) {
    gml_SatFile file(path.c_str(), "import");
    ASSERT_TRUE(file.ReadBodies(false));
    // Counted while the first pair of bodies is alive; a second read that only added its own would
    // raise the number.
    const std::size_t live = tool_bodies::LiveEntities();
    ASSERT_TRUE(file.ReadBodies(false));
    EXPECT_EQ(file.NumBodies(), 2);
    EXPECT_EQ(tool_bodies::LiveEntities(), live) << "the earlier bodies were deleted";
}

TEST_F(GeometryFile, KernelOutOfMemoryAndUserInterrupt) {
    const std::size_t live = tool_bodies::LiveEntities();
    {
        gml_SatFile file(path.c_str(), "import");
        // Declared after file, so it is destroyed first and the earlier checker is back before
        // file cleans up. The std::bad_alloc thrown inside the kernel reaches the caller as
        // nex_OutOfMemoryException.
        KernelAllocationFails failing;
        EXPECT_THROW(file.ReadBodies(false), nex_OutOfMemoryException);
        EXPECT_FALSE(file.OK());
        EXPECT_EQ(file.NumBodies(), 0);
    }
    {
        gml_SatFile file(path.c_str(), "import");
        // The callback that returns true stands for a user asking to stop. It is not tied to the
        // file object, so both it and the interrupted state are reset below; the read at the end
        // of the test relies on that.
        cax_ZelInfo_SetWipFunctions(nullptr, nullptr, [] { return true; }, nullptr);
        EXPECT_THROW(file.ReadBodies(false), uti_InterruptedException);
        cax_ZelInfo_SetWipFunctions(nullptr, nullptr, nullptr, nullptr);
        cax_SetInterrupted(0);
        EXPECT_FALSE(file.OK());
        EXPECT_EQ(file.NumBodies(), 0);
    }
    EXPECT_EQ(tool_bodies::LiveEntities(), live);
    gml_SatFile file(path.c_str(), "import");
    EXPECT_TRUE(file.ReadBodies(false)) << "the kernel reads again afterwards";
}

TEST_F(GeometryFile, ExportRefusesPathsThatCannotBeWritten) {
    const std::string folder = (scratch.path() / "out").string();
    std::filesystem::create_directory(folder);
    // An export path is checked in the constructor: a folder, a file in a folder that does not
    // exist and an empty path throw before any body is set.
    EXPECT_THROW(gml_SatFile(folder.c_str(), "export"), uti_IOErrorException);
    EXPECT_THROW(gml_SatFile((scratch.path() / "missing" / "x.sat").string().c_str(), "export"), uti_IOErrorException);
    EXPECT_THROW(gml_SatFile("", "export"), uti_IOErrorException);
    if (::geteuid() != 0) {   // the superuser writes anywhere
        // Mode 0500 lets the owner list and enter the folder but not create a file in it. Write
        // permission is given back afterwards, so the scratch folder can be emptied.
        const std::string locked = (scratch.path() / "locked").string();
        std::filesystem::create_directory(locked);
        ::chmod(locked.c_str(), 0500);
        EXPECT_THROW(gml_SatFile((locked + "/x.sat").c_str(), "export"), uti_IOErrorException);
        ::chmod(locked.c_str(), 0700);
    }
    // Reading checks nothing at construction; a fresh export path is accepted and not created.
    EXPECT_NO_THROW(gml_SatFile(folder.c_str(), "import"));
    const std::string fresh = (scratch.path() / "fresh.sat").string();
    EXPECT_NO_THROW(gml_SatFile(fresh.c_str(), "export"));
    EXPECT_FALSE(std::filesystem::exists(fresh));
    EXPECT_NO_THROW(gml_SatFile(path.c_str(), "export")) << "an existing writable file";
}

TEST_F(GeometryFile, WrittenBodiesReadBackWithVersionAndPartName) {
    gml_SatFile source(path.c_str(), "import");
    ASSERT_TRUE(source.ReadBodies(false));
    // The attribute goes on the body that source itself holds, so the export can pick it up
    // through SetBodies.
    cax_ENTITY first = CaxEntity(CaxBodyOf(source, 0));
    ASSERT_EQ(cax_Entity_SetStringAttribute(&first, "TRANSLATOR_NOTE", "from the translator"), 0);
    const std::string out = (scratch.path() / "export.sat").string();
    // Taken after the attribute is set, since an ACIS attribute is an entity too and could upset
    // the comparison.
    const std::size_t live = tool_bodies::LiveEntities();
    {
        gml_SatFile file(out.c_str(), "export");
        EXPECT_EQ(file.MajorVersion(), 0);
        file.SetBodies(source.GetBodies());
        EXPECT_EQ(file.NumBodies(), 2);
        file.SetVersion(7, 0);
        EXPECT_EQ(file.MajorVersion(), 7);
        EXPECT_EQ(file.MinorVersion(), 0);
        file.SetPartName("Bracket-1");
        EXPECT_TRUE(file.WriteBodies(omu_Varray<gsl_Matrix*>()));
    }
    EXPECT_EQ(tool_bodies::LiveEntities(), live) << "the prepared copies were deleted, the source kept";
    EXPECT_EQ(source.NumBodies(), 2);

    const std::vector<std::string> header = FirstLines(out, 1);
    ASSERT_EQ(header.size(), 1u);
    // Version 7.0 appears as 700 in the header. The trailing space ends the number, so 7000 would
    // not match.
    EXPECT_EQ(header[0].rfind("700 ", 0), 0u) << "written at version 7.0: " << header[0];

    gml_SatFile back(out.c_str(), "import");
    ASSERT_TRUE(back.ReadBodies(false));
    ASSERT_EQ(back.NumBodies(), 2);
    bool moved = false;
    const cax_BODY block = back.GetBody(false, false, 0, moved);
    const cax_BODY sheet = back.GetBody(false, false, 1, moved);
    EXPECT_NEAR(tool_bodies::Volume(block), kBlockVolume, 1e-6);
    EXPECT_NEAR(tool_bodies::Area(sheet), kSheetArea, 1e-6);
    EXPECT_EQ(StringAttribute(block, "WPJ_PART_NAME"), "Bracket-1") << "on the first body";
    EXPECT_EQ(StringAttribute(sheet, "WPJ_PART_NAME"), "");
    EXPECT_EQ(StringAttribute(block, "TRANSLATOR_NOTE"), "from the translator");
    DeleteBody(block);
    DeleteBody(sheet);

    // Asked to, the read strips what a translator left but keeps the part name.
    gml_SatFile stripped(out.c_str(), "import");
    ASSERT_TRUE(stripped.ReadBodies(true));
    const cax_BODY plain = stripped.GetBody(false, false, 0, moved);
    EXPECT_EQ(StringAttribute(plain, "TRANSLATOR_NOTE"), "");
    EXPECT_EQ(StringAttribute(plain, "WPJ_PART_NAME"), "Bracket-1");
    DeleteBody(plain);
}

TEST_F(GeometryFile, EachBodyIsWrittenUnderTheTransformOfItsPosition) {
    gml_SatFile source(path.c_str(), "import");
    ASSERT_TRUE(source.ReadBodies(false));
    const std::string out = (scratch.path() / "moved.sat").string();
    gsl_Matrix shift = gsl_Matrix::Translation(gsl_Vector(100, 0, 0));
    omu_Varray<gsl_Matrix*> transforms;
    // Transforms pair with bodies by index: entry 0 moves the block by 100 along x, taking its
    // corner from (1, 2, 3) to (101, 2, 3), and the null entry 1 moves nothing. The array holds
    // the address of a local matrix, which must stay alive until WriteBodies returns.
    transforms.append(&shift);
    transforms.append(nullptr);   // the sheet stays where it is
    const std::size_t live = tool_bodies::LiveEntities();
    {
        gml_SatFile file(out.c_str(), "export");
        file.SetBodies(source.GetBodies());
        EXPECT_TRUE(file.WriteBodies(transforms));
    }
    EXPECT_EQ(tool_bodies::LiveEntities(), live);
    bool moved = false;
    const cax_BODY original = source.GetBody(false, false, 0, moved);
    EXPECT_TRUE(tool_bodies::HasVertexAt(original, 1, 2, 3)) << "the source's body is not moved";
    DeleteBody(original);

    gml_SatFile back(out.c_str(), "import");
    ASSERT_TRUE(back.ReadBodies(false));
    const cax_BODY block = back.GetBody(false, false, 0, moved);
    const cax_BODY sheet = back.GetBody(false, false, 1, moved);
    EXPECT_TRUE(tool_bodies::HasVertexAt(block, 101, 2, 3));
    EXPECT_NEAR(tool_bodies::Volume(block), kBlockVolume, 1e-6);
    EXPECT_TRUE(tool_bodies::HasVertexAt(sheet, kSheetOrigin[0], kSheetOrigin[1], kSheetOrigin[2]));
    DeleteBody(block);
    DeleteBody(sheet);
}

TEST_F(GeometryFile, AWriteThatFailsThrowsAndLeavesNoCopy) {
    gml_SatFile source(path.c_str(), "import");
    ASSERT_TRUE(source.ReadBodies(false));
    const std::filesystem::path folder = scratch.path() / "gone";
    std::filesystem::create_directory(folder);
    // The folder has to exist at this point because the constructor refuses a path in a missing
    // one. Removing it only afterwards makes the error come from WriteBodies.
    gml_SatFile file((folder / "x.sat").string().c_str(), "export");
    std::filesystem::remove(folder);   // the folder goes away between the check and the write
    file.SetBodies(source.GetBodies());
    // Counted after SetBodies, so only what WriteBodies makes and releases is compared.
    const std::size_t live = tool_bodies::LiveEntities();
    EXPECT_EQ(Thrown<nex_TextException>([&] { file.WriteBodies(omu_Varray<gsl_Matrix*>()); }),
              "Failed to write the geometry.");
    EXPECT_EQ(tool_bodies::LiveEntities(), live);
}

TEST_F(GeometryFile, VdaFilesAreNotRead) {
    const std::string vda = (scratch.path() / "part.vda").string();
    std::ofstream(vda) << "HEADER  /     20\n";
    // Construction and the name and mode getters work for such a file; the refusal comes from
    // ReadBodies, with the same text as for a damaged save file.
    gml_VdaFile file(vda.c_str(), "import");
    EXPECT_EQ(file.FileName(), cow_String(vda.c_str()));
    EXPECT_EQ(file.Mode(), cow_String("import"));
    EXPECT_EQ(Thrown<nex_TextException>([&] { file.ReadBodies(false); }), "Failed to read the geometry.");
    EXPECT_FALSE(file.OK());
    EXPECT_EQ(file.NumBodies(), 0);
    // After the refused read the queries behave as for a file with no bodies: index 0 is already
    // out of range, giving a null handle and false.
    bool moved = true;
    EXPECT_EQ(file.GetBody(true, true, 0, moved).body, nullptr);
    EXPECT_FALSE(file.IsThreeD(0));
}

}  // namespace

}  // namespace CAE_TEST_FILE
