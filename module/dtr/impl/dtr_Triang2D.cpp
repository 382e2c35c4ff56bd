// Construction, triangulation driver, shared mode, debug print and destruction of dtr_Triang2D.
#include "dtr/impl/dtr_Triang2D.h"

#include <algorithm>
#include <iostream>
#include <unordered_set>

#include "app/atr/atr_String.h"
#include "app/cmdC/cmdC_WIP.h"
#include "app/gsl/gsl_Point.h"
#include "app/gsl/gsl_Vector.h"
#include "app/mem/mem_Alloc.h"
#include "app/typ/typ_DebugFlags.h"
#include "dtr/impl/dtr_DelEdge.h"
#include "dtr/impl/dtr_DelPoint.h"
#include "dtr/impl/dtr_DelTri.h"
#include "dtr/impl/dtr_InsertionOrder.h"
#include "dtr/impl/dtr_PointGenerator.h"
#include "dtr/impl/dtr_SegLink.h"
#include "gml/impl/gml_CoedgeGI.h"
#include "gml/impl/gml_CoedgeList.h"
#include "gml/impl/gml_FaceGI.h"
#include "gml/impl/gml_Functions.h"
#include "gml/impl/gml_GeometricModel.h"
#include "gml/impl/gml_Types.h"
#include "mut/impl/mut_MesException.h"

// A split point waiting for UpdateAfterSplit. The point is owned by this record until the
// generator takes it. A null segment means that the point will be dropped.
struct dtr_Triang2D::Pending {
    dtr_DelPoint* point = nullptr;
    dtr_SegLink* segment = nullptr;
    dtr_SegFrame frame;
};

namespace {
constexpr const char* kSource = "dtr/impl/dtr_Triang2D";
}

void dtr_Triang2D::Fail(const char* text, int line) {
    mut_MesException(atr_String(text), false).Throw(kSource, line);
}

dtr_Triang2D::dtr_Triang2D(const gml_FaceGI* face, int capacity, bool shared)
    : m_face(face), m_shared(shared) {
    const std::size_t cap = static_cast<std::size_t>(std::max(capacity, 4));
    m_tris.reserve(cap);
    m_faces.push_back(face);
    // This check must come before ComputeAligned, which reads the face at once.
    if (face == nullptr) Fail("dtr_Triang2D*** NULL face passed to constructor", __LINE__);
    ComputeAligned();
    m_generator = new dtr_PointGenerator(face, std::max(capacity / 2, 8));
    // Type 1 makes SplitParamLimit intersect with circles instead of spheres and enables
    // ProjectVerticesOntoEdges.
    m_planar = face->Type() == 1;
}

// Compares the cross product of the two first derivatives with the face normal at a boundary
// point. The sign tells whether the parameter plane has the same orientation as the face, and
// SplitEncroachedPieces uses it to know on which side of a piece the face lies.
void dtr_Triang2D::ComputeAligned() {
    // The first coedge of the first loop that has one; a face without coedges stays aligned.
    const gml_CoedgeGI* coedge = nullptr;
    const int loops = m_face->LoopCount();
    for (int n = 1; n <= loops && coedge == nullptr; ++n)
        if (m_face->LoopCoedgeCount(n) > 0) coedge = m_face->LoopFirstCoedge(n);
    if (coedge == nullptr) return;
    gsl_Point range;
    coedge->ParameterRange(range);
    double t = range.X();
    gsl_Vector normal;
    gsl_Point uv;
    bool found = false;
    // The start of the coedge is tried first. If a lookup fails there, one more try is made 0.001
    // further along the coedge, for example at 0.001 for a range rising from 0, or at 0.999 for
    // one falling from 1.
    for (int attempt = 0; attempt < 2 && !found; ++attempt) {
        try {
            gsl_Point p;
            coedge->EvaluatePosition(p, t);
            m_face->EvaluateParameters(uv, p);
            m_face->EvaluateNormalAtUV(normal, uv.X(), uv.Y());
            found = true;
        } catch (gml_NotFoundException) {
            t += coedge->IncreasingParameter() ? 0.001 : -0.001;
        }
    }
    if (!found) Fail("dtr_Triang2D*** UNDERLYING SURFACE TO COMPLEX, NORMALS UNDEFINED", __LINE__);
    gsl_Vector** first = nullptr;
    gsl_Vector** second = nullptr;
    // Without derivatives m_aligned keeps its initial value, true.
    if (m_face->EvaluateDerivs(first, second, false, uv.X(), uv.Y()) && first != nullptr) {
        m_aligned = first[0]->Cross(*first[1]).Dot(normal) >= 0.0;
        delete first[0];
        delete first[1];
        mem_Free(first);   // the face hands the array from mem_Malloc
    }
}

