// The automatic virtual topology's passes over small faces and short edges.
#include "vtp/impl/vtp_AutoVirtualTopoBuilder.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "app/cmdC/cmdC_WIP.h"
#include "app/gsl/gsl_Functions.h"
#include "app/gsl/gsl_Point.h"
#include "app/gsl/gsl_Util.h"
#include "app/mem/mem_Alloc.h"
#include "gml/impl/gml_CoedgeGI.h"
#include "gml/impl/gml_CoedgeList.h"
#include "gml/impl/gml_FaceGI.h"
#include "gml/impl/gml_Functions.h"
#include "gml/impl/gml_GeometricModel.h"
#include "gml/impl/gml_InstanceGC.h"
#include "gml/impl/gml_ShapeQueries.h"
#include "gml/impl/gml_Types.h"
#include "gml/impl/gml_VertexGI.h"
#include "vtp/impl/vtp_SoftValidity.h"
#include "vtp/impl/vtp_AutoVirtualTopoWalks.h"

using namespace vtp_walks;

// --- small faces ----------------------------------------------------------------------------------

double vtp_AutoVirtualTopoBuilder::FaceArea(const gml_FaceGI* face) const {
    // Areas are measured on first use and kept by face index. A face whose index is not positive
    // has no slot and is measured at each call.
    const int i = Index(face);
    if (i <= 0) return face ? face->GetFacetsArea() : 0.0;
    if (static_cast<int>(m_FaceAreas.size()) <= i) m_FaceAreas.resize(static_cast<std::size_t>(i) + 1, -1.0);
    double& area = m_FaceAreas[static_cast<std::size_t>(i)];
    // New slots are filled with -1.0, which no area can be, so a negative value means not measured
    // yet, and a real area of 0.0 is kept like any other.
    if (area < 0.0) area = face->GetFacetsArea();
    return area;
}

const std::vector<const gml_CoedgeGI*>& vtp_AutoVirtualTopoBuilder::CoedgesOf(const gml_FaceGI* face) const {
    // Lists are built on first use and kept by face index; an index that is not positive gives the
    // shared empty list.
    static const std::vector<const gml_CoedgeGI*> none;
    const int i = Index(face);
    if (i <= 0) return none;
    if (static_cast<int>(m_FaceCoedges.size()) <= i) m_FaceCoedges.resize(static_cast<std::size_t>(i) + 1);
    auto& slot = m_FaceCoedges[static_cast<std::size_t>(i)];
    // Each list sits in its own allocation, so growing m_FaceCoedges moves the pointers and not
    // the lists. SoftenInside depends on this: it holds a reference to one face's list while
    // asking for those of others.
    if (!slot) slot = std::make_unique<std::vector<const gml_CoedgeGI*>>(FaceCoedges(face));
    return *slot;
}

std::vector<std::vector<const gml_CoedgeGI*>> vtp_AutoVirtualTopoBuilder::LoopsOf(const gml_FaceGI* face) const {
    // The face lists its coedges loop by loop, each loop from its first coedge.
    std::vector<std::vector<const gml_CoedgeGI*>> loops;
    omi_BlkBitVect seen;
    for (const gml_CoedgeGI* c : CoedgesOf(face)) {
        if (seen.Test(Index(c))) continue;
        loops.push_back(gml_LoopCoedges(c));
        // Marking the whole loop makes the remaining coedges of it pass by, so each loop is listed
        // once and begins with the coedge the face lists first.
        for (const gml_CoedgeGI* k : loops.back()) seen.Set(Index(k));
    }
    return loops;
}

