/*
 * Turns the elements of a domain so that they all stack the same way, starting from one reference
 * face of a solid mesh or one reference edge of a quad mesh. SetUp must come first: it records the
 * domain, the inverse connectivity and whether the domain is planar, which decides if the work
 * lists hold edge codes or face codes. PropagateStacking then spreads sideways in sheets and walks
 * a column through each sheet member, leaving one reference entity per reached element.
 * ApplyOrientations finally rewrites the node rows so that this entity gets a fixed local number.
 * ElemDomainIsConnected runs the same spread without changing the mesh.
 */
#include "gme/impl/gme_MeshStackingTool.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "app/bme/bme_FEMConnect.h"
#include "app/bme/bme_FEMList.h"
#include "app/bme/bme_Mesh.h"
#include "app/cmdC/cmdC_WIP.h"
#include "gme/impl/gme_ElemAdjacency.h"
#include "gme/impl/gme_ElemTopology.h"
#include "gme/impl/gme_LabelMap.h"

namespace {

// Hexahedron face tables of the reorientation: corners F, mid-nodes of the face's edges M
// (M[f][k] between F[f][k] and F[f][k+1]) and mid-nodes of the edges leaving the corners V.
const int kHexF[6][4] = {{1, 0, 3, 2}, {4, 5, 6, 7}, {0, 1, 5, 4}, {1, 2, 6, 5}, {2, 3, 7, 6}, {3, 0, 4, 7}};
const int kHexM[6][4] = {{8, 11, 10, 9},  {12, 13, 14, 15}, {8, 17, 12, 16},
                         {9, 18, 13, 17}, {10, 19, 14, 18}, {11, 16, 15, 19}};
// V[f][k] lies on the edge that leaves corner F[f][k] away from face f: for face 2 and its first
// corner 0, that is edge 0-3 with mid-node 11.
const int kHexV[6][4] = {{17, 16, 19, 18}, {16, 17, 18, 19}, {11, 9, 13, 15},
                         {8, 10, 14, 12},  {9, 11, 15, 13},  {10, 8, 12, 14}};
// Faces pair up as 0-1, 2-4 and 3-5, so applying the table twice gives the face back.
const unsigned kHexOpposite[6] = {1, 0, 4, 5, 2, 3};
// Entry [refId][id] is the number old face id has after the turn. In each row refId maps to 1 and
// its opposite to 0: row 2 sends face 2 to 1 and face 4 to 0. The table must agree with the node
// order built in GetReorientedElemConnectivity.
const unsigned kHexFaceMap[6][6] = {{1, 0, 2, 5, 4, 3}, {0, 1, 2, 3, 4, 5}, {2, 4, 1, 3, 0, 5},
                                    {2, 4, 5, 1, 3, 0}, {2, 4, 0, 5, 1, 3}, {2, 4, 3, 0, 5, 1}};

bool IsHex(shp_PrimitiveEnum s) { return s == shp_HEX8 || s == shp_HEX20; }
bool IsWedge(shp_PrimitiveEnum s) { return s == shp_WEDGE6 || s == shp_WEDGE15; }
bool IsQuad(shp_PrimitiveEnum s) { return s == shp_QUAD4 || s == shp_QUAD8; }
bool IsTri(shp_PrimitiveEnum s) { return s == shp_TRI3 || s == shp_TRI6; }
// A range test, which relies on the solid shapes lying together in the enumeration from shp_HEX8
// to shp_TET10.
bool IsSolid(shp_PrimitiveEnum s) { return s >= shp_HEX8 && s <= shp_TET10; }

// Keeps the order of first insertion; the search is linear.
void AppendUnique(std::vector<std::uint32_t>& v, std::uint32_t code) {
    if (std::find(v.begin(), v.end(), code) == v.end()) v.push_back(code);
}

}  // namespace

// --- Tables ------------------------------------------------------------------------------------

