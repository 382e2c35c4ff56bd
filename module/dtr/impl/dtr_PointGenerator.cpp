#include "dtr/impl/dtr_PointGenerator.h"

#include <algorithm>
#include <cmath>

#include "app/gsl/gsl_BBox.h"
#include "app/gsl/gsl_Point.h"
#include "app/gsl/gsl_Vector.h"
#include "app/mem/mem_Alloc.h"
#include "app/pnt/pnt_DebugPrint.h"
#include "app/typ/typ_DebugFlags.h"
#include "dtr/impl/dtr_DelPoint.h"
#include "dtr/impl/dtr_SegLink.h"
#include "gml/impl/gml_CoedgeGI.h"
#include "gml/impl/gml_FaceGI.h"
#include "gml/impl/gml_VertexGI.h"
#include "mut/impl/mut_GeoServices.h"
#include "mut/impl/mut_ThrowMes.h"

namespace {
const char kSource[] = "dtr/impl/dtr_PointGenerator";
[[noreturn]] void Fail(const char* reason, int line) { mut_ThrowMesException(reason, kSource, line); }

constexpr int kPlane = 1, kCone = 2, kSphere = 3, kTorus = 4, kSpline = 5;
constexpr double kLengthUnit = 0.001;

bool Near(double a, double b, double tol) { return std::fabs(a - b) <= tol; }

// Two points nearer than this in each coordinate are one place.
constexpr double kPointTolerance = 1e-6;

bool SamePosition(const gsl_Point& a, const gsl_Point& b) {
    return std::fabs(a.X() - b.X()) < kPointTolerance && std::fabs(a.Y() - b.Y()) < kPointTolerance &&
           std::fabs(a.Z() - b.Z()) < kPointTolerance;
}

double Len(const gsl_Vector* v) { return v ? std::sqrt(v->SquaredLength()) : 0.0; }

// The first derivatives' lengths at (u, v); false when the face cannot evaluate them.
bool DerivLengths(const gml_FaceGI* face, double u, double v, double& du, double& dv) {
    gsl_Vector** first = nullptr;
    gsl_Vector** second = nullptr;
    if (!face->EvaluateDerivs(first, second, false, u, v) || !first) return false;
    du = Len(first[0]);
    dv = Len(first[1]);
    delete first[0];
    delete first[1];
    mem_Free(first);
    return true;
}

// The class of interior point i of n pieces (2 mid, 3 quarter, 4 others).
int InteriorClass(int n, int i) {
    if (n <= 6) return i == 3 ? 2 : (i == 1 || i == 4) ? 3 : 4;
    if (n <= 10) return i == 5 ? 2 : (i == 3 || i == 7) ? 3 : 4;
    if (n <= 15) return i == 7 ? 2 : (i == 4 || i == 10) ? 3 : 4;
    if (n <= 31) return i == 15 ? 2 : (i == 7 || i == 21) ? 3 : 4;
    return 4;
}

// Walks the coedges of a loop from `first` (at most `limit` steps, against a broken ring).
template <class F>
void WalkLoop(const gml_CoedgeGI* first, F&& visit, int limit = 100000) {
    const gml_CoedgeGI* c = first;
    for (int k = 0; c && k < limit; ++k) {
        visit(c);
        c = c->Next();
        if (c == first) break;
    }
}
}  // namespace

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

// ---------------------------------------------------------------- boundary points

void dtr_PointGenerator::SeamFix(double& u, double& v) const {
    if ((m_HasUSeam || m_ClosedInU) && Near(u, m_Umax, kParamTol)) u = m_Umin;
    if ((m_HasVSeam || m_ClosedInV) && Near(v, m_Vmax, kParamTol)) v = m_Vmin;
}

void dtr_PointGenerator::ParamsOf(const gsl_Point& position, double& u, double& v) const {
    gsl_Point uv;
    m_Face->EvaluateParameters(uv, position);
    u = uv.X();
    v = uv.Y();
    SeamFix(u, v);
}

