// The pick probes of the presentation display object. Each probe draws its candidates one by one
// into the selector under the body's transform and asks after each whether it was hit, passing
// over, undrawn, a vertex, edge or face whose bounding sphere the pick box cannot reach (so a
// pick on a large body draws only what lies near the cursor); the hits
// of a probe make one composite hit of the probe's code (vertex 12, edge 11, face 10, cell 9,
// body 8) for the page. A pick that takes all accepts every candidate drawn at depth 0 and
// collects them as a bit vector; otherwise the hit is depth-sorted and, unless every hit is
// kept, only its nearest entry stays.
#include <algorithm>
#include <cmath>
#include <memory>

#include "app/g3d/g3d_Sphere.h"
#include "app/gdr/gdr_ASelector.h"
#include "app/gdr/gdr_Primitives.h"
#include "app/gdy/gdy_CompositeEditor.h"
#include "app/gdy/gdy_CompositeHit.h"
#include "app/gdy/gdy_ZsortCompHit.h"
#include "app/ses/sesC_DisplayOptions.h"
#include "app/ses/sesC_PickGC.h"
#include "brp/impl/brp_Body.h"
#include "brp/impl/brp_DisplayGeom.h"
#include "brp/impl/brp_PDO.h"
#include "brp/impl/brp_PDOGeometry.h"
#include "gml/impl/gml_CoedgeGI.h"
#include "gml/impl/gml_FaceGI.h"
#include "gml/impl/gml_Functions.h"
#include "gml/impl/gml_GeometricModel.h"
#include "gml/impl/gml_VertexGI.h"

// The state one pick shares among its probes. Prepare runs once, after the selector has the body's
// transform; each probe then calls Begin, draws and tests its candidates one at a time, and calls
// End. The selector, hit set and pick context are references and must outlive it.
struct brp_PDO::Probe {
    gdr_ASelector& selector;
    gdy_CompositeHitSet& hits;
    const sesC_PickGC& pick;
    brp_PDOShown shown;
    bool takeAll;
    // The composite hit being filled, set by Begin and null again after End, whether it was filed
    // or dropped as empty.
    std::unique_ptr<gdy_CompositeHit> hit;
    // Where the pick box reaches, to pass over far candidates undrawn: the selector's transform,
    // the most it stretches a length, the pixel size and the box's half diagonal (pixels). No
    // candidate is passed over with take-all or without a camera scale.
    g3d_XForm xform;
    double stretch = 1.0, pixel = 0.0, reach = 0.0;

    // Take-all sets the pixel size to zero, which makes MayHit accept any candidate that has a
    // sphere. The stretch is the longest column of the matrix: 1 for a pure rotation, 2 when one
    // axis is scaled by 2. An aperture of 3 by 4 gives a reach of 5 + 1 = 6 pixels.
    void Prepare() {
        xform = selector.Transform();
        pixel = takeAll ? 0.0 : selector.GetCamera().PixelSize();
        stretch = 0.0;
        for (int c = 0; c < 3; ++c)
            stretch = std::max(stretch, std::sqrt(xform.M(0, c) * xform.M(0, c) + xform.M(1, c) * xform.M(1, c) +
                                                  xform.M(2, c) * xform.M(2, c)));
        // A pixel of slack for the rounding of window points to floats.
        reach = std::hypot(double(selector.ApertureWidth()), double(selector.ApertureHeight())) + 1.0;
    }
    // False only when no point of the sphere (centre and radius in the model frame) can fall
    // in the pick box.
    bool MayHit(const double* sphere) const {
        // A candidate without a sphere is rejected even with take-all, so this check must stay
        // ahead of the next one.
        if (!sphere) return false;
        // Written as a negated comparison so that a NaN pixel size also lands here; when the
        // distance cannot be judged, the candidate is drawn rather than lost.
        if (!(pixel > 0.0) || !std::isfinite(stretch)) return true;
        const g3d_Point w = selector.ProjectToWindow(
            xform.Apply(g3d_Point(float(sphere[0]), float(sphere[1]), float(sphere[2]))));
        const double away = std::hypot(double(w.X()) - selector.Cursor().X(), double(w.Y()) - selector.Cursor().Y());
        // Radius 2 with stretch 1 and pixel size 0.1 covers 20 pixels; with a reach of 6 the
        // candidate is drawn up to 26 pixels from the cursor.
        return away <= sphere[3] * stretch / pixel + reach;
    }

