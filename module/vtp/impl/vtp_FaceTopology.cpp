// The virtual face's topology: its boundary gathered from its children, its loops walked across the
// soft edges inside it, and the edges it shares with another face.
#include "vtp/impl/vtp_Face.h"

#include <algorithm>
#include <vector>

#include "aci/impl/aci_caxFaceQuery.h"
#include "app/cls/cls_xo1DArrayList.h"
#include "app/cow/cow_List.h"
#include "app/mem/mem_Alloc.h"
#include "gml/impl/gml_CoedgeGI.h"
#include "gml/impl/gml_ComponentArray.h"
#include "gml/impl/gml_Functions.h"
#include "gml/impl/gml_VertexGI.h"
#include "gml/impl/gml_VirtualCompIntegrator.h"
#include "vtp/impl/vtp_AdjacencyLists.h"
#include "vtp/impl/vtp_ChildLinks.h"
#include "vtp/impl/vtp_Coedge.h"
#include "vtp/impl/vtp_Messages.h"

namespace {

constexpr const char* kSource = "module/vtp/impl/vtp_Face";

// Walking a loop never takes more steps than this (a broken ring ends the walk).
constexpr int kLoopWalkLimit = 100000;

// The next coedge of the loop along a virtual boundary: soft coedges (edges softened inside a
// virtual face) are crossed to the loop on their other side.
const gml_CoedgeGI* NextOnBoundary(const gml_CoedgeGI* coedge) {
    // Stepping along the loop can land on a soft coedge, which lies inside the virtual face and is
    // no part of its boundary.
    const gml_CoedgeGI* x = coedge->Next();
    // Soft coedges may follow one another, so the crossing repeats until a coedge that is not soft
    // turns up. If s is soft and t is its partner on the edge, the walk goes on at t->Next(), in
    // the neighbouring loop.
    for (int guard = 0; x && gml_IsSoftVirtTopo(x) && guard < kLoopWalkLimit; ++guard) {
        const gml_CoedgeGI* partner = x->NextOnEdge();
        // Without a distinct partner there is no other side to cross to; the null ends the
        // caller's walk.
        if (!partner || partner == x) return nullptr;
        x = partner->Next();
    }
    return x;
}

}  // namespace

// --- loops and boundary

std::vector<gml_GeometricComponent*> vtp_Face::BoundaryComponents(int which) const {
    // which: 0 coedges, 1 one coedge per edge, 2 vertices.
    omu_ObjVarray<gml_GeometricComponent> faces;
    for (gml_FaceGI* child : m_Children) faces.append(child);
    cax_ENTITY_LIST all{nullptr, 0};
    {
        cax_ENTITY_LIST faceList = gml_OmuToCax(faces);
        // The entities of all children are pooled here, so that vtp_FilterEntities runs once over
        // the whole face and not child by child.
        std::vector<ENTITY*> gathered;
        for (int i = 0; i < faceList.count; ++i) {
            cax_FACE f = CaxFaceFromEntity(faceList.items[i]);
            cax_ENTITY_LIST part{nullptr, 0};
            if (which == 0)
                cax_Face_GetCoedges(&f, &part);
            else if (which == 1)
                cax_Face_GetCoedgesUnique(&f, &part);
            else
                cax_Face_GetVertices(&f, &part);
            for (int k = 0; k < part.count; ++k) gathered.push_back(part.items[k]);
            cax_ClearEntityList(&part);
        }
        cax_ClearEntityList(&faceList);
        all = cax_CreateEntityList(static_cast<int>(gathered.size()));
        for (std::size_t k = 0; k < gathered.size(); ++k) all.items[k] = gathered[k];
    }
    int count = 0;
    gml_GeometricComponent** components = vtp_FilterEntities(all, vtp_ListFilter{true, true}, count);
    std::vector<gml_GeometricComponent*> out(components, components + count);
    mem_Free(components);
    return out;
}