int dtr_PointGenerator::MakeVertexPoint(const gml_VertexGI* vertex, double t) {
    const int existing = VertexPoint(vertex);
    if (existing >= 0) return existing;
    gsl_Point position;
    vertex->GetCoords(position);
    double u = 0.0, v = 0.0;
    ParamsOf(position, u, v);
    const int index = static_cast<int>(m_Points.size());
    m_Points.push_back(new dtr_DelPoint(u, v, t, position, index, dtr_DPOnVertex, vertex));
    AddVertexRelation(vertex, index);
    m_Class[0].push_back(index);
    return index;
}

void dtr_PointGenerator::GenerateBoundaryPoints() {
    for (int i = 0; i < 3; ++i) m_Points.push_back(new dtr_DelPoint(i));

    struct Recorded {
        const gml_CoedgeGI* coedge;
        double length;
    };
    std::vector<Recorded> recorded;
    double sum = 0.0;
    auto isDone = [this](const gml_CoedgeGI* c) { return m_DoneCoedges.count(c) != 0; };
    const int loops = m_Face->LoopCount();
    for (int l = 1; l <= loops; ++l) {
        const gml_CoedgeGI* first = m_Face->LoopFirstCoedge(l);
        if (!first) {
            if (const gml_VertexGI* vertex = m_Face->LoopVertex(l)) MakeVertexPoint(vertex, 0.0);
            continue;
        }
        WalkLoop(first, [&](const gml_CoedgeGI* c) {
            if (isDone(c)) return;
            m_DoneCoedges.insert(c);
            int guard = 0;
            for (const gml_CoedgeGI* p = c->NextOnEdge(); p && p != c && guard < 1000; p = p->NextOnEdge(), ++guard)
                m_DoneCoedges.insert(p);
            const double length = c->EdgeLength();
            // An edge from a vertex back to it shorter than the point tolerance (an arc a
            // reader closed on one vertex) is that vertex's point alone: a side from the point
            // to itself has nothing to recover.
            if (length < kPointTolerance && c->StartVertex() && c->StartVertex() == c->EndVertex()) return;
            recorded.push_back({c, length});
            sum += length;
            m_ShortestCoedge = std::min(m_ShortestCoedge, length);
        });
    }
    // Without coedges there is nothing to discretise: the limits stay 0.
    const double mean = recorded.empty() ? 0.0 : sum / static_cast<double>(recorded.size());
    m_ShortLimit = 0.1 * mean;
    m_LongLimit = 3.0 * mean;
    for (const Recorded& r : recorded)
        if (r.length > m_ShortLimit) DiscretiseCoedge(r.coedge, r.length);
    for (const Recorded& r : recorded)
        if (!(r.length > m_ShortLimit)) DiscretiseCoedge(r.coedge, r.length);
    Renumber();
}

dtr_SegLink* dtr_PointGenerator::DiscretiseCoedge(const gml_CoedgeGI* coedge, double length) {
    auto* segment = new dtr_SegLink();
    segment->SetCoedge(coedge);
    gsl_Point startPt, endPt, range;
    coedge->StartPoint(startPt);
    coedge->EndPoint(endPt);
    coedge->ParameterRange(range);
    const double t0 = range.X(), t1 = range.Y();
    const gml_VertexGI* sv = coedge->StartVertex();
    const gml_VertexGI* ev = coedge->EndVertex();
    const bool closed = SamePosition(startPt, endPt);
    int n = m_BaseSegments;
    if (closed || length > m_LongLimit) n = 2 * m_BaseSegments;
    if (length < 0.0001) n = 3;

    segment->AddDelPt(MakeVertexPoint(sv, t0));
    for (int i = 1; i < n; ++i) {
        const double t = t0 + (t1 - t0) * i / n;
        gsl_Point position;
        coedge->EvaluatePosition(position, t);
        double u = 0.0, v = 0.0;
        ParamsOf(position, u, v);
        const int index = static_cast<int>(m_Points.size());
        m_Points.push_back(new dtr_DelPoint(u, v, t, position, index, dtr_DPOnEdge, coedge));
        segment->AddDelPt(index);
        const int cls = length < m_ShortLimit ? 4 : InteriorClass(n, i);
        m_Class[cls - 1].push_back(index);
    }
    segment->AddDelPt(MakeVertexPoint(ev, (ev != sv) ? t1 : t0));
    GradeSegmentEnds(segment, length, true, true);
    AddSegment(segment);
    return segment;
}