    // Starts the composite hit of a code: on virtual components when asked, and under a
    // reinforcement's name for the hits of skins and stringers.
    void Begin(int code, int side, unsigned page, bool onVirtual = false, const cow_String& name = cow_String()) {
        // Replaces whatever hit the probe holds, so an unfinished one must be filed or moved away
        // first, as Reinforcements::Of does.
        gdy_CompositeHitCTX context;
        context.hitRecKind = gdy_HITREC_GEOMETRY;
        context.compHitCode = code;
        context.side = side;
        context.instanceId = page;
        context.softVirtualTopology = onVirtual;
        context.name = name;
        // The class made here is what Test relies on: a bit vector with take-all, a depth-sorted
        // hit otherwise.
        if (takeAll) {
            hit = std::make_unique<gdy_BitVecCompHit>(context);
        } else {
            context.compositeType = gdy_COMPOSITE_ZSORT;
            hit = std::make_unique<gdy_ZsortCompHit>(context);
        }
    }
    // After a candidate was drawn: its entry when it was hit (always with take-all).
    // The candidate's drawing is forgotten once it has been answered for: what the selector
    // holds stays one candidate long, however large the body.
    void Test(int n) {
        // Take-all asks the selector nothing; being drawn is enough, and the bit vector keeps only
        // the number.
        if (takeAll) {
            hit->AddHit(n);
            selector.ClearRecording();
            return;
        }
        // Hit, point and depth are all read while the recording still holds the candidate;
        // clearing comes after them, and on a miss too, so the next answer is for the next
        // candidate alone.
        const bool hitNow = selector.HitTest() != 0;
        g3d_Point p;
        gsl_Point point;
        if (hitNow && selector.GetHitPoint(p)) point = gsl_Point(p.X(), p.Y(), p.Z());
        const double depth = selector.GetHitDepth();
        selector.ClearRecording();
        // The unchecked cast needs the depth-sorted hit that Begin makes without take-all. A probe
        // that swaps in a bit vector, as ProbeFaces does for a whole surface, must not come
        // through here.
        if (hitNow) static_cast<gdy_ZsortCompHit*>(hit.get())->AddHit(n, depth, point);
    }
    // Files the hit: nothing when empty; a depth-sorted one sorted and cut to its nearest entry
    // unless every hit is kept.
    void End() { File(hit, hits, pick.GetKeepEveryHit()); }
    // Static so that Reinforcements can file its named hits by the same rules. The pointer is
    // taken by reference and is null on return on each path.
    static void File(std::unique_ptr<gdy_CompositeHit>& hit, gdy_CompositeHitSet& hits, bool keepEvery) {
        if (!hit || hit->IsEmpty()) {
            hit.reset();
            return;
        }
        // A bit vector hit fails this cast and is filed whole below, whatever keepEvery says,
        // since it has no depths to choose by.
        if (auto* zsort = dynamic_cast<gdy_ZsortCompHit*>(hit.get())) {
            zsort->Sort();
            if (!keepEvery) {
                gdy_ZsortCompHit::Entry nearest;
                zsort->Nearest(nearest);
                // The nearest entry moves into a fresh hit with the same context, and the full one
                // is destroyed; with keepEvery the sorted hit itself is filed instead.
                auto* one = new gdy_ZsortCompHit(zsort->Context());
                one->AddHit(nearest.index, nearest.depth, nearest.point);
                hits.AppendCompositeHit(one);
                hit.reset();
                return;
            }
        }
        // release() gives up ownership, so from here on the hit set holds the object.
        hits.AppendCompositeHit(hit.release());
    }
};