namespace {
// Keeps the entries that are a T, in list order. The array has room for the whole list, so only
// count tells how much of it is filled. With no match it is freed and null is returned with count
// 0; otherwise the caller frees it with mem_Free.
template <class T>
T** ToArray(const std::vector<gml_GeometricComponent*>& list, int& count) {
    count = 0;
    T** out = gml_NewArray<T>(static_cast<int>(list.size()));
    for (gml_GeometricComponent* gc : list)
        if (T* t = dynamic_cast<T*>(gc)) out[count++] = t;
    if (count == 0) {
        mem_Free(out);
        out = nullptr;
    }
    return out;
}
}  // namespace

gml_CoedgeGI** vtp_Face::Coedges(int& count) const { return ToArray<gml_CoedgeGI>(BoundaryComponents(0), count); }
gml_CoedgeGI** vtp_Face::UniqueCoedges(int& count) const {
    return ToArray<gml_CoedgeGI>(BoundaryComponents(1), count);
}
gml_VertexGI** vtp_Face::Vertices(int& count) const { return ToArray<gml_VertexGI>(BoundaryComponents(2), count); }

int vtp_Face::CoedgeCount() const {
    int n = 0;
    mem_Free(Coedges(n));
    return n;
}

int vtp_Face::VertexCount() const {
    int n = 0;
    mem_Free(Vertices(n));
    return n;
}

// Numbers the loops from 1, coedge loops first and then vertices that no walked loop touches, and
// returns the first coedge or the vertex of loop i. With two coedge loops and one lone vertex, i =
// 2 gives a coedge and i = 3 the vertex. With i = 0 nothing matches, so everything is counted and
// null is returned.
const gml_GeometricComponent* vtp_Face::CountLoops(int& total, int& coedgeLoops, int i) const {
    // A negative m_LoopCount skips the range check, so loops can be counted before a count is
    // stored.
    if (m_LoopCount >= 0 && m_LoopCount < i) vtp_ThrowFailure(vtp_kFailedSanityCheck, kSource, __LINE__);
    int n = 0;
    gml_CoedgeGI** coedges = Coedges(n);
    std::vector<const gml_GeometricComponent*> marked;
    auto isMarked = [&](const gml_GeometricComponent* gc) {
        return std::find(marked.begin(), marked.end(), gc) != marked.end();
    };
    int loops = 0;
    const gml_GeometricComponent* found = nullptr;
    for (int k = 0; k < n && !found; ++k) {
        const gml_CoedgeGI* first = coedges[k];
        if (isMarked(first)) continue;
        const gml_CoedgeGI* c = first;
        for (int guard = 0; c && guard < kLoopWalkLimit; ++guard) {
            marked.push_back(c);
            // Marking the end vertices along with the coedge keeps them from being counted as
            // vertex loops further down.
            marked.push_back(c->StartVertex());
            marked.push_back(c->EndVertex());
            c = NextOnBoundary(c);
            if (c == first) break;
        }
        ++loops;
        if (loops == i) found = first;
    }
    mem_Free(coedges);
    if (found) return found;
    // Reached only when no coedge loop was number i; a coedge result leaves both counts as the
    // caller passed them.
    total = coedgeLoops = loops;
    int nv = 0;
    gml_VertexGI** vertices = Vertices(nv);
    for (int k = 0; k < nv && !found; ++k) {
        if (isMarked(vertices[k])) continue;
        // Numbering goes on from the coedge loops, and a match stops it, so total is the full
        // count only when null is returned.
        ++total;
        if (total == i) found = vertices[k];
    }
    mem_Free(vertices);
    return found;
}

int vtp_Face::LoopCoedgeCount(int n) const {
    if (n > m_LoopCount) vtp_ThrowFailure(vtp_kFailedSanityCheck, kSource, __LINE__);
    const gml_CoedgeGI* first = LoopFirstCoedge(n);
    // A vertex loop, or n below 1, has no first coedge and counts as 0 coedges.
    if (!first) return 0;
    int count = 0;
    const gml_CoedgeGI* c = first;
    for (int guard = 0; c && guard < kLoopWalkLimit; ++guard) {
        ++count;
        c = NextOnBoundary(c);
        if (c == first) break;
    }
    return count;
}

