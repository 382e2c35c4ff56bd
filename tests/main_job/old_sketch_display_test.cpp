// The demonstration's old-sketch display step: the plate drafted through the sketch's display
// object, written as an SVG picture (read back with the strict XML reader, then removed) and a
// corner picked with the cursor over it.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>

#include "app/gdr/gdr_XmlReader.h"

namespace CAE_TEST_FILE {

namespace {

namespace fs = std::filesystem;

std::string RunDemo(int& status) {
    const fs::path program = fs::read_symlink("/proc/self/exe").parent_path() / "cae_demo";
    std::string out;
    FILE* p = popen((program.string() + " 2>/dev/null").c_str(), "r");
    if (!p) return out;
    char buffer[4096];
    std::size_t n = 0;
    while ((n = fread(buffer, 1, sizeof buffer, p)) > 0) out.append(buffer, n);
    status = pclose(p);
    return out;
}

}  // namespace

TEST(OldSketchDisplay, TheDemoDraftsThePlateWritesItsPictureAndPicksACorner) {
    int status = -1;
    const std::string out = RunDemo(status);
    EXPECT_EQ(status, 0) << out;
    EXPECT_NE(out.find("old sketch display of the plate: box (69.1083, -0.641667)-(106.558, 26.3083)"),
              std::string::npos)
        << out;
    // The dimensions' labels: the upper side's length and the right side's height.
    EXPECT_NE(out.find("  text \"30\"\n  text \"20\"\n"), std::string::npos) << out;
    EXPECT_NE(out.find("  primitive 3: 13 batches"), std::string::npos) << "twelve sides and the hole";
    EXPECT_NE(out.find("  pick at corner (70, 0): kind 1, id "), std::string::npos) << out;
    EXPECT_NE(out.find("  the corner's vertex picked: yes"), std::string::npos) << out;

    std::smatch m;
    ASSERT_TRUE(std::regex_search(out, m, std::regex("  picture: (\\S+\\.svg)\n"))) << out;
    const fs::path picture = m[1].str();
    std::ifstream in(picture);
    std::stringstream svg;
    svg << in.rdbuf();
    in.close();
    fs::remove(picture);
    gdr_test::XmlReader xml;
    ASSERT_TRUE(xml.Read(svg.str())) << xml.error;
    int lines = 0, texts = 0;
    for (const gdr_test::XmlElement& e : xml.elements) {
        lines += e.name == "line" || e.name == "polyline" ? 1 : 0;
        texts += e.name == "text" && (e.text == "30" || e.text == "20") ? 1 : 0;
    }
    EXPECT_GT(lines, 12);
    EXPECT_EQ(texts, 2);
}

}  // namespace CAE_TEST_FILE
