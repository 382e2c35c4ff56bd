// The text file of node displacements between two states of a mesh.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "app/bme/bme_NodeData.h"
#include "app/utl/utl_Stream.h"
#include "fixtures/scratch_folder.h"
#include "gme/impl/gme_MeshVariationsWriter.h"
#include "gme_EditToolMeshes.h"

namespace CAE_TEST_FILE {

namespace {

// A file that is missing or empty gives an empty string, so a comparison with expected text fails
// instead of throwing.
std::string Slurp(const std::filesystem::path& p) {
    std::ifstream in(p);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The unnamed stream is destroyed at the end of the statement, which flushes and closes the file
// before the caller looks at it.
void Put(const std::filesystem::path& p, const std::string& text) { std::ofstream(p) << text; }

// Two states of a three-node mesh: node 1 moves by (0.5, -1.25, 2), node 2 by (0, 0, 1e-7).
struct States {
    std::unique_ptr<gme_Mesh> ref = tst_GmeMesh({0, 0, 0, 1, 0, 0, 0, 1, 0}, {{"S3", {0, 1, 2}}});
    std::unique_ptr<gme_Mesh> cur = tst_GmeMesh({0, 0, 0, 1.5f, -1.25f, 2, 0, 1, 1e-7f}, {{"S3", {0, 1, 2}}});
};

}  // namespace

// The bare file names, and the listing of "." at the end, depend on the scratch folder being the
// working directory, so it is entered first.
TEST(MeshVariationsWriter, LinesOfLabelAndDisplacements) {
    InScratchFolder scratch("cae_gme_variations");
    States s;
    gme_MeshVariationsWriter two(false);
    ASSERT_TRUE(two.WriteShapeVariations(s.ref.get(), s.cur.get(), "xy.txt"));
    EXPECT_FALSE(two.UsedLabels());
    EXPECT_EQ(Slurp("xy.txt"),
              "      1,     0.000000,     0.000000\n"
              "      2,     0.500000,    -1.250000\n"
              "      3,     0.000000,     0.000000\n");
    // Without user labels the lines were numbered from 1, so node index 1 printed as 2. Only the
    // reference mesh gets labels here, so the 7, 70 and 700 below must come from it. The z
    // displacement of 1e-7 still rounds to 0.000000 at six decimals.
    s.ref->GetNodeDataToModify().SetUserNodeLabels(std::vector<int>{7, 70, 700}.data(), 3);
    gme_MeshVariationsWriter three(true);
    ASSERT_TRUE(three.WriteShapeVariations(s.ref.get(), s.cur.get(), "xyz.txt"));
    EXPECT_TRUE(three.UsedLabels());
    EXPECT_EQ(Slurp("xyz.txt"),
              "      7,     0.000000,     0.000000,     0.000000\n"
              "     70,     0.500000,    -1.250000,     2.000000\n"
              "    700,     0.000000,     0.000000,     0.000000\n");
    // No temporary file is left beside the target.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator("."), std::filesystem::directory_iterator()), 2);
}

TEST(MeshVariationsWriter, RefusalsLeaveAnExistingFileAsItWas) {
    InScratchFolder scratch("cae_gme_variations_refused");
    States s;
    // A fourth node, which the reference state has no partner for.
    auto other = tst_GmeMesh({0, 0, 0, 1, 0, 0, 0, 1, 0, 1, 1, 0}, {{"S4R", {0, 1, 3, 2}}});
    Put("old.txt", "kept\n");
    gme_MeshVariationsWriter w(false);
    EXPECT_FALSE(w.WriteShapeVariations(s.ref.get(), other.get(), "old.txt"));
    EXPECT_EQ(Slurp("old.txt"), "kept\n");
    // A folder in the way of the target: written beside it, never moved over it.
    std::filesystem::create_directory("taken");
    Put("taken/inside.txt", "kept\n");
    EXPECT_FALSE(w.WriteShapeVariations(s.ref.get(), s.cur.get(), "taken"));
    EXPECT_EQ(Slurp("taken/inside.txt"), "kept\n");
    // A folder that cannot hold the file.
    EXPECT_FALSE(w.WriteShapeVariations(s.ref.get(), s.cur.get(), "old.txt/inner.txt"));
    EXPECT_EQ(Slurp("old.txt"), "kept\n");
    // The two entries are old.txt and the folder taken: none of the failed attempts left a
    // temporary file behind.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator("."), std::filesystem::directory_iterator()), 2);
}

// A width pads on the left but never cuts: 42 in 7 columns gets five blanks, while 123456789 in 3
// columns is printed whole. A value that rounds to zero keeps its minus sign.
TEST(MeshVariationsWriter, StreamFormats) {
    std::ostringstream text;
    utl_Stream out(text, 131, 6, 6);
    out.Print(42, 7).Print(", ").Print(-0.0000004, 12, 6).Print(", ").Print(3.25).Print(", ").Print(123456789, 3);
    EXPECT_EQ(text.str(), "     42,    -0.000000, 3.250000, 123456789");
    EXPECT_EQ(out.LineWidth(), 131);
}

}  // namespace CAE_TEST_FILE
