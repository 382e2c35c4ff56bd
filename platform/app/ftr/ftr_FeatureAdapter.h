#pragma once
// Feature adapters: the feature kernel selects and highlights features through one adapter per
// kind of display editor. The base keeps the editor, the feature list, the display
// representation, the selection list (feature hit records, owned) and whether the part's own
// feature (id 1) may be selected; the adapters for each editor kind fill in picking and
// highlighting.
#include <memory>
#include <set>
#include <vector>

#include "app/g3d/g3d_Point.h"
#include "app/omu/omu_Atom.h"

class gdy_DisplayRep;
class ftr_FeatureList;
class gdy_CompositeEditor;

// One selected feature: its id, the instance the pick was on, the pick's depth and point.
class ftr_FeatureHitRecord {
public:
    ftr_FeatureHitRecord(unsigned featureId, unsigned instanceId, double depth, const g3d_Point& point)
        : m_FeatureId(featureId), m_InstanceId(instanceId), m_Depth(depth), m_Point(point) {}
    unsigned FeatureId() const { return m_FeatureId; }
    unsigned InstanceId() const { return m_InstanceId; }
    double Depth() const { return m_Depth; }
    const g3d_Point& Point() const { return m_Point; }

private:
    unsigned m_FeatureId;
    unsigned m_InstanceId;
    double m_Depth;
    g3d_Point m_Point;
};

class ftr_FeatureAdapter {
public:
    explicit ftr_FeatureAdapter(gdy_CompositeEditor* editor) : m_Editor(editor) {}
    virtual ~ftr_FeatureAdapter();
    ftr_FeatureAdapter(const ftr_FeatureAdapter&) = delete;
    ftr_FeatureAdapter& operator=(const ftr_FeatureAdapter&) = delete;

    // Empties the selection list.
    virtual void ClearSOL();
    virtual int NumSelections() const { return static_cast<int>(m_Selections.size()); }
    // The n-th selection, null outside the list.
    virtual const ftr_FeatureHitRecord* GetNthFeatureSelection(int n) const;
    virtual void EnableMeshPicking(bool on) = 0;
    virtual void SetDisplayRep(gdy_DisplayRep* rep) { m_DisplayRep = rep; }
    virtual omu_Atom GetAdapterAtom() const = 0;
    virtual void HighlightFeature(unsigned id, bool on, unsigned mode) = 0;
    virtual void SelectFeatures(int argument) = 0;
    // The display editors' names of two of the slots above: the same slot under either name.
    void SetFeaturePicking(bool on) { EnableMeshPicking(on); }
    omu_Atom GetName() const { return GetAdapterAtom(); }

    gdy_CompositeEditor* GetCompositeEditor() const { return m_Editor; }
    ftr_FeatureList* GetFeatureList() const { return m_FeatureList; }
    void SetFeatureList(ftr_FeatureList* list) { m_FeatureList = list; }
    gdy_DisplayRep* GetDisplayRep() const { return m_DisplayRep; }
    // Whether the part's own feature (id 1) may be selected (false unless allowed).
    bool OwnFeatureAllowed() const { return m_OwnFeature; }
    void SetOwnFeatureAllowed(bool allowed) { m_OwnFeature = allowed; }
    // Limits picking to the given instances (an empty set: every instance).
    void SetPickableInstances(std::set<unsigned> instances) { m_Pickable = std::move(instances); }

    // Whether the selection list holds the feature.
    bool FindFeatureId(unsigned featureId) const;
    // Whether a pick of the feature on the instance may select it: not when the instance is
    // outside the pickable instances or the list's feature of that id is suppressed.
    bool CheckInstanceFeaturePicking(unsigned featureId, unsigned instanceId) const;

protected:
    void AppendSelection(ftr_FeatureHitRecord* record) { m_Selections.emplace_back(record); }

private:
    gdy_CompositeEditor* m_Editor;
    ftr_FeatureList* m_FeatureList = nullptr;
    gdy_DisplayRep* m_DisplayRep = nullptr;
    std::vector<std::unique_ptr<ftr_FeatureHitRecord>> m_Selections;
    std::set<unsigned> m_Pickable;
    bool m_OwnFeature = false;
};
