// The mesh display object: which mesh picks a pick context takes, and filing by page.
#include <gtest/gtest.h>

#include "app/bmg/bmg_PDO.h"
#include "app/gdy/gdy_CompositeEditor.h"
#include "app/gdy/gdy_SingleCompHit.h"
#include "app/ses/sesC_PickGC.h"

namespace CAE_TEST_FILE {

// A pick is taken when its record kind is mesh, mesh picking is on and the flag for its component
// kind is on; the cases vary the first and third, and the lines after the loop switch mesh picking
// off.
TEST(BmgPDO, MeshPicksThatThePickContextTakes) {
    sesC_PickGC gc;
    gc.SetPickMesh(true);
    gc.SetPickNodes(true);
    gc.SetPickElements(false);
    gc.SetPickFaces(true);
    gc.SetPickEdges(false);
    // Faces are enabled, yet a mesh record with gdy_COMPHIT_FACES is refused while
    // gdy_COMPHIT_ELEMENT_FACES passes, so the two face codes are not interchangeable.
    struct Case {
        int rec;
        int code;
        bool expected;
    } cases[] = {
        {gdy_HITREC_MESH, gdy_COMPHIT_NODES, true},         {gdy_HITREC_MESH, gdy_COMPHIT_ELEMENTS, false},
        {gdy_HITREC_MESH, gdy_COMPHIT_ALL_ELEMENTS, false}, {gdy_HITREC_MESH, gdy_COMPHIT_ELEMENT_FACES, true},
        {gdy_HITREC_MESH, gdy_COMPHIT_ELEMENT_EDGES, false}, {gdy_HITREC_MESH, gdy_COMPHIT_FACES, false},
        {gdy_HITREC_GEOMETRY, gdy_COMPHIT_FACES, false},    {gdy_HITREC_REFPOINT, gdy_COMPHIT_NODES, false},
    };
    for (const Case& k : cases) {
        gdy_CompositeHitCTX ctx;
        ctx.hitRecKind = k.rec;
        ctx.compHitCode = k.code;
        gdy_SingleCompHit hit(ctx, 0, 0.0, gsl_Point());
        EXPECT_EQ(bmg_PDO::VerifyAndAddCompHit(&hit, &gc), k.expected) << k.rec << " " << k.code;
    }
    // The same kind of hit passed as the first case, so each refusal below comes from the one
    // thing changed: a null hit, a null context, or mesh picking off while node picking stays on.
    gdy_CompositeHitCTX nodes;
    nodes.hitRecKind = gdy_HITREC_MESH;
    nodes.compHitCode = gdy_COMPHIT_NODES;
    gdy_SingleCompHit hit(nodes, 0, 0.0, gsl_Point());
    EXPECT_FALSE(bmg_PDO::VerifyAndAddCompHit(nullptr, &gc));
    EXPECT_FALSE(bmg_PDO::VerifyAndAddCompHit(&hit, nullptr));
    gc.SetPickMesh(false);
    EXPECT_FALSE(bmg_PDO::VerifyAndAddCompHit(&hit, &gc));

    // The editor files it by page like any display object.
    gdy_CompositeEditor editor;
    editor.SetPDO(-2, new bmg_PDO(&editor, -2, nullptr));
    auto* pdo = dynamic_cast<bmg_PDO*>(editor.GetPDO(-2));
    ASSERT_NE(pdo, nullptr);
    EXPECT_EQ(pdo->GetPage(), -2);
    EXPECT_EQ(pdo->GetMeshDO(), nullptr);
    // Its picks use the editor's context.
    sesC_PickGC edgesOnly = gc;
    // Edge picking was off in gc, so reading it back as on shows that the object consults the
    // editor's context.
    edgesOnly.SetPickEdges(true);
    editor.SetPickGC(edgesOnly);
    ASSERT_NE(pdo->PickGC(), nullptr);
    EXPECT_TRUE(pdo->PickGC()->GetPickEdges());
    // Without an editor there is no context to return, so callers of PickGC must allow for null.
    EXPECT_EQ(bmg_PDO(nullptr, 1, nullptr).PickGC(), nullptr);
}

}  // namespace CAE_TEST_FILE