// The hits of skins and stringers: one composite hit per reinforcement name (code 21 skins, 22
// stringers, the name in the hit's context), filed after the probe's own hit.
struct brp_PDO::Reinforcements {
    // The cast leaves geom null when the display data is absent or of another class; Test then
    // still clears the recording but adds no entries.
    Reinforcements(Probe& p, int hitCode, int hitSide, unsigned hitPage, const gdy_DisplayData* data)
        : probe(p), code(hitCode), side(hitSide), page(hitPage), geom(dynamic_cast<const brp_DisplayGeom*>(data)) {}
    // After the component was drawn: when it was hit, an entry under each name it carries.
    void Test(int n, const gml_GeometricComponent* component) {
        // Follows the order of Probe::Test, reading hit, point and depth before the clear. The
        // clear stands ahead of the early return so that a miss leaves nothing behind for the next
        // component.
        const bool hitNow = probe.takeAll || probe.selector.HitTest() != 0;
        g3d_Point p;
        gsl_Point point;
        if (!probe.takeAll && hitNow && probe.selector.GetHitPoint(p)) point = gsl_Point(p.X(), p.Y(), p.Z());
        const double depth = probe.takeAll ? 0.0 : probe.selector.GetHitDepth();
        probe.selector.ClearRecording();
        if (!hitNow || !geom) return;
        const cow_List<cow_String> names = geom->GetReinforcementNames(component);
        // A component that carries two names gets an entry in two composite hits; one that carries
        // none gets no entry, even when it was hit.
        for (int k = 0; k < names.Size(); ++k) {
            std::unique_ptr<gdy_CompositeHit>& hit = Of(names[k]);
            if (auto* zsort = dynamic_cast<gdy_ZsortCompHit*>(hit.get())) zsort->AddHit(n, depth, point);
            else hit->AddHit(n);
        }
    }
    // Each name is sorted and cut on its own, so a pick that keeps only the nearest entry still
    // files one hit per name. Filing empties the pointers, hence the clear.
    void File() {
        for (auto& [name, hit] : byName) Probe::File(hit, probe.hits, probe.pick.GetKeepEveryHit());
        byName.clear();
    }

private:
    std::unique_ptr<gdy_CompositeHit>& Of(const cow_String& name) {
        for (auto& entry : byName)
            if (entry.first == name) return entry.second;
        // Begin writes into the probe's own hit, so that one is set aside and put back afterwards;
        // otherwise the probe would go on filling the named hit.
        std::unique_ptr<gdy_CompositeHit> saved = std::move(probe.hit);
        probe.Begin(code, side, page, false, name);
        byName.emplace_back(name, std::move(probe.hit));
        probe.hit = std::move(saved);
        // The reference points into the vector and is good only until the next new name, which may
        // move the storage.
        return byName.back().second;
    }

    Probe& probe;
    int code, side;
    unsigned page;
    const brp_DisplayGeom* geom;
    // A vector searched in turn, which files the names in the order they were first hit.
    std::vector<std::pair<cow_String, std::unique_ptr<gdy_CompositeHit>>> byName;
};

namespace {

void DrawInto(gdr_ASelector& s, int primitive, const std::vector<double>& xyz) {
    // Counts whole points: seven doubles make two. An empty list returns at once and leaves the
    // selector's vertex array untouched.
    const int count = static_cast<int>(xyz.size() / 3);
    if (count == 0) return;
    s.SetVertexArray(3, gdr_Renderer::kDoubles, 0, count, xyz.data());
    s.EnableVertexArray(0);
    s.DrawVertexArray(primitive, 0, count);
    s.DisableVertexArray(0);
}

}  // namespace

// Looks at the levels from 1 up; level 0 does not count. A level that has a record and whose flag
// is 1 stands for the whole body, so it answers true for any kind and number.
bool brp_PDO::HighlightedAbove0(brp_HitRecord::brp_CType kind, int n) const {
    for (int level = 1; level < kLevels; ++level) {
        const HighlightRecord* r = m_Highlights[level].get();
        if (!r) continue;
        if (m_LevelFlags[level] == 1) return true;
        if ((kind == brp_HitRecord::EDGE && r->edges.Test(n)) || (kind == brp_HitRecord::FACE && r->faces.Test(n)) ||
            (kind == brp_HitRecord::CELL && r->cells.Test(n)))
            return true;
    }
    return false;
}