void dtr_PointGenerator::GradeSegmentEnds(dtr_SegLink* segment, double length, bool startSide, bool endSide) {
    const gml_CoedgeGI* coedge = segment->GetCoedge();
    if (length < 100 * kLengthUnit) return;
    double tol = 0.0;
    if (coedge->StartVertex() && coedge->StartVertex()->IsTolerant(tol)) return;
    if (coedge->EndVertex() && coedge->EndVertex()->IsTolerant(tol)) return;
    gsl_Point range;
    coedge->ParameterRange(range);
    const double t0 = range.X(), t1 = range.Y();

    for (int side = 0; side < 2; ++side) {
        if ((side == 0 && !startSide) || (side == 1 && !endSide)) continue;
        const gml_CoedgeGI* neighbour = side == 0 ? coedge->Next() : coedge->Previous();
        const bool known = neighbour && neighbour != coedge;
        const int count = segment->NoPtsOnEdge();
        const double te = side == 0 ? t0 : t1;
        double ti;
        if (count >= 3) {
            const int slot = side == 0 ? 1 : count - 2;
            ti = m_Points[static_cast<std::size_t>(segment->DelPt(slot))]->GetCoedgeParam();
        } else {
            ti = side == 0 ? t1 : t0;
        }
        const double r = known ? length / neighbour->EdgeLength() : 0.0;
        double t;
        if (known && r > 100000.0) t = (ti + 9999.0 * te) * 0.0001;
        else if (known && r > 10000.0) t = (ti + 999.0 * te) * 0.001;
        else if (known && r > 1000.0) t = (ti + 99.0 * te) * 0.01;
        else if (std::fabs(te - ti) > 1e-6) t = (9.0 * te + ti) * 0.1;
        else return;   // the other side is not graded either
        gsl_Point position;
        coedge->EvaluatePosition(position, t);
        gsl_Point uv;
        m_Face->EvaluateParameters(uv, position);
        double u = uv.X(), v = uv.Y();
        if (m_HasUSeam || m_HasVSeam || m_ClosedInU || m_ClosedInV) SeamFix(u, v);
        t = coedge->EvaluateParameter(position);
        bool present = false;
        for (int k = 0; k < segment->NoPtsOnEdge() && !present; ++k) {
            const dtr_DelPoint* p = m_Points[static_cast<std::size_t>(segment->DelPt(k))];
            present = Near(p->x(false), u, kSamePlaceTol) && Near(p->y(false), v, kSamePlaceTol);
        }
        if (present) continue;
        const dtr_DelPoint* added = AddPointOnSegment(u, v, t, position, dtr_DPOnEdge, coedge, segment, false);
        m_Class[3].push_back(added->GetIndex());
    }
}

void dtr_PointGenerator::Renumber() {
    std::vector<int> order;
    order.reserve(m_Points.size());
    for (int i = 0; i < 3 && i < static_cast<int>(m_Points.size()); ++i) order.push_back(i);
    for (const auto& cls : m_Class) order.insert(order.end(), cls.begin(), cls.end());
    // Points in no class (none are expected) keep their relative order after the classes.
    std::vector<int> map(m_Points.size(), -1);
    for (std::size_t k = 0; k < order.size(); ++k) map[static_cast<std::size_t>(order[k])] = static_cast<int>(k);
    for (std::size_t i = 0; i < m_Points.size(); ++i)
        if (map[i] < 0) {
            map[i] = static_cast<int>(order.size());
            order.push_back(static_cast<int>(i));
        }
    std::vector<dtr_DelPoint*> points(m_Points.size());
    for (std::size_t k = 0; k < order.size(); ++k) {
        points[k] = m_Points[static_cast<std::size_t>(order[k])];
        points[k]->SetIndex(static_cast<int>(k));
    }
    m_Points.swap(points);
    for (dtr_SegLink* s : m_Segments) {
        const int n = s->NoPtsOnEdge();
        int* positions = new int[static_cast<std::size_t>(std::max(n, 10))];
        std::fill(positions, positions + std::max(n, 10), -1);
        for (int k = 0; k < n; ++k) positions[k] = map[static_cast<std::size_t>(s->DelPt(k))];
        s->ReplaceContents(positions, n, std::max(n, 10));
    }
    for (dtr_PointVxRel& r : m_VxRels) r.point = map[static_cast<std::size_t>(r.point)];
    for (auto& cls : m_Class) cls.clear();
}