void gme_MeshStackingTool::GetReorientedElemConnectivity(unsigned refId, bool gasket, const int* conn,
                                                         unsigned numNodes, shp_PrimitiveEnum shape, int* const out,
                                                         bool flip) {
    // A null pointer, a row too short for its shape or a shape without a table leaves out
    // untouched, so the caller must fill it beforehand if it needs valid nodes. The results are
    // built in local arrays or moved with memmove, so out may be conn itself.
    if (!conn || !out) return;
    const int* c = conn;
    if (IsTri(shape)) {
        const unsigned n = shape == shp_TRI3 ? 3u : 6u;
        if (numNodes < n) return;
        if (!flip) {
            std::memmove(out, c, n * sizeof(int));
        } else if (n == 3) {
            const int t[3] = {c[2], c[1], c[0]};
            std::memcpy(out, t, sizeof t);
        } else {
            // The winding is reversed about the first corner, and the mid-nodes follow their
            // edges: the new first edge runs from c[0] to c[2], whose mid-node is c[5].
            const int t[6] = {c[0], c[2], c[1], c[5], c[4], c[3]};
            std::memcpy(out, t, sizeof t);
        }
        return;
    }
    if (IsQuad(shape)) {
        const unsigned n = shape == shp_QUAD4 ? 4u : 8u;
        if (numNodes < 4) return;
        // A row of 5 to 7 nodes under an eight-node shape has only its four corners rearranged,
        // since mid-nodes are moved only when all eight are there.
        const unsigned used = std::min(numNodes, n);
        int w[8];
        std::memcpy(w, c, used * sizeof(int));
        if (flip) {
            // Flipping ignores refId. The corners are reversed, so the new first edge joins old
            // corners 3 and 2 and takes their mid-node w[6].
            out[0] = w[3], out[1] = w[2], out[2] = w[1], out[3] = w[0];
            if (used == 8) out[4] = w[6], out[5] = w[5], out[6] = w[4], out[7] = w[7];
            return;
        }
        const bool gk4 = gasket && used == 4;
        // The four-node gasket row has its last two corners interchanged. They are put in cyclic
        // order for the rotation and swapped back after it; rotating the raw row would break up
        // its edges.
        if (gk4) std::swap(w[2], w[3]);
        // The rotation brings the reference edge to edge 2. For refId 0 the shift is 2, so old
        // corners 0 and 1 land at positions 2 and 3; refId 2 has shift 0 and leaves the row as it
        // is.
        static const unsigned kShift[4] = {2, 3, 0, 1};
        const unsigned s = refId < 4 ? kShift[refId] : 0u;
        for (unsigned i = 0; i < 4; ++i) out[i] = w[(i + s) % 4];
        if (used == 8)
            for (unsigned i = 0; i < 4; ++i) out[4 + i] = w[4 + (i + s) % 4];
        if (gk4) std::swap(out[2], out[3]);
        return;
    }
    if (IsHex(shape)) {
        if (refId > 5 || numNodes < 8) return;
        const unsigned o = kHexOpposite[refId];
        int t[20];
        // The opposite face becomes the first four nodes and the reference face the last four, so
        // the reference ends up as face 1. The opposite corners are read in the order 1, 0, 3, 2
        // to put each under its partner: for refId 2 the row becomes old nodes 3, 2, 6, 7, 0, 1,
        // 5, 4.
        t[0] = c[kHexF[o][1]], t[1] = c[kHexF[o][0]], t[2] = c[kHexF[o][3]], t[3] = c[kHexF[o][2]];
        for (int k = 0; k < 4; ++k) t[4 + k] = c[kHexF[refId][k]];
        unsigned n = 8;
        if (numNodes >= 20) {
            // Mid-nodes of the opposite face are read backwards to match its reversed corners:
            // t[9] lies between t[1] and t[2], which are F[o][0] and F[o][3], hence M[o][3].
            t[8] = c[kHexM[o][0]], t[9] = c[kHexM[o][3]], t[10] = c[kHexM[o][2]], t[11] = c[kHexM[o][1]];
            for (int k = 0; k < 4; ++k) t[12 + k] = c[kHexM[refId][k]], t[16 + k] = c[kHexV[refId][k]];
            n = 20;
        }
        std::memcpy(out, t, n * sizeof(int));
        return;
    }
    if (IsWedge(shape)) {
        if (numNodes < 6) return;
        // The wedge is turned upside down whatever refId is, so the caller must leave out a wedge
        // whose reference is already face 1. Reversing all six nodes keeps each corner above its
        // partner: old 5 is now at 0 and old 2 at 3.
        int t[15] = {c[5], c[4], c[3], c[2], c[1], c[0]};
        unsigned n = 6;
        if (numNodes >= 15) {
            // The same reversal for the mid-nodes: the new first edge joins old corners 5 and 4,
            // whose mid-node is 10.
            static const int kMid[9] = {10, 9, 11, 7, 6, 8, 14, 13, 12};
            for (int k = 0; k < 9; ++k) t[6 + k] = c[kMid[k]];
            n = 15;
        }
        std::memcpy(out, t, n * sizeof(int));
    }
}

