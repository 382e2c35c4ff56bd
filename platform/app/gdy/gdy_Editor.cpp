/*
 * Keeps a table of geometry editors, held by pointer and not owned, and passes option refreshes
 * and drawing on to them in filing order. The transient editor draws its own spheres first and
 * then the filed editors. A filed editor must be removed before it is destroyed, because the table
 * would still call it.
 */
#include "app/gdy/gdy_Editor.h"

#include <algorithm>

#include "app/gdy/gdy_GeomEditor.h"

gdy_Editor::~gdy_Editor() = default;

gdy_GeomEditor::~gdy_GeomEditor() = default;

void gdy_Editor::AddGeomEditor(gdy_GeomEditor* editor) {
    if (!editor) return;
    for (gdy_GeomEditor*& e : m_Editors)
        if (e->TypeName() == editor->TypeName()) {
            // The loop variable refers to the table slot, so the newcomer takes over the old
            // editor's place in the drawing order.
            e = editor;
            return;
        }
    m_Editors.push_back(editor);
}

void gdy_Editor::RemoveGeomEditor(const gdy_GeomEditor* editor) { std::erase(m_Editors, editor); }

gdy_GeomEditor* gdy_Editor::GetGeomEditorByType(const std::string& typeName) const {
    for (gdy_GeomEditor* e : m_Editors)
        if (e->TypeName() == typeName) return e;
    return nullptr;
}

bool gdy_Editor::SetPickGeomEditor(const std::string& typeName, bool pickable) {
    gdy_GeomEditor* e = GetGeomEditorByType(typeName);
    if (e) e->SetPickable(pickable);
    return e != nullptr;
}

void gdy_Editor::ProcessDisplayOptions() {
    // The count rises once per request, even when no editor is filed.
    ++m_OptionsProcessed;
    // An editor filed in itself is skipped, or this call would recurse without end.
    for (gdy_GeomEditor* e : m_Editors)
        if (e != this) e->ProcessDisplayOptions();
}

// A geometry editor filed in itself would draw forever; it is skipped.
void gdy_Editor::Draft(gdr_Renderer& renderer, int page) {
    for (gdy_GeomEditor* e : m_Editors)
        if (e != this) e->Draft(renderer, page);
}

void gdy_Editor::Paint(gdr_Renderer& renderer, int page) {
    for (gdy_GeomEditor* e : m_Editors)
        if (e != this) e->Paint(renderer, page);
}

void gdy_TransientEditor::Draft(gdr_Renderer& renderer, int page) {
    for (const gru_Sphere& s : m_Spheres) s.DrawWire(renderer, false);
    gdy_Editor::Draft(renderer, page);
}

void gdy_TransientEditor::Paint(gdr_Renderer& renderer, int page) {
    // The spheres are drawn as wires in the shaded pass too.
    for (const gru_Sphere& s : m_Spheres) s.DrawWire(renderer, false);
    gdy_Editor::Paint(renderer, page);
}