int vtp_AutoVirtualTopoBuilder::FaceGroup(int face) const {
    // Follows the parent links to the root, which stands for the whole group of merged faces. The
    // face must be a valid index into m_FaceGroups, which the callers check beforehand.
    int root = face;
    while (m_FaceGroups[static_cast<std::size_t>(root)] != root) root = m_FaceGroups[static_cast<std::size_t>(root)];
    // Points everything on the path straight at the root to shorten later lookups. With links 5 to
    // 3 to 1, both 5 and 3 point to 1 afterwards.
    while (m_FaceGroups[static_cast<std::size_t>(face)] != root) {
        const int next = m_FaceGroups[static_cast<std::size_t>(face)];
        m_FaceGroups[static_cast<std::size_t>(face)] = root;
        face = next;
    }
    return root;
}

// Joins the face of every coedge of the soft edge's ring with the face of the coedge after it,
// as a walk across soft coedges to their partners' faces would.
void vtp_AutoVirtualTopoBuilder::JoinFaceGroups(const gml_CoedgeGI* c) {
    for (const gml_CoedgeGI* p : Ring(c)) {
        const gml_CoedgeGI* q = Partner(p);
        // A missing partner gives index 0, which the test below skips, so a boundary coedge joins
        // nothing.
        const int a = Index(p->GetFacePtr()), b = q ? Index(q->GetFacePtr()) : 0;
        if (a <= 0 || b <= 0 || a >= static_cast<int>(m_FaceGroups.size()) || b >= static_cast<int>(m_FaceGroups.size()))
            continue;
        const int ra = FaceGroup(a), rb = FaceGroup(b);
        // Faces already in one group must be left alone, or the area of the group would be added
        // to itself.
        if (ra == rb) continue;
        m_FaceGroups[static_cast<std::size_t>(rb)] = ra;
        // Only the area at the root is kept up to date. Joining groups of 3.0 and 4.0 leaves 7.0
        // at ra and a stale 4.0 at rb, which is not read again because areas are looked up through
        // FaceGroup.
        m_GroupAreas[static_cast<std::size_t>(ra)] += m_GroupAreas[static_cast<std::size_t>(rb)];
    }
}

void vtp_AutoVirtualTopoBuilder::RebuildFaceGroups() const {
    // Starts with every face as its own group holding its own area and then joins across all edges
    // that are soft now. This gives the merged areas afresh, whatever the groups held before.
    const CompList& faces = m_Model->GetComps(FACE_TYPE);
    int size = 1;
    // The size is one more than the highest face index, so that the index itself can be used as
    // the position. Slot 0 belongs to no face.
    for (int i = 0; i < faces.length(); ++i) size = std::max(size, Index(faces.at(i)) + 1);
    m_FaceGroups.assign(static_cast<std::size_t>(size), 0);
    m_GroupAreas.assign(static_cast<std::size_t>(size), 0.0);
    for (int i = 0; i < size; ++i) m_FaceGroups[static_cast<std::size_t>(i)] = i;
    for (int i = 0; i < faces.length(); ++i) {
        const auto* f = dynamic_cast<const gml_FaceGI*>(faces.at(i));
        if (f && Index(f) > 0) m_GroupAreas[static_cast<std::size_t>(Index(f))] = FaceArea(f);
    }
    m_FaceGroupsValid = true;
    auto* self = const_cast<vtp_AutoVirtualTopoBuilder*>(this);
    for (omi_BlkBitVectTrav t(m_SoftEdgeSet); t.More(); t.Next())
        if (const gml_CoedgeGI* c = m_Model->GetCoedge(t.Current())) self->JoinFaceGroups(c);
}

double vtp_AutoVirtualTopoBuilder::VirtualFaceArea(const gml_FaceGI* face) const {
    // Gives the area of everything merged with the face so far, not just of the face itself. The
    // groups are rebuilt here when they are marked out of date. A face outside the tables falls
    // back to its own area, and null counts as 0.0.
    if (!face) return 0.0;
    if (!m_FaceGroupsValid) RebuildFaceGroups();
    const int i = Index(face);
    if (i <= 0 || i >= static_cast<int>(m_FaceGroups.size())) return FaceArea(face);
    return m_GroupAreas[static_cast<std::size_t>(FaceGroup(i))];
}