// Companion of GetReorientedElemConnectivity: tells which local number an old face or edge has
// after the same turn. The two must be changed together.
unsigned gme_MeshStackingTool::GetReorientedFaceId(unsigned refId, unsigned id, shp_PrimitiveEnum shape, bool flip,
                                                   bool sideId) {
    // An id past the end of the map gives 0, which is also a valid number, so callers must pass an
    // id that the shape has.
    auto entry = [id](std::initializer_list<unsigned> map) -> unsigned {
        return id < map.size() ? map.begin()[id] : 0u;
    };
    const bool tri = IsTri(shape), quad = IsQuad(shape);
    if (tri && !flip) return 0;
    if ((tri || quad) && flip && sideId) {
        if (refId == 0) return entry({1, 0});
        if (refId == 1) return entry({0, 1});
        return 0;
    }
    // The two triangle maps differ because their flips do: three nodes become 2, 1, 0, while six
    // nodes keep corner 0 first. Edge 0 thus becomes edge 1 in the former and edge 2 in the
    // latter.
    if (shape == shp_TRI3 && flip) return entry({1, 0, 2});
    if (shape == shp_TRI6 && flip) return entry({2, 1, 0});
    if (quad && flip) return entry({2, 1, 0, 3});
    if (quad) {
        // The offset carries the reference edge to 2, the counterpart of kShift: refId 3 has
        // offset 3, and (3 + 3) % 4 is 2.
        static const unsigned kT[4] = {2, 1, 0, 3};
        if (id >= 4) return 0;
        return (id + (refId < 4 ? kT[refId] : 0u)) % 4;
    }
    if (IsHex(shape)) return refId < 6 && id < 6 ? kHexFaceMap[refId][id] : 0u;
    if (IsWedge(shape)) return refId == 0 ? entry({1, 0, 3, 2, 4}) : 0u;
    return 0;
}

// --- Tool --------------------------------------------------------------------------------------

gme_MeshStackingTool::gme_MeshStackingTool(bme_Mesh* mesh) : m_Mesh(mesh) {}

gme_MeshStackingTool::~gme_MeshStackingTool() {
    ReleaseWorkLists();
    m_NumElems = 0;
    m_BufferSize = 0;
}

void gme_MeshStackingTool::ReleaseWorkLists() {
    m_Reached.reset();
    m_RefEntities.reset();
    m_Sheet.reset();
    m_Visited.reset();
    m_SheetMembers.clear();
}

const bme_ElementClass* gme_MeshStackingTool::ClassOf(unsigned element) const {
    return m_Mesh->GetElementData().GetElemClass(element);
}

shp_PrimitiveEnum gme_MeshStackingTool::ShapeOf(unsigned element) const {
    const shp_Topology* s = ClassOf(element)->GetShape();
    // An element without a shape is reported as a point, which the quad, hexahedron and wedge
    // tests reject.
    return s ? s->Primitive() : shp_POINT;
}

// Needs SetUp to have stored the domain.
bool gme_MeshStackingTool::InDomain(unsigned element) const { return m_Domain->Test(element); }

bool gme_MeshStackingTool::SetUp(const bme_FEMElemList& domain) {
    if (!m_Mesh) return false;
    m_NumElems = m_Mesh->GetNumElems();
    if (m_NumElems == 0 || !domain.BelongsTo(m_Mesh) || domain.Capacity() < m_NumElems) return false;
    // Only the address is kept, so the caller's list must stay alive and unchanged while the
    // stacking runs.
    m_Domain = &domain;
    m_Connect = m_Mesh->CreateInverseConnectivity();
    m_BufferSize = 2u * m_Connect->GetCapacity();
    // Scratch arrays for gme_GetElemFacesViaFace, which gets bare pointers to them. They only
    // grow, and each query overwrites the results of the one before.
    if (m_Refs.size() < m_BufferSize + 8u) {
        m_Refs.resize(m_BufferSize + 8u);
        m_Classes.resize(m_BufferSize + 8u);
    }
    return CheckDomainShapes();
}

// Relies on m_Planar, so it must follow SetUp. The edge number matters only in a planar domain;
// the element may lie outside the domain, which RefEntityInDomain deals with.
bool gme_MeshStackingTool::ValidRef(ElementFaceEdge ref) const {
    if (ref.Element() >= m_NumElems) return false;
    const shp_Topology* s = ClassOf(ref.Element())->GetShape();
    if (!s || static_cast<int>(ref.Face()) >= s->GetNumFaces()) return false;
    return !m_Planar || static_cast<int>(ref.Edge()) < s->NumFaceEdges(static_cast<int>(ref.Face()));
}

