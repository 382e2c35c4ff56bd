/*
 * Draws one page's reference points as labels and markers, keeps their highlight lists and turns
 * picks into hits. The constructor takes the body and its point ids from the display geometry;
 * without a body and a model the id list stays empty, and drawing and picking end early. Both
 * share DrawOne: a renderer shows the point, while a selector receives the same calls to test it.
 * The body's display transform is set before the points are drawn either way, and the previous one
 * is restored afterwards.
 */
#include "ref/impl/ref_RefPointPDO.h"

#include <algorithm>

#include "app/atr/atr_Translate.h"
#include "app/ftr/ftr_Feature.h"
#include "app/ftr/ftr_FeatureList.h"
#include "app/g3d/g3d_Marker.h"
#include "app/gdr/gdr_ASelector.h"
#include "app/gdy/gdy_CompositeHit.h"
#include "app/gdy/gdy_DisplayRep.h"
#include "app/gdy/gdy_ZsortCompHit.h"
#include "app/gsl/gsl_Matrix.h"
#include "app/omi/omi_BlkBitVect.h"
#include "app/ses/sesC_PickGC.h"
#include "brp/impl/brp_Body.h"
#include "brp/impl/brp_DisplayGeom.h"
#include "brp/impl/brp_HitRecord.h"
#include "brp/impl/brp_RefHitRecord.h"
#include "gml/impl/gml_GeometricModel.h"
#include "ref/impl/ref_RefPointEditor.h"

namespace {

const g3d_Color kYellow{1.0f, 1.0f, 0.0f, 1.0f};
const g3d_Color kRed{1.0f, 0.0f, 0.0f, 1.0f};
// The composite-hit codes that stand for a whole body (one body, all bodies).
constexpr int kBodyCode = 8, kAllBodiesCode = 7;

g3d_Point ToG3d(const gsl_Point& p) {
    return g3d_Point(static_cast<float>(p.X()), static_cast<float>(p.Y()), static_cast<float>(p.Z()));
}

bool Holds(const std::vector<int>& ids, int id) { return std::find(ids.begin(), ids.end(), id) != ids.end(); }

}  // namespace

const char* const ref_RefPointPDO::kLabelFont = "-*-helvetica-medium-r-normal-*-*-100-*-*-p-*-*-*";

ref_RefPointPDO::ref_RefPointPDO(const brp_DisplayGeom* geom, const gdy_DisplayRep* rep, ref_RefPointEditor* editor,
                                 int page, bool preview)
    : gdy_PDO(editor, page), m_Preview(preview), m_Rep(rep) {
    if (!geom) return;
    m_Body = geom->GetBody(1);
    // A body without a model leaves m_Body set, so later code has to test Model() as well as the
    // body.
    if (!m_Body || !m_Body->Model()) return;
    m_Instance = static_cast<unsigned>(geom->InstanceId());
    m_Body->Model()->GetRefPointsIds(m_Ids);
}

ref_RefPointPDO::~ref_RefPointPDO() = default;

gml_GeometricModel* ref_RefPointPDO::Model() const { return m_Body ? m_Body->Model() : nullptr; }

ref_RefPointEditor* ref_RefPointPDO::Editor() const { return static_cast<ref_RefPointEditor*>(GetEditor()); }

const std::vector<int>& ref_RefPointPDO::HighlightList(int kind) const {
    // Static, so that the reference returned for a kind out of range stays valid.
    static const std::vector<int> none;
    return kind >= 0 && kind < kKinds ? m_Highlights[static_cast<std::size_t>(kind)] : none;
}

std::string ref_RefPointPDO::GetEntityName(unsigned featureId) const {
    const ref_RefPointEditor* editor = Editor();
    const ftr_FeatureList* features = editor ? editor->PartFeaturesOf(m_Instance) : nullptr;
    return features ? ftr_Accessor<ftr_Feature>::GetName(*features, featureId) : std::string();
}

// --- highlighting

void ref_RefPointPDO::HighlightId(int id, bool on, int kind) {
    if (kind < 0 || kind >= kKinds) return;
    // Only ids of this page get in, at most once per list: with ids 4 and 9, asking for 7 changes
    // nothing and asking twice for 9 leaves one entry.
    bool mine = false;
    for (int i = 0; i < m_Ids.Size() && !mine; ++i) mine = m_Ids[i] == id;
    if (!mine) return;
    std::vector<int>& list = m_Highlights[static_cast<std::size_t>(kind)];
    const auto it = std::find(list.begin(), list.end(), id);
    if (on && it == list.end()) list.push_back(id);
    if (!on && it != list.end()) list.erase(it);
}

