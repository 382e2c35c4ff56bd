// Construction, triangulation driver, classification, domain triangles, mesh output, shared
// mode and destruction of dtr_Triang2D.
#include "dtr/impl/dtr_Triang2D.h"

#include <algorithm>
#include <iostream>
#include <unordered_set>

#include "app/atr/atr_String.h"
#include "app/bme/bme_ElementClass.h"
#include "app/bme/bme_ElementData.h"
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
#include "msh/impl/msh_Mesh2D.h"
#include "msh/impl/msh_NodeData.h"
#include "mut/impl/mut_MesException.h"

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
    if (face == nullptr) Fail("dtr_Triang2D*** NULL face passed to constructor", __LINE__);
    ComputeAligned();
    m_generator = new dtr_PointGenerator(face, std::max(capacity / 2, 8));
    m_planar = face->Type() == 1;
}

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
    if (m_face->EvaluateDerivs(first, second, false, uv.X(), uv.Y()) && first != nullptr) {
        m_aligned = first[0]->Cross(*first[1]).Dot(normal) >= 0.0;
        delete first[0];
        delete first[1];
        mem_Free(first);   // the face hands the array from mem_Malloc
    }
}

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
        for (dtr_DelTri* t : m_tris)
            for (int k = 0; k < 3; ++k)
                if (t->GetDelEdge(k) != nullptr) edges.insert(t->GetDelEdge(k));
        for (auto it = m_tris.rbegin(); it != m_tris.rend(); ++it) delete *it;
        m_tris.clear();
        // Each edge unlinks itself from the live edges of its rings, so any order is safe.
        for (dtr_DelEdge* e : edges) delete e;
        delete m_generator;
    }
    for (Pending& p : m_pending) delete p.point;
}

int dtr_Triang2D::NumOfDPoints() const {
    return m_generator != nullptr ? m_generator->NumOfDPoints() : 0;
}

dtr_DelPoint* dtr_Triang2D::GetDPoint(int i) const {
    if (m_generator == nullptr) Fail("dtr_Triang2D*** FACE CANNOT BE TRIANGULATED", __LINE__);
    return m_generator->GetDPoint(i);
}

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
        if (!InsertPoint(p, nullptr) && failed != nullptr) failed->push_back(p);
    }
}

bool dtr_Triang2D::InsertNewGeneratorPoints(int from) {
    std::vector<dtr_DelPoint*> points;
    const int n = NumOfDPoints();
    for (int i = from; i < n; ++i) points.push_back(m_generator->GetDPoint(i));
    InsertInOrder(points, nullptr);
    return n > from;
}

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
            m_shortCoedgeLimit = nc > 0 ? 0.1 * total / nc : 0.0;
        }
        m_initialPoints = NumOfDPoints();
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
        for (dtr_DelPoint* p : failed)
            if (!InsertPoint(p, nullptr)) Fail("dtr_Triang2D*** FACE CANNOT BE TRIANGULATED", __LINE__);

        int count = 0;
        segments = m_generator->EdgeSegments(count);
        bool encroached = true;
        bool curved = true;
        while (encroached || curved) {
            EnsureBoundaryPieces();
            encroached = SplitEncroachedPieces(segments, count);
            if (encroached) EnsureBoundaryPieces();
            curved = RefineCurvedEdges();
            CountAddedPoints();
        }
        ProjectVerticesOntoEdges();
        EnsureBoundaryPieces();
        delete[] segments;
        segments = nullptr;
    } catch (const mut_MesException&) {
        delete[] segments;
        if (m_generator != nullptr && m_generator->ShortestEdgeRatio() < 0.00001)
            cmdC_WIP::Get().Warning(atr_String(
                "The autosubdivision failure may be due to the presence of short edges.\n"
                "Use the Query->Geometry-diagnostics tool in the Part Module to check the part."));
        throw;
    }
}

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

namespace {
// Whether t has the corners p then q in counter-clockwise order (t lies left of p->q).
bool LeftOf(const dtr_DelTri* t, const dtr_DelPoint* p, const dtr_DelPoint* q) {
    for (int i = 0; i < 3; ++i)
        if (t->GetDPoint(i) == p && t->GetDPoint((i + 1) % 3) == q) return true;
    return false;
}

bool TwiceInLoop(const gml_CoedgeGI* e) {
    int guard = 0;
    for (const gml_CoedgeGI* k = e->NextOnEdge(); k != nullptr && k != e && ++guard < 1000;
         k = k->NextOnEdge())
        if (e->InSameLoop(k)) return true;
    return false;
}
}  // namespace