// The order of deletion matters: the edges are collected while triangles and rings still exist,
// then triangles, edges and finally the generator are deleted, because an edge unlinks itself from
// the rings at its points.
dtr_Triang2D::~dtr_Triang2D() {
    m_domain.clear();
    if (m_generator != nullptr) {
        // Every edge once, without a fixed-size table; a broken ring is skipped, never thrown
        // from here.
        std::unordered_set<dtr_DelEdge*> edges;
        const int n = m_generator->NumOfDPoints();
        for (int i = 0; i < n; ++i) {
            dtr_DelPoint* p = m_generator->GetDPoint(i);
            dtr_DelEdge* entry = p->GetDelEdge();
            if (entry == nullptr) continue;
            dtr_DelEdge* e = entry;
            int guard = 0;
            try {
                do {
                    edges.insert(e);
                    e = e->next_around_pt(p);
                } while (e != nullptr && e != entry && ++guard < 100000);
            } catch (...) {
                if (typ_DebugFlags::GetDebugFlags(806) > 0)
                    std::cerr << "dtr_Triang2D: broken edge ring at point " << i << " skipped\n";
            }
        }
        // Catches edges that the walk missed because a ring was broken. The set holds each edge
        // once, so none is deleted twice.
        for (dtr_DelTri* t : m_tris)
            for (int k = 0; k < 3; ++k)
                if (t->GetDelEdge(k) != nullptr) edges.insert(t->GetDelEdge(k));
        for (auto it = m_tris.rbegin(); it != m_tris.rend(); ++it) delete *it;
        m_tris.clear();
        // Each edge unlinks itself from the live edges of its rings, so any order is safe.
        for (dtr_DelEdge* e : edges) delete e;
        delete m_generator;
    }
    // These points were logged but never handed to the generator, so they are still owned here.
    for (Pending& p : m_pending) delete p.point;
}

int dtr_Triang2D::NumOfDPoints() const {
    return m_generator != nullptr ? m_generator->NumOfDPoints() : 0;
}

dtr_DelPoint* dtr_Triang2D::GetDPoint(int i) const {
    if (m_generator == nullptr) Fail("dtr_Triang2D*** FACE CANNOT BE TRIANGULATED", __LINE__);
    return m_generator->GetDPoint(i);
}

// Runs the generator's test once and keeps the answer with the other flags. They are copied before
// the generator of a failing face is deleted, so the flag queries still work afterwards, while
// methods that need points must expect a null generator.
bool dtr_Triang2D::Triangable() {
    if (m_tested) return m_triangable;
    m_tested = true;
    m_triangable = m_generator->Triangable();
    m_needsSeamSplitting = m_generator->NeedsSeamSplitting();
    m_hasSingularity = m_generator->HasSingularity();
    m_tooDistorted = m_generator->TooDistorted();
    if (!m_triangable) {
        delete m_generator;
        m_generator = nullptr;
    }
    return m_triangable;
}

bool dtr_Triang2D::NeedsSeamSplitting() {
    // Called for its side effect of filling the flags on first use. The result is not needed, as
    // the flag is valid for a failing face too.
    Triangable();
    return m_needsSeamSplitting;
}

bool dtr_Triang2D::TooDistorted() {
    Triangable();
    return m_tooDistorted;
}

bool dtr_Triang2D::FaceHasSingularity() {
    Triangable();
    return m_hasSingularity;
}

// Stops refinement that would not end. With 43 initial points and the default factor the cap is
// 100 * (43 - 3) = 4000, so 4000 added points pass and the next one throws. A negative cap means
// that no limit is set.
void dtr_Triang2D::CountAddedPoints() {
    if (m_addedCap < 0) return;
    if (NumOfDPoints() - m_initialPoints > m_addedCap)
        Fail("dtr_Triang2D*** FACE CANNOT BE TRIANGULATED", __LINE__);
}

