#include <gtest/gtest.h>

#include "gme/impl/gme_LabelMap.h"

TEST(GmeLabelMap, KeysAndUnknownKeys) {
    EXPECT_EQ(gme_LabelMap::LabelString("gme_MeshOrderConvError").AsStdString(),
              "Error: Failed to convert mesh order.\nYour mesh may be in a corrupted state");
    EXPECT_EQ(gme_LabelMap::LabelString("gme_MeshOrderConvGasketError").AsStdString(),
              "Error: Failed to convert Gasket mesh to regular mesh.\nYour mesh may be in a corrupted state.");
    EXPECT_EQ(gme_LabelMap::LabelString("gme_MeshOrderConvGasketError2").AsStdString(),
              "Error: Failed to convert regular mesh to a gasket mesh.\nYour mesh may be in a corrupted state");
    EXPECT_EQ(gme_LabelMap::LabelString("gme_MeshOrderConvProgress1").AsStdString(),
              "Converting mesh from linear to quadratic...");
    EXPECT_TRUE(gme_LabelMap::LabelString("gme_meshorderconverror").AsStdString().empty());
    EXPECT_TRUE(gme_LabelMap::LabelString("gme_MeshOrderConvError ").AsStdString().empty());
    EXPECT_TRUE(gme_LabelMap::LabelString(nullptr).AsStdString().empty());
}