void ref_RefPointPDO::HighlightAll(bool on, int kind) {
    for (int i = 0; i < m_Ids.Size(); ++i) HighlightId(m_Ids[i], on, kind);
}

void ref_RefPointPDO::HighlightCompositeHit(const gdy_CompositeHit& hit, bool on, int kind) {
    const int code = hit.CompHitType();
    // A hit on the body stands for all its points; if its record type is not the reference
    // point's, the next test ends the work.
    if (code == kBodyCode || code == kAllBodiesCode) HighlightAll(on, kind);
    if (hit.HitRecType() != gdy_HITREC_REFPOINT) return;
    cow_List<int> ids;
    hit.GetIndices(ids);
    for (int i = 0; i < ids.Size(); ++i) HighlightId(ids[i], on, kind);
}

void ref_RefPointPDO::ClearHighlights(int kind) {
    // Kind -1 means all lists; other kinds out of range are ignored.
    if (kind == -1) {
        for (std::vector<int>& list : m_Highlights) list.clear();
        return;
    }
    if (kind >= 0 && kind < kKinds) m_Highlights[static_cast<std::size_t>(kind)].clear();
}

void ref_RefPointPDO::AddHighlights(gdy_CompositeHitSet& hits) const {
    // Holds the union of the lists: an id in lists 1 and 6 sets one bit, and which list it came
    // from is lost.
    omi_BlkBitVect bits;
    for (const std::vector<int>& list : m_Highlights)
        for (int id : list) bits.Set(id);
    gdy_CompositeHitCTX context;
    context.compositeType = static_cast<gdy_CompositeType>(1);
    context.hitRecKind = gdy_HITREC_REFPOINT;
    context.compHitCode = brp_RefHitRecord::kCode;
    context.side = gdy_SURF_NONE;
    context.instanceId = m_Instance;
    hits.AddBitVecHit(context, bits);
}

bool ref_RefPointPDO::VerifyAndAddCompHit(const gdy_CompositeHit* hit, const sesC_PickGC* context) {
    return hit && context && hit->HitRecType() == gdy_HITREC_REFPOINT && context->GetPickRefPoints();
}

// --- drawing

bool ref_RefPointPDO::Shown(int id) const {
    const gdy_CompositeEditor* editor = GetEditor();
    // Without a display group for the page all points show. With one, only its refPoints do, so an
    // empty list hides them all.
    if (!editor || !editor->HasDisplayGroup(GetPage())) return true;
    return Holds(editor->ConstGetDisplayGroup(GetPage()).refPoints, id);
}

bool ref_RefPointPDO::DrawOne(gdr_Renderer& r, int id) const {
    gsl_Point point;
    int node = 0;
    cow_String name, instanceName;
    // False means the point was not found. True does not promise that anything was drawn, since
    // both display flags may be off.
    if (!Model() || !Model()->GetRefPoint(point, id, node, name, instanceName)) return false;
    const g3d_Point at = ToG3d(point);
    if (m_Rep && m_Rep->GetDisplayFlag(gdy_DISPLAY_REF_POINT_NAMES)) {
        r.SetFont(kLabelFont);
        const std::string label = m_Preview ? std::string() : GetEntityName(static_cast<unsigned>(id));
        r.DrawText(atr_TranslateFormat1("  %s\\@ref point label", atr_String(label)), at, 0);
    }
    if (m_Rep && m_Rep->GetDisplayFlag(gdy_DISPLAY_REF_POINTS)) {
        r.SetLineWidth(3.0f, 0);
        r.DrawMarker(g3d_Marker(kMarkerKind), at, kMarkerSize);
    }
    return true;
}

void ref_RefPointPDO::DrawIds(gdr_Renderer& r, const std::vector<int>& ids, const g3d_Color& color) const {
    if (!m_Body || !Model() || ids.empty()) return;
    // Saved after the early return and put back after the loop, so the caller finds its transform
    // as it was.
    const g3d_XForm saved = r.Transform();
    r.SetTransform(&m_Body->DisplayTransform(), 1.0f, 1);
    r.SetColor(color);
    for (int id : ids)
        if (Shown(id)) DrawOne(r, id);
    r.SetTransform(&saved, 1.0f, 1);
}

void ref_RefPointPDO::Draw(gdr_Renderer& r) {
    std::vector<int> ids;
    for (int i = 0; i < m_Ids.Size(); ++i) ids.push_back(m_Ids[i]);
    DrawIds(r, ids, m_Preview ? kRed : kYellow);
}

