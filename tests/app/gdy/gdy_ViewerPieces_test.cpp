// The pick context, hits as ints, preset colours and the element colour table.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "app/bme/bme_FEMList.h"
#include "app/bme/bme_Mesh.h"
#include "app/bmg/bmg_ElemColorTable.h"
#include "app/gdy/gdy_CompositeHit.h"
#include "app/nex/nex_AssertException.h"
#include "app/uti/uti_CoordCont3D.h"

namespace CAE_TEST_FILE {

namespace {

TEST(GdyViewerPieces, ContextDefaultsAndHitConversion) {
    const gdy_CompositeHitCTX ctx;
    // The defaults are compared with plain numbers, so a renumbered enumeration would fail here
    // even if the code still compiled.
    EXPECT_EQ(ctx.compositeType, 3);
    EXPECT_EQ(ctx.hitRecKind, 1008);
    EXPECT_EQ(ctx.compHitCode, 0);
    EXPECT_EQ(ctx.side, 116);
    EXPECT_EQ(ctx.instanceId, 0u);
    EXPECT_FALSE(ctx.flag || ctx.flag2 || ctx.softVirtualTopology);
    EXPECT_TRUE(ctx.name.IsEmpty());
    EXPECT_EQ(ctx.limit, 20);
    EXPECT_EQ(ctx.value, 0);

    gdy_BitVecCompHit hit(gdy_HITREC_MESH, gdy_COMPHIT_ELEMENT_FACES, gdy_SURF_NONE, 4u);
    hit.AddHit(17);
    hit.AddHit(3);
    const gdy_CompositeHitCTX from = hit.Context();
    EXPECT_EQ(from.hitRecKind, gdy_HITREC_MESH);
    EXPECT_EQ(from.compHitCode, gdy_COMPHIT_ELEMENT_FACES);
    EXPECT_EQ(from.instanceId, 4u);
    // Starts with a 9 to show that the conversion appends to the list and does not replace what it
    // holds.
    cow_List<int> ints{9};
    gdy_ConvertToCowInts(&hit, ints);
    // A null hit adds nothing and leaves the list as it was.
    gdy_ConvertToCowInts(nullptr, ints);
    EXPECT_EQ(std::vector<int>(ints.begin(), ints.end()), (std::vector<int>{9, 3, 17}));
}

TEST(GdyViewerPieces, PresetColoursAndElementColourTable) {
    EXPECT_EQ(g3d_PresetColor(g3d_PRESET_MAGENTA), g3d_Color(1, 0, 1, 1));
    // A number outside the presets gives opaque black.
    EXPECT_EQ(g3d_PresetColor(static_cast<g3d_PresetColorEnum>(99)), g3d_Color(0, 0, 0, 1));

    const float xyz[] = {0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0};
    uti_CoordCont3D coords(xyz, 12, 3);
    // Two elements of four nodes each use the same four corners, the second in the opposite order.
    // The vector is a temporary that dies with this statement, so its pointer is good only during
    // the call.
    bme_ElementClass* quads = bme_ElementClass::ConstructObject(2, "S4R", std::vector<int>{0, 1, 2, 3, 0, 3, 2, 1}.data(), 4u);
    bme_Mesh mesh(0u, 4u, coords, 1u, &quads, bme_MESH_ORPHAN, 3u, nullptr);
    bmg_ElemColorTable table(&mesh);
    bme_FEMFaceList first(&mesh), both(&mesh);
    first.Set(0);
    both.Set(0);
    both.Set(8);
    table.AddElementFaces(first, g3d_Color(1, 0, 0));
    // Face 0 is now in both groups, first red and then blue, while face 8 is only in the second.
    table.AddElementFaces(both, g3d_Color(0, 0, 1));
    ASSERT_EQ(table.NumGroups(), 2);
    EXPECT_EQ(table.GroupFaces(1), (std::vector<std::uint32_t>{0, 8}));
    g3d_Color c;
    ASSERT_TRUE(table.GetFaceColor(0, c));
    EXPECT_EQ(c, g3d_Color(0, 0, 1));  // the later group wins
    // Face 1 was put in no group, so the lookup reports that it has no colour.
    EXPECT_FALSE(table.GetFaceColor(1, c));

    // A copy has the same content but is another mesh. A face list made for it is refused, and the
    // refused call must leave the two groups untouched.
    bme_Mesh other(mesh);
    bme_FEMFaceList foreign(&other);
    EXPECT_THROW(table.AddElementFaces(foreign, c), nex_AssertException);
    EXPECT_EQ(table.NumGroups(), 2);
}

}  // namespace

}  // namespace CAE_TEST_FILE
