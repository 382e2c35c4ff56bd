// Classification of dtr_Triang2D's triangles as inside or outside the face, the domain triangles
// of one face, and the mesh made of them.
#include <algorithm>
#include <vector>

#include "app/bme/bme_ElementClass.h"
#include "app/bme/bme_ElementData.h"
#include "app/gsl/gsl_Point.h"
#include "app/mem/mem_Alloc.h"
#include "dtr/impl/dtr_DelEdge.h"
#include "dtr/impl/dtr_DelPoint.h"
#include "dtr/impl/dtr_DelTri.h"
#include "dtr/impl/dtr_PointGenerator.h"
#include "dtr/impl/dtr_SegLink.h"
#include "dtr/impl/dtr_Triang2D.h"
#include "gml/impl/gml_CoedgeGI.h"
#include "gml/impl/gml_Functions.h"
#include "msh/impl/msh_Mesh2D.h"
#include "msh/impl/msh_NodeData.h"

namespace {
// Whether t has the corners p then q in counter-clockwise order (t lies left of p->q).
bool LeftOf(const dtr_DelTri* t, const dtr_DelPoint* p, const dtr_DelPoint* q) {
    // The remainder closes the cycle: for corners (q, r, p), i = 2 finds p and (2 + 1) % 3 = 0
    // finds q, so the result does not depend on which corner is stored first.
    for (int i = 0; i < 3; ++i)
        if (t->GetDPoint(i) == p && t->GetDPoint((i + 1) % 3) == q) return true;
    return false;
}

// Walks the coedges that share e's edge and returns true when another one lies in e's own loop, so
// that the loop runs along the edge twice and has face on both sides of it. The walk ends on null,
// on coming back to e, or after 999 coedges, so a ring that never returns to e cannot hang it.
bool TwiceInLoop(const gml_CoedgeGI* e) {
    int guard = 0;
    for (const gml_CoedgeGI* k = e->NextOnEdge(); k != nullptr && k != e && ++guard < 1000;
         k = k->NextOnEdge())
        if (e->InSameLoop(k)) return true;
    return false;
}
}  // namespace