// ---------------------------------------------------------------- seams and closure

bool dtr_PointGenerator::UsedTwiceInLoop(const gml_CoedgeGI* coedge) const {
    int guard = 0;
    for (const gml_CoedgeGI* p = coedge->NextOnEdge(); p && p != coedge && guard < 1000; p = p->NextOnEdge(), ++guard)
        if (p->InSameLoop(coedge)) return true;
    return false;
}

bool dtr_PointGenerator::SingleSeamCuts(bool inU) {
    m_LowMaxU = m_Umin;
    m_CutU = m_Umax;
    m_LowMaxV = m_Vmin;
    m_CutV = m_Vmax;
    if (m_Segments.size() == 1 && UsedTwiceInLoop(m_Segments[0]->GetCoedge())) {
        m_NeedsSeamSplitting = true;
        Fail("dtr_PointGenerator: Seam needs splitting", __LINE__);
    }
    const gml_CoedgeGI* startCoedge = nullptr;
    for (const dtr_SegLink* s : m_Segments) {
        const gml_CoedgeGI* c = s->GetCoedge();
        if (!UsedTwiceInLoop(c) && c->ExternalLoop()) {
            startCoedge = c;
            break;
        }
    }
    if (!startCoedge) Fail("dtr_PointGenerator: FACE NOT AUTO MESHABLE", __LINE__);
    std::vector<dtr_SegLink*> chain;
    WalkLoop(startCoedge, [&](const gml_CoedgeGI* c) {
        if (UsedTwiceInLoop(c)) return;
        if (dtr_SegLink* s = EdgeSegment(c)) chain.push_back(s);
    });
    auto coord = [&](int position) {
        const dtr_DelPoint* p = m_Points[static_cast<std::size_t>(position)];
        return inU ? p->x(false) : p->y(false);
    };
    // Rotate to the segment holding the point of least coordinate.
    std::size_t best = 0;
    int startSlot = 0;
    double least = 0.0;
    bool any = false;
    for (std::size_t k = 0; k < chain.size(); ++k)
        for (int j = 0; j < chain[k]->NoPtsOnEdge(); ++j) {
            const double c = coord(chain[k]->DelPt(j));
            if (!any || c < least) {
                least = c;
                best = k;
                startSlot = j;
                any = true;
            }
        }
    if (!any) return false;
    std::rotate(chain.begin(), chain.begin() + static_cast<std::ptrdiff_t>(best), chain.end());
    chain.push_back(chain.front());

    const double range = inU ? (m_Umax - m_Umin) : (m_Vmax - m_Vmin);
    double& lowMax = inU ? m_LowMaxU : m_LowMaxV;
    double& cut = inU ? m_CutU : m_CutV;
    bool lowSide = true;
    bool jumped = false;
    double previous = least;
    lowMax = std::max(lowMax, least);
    for (std::size_t k = 0; k < chain.size(); ++k) {
        const bool last = k + 1 == chain.size();
        const int from = k == 0 ? startSlot + 1 : 1;
        const int to = last ? startSlot : chain[k]->NoPtsOnEdge() - 1;
        for (int j = from; j <= to; ++j) {
            if (last && j == startSlot) break;
            const double c = coord(chain[k]->DelPt(j));
            if (std::fabs(c - previous) > 0.5 * range) {
                lowSide = !lowSide;
                jumped = true;
            }
            if (lowSide) lowMax = std::max(lowMax, c);
            else cut = std::min(cut, c);
            previous = c;
        }
    }
    if (!jumped) {
        if (inU) m_HasUSeam = false;
        else m_HasVSeam = false;
    }
    return jumped;
}

bool dtr_PointGenerator::SeamGapOk() const {
    const double factor = m_Face->Type() == kTorus ? 4.0 : 1.1;
    auto gapOk = [&](double lo, double hi, double lowMax, double cut) {
        const double range = hi - lo;
        if (lowMax > cut) return false;
        const double band = std::fabs(range - ((hi - cut) + (lowMax - lo)));
        return !(range / m_BaseSegments * factor > band);
    };
    if (m_HasUSeam && !gapOk(m_Umin, m_Umax, m_LowMaxU, m_CutU)) return false;
    if (m_HasVSeam && !gapOk(m_Vmin, m_Vmax, m_LowMaxV, m_CutV)) return false;
    return true;
}

