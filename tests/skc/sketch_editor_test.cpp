// The sketch editor: owns one display object and drafts through it.
#include <gtest/gtest.h>

#include <functional>

#include "app/gdr/gdr_Renderer.h"
#include "app/gru/gru_HitList.h"
#include "skc/impl/skc_PDO.h"
#include "skc/impl/skc_SketchEditor.h"
#include "skc_fixture.h"

namespace CAE_TEST_FILE {

using namespace skc_test;

TEST(SketchEditor, FreshEditorDraftsNothing) {
    skc_SketchEditor editor;
    EXPECT_EQ(editor.TypeName(), "skc_SketchEditor");
    ASSERT_NE(editor.GetPDO(), nullptr);
    EXPECT_EQ(editor.GetPDO()->GetSketch(), nullptr);
    EXPECT_EQ(editor.GetPDO()->SketchType(), skc_PDO::kSketchEditor);
    gdr_Renderer r;
    editor.Draft(r, 1);
    EXPECT_TRUE(r.Order().empty());
    EXPECT_TRUE(r.Batches().empty());
}

// An editor showing a sketch of one line (two vertex markers).
struct EditorWithALine {
    skc_Sketch s;
    skc_SketchEditor editor;
    EditorWithALine() {
        AddLine(s, AddVertex(s, 0, 0), AddVertex(s, 10, 0));
        editor.GetPDO()->SetSketch(&s);
        editor.GetPDO()->Rebuild();
    }
};

TEST(SketchEditor, DraftsTheAttachedSketch) {
    EditorWithALine shown;
    skc_SketchEditor& editor = shown.editor;
    gdr_Renderer r;
    editor.Draft(r, 1);
    EXPECT_EQ(r.Markers().size(), 2u);
    EXPECT_FALSE(r.Batches().empty());
}

// The viewer calls every operation of its editor interface; the sketch editor answers the type
// name and drafting and leaves the others empty: none of them draws the sketch.
TEST(SketchEditor, OnlyDraftingOfTheViewersOperationsDrawsTheSketch) {
    EditorWithALine shown;
    gdy_GeomEditor& viewed = shown.editor;
    EXPECT_FALSE(viewed.IsPageGeomEditor());
    EXPECT_EQ(viewed.Copy(), nullptr);
    struct Operation {
        const char* name;
        std::function<void(gdr_Renderer&)> call;
    };
    gru_HitList hits;
    const Operation operations[] = {
        {"Unload", [&](gdr_Renderer&) { viewed.Unload(); }},
        {"VolatileDraft", [&](gdr_Renderer& r) { viewed.VolatileDraft(r); }},
        {"VolatilePaint", [&](gdr_Renderer& r) { viewed.VolatilePaint(r); }},
        {"PreviewDraft", [&](gdr_Renderer& r) { viewed.PreviewDraft(r); }},
        {"PreviewPaint", [&](gdr_Renderer& r) { viewed.PreviewPaint(r); }},
        {"UpdateDisplayOptions", [&](gdr_Renderer&) { viewed.UpdateDisplayOptions(); }},
        {"ClearAllHighlights", [&](gdr_Renderer&) { viewed.ClearAllHighlights(); }},
        {"AppendHighlightedItems", [&](gdr_Renderer&) { viewed.AppendHighlightedItems(hits); }},
        {"DrawAnnotations", [&](gdr_Renderer& r) { viewed.DrawAnnotations(r); }},
        {"Load", [&](gdr_Renderer&) { viewed.Load(); }},
        {"Sketch", [&](gdr_Renderer& r) { viewed.Sketch(r); }},
        {"Highlight", [&](gdr_Renderer& r) { viewed.Highlight(r); }},
    };
    for (const Operation& op : operations) {
        SCOPED_TRACE(op.name);
        gdr_Renderer r;
        op.call(r);
        EXPECT_TRUE(r.Order().empty());
        EXPECT_TRUE(r.Markers().empty());
    }
    gdr_Renderer drafted;
    viewed.Draft(drafted, 1);
    EXPECT_EQ(drafted.Markers().size(), 2u) << "the sketch is still attached after every other operation";
}

TEST(SketchEditor, OwnsItsDisplayObjectExactlyOnce) {
    const int before = skc_PDO::LiveCount();
    {
        skc_SketchEditor editor;
        EXPECT_EQ(skc_PDO::LiveCount(), before + 1);
        editor.SetPDO(new skc_PDO(nullptr, skc_PDO::kNoVertexMarkers));
        EXPECT_EQ(skc_PDO::LiveCount(), before + 1) << "the replaced one is deleted";
        EXPECT_EQ(editor.GetPDO()->SketchType(), skc_PDO::kNoVertexMarkers);
        editor.SetPDO(editor.GetPDO());  // the same one again: kept, not deleted
        EXPECT_EQ(skc_PDO::LiveCount(), before + 1);
    }
    EXPECT_EQ(skc_PDO::LiveCount(), before);
}

TEST(SketchEditor, WithoutADisplayObjectDraftingDrawsNothing) {
    const int before = skc_PDO::LiveCount();
    skc_SketchEditor editor;
    editor.SetPDO(nullptr);
    EXPECT_EQ(skc_PDO::LiveCount(), before);
    gdr_Renderer r;
    editor.Draft(r, 1);  // no display object: a no-op rather than a crash
    EXPECT_TRUE(r.Order().empty());
}

}  // namespace CAE_TEST_FILE
