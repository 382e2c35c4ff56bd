/*
 * Draws, highlights and picks the interesting points of one editor page. All three go through
 * DrawOne, so a point whose edge is hidden drops out of each of them alike. Markers are drawn for
 * every body, but highlights and picks use the single body PickBody chooses, because a highlight
 * list holds bare point numbers without a body id. Pick draws the points into the selector,
 * gathers those that were hit as candidates and turns these into composite hits; the candidate
 * list is empty again whenever it returns.
 */
#include "ipe/impl/ipe_PDO.h"

#include <algorithm>
#include <limits>

#include "app/g3d/g3d_Marker.h"
#include "app/g3d/g3d_Sphere.h"
#include "app/gdr/gdr_ASelector.h"
#include "app/gdy/gdy_CompositeHit.h"
#include "app/gdy/gdy_ZsortCompHit.h"
#include "app/gsl/gsl_BBox.h"
#include "app/gsl/gsl_Matrix.h"
#include "app/ses/sesC_PickGC.h"
#include "brp/impl/brp_Body.h"
#include "brp/impl/brp_DisplayGeom.h"
#include "cax/impl/cax_IPRules.h"
#include "gml/impl/gml_GeometricComponent.h"
#include "gml/impl/gml_GeometricModel.h"
#include "ipe/impl/ipe_IPEditor.h"

namespace {

g3d_Point ToG3d(const gsl_Point& p) {
    return g3d_Point(static_cast<float>(p.X()), static_cast<float>(p.Y()), static_cast<float>(p.Z()));
}

bool Holds(const std::vector<int>& list, int value) { return std::find(list.begin(), list.end(), value) != list.end(); }

}  // namespace

ipe_PDO::ipe_PDO(const brp_DisplayGeom* geom, ipe_IPEditor* editor, int page) : gdy_PDO(editor, page), m_Geom(geom) {
    if (geom) m_Instance = static_cast<unsigned>(geom->InstanceId());
}

ipe_PDO::~ipe_PDO() = default;

// The unchecked cast holds because the constructor accepts no other kind of editor.
ipe_IPEditor* ipe_PDO::Editor() const { return static_cast<ipe_IPEditor*>(GetEditor()); }

void ipe_PDO::AddBody(brp_Body* body) {
    // A body whose id is already entered replaces the earlier one, and a null body is ignored.
    if (body) m_Bodies[body->Id()] = body;
}

const std::vector<int>& ipe_PDO::HighlightList(int level) const {
    // The function returns a reference, so a level out of range needs an empty list that outlives
    // the call.
    static const std::vector<int> none;
    return level >= 0 && level < kLevels ? m_Highlights[static_cast<std::size_t>(level)] : none;
}

brp_Body* ipe_PDO::PickBody() const {
    const auto it = m_Bodies.find(1);
    if (it != m_Bodies.end()) return it->second;
    // The map is ordered by id, so with bodies 2 and 5 the choice is 2.
    return m_Bodies.empty() ? nullptr : m_Bodies.begin()->second;
}

// --- highlighting

void ipe_PDO::HighlightNumber(int number, bool on, int level) {
    // Point numbers start at 1, so 0 and below name no point.
    if (level < 0 || level >= kLevels || number <= 0) return;
    std::vector<int>& list = m_Highlights[static_cast<std::size_t>(level)];
    const auto it = std::find(list.begin(), list.end(), number);
    // Each number is entered once at most, which is why a single erase is enough to switch it off.
    if (on && it == list.end()) list.push_back(number);
    if (!on && it != list.end()) list.erase(it);
}

void ipe_PDO::HighlightCompositeHit(const gdy_CompositeHit& hit, bool on, int level) {
    if (hit.HitRecType() != gdy_HITREC_IP) return;
    cow_List<int> ids;
    hit.GetIndices(ids);
    for (int i = 0; i < ids.Size(); ++i) HighlightNumber(ids[i], on, level);
}

void ipe_PDO::ClearHighlights(int level) {
    if (level < 0) {
        for (auto& list : m_Highlights) list.clear();
        return;
    }
    if (level < kLevels) m_Highlights[static_cast<std::size_t>(level)].clear();
}

// --- drawing

const std::vector<int>* ipe_PDO::ShownEdges() const {
    const gdy_CompositeEditor* editor = GetEditor();
    // Null means that no display group restricts the page and every edge counts as shown. An empty
    // list is different: it hides every point.
    if (!editor || !editor->HasDisplayGroup(GetPage())) return nullptr;
    return &editor->ConstGetDisplayGroup(GetPage()).edges;
}

bool ipe_PDO::DrawOne(gdr_Renderer& r, const gml_Interesting_point* ip) const {
    if (!ip) return false;
    const std::vector<int>* shown = ShownEdges();
    // Once a display group exists, a point without a component cannot be matched to a shown edge
    // and is hidden too.
    if (shown && (!ip->component || !Holds(*shown, ip->component->GetGdyGCId()))) return false;
    r.SetLineWidth(1.0f, 2);
    const int kind = ip->kind == cax_IP_CENTER ? kCentreMarker : kMiddleMarker;
    r.DrawMarker(g3d_Marker(kind), ToG3d(ip->point), kMarkerSize);
    return true;
}