void vtp_AutoVirtualTopoBuilder::StartCluster(const gml_FaceGI* face) {
    // The starting face takes position 0 but is not marked in m_ClusterSet, which
    // AbsorbAroundVertices allows for when it counts. The area begins with all that is already
    // merged with the face, so a small face inside a large merged one needs no growth.
    m_Cluster.assign(1, face);
    m_ClusterSet.Clear();
    m_AddedAroundVertices.Clear();
    m_ClusterArea = VirtualFaceArea(face);
}

void vtp_AutoVirtualTopoBuilder::AddToCluster(const gml_FaceGI* face) {
    // SmallFacePass walks this list by index while it grows, so a face added here is grown from in
    // its turn.
    m_Cluster.push_back(face);
    m_ClusterSet.Set(Index(face));
    m_ClusterArea += FaceArea(face);
}

void vtp_AutoVirtualTopoBuilder::SmallFacePass() {
    // Grows a cluster of neighbours around each small face until its area reaches the limit, and
    // then softens the edges left between the cluster's faces.
    Milestone("Merging small faces...");
    cow_List<gml_InstanceGC> small;
    if (m_WholeModel)
        gml_GetSmallFaces(*m_Model, m_Instance, m_SmallFaceArea, small);
    else
        gml_GetSmallFaces(m_Scope, m_Instance, m_SmallFaceArea, small);
    // Refusals recorded by earlier passes are forgotten, because an edge refused there may still
    // be softened for the sake of a small face.
    m_RejectedEdges.Clear();
    m_BlendRejectedEdges.Clear();
    for (int i = 0; i < small.Size(); ++i) {
        Poll(2161);
        const auto* q = dynamic_cast<const gml_FaceGI*>(small[i].Component());
        if (!q) continue;
        StartCluster(q);
        // The size is read again in each round because GrowFrom appends to the list; an iterator
        // could be left dangling by that. With a limit of 10, a start of 3 and neighbours of 4 and
        // 5 added in successive rounds, the area goes 3, 7, 12 and growth stops.
        for (std::size_t k = 0; k < m_Cluster.size() && m_ClusterArea < m_SmallFaceArea; ++k) GrowFrom(m_Cluster[k]);
        // Position 0 is left out; its edges to the other members are reached from their side.
        for (std::size_t k = 1; k < m_Cluster.size(); ++k) SoftenInside(m_Cluster[k]);
    }
}

void vtp_AutoVirtualTopoBuilder::GrowFrom(const gml_FaceGI* face) {
    // One good neighbour that lifts the cluster over the limit is enough. Failing that, the face
    // is merged across each edge that allows it, and the cluster goes on growing from the faces
    // gained.
    if (MergeAcrossBestEdge(face)) return;
    for (const gml_CoedgeGI* c : CoedgesOf(face)) {
        const gml_CoedgeGI* p = Partner(c);
        if (!p || IsRejected(c)) continue;
        if (!MaySoftenEdge(c, false, true)) continue;
        // This has to be tested before the softening, so that the mark goes to edges that the
        // merge itself made soft. ChooseRestoredEdge later looks for this mark.
        if (!IsSoft(c)) m_FaceMergeEdges.Set(Index(c));
        SoftenEdge(c);
        const gml_FaceGI* across = p->GetFacePtr();
        if (across && across != face && !m_ClusterSet.Test(Index(across))) AddToCluster(across);
    }
    AbsorbAroundVertices(face);
}

