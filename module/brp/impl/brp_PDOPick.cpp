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
#include "app/ses/sesC_PickGC.h"
#include "brp/impl/brp_Body.h"
#include "brp/impl/brp_PDO.h"
#include "brp/impl/brp_PDOGeometry.h"
#include "gml/impl/gml_CoedgeGI.h"
#include "gml/impl/gml_FaceGI.h"
#include "gml/impl/gml_Functions.h"
#include "gml/impl/gml_GeometricModel.h"
#include "gml/impl/gml_VertexGI.h"

struct brp_PDO::Probe {
    gdr_ASelector& selector;
    gdy_CompositeHitSet& hits;
    const sesC_PickGC& pick;
    brp_PDOShown shown;
    bool takeAll;
    std::unique_ptr<gdy_CompositeHit> hit;
    // Where the pick box reaches, to pass over far candidates undrawn: the selector's transform,
    // the most it stretches a length, the pixel size and the box's half diagonal (pixels). No
    // candidate is passed over with take-all or without a camera scale.
    g3d_XForm xform;
    double stretch = 1.0, pixel = 0.0, reach = 0.0;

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
        if (!sphere) return false;
        if (!(pixel > 0.0) || !std::isfinite(stretch)) return true;
        const g3d_Point w = selector.ProjectToWindow(
            xform.Apply(g3d_Point(float(sphere[0]), float(sphere[1]), float(sphere[2]))));
        const double away = std::hypot(double(w.X()) - selector.Cursor().X(), double(w.Y()) - selector.Cursor().Y());
        return away <= sphere[3] * stretch / pixel + reach;
    }

    // Starts the composite hit of a code.
    void Begin(int code, int side, unsigned page) {
        gdy_CompositeHitCTX context;
        context.hitRecKind = gdy_HITREC_GEOMETRY;
        context.compHitCode = code;
        context.side = side;
        context.instanceId = page;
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
        if (takeAll) {
            hit->AddHit(n);
            selector.ClearRecording();
            return;
        }
        const bool hitNow = selector.HitTest() != 0;
        g3d_Point p;
        gsl_Point point;
        if (hitNow && selector.GetHitPoint(p)) point = gsl_Point(p.X(), p.Y(), p.Z());
        const double depth = selector.GetHitDepth();
        selector.ClearRecording();
        if (hitNow) static_cast<gdy_ZsortCompHit*>(hit.get())->AddHit(n, depth, point);
    }
    // Files the hit: nothing when empty; a depth-sorted one sorted and cut to its nearest entry
    // unless every hit is kept.
    void End() {
        if (!hit || hit->IsEmpty()) {
            hit.reset();
            return;
        }
        if (auto* zsort = dynamic_cast<gdy_ZsortCompHit*>(hit.get())) {
            zsort->Sort();
            if (!pick.GetKeepEveryHit()) {
                gdy_ZsortCompHit::Entry nearest;
                zsort->Nearest(nearest);
                auto* one = new gdy_ZsortCompHit(zsort->Context());
                one->AddHit(nearest.index, nearest.depth, nearest.point);
                hits.AppendCompositeHit(one);
                hit.reset();
                return;
            }
        }
        hits.AppendCompositeHit(hit.release());
    }
};

namespace {

void DrawInto(gdr_ASelector& s, int primitive, const std::vector<double>& xyz) {
    const int count = static_cast<int>(xyz.size() / 3);
    if (count == 0) return;
    s.SetVertexArray(3, gdr_Renderer::kDoubles, 0, count, xyz.data());
    s.EnableVertexArray(0);
    s.DrawVertexArray(primitive, 0, count);
    s.DisableVertexArray(0);
}

}  // namespace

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
    const g3d_XForm saved = selector.Transform();
    selector.SetTransform(&m_Body->DisplayTransform());
    Probe probe{selector, hits, pick, brp_PDOShown(*this), takeAll, nullptr, g3d_XForm(), 1.0, 0.0, 0.0};
    probe.Prepare();
    if (pick.GetPickBody()) {
        // A root-assembly body is never picked whole.
        if (model->GetTheory().GetType() != bdo_TYPE_ROOT_ASSEMBLY) ProbeBody(probe);
    } else {
        if (pick.GetPickVertices()) ProbeVertices(probe);
        if (pick.GetPickGeomEdges() && (takeAll || !suppress || hits.NumHits() == 0)) ProbeEdges(probe, 0, true);
        if ((pick.AllowFaces() || pick.GetPickCells()) && (takeAll || !suppress || hits.NumHits() == 0)) {
            if (pick.AllowFaces()) ProbeFaces(probe, 0);
            if (pick.GetPickCells()) ProbeCells(probe);
        }
    }
    selector.SetTransform(&saved);
}

