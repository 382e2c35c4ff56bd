#pragma once
// skc_SketchEditor: the viewer's editor of the sketch being edited. It owns the sketch display
// object and answers the viewer's drafting call by drawing the sketch through it; the other
// editor operations are the base's.
#include "app/gdy/gdy_GeomEditor.h"
#include "app/mem/mem_AllocationOperators.h"

class skc_PDO;

class skc_SketchEditor : public gdy_NonPageGeomEditor, public mem_AllocationOperators {
public:
    static constexpr const char* kTypeName = "skc_SketchEditor";

    // A display object without a sketch, of the normal sketch type.
    skc_SketchEditor();
    ~skc_SketchEditor() override;
    skc_SketchEditor(const skc_SketchEditor&) = delete;
    skc_SketchEditor& operator=(const skc_SketchEditor&) = delete;

    // Deletes the held display object and keeps `pdo` (may be null; the editor owns it).
    void SetPDO(skc_PDO* pdo);
    skc_PDO* GetPDO() const { return m_PDO; }

    // Draws the sketch through the display object; nothing without one.
    void Draft(gdr_Renderer& renderer, int page) override;
    void Draft(gdr_Renderer& renderer) { Draft(renderer, 0); }

private:
    skc_PDO* m_PDO = nullptr;
};
