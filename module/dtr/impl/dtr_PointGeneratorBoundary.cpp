// The point generator's boundary points: a point at each vertex, points at equal parameter steps
// along each coedge with grading points near its ends, then all of them renumbered by class.
#include "dtr/impl/dtr_PointGenerator.h"

#include <algorithm>
#include <vector>

#include "app/gsl/gsl_Point.h"
#include "dtr/impl/dtr_DelPoint.h"
#include "dtr/impl/dtr_PointGeneratorShared.h"
#include "dtr/impl/dtr_SegLink.h"
#include "gml/impl/gml_CoedgeGI.h"
#include "gml/impl/gml_FaceGI.h"
#include "gml/impl/gml_VertexGI.h"

using namespace dtr_pgen;

namespace {

// Scales the least coedge length that gets grading points: 100 units, which is 0.1.
constexpr double kLengthUnit = 0.001;

// The class of interior point i of n pieces (2 mid, 3 quarter, 4 others).
int InteriorClass(int n, int i) {
    // Every branch picks fixed slots near the middle and the quarters. With n = 5, point 3 is
    // class 2, points 1 and 4 are class 3 and point 2 is class 4; with n = 30 the mid point is 15
    // and the quarters are 7 and 21. The class decides how early Renumber places the point.
    if (n <= 6) return i == 3 ? 2 : (i == 1 || i == 4) ? 3 : 4;
    if (n <= 10) return i == 5 ? 2 : (i == 3 || i == 7) ? 3 : 4;
    if (n <= 15) return i == 7 ? 2 : (i == 4 || i == 10) ? 3 : 4;
    if (n <= 31) return i == 15 ? 2 : (i == 7 || i == 21) ? 3 : 4;
    return 4;
}

}  // namespace

// Folds the end of a closed direction onto its start, so that a place on the seam has one
// parameter whichever end the surface returned. It reads the seam flags and the range, which
// RunCheck must have set before any boundary point is made.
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

// A vertex gets one point however many coedges meet there. The point keeps the t of the first
// coedge that asked for it, so for the other coedges its parameter may mean nothing;
// InsertIntoSegment allows for that at both ends.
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
    // Placeholders that reserve positions 0 to 2; GeneratePoints gives them their coordinates once
    // the extent of the other points is known.
    for (int i = 0; i < 3; ++i) m_Points.push_back(new dtr_DelPoint(i));

    struct Recorded {
        const gml_CoedgeGI* coedge;
        double length;
    };
    // The lengths are collected before anything is discretised, because the short and long limits
    // depend on the mean over all loops.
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
            // The other coedges on the same edge count as done too, so an edge the face uses
            // twice, such as a seam, gets one segment. The guard ends the walk if the ring never
            // returns to c.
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
    // Lengths 0.1, 2 and 3.9 have mean 2, so the limits are 0.2 and 6: the first coedge is short
    // and none is long.
    m_ShortLimit = 0.1 * mean;
    m_LongLimit = 3.0 * mean;
    // Short coedges wait for the second pass, so a vertex shared with a longer coedge takes its
    // parameter from the longer one. The two conditions are exact opposites, which gives each
    // recorded coedge one segment.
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
    // Judged by position, so a coedge whose two end vertices differ but coincide is closed as
    // well.
    const bool closed = SamePosition(startPt, endPt);
    int n = m_BaseSegments;
    if (closed || length > m_LongLimit) n = 2 * m_BaseSegments;
    // Comes last so that it overrides the doubling: a tiny closed coedge still gets three pieces.
    if (length < 0.0001) n = 3;

    segment->AddDelPt(MakeVertexPoint(sv, t0));
    for (int i = 1; i < n; ++i) {
        // With t0 = 0, t1 = 2 and n = 5, point 3 lies at 1.2. The product is already a double when
        // it is divided by n, so nothing is truncated.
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
    // On a coedge that starts and ends at one vertex this returns the start's point again, so the
    // first and last slots hold the same position.
    segment->AddDelPt(MakeVertexPoint(ev, (ev != sv) ? t1 : t0));
    GradeSegmentEnds(segment, length, true, true);
    AddSegment(segment);
    return segment;
}

// Adds up to one point per requested side, between the end and its nearest point on the segment. A
// short coedge or a tolerant vertex at either end rules out both sides.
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
        // Read anew for each side, since a point added at the start shifts the later slots: six
        // slots become seven, and the inner neighbour of the end moves from slot 4 to slot 5.
        const int count = segment->NoPtsOnEdge();
        const double te = side == 0 ? t0 : t1;
        double ti;
        if (count >= 3) {
            const int slot = side == 0 ? 1 : count - 2;
            ti = m_Points[static_cast<std::size_t>(segment->DelPt(slot))]->GetCoedgeParam();
        } else {
            // With only the two end points, the range supplies the far parameter, because a vertex
            // point may carry another coedge's.
            ti = side == 0 ? t1 : t0;
        }
        const double r = known ? length / neighbour->EdgeLength() : 0.0;
        double t;
        // The larger the length ratio r, the closer the point moves to the end. For te = 0 and ti
        // = 0.2 the usual tenth gives 0.02, while r = 2000 gives 0.002.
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
        // A point already at this place is left alone; adding a second one could make
        // InsertIntoSegment throw for overlapping parameters.
        if (present) continue;
        // No virtual steps here: during the check, RunCheck shifts, centres and stretches all
        // points together afterwards.
        const dtr_DelPoint* added = AddPointOnSegment(u, v, t, position, dtr_DPOnEdge, coedge, segment, false);
        m_Class[3].push_back(added->GetIndex());
    }
}

// Reorders the points as super points, vertices, then classes 2, 3 and 4. An ungraded five-piece
// coedge made at positions 3 to 8 ends up in the order 3, 8, 6, 4, 7, 5.
void dtr_PointGenerator::Renumber() {
    std::vector<int> order;
    order.reserve(m_Points.size());
    for (int i = 0; i < 3 && i < static_cast<int>(m_Points.size()); ++i) order.push_back(i);
    for (const auto& cls : m_Class) order.insert(order.end(), cls.begin(), cls.end());
    // Points in no class (none are expected) keep their relative order after the classes.
    std::vector<int> map(m_Points.size(), -1);
    // order leads from new position to old, map from old to new.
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
    // Segments store positions, not pointers, so each slot must be translated along with the
    // reordering.
    for (dtr_SegLink* s : m_Segments) {
        const int n = s->NoPtsOnEdge();
        int* positions = new int[static_cast<std::size_t>(std::max(n, 10))];
        std::fill(positions, positions + std::max(n, 10), -1);
        for (int k = 0; k < n; ++k) positions[k] = map[static_cast<std::size_t>(s->DelPt(k))];
        s->ReplaceContents(positions, n, std::max(n, 10));
    }
    // m_VxIndex needs no change, as it refers to places in m_VxRels and not to points.
    for (dtr_PointVxRel& r : m_VxRels) r.point = map[static_cast<std::size_t>(r.point)];
    // The lists still hold the old positions, which now belong to other points.
    for (auto& cls : m_Class) cls.clear();
}
