// The point generator's driver: the check of whether the face can be triangulated in its parameter
// plane and the steps it runs, the accessors, the super points and the points added to segments
// later. Its boundary points are in dtr_PointGeneratorBoundary.cpp, the virtual plane in
// dtr_PointGeneratorVirtualPlane.cpp, the update after a split in dtr_PointGeneratorSplit.cpp.
#include "dtr/impl/dtr_PointGenerator.h"

#include <algorithm>
#include <cmath>

#include "app/gsl/gsl_BBox.h"
#include "app/gsl/gsl_Point.h"
#include "app/pnt/pnt_DebugPrint.h"
#include "app/typ/typ_DebugFlags.h"
#include "dtr/impl/dtr_DelPoint.h"
#include "dtr/impl/dtr_PointGeneratorShared.h"
#include "dtr/impl/dtr_SegLink.h"
#include "gml/impl/gml_CoedgeGI.h"
#include "gml/impl/gml_FaceGI.h"

using namespace dtr_pgen;

dtr_PointGenerator::dtr_PointGenerator(const gml_FaceGI* face, int capacity)
    : m_Face(face), m_Model(face ? face->Model() : nullptr), m_BaseSegments(face && face->Type() == kPlane ? 5 : 15) {
    const int cap = std::max(capacity, 4);
    m_Points.reserve(static_cast<std::size_t>(cap));
    m_Segments.reserve(static_cast<std::size_t>(cap / 2));
    m_VxRels.reserve(static_cast<std::size_t>(cap / 2));
    m_VxIndex.reserve(static_cast<std::size_t>(cap / 2));
    m_DoneCoedges.reserve(static_cast<std::size_t>(cap / 2));
}

dtr_PointGenerator::~dtr_PointGenerator() {
    for (dtr_SegLink* s : m_Segments) delete s;
    for (auto it = m_Points.rbegin(); it != m_Points.rend(); ++it) delete *it;
}

void dtr_PointGenerator::EnsureChecked() {
    if (!m_CheckDone) RunCheck();
}

bool dtr_PointGenerator::Triangable() {
    EnsureChecked();
    return m_Triangable;
}
bool dtr_PointGenerator::NeedsSeamSplitting() {
    EnsureChecked();
    return m_NeedsSeamSplitting;
}
bool dtr_PointGenerator::HasSingularity() {
    EnsureChecked();
    return m_HasSingularity;
}
bool dtr_PointGenerator::TooDistorted() {
    EnsureChecked();
    return m_TooDistorted;
}

int dtr_PointGenerator::NumOfDPoints() {
    EnsureChecked();
    return static_cast<int>(m_Points.size());
}

dtr_DelPoint* dtr_PointGenerator::GetDPoint(int i) {
    EnsureChecked();
    if (i < 0 || i >= static_cast<int>(m_Points.size())) Fail("dtr_PointGenerator: Index out of range", __LINE__);
    return m_Points[static_cast<std::size_t>(i)];
}

const std::vector<dtr_DelPoint*>& dtr_PointGenerator::DPoints() {
    EnsureChecked();
    return m_Points;
}

int dtr_PointGenerator::NumEdgeSegments() {
    EnsureChecked();
    return static_cast<int>(m_Segments.size());
}

dtr_SegLink* dtr_PointGenerator::EdgeSegment(int i) {
    EnsureChecked();
    return m_Segments[static_cast<std::size_t>(i)];
}

int dtr_PointGenerator::EdgeSegmentIndex(const gml_CoedgeGI* coedge) {
    EnsureChecked();
    if (!coedge) return -1;
    for (std::size_t i = 0; i < m_Segments.size(); ++i) {
        const gml_CoedgeGI* c = m_Segments[i]->GetCoedge();
        if (c == coedge || (c && coedge->SameEdge(c))) return static_cast<int>(i);
    }
    return -1;
}

dtr_SegLink* dtr_PointGenerator::EdgeSegment(const gml_CoedgeGI* coedge) {
    const int i = EdgeSegmentIndex(coedge);
    return i < 0 ? nullptr : m_Segments[static_cast<std::size_t>(i)];
}

