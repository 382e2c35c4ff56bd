#include "app/gdy/gdy_Editor.h"

#include <algorithm>

#include "app/gdy/gdy_GeomEditor.h"

gdy_Editor::~gdy_Editor() = default;

gdy_GeomEditor::~gdy_GeomEditor() = default;

void gdy_Editor::AddGeomEditor(gdy_GeomEditor* editor) {
    if (!editor) return;
    for (gdy_GeomEditor*& e : m_Editors)
        if (e->TypeName() == editor->TypeName()) {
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