// Sets up one pick and puts the selector's transform back. The early returns all come before the
// transform, pick mode and hit side are changed, so they have nothing to restore.
void brp_PDO::PickHits(gdr_ASelector& selector, gdy_CompositeHitSet& hits, bool suppress, int pickMode) {
    const gml_GeometricModel* model = Model();
    if (!m_Body || !model) return;
    const sesC_PickGC& pick = PickContext();
    if (pick.GetPickCode() != 6) gdr_Renderer::DeleteUnknownDL(m_DLs[kHighlightDL]);
    const bool takeAll = pick.GetTakeAll();
    if (!takeAll && !m_Body->BBox().IsEmpty()) {
        // A body whose bounding sphere does not reach the pick box is skipped.
        gsl_Point c;
        double radius = 0.0;
        m_Body->BBox().GetExtent(c, radius);
        const g3d_Point w = selector.ProjectToWindow(g3d_Point(float(c.X()), float(c.Y()), float(c.Z())));
        const double reach = radius / selector.GetCamera().PixelSize() + std::max(selector.ApertureWidth(), selector.ApertureHeight());
        if (std::hypot(w.X() - selector.Cursor().X(), w.Y() - selector.Cursor().Y()) > reach) return;
    }
    m_PickMode = pickMode;
    m_HitSide = gdy_SURF_NONE;
    // A copy, because the selector's transform is replaced on the next line and the caller's must
    // come back at the end.
    const g3d_XForm saved = selector.Transform();
    selector.SetTransform(&m_Body->DisplayTransform());
    // The shown sets are worked out once here and serve all the probes of this pick.
    Probe probe{selector, hits, pick, brp_PDOShown(*this), takeAll, nullptr, g3d_XForm(), 1.0, 0.0, 0.0};
    // Must follow SetTransform: it copies the selector's current transform, and MayHit places the
    // spheres with that copy.
    probe.Prepare();
    ProbeByFilters(probe, suppress);
    // ProbeByFilters can return with a side still set, so it is reset here as well.
    m_HitSide = gdy_SURF_NONE;
    selector.SetTransform(&saved);
}