dtr_SegLink** dtr_PointGenerator::EdgeSegments(int& count) {
    EnsureChecked();
    count = static_cast<int>(m_Segments.size());
    auto** out = new dtr_SegLink*[m_Segments.size() + 1];
    std::copy(m_Segments.begin(), m_Segments.end(), out);
    return out;
}

const dtr_PointVxRel* dtr_PointGenerator::GetPtVxRels(int& count) {
    EnsureChecked();
    count = static_cast<int>(m_VxRels.size());
    return m_VxRels.data();
}

double dtr_PointGenerator::ShortestEdgeRatio() {
    EnsureChecked();
    return m_ShortestEdgeRatio;
}

int dtr_PointGenerator::VertexPoint(const gml_VertexGI* vertex) const {
    const auto it = m_VxIndex.find(vertex);
    return it == m_VxIndex.end() ? -1 : m_VxRels[static_cast<std::size_t>(it->second)].point;
}

void dtr_PointGenerator::AddVertexRelation(const gml_VertexGI* vertex, int point) {
    // The first relation of a vertex is the one found, as in a scan of the list.
    m_VxIndex.emplace(vertex, static_cast<int>(m_VxRels.size()));
    m_VxRels.push_back({vertex, point});
}

void dtr_PointGenerator::AddSegment(dtr_SegLink* segment) {
    if (const gml_CoedgeGI* c = segment->GetCoedge()) segment->SetAncestor(c->PtrOriginalGC());
    m_Segments.push_back(segment);
}

// ---------------------------------------------------------------- the check

bool dtr_PointGenerator::RunCheck() {
    m_CheckDone = true;
    m_Triangable = true;
    m_NeedsSeamSplitting = m_HasSingularity = m_TooDistorted = false;
    if (!m_Face) {
        m_Triangable = false;
        return false;
    }
    if (m_Face->HasSingularity()) {
        m_Triangable = false;
        m_HasSingularity = true;
        return false;
    }
    if (m_Face->HasLoopType(4) || m_Face->HasLoopType(5)) {
        m_Triangable = false;
        m_NeedsSeamSplitting = true;
        return false;
    }
    m_HasUSeam = m_Face->HasUSeam();
    m_HasVSeam = m_Face->HasVSeam();
    m_ClosedInU = m_Face->ClosedInU();
    m_ClosedInV = m_Face->ClosedInV();
    m_Face->SurfParamRange(m_Umin, m_Umax, m_Vmin, m_Vmax);

    GenerateBoundaryPoints();
    if (m_Face->Type() == kPlane) {
        double diag = m_Face->GetBBox().Size();
        // A face whose box was never computed: the box of its boundary points stands for it.
        if (!(diag > 0.0)) {
            gsl_BBox box;
            for (std::size_t i = 3; i < m_Points.size(); ++i) box.Add(m_Points[i]->GetPosition3D());
            diag = box.Size();
        }
        m_ShortestEdgeRatio = diag > 0.0 ? m_ShortestCoedge / diag : 1.0;
        m_Triangable = true;
        return true;
    }

    if (m_HasUSeam && m_HasVSeam) {
        DoubleSeamCuts();
    } else if (m_HasUSeam || m_HasVSeam) {
        SingleSeamCuts(m_HasUSeam);
        if (!SeamGapOk()) {
            m_Triangable = false;
            m_NeedsSeamSplitting = true;
            return false;
        }
    } else if (m_ClosedInU || m_ClosedInV) {
        if (ClosedFaceTest()) {
            m_Triangable = false;
            m_NeedsSeamSplitting = true;
            return false;
        }
        CheckClosedDirections();
        if (m_ClosedInU || m_ClosedInV) ClosedCut();
    }
    if (m_HasUSeam || m_HasVSeam || m_ClosedInU || m_ClosedInV) ShiftAcrossSeams();

    CentreVirtualSpace();
    ApplyStretch();

    if (!DistortionOk()) {
        m_Triangable = false;
        m_TooDistorted = true;
    }
    if (m_Triangable) {
        const double diag = std::sqrt((m_MaxX - m_MinX) * (m_MaxX - m_MinX) + (m_MaxY - m_MinY) * (m_MaxY - m_MinY));
        m_ShortestEdgeRatio = diag > 0.0 ? m_ShortestCoedge / diag : 1.0;
    }
    if (typ_DebugFlags::GetDebugFlags(806) >= 3) {
        for (const dtr_DelPoint* p : m_Points) p->Print(m_Face);
        pnt_debugPrint << "**************************************\n"
                       << "******* DEBUG OF SEGMENT LIST ********\n"
                       << "**************************************\n";
        for (const dtr_SegLink* s : m_Segments) s->Print();
    }
    return m_Triangable;
}

