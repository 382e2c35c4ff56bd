#pragma once
// The viewer's editor: its pages (viewports, and which page each shows: 0 for none) and, as the
// viewer editor a GUI procedure is given, the table of geometry editors it holds by type name
// (GetGeomEditorByType) with which of them may be picked (SetPickGeomEditor).
#include <string>
#include <vector>

class gdy_GeomEditor;
class gdr_Renderer;

class gdy_Editor {
public:
    gdy_Editor() = default;
    virtual ~gdy_Editor();
    gdy_Editor(const gdy_Editor&) = default;
    gdy_Editor& operator=(const gdy_Editor&) = default;

    int GetNumPages() const { return static_cast<int>(m_Pages.size()); }
    int GetVisiblePage(int i) const { return i >= 0 && i < GetNumPages() ? m_Pages[static_cast<std::size_t>(i)] : 0; }
    void SetPages(std::vector<int> pages) { m_Pages = std::move(pages); }

    // Files a geometry editor under its type name (not owned; one of a name replaces the one
    // there; null is ignored).
    void AddGeomEditor(gdy_GeomEditor* editor);
    void RemoveGeomEditor(const gdy_GeomEditor* editor);
    // The editor of a type name; null for a name the editor holds none of.
    gdy_GeomEditor* GetGeomEditorByType(const std::string& typeName) const;
    // Makes the editor of a type name pickable or not; false when there is none.
    bool SetPickGeomEditor(const std::string& typeName, bool pickable);
    int NumGeomEditors() const { return static_cast<int>(m_Editors.size()); }
    // The i-th filed editor in filing order, null outside.
    gdy_GeomEditor* GetGeomEditor(int i) const {
        return i >= 0 && i < NumGeomEditors() ? m_Editors[static_cast<std::size_t>(i)] : nullptr;
    }

    // Makes the editor of a type name pickable or not (the scene's name for SetPickGeomEditor).
    bool SetEditorPickable(const std::string& typeName, bool pickable) { return SetPickGeomEditor(typeName, pickable); }

    // Re-reads the session's display options: here every filed geometry editor is asked to
    // (each counts how often it was asked, so a host sees which editors were refreshed).
    virtual void ProcessDisplayOptions();
    int NumDisplayOptionsProcessed() const { return m_OptionsProcessed; }
    // The pick and display settings a new page starts from are the viewer's defaults once set.
    void SetDefaultPickFlags() { m_DefaultPick = true; }
    void SetDefaultDisplayFlags() { m_DefaultDisplay = true; }
    bool HasDefaultPickFlags() const { return m_DefaultPick; }
    bool HasDefaultDisplayFlags() const { return m_DefaultDisplay; }

    // Draws a page in wire form (Draft) or shaded (Paint): here every filed geometry editor, in
    // filing order, draws the page the same way.
    virtual void Draft(gdr_Renderer& renderer, int page);
    virtual void Paint(gdr_Renderer& renderer, int page);

private:
    int m_OptionsProcessed = 0;
    bool m_DefaultPick = false;
    bool m_DefaultDisplay = false;
    std::vector<int> m_Pages;
    std::vector<gdy_GeomEditor*> m_Editors;
};
