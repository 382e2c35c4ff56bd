// The layer libraries the build made agree with the include rules and with the module map.
#include "layer_rules.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "include_rules.h"

namespace CAE_TEST_FILE {

namespace {

namespace fs = std::filesystem;

const fs::path kTop = fs::path(CAE_TEST_SOURCE_DIR).parent_path().parent_path();

using include_rules::Joined;

// A helper that returns a value cannot use ASSERT, so a missing file is recorded as a failure and
// the caller goes on with empty Layers.
layer_rules::Layers BuildLayers() {
    std::ifstream in(CAE_LAYERS_FILE);
    EXPECT_TRUE(in) << CAE_LAYERS_FILE << " is missing: configure the build";
    return layer_rules::Parse(in, "cae_layers.txt");
}

TEST(LayerRules, TheLayerLibrariesLinkWhatTheIncludeRulesAllow) {
    const layer_rules::Layers layers = BuildLayers();
    // Stops here on a missing or cut-off layer file, before each rule produces a message about an
    // unplaced folder.
    ASSERT_GE(layers.order.size(), 11u) << "the build wrote fewer layers than the fixed ones";
    std::ifstream in(kTop / "dependency_rules.txt");
    ASSERT_TRUE(in);
    const include_rules::Rules rules = include_rules::Parse(in, "dependency_rules.txt");
    const std::vector<std::string> broken = layer_rules::Check(layers, rules);
    EXPECT_TRUE(broken.empty()) << Joined(broken);
}

// The build reads each module's layer from the module map; this reads it again independently.
TEST(LayerRules, EveryModuleSitsOnTheLayerTheModuleMapNames) {
    const layer_rules::Layers layers = BuildLayers();
    std::ifstream in(kTop / "module" / "README.md");
    ASSERT_TRUE(in);
    // Group 1 is the module name in backticks from the first cell, group 2 the last cell without
    // outer blanks or a note in parentheses. The row | `low` | some text | low layer (note) |
    // gives `low` and `low layer`. The row needs at least three cells; headings and separator
    // lines do not match and are skipped.
    const std::regex row(R"(^\| `([A-Za-z0-9_]+)` \|.*\|\s*([^|(]*[^|( ])\s*(\([^|]*)?\|\s*$)");
    int rows = 0;
    for (std::string line; std::getline(in, line);) {
        std::smatch m;
        if (!std::regex_match(line, m, row)) continue;
        ++rows;
        const std::string folder = "module/" + m[1].str();
        std::string id;
        // The names are stored by id, so finding an id by its name takes a scan; if two layers
        // shared a name, the last id in map order would win.
        for (const auto& [layer, name] : layers.names)
            if (name == m[2].str()) id = layer;
        EXPECT_FALSE(id.empty()) << folder << ": the module map names the layer '" << m[2].str()
                                 << "', which is no layer";
        const auto placed = layers.folderLayer.find(folder);
        // This must be an ASSERT because the iterator is dereferenced next; it ends the test at
        // the first unplaced module.
        ASSERT_NE(placed, layers.folderLayer.end()) << folder << " is on no layer of the build";
        EXPECT_EQ(placed->second, id) << folder;
    }
    // If the table's format changed so that no row matched, the loop would check nothing and pass;
    // this minimum count prevents that.
    EXPECT_GT(rows, 30);
}

// A small build: three layers and their rules.
struct Case {
    // Also used as the name of the test instance, so it must be unique and made of letters, digits
    // and underscores.
    const char* what;
    const char* rules;
    const char* layers;
    std::vector<std::string> expected;  // a fragment of each message, in order
};

// The ranks are app 0, low 1 and high 2. No line places module/new, which the case `unplaced`
// depends on.
const char* kLayers =
    "layer app:\n"
    "name low: low layer\n"
    "layer low: app\n"
    "name high: high layer\n"
    "layer high: low app\n"
    "folder platform/app: app\n"
    "folder generated: app\n"
    "folder module/low: low\n"
    "folder module/high: high\n";

class LayerCheck : public ::testing::TestWithParam<Case> {};

TEST_P(LayerCheck, ReportsWhatBreaksTheLayers) {
    std::istringstream rulesText(GetParam().rules);
    std::istringstream layersText(GetParam().layers);
    const std::vector<std::string> broken =
        layer_rules::Check(layer_rules::Parse(layersText, "layers.txt"), include_rules::Parse(rulesText, "rules.txt"));
    // The sizes must agree before the loop, which indexes the expected list by the position of
    // each message.
    ASSERT_EQ(broken.size(), GetParam().expected.size()) << Joined(broken);
    for (std::size_t i = 0; i < broken.size(); ++i)
        EXPECT_NE(broken[i].find(GetParam().expected[i]), std::string::npos) << broken[i];
}

// In `agree` the header entry counts as module/low, and generated shares the layer app with
// platform/app, so neither adds a link. In `links_more` the rules of high name low alone, and that
// low itself links app does not excuse the extra link. `unplaced` reports module/new once as an
// entry and once as a rule's own folder. In `bad_line` the layer low is never declared and
// module/low sits on app, so high reaches app alone while it still links low.
INSTANTIATE_TEST_SUITE_P(
    Cases, LayerCheck,
    ::testing::Values(Case{"agree",
                           "generated: platform/app\nplatform/app: platform/app/*\nmodule/low: platform/app generated\n"
                           "module/high: module/low/impl/low_A.h platform/app\n",
                           kLayers,
                           {}},
                      Case{
                          "reaches_up",
                          "platform/app:\nmodule/low: platform/app module/high\nmodule/high: module/low platform/app\n",
                          kLayers,
                          {"rules.txt:2: module/low (layer low) may include module/high, on the higher layer high"}},
                      Case{"links_more",
                           "platform/app:\nmodule/low: platform/app\nmodule/high: module/low\n",
                           kLayers,
                           {"layer high links app low but its rules reach low"}},
                      Case{"unplaced",
                           "platform/app:\nmodule/low: platform/app\nmodule/high: module/low platform/app module/new\n"
                           "module/new: platform/app\n",
                           kLayers,
                           {"rules.txt:3: the build places module/new on no layer",
                            "rules.txt:4: the build places module/new on no layer"}},
                      Case{"bad_line",
                           "platform/app:\nmodule/low: platform/app\nmodule/high: module/low platform/app\n",
                           "layer app:\nlayer low app\nlayer high: low app\nfolder platform/app: app\n"
                           "folder module/low: app\nfolder module/high: high\n",
                           {"layers.txt:2: cannot read", "layer high links app low but its rules reach app"}}),
    [](const ::testing::TestParamInfo<Case>& i) { return std::string(i.param.what); });

}  // namespace

}  // namespace CAE_TEST_FILE