void dtr_Triang2D::Classify() {
    // 1. Triangles touching the super points are outside.
    for (int s = 0; s < 3; ++s) {
        dtr_DelPoint* p = m_generator->GetDPoint(s);
        dtr_DelEdge* entry = p->GetDelEdge();
        if (entry == nullptr) continue;
        dtr_DelEdge* e = entry;
        int guard = 0;
        do {
            for (int k = 0; k < 2; ++k)
                if (e->AdjTri(k) != nullptr) e->AdjTri(k)->SetType(dtr_OUTSIDE_TYPE);
            e = e->next_around_pt(p);
        } while (e != nullptr && e != entry && ++guard < 1000000);
    }
    const int nseg = m_generator->NumEdgeSegments();
    // 2. Stale records go.
    for (int j = 0; j < nseg; ++j) {
        dtr_SegLink* seg = m_generator->EdgeSegment(j);
        if (!seg->HasFaceSideTris()) continue;
        bool stale = false;
        for (int k = 0; k < seg->NumFaceSideTris() && !stale; ++k)
            stale = m_tris[static_cast<std::size_t>(seg->FaceSideTri(k))]->type() == dtr_UNKNOWN_TYPE ||
                    m_tris[static_cast<std::size_t>(seg->OtherSideTri(k))]->type() == dtr_UNKNOWN_TYPE;
        if (stale) seg->ClearTris();
    }
    // 3. Both sides of every piece.
    for (int j = 0; j < nseg; ++j) {
        dtr_SegLink* seg = m_generator->EdgeSegment(j);
        if (seg->HasFaceSideTris()) continue;
        const gml_CoedgeGI* coedge = seg->GetCoedge();
        bool twice = false;
        bool shared = false;
        if (seg->NoPtsOnEdge() > 1 && (coedge->NextOnEdge() != nullptr && coedge->NextOnEdge() != coedge)) {
            twice = TwiceInLoop(coedge);
            int guard = 0;
            for (const gml_CoedgeGI* k = coedge->NextOnEdge(); k != nullptr && k != coedge && ++guard < 1000;
                 k = k->NextOnEdge())
                if (std::find(m_faces.begin(), m_faces.end(), k->GetFacePtr()) != m_faces.end()) shared = true;
        }
        for (int k = 0; k + 1 < seg->NoPtsOnEdge(); ++k) {
            dtr_DelPoint* p = m_generator->GetDPoint(seg->DelPt(k));
            dtr_DelPoint* q = m_generator->GetDPoint(seg->DelPt(k + 1));
            dtr_DelEdge* e = FindEdge(p, q);
            if (e == nullptr) Fail("dtr_Triang2D*** TRIANGULATION TOPOLOGY CORRUPTED", __LINE__);
            dtr_DelTri* t0 = e->AdjTri(0);
            dtr_DelTri* t1 = e->AdjTri(1);
            if (t0 == nullptr || t1 == nullptr)
                Fail("dtr_Triang2D*** TRIANGULATION TOPOLOGY CORRUPTED", __LINE__);
            const bool t0Left = LeftOf(t0, p, q);
            dtr_DelTri* left = t0Left ? t0 : t1;
            dtr_DelTri* right = t0Left ? t1 : t0;
            dtr_DelTri* faceSide = m_aligned ? left : right;
            dtr_DelTri* otherSide = m_aligned ? right : left;
            seg->AppendFaceSideTri(faceSide->GetIndex());
            seg->AppendOtherSideTri(otherSide->GetIndex());
            if (faceSide->type() == dtr_UNKNOWN_TYPE || otherSide->type() == dtr_UNKNOWN_TYPE) {
                if (faceSide->type() == dtr_UNKNOWN_TYPE) faceSide->SetType(dtr_INSIDE_TYPE);
                if (otherSide->type() == dtr_UNKNOWN_TYPE)
                    otherSide->SetType(twice || shared ? dtr_INSIDE_TYPE : dtr_OUTSIDE_TYPE);
            }
        }
    }
    // 4. Spread into the rest.
    for (std::size_t i = 0; i < m_tris.size(); ++i)
        if (m_tris[i]->type() == dtr_UNKNOWN_TYPE) Propagate(m_tris[i]);
}