bool gme_MeshStackingTool::CheckDomainShapes() {
    bool planar = false, solid = false;
    for (int e = m_Domain->First(); e >= 0; e = m_Domain->Next(e)) {
        if (static_cast<unsigned>(e) >= m_NumElems) return false;
        const shp_PrimitiveEnum s = ShapeOf(static_cast<unsigned>(e));
        // Shapes other than quads, hexahedra and wedges set neither flag and are accepted. A
        // domain with none of the three, an empty one included, is treated as solid.
        if (IsQuad(s)) planar = true;
        else if (IsHex(s) || IsWedge(s)) solid = true;
        if (planar && solid) return false;
    }
    m_Planar = planar;
    return true;
}

void gme_MeshStackingTool::CreateWorkLists() {
    m_Reached = std::make_unique<bme_FEMElemList>(m_Mesh);
    // The mode picks the list type, and every code set or tested later must be of the same kind:
    // element * 32 + face * 4 + edge for edges, element * 8 + face for faces.
    if (m_Planar) {
        m_RefEntities = std::make_unique<bme_FEMEdgeList>(m_Mesh);
        m_Sheet = std::make_unique<bme_FEMEdgeList>(m_Mesh);
        m_Visited = std::make_unique<bme_FEMEdgeList>(m_Mesh);
    } else {
        m_RefEntities = std::make_unique<bme_FEMFaceList>(m_Mesh);
        m_Sheet = std::make_unique<bme_FEMFaceList>(m_Mesh);
        m_Visited = std::make_unique<bme_FEMFaceList>(m_Mesh);
    }
    m_SheetMembers.clear();
}

bool gme_MeshStackingTool::GetOppositeFace(ElementFaceEdge face, ElementFaceEdge& out) const {
    const shp_PrimitiveEnum s = ShapeOf(face.Element());
    unsigned o;
    if (IsHex(s) && face.Face() < 6) o = kHexOpposite[face.Face()];
    else if (IsWedge(s) && face.Face() < 2) o = 1u - face.Face();
    else return false;
    out = ElementFaceEdge(face.Element(), o, face.Edge(), face.Mark());
    return true;
}

bool gme_MeshStackingTool::GetOppositeEdge(ElementFaceEdge edge, ElementFaceEdge& out) const {
    if (!IsQuad(ShapeOf(edge.Element()))) return false;
    // Edge 3 pairs with (3 + 2) % 4 = 1.
    out = ElementFaceEdge(edge.Element(), edge.Face(), (edge.Edge() + 2u) % 4u, edge.Mark());
    return true;
}

// Gives the first other solid on the face, whether or not it is in the domain, so callers test
// that themselves. It overwrites m_Refs, and out carries neither edge nor mark.
bool gme_MeshStackingTool::GetNgbrAcrossFace(ElementFaceEdge face, ElementFaceEdge& out) {
    unsigned count = 0;
    gme_GetElemFacesViaFace(m_Mesh, face, ClassOf(face.Element()), count, m_Refs.data(), m_Classes.data());
    for (unsigned i = 0; i < count; ++i) {
        const ElementFaceEdge& r = m_Refs[i];
        // Elements that are not solids may share the face too, and must not stop the search for
        // the solid behind it.
        if (r.Element() == face.Element() || !IsSolid(ShapeOf(r.Element()))) continue;
        out = ElementFaceEdge(r.Element(), r.Face());
        return true;
    }
    return false;
}

bool gme_MeshStackingTool::GetNgbrAcrossEdge(ElementFaceEdge edge, ElementFaceEdge& out) const {
    if (!IsQuad(ShapeOf(edge.Element()))) return false;
    const std::vector<ElementFaceEdge> v = m_Connect->ElemFacesViaEdge(edge);
    unsigned counted = 0;
    ElementFaceEdge found;
    for (std::size_t i = v.size(); i-- > 0;) {
        if (v[i].Element() == edge.Element() || !InDomain(v[i].Element())) continue;
        ++counted;
        found = v[i];
    }
    // The step is taken only when exactly one other domain element holds the edge. At a branch
    // with two or more the way on is ambiguous, and the column ends there. Unlike the face form,
    // the result is known to be in the domain.
    if (counted != 1) return false;
    out = ElementFaceEdge(found.Element(), found.Face(), found.Edge());
    return true;
}