// Runs the probes the filters ask for, in an order that matters: vertices come before edges, faces
// and cells, because under suppress a hit already filed cancels those later ones. The caller has
// checked that body and model exist.
void brp_PDO::ProbeByFilters(Probe& probe, bool suppress) {
    const gml_GeometricModel& model = *Model();
    const sesC_PickGC& pick = probe.pick;
    const sesC_PickGC::Filters& f = pick.GetFilters();
    const bdo_Space space = model.GetTheory().GetSpace();
    const bool rigid = model.GetTheory().GetAnalysis() == bdo_ANALYSIS_ANALYTIC_RIGID;
    // The viewer's selector has no area pick: every pick is a point pick here.
    const bool areaPick = false;
    // Does not return: the probes below may still add hits of their own.
    if (f.combined) {
        ProbeCells(probe);
        ProbeFaces(probe, 2);
        ProbeEdges(probe, 3, true);
    }
    if (pick.GetPickBody()) {
        // A root-assembly body is never picked whole.
        if (model.GetTheory().GetType() != bdo_TYPE_ROOT_ASSEMBLY) ProbeBody(probe);
        return;
    }
    if (f.planar1) {
        if (space == bdo_SPACE_THREE_D) {
            m_HitSide = gdy_SURF_SIDE1;
            // Planar faces give way to class 2 edges here, and the rest of the filters are not
            // looked at; the side set above is cleared by PickHits.
            if (f.planar3 && !rigid) {
                ProbeEdges(probe, 2, true);
                return;
            }
            ProbeFaces(probe, 0);
            // The side is stored in the context when a probe begins, so it has to be set before
            // each call that should carry it.
            m_HitSide = 108;
            ProbeEdges(probe, 3, false);
            if (f.planar2 && !areaPick && !rigid) {
                m_HitSide = gdy_SURF_SIDE1;
                ProbeEdges(probe, 2, true);
            }
        } else if ((space == bdo_SPACE_TWO_D_PLANAR || space == bdo_SPACE_AXISYMMETRIC) && !f.planar3) {
            m_HitSide = gdy_SURF_SIDE1;
            ProbeEdges(probe, 0, true);
        }
        // Cleared so that the ordinary probes below do not file their hits under a planar side.
        m_HitSide = gdy_SURF_NONE;
    }
    if (pick.GetPickVertices() || f.attachmentPoints || f.attachmentLines || f.furtherPoint1) ProbeVertices(probe);
    // Taken once, before the edge probe, so an edge hit does not stop faces and cells; only hits
    // filed earlier do, including any already in the set the caller passed. With suppress and one
    // vertex hit filed, all three are skipped unless take-all is on.
    const bool lateProbe = probe.takeAll || areaPick || !suppress || probe.hits.NumHits() == 0;
    // A stringer pick leaves this out because it has its own edge probe at the end.
    if (pick.GetPickGeomEdges() && !f.stringers && lateProbe) ProbeEdges(probe, 0, true);
    if (f.nonMeshableEdges || f.attachmentLines) ProbeEdges(probe, 3, true);
    if ((pick.AllowFaces() || pick.GetPickCells()) && lateProbe) {
        if (pick.AllowFaces()) ProbeFaces(probe, 0);
        if (pick.GetPickCells()) ProbeCells(probe);
    }
    // In an axisymmetric model skins are picked on edges, elsewhere on faces.
    if (f.skins) {
        if (space == bdo_SPACE_THREE_D || space == bdo_SPACE_TWO_D_PLANAR) ProbeFaces(probe, 0);
        else if (space == bdo_SPACE_AXISYMMETRIC) ProbeEdges(probe, 0, true);
    }
    if (f.stringers && (space == bdo_SPACE_THREE_D || space == bdo_SPACE_TWO_D_PLANAR)) ProbeEdges(probe, 0, true);
}

void brp_PDO::ProbeVertices(Probe& probe) {
    const gml_GeometricModel& model = *Model();
    const sesC_PickGC::Filters& f = probe.pick.GetFilters();
    if (f.virtualOnly && !model.HasVirtualComps()) return;
    const unsigned page = static_cast<unsigned>(GetPage());
    omi_BlkBitVect candidates;
    // With a display group the candidates come from the shown edges and faces, not from the
    // group's own vertex list.
    if (probe.shown.hasGroup)
        m_Body->GetVertices(candidates, &probe.shown.edges, &probe.shown.faces);
    else
        candidates = probe.shown.vertices;
    probe.Begin(gdy_COMPHIT_VERTICES, m_HitSide, page);
    for (omi_BlkBitVectTrav t(candidates); t; ++t) {
        if (probe.pick.IsExcluded(sesC_PickGC::kExcludedVertices, page, *t)) continue;
        // The marks decide which filter a vertex needs. An attachment point passes with
        // attachmentPoints on even when vertex picking is off, while an unmarked vertex needs
        // vertex picking itself.
        const int marks = VertexMarks(*t);
        if ((marks & kAttachmentLine) && !f.attachmentLines) continue;
        if ((marks & kAttachmentPt) && !f.attachmentPoints) continue;
        if ((marks & kNonMeshable) && !f.nonMeshableVertices) continue;
        if (!(marks & (kAttachmentPt | kAttachmentLine)) && !probe.pick.GetPickVertices()) continue;
        float xyz[3];
        if (!VertexPointView(*t, xyz)) continue;
        // A radius of zero leaves only the aperture's reach in the distance test.
        const double sphere[4] = {xyz[0], xyz[1], xyz[2], 0.0};
        if (!probe.MayHit(sphere)) continue;
        const g3d_Point p(xyz[0], xyz[1], xyz[2]);
        probe.selector.DrawPoints(gdr_Primitives::kPoints, 1, &p);
        probe.Test(*t);
    }
    probe.End();
    // Begins a second composite hit, so it must come after End has filed the one above.
    if (DisplayOptions().GetShowVirtualVertices()) ProbeVirtualVertices(probe);
}