// ---------------------------------------------------------------- points for triangulation

void dtr_PointGenerator::GeneratePoints() {
    if (!Triangable()) Fail("dtr_PointGenerator*** FACE CANNOT BE TRIANGULATED", __LINE__);
    double minX = 0.0, minY = 0.0, maxX = 0.0, maxY = 0.0;
    dtr_pgen::BoxOf(m_Points, [](const dtr_DelPoint* p) { return std::pair(p->x(true), p->y(true)); }, minX, minY, maxX,
                    maxY);
    const double m = std::min(minX, minY), M = std::max(maxX, maxY);
    double d = (M - m) * std::sqrt(2.0);
    // A single point (or none) still gets a super triangle of some size.
    if (!(d > 0.0)) d = 1.0;
    const double c = 0.5 * (m + M);
    const double xs[3] = {c - 1.73 * d, c + 1.73 * d, c};
    const double ys[3] = {c - d, c - d, c + 2.0 * d};
    for (int i = 0; i < 3; ++i)
        *m_Points[static_cast<std::size_t>(i)] =
            dtr_DelPoint(xs[i], ys[i], 0.0, gsl_Point(0.0, 0.0, 0.0), i, dtr_DPSuperVertex, nullptr);
    if (typ_DebugFlags::GetDebugFlags(806) >= 3) {
        pnt_debugPrint << "*** ORIGIN OF VIRTUAL SPACE IS ***" << m_Ou << " " << m_Ov << "\n";
        pnt_debugPrint << "** MIN VIRTUAL SPACE VALS ARE *** " << m_MinX << " " << m_MinY << "\n";
        pnt_debugPrint << "** MAX VIRTUAL SPACE VALS ARE *** " << m_MaxX << " " << m_MaxY << "\n";
        for (const dtr_DelPoint* p : m_Points) p->Print(m_Face);
        for (const dtr_SegLink* s : m_Segments) s->Print();
        pnt_debugPrint << "DR/DU  gsl_Matrix is \n" << "DR/DV  gsl_Matrix is \n";
    }
}

void dtr_PointGenerator::AddPoint(dtr_DelPoint* point, dtr_SegLink* segment, bool applyVirtual) {
    const int index = static_cast<int>(m_Points.size());
    point->SetIndex(index);
    m_Points.push_back(point);
    if (segment) InsertIntoSegment(segment, index);
    if (applyVirtual && m_Face->Type() != kPlane) {
        // The kernel gives a point on the surface's seam either end of the period. Where the
        // chain walk found no jump across the seam (a wall cut in halves along its seam, touching
        // the seam from one side), every point moves by the period together and the boundary
        // points on the seam took its start (SeamFix): a point taken at the end would land a
        // period away from its neighbours on the same edge. Across a seam with a jump the cut
        // sends either end to the same place already.
        double u = point->x(false), v = point->y(false);
        if (!m_HasUSeam && m_ClosedInU && Near(u, m_Umax, kParamTol)) u = m_Umin;
        if (!m_HasVSeam && m_ClosedInV && Near(v, m_Vmax, kParamTol)) v = m_Vmin;
        point->SetParams(u, v);
        ShiftOne(point);
        point->SetOriginTranslate(m_Ou, m_Ov);
        double fu = 1.0, fv = 1.0;
        if (StretchFactors(point->x(false), point->y(false), fu, fv)) point->ScaleStretch(fu, fv);
    }
}

dtr_DelPoint* dtr_PointGenerator::AddPointOnSegment(double u, double v, double t, const gsl_Point& position,
                                                    dtr_DPType type, const void* owner, dtr_SegLink* segment,
                                                    bool applyVirtual) {
    auto* point = new dtr_DelPoint(u, v, t, position, static_cast<int>(m_Points.size()), type, owner);
    try {
        AddPoint(point, segment, applyVirtual);
    } catch (...) {
        // Not taken over: the point was appended before the segment refused it.
        if (!m_Points.empty() && m_Points.back() == point) m_Points.pop_back();
        delete point;
        throw;
    }
    return point;
}