bool vtp_AutoVirtualTopoBuilder::MergeAcrossBestEdge(const gml_FaceGI* face) {
    // Looks for one edge whose removal brings the cluster over the area limit and leaves
    // well-shaped corners. Returns false without changing anything when there is none, so that
    // GrowFrom can use its slower way.
    const gml_CoedgeGI* best = nullptr;
    const gml_FaceGI* bestFace = nullptr;
    double lb = 0.0, cb = 0.0;
    for (const gml_CoedgeGI* c : CoedgesOf(face)) {
        const gml_CoedgeGI* p = Partner(c);
        if (!p || IsRejected(c) || !MaySoftenEdge(c, false, true)) continue;
        const gml_FaceGI* f2 = p->GetFacePtr();
        if (!f2) continue;
        // The neighbour counts with everything already merged with it. A cluster of 3 beside a
        // face of 2 in a merged group of 20 gives 23.
        const double combined = VirtualFaceArea(f2) + m_ClusterArea;
        if (!(combined > m_SmallFaceArea)) continue;
        const double length = c->EdgeLength();
        // A clearly longer edge wins, and among edges of similar length the smaller combined area
        // does. Against a best length of 10 with area 50, a length of 16 wins outright, 12 wins
        // only with an area below 50, and 6 loses.
        if (best && !(length > 1.5 * lb || (0.667 * lb < length && length <= 1.5 * lb && combined < cb))) continue;
        // A coedge that is its own successor forms the whole loop, so there are no corners whose
        // angles could be tested.
        if (c->Next() == c) {
            best = c;
            bestFace = f2;
            continue;
        }
        const gml_VertexGI* vs = c->StartVertex();
        const gml_VertexGI* ve = c->EndVertex();
        // The names pair the face's own angles, mS and mE, with those of the neighbour, pS and pE,
        // at the start and end vertex of c.
        double mS = 0.0, mE = 0.0, pS = 0.0, pE = 0.0;
        bool ok = MaterialAngle(vs, c, face, mS) && c->Next() && MaterialAngle(ve, c->Next(), face, mE);
        if (ok) {
            // Normally the partner runs the other way and starts where c ends. The angle at ve is
            // then taken at p itself, and the one at vs at the coedge after p.
            if (p->StartVertex() == ve) {
                ok = MaterialAngle(ve, p, f2, pE) && p->Next() && MaterialAngle(vs, p->Next(), f2, pS);
            } else {
                ok = MaterialAngle(vs, p, f2, pS) && MaterialAngle(ve, p, f2, pE);
            }
        }
        // Removing the edge fuses the two corners at each end, so their sum is the corner of the
        // merged face: 1.2 on one side and 1.5 on the other give 2.7. An angle that could not be
        // measured rules the edge out.
        if (!ok || mS > kMergeCornerLimit || mE > kMergeCornerLimit || mS + pS > kMergeCornerLimit ||
            mE + pE > kMergeCornerLimit)
            continue;
        best = c;
        bestFace = f2;
        lb = length;
        cb = combined;
    }
    if (!best) return false;
    if (!IsSoft(best)) m_FaceMergeEdges.Set(Index(best));
    SoftenEdge(best);
    if (!m_ClusterSet.Test(Index(bestFace))) AddToCluster(bestFace);
    return true;
}

void vtp_AutoVirtualTopoBuilder::AbsorbAroundVertices(const gml_FaceGI* face) {
    // Fills in around vertices that the cluster nearly surrounds: where more than two of its faces
    // meet at a vertex of this face, the remaining faces there are taken in as well.
    int n = 0;
    gml_VertexGI** vertices = face->Vertices(n);
    if (!vertices) return;
    // Copying the list lets the array from Vertices be freed at once, before the loop with its
    // early continues.
    std::vector<const gml_VertexGI*> list(vertices, vertices + n);
    mem_Free(vertices);
    for (const gml_VertexGI* v : list) {
        if (!v) continue;
        std::vector<const gml_FaceGI*> around;
        for (const gml_CoedgeGI* e : EdgesAt(v))
            for (const gml_CoedgeGI* p : Ring(e)) {
                const gml_FaceGI* f = p->GetFacePtr();
                if (f && std::find(around.begin(), around.end(), f) == around.end()) around.push_back(f);
            }
        // Counts the face itself when it carries no mark, as the starting face does at first. The
        // loop below counts marked faces only, so the face is not counted twice.
        int inCluster = m_ClusterSet.Test(Index(face)) ? 0 : 1;
        for (const gml_FaceGI* f : around)
            if (m_ClusterSet.Test(Index(f))) ++inCluster;
        // Three are needed: this face and two others. With five faces around the vertex the last
        // two are then added.
        if (inCluster <= 2) continue;
        for (const gml_FaceGI* f : around)
            if (!m_ClusterSet.Test(Index(f))) {
                AddToCluster(f);
                m_AddedAroundVertices.Set(Index(f));
            }
    }
}