void brp_PDO::ProbeVirtualVertices(Probe& probe) {
    // Worked out once, ahead of the loop, because VirtualVertexShown walks these edges again for
    // each vertex.
    const omi_BlkBitVect shownEdges = ShownVirtualEdges(probe.shown);
    probe.Begin(gdy_COMPHIT_VERTICES, m_HitSide, static_cast<unsigned>(GetPage()), true);
    omi_BlkBitVect vertices;
    m_Body->GetVirtualVertices(vertices);
    for (omi_BlkBitVectTrav t(vertices); t; ++t) {
        float xyz[3];
        if (!m_Body->GetVirtualVertexPoint(*t, xyz) || !VirtualVertexShown(probe.shown, shownEdges, xyz)) continue;
        const g3d_Point p(xyz[0], xyz[1], xyz[2]);
        probe.selector.DrawPoints(gdr_Primitives::kPoints, 1, &p);
        probe.Test(*t);
    }
    probe.End();
}

// Both flags on let any edge through without looking at its topology; with both off none passes.
bool brp_PDO::PassesInsideTest(const Probe& probe, const gml_CoedgeGI& coedge) const {
    bool exterior = true, interior = true;
    probe.pick.GetPickThruFlags(exterior, interior);
    if (exterior && interior) return true;
    const bool threeD = Model()->GetTheory().GetSpace() == bdo_SPACE_THREE_D;
    // Outside 3D an edge with a single coedge counts as exterior. One that is not single counts as
    // interior and is rejected when only exterior picking is on.
    const bool isInside = threeD ? gml_IsCoedgeInside(&coedge) : !coedge.SingleCoedge();
    return isInside ? interior : exterior;
}

void brp_PDO::ProbeEdges(Probe& probe, int edgeClass, bool inside) {
    const gml_GeometricModel& model = *Model();
    const sesC_PickGC& pick = probe.pick;
    const sesC_PickGC::Filters& f = pick.GetFilters();
    // The edge class has no effect on this path; only virtual edges are tried, and none when the
    // model has no virtual components.
    if (f.virtualOnly) {
        if (model.HasVirtualComps()) ProbeVirtualEdges(probe, inside);
        return;
    }
    const unsigned page = static_cast<unsigned>(GetPage());
    omi_BlkBitVect candidates;
    m_Body->GetEdges(candidates, edgeClass);
    candidates &= probe.shown.edges;
    const bool reinforced = f.skins || f.stringers;
    // Stringers win when both filters are on, so the named hits then carry code 22.
    Reinforcements named(probe, f.stringers ? 22 : 21, m_HitSide, page, m_Data);
    probe.Begin(gdy_COMPHIT_EDGES, m_HitSide, page);
    for (omi_BlkBitVectTrav t(candidates); t; ++t) {
        if (m_PickMode == 1 && !HighlightedAbove0(brp_HitRecord::EDGE, *t)) continue;
        if (pick.IsExcluded(sesC_PickGC::kExcludedEdges, page, *t)) continue;
        const gml_CoedgeGI* coedge = model.GetCoedge(model.EdgeToCoedge(static_cast<unsigned>(*t)));
        const int marks = EdgeMarks(*t);
        if (!coedge || (marks & kAttachmentPt)) continue;
        if (f.straightEdges && m_Body->EdgeType(*t) != brp_Body::kStraightEdge) continue;
        const bool wire = coedge->IsWire();
        // With both filters on no edge passes, as each one is either wire or not.
        if ((f.wireEdges && !wire) || (f.nonWireEdges && wire)) continue;
        if (inside && !PassesInsideTest(probe, *coedge)) continue;
        // A wire edge needs the filter that matches its mark. The non-meshable mark is looked at
        // first, so an edge that also has the attachment line mark goes by nonMeshableEdges. Skin
        // and stringer picks skip this check.
        if (!reinforced && wire) {
            bool allowed = false;
            if (marks & kNonMeshable) allowed = f.nonMeshableEdges;
            else if (marks & kAttachmentLine) allowed = f.attachmentLines;
            else allowed = pick.GetPickGeomEdges() || f.combined || f.planar1;
            if (!allowed) continue;
        }
        // The sphere test stands before the polyline is fetched, so a far edge costs neither the
        // fetch nor the drawing.
        if (!probe.MayHit(EdgeSphere(*t))) continue;
        const std::vector<double>& points = EdgePolylineView(*t);
        if (points.size() < 6) continue;
        DrawInto(probe.selector, gdr_Primitives::kLineStrip, points);
        // On a reinforcement pick the entries go only to the named hits; the probe's own hit stays
        // empty and End drops it.
        if (reinforced) named.Test(*t, coedge);
        else probe.Test(*t);
    }
    probe.End();
    named.File();
}

