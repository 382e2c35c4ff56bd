/*
 * Checks the lookup that turns a message key into its text. Each key must give its text character
 * for character, and a key that does not match exactly must give an empty result instead of an
 * error. The lookup is static, so the tests need no set-up and do not depend on each other.
 */
#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "gme/impl/gme_LabelMap.h"

namespace CAE_TEST_FILE {

TEST(GmeLabelMap, KeysAndUnknownKeys) {
    EXPECT_EQ(gme_LabelMap::LabelString("gme_MeshOrderConvError").AsStdString(),
              "Error: Failed to convert mesh order.\nYour mesh may be in a corrupted state");
    EXPECT_EQ(gme_LabelMap::LabelString("gme_MeshOrderConvGasketError").AsStdString(),
              "Error: Failed to convert Gasket mesh to regular mesh.\nYour mesh may be in a corrupted state.");
    EXPECT_EQ(gme_LabelMap::LabelString("gme_MeshOrderConvGasketError2").AsStdString(),
              "Error: Failed to convert regular mesh to a gasket mesh.\nYour mesh may be in a corrupted state");
    EXPECT_EQ(gme_LabelMap::LabelString("gme_MeshOrderConvProgress1").AsStdString(),
              "Converting mesh from linear to quadratic...");
    // Near misses: one key in lower case, one with a trailing blank, then a null pointer. All
    // three come back empty, so a caller can tell a failed lookup only by the empty text.
    EXPECT_TRUE(gme_LabelMap::LabelString("gme_meshorderconverror").AsStdString().empty());
    EXPECT_TRUE(gme_LabelMap::LabelString("gme_MeshOrderConvError ").AsStdString().empty());
    EXPECT_TRUE(gme_LabelMap::LabelString(nullptr).AsStdString().empty());
}

TEST(GmeLabelMap, EveryKeyGivesItsTextUnchanged) {
    // The texts are compared whole, line breaks and final full stops included; of the three
    // messages about a corrupted state only one ends in a full stop. Marks such as %NUMEXPECTED%
    // come back as they are, for the caller to replace.
    const std::pair<const char*, const char*> table[] = {
        {"gme_MeshOrderConvProgress1", "Converting mesh from linear to quadratic..."},
        {"gme_MeshOrderConvProgress2", "Converting mesh from quadratic to linear..."},
        {"gme_OrientElemsProgress", "Setting element orientations..."},
        {"gme_MeshOrderConvError", "Error: Failed to convert mesh order.\nYour mesh may be in a corrupted state"},
        {"gme_MeshOrderConvGasketError",
         "Error: Failed to convert Gasket mesh to regular mesh.\nYour mesh may be in a corrupted state."},
        {"gme_MeshOrderConvGasketError2",
         "Error: Failed to convert regular mesh to a gasket mesh.\nYour mesh may be in a corrupted state"},
        {"gme_ConvOrphanToGK", "Error: Orphan meshes cannot be converted\nfrom non-gasket to gasket types."},
        {"gme_ReinforcementBuilderError", "Error: skin mesh creation failed"},
        {"gme_NoCoordsSelected", "No coordinates selected."},
        {"gme_FlipNormal_BadRef", "Must choose a shell/2D element as the reference."},
        {"gme_FlipTangent_BadRef", "Must choose a beam/1D element as the reference."},
        {"gme_CreateElem_NumNodes", "Incorrect number of nodes: expected %NUMEXPECTED%, got %NUMFOUND%."},
        {"gme_InvalidLabel", "Error: The given label is either invalid or it already exists."},
        {"gme_UnknownElemType", "Unknown element type."},
        {"gme_DefaultElem_InvalidPrtAttribs", "Cannot compute default element type.\nThe part has invalid attributes."},
        {"gme_DefaultElem_TypeNA",
         "There is no default element type available\nfor the given combination of part attributes."},
    };
    for (const auto& [key, text] : table) {
        EXPECT_EQ(gme_LabelMap::LabelString(key).AsStdString(), text) << key;
        // Letter case and trailing characters count: no text (and no buffer) for either.
        std::string upper(key);
        // Every key starts with a small g, so this changes letter case and nothing else.
        upper[0] = 'G';
        // Stricter than comparing with an empty text: a failed lookup must not even allocate a
        // buffer.
        EXPECT_FALSE(gme_LabelMap::LabelString(upper.c_str()).HasBuffer()) << upper;
        EXPECT_FALSE(gme_LabelMap::LabelString((std::string(key) + "x").c_str()).HasBuffer()) << key;
    }
    EXPECT_FALSE(gme_LabelMap::LabelString("").HasBuffer());
}

}  // namespace CAE_TEST_FILE
