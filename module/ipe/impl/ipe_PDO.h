#pragma once
// ipe_PDO: what one page of the interesting-point editor shows: a marker at every interesting
// point of the page's displayed bodies (a centre as marker kind 10, a middle as kind 2, size 9,
// yellow), seven highlight lists of point numbers (levels 0 to 6) and, during one pick, the
// pick's candidates. A point whose edge the page's display group does not show is neither drawn
// nor picked. Without display geometry the object has instance 0 and no bodies.
#include <array>
#include <map>
#include <memory>
#include <vector>

#include "app/g3d/g3d_Color.h"
#include "app/gdy/gdy_PDO.h"
#include "app/mem/mem_AllocationOperators.h"
#include "ipe/impl/ipe_HitRecord.h"

class brp_Body;
class brp_DisplayGeom;
class gdr_ASelector;
class gdr_Renderer;
class gdy_CompositeHit;
class gdy_CompositeHitSet;
class ipe_IPEditor;
struct gml_Interesting_point;

class ipe_PDO : public gdy_PDO, public mem_AllocationOperators {
public:
    static constexpr int kLevels = 7;
    static constexpr int kCentreMarker = 10;
    static constexpr int kMiddleMarker = 2;
    static constexpr int kMarkerSize = 9;

    ipe_PDO(const brp_DisplayGeom* geom, ipe_IPEditor* editor, int page);
    ~ipe_PDO() override;

    unsigned InstanceId() const { return m_Instance; }
    // Enters a body under its id (not owned).
    void AddBody(brp_Body* body);
    const std::map<int, brp_Body*>& Bodies() const { return m_Bodies; }
    const g3d_Color& MarkerColor() const { return m_Color; }
    // The numbers of a highlight list (empty outside 0 to 6).
    const std::vector<int>& HighlightList(int level) const;

    // --- highlighting
    void HighlightNumber(int number, bool on, int level);
    // An interesting-point hit (record kind 1004) sets or clears its entity ids; others nothing.
    void HighlightCompositeHit(const gdy_CompositeHit& hit, bool on, int level);
    // A negative level empties every list.
    void ClearHighlights(int level);

    // --- drawing and picking
    // Every interesting point of every body as one marker in the marker colour.
    void DrawMarkers(gdr_Renderer& r) const;
    // The highlight lists in the display options' colours: only level 6 while the editor shows
    // the pre-selection alone, else levels 0 to 5.
    void DrawHighlights(gdr_Renderer& r) const;
    // The interesting points the selector hits, nearest candidate per point, as hits of kind
    // 1004 into `hits`; nothing when the pick context does not pick interesting points.
    void Pick(gdr_ASelector& selector, gdy_CompositeHitSet& hits) override;
    int NumCandidates() const { return static_cast<int>(m_Candidates.size()); }

private:
    // The body picks are made on: the one of body id 1, else the page's first.
    brp_Body* PickBody() const;
    // Draws one marker of the point; false when nothing was drawn (no point, or its edge hidden).
    bool DrawOne(gdr_Renderer& r, const gml_Interesting_point* ip) const;
    const std::vector<int>* ShownEdges() const;
    ipe_IPEditor* Editor() const;

    std::map<int, brp_Body*> m_Bodies;
    const brp_DisplayGeom* m_Geom = nullptr;
    g3d_Color m_Color{1.0f, 1.0f, 0.0f, 1.0f};
    std::array<std::vector<int>, kLevels> m_Highlights;
    std::vector<std::unique_ptr<ipe_HitRecord>> m_Candidates;
    unsigned m_Instance = 0;
};