// Finds the faces that continue the given face sideways: faces of elements behind the side faces
// that have exactly two corners among its nodes. Elements outside the domain are included, so
// callers filter them.
void gme_MeshStackingTool::GetSheetNgbrFaces(ElementFaceEdge face, std::vector<std::uint32_t>& out) {
    out.clear();
    const unsigned e = face.Element();
    const bme_ElementClass* cls = ClassOf(e);
    const shp_Topology* shape = cls->GetShape();
    ElementFaceEdge opposite;
    if (!shape || !GetOppositeFace(face, opposite)) return;
    // The element's side faces with the coinciding faces of its neighbours.
    std::vector<std::uint32_t> sideFaces;
    std::vector<unsigned> ngbrs;
    for (int f = 0; f < shape->GetNumFaces(); ++f) {
        if (static_cast<unsigned>(f) == face.Face() || static_cast<unsigned>(f) == opposite.Face()) continue;
        const ElementFaceEdge side(e, static_cast<unsigned>(f));
        sideFaces.push_back(side.FaceCode());
        unsigned count = 0;
        gme_GetElemFacesViaFace(m_Mesh, side, cls, count, m_Refs.data(), m_Classes.data());
        for (unsigned i = 0; i < count; ++i) {
            if (m_Refs[i].Element() == e) continue;
            // The neighbour's own copy of the side face holds two of the face's nodes as well; it
            // is recorded so that the corner count below does not take it for a continuation.
            sideFaces.push_back(m_Refs[i].FaceCode());
            if (std::find(ngbrs.begin(), ngbrs.end(), m_Refs[i].Element()) == ngbrs.end())
                ngbrs.push_back(m_Refs[i].Element());
        }
    }
    std::sort(ngbrs.begin(), ngbrs.end());
    int faceNodes[shp_Topology::kMaxNodes];
    const int nf = shape->FaceConnectivity(m_Mesh->GetElementData().GetElemConnectivity(e),
                                           static_cast<int>(face.Face()), faceNodes);
    for (unsigned c : ngbrs) {
        const shp_Topology* cs = ClassOf(c)->GetShape();
        if (!cs) continue;
        const int* row = m_Mesh->GetElementData().GetElemConnectivity(c);
        for (int i = 0; i < cs->GetNumFaces(); ++i) {
            const std::uint32_t code = c * 8u + static_cast<unsigned>(i);
            if (std::find(sideFaces.begin(), sideFaces.end(), code) != sideFaces.end()) continue;
            int shared = 0;
            for (int k = 0; k < cs->NumFaceCorners(i); ++k) {
                const int node = row[cs->FaceCorner(i, k)];
                if (std::find(faceNodes, faceNodes + nf, node) != faceNodes + nf) ++shared;
            }
            // For two hexahedra side by side, the neighbour's continuing face shares the two
            // corners of the common edge, the face opposite that one shares none, and its two
            // remaining side faces at that edge share one each.
            if (shared == 2) AppendUnique(out, code);
        }
    }
}