void dtr_Triang2D::Propagate(dtr_DelTri* start) {
    // Depth first in neighbour order, as a recursion would visit, on an explicit stack so that
    // large faces cannot overflow the call stack.
    const auto settle = [](dtr_DelTri* t) {
        for (int i = 0; i < 3; ++i) {
            dtr_DelTri* n = t->GetNgbrTri(i);
            if (n != nullptr && n->type() != dtr_UNKNOWN_TYPE)
                t->SetType(n->IsDomainTri() ? dtr_INSIDE_TYPE : dtr_OUTSIDE_TYPE);
        }
    };
    if (start->type() != dtr_UNKNOWN_TYPE) return;
    struct Frame {
        dtr_DelTri* tri;
        int next;
    };
    std::vector<Frame> stack;
    settle(start);
    stack.push_back({start, 0});
    while (!stack.empty()) {
        Frame& f = stack.back();
        if (f.next == 3) {
            stack.pop_back();
            continue;
        }
        dtr_DelTri* t = f.tri;
        dtr_DelTri* n = t->GetNgbrTri(f.next++);
        if (n != nullptr && n->type() == dtr_UNKNOWN_TYPE && n->GetIndex() > t->GetIndex()) {
            settle(n);
            stack.push_back({n, 0});
        }
    }
}

const std::vector<dtr_DelTri*>& dtr_Triang2D::GetDomainTriangles(const gml_FaceGI* face) {
    if (!m_shared) {
        if (!m_domain.empty()) return m_domain;
        for (dtr_DelTri* t : m_tris)
            if (t->type() != dtr_OUTSIDE_TYPE) {
                t->SetIndex(static_cast<int>(m_domain.size()));
                m_domain.push_back(t);
            }
        return m_domain;
    }
    if (face == m_domainFace && m_domainFace != nullptr) return m_domain;
    if (m_domainFace != nullptr)
        for (dtr_DelTri* t : m_tris) {
            t->SetExcluded(false);
            t->SetVisited(false);
        }
    m_domain.clear();
    m_domainFace = face;
    if (m_faces.size() == 1) {
        for (std::size_t i = 0; i < m_tris.size(); ++i) {
            m_tris[i]->SetIndex(static_cast<int>(i));
            if (m_tris[i]->IsDomainTri()) m_domain.push_back(m_tris[i]);
        }
        return m_domain;
    }
    int n = 0;
    const gml_CoedgeGI** coedges = gml_GetFaceCoedges(face, n);
    std::vector<dtr_DelTri*> seeds;
    for (int c = 0; c < n; ++c) {
        const gml_CoedgeGI* k = coedges[c];
        dtr_SegLink* seg = EdgeSegment(k);
        if (seg == nullptr) continue;
        const bool twice = TwiceInLoop(k);
        const gml_CoedgeGI* sc = seg->GetCoedge();
        const bool same = sc == k || (sc->StartVertex() == k->StartVertex() && sc->EndVertex() == k->EndVertex());
        for (int j = 0; j + 1 < seg->NoPtsOnEdge() && j < seg->NumFaceSideTris(); ++j) {
            m_generator->GetDPoint(seg->DelPt(j))->SetVisited(false);
            m_generator->GetDPoint(seg->DelPt(j + 1))->SetVisited(false);
            dtr_DelTri* a = m_tris[static_cast<std::size_t>(seg->FaceSideTri(j))];
            dtr_DelTri* b = m_tris[static_cast<std::size_t>(seg->OtherSideTri(j))];
            if (twice) {
                seeds.push_back(a);
                seeds.push_back(b);
            } else if (same) {
                b->SetExcluded(true);
                seeds.push_back(a);
            } else {
                a->SetExcluded(true);
                seeds.push_back(b);
            }
        }
    }
    mem_Free(coedges);
    for (dtr_DelTri* s : seeds)
        if (!s->IsVisited()) {
            s->SetVisited(true);
            m_domain.push_back(s);
        }
    for (std::size_t i = 0; i < m_domain.size(); ++i)
        for (int k = 0; k < 3; ++k) {
            dtr_DelTri* nb = m_domain[i]->GetNgbrTri(k);
            if (nb != nullptr && nb->IsDomainTri() && !nb->IsVisited()) {
                nb->SetVisited(true);
                m_domain.push_back(nb);
            }
        }
    for (std::size_t i = 0; i < m_domain.size(); ++i) {
        m_domain[i]->SetVisited(false);
        m_domain[i]->SetExcluded(false);
        m_domain[i]->SetIndex(static_cast<int>(i));
    }
    return m_domain;
}