void ref_RefPointPDO::DrawHighlights(gdr_Renderer& r) const {
    // Highlights are drawn in solid lines whatever the pass before left set.
    r.SetLineStyle(0);
    const ref_RefPointEditor* editor = Editor();
    const sesC_DisplayOptions options = editor ? editor->GetDisplayOptions() : sesC_DisplayOptions();
    // Uses list 6 alone; the loop below stops at 5, so the pre-selection is not drawn in the
    // normal pass.
    if (editor && editor->PreselectionOnly()) {
        DrawIds(r, m_Highlights[6], options.GetHighlightColor(6));
        return;
    }
    for (int kind = 0; kind < 6; ++kind)
        DrawIds(r, m_Highlights[static_cast<std::size_t>(kind)], options.GetHighlightColor(kind));
}

// --- picking

void ref_RefPointPDO::Pick(gdr_ASelector& selector, gdy_CompositeHitSet& hits) {
    ClearCandidates();
    const sesC_PickGC* context = PickGC();
    if (!context || !m_Body || !Model()) return;
    const bool body = context->GetPickBody();
    if (!context->GetPickRefPoints() && !body) return;
    // Picking the part itself as a body is the display editor's business.
    if (m_Instance == 1000 && body) return;

    const g3d_XForm saved = selector.Transform();
    // The loop skips points by continue and never returns, because the selector's transform has to
    // be restored below it.
    selector.SetTransform(&m_Body->DisplayTransform(), 1.0f, 1);
    cow_List<int> ids;
    // Asks the model again instead of using m_Ids, so the ids are those it holds at the time of
    // the pick.
    Model()->GetRefPointsIds(ids);
    // Null means no filter; an empty list lets no point through.
    const std::vector<int>* allowed = context->GetFilterMaskRefPoints(m_Instance);
    for (int i = 0; i < ids.Size(); ++i) {
        const int id = ids[i];
        if (!Shown(id) || (allowed && !Holds(*allowed, id))) continue;
        gsl_Point point;
        int node = 0;
        cow_String name, instanceName;
        if (!Model()->GetRefPoint(point, id, node, name, instanceName)) continue;
        // Drawing into the selector comes directly before the hit test, which is meant to answer
        // for this point.
        DrawOne(selector, id);
        // The reported position uses the body's own transform, not the display transform set for
        // drawing.
        const gsl_Point placed = m_Body->Transform().Transform(point);
        double depth = 0.0;
        // Take-all accepts the point untested, with depth 0.
        if (!context->GetTakeAll()) {
            if (!selector.HitTest(0, 0)) continue;
            depth = selector.GetHitDepth();
        }
        Candidate c;
        if (body)
            c.record = std::make_unique<brp_HitRecord>(brp_HitRecord::BODY, m_Instance, 1u, 0u, static_cast<float>(depth),
                                                       ToG3d(placed), static_cast<int>(gdy_SURF_NONE));
        else
            c.record = std::make_unique<brp_RefHitRecord>(id, static_cast<int>(m_Instance), static_cast<float>(depth));
        // In body mode three points hit give three body hits with id 0; in point mode point 4
        // keeps id 4.
        c.id = body ? 0 : id;
        c.depth = depth;
        c.point = placed;
        m_Candidates.push_back(std::move(c));
    }
    selector.SetTransform(&saved, 1.0f, 1);
    if (m_Candidates.empty()) return;

    gdy_CompositeHitSet picked;
    for (const Candidate& c : m_Candidates) {
        gdy_CompositeHitCTX ctx;
        // Only the two record types made above occur, so whatever is not a brp_HitRecord can be
        // cast to brp_RefHitRecord without a test.
        if (const auto* geometry = dynamic_cast<const brp_HitRecord*>(c.record.get()))
            ctx = geometry->GetCompositeHitCTX(gdy_COMPOSITE_ZSORT);
        else
            ctx = static_cast<const brp_RefHitRecord*>(c.record.get())->GetCompositeHitCTX(gdy_COMPOSITE_ZSORT);
        // One hit is made per candidate, so each carries its own depth.
        auto* hit = new gdy_ZsortCompHit(ctx);
        hit->AddHit(c.id, c.depth, c.point);
        hit->SetDepth(c.depth);
        picked.AddCompositeHit(hit);
    }
    ClearCandidates();
    hits.AddCompositeHitSet(picked);
}