void dtr_PointGenerator::DoubleSeamCuts() {
    auto place = [&](bool inU) {
        const double lo = inU ? m_Umin : m_Vmin, hi = inU ? m_Umax : m_Vmax;
        const double mid = 0.5 * (lo + hi);
        double cut = mid - (hi - lo) / 12.0;
        for (std::size_t i = 3; i < m_Points.size(); ++i) {
            const double c = inU ? m_Points[i]->x(false) : m_Points[i]->y(false);
            if (Near(c, lo, kParamTol) || Near(c, hi, kParamTol) || Near(c, mid, kParamTol)) continue;
            cut = c < mid ? mid + (hi - lo) / 12.0 : mid - (hi - lo) / 12.0;
            break;
        }
        (inU ? m_CutU : m_CutV) = cut;
    };
    place(true);
    place(false);
}

bool dtr_PointGenerator::IsBoundaryCoedge(const gml_CoedgeGI* coedge) const {
    if (coedge->Type() != 1) return false;
    gsl_Point start;
    coedge->StartPoint(start);
    gsl_Point uv;
    m_Face->EvaluateParameters(uv, start);
    if (m_ClosedInU) return Near(uv.X(), m_Umin, kParamTol) || Near(uv.X(), m_Umax, kParamTol);
    return Near(uv.Y(), m_Vmin, kParamTol) || Near(uv.Y(), m_Vmax, kParamTol);
}

bool dtr_PointGenerator::ClosedFaceTest() const {
    if (m_Face->Type() != kSpline) return false;
    int count = 0;
    gml_CoedgeGI** coedges = m_Face->Coedges(count);
    bool holds = false;
    for (int i = 0; i < count && !holds; ++i)
        holds = UsedTwiceInLoop(coedges[i]) && IsBoundaryCoedge(coedges[i]);
    mem_Free(coedges);
    return holds;
}

void dtr_PointGenerator::CheckClosedDirections() {
    int count = 0;
    gml_CoedgeGI** coedges = m_Face->Coedges(count);
    bool any = false;
    for (int i = 0; i < count && !any; ++i) any = IsBoundaryCoedge(coedges[i]);
    mem_Free(coedges);
    if (!any) m_ClosedInU = m_ClosedInV = false;
}

void dtr_PointGenerator::ClosedCut() {
    int count = 0;
    gml_CoedgeGI** coedges = m_Face->Coedges(count);
    const gml_CoedgeGI* boundary = nullptr;
    for (int i = 0; i < count && !boundary; ++i)
        if (IsBoundaryCoedge(coedges[i])) boundary = coedges[i];
    mem_Free(coedges);
    const double midU = 0.5 * (m_Umin + m_Umax), midV = 0.5 * (m_Vmin + m_Vmax);
    // Without a boundary coedge (or a point to evaluate) the cuts lie just past the middle.
    m_CutU = midU - (m_Umax - m_Umin) / 12.0;
    m_CutV = midV - (m_Vmax - m_Vmin) / 12.0;
    if (!boundary) return;
    // Step back to the first coedge that is not a boundary coedge, at most once round the loop;
    // when every coedge of the loop is one, the boundary coedge itself is evaluated.
    const gml_CoedgeGI* c = boundary->Previous();
    int steps = 0;
    const int limit = std::max(1, m_Face->LoopCoedgeCount(1)) + static_cast<int>(m_Segments.size()) + 1;
    while (c && c != boundary && IsBoundaryCoedge(c) && steps < limit) {
        c = c->Previous();
        ++steps;
    }
    if (!c || c == boundary || IsBoundaryCoedge(c)) c = boundary;
    gsl_Point range, position, uv;
    c->ParameterRange(range);
    c->EvaluatePosition(position, 0.9 * range.Y() + 0.1 * range.X());
    m_Face->EvaluateParameters(uv, position);
    if (m_ClosedInU)
        m_CutU = (m_Umax - uv.X()) > (uv.X() - m_Umin) ? midU + (m_Umax - m_Umin) / 12.0
                                                          : midU - (m_Umax - m_Umin) / 12.0;
    // Closed in v too (or only): the v cut is placed by the same rule.
    if (m_ClosedInV)
        m_CutV = (m_Vmax - uv.Y()) > (uv.Y() - m_Vmin) ? midV + (m_Vmax - m_Vmin) / 12.0
                                                          : midV - (m_Vmax - m_Vmin) / 12.0;
}