// Polylines are built afresh for each call and there is no sphere test, so distance from the
// cursor does not spare an edge the drawing.
void brp_PDO::ProbeVirtualEdges(Probe& probe, bool inside) {
    const omi_BlkBitVect edges = ShownVirtualEdges(probe.shown);
    probe.Begin(gdy_COMPHIT_EDGES, m_HitSide, static_cast<unsigned>(GetPage()), true);
    for (omi_BlkBitVectTrav t(edges); t; ++t) {
        if (m_PickMode == 1 && !HighlightedAbove0(brp_HitRecord::EDGE, *t)) continue;
        const gml_CoedgeGI* coedge = m_Body->SoftCoedgeOf(*t);
        if (!coedge || (inside && !PassesInsideTest(probe, *coedge))) continue;
        const std::vector<double> points = brp_PDOGeometry::EdgePoints(coedge, coedge->GetFacePtr());
        if (points.size() < 6) continue;
        DrawInto(probe.selector, gdr_Primitives::kLineStrip, points);
        probe.Test(*t);
    }
    probe.End();
}

void brp_PDO::ProbeFaces(Probe& probe, int faceClass) {
    const gml_GeometricModel& model = *Model();
    const sesC_PickGC& pick = probe.pick;
    const sesC_PickGC::Filters& f = pick.GetFilters();
    const unsigned page = static_cast<unsigned>(GetPage());
    omi_BlkBitVect candidates, shells;
    m_Body->GetFaces(candidates, faceClass);
    candidates &= probe.shown.faces;
    // Fetched only when the shell filter will be applied in the loop; a skin pick ignores that
    // filter.
    if (f.shellFaces && !f.skins) m_Body->GetFaces(shells, 2);
    bool exterior = true, interior = true;
    pick.GetPickThruFlags(exterior, interior);
    // A rigid part's planar pick takes the part's whole surface at once.
    const bool wholeSurface = f.planar1 && model.GetTheory().GetAnalysis() == bdo_ANALYSIS_ANALYTIC_RIGID &&
                              model.NumberOfFaces() > 1 && !f.skins;
    Reinforcements named(probe, 21, m_HitSide, page, m_Data);
    probe.Begin(gdy_COMPHIT_FACES, m_HitSide, page);
    // A bit vector in place of the depth-sorted hit keeps End from cutting the result to its
    // nearest entry, so the part's faces stay together. The context is carried over.
    if (wholeSurface) probe.hit = std::make_unique<gdy_BitVecCompHit>(probe.hit->Context());
    // The pass is off while the faces are drawn and put back after the loop; a return added in
    // between would leave it off.
    const bool silhouettes = m_SilhouettePass;
    m_SilhouettePass = false;
    for (omi_BlkBitVectTrav t(candidates); t; ++t) {
        // The cell search comes last because it walks the highlighted cells; it runs only when the
        // face itself is not highlighted.
        if (m_PickMode == 1 && !HighlightedAbove0(brp_HitRecord::FACE, *t) &&
            !(f.facesOfHighlightedCells && FaceOfHighlightedCell(*t)))
            continue;
        const gml_FaceGI* face = model.GetFace(*t);
        if (!face) continue;
        if (f.planarFaces && m_Body->FaceType(*t) != brp_Body::kPlaneFace) continue;
        if (f.conicalFaces && m_Body->FaceType(*t) != brp_Body::kConeFace) continue;
        if (f.shellFaces && !f.skins && !shells.Test(*t)) continue;
        // Reached only when one of the flags is off: a face inside the solid needs interior, any
        // other needs exterior.
        if ((!exterior || !interior) && (face->IsSolidInside() ? !interior : !exterior)) continue;
        if (pick.IsExcluded(sesC_PickGC::kExcludedFaces, page, *t)) continue;
        if (!probe.MayHit(FaceSphere(*t))) continue;
        const std::vector<double>& triangles = FaceTrianglesView(*t);
        if (triangles.empty()) continue;
        DrawInto(probe.selector, gdr_Primitives::kTriangles, triangles);
        if (f.skins) {
            named.Test(*t, face);
        } else if (wholeSurface) {
            const bool hitNow = probe.takeAll || probe.selector.HitTest() != 0;
            probe.selector.ClearRecording();
            // The first face hit adds the numbers 1 to NumberOfFaces, excluded or hidden ones
            // among them; later hits find the entry list filled and add nothing.
            if (hitNow && probe.hit->IsEmpty())
                for (int n = 1; n <= model.NumberOfFaces(); ++n) probe.hit->AddHit(n);
        } else {
            probe.Test(*t);
        }
    }
    m_SilhouettePass = silhouettes;
    probe.End();
    named.File();
}