void vtp_AutoVirtualTopoBuilder::SoftenInside(const gml_FaceGI* face) {
    // The coedges of the face across which a cluster face lies. A large face (the one the small
    // faces sit in) is reached from the other cluster faces' side, its own coedges being many.
    const std::vector<const gml_CoedgeGI*>& all = CoedgesOf(face);
    std::vector<const gml_CoedgeGI*> own;
    std::vector<const gml_CoedgeGI*> others;
    omi_BlkBitVect seenFaces;
    seenFaces.Set(Index(face));
    for (const gml_FaceGI* g : m_Cluster) {
        if (!g || seenFaces.Test(Index(g)) || !m_ClusterSet.Test(Index(g))) continue;
        seenFaces.Set(Index(g));
        for (const gml_CoedgeGI* c : CoedgesOf(g)) others.push_back(c);
        // Once the neighbours' coedges are as many as the face's own, going through them saves
        // nothing, and the face's own list is used. For a face of 200 coedges with three
        // neighbours of 4 each, 12 are looked at instead.
        if (others.size() >= all.size()) break;
    }
    if (others.size() >= all.size()) {
        own = all;
    } else {
        omi_BlkBitVect taken;
        // The ring leads from a neighbour's coedge to the coedge of the same edge on this face.
        // Marking by index also removes duplicates.
        for (const gml_CoedgeGI* p : others)
            for (const gml_CoedgeGI* c : Ring(p))
                if (c->GetFacePtr() == face) taken.Set(Index(c));
        // In the face's own order.
        for (const gml_CoedgeGI* c : all)
            if (taken.Test(Index(c))) own.push_back(c);
    }
    for (const gml_CoedgeGI* c : own) {
        if (IsSoft(c) || IsRejected(c)) continue;
        const gml_CoedgeGI* p = Partner(c);
        const gml_FaceGI* across = p ? p->GetFacePtr() : nullptr;
        if (!across || !m_ClusterSet.Test(Index(across))) continue;
        bool shortRing = false;
        // An edge counts as short if any coedge of its ring is marked, since the mark need not be
        // on the one at hand. Such an edge stays hard here and is left to ShortEdgePass.
        for (const gml_CoedgeGI* r : Ring(c)) shortRing = shortRing || m_ShortEdges.Test(Index(r));
        if (shortRing || !MaySoftenEdge(c, false, true)) continue;
        m_FaceMergeEdges.Set(Index(c));
        SoftenEdge(c);
    }
}

// --- short edges ----------------------------------------------------------------------------------

void vtp_AutoVirtualTopoBuilder::ShortEdgePass() {
    Milestone("Merging short edges...");
    std::vector<int> indices;
    // The indices are copied out first, so the traversal is over before the edges are worked on.
    for (omi_BlkBitVectTrav t(m_ShortEdges); t.More(); t.Next()) indices.push_back(t.Current());
    for (int i : indices) {
        Poll(2667);
        AbsorbShortEdge(m_Model->GetCoedge(i));
    }
}