msh_Mesh2D* dtr_Triang2D::MakeMesh2D(int mode) {
    if (m_generator == nullptr) Fail("dtr_Triang2D*** FACE CANNOT BE TRIANGULATED", __LINE__);
    const int n = NumOfDPoints();
    auto* nodes = new msh_NodeData(static_cast<unsigned>(std::max(n, 1)), 2.0);
    for (int i = 0; i < n; ++i) {
        dtr_DelPoint* p = m_generator->GetDPoint(i);
        if (p->BdyElementType() == dtr_DPSuperVertex) continue;
        if (mode == 0) {
            const gsl_Point& q = p->GetPosition3D();
            nodes->Append(static_cast<float>(q.X()), static_cast<float>(q.Y()), static_cast<float>(q.Z()),
                          msh_MeshNodeType(0));
        } else if (mode == 1) {
            nodes->Append(static_cast<float>(p->x(false)), static_cast<float>(p->y(false)), 0.0f,
                          msh_MeshNodeType(0));
        } else if (mode == 2) {
            nodes->Append(static_cast<float>(p->x(true)), static_cast<float>(p->y(true)), 0.0f,
                          msh_MeshNodeType(0));
        }
    }
    std::vector<int> connectivity;
    for (std::size_t i = 0; i < m_tris.size(); ++i) {
        dtr_DelTri* t = m_tris[i];
        t->SetExcluded(false);
        t->SetIndex(static_cast<int>(i));
        if (!t->IsDomainTri()) continue;
        for (int k = 0; k < 3; ++k) connectivity.push_back(t->GetDPoint(k)->GetIndex() - 3);
    }
    const int count = static_cast<int>(connectivity.size() / 3);
    bme_ElementClass* cls = bme_ElementClass::ConstructObject(count, "S3R", connectivity.data(), 3);
    auto* elements = new bme_ElementData(1, &cls);
    return new msh_Mesh2D(0, nodes, elements, nullptr, 3);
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
    pending.point = new dtr_DelPoint(uv.X(), uv.Y(), t, p, -1, dtr_DPOnEdge, coedge);
    m_pending.push_back(pending);
}

void dtr_Triang2D::UpdateAfterSplit(const gml_FaceGI* face) {
    if (m_generator == nullptr) Fail("dtr_Triang2D*** FACE CANNOT BE TRIANGULATED", __LINE__);
    m_domainFace = nullptr;
    m_domain.clear();
    const int a = NumOfDPoints();
    std::vector<Pending> pending;
    pending.swap(m_pending);
    for (std::size_t i = 0; i < pending.size(); ++i) {
        if (pending[i].segment == nullptr) {
            delete pending[i].point;
            continue;
        }
        try {
            m_generator->AddPoint(pending[i].point, pending[i].segment, pending[i].frame);
        } catch (...) {
            for (std::size_t k = i + 1; k < pending.size(); ++k) delete pending[k].point;
            throw;
        }
    }
    // The generator binds the segments to the model's new coedges, trims and re-segments them and
    // discretises the split line.
    m_generator->UpdateAfterSplit(face);
    m_segmentsOfCount = -1;
    m_face = m_generator->Face();
    {
        const gml_GeometricModel* model = m_generator->Model();
        std::vector<const gml_FaceGI*> live;
        if (model != nullptr) {
            const gml_GeometricModel::CompList& all = model->GetComps(FACE_TYPE);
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
    if (b == a) return;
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
            if (seen.EdgeInList(*coedges[c])) continue;
            seen.Append(*coedges[c]);
            if (dtr_SegLink* s = EdgeSegment(coedges[c])) segs.push_back(s);
        }
        mem_Free(coedges);
    }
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