// Asks the model for the faces of each cell highlighted at level 1 or above and stops at the first
// match.
bool brp_PDO::FaceOfHighlightedCell(int face) const {
    const gml_GeometricModel& model = *Model();
    for (int level = 1; level < kLevels; ++level) {
        const HighlightRecord* r = m_Highlights[level].get();
        if (!r) continue;
        for (omi_BlkBitVectTrav c(r->cells); c; ++c) {
            omu_Varray<int> faces;
            model.CellFaces(static_cast<unsigned>(*c), faces);
            for (int f : faces)
                if (f == face) return true;
        }
    }
    return false;
}

void brp_PDO::ProbeCells(Probe& probe) {
    const gml_GeometricModel& model = *Model();
    const unsigned page = static_cast<unsigned>(GetPage());
    probe.Begin(gdy_COMPHIT_CELLS, m_HitSide, page);
    for (omi_BlkBitVectTrav t(probe.shown.cells); t; ++t) {
        if (m_PickMode == 1 && !HighlightedAbove0(brp_HitRecord::CELL, *t)) continue;
        if (probe.pick.IsExcluded(sesC_PickGC::kExcludedCells, page, *t)) continue;
        omu_Varray<int> faces;
        model.CellFaces(static_cast<unsigned>(*t), faces);
        // A cell is drawn as all its faces and tested once after them, so it gets a single entry
        // however many of them lie under the cursor. Faces hidden by the display group are drawn
        // too.
        for (int f : faces) DrawInto(probe.selector, gdr_Primitives::kTriangles, FaceTrianglesView(f));
        probe.Test(*t);
    }
    probe.End();
}

// Draws the shown faces and edges together and asks once, so a hit on any of them is a hit on the
// body. Excluded ones are left out and cannot cause it.
void brp_PDO::ProbeBody(Probe& probe) {
    const unsigned page = static_cast<unsigned>(GetPage());
    probe.Begin(8, m_HitSide, page);
    for (omi_BlkBitVectTrav t(probe.shown.faces); t; ++t)
        if (!probe.pick.IsExcluded(sesC_PickGC::kExcludedFaces, page, *t))
            DrawInto(probe.selector, gdr_Primitives::kTriangles, FaceTrianglesView(*t));
    for (omi_BlkBitVectTrav t(probe.shown.edges); t; ++t)
        if (!probe.pick.IsExcluded(sesC_PickGC::kExcludedEdges, page, *t))
            DrawInto(probe.selector, gdr_Primitives::kLineStrip, EdgePolylineView(*t));
    // The entry's number is 0 because the hit stands for the body, not for one of its components.
    probe.Test(0);
    probe.End();
}