void vtp_AutoVirtualTopoBuilder::AbsorbShortEdge(const gml_CoedgeGI* c) {
    // Lengthens a short edge by making its end vertices soft, so that it reads as one edge with
    // its neighbours, until the chain reaches the short edge length. If neither end can be made
    // soft, the chain itself is softened away where possible.
    if (!c || IsSoft(c) || IsClosed(c)) return;
    gml_CoedgeList chain(*c);
    const gml_VertexGI* s = c->StartVertex();
    const gml_VertexGI* e = c->EndVertex();
    double length = c->EdgeLength();
    for (int guard = 0; length < m_ShortEdgeLength && guard < kMaxWalk; ++guard) {
        // Grow through ends that are soft already.
        bool grew = false;
        if (IsSoftVertex(s)) {
            const gml_CoedgeGI* n = gml_GetNextPrevCoedge(chain.GetCoedge(0), s);
            if (!n) return;
            length += n->EdgeLength();
            // Past the limit the work is done, even though n is not in the chain yet, because the
            // soft vertex already joins them. With a limit of 1.0, lengths 0.3 and 0.4 go on, and
            // a further 0.5 ends it.
            if (length > m_ShortEdgeLength) return;
            chain.Insert(*n);
            s = FarEnd(n, s);
            grew = true;
        }
        if (IsSoftVertex(e)) {
            const gml_CoedgeGI* n = gml_GetNextPrevCoedge(chain.GetCoedge(chain.Size() - 1), e);
            if (!n) return;
            length += n->EdgeLength();
            if (length > m_ShortEdgeLength) return;
            chain.Append(*n);
            e = FarEnd(n, e);
            grew = true;
        }
        // The chain has closed on itself and has no two separate ends left to work on.
        if (s == e) return;
        // Both ends are looked at again until neither is soft; only then is a new vertex chosen
        // below.
        if (grew) continue;

        double aS = 0.0, aE = 0.0;
        const bool validS = VertexValid(s, aS);
        const bool validE = VertexValid(e, aE);
        // Both valid ends are noted although one is taken, so FinalVertexCleanup can still make
        // the other one soft.
        if (validS) m_EligibleVertices.Set(Index(s));
        if (validE) m_EligibleVertices.Set(Index(e));
        const gml_VertexGI* taken = nullptr;
        if (validS && validE) {
            // On nearly equal turns the end with the shorter edge beyond it is taken, so that
            // another short edge is used up. A missing edge counts as infinitely long, and e wins
            // if the lengths are equal. With 2 beyond s and 5 beyond e, s is taken.
            if (gsl_RealEqual(aS, aE, kEqualTurn)) {
                const gml_CoedgeGI* beyondS = gml_GetNextPrevCoedge(chain.GetCoedge(0), s);
                const gml_CoedgeGI* beyondE = gml_GetNextPrevCoedge(chain.GetCoedge(chain.Size() - 1), e);
                const double ls = beyondS ? beyondS->EdgeLength() : std::numeric_limits<double>::infinity();
                const double le = beyondE ? beyondE->EdgeLength() : std::numeric_limits<double>::infinity();
                taken = le > ls ? s : e;
            } else {
                // Otherwise the smoother end wins.
                taken = aE <= aS ? e : s;
            }
        } else if (validS) {
            taken = s;
        } else if (validE) {
            taken = e;
        }
        if (taken) {
            // Only the vertex is marked here. The next round finds it soft and adds the edge
            // beyond it to the chain.
            m_SoftVertexSet.Set(Index(taken));
            continue;
        }

        const bool tiny = c->EdgeLength() < 0.05 * m_ShortEdgeLength;
        const gml_CoedgeGI* added = nullptr;
        bool atFront = false;
        if (!MakeEndSoft(s, e, tiny, chain, added, atFront)) {
            SoftenChainThrough(chain, s, e);
            return;
        }
        // MakeEndSoft has already put the edge into the chain, so what is left is to bring the
        // length and the end vertex into line with it.
        length += added->EdgeLength();
        if (length > m_ShortEdgeLength) return;
        if (atFront)
            s = FarEnd(added, s);
        else
            e = FarEnd(added, e);
        if (s == e) return;
    }
}