void dtr_PointGenerator::AddPoint(dtr_DelPoint* point, dtr_SegLink* segment, const dtr_SegFrame& frame) {
    const int index = static_cast<int>(m_Points.size());
    point->SetIndex(index);
    m_Points.push_back(point);
    if (segment) InsertIntoSegment(segment, index, frame);
}

dtr_SegFrame dtr_PointGenerator::FrameOf(const dtr_SegLink* segment) const {
    dtr_SegFrame frame;
    const gml_CoedgeGI* coedge = segment ? segment->GetCoedge() : nullptr;
    if (!coedge) return frame;
    gsl_Point range, atStart;
    coedge->ParameterRange(range);
    frame.t0 = range.X();
    frame.t1 = range.Y();
    coedge->EvaluatePosition(atStart, frame.t0);
    frame.start[0] = atStart.X();
    frame.start[1] = atStart.Y();
    frame.start[2] = atStart.Z();
    return frame;
}

void dtr_PointGenerator::InsertIntoSegment(dtr_SegLink* segment, int position) {
    InsertIntoSegment(segment, position, FrameOf(segment));
}

void dtr_PointGenerator::InsertIntoSegment(dtr_SegLink* segment, int position, const dtr_SegFrame& frame) {
    const double t = m_Points[static_cast<std::size_t>(position)]->GetCoedgeParam();
    const double t0 = frame.t0, t1 = frame.t1;
    const bool increasing = t1 >= t0;
    const int n = segment->NoPtsOnEdge();
    auto param = [&](int slot) { return m_Points[static_cast<std::size_t>(segment->DelPt(slot))]->GetCoedgeParam(); };
    const gsl_Point atStart(frame.start[0], frame.start[1], frame.start[2]);
    // The piece between slots i and i + 1: its first end is the frame's start when the first point
    // stands there (a closed coedge's repeated vertex point), its last end the frame's end.
    // A vertex point keeps the parameter of the coedge that made it: at the coedge's own start
    // vertex (a tolerant one a hair off the curve's end among them) the piece starts at t0.
    const gml_CoedgeGI* coedge = segment->GetCoedge();
    auto lowerAt = [&](int i) {
        const dtr_DelPoint* first = m_Points[static_cast<std::size_t>(segment->DelPt(0))];
        if (i == 0 && (SamePosition(atStart, first->GetPosition3D()) ||
                       (coedge && first->BdyElementType() == dtr_DPOnVertex &&
                        first->BdyElementOwner() == static_cast<const void*>(coedge->StartVertex()))))
            return t0;
        return param(i);
    };
    auto upperAt = [&](int i) { return (i + 2 == n) ? t1 : param(i + 1); };
    auto before = [&](double a, double b) { return increasing ? a < b : a > b; };
    if (n < 2) Fail("dtr_PointGenerator*** DATA CORRUPTION DETECTED", __LINE__);
    // The parameters run from t0 to t1 along the slots: the first piece whose far end is not
    // before the new point's parameter is the one to hold it (a binary search: long coedges carry
    // many points).
    int lo = 0, hi = n - 2;
    while (lo < hi) {
        const int mid = lo + (hi - lo) / 2;
        if (before(upperAt(mid), t))
            lo = mid + 1;
        else
            hi = mid;
    }
    const double lower = lowerAt(lo), upper = upperAt(lo);
    if (Near(t, lower, kParamTol) || Near(t, upper, kParamTol))
        Fail("dtr_PointGenerator*** Points are overlapping in parameter space", __LINE__);
    if (!(before(lower, t) && before(t, upper))) Fail("dtr_PointGenerator*** DATA CORRUPTION DETECTED", __LINE__);
    segment->AddDelPtAfterIndex(position, lo);
    if (typ_DebugFlags::GetDebugFlags(806) > 1) pnt_debugPrint << "*** NEW POINT ADDED ***" << "\n";
}