// The quad counterpart of GetSheetNgbrFaces. It looks only at domain elements across the two
// adjoining edges and returns their edges that touch an end node of the given one, in ascending
// code order.
void gme_MeshStackingTool::GetSheetNgbrEdges(ElementFaceEdge edge, std::vector<std::uint32_t>& out) const {
    out.clear();
    const unsigned e = edge.Element();
    if (!IsQuad(ShapeOf(e))) return;
    // Edges of other domain elements that share the two edges next to this one.
    std::vector<std::uint32_t> shared;
    // Steps 1 and 3 give the edges on either side: for edge 2 they are 3 and 1.
    for (unsigned step : {1u, 3u}) {
        const ElementFaceEdge side(e, edge.Face(), (edge.Edge() + step) % 4u);
        const std::vector<ElementFaceEdge> v = m_Connect->ElemFacesViaEdge(side);
        for (std::size_t i = v.size(); i-- > 0;)
            if (v[i].Element() != e && InDomain(v[i].Element())) AppendUnique(shared, v[i].EdgeCode());
    }
    std::vector<unsigned> ngbrs;
    for (std::uint32_t code : shared)
        if (std::find(ngbrs.begin(), ngbrs.end(), code / 32u) == ngbrs.end()) ngbrs.push_back(code / 32u);
    const bme_ElementData& data = m_Mesh->GetElementData();
    unsigned ci = 0, ri = 0;
    data.GetClassAndElemIndex(e, ci, ri);
    unsigned a = 0, b = 0;
    gme_GetElemEdgeEndNodes(data.GetClass(ci), ri, edge, a, b);
    std::vector<std::uint32_t> candidates;
    for (unsigned c : ngbrs) {
        if (!InDomain(c) || !IsQuad(ShapeOf(c))) continue;
        const shp_Topology* cs = ClassOf(c)->GetShape();
        for (int f = 0; f < cs->GetNumFaces(); ++f)
            for (int k = 0; k < cs->NumFaceEdges(f); ++k) {
                const std::uint32_t code = c * 32u + static_cast<unsigned>(f) * 4u + static_cast<unsigned>(k);
                // The common edge itself touches an end node too, so it is kept out of the
                // candidates.
                if (std::find(shared.begin(), shared.end(), code) == shared.end()) candidates.push_back(code);
            }
    }
    std::sort(candidates.begin(), candidates.end());
    for (std::uint32_t code : candidates) {
        const ElementFaceEdge cand = ElementFaceEdge::FromEdgeCode(code);
        unsigned cci = 0, cri = 0;
        data.GetClassAndElemIndex(cand.Element(), cci, cri);
        unsigned p = 0, q = 0;
        gme_GetElemEdgeEndNodes(data.GetClass(cci), cri, cand, p, q);
        // One common end node is enough: in a regular grid the neighbour's continuing edge has
        // one, while the edge opposite it has none.
        if (p == a || p == b || q == a || q == b) AppendUnique(out, code);
    }
}

void gme_MeshStackingTool::GetSheetNgbrs(std::uint32_t code, std::vector<std::uint32_t>& out) {
    if (m_Planar) GetSheetNgbrEdges(ElementFaceEdge::FromEdgeCode(code), out);
    else GetSheetNgbrFaces(ElementFaceEdge::FromFaceCode(code), out);
}

// Expects an empty m_Sheet and m_SheetMembers, so ClearSheet must run between two sheets. The seed
// is taken without a domain test; only its neighbours are filtered.
void gme_MeshStackingTool::BuildSheet(std::uint32_t seed) {
    // Breadth first; the queue grows as needed and holds no entry twice.
    std::vector<std::uint32_t> queue{seed};
    m_Visited->Set(seed);
    std::vector<std::uint32_t> ngbrs;
    const unsigned perElem = m_Planar ? 32u : 8u;
    for (std::size_t i = 0; i < queue.size(); ++i) {
        const std::uint32_t code = queue[i];
        if (m_Sheet->Test(code)) continue;
        m_Sheet->Set(code);
        m_SheetMembers.push_back(code);
        GetSheetNgbrs(code, ngbrs);
        for (std::uint32_t n : ngbrs)
            if (InDomain(n / perElem) && !m_Visited->Test(n)) {
                // Marked when queued rather than when handled, so that a neighbour found from two
                // sides enters the queue once.
                m_Visited->Set(n);
                queue.push_back(n);
            }
    }
    // Resets just the bits set here, leaving m_Visited empty for the next sheet without a pass
    // over the whole list.
    for (std::uint32_t code : queue) m_Visited->Reset(code);
    // Columns are then started in ascending code order, not in the order of discovery.
    std::sort(m_SheetMembers.begin(), m_SheetMembers.end());
}

void gme_MeshStackingTool::ClearSheet() {
    for (std::uint32_t code : m_SheetMembers) m_Sheet->Reset(code);
    m_SheetMembers.clear();
}

void gme_MeshStackingTool::StackFromFace(ElementFaceEdge start) {
    // A column: up across the opposite face first (a nested walk), then on down across the
    // reference face. The nesting is kept on an explicit stack so that tall columns do not
    // exhaust the call stack: phase 0 enters a face, phase 1 continues below it.
    std::vector<std::pair<ElementFaceEdge, int>> stack{{start, 0}};
    while (!stack.empty()) {
        // Taken by value, because pop_back destroys the entry.
        const auto [f, phase] = stack.back();
        stack.pop_back();
        const unsigned e = f.Element();
        if (phase == 0) {
            // Tested again on leaving the stack, since the element may have been reached after its
            // entry was pushed. It also gives each element at most one reference face and ends
            // columns that close on themselves.
            if (m_Reached->Test(e) || !InDomain(e)) continue;
            m_Reached->Set(e);
            // Records that a wedge was given a side face as its reference, which has no opposite
            // to stack across.
            if (IsWedge(ShapeOf(e)) && f.Face() > 1) m_WedgeSideRef = true;
            m_RefEntities->Set(f.FaceCode());
            // Pushed before the neighbour above, so that the last-in entry and its whole walk are
            // finished before this element continues below.
            stack.push_back({f, 1});
            ElementFaceEdge o, g;
            // The neighbour above takes the common face g as its reference, because it faces back
            // towards this element's own reference.
            if (GetOppositeFace(f, o) && GetNgbrAcrossFace(o, g) && InDomain(g.Element()) &&
                !m_Reached->Test(g.Element()))
                stack.push_back({g, 0});
        } else {
            ElementFaceEdge h, next;
            // Below, the common face is the neighbour's far side, so its reference is the face
            // opposite that one. References in both halves of the column thus look the same way.
            if (GetNgbrAcrossFace(f, h) && GetOppositeFace(h, next) && !m_Reached->Test(next.Element()) &&
                InDomain(next.Element()))
                stack.push_back({next, 0});
        }
    }
}