void dtr_PointGenerator::ShiftOne(dtr_DelPoint* p) const {
    const double u = p->x(false), v = p->y(false);
    const double ru = m_Umax - m_Umin, rv = m_Vmax - m_Vmin;
    double tu = 0.0, tv = 0.0;
    if (m_HasUSeam && m_HasVSeam) {
        if (u < m_CutU) tu = ru;
        if (v < m_CutV) tv = rv;
    } else if (m_HasUSeam || m_HasVSeam) {
        if (m_HasUSeam && u < m_CutU - ru / 20.0) tu = ru;
        if (m_HasVSeam && v < m_CutV - rv / 20.0) tv = rv;
    } else {
        if (m_ClosedInU && u < m_CutU) tu = ru;
        if (m_ClosedInV && v < m_CutV) tv = rv;
    }
    p->SetVirtualTranslate(tu, tv);
}

void dtr_PointGenerator::ShiftAcrossSeams() {
    for (std::size_t i = 3; i < m_Points.size(); ++i) ShiftOne(m_Points[i]);
}

void dtr_PointGenerator::CentreVirtualSpace() {
    bool any = false;
    for (std::size_t i = 3; i < m_Points.size(); ++i) {
        const dtr_DelPoint* p = m_Points[i];
        const double x = p->x(false) + p->GetVirtualTranslateU(), y = p->y(false) + p->GetVirtualTranslateV();
        if (!any) {
            m_MinX = m_MaxX = x;
            m_MinY = m_MaxY = y;
            any = true;
        }
        m_MinX = std::min(m_MinX, x);
        m_MaxX = std::max(m_MaxX, x);
        m_MinY = std::min(m_MinY, y);
        m_MaxY = std::max(m_MaxY, y);
    }
    m_Ou = std::fabs(m_MinX + m_MaxX) <= 1e-8 ? 0.0 : 0.5 * (m_MinX + m_MaxX);
    m_Ov = std::fabs(m_MinY + m_MaxY) <= 1e-8 ? 0.0 : 0.5 * (m_MinY + m_MaxY);
    for (std::size_t i = 3; i < m_Points.size(); ++i) m_Points[i]->SetOriginTranslate(m_Ou, m_Ov);
    m_MinX -= m_Ou;
    m_MaxX -= m_Ou;
    m_MinY -= m_Ov;
    m_MaxY -= m_Ov;
}