void dtr_Triang2D::InsertInOrder(const std::vector<dtr_DelPoint*>& points,
                                 std::vector<dtr_DelPoint*>* failed) {
    std::vector<double> xs(points.size());
    std::vector<double> ys(points.size());
    for (std::size_t i = 0; i < points.size(); ++i) {
        xs[i] = points[i]->x(true);
        ys[i] = points[i]->y(true);
    }
    for (const int k : dtr_InsertionOrder::Order(xs, ys)) {
        dtr_DelPoint* p = points[static_cast<std::size_t>(k)];
        // A refused point is reported only if the caller passed a list. Otherwise the refusal is
        // ignored.
        if (!InsertPoint(p, nullptr) && failed != nullptr) failed->push_back(p);
    }
}

// Relies on new points being appended to the generator's list, so that those from position `from`
// on are the ones not yet inserted. The result says whether there were such points, not whether
// each insertion succeeded.
bool dtr_Triang2D::InsertNewGeneratorPoints(int from) {
    std::vector<dtr_DelPoint*> points;
    const int n = NumOfDPoints();
    for (int i = from; i < n; ++i) points.push_back(m_generator->GetDPoint(i));
    InsertInOrder(points, nullptr);
    return n > from;
}

// Builds the triangulation in stages: generate the boundary points, insert them into the super
// triangle, refine until nothing changes, then add the feet of vertices on facing edges. Each
// stage relies on the one before, and Triangable must come first because it may delete the
// generator.
void dtr_Triang2D::Triangulate() {
    dtr_SegLink** segments = nullptr;
    try {
        m_surfaceKind = m_face->Type();
        if (!Triangable()) Fail("dtr_Triang2D*** FACE CANNOT BE TRIANGULATED", __LINE__);
        m_generator->GeneratePoints();
        {
            int nc = 0;
            const gml_CoedgeGI** coedges = gml_GetFaceCoedges(m_face, nc);
            double total = 0.0;
            for (int i = 0; i < nc; ++i) total += coedges[i]->EdgeLength();
            mem_Free(coedges);
            // Coedge lengths 2, 4 and 6 give 0.1 * 12 / 3 = 0.4. SplitEncroachedPieces uses this
            // limit to choose its smallest piece size. A face without coedges gets 0 instead of a
            // division by zero.
            m_shortCoedgeLimit = nc > 0 ? 0.1 * total / nc : 0.0;
        }
        m_initialPoints = NumOfDPoints();
        // A cap set earlier through SetAddedPointCap is kept. The first three points are not
        // counted, and the floor of 1 still allows 100 added points.
        if (m_addedCap < 0)
            m_addedCap = static_cast<long long>(kDefaultAddedPointFactor) *
                         std::max(1, m_initialPoints - 3);
        m_tris.push_back(MakeSuperTriangle());

        // Vertex points, then edge points, each class in a spatially coherent order.
        std::vector<dtr_DelPoint*> failed;
        for (const int kind : {static_cast<int>(dtr_DPOnVertex), static_cast<int>(dtr_DPOnEdge)}) {
            std::vector<dtr_DelPoint*> points;
            for (int i = 3; i < m_initialPoints; ++i) {
                dtr_DelPoint* p = m_generator->GetDPoint(i);
                if (static_cast<int>(p->BdyElementType()) == kind) points.push_back(p);
            }
            InsertInOrder(points, &failed);
        }
        // A point refused in the first pass may fit now that the others are in. A second refusal
        // ends the triangulation.
        for (dtr_DelPoint* p : failed)
            if (!InsertPoint(p, nullptr)) Fail("dtr_Triang2D*** FACE CANNOT BE TRIANGULATED", __LINE__);

        int count = 0;
        segments = m_generator->EdgeSegments(count);
        bool encroached = true;
        bool curved = true;
        // Points added by one pass can break pieces or create new work for the other, so the loop
        // ends only after a round in which neither adds any. The splitting pass reads domain flags
        // and side triangles, so EnsureBoundaryPieces, which classifies at its end, must run
        // before it.
        while (encroached || curved) {
            EnsureBoundaryPieces();
            encroached = SplitEncroachedPieces(segments, count);
            if (encroached) EnsureBoundaryPieces();
            curved = RefineCurvedEdges();
            CountAddedPoints();
        }
        ProjectVerticesOntoEdges();
        // The projected points may have left pieces without an edge, and the triangles need
        // classifying again.
        EnsureBoundaryPieces();
        // Only the array belongs to this method. The segments stay in use by the generator.
        delete[] segments;
        segments = nullptr;
    } catch (const mut_MesException&) {
        delete[] segments;
        // The generator is null here if the face failed the Triangable test. The warning is an
        // extra hint for the user, and the exception goes on to the caller either way.
        if (m_generator != nullptr && m_generator->ShortestEdgeRatio() < 0.00001)
            cmdC_WIP::Get().Warning(atr_String(
                "The autosubdivision failure may be due to the presence of short edges.\n"
                "Use the Query->Geometry-diagnostics tool in the Part Module to check the part."));
        throw;
    }
}