// The same two-phase walk over quads. The neighbour search already limits itself to the domain,
// and elements reached before are dropped when they leave the stack.
void gme_MeshStackingTool::StackFromEdge(ElementFaceEdge start) {
    std::vector<std::pair<ElementFaceEdge, int>> stack{{start, 0}};
    while (!stack.empty()) {
        const auto [e, phase] = stack.back();
        stack.pop_back();
        if (phase == 0) {
            if (m_Reached->Test(e.Element()) || !InDomain(e.Element())) continue;
            m_Reached->Set(e.Element());
            m_RefEntities->Set(e.EdgeCode());
            stack.push_back({e, 1});
            ElementFaceEdge o, a;
            if (GetOppositeEdge(e, o) && GetNgbrAcrossEdge(o, a)) stack.push_back({a, 0});
        } else {
            ElementFaceEdge a, next;
            if (GetNgbrAcrossEdge(e, a) && GetOppositeEdge(a, next)) stack.push_back({next, 0});
        }
    }
}

void gme_MeshStackingTool::StackFrom(std::uint32_t code) {
    if (m_Planar) StackFromEdge(ElementFaceEdge::FromEdgeCode(code));
    else StackFromFace(ElementFaceEdge::FromFaceCode(code));
}

void gme_MeshStackingTool::PropagateStacking(ElementFaceEdge ref) {
    const std::uint32_t seed = m_Planar ? ref.EdgeCode() : ref.FaceCode();
    // A code beyond the list would set bits out of range; returning here leaves nothing reached.
    if (seed >= m_Sheet->Capacity()) return;
    const unsigned perElem = m_Planar ? 32u : 8u;
    BuildSheet(seed);
    for (std::uint32_t code : std::vector<std::uint32_t>(m_SheetMembers)) StackFrom(code);
    std::vector<std::uint32_t> ngbrs;
    bool found = true;
    // Only domain elements are ever marked reached, so equal counts mean the whole domain is
    // covered. Otherwise the loop ends when a full pass finds no unreached neighbour, as with a
    // separate part of the domain.
    while (m_Reached->Count() != m_Domain->Count() && found) {
        found = false;
        for (int code = m_RefEntities->First(); code >= 0 && !found; code = m_RefEntities->Next(code)) {
            GetSheetNgbrs(static_cast<std::uint32_t>(code), ngbrs);
            for (std::uint32_t n : ngbrs) {
                // The new sheet starts from a reference entity beside an already oriented element,
                // which carries the stacking direction over. Its element is unreached, so each
                // round reaches at least one more and the loop must end.
                if (!InDomain(n / perElem) || m_Reached->Test(n / perElem)) continue;
                ClearSheet();
                BuildSheet(n);
                for (std::uint32_t s : std::vector<std::uint32_t>(m_SheetMembers)) StackFrom(s);
                // Leaves both loops and starts again from the first reference, as the columns have
                // just added to m_RefEntities.
                found = true;
                break;
            }
        }
    }
}

void gme_MeshStackingTool::ApplyOrientations() {
    // The numbers the reorientation tables aim for: edge 2 of a quad, face 1 of a solid. Elements
    // already there are skipped, which is required for wedges, as their table turns them over in
    // any case.
    const unsigned keep = m_Planar ? 2u : 1u;
    for (int code = m_RefEntities->First(); code >= 0; code = m_RefEntities->Next(code)) {
        const ElementFaceEdge r = m_Planar ? ElementFaceEdge::FromEdgeCode(static_cast<std::uint32_t>(code))
                                           : ElementFaceEdge::FromFaceCode(static_cast<std::uint32_t>(code));
        const unsigned id = m_Planar ? r.Edge() : r.Face();
        if (id != keep) ReorientElement(r.Element(), id);
    }
}

