#pragma once
// ref_RefPointPDO: what one page of the reference-point editor shows, the reference points of the
// page's displayed body. It keeps the body (not owned), the ids the body's model had when the
// object was built, seven highlight lists of ids (kinds 0 to 6) and, during one pick, the pick's
// candidates. Without display geometry or body the object has instance id 0 and no ids, and
// draws and picks nothing.
#include <array>
#include <memory>
#include <string>
#include <vector>

#include "app/cow/cow_List.h"
#include "app/g3d/g3d_Color.h"
#include "app/gdy/gdy_HitRecord.h"
#include "app/gdy/gdy_PDO.h"
#include "app/gsl/gsl_Point.h"
#include "app/mem/mem_AllocationOperators.h"

class brp_Body;
class brp_DisplayGeom;
class gdr_ASelector;
class gdr_Renderer;
class gdy_CompositeHit;
class gdy_CompositeHitSet;
class gdy_DisplayRep;
class gml_GeometricModel;
class ref_RefPointEditor;
class sesC_PickGC;

class ref_RefPointPDO : public gdy_PDO, public mem_AllocationOperators {
public:
    static constexpr int kKinds = 7;
    // The marker kind and size, and the label font, of a drawn reference point.
    static constexpr int kMarkerKind = 9;
    static constexpr int kMarkerSize = 9;
    static const char* const kLabelFont;

    // Made by the editor's page loading: `geom` may be null (then nothing is shown); `rep` gives
    // the label and symbol switches (null: neither is drawn).
    ref_RefPointPDO(const brp_DisplayGeom* geom, const gdy_DisplayRep* rep, ref_RefPointEditor* editor, int page,
                    bool preview);
    ~ref_RefPointPDO() override;

    unsigned InstanceId() const { return m_Instance; }
    brp_Body* GetBody() const { return m_Body; }
    gml_GeometricModel* Model() const;
    const cow_List<int>& Ids() const { return m_Ids; }
    bool IsPreview() const { return m_Preview; }
    // The ids of a highlight list (empty outside 0 to 6).
    const std::vector<int>& HighlightList(int kind) const;

    // The name a hit's reference point shows: the name of the feature of its id in the part
    // the instance shows; empty without such a part or feature.
    std::string GetEntityName(unsigned featureId) const;

    // --- highlighting
    // Sets (on) or removes (off) one id in the list of a kind; ids not shown here are ignored.
    void HighlightId(int id, bool on, int kind);
    // The same for every id of the object.
    void HighlightAll(bool on, int kind);
    // A body hit (code 8) or a hit of all bodies (7) sets every id; a reference-point hit (record
    // kind 1005) sets its entity ids; other hits change nothing.
    void HighlightCompositeHit(const gdy_CompositeHit& hit, bool on, int kind);
    // -1 empties every list, any other kind its own list.
    void ClearHighlights(int kind);
    // Draws the highlight lists in the display options' highlight colours: only list 6 while the
    // editor shows the pre-selection alone, else lists 0 to 5.
    void DrawHighlights(gdr_Renderer& r) const;
    // Adds one bit-vector hit of every highlighted id (record kind 1005, code 13, no side).
    void AddHighlights(gdy_CompositeHitSet& hits) const;
    // Whether a composite hit is one of this editor's and the pick context lets reference points
    // be picked.
    static bool VerifyAndAddCompHit(const gdy_CompositeHit* hit, const sesC_PickGC* context);

    // --- drawing and picking
    // Every shown id, yellow (red for a preview object).
    void Draw(gdr_Renderer& r) override;
    // Fills `hits` with the pick's hits: the candidates drawn into the selector that it reports
    // hit (all of them when the pick context takes all).
    void Pick(gdr_ASelector& selector, gdy_CompositeHitSet& hits) override;
    int NumCandidates() const { return static_cast<int>(m_Candidates.size()); }

private:
    struct Candidate {
        std::unique_ptr<gdy_HitRecord> record;
        int id = 0;
        double depth = 0.0;
        gsl_Point point;   // in the assembly's frame
    };
    // Whether the page's display group (when it has one) shows the id.
    bool Shown(int id) const;
    // Draws the ids of the list (those the display group shows) in the colour.
    void DrawIds(gdr_Renderer& r, const std::vector<int>& ids, const g3d_Color& color) const;
    // Draws one reference point: its label and its symbol, as the switches ask.
    bool DrawOne(gdr_Renderer& r, int id) const;
    void ClearCandidates() { m_Candidates.clear(); }
    ref_RefPointEditor* Editor() const;

    unsigned m_Instance = 0;
    brp_Body* m_Body = nullptr;
    cow_List<int> m_Ids;
    std::array<std::vector<int>, kKinds> m_Highlights;
    bool m_Preview = false;
    const gdy_DisplayRep* m_Rep = nullptr;
    std::vector<Candidate> m_Candidates;
};