gml_CoedgeGI* vtp_Face::LoopFirstCoedge(int n) const {
    if (n > m_LoopCount) vtp_ThrowFailure(vtp_kFailedSanityCheck, kSource, __LINE__);
    // Numbers above m_CoedgeLoopCount belong to vertex loops, so they give null here and are left
    // to LoopVertex.
    if (n > m_CoedgeLoopCount || n < 1) return nullptr;
    int total = 0, coedgeLoops = 0;
    return const_cast<gml_CoedgeGI*>(dynamic_cast<const gml_CoedgeGI*>(CountLoops(total, coedgeLoops, n)));
}

gml_VertexGI* vtp_Face::LoopVertex(int n) const {
    // Tested before the range check: a face without vertex loops answers null for every n, even
    // one beyond m_LoopCount, and does not throw.
    if (m_LoopCount == m_CoedgeLoopCount) return nullptr;
    if (n > m_LoopCount) vtp_ThrowFailure(vtp_kFailedSanityCheck, kSource, __LINE__);
    if (n <= m_CoedgeLoopCount) return nullptr;
    int total = 0, coedgeLoops = 0;
    return const_cast<gml_VertexGI*>(dynamic_cast<const gml_VertexGI*>(CountLoops(total, coedgeLoops, n)));
}

bool vtp_Face::HasLoopType(cax_LoopType type) const {
    // The base class answers only when Single() holds; otherwise the call throws, as no return
    // value could tell the caller that the question is unsupported.
    if (!Single()) vtp_ThrowFailure(vtp_kUnsupportedFunctionCalled, kSource, __LINE__);
    return gml_FaceGI::HasLoopType(type);
}

gml_FaceGI** vtp_Face::FindInternalLoopFaces(int& count, bool& flag) const {
    if (!Single()) vtp_ThrowFailure(vtp_kUnsupportedFunctionCalled, kSource, __LINE__);
    return gml_FaceGI::FindInternalLoopFaces(count, flag);
}

// --- edges shared with another face

void vtp_Face::AppendComponents(omu_BaseVarray& list) const {
    for (gml_FaceGI* child : m_Children) list.append(child);
}

bool vtp_Face::CommonEdge(const gml_CoedgeGI& coedge, const gml_CoedgeGI*& partner) const {
    // The search starts after the given coedge and stops on coming back to it, so a coedge is
    // never its own partner. On false, partner is left unchanged.
    const gml_CoedgeGI* c = coedge.NextOnEdge();
    for (int guard = 0; c && c != &coedge && guard < kLoopWalkLimit; ++guard) {
        if (c->GetFacePtr() == this) {
            partner = c;
            return true;
        }
        c = c->NextOnEdge();
    }
    return false;
}

bool vtp_Face::CommonEdge(const gml_FaceGI& other, const gml_CoedgeGI*& coedge) const {
    // A face shares its edges with itself without a search; coedge is not written in this case.
    if (&other == this) return true;
    int n = 0;
    gml_CoedgeGI** coedges = other.Coedges(n);
    bool found = false;
    // Stops at the first shared edge. The coedge handed back lies on this face, not on other.
    for (int i = 0; i < n && !found; ++i) found = CommonEdge(*coedges[i], coedge);
    mem_Free(coedges);
    return found;
}

// Collects this face's coedge for each coedge of other that has one, in the order of other's list.
// Unlike the single search it has no shortcut for other == this: there, only edges used twice by
// this face count.
bool vtp_Face::CommonEdges(const gml_FaceGI& other, int& count, const gml_CoedgeGI**& coedges) const {
    int n = 0;
    gml_CoedgeGI** theirs = other.Coedges(n);
    std::vector<const gml_CoedgeGI*> found;
    for (int i = 0; i < n; ++i) {
        const gml_CoedgeGI* partner = nullptr;
        if (CommonEdge(*theirs[i], partner)) found.push_back(partner);
    }
    mem_Free(theirs);
    count = static_cast<int>(found.size());
    // Both outputs are set before the early return, so false comes with count 0 and a null array.
    coedges = nullptr;
    if (found.empty()) return false;
    coedges = gml_NewArray<const gml_CoedgeGI>(count);
    std::copy(found.begin(), found.end(), coedges);
    return true;
}