// Changes only the node row of the element; GetReorientedFaceId gives the new number of an old
// face or edge.
void gme_MeshStackingTool::ReorientElement(unsigned element, unsigned refId) {
    bme_ElementData& data = m_Mesh->GetElementDataToModify();
    unsigned ci = 0, ri = 0;
    if (!data.GetClassAndElemIndex(element, ci, ri)) return;
    bme_ElementClass* cls = data.GetClassToModify(ci);
    const shp_Topology* shape = cls->GetShape();
    if (!shape) return;
    int* row = cls->GetElemConnectivityToModify(ri);
    const unsigned n = cls->NumNodesPerElem();
    // The scratch starts as the row, so that shapes the tables leave alone keep their nodes.
    int scratch[shp_Topology::kMaxNodes];
    const unsigned used = std::min<unsigned>(n, shp_Topology::kMaxNodes);
    std::memcpy(scratch, row, used * sizeof(int));
    GetReorientedElemConnectivity(refId, cls->IsGasket(), row, n, shape->Primitive(), scratch, false);
    std::memcpy(row, scratch, used * sizeof(int));
}

// Tells whether the reference lies on the border of the domain. If its element is outside, ref is
// moved to the matching face or edge of the domain element on the other side, and only when the
// answer is true.
bool gme_MeshStackingTool::RefEntityInDomain(const bme_FEMElemList& domain, ElementFaceEdge& ref) {
    if (!SetUp(domain) || !ValidRef(ref)) return false;
    ElementFaceEdge n;
    if (m_Planar) {
        // A branched edge with several domain neighbours counts as border here, since
        // GetNgbrAcrossEdge accepts only a single one.
        if (InDomain(ref.Element())) return !GetNgbrAcrossEdge(ref, n);
        const std::vector<ElementFaceEdge> v = m_Connect->ElemFacesViaEdge(ref);
        for (std::size_t i = v.size(); i-- > 0;) {
            if (!InDomain(v[i].Element())) continue;
            const ElementFaceEdge cand(v[i].Element(), v[i].Face(), v[i].Edge());
            if (GetNgbrAcrossEdge(cand, n)) return false;
            ref = cand;
            return true;
        }
        return false;
    }
    if (InDomain(ref.Element())) return !(GetNgbrAcrossFace(ref, n) && InDomain(n.Element()));
    ElementFaceEdge behind;
    if (!GetNgbrAcrossFace(ref, behind) || !InDomain(behind.Element())) return false;
    // The domain element must not have another domain element across the same face, or the face
    // would be inside the domain.
    if (GetNgbrAcrossFace(behind, n) && InDomain(n.Element())) return false;
    ref = behind;
    return true;
}

bool gme_MeshStackingTool::ElemDomainIsConnected(const bme_FEMElemList& domain, ElementFaceEdge ref) {
    m_WedgeSideRef = false;
    if (!SetUp(domain) || !ValidRef(ref)) return false;
    CreateWorkLists();
    PropagateStacking(ref);
    // True when the spread from ref reached every domain element. The node rows are not touched,
    // and ref need not be on the border.
    return m_Domain->Count() == m_Reached->Count();
}

void gme_MeshStackingTool::OrientElements(const bme_FEMElemList& domain, ElementFaceEdge ref) {
    if (!m_Mesh || m_Mesh->GetNumElems() == 0) return;
    if (m_Mesh->GetNumElems() > 10000)
        cmdC_WIP::Get().Milestone(gme_LabelMap::LabelString("gme_OrientElemsProgress"));
    // Each early return leaves the mesh as it was, without a report to the caller. ref is a local
    // copy, which RefEntityInDomain may have moved onto a domain element before the spread starts.
    if (!SetUp(domain) || !RefEntityInDomain(domain, ref)) return;
    m_WedgeSideRef = false;
    CreateWorkLists();
    PropagateStacking(ref);
    // Runs only after the spread is complete, because the neighbour searches work on the
    // connectivity that this rewrites. Elements the spread did not reach keep their order.
    ApplyOrientations();
    // The inverse connectivity is given up once the rows have changed; further neighbour searches
    // need a new SetUp.
    m_Connect = nullptr;
    m_Mesh->InvalidateMeshData();
    m_Mesh->IncrementChangeCounter();
}