// Gives the triangles their types in four ordered steps: around the super points, then along the
// boundary pieces, then outward into the rest. Each boundary piece must already be an edge of the
// triangulation, or step 3 fails. Triangle indices must equal positions in m_tris, because the
// segment records store them.
void dtr_Triang2D::Classify() {
    // 1. Triangles touching the super points are outside.
    for (int s = 0; s < 3; ++s) {
        dtr_DelPoint* p = m_generator->GetDPoint(s);
        dtr_DelEdge* entry = p->GetDelEdge();
        if (entry == nullptr) continue;
        dtr_DelEdge* e = entry;
        int guard = 0;
        // Circles p edge by edge until the entry edge comes round again; the test sits at the end
        // because e starts out equal to entry. Neighbouring edges share a triangle, and setting
        // the type twice changes nothing.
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
        // The records hold positions in m_tris. One unknown triangle among them discards the whole
        // record, because step 3 skips a segment that has any record and otherwise appends for all
        // of its pieces from k = 0.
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
        // Looks for a reason to keep the far side of the edge: either the loop uses the edge
        // twice, or another coedge of the edge belongs to a face in m_faces. Without either, the
        // far side is outside.
        if (seg->NoPtsOnEdge() > 1 && (coedge->NextOnEdge() != nullptr && coedge->NextOnEdge() != coedge)) {
            twice = TwiceInLoop(coedge);
            int guard = 0;
            for (const gml_CoedgeGI* k = coedge->NextOnEdge(); k != nullptr && k != coedge && ++guard < 1000;
                 k = k->NextOnEdge())
                if (std::find(m_faces.begin(), m_faces.end(), k->GetFacePtr()) != m_faces.end()) shared = true;
        }
        // A segment with n points has n - 1 pieces: 5 points give k = 0 to 3. The two appends
        // below run once per piece, so entry k of both records belongs to the piece from point k
        // to point k + 1.
        for (int k = 0; k + 1 < seg->NoPtsOnEdge(); ++k) {
            dtr_DelPoint* p = m_generator->GetDPoint(seg->DelPt(k));
            dtr_DelPoint* q = m_generator->GetDPoint(seg->DelPt(k + 1));
            dtr_DelEdge* e = FindEdge(p, q);
            if (e == nullptr) Fail("dtr_Triang2D*** TRIANGULATION TOPOLOGY CORRUPTED", __LINE__);
            dtr_DelTri* t0 = e->AdjTri(0);
            dtr_DelTri* t1 = e->AdjTri(1);
            if (t0 == nullptr || t1 == nullptr)
                Fail("dtr_Triang2D*** TRIANGULATION TOPOLOGY CORRUPTED", __LINE__);
            // The edge may hold its two triangles in either slot, so the side is read from the
            // corner order. If t0 has corners (r, p, q), it is left of p->q and t1 is right; with
            // m_aligned set, t0 is then the face side.
            const bool t0Left = LeftOf(t0, p, q);
            dtr_DelTri* left = t0Left ? t0 : t1;
            dtr_DelTri* right = t0Left ? t1 : t0;
            dtr_DelTri* faceSide = m_aligned ? left : right;
            dtr_DelTri* otherSide = m_aligned ? right : left;
            seg->AppendFaceSideTri(faceSide->GetIndex());
            seg->AppendOtherSideTri(otherSide->GetIndex());
            if (faceSide->type() == dtr_UNKNOWN_TYPE || otherSide->type() == dtr_UNKNOWN_TYPE) {
                // Only unknown triangles get a type here, so one that step 1 or an earlier piece
                // has settled keeps its type.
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

// Types start from its neighbours, then visits unknown neighbours of higher index. It must run
// after the boundary pieces are typed: a triangle that is still unknown then has no side on a
// piece, so a neighbour with a known type lies on the same side of the boundary and its type can
// be copied.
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
        // f refers into the vector, and push_back may move the elements. The triangle is therefore
        // read and f.next advanced before the push, and f is not used after it.
        Frame& f = stack.back();
        if (f.next == 3) {
            stack.pop_back();
            continue;
        }
        dtr_DelTri* t = f.tri;
        dtr_DelTri* n = t->GetNgbrTri(f.next++);
        // Going only to higher indices means no triangle can occur twice on the stack, so the walk
        // ends even where settle found no known neighbour to copy from.
        if (n != nullptr && n->type() == dtr_UNKNOWN_TYPE && n->GetIndex() > t->GetIndex()) {
            settle(n);
            stack.push_back({n, 0});
        }
    }
}

// Returns m_domain itself, so a later call for another face overwrites the list the caller holds.
// Without m_shared the face is ignored and the list is built once; with it, the list is kept for
// the last face asked for.
const std::vector<dtr_DelTri*>& dtr_Triang2D::GetDomainTriangles(const gml_FaceGI* face) {
    if (!m_shared) {
        if (!m_domain.empty()) return m_domain;
        for (dtr_DelTri* t : m_tris)
            if (t->type() != dtr_OUTSIDE_TYPE) {
                // From here on the index is the position in m_domain, not in m_tris. If only
                // triangles 1 and 3 qualify, they become 0 and 1.
                t->SetIndex(static_cast<int>(m_domain.size()));
                m_domain.push_back(t);
            }
        return m_domain;
    }
    if (face == m_domainFace && m_domainFace != nullptr) return m_domain;
    // The clean-up at the end resets only triangles that are in the domain. Those excluded on the
    // far side of a piece can keep their flag, so all triangles are reset before another face is
    // handled.
    if (m_domainFace != nullptr)
        for (dtr_DelTri* t : m_tris) {
            t->SetExcluded(false);
            t->SetVisited(false);
        }
    m_domain.clear();
    m_domainFace = face;
    // With a single face no boundary has to be traced. The indices here are positions in m_tris,
    // unlike in the other two paths.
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
        // Decides which recorded side belongs to this face. If the segment was recorded with a
        // coedge from V1 to V2 and this face's coedge runs from V2 to V1, same is false: the
        // recorded other side seeds this face and the recorded face side is excluded.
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
    // The coedge array belongs to this method once gml_GetFaceCoedges returns it; the loop above
    // was its last use.
    mem_Free(coedges);
    // A triangle with two sides on the boundary is seeded twice; the visited flag lets it into the
    // list once.
    for (dtr_DelTri* s : seeds)
        if (!s->IsVisited()) {
            s->SetVisited(true);
            m_domain.push_back(s);
        }
    // m_domain serves as its own queue: triangles appended here are reached later by the same
    // loop. It runs by index and rereads the size because push_back can move the elements.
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

// Builds a new mesh from the points and the domain triangles. Mode 0 takes 3D positions; modes 1
// and 2 take the two variants of the planar coordinates with z = 0, mode 2 being the one the
// orientation tests use. Any other mode appends no nodes.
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
        // Undoes what GetDomainTriangles may have left behind: the excluded flag is cleared before
        // IsDomainTri is asked, and the index is the position in m_tris again.
        t->SetExcluded(false);
        t->SetIndex(static_cast<int>(i));
        if (!t->IsDomainTri()) continue;
        // The three super points come first among the points and get no node, so node numbers lie
        // 3 below point indices: corners 3, 7, 5 become nodes 0, 4, 2.
        for (int k = 0; k < 3; ++k) connectivity.push_back(t->GetDPoint(k)->GetIndex() - 3);
    }
    const int count = static_cast<int>(connectivity.size() / 3);
    bme_ElementClass* cls = bme_ElementClass::ConstructObject(count, "S3R", connectivity.data(), 3);
    auto* elements = new bme_ElementData(1, &cls);
    return new msh_Mesh2D(0, nodes, elements, nullptr, 3);
}