namespace {

// The face of smallest facet area around the vertex (faces of every coedge of every edge there),
// the first on ties, leaving out `skip`; area infinity when there is none.
template <class Area>
const gml_FaceGI* SmallestFaceAround(const gml_VertexGI* v, const gml_FaceGI* skip, const Area& areaOf, double& area) {
    const gml_FaceGI* best = nullptr;
    area = std::numeric_limits<double>::infinity();
    for (const gml_CoedgeGI* e : EdgesAt(v))
        for (const gml_CoedgeGI* p : Ring(e)) {
            const gml_FaceGI* f = p->GetFacePtr();
            if (!f || f == skip) continue;
            const double a = areaOf(f);
            if (a < area) {
                area = a;
                best = f;
            }
        }
    return best;
}

}  // namespace

bool vtp_AutoVirtualTopoBuilder::MakeEndSoft(const gml_VertexGI* s, const gml_VertexGI* e, bool tiny,
                                             gml_CoedgeList& chain, const gml_CoedgeGI*& added, bool& atFront) {
    // Makes one end of the chain soft by softening the other edges there, and extends the chain by
    // the edge that continues it. The end touching the smaller face is tried first, and the other
    // one if that fails.
    added = nullptr;
    atFront = false;
    double areaS = 0.0, areaE = 0.0;
    const auto areaOf = [this](const gml_FaceGI* f) { return FaceArea(f); };
    const gml_FaceGI* fs = SmallestFaceAround(s, nullptr, areaOf, areaS);
    const gml_FaceGI* fe = SmallestFaceAround(e, nullptr, areaOf, areaE);
    // One face that is smallest at both ends would always give a tie, so it is left out and the
    // next smallest decides. An end with no other face gets infinity and so comes second.
    if (fs && fs == fe) {
        SmallestFaceAround(s, fs, areaOf, areaS);
        SmallestFaceAround(e, fs, areaOf, areaE);
    }
    bool triedS = false;
    // Areas of 2 at s and 5 at e try s first; equal areas start with e.
    if (areaE > areaS) {
        triedS = true;
        if (const gml_CoedgeGI* n = SoftenAroundVertex(s, chain.GetCoedge(0), tiny)) {
            chain.Insert(*n);
            added = n;
            atFront = true;
            return true;
        }
    }
    if (const gml_CoedgeGI* n = SoftenAroundVertex(e, chain.GetCoedge(chain.Size() - 1), tiny)) {
        chain.Append(*n);
        added = n;
        return true;
    }
    // An end that has failed already is not tried a second time.
    if (!triedS)
        if (const gml_CoedgeGI* n = SoftenAroundVertex(s, chain.GetCoedge(0), tiny)) {
            chain.Insert(*n);
            added = n;
            atFront = true;
            return true;
        }
    return false;
}

const gml_CoedgeGI* vtp_AutoVirtualTopoBuilder::SoftenAroundVertex(const gml_VertexGI* v, const gml_CoedgeGI* c,
                                                                   bool tiny) {
    // Sorts the other hard edges at v into those that can go and those that must stay, and needs
    // exactly one to carry on from c. Nothing is softened until that edge is known, so a null
    // result leaves the vertex as it was and the caller can try the other end.
    std::vector<const gml_CoedgeGI*> softenable, refused;
    for (const gml_CoedgeGI* edge : DistinctEdgesAt(v)) {
        if (IsSoft(edge) || edge->SameEdge(c)) continue;
        // A rejected edge normally stays. For a tiny edge, one refused for its blend alone gets
        // another look through MaySoftenEdge.
        if (IsRejected(edge) && (!tiny || !m_BlendRejectedEdges.Test(Index(edge)))) {
            refused.push_back(edge);
            continue;
        }
        if (MaySoftenEdge(edge, tiny, false))
            softenable.push_back(edge);
        else
            refused.push_back(edge);
    }
    if (refused.size() == 1) {
        double angle = 0.0;
        // The single edge that must stay has to be the continuation, so it must leave c smoothly.
        // If it does not, v is a real corner.
        if (!Turning(v, c, refused[0], angle) || !(angle < m_FeatureAngleRad)) return nullptr;
        for (const gml_CoedgeGI* edge : softenable) SoftenEdge(edge);
        m_SoftVertexSet.Set(Index(v));
        return refused[0];
    }
    // With two or more edges staying besides c, at least three hard edges would meet here, and v
    // could not be soft.
    if (!refused.empty()) return nullptr;
    const gml_CoedgeGI* continuation = nullptr;
    // Everything could go, so the edge that continues c most smoothly is kept. With a limit of 0.5
    // and angles of 0.4 and 0.1, the edge at 0.1 stays hard and the other is softened.
    double best = m_FeatureAngleRad;
    for (const gml_CoedgeGI* edge : softenable) {
        double angle = 0.0;
        if (Turning(v, c, edge, angle) && angle < best) {
            best = angle;
            continuation = edge;
        }
    }
    if (!continuation) return nullptr;
    for (const gml_CoedgeGI* edge : softenable)
        if (edge != continuation) SoftenEdge(edge);
    m_SoftVertexSet.Set(Index(v));
    return continuation;
}