void brp_PDO::ProbeVertices(Probe& probe) {
    omi_BlkBitVect candidates;
    if (probe.shown.hasGroup)
        m_Body->GetVertices(candidates, &probe.shown.edges, &probe.shown.faces);
    else
        candidates = probe.shown.vertices;
    probe.Begin(gdy_COMPHIT_VERTICES, m_HitSide, static_cast<unsigned>(GetPage()));
    for (omi_BlkBitVectTrav t(candidates); t; ++t) {
        // Attachment points are picked through their own setting, which this viewer leaves off.
        if (VertexMarks(*t) & kAttachmentPt) continue;
        float xyz[3];
        if (!VertexPointView(*t, xyz)) continue;
        const double sphere[4] = {xyz[0], xyz[1], xyz[2], 0.0};
        if (!probe.MayHit(sphere)) continue;
        const g3d_Point p(xyz[0], xyz[1], xyz[2]);
        probe.selector.DrawPoints(gdr_Primitives::kPoints, 1, &p);
        probe.Test(*t);
    }
    probe.End();
}

void brp_PDO::ProbeEdges(Probe& probe, int edgeClass, bool inside) {
    const gml_GeometricModel& model = *Model();
    omi_BlkBitVect candidates;
    m_Body->GetEdges(candidates, edgeClass);
    candidates &= probe.shown.edges;
    bool exterior = true, interior = true;
    probe.pick.GetPickThruFlags(exterior, interior);
    const bool threeD = model.GetTheory().GetSpace() == bdo_SPACE_THREE_D;
    probe.Begin(gdy_COMPHIT_EDGES, m_HitSide, static_cast<unsigned>(GetPage()));
    for (omi_BlkBitVectTrav t(candidates); t; ++t) {
        if (m_PickMode == 1 && !HighlightedAbove0(brp_HitRecord::EDGE, *t)) continue;
        const gml_CoedgeGI* coedge = model.GetCoedge(model.EdgeToCoedge(static_cast<unsigned>(*t)));
        if (!coedge || (EdgeMarks(*t) & kAttachmentPt)) continue;
        if (inside && (!exterior || !interior)) {
            const bool isInside = threeD ? gml_IsCoedgeInside(coedge) : !coedge->SingleCoedge();
            if (isInside ? !interior : !exterior) continue;
        }
        if (!probe.MayHit(EdgeSphere(*t))) continue;
        const std::vector<double>& points = EdgePolylineView(*t);
        if (points.size() < 6) continue;
        DrawInto(probe.selector, gdr_Primitives::kLineStrip, points);
        probe.Test(*t);
    }
    probe.End();
}

void brp_PDO::ProbeFaces(Probe& probe, int faceClass) {
    const gml_GeometricModel& model = *Model();
    omi_BlkBitVect candidates;
    m_Body->GetFaces(candidates, faceClass);
    candidates &= probe.shown.faces;
    bool exterior = true, interior = true;
    probe.pick.GetPickThruFlags(exterior, interior);
    probe.Begin(gdy_COMPHIT_FACES, m_HitSide, static_cast<unsigned>(GetPage()));
    for (omi_BlkBitVectTrav t(candidates); t; ++t) {
        if (m_PickMode == 1 && !HighlightedAbove0(brp_HitRecord::FACE, *t)) continue;
        const gml_FaceGI* face = model.GetFace(*t);
        if (!face) continue;
        if (!exterior || !interior) {
            if (face->IsSolidInside() ? !interior : !exterior) continue;
        }
        if (!probe.MayHit(FaceSphere(*t))) continue;
        const std::vector<double>& triangles = FaceTrianglesView(*t);
        if (triangles.empty()) continue;
        DrawInto(probe.selector, gdr_Primitives::kTriangles, triangles);
        probe.Test(*t);
    }
    probe.End();
}

void brp_PDO::ProbeCells(Probe& probe) {
    const gml_GeometricModel& model = *Model();
    probe.Begin(gdy_COMPHIT_CELLS, m_HitSide, static_cast<unsigned>(GetPage()));
    for (omi_BlkBitVectTrav t(probe.shown.cells); t; ++t) {
        if (m_PickMode == 1 && !HighlightedAbove0(brp_HitRecord::CELL, *t)) continue;
        omu_Varray<int> faces;
        model.CellFaces(static_cast<unsigned>(*t), faces);
        for (int f : faces) DrawInto(probe.selector, gdr_Primitives::kTriangles, FaceTrianglesView(f));
        probe.Test(*t);
    }
    probe.End();
}

void brp_PDO::ProbeBody(Probe& probe) {
    probe.Begin(8, m_HitSide, static_cast<unsigned>(GetPage()));
    for (omi_BlkBitVectTrav t(probe.shown.faces); t; ++t)
        DrawInto(probe.selector, gdr_Primitives::kTriangles, FaceTrianglesView(*t));
    for (omi_BlkBitVectTrav t(probe.shown.edges); t; ++t)
        DrawInto(probe.selector, gdr_Primitives::kLineStrip, EdgePolylineView(*t));
    probe.Test(0);
    probe.End();
}