bool dtr_PointGenerator::StretchFactors(double u, double v, double& fu, double& fv) {
    double du = 0.0, dv = 0.0;
    switch (m_Face->Type()) {
    case kCone: {
        const mut_ExplicitSurfType kind = mut_GetExplicitSurfType(m_Face);
        if (kind == MUT_CIRCULAR_CYLINDER) {
            if (!m_FactorsCached) {
                if (!DerivLengths(m_Face, u, v, du, dv)) return false;
                m_CachedFu = du;
                m_CachedFv = dv;
                m_FactorsCached = true;
            }
            fu = m_CachedFu;
            fv = m_CachedFv;
            return true;
        }
        if (kind == MUT_ELLIPTIC_CYLINDER || kind == MUT_ELLIPTIC_CONE) {
            if (!DerivLengths(m_Face, u, v, du, dv)) return false;
            fu = du;
            fv = dv;
            return true;
        }
        if (kind == MUT_CIRCULAR_CONE) {
            if (!m_FactorsCached) {
                double du1 = 0.0, dv1 = 0.0;
                if (!DerivLengths(m_Face, m_Umin, m_Vmin, du, dv)) return false;
                if (!DerivLengths(m_Face, m_Umax, m_Vmax, du1, dv1)) return false;
                m_CachedFu = du;
                m_ConeBaseV = dv;
                const double span = m_Umax - m_Umin;
                m_ConeSlope = span != 0.0 ? (dv1 - dv) / span : 0.0;
                m_FactorsCached = true;
            }
            fu = m_CachedFu;
            fv = m_ConeBaseV + (u - m_Umin) * m_ConeSlope;
            return true;
        }
        return false;
    }
    case kSphere: {
        gsl_Point centre;
        double radius = 0.0;
        if (!m_Face->GetSphereSurfaceData(centre, radius)) return false;
        if (!m_FactorsCached) {
            if (!DerivLengths(m_Face, u, v, du, dv)) return false;
            m_CachedFu = du;
            m_FactorsCached = true;
        }
        fu = m_CachedFu;
        fv = std::cos(u) * radius;
        return true;
    }
    case kTorus: {
        gsl_Point centre;
        gsl_Vector axis;
        double major = 0.0, minor = 0.0;
        if (!m_Face->GetTorusSurfaceData(centre, axis, major, minor)) return false;
        if (major < minor || major < 0.0) {
            if (!m_FactorsCached) {
                if (!DerivLengths(m_Face, u, v, du, dv)) return false;
                m_CachedFu = du;
                m_FactorsCached = true;
            }
            fu = m_CachedFu;
            fv = std::cos(u) * minor + major;
            return true;
        }
        if (!DerivLengths(m_Face, u, v, du, dv)) return false;
        fu = du;
        fv = dv;
        return true;
    }
    case kSpline: {
        if (!m_FactorsCached) {
            double u0 = 0.0, u1 = 0.0, v0 = 0.0, v1 = 0.0;
            m_Face->ParameterRangeUV(u0, u1, v0, v1);
            if (!DerivLengths(m_Face, 0.5 * (u0 + u1), 0.5 * (v0 + v1), du, dv)) return false;
            m_CachedFu = du;
            m_CachedFv = dv;
            m_FactorsCached = true;
        }
        fu = m_CachedFu;
        fv = m_CachedFv;
        return true;
    }
    default: return false;
    }
}

bool dtr_PointGenerator::ApplyStretch() {
    if (m_Face->Type() == kPlane) return true;
    for (std::size_t i = 3; i < m_Points.size(); ++i) {
        dtr_DelPoint* p = m_Points[i];
        double fu = 1.0, fv = 1.0;
        if (!StretchFactors(p->x(false), p->y(false), fu, fv)) return false;
        if (fu < 0.0 || fv < 0.0) Fail("dtr_PointGenerator Error*** distortion stretch factors are negative", __LINE__);
        p->ScaleStretch(fu, fv);
    }
    return true;
}

bool dtr_PointGenerator::DistortionOk() const {
    const int type = m_Face->Type();
    bool check = type == kSphere;
    if (type == kTorus) {
        gsl_Point centre;
        gsl_Vector axis;
        double major = 0.0, minor = 0.0;
        if (m_Face->GetTorusSurfaceData(centre, axis, major, minor)) check = major < minor || major < 0.0;
    }
    if (!check) return true;
    for (std::size_t i = 3; i < m_Points.size(); ++i) {
        const double u = m_Points[i]->x(false);
        if (u < 0.95 * m_Umin || u > 0.95 * m_Umax) return false;
    }
    return true;
}

// ---------------------------------------------------------------- points for triangulation

void dtr_PointGenerator::GeneratePoints() {
    if (!Triangable()) Fail("dtr_PointGenerator*** FACE CANNOT BE TRIANGULATED", __LINE__);
    double minX = 0.0, minY = 0.0, maxX = 0.0, maxY = 0.0;
    bool any = false;
    for (std::size_t i = 3; i < m_Points.size(); ++i) {
        const double x = m_Points[i]->x(true), y = m_Points[i]->y(true);
        if (!any) {
            minX = maxX = x;
            minY = maxY = y;
            any = true;
        }
        minX = std::min(minX, x);
        maxX = std::max(maxX, x);
        minY = std::min(minY, y);
        maxY = std::max(maxY, y);
    }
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
    auto lowerAt = [&](int i) {
        if (i == 0 && SamePosition(atStart, m_Points[static_cast<std::size_t>(segment->DelPt(0))]->GetPosition3D()))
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