void ipe_PDO::DrawMarkers(gdr_Renderer& r) const {
    // Each body sets its own transform, so the renderer's is saved here and put back after the
    // loop.
    const g3d_XForm saved = r.Transform();
    r.SetColor(m_Color);
    for (const auto& [id, body] : m_Bodies) {
        r.SetTransform(&body->DisplayTransform(), 1.0f, 1);
        for (int i = 0; i < body->NumIPs(); ++i) DrawOne(r, body->GetIP(static_cast<unsigned>(i)));
    }
    r.SetTransform(&saved, 1.0f, 1);
}

void ipe_PDO::DrawHighlights(gdr_Renderer& r) const {
    const brp_Body* body = PickBody();
    if (!body || !body->Model()) return;
    const ipe_IPEditor* editor = Editor();
    const sesC_DisplayOptions options = editor ? editor->GetDisplayOptions() : sesC_DisplayOptions();
    const bool preselection = editor && editor->PreselectionOnly();
    const g3d_XForm saved = r.Transform();
    r.SetTransform(&body->DisplayTransform(), 1.0f, 1);
    // With the pre-selection alone the bounds are 6 and 7, a single pass; otherwise they are 0 and
    // 6.
    for (int level = preselection ? 6 : 0; level < (preselection ? 7 : 6); ++level) {
        const std::vector<int>& list = m_Highlights[static_cast<std::size_t>(level)];
        if (list.empty()) continue;
        r.SetColor(options.GetHighlightColor(level));
        // DrawOne accepts a null point, so a number the model does not find is passed over.
        for (int number : list) DrawOne(r, body->Model()->FindInterestingPoint(number));
    }
    r.SetTransform(&saved, 1.0f, 1);
}

// --- picking

void ipe_PDO::Pick(gdr_ASelector& selector, gdy_CompositeHitSet& hits) {
    m_Candidates.clear();
    const sesC_PickGC* context = PickGC();
    brp_Body* body = PickBody();
    if (!context || !context->GetPickIPs() || !body || !body->Model()) return;

    // The whole body is passed over when the sphere round its box and its points is not in view.
    gsl_BBox box = body->BBox();
    // The points are added to the box because the centre of a short arc can lie well away from the
    // arc itself.
    const int count = body->NumIPs();
    for (int i = 0; i < count; ++i)
        if (const gml_Interesting_point* ip = body->GetIP(static_cast<unsigned>(i)))
            box.Add(body->Transform().Transform(ip->point));
    if (!box.IsEmpty()) {
        gsl_Point centre;
        double radius = 0.0;
        box.GetExtent(centre, radius);
        if (!selector.IsSphereVisible(g3d_Sphere(ToG3d(centre), static_cast<float>(radius)))) return;
    }

    const g3d_XForm saved = selector.Transform();
    selector.SetColor(m_Color);
    selector.SetTransform(&body->DisplayTransform(), 1.0f, 1);
    // The instance's mask, when it has one, lists the points that may be picked.
    const std::vector<int>* allowed = context->GetFilterMaskIPs(m_Instance);
    // The start value is far outside any usual model, so the first point hit is not taken for a
    // repeat.
    const float big = std::numeric_limits<float>::max();
    gsl_Point previous(big, big, big);
    std::vector<gsl_Point> placed;
    // Numbers run from 1 but GetIP counts from 0: number 1 is GetIP(0).
    for (int number = 1; number <= count; ++number) {
        if (allowed && !Holds(*allowed, number)) continue;
        const gml_Interesting_point* ip = body->GetIP(static_cast<unsigned>(number - 1));
        // The marker has to be drawn into the selector first, since the hit test and the depth
        // read below refer to what was just drawn.
        if (!DrawOne(selector, ip)) continue;
        if (!selector.HitTest(0, 0)) continue;
        // Consecutive points at one place (of two edges meeting there) give one hit.
        if (ip->point == previous) continue;
        // Only the last accepted point is remembered: hits at places A, A, B, A give three
        // candidates, A, B and A.
        previous = ip->point;
        m_Candidates.push_back(std::make_unique<ipe_HitRecord>(m_Instance, static_cast<unsigned>(body->Id()),
                                                               static_cast<unsigned>(number),
                                                               static_cast<float>(selector.GetHitDepth())));
        // This list grows in step with m_Candidates, so one index serves both in the loop below.
        placed.push_back(body->Transform().Transform(ip->point));
    }
    // The transform is restored before the early return, so the selector gets it back even when
    // nothing was hit.
    selector.SetTransform(&saved, 1.0f, 1);
    if (m_Candidates.empty()) return;

    gdy_CompositeHitSet picked;
    for (std::size_t c = 0; c < m_Candidates.size(); ++c) {
        const ipe_HitRecord& record = *m_Candidates[c];
        auto* hit = new gdy_ZsortCompHit(record.GetCompositeHitCTX(gdy_COMPOSITE_ZSORT));
        hit->AddHit(static_cast<int>(record.Number()), record.Depth(), placed[c]);
        hit->SetDepth(record.Depth());
        picked.AddCompositeHit(hit);
    }
    m_Candidates.clear();
    hits.AddCompositeHitSet(picked);
}
