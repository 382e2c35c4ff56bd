#pragma once
// An editor of one kind of display objects: its type name (the name the viewer editor files it
// under), whether picks may take its objects, and the pick context it picks with.
#include <string>
#include <vector>

#include "app/gdy/gdy_Editor.h"
#include "app/gru/gru_Sphere.h"
#include "app/ses/sesC_PickGC.h"

class gdr_ASelector;
class gru_HitList;

class gdy_GeomEditor : public gdy_Editor {
public:
    explicit gdy_GeomEditor(std::string typeName) : m_Type(std::move(typeName)) {}
    ~gdy_GeomEditor() override;

    const std::string& TypeName() const { return m_Type; }
    bool IsPickable() const { return m_Pickable; }
    void SetPickable(bool on) { m_Pickable = on; }
    virtual void SetPickGC(const sesC_PickGC& context) { m_PickGC = context; }
    const sesC_PickGC& GetPickGC() const { return m_PickGC; }
    virtual void ClearHighlights() {}
    virtual void ClearSelections() {}

    // The viewer's editor interface, in the order the viewer calls through it. Each operation
    // does nothing here; an editor overrides the ones it answers. Drafting and painting a page
    // are gdy_Editor's Draft and Paint.
    virtual void Unload() {}
    virtual bool IsPageGeomEditor() const { return false; }
    virtual void VolatileDraft(gdr_Renderer&) {}
    virtual void VolatilePaint(gdr_Renderer&) {}
    virtual void PreviewDraft(gdr_Renderer&) {}
    virtual void PreviewPaint(gdr_Renderer&) {}
    virtual void UpdateDisplayOptions() {}
    // A new editor of the same kind for another viewer (owned by the caller); null when the
    // editor cannot be copied.
    virtual gdy_GeomEditor* Copy() const { return nullptr; }
    virtual void ClearAllHighlights() { ClearHighlights(); }
    virtual void AppendHighlightedItems(gru_HitList&) {}
    virtual void DrawAnnotations(gdr_Renderer&) {}
    virtual void Load() {}
    virtual void Sketch(gdr_Renderer&) {}
    // The selection pass: what the editor draws into the selector, which keeps what falls in
    // its pick window.
    virtual void Select(gdr_ASelector&) {}
    virtual void Highlight(gdr_Renderer&) {}

private:
    std::string m_Type;
    bool m_Pickable = true;
    sesC_PickGC m_PickGC;
};

// An editor whose display objects are made per page (LoadPage, by the derived editor).
class gdy_PageGeomEditor : public gdy_GeomEditor {
public:
    using gdy_GeomEditor::gdy_GeomEditor;
    bool IsPageGeomEditor() const override { return true; }
    virtual void LoadPage(int page) = 0;
};

// An editor that shows the same objects on every page.
class gdy_NonPageGeomEditor : public gdy_GeomEditor {
public:
    using gdy_GeomEditor::gdy_GeomEditor;
};

// An editor of transient objects (previews, rubber bands, the spheres that mark picked points)
// that picks never take. It draws its spheres on every page, in wire form whether drafting or
// painting, before what its filed editors draw.
class gdy_TransientEditor : public gdy_NonPageGeomEditor {
public:
    explicit gdy_TransientEditor(std::string typeName) : gdy_NonPageGeomEditor(std::move(typeName)) { SetPickable(false); }

    void AddSphere(const gru_Sphere& sphere) { m_Spheres.push_back(sphere); }
    void ClearSpheres() { m_Spheres.clear(); }
    int NumSpheres() const { return static_cast<int>(m_Spheres.size()); }
    void Draft(gdr_Renderer& renderer, int page) override;
    void Paint(gdr_Renderer& renderer, int page) override;

private:
    std::vector<gru_Sphere> m_Spheres;
};