// Walks the ring of edges around p. Null means that a full turn met no edge to q, which is how
// EnsureBoundaryPieces detects a missing piece. An absent or broken ring, or 2001 edges without a
// match or a return to the start, is treated as corruption.
dtr_DelEdge* dtr_Triang2D::FindEdge(dtr_DelPoint* p, const dtr_DelPoint* q) const {
    dtr_DelEdge* entry = p->GetDelEdge();
    if (entry == nullptr) Fail("dtr_Triang2D*** TRIANGULATION TOPOLOGY CORRUPTED", __LINE__);
    dtr_DelEdge* e = entry;
    for (int steps = 0;; ++steps) {
        if (steps > 2000) Fail("dtr_Triang2D*** TRIANGULATION TOPOLOGY CORRUPTED", __LINE__);
        if (e->other_end(p) == q) return e;
        e = e->next_around_pt(p);
        if (e == nullptr) Fail("dtr_Triang2D*** TRIANGULATION TOPOLOGY CORRUPTED", __LINE__);
        if (e == entry) return nullptr;
    }
}

dtr_SegLink* dtr_Triang2D::EdgeSegment(const gml_CoedgeGI* coedge) const {
    return m_generator != nullptr ? m_generator->EdgeSegment(coedge) : nullptr;
}

void dtr_Triang2D::LogNonDelaunaySplitPt(gsl_Point p, const gml_CoedgeGI* coedge) {
    Pending pending;
    if (m_generator != nullptr && coedge != nullptr) {
        // Found now, while the coedge lives: after the split the model has new coedge objects.
        m_generator->CheckSegmentsAlive();
        pending.segment = m_generator->EdgeSegment(coedge);
        if (pending.segment != nullptr) pending.frame = m_generator->FrameOf(pending.segment);
    }
    gsl_Point uv;
    m_face->EvaluateParameters(uv, p);
    const double t = coedge != nullptr ? coedge->EvaluateParameter(p) : 0.0;
    // The index is -1 because the point is not in the generator's list yet.
    pending.point = new dtr_DelPoint(uv.X(), uv.Y(), t, p, -1, dtr_DPOnEdge, coedge);
    m_pending.push_back(pending);
}