void vtp_AutoVirtualTopoBuilder::SoftenChainThrough(const gml_CoedgeList& chain, const gml_VertexGI* s,
                                                    const gml_VertexGI* e) {
    // Last resort for a short chain with no end that can be made soft. The chain is removed
    // together with the hard edges that lead on from it, because softening the chain alone would
    // leave those dangling at an end with two hard edges.
    const bool twoS = HardValence(s) == 2, twoE = HardValence(e) == 2;
    if (!twoS && !twoE) return;
    // All edges are checked before the first is softened, here and for the extension, so the chain
    // goes as a whole or not at all.
    for (int i = 0; i < chain.Size(); ++i)
        if (!MaySoftenEdge(chain.GetCoedge(i), false, false)) return;
    std::vector<const gml_CoedgeGI*> extension;
    bool found = twoS && ExtendThroughValenceTwo(chain.GetCoedge(0), s, extension);
    if (!found && twoE) {
        // The failed walk from s may have left edges in the list, and they must not be softened
        // along with those found from e.
        extension.clear();
        found = ExtendThroughValenceTwo(chain.GetCoedge(chain.Size() - 1), e, extension);
    }
    if (!found) return;
    for (int i = 0; i < chain.Size(); ++i) SoftenEdge(chain.GetCoedge(i));
    for (const gml_CoedgeGI* x : extension) SoftenEdge(x);
}

bool vtp_AutoVirtualTopoBuilder::ExtendThroughValenceTwo(const gml_CoedgeGI* c, const gml_VertexGI* v,
                                                         std::vector<const gml_CoedgeGI*>& extension) {
    // Collects the edges beyond v for as long as each vertex has exactly two hard edges, and
    // softens nothing itself. True means that the walk reached a vertex where it may end.
    omi_BlkBitVect met;
    met.Set(Index(v));
    const gml_CoedgeGI* current = c;
    const gml_VertexGI* at = v;
    for (int guard = 0; guard < kMaxWalk; ++guard) {
        const gml_CoedgeGI* next = gml_GetNextPrevCoedge(current, at);
        // The topological neighbour may be missing, soft or the same edge again. Then the first
        // other hard edge at the vertex is used.
        if (!next || IsSoft(next) || next->SameEdge(current)) {
            next = nullptr;
            for (const gml_CoedgeGI* x : EdgesAt(at))
                if (!IsSoft(x) && !x->SameEdge(current)) {
                    next = x;
                    break;
                }
        }
        if (!next || !MaySoftenEdge(next, false, false)) return false;
        extension.push_back(next);
        at = FarEnd(next, at);
        // Any other hard count ends the walk, and so does a vertex met before, which means a
        // closed run. Far ends with counts 2 and then 3 give an extension of two edges.
        if (met.Test(Index(at)) || HardValence(at) != 2) return true;
        met.Set(Index(at));
        current = next;
    }
    // A walk that uses up its steps counts as failed, so the edges collected so far are not
    // softened.
    return false;
}