// Brings the triangulation up to date in place: hand over the logged points, let the generator
// rebind its segments, renew the face list, then insert the new points and recover the boundary.
void dtr_Triang2D::UpdateAfterSplit(const gml_FaceGI* face) {
    if (m_generator == nullptr) Fail("dtr_Triang2D*** FACE CANNOT BE TRIANGULATED", __LINE__);
    // The cached domain was computed before the split and must not be served again.
    m_domainFace = nullptr;
    m_domain.clear();
    const int a = NumOfDPoints();
    std::vector<Pending> pending;
    // Emptying m_pending first keeps the destructor from deleting points that the generator has
    // taken.
    pending.swap(m_pending);
    for (std::size_t i = 0; i < pending.size(); ++i) {
        if (pending[i].segment == nullptr) {
            delete pending[i].point;
            continue;
        }
        try {
            m_generator->AddPoint(pending[i].point, pending[i].segment, pending[i].frame);
        } catch (...) {
            // Cleanup starts at i + 1, as point i already went to the generator with the call.
            for (std::size_t k = i + 1; k < pending.size(); ++k) delete pending[k].point;
            throw;
        }
    }
    // The generator binds the segments to the model's new coedges, trims and re-segments them and
    // discretises the split line.
    m_generator->UpdateAfterSplit(face);
    // A count of -1 matches no real segment count, so the coedge lookup is rebuilt even if the
    // number of segments is unchanged.
    m_segmentsOfCount = -1;
    m_face = m_generator->Face();
    {
        const gml_GeometricModel* model = m_generator->Model();
        std::vector<const gml_FaceGI*> live;
        if (model != nullptr) {
            const gml_GeometricModel::CompList& all = model->GetComps(FACE_TYPE);
            // Old faces may have been deleted by the split, so they are only compared by address
            // with the model's current faces and not read. Those not found drop out of the list.
            for (const gml_FaceGI* f : m_faces)
                for (int i = 0; i < all.length(); ++i)
                    if (static_cast<const void*>(all[i]) == static_cast<const void*>(f)) {
                        live.push_back(f);
                        break;
                    }
        }
        m_faces.swap(live);
    }
    const int b = NumOfDPoints();
    int count = 0;
    gml_GeometricComponent** pieces = nullptr;
    gml_GetSplitGCs(face, &count, &pieces);
    std::vector<const gml_FaceGI*> split;
    for (int i = 0; i < count; ++i)
        if (pieces[i] != nullptr && pieces[i]->CompType() == FACE_TYPE)
            split.push_back(static_cast<const gml_FaceGI*>(pieces[i]));
    mem_Free(pieces);
    count = static_cast<int>(split.size());
    for (int i = 0; i < count; ++i)
        if (std::find(m_faces.begin(), m_faces.end(), split[i]) == m_faces.end()) m_faces.push_back(split[i]);
    // Without new points the triangles stand as they are.
    if (b == a) return;
    // Insertion starts from clean marks, with each index equal to the triangle's position in
    // m_tris.
    for (std::size_t i = 0; i < m_tris.size(); ++i) {
        m_tris[i]->SetExcluded(false);
        m_tris[i]->SetVisited(false);
        m_tris[i]->SetIndex(static_cast<int>(i));
    }
    InsertNewGeneratorPoints(a);
    gml_CoedgeList seen;
    std::vector<dtr_SegLink*> segs;
    for (int i = 0; i < count; ++i) {
        int nc = 0;
        const gml_CoedgeGI** coedges = gml_GetFaceCoedges(split[i], nc);
        for (int c = 0; c < nc; ++c) {
            // An edge shared by two of the split faces is met twice, and its segment should be
            // listed once.
            if (seen.EdgeInList(*coedges[c])) continue;
            seen.Append(*coedges[c]);
            if (dtr_SegLink* s = EdgeSegment(coedges[c])) segs.push_back(s);
        }
        mem_Free(coedges);
    }
    // Repeats until a round splits nothing. Unlike Triangulate, this covers only the segments of
    // the split faces and does not refine curved edges or project vertices.
    for (;;) {
        EnsureBoundaryPieces();
        const bool added = SplitEncroachedPieces(segs.data(), static_cast<int>(segs.size()));
        CountAddedPoints();
        if (!added) break;
        EnsureBoundaryPieces();
    }
    EnsureBoundaryPieces();
}

void dtr_Triang2D::PrintTriangulation() const {
    if (typ_DebugFlags::GetDebugFlags(806) < 3 || m_generator == nullptr) return;
    std::ostream& out = std::cerr;
    out << "THE DELAUNAY POINT SET\n";
    const int n = NumOfDPoints();
    for (int i = 0; i < n; ++i) m_generator->GetDPoint(i)->Print(m_face);
    out << "THE DELAUNAY EDGES - Start and end pt, adjacent tri's \n";
    for (int i = 0; i < n; ++i) {
        dtr_DelPoint* p = m_generator->GetDPoint(i);
        dtr_DelEdge* entry = p->GetDelEdge();
        if (entry == nullptr) continue;
        dtr_DelEdge* e = entry;
        do {
            dtr_DelPoint* q = e->other_end(p);
            // Each edge lies in the rings of both its ends. Printing it only from the end with the
            // lower index lists it once.
            if (p->GetIndex() < q->GetIndex()) {
                out << p->GetIndex() << "   " << q->GetIndex();
                for (int k = 0; k < 2; ++k) {
                    if (e->AdjTri(k) != nullptr)
                        out << "   " << e->AdjTri(k)->GetIndex();
                    else
                        out << "   -";
                }
                out << "\n";
            }
            e = e->next_around_pt(p);
        } while (e != nullptr && e != entry);
    }
    out << "THE TRIANGLE DATA STRUCTURE \n";
    for (std::size_t i = 0; i < m_tris.size(); ++i) {
        const dtr_DelTri* t = m_tris[i];
        out << i << "   " << t->GetDPoint(0)->GetIndex() << "   " << t->GetDPoint(1)->GetIndex() << "   "
            << t->GetDPoint(2)->GetIndex();
        for (int k = 0; k < 3; ++k) {
            if (t->GetNgbrTri(k) != nullptr)
                out << "   " << t->GetNgbrTri(k)->GetIndex();
            else
                out << "   -";
        }
        out << "\n";
    }
}
