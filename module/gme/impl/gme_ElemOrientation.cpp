/*
 * Checks whether neighbouring elements of a mesh agree in stacking direction or in normal
 * direction, and gathers the faces or edges where they do not. The list functions walk a set of
 * packed face or edge codes, ask the inverse connectivity what else touches each one, and compare
 * local face numbers, corner order or edge direction. A mismatch is recorded on the neighbour's
 * face or edge, not on the one being asked about. Faces and edges already handled are kept in a
 * visited list where a pair need be judged only once. The element lookups here do no range check,
 * so element numbers must belong to the mesh.
 */
#include "gme/impl/gme_ElemOrientation.h"

#include <memory>

#include "app/bme/bme_FEMConnect.h"
#include "app/bme/bme_FEMList.h"
#include "app/bme/bme_Mesh.h"
#include "app/bmg/bmg_ElemColorTable.h"
#include "app/gsl/gsl_Vector.h"
#include "gme/impl/gme_ElemAdjacency.h"
#include "gme/impl/gme_MeshSets.h"
#include "gme/impl/gme_Utils.h"

namespace {

// Each row starts with two neighbouring corners of the face and goes round it. For the side faces
// 2 to 5 the first two corners lie in the bottom layer (0 to 3) and the last two in the top layer
// (4 to 7). The side-face test in gme_GetTopFacesWhereOrientationFlips depends on this order, so a
// row must not be rotated or reversed.
const int kHexStack[6][4] = {{0, 3, 2, 1}, {4, 5, 6, 7}, {0, 1, 5, 4}, {1, 2, 6, 5}, {2, 3, 7, 6}, {3, 0, 4, 7}};
// Only the quadrilateral side faces have a row, so the index is the face number less 2.
const int kWedgeStack[3][4] = {{0, 1, 4, 3}, {1, 2, 5, 4}, {2, 0, 3, 5}};

struct Located {
    const bme_ElementClass* cls;
    unsigned row;
    const shp_Topology* shape;
};
// The row is the element's number within its class: element 105 in a class that starts at 100 is
// row 5.
Located Locate(const bme_Mesh& mesh, unsigned element) {
    const bme_ElementClass* cls = mesh.GetElementData().GetElemClass(element);
    return {cls, element - cls->GetFirstElemIndex(), cls->GetShape()};
}

int PrimitiveOf(const Located& l) { return l.shape ? static_cast<int>(l.shape->Primitive()) : -1; }
// This is a range test on the enumerators, so it relies on the hexahedra and wedges standing
// together between shp_HEX8 and shp_WEDGE15.
bool Layered(int primitive) { return primitive >= shp_HEX8 && primitive <= shp_WEDGE15; }
bool Tetrahedron(int primitive) { return primitive == shp_TET4 || primitive == shp_TET10; }

void Position(const bme_Mesh& mesh, unsigned node, double p[3]) {
    const float* c = mesh.GetNodeData().Coord(node);
    for (int d = 0; d < 3; ++d) p[d] = c[d];
}

// (P(s) - P(e)) x (P(a) - P(e))
void SideNormal(const bme_Mesh& mesh, unsigned s, unsigned e, unsigned a, double n[3]) {
    double ps[3], pe[3], pa[3];
    Position(mesh, s, ps);
    Position(mesh, e, pe);
    Position(mesh, a, pa);
    const double u[3] = {ps[0] - pe[0], ps[1] - pe[1], ps[2] - pe[2]};
    const double v[3] = {pa[0] - pe[0], pa[1] - pe[1], pa[2] - pe[2]};
    // The vector is left at its raw length because the caller uses only the sign of a dot product.
    // Three points on one line give a zero vector.
    n[0] = u[1] * v[2] - u[2] * v[1];
    n[1] = u[2] * v[0] - u[0] * v[2];
    n[2] = u[0] * v[1] - u[1] * v[0];
}

// Work arrays of the face and edge queries, sized from the connectivity's capacity.
struct Work {
    explicit Work(const bme_FEMConnect& c)
        : size(2u * c.GetCapacity() + 2u),
          refs(new ElementFaceEdge[size]),
          classes(new const bme_ElementClass*[size]()) {}
    // This member must stay ahead of the two arrays: members are initialised in the order they are
    // declared, and both allocations read it.
    std::size_t size;
    std::unique_ptr<ElementFaceEdge[]> refs;
    std::unique_ptr<const bme_ElementClass*[]> classes;
};

// The first face of another solid element coinciding with the face.
bool SolidNeighbour(const bme_Mesh& mesh, ElementFaceEdge face, Work& w, ElementFaceEdge& out) {
    unsigned count = 0, pick = 0;
    gme_GetElemFacesViaFace(&mesh, face, mesh.GetElementData().GetElemClass(face.Element()), count, w.refs.get(),
                            w.classes.get());
    // The query overwrites the shared work arrays each time, so the chosen entry is copied to the
    // caller's variable before the next query. Without a solid neighbour the caller's variable is
    // left alone.
    if (!gme_PickSolidNgbr(face, count, w.refs.get(), w.classes.get(), pick)) return false;
    out = w.refs[pick];
    return true;
}

// End nodes of a face edge from the element's shape (first and last node of the edge).
void EdgeEnds(const bme_Mesh& mesh, ElementFaceEdge edge, unsigned& first, unsigned& last) {
    const Located l = Locate(mesh, edge.Element());
    gme_GetElemEdgeEndNodes(l.cls, l.row, edge, first, last);
}

}  // namespace

bool gme_GetStackFaceCorners(const int* row, unsigned face, int out[4], const shp_Topology* shape, bool gasket) {
    if (!row || !shape) return false;
    const int p = shape->Primitive();
    const int* corners = nullptr;
    int shiftAbove = 0, shift = 0;
    if (p == shp_HEX8 || p == shp_HEX20) {
        if (face > 5) return false;
        corners = kHexStack[face];
        shiftAbove = 3;
        shift = 4;
    } else if (p == shp_WEDGE6 || p == shp_WEDGE15) {
        // Wedge faces 0 and 1 are the triangles, which have no four corners to give.
        if (face < 2 || face > 4) return false;
        corners = kWedgeStack[face - 2];
        shiftAbove = 2;
        shift = 3;
    } else {
        return false;
    }
    for (int i = 0; i < 4; ++i) {
        const int c = corners[i];
        // Only corners of the upper layer move. For a gasket hexahedron, face 2 with corners 0, 1,
        // 5, 4 reads row entries 0, 1, 9, 8; for a gasket wedge, corners 0, 1, 4, 3 read entries
        // 0, 1, 7, 6.
        out[i] = row[gasket && c > shiftAbove ? c + shift : c];
    }
    return true;
}

// Works in two stages: by node numbers alone when the elements share two nodes, otherwise by the
// geometry around the end node that the two edges have in common. Cases that cannot be decided,
// such as edges without a common end, count as consistent.
bool gme_ConsistentOrientationWithNgbr(const bme_Mesh* mesh, ElementFaceEdge a, ElementFaceEdge b) {
    if (!mesh) return true;
    if (a.Element() == b.Element()) return true;
    unsigned p = 0, q = 0;
    if (gme_GetTwoSharedNodes(mesh, a.Element(), b.Element(), p, q))
        return !gme_ElemEdgeHasNodes(mesh, a, p, q) && !gme_ElemEdgeHasNodes(mesh, b, p, q);
    unsigned a1 = 0, a2 = 0, b1 = 0, b2 = 0;
    EdgeEnds(*mesh, a, a1, a2);
    EdgeEnds(*mesh, b, b1, b2);
    unsigned e = 0;
    // From here on e is the node where the two edges meet.
    if (a1 == b1 || a1 == b2) e = a1;
    else if (a2 == b1 || a2 == b2) e = a2;
    else return true;
    const Located la = Locate(*mesh, a.Element());
    const Located lb = Locate(*mesh, b.Element());
    ElementFaceEdge sideA = a, sideB = b;
    // Looks for the edge of the same face that leaves the seam edge at its first end; its far node
    // shows on which side of the seam the element lies.
    if (!gme_FindAdjacentEdgeOnFace(la.cls, la.row, a, a1, a2, sideA)) return true;
    if (!gme_FindAdjacentEdgeOnFace(lb.cls, lb.row, b, b1, b2, sideB)) return true;
    const unsigned s = gme_GetOtherEdgeEndNode(la.cls, la.row, sideA, e);
    const unsigned sb = gme_GetOtherEdgeEndNode(lb.cls, lb.row, sideB, e);
    const unsigned endA = a1 == e ? a2 : a1;
    const unsigned endB = b1 == e ? b2 : b1;
    double nA[3], nB[3];
    SideNormal(*mesh, s, e, endA, nA);
    SideNormal(*mesh, sb, e, endB, nB);
    // The two seam edges leave e in roughly opposite directions, so equal sides give opposite
    // vectors. With e at the origin, seam ends at (-1,0,0) and (1,0,0) and both side nodes at
    // (0,1,0), the vectors are (0,0,1) and (0,0,-1), and the product -1 means the same side.
    // Moving the second side node to (0,-1,0) gives +1 and the answer false. A product of 0 also
    // gives false.
    return nA[0] * nB[0] + nA[1] * nB[1] + nA[2] * nB[2] < 0.0;
}

bool gme_ConsistentOrientationWithNgbr(const bme_Mesh* mesh, const bme_FEMFaceList& faces, ElementFaceEdge face,
                                       bool& flipped) {
    // Set before the first return, so the caller never reads a stale value.
    flipped = false;
    if (!mesh) return false;
    ElementFaceEdge viaEdge, other;
    if (!gme_FindNgbrFaceInListAcrossFaceEdges(faces, face, viaEdge, other)) return false;
    unsigned c1 = 0, r1 = 0, c2 = 0, r2 = 0;
    const bme_ElementData& data = mesh->GetElementData();
    gsl_Vector n1, n2;
    if (!data.GetClassAndElemIndex(face.Element(), c1, r1) || !data.GetClassAndElemIndex(other.Element(), c2, r2) ||
        mesh->ComputeFaceNorml(c1, r1, face.Face(), n1) != 0 || mesh->ComputeFaceNorml(c2, r2, other.Face(), n2) != 0)
        return true;  // a degenerate face has no direction to disagree with
    const float dot = static_cast<float>(n1.StoredX()) * static_cast<float>(n2.StoredX()) +
                      static_cast<float>(n1.StoredY()) * static_cast<float>(n2.StoredY()) +
                      static_cast<float>(n1.StoredZ()) * static_cast<float>(n2.StoredZ());
    // Faces exactly at right angles, with a product of 0, count as not flipped.
    flipped = dot < 0.0f;
    return true;
}

void gme_SplitOrientationFaceLists(const bme_Mesh* mesh, bme_FEMFaceList& top, bme_FEMFaceList& bottom,
                                   bme_FEMFaceList& shell) {
    bme_FEMElemList solids(mesh), shells(mesh);
    solids.SetAll();
    shells.SetAll();
    solids.FilterByDimension(false, false, false, true);
    shells.FilterByDimension(false, false, true, false);
    top.SetFromElemList(solids);
    bottom.SetFromElemList(solids);
    shell.SetFromElemList(shells);
    top.SetNonUnique();
    bottom.SetNonUnique();
    shell.SetNonUnique();
    for (int f = top.First(); f >= 0; f = top.Next(f)) {
        const Located l = Locate(*mesh, static_cast<unsigned>(f) / 8u);
        // A face code is eight times the element number plus the face number. Code 41 is face 1 of
        // element 5 and stays in the top list if that element is layered, while code 40 is its
        // face 0 and belongs to the bottom list.
        if (!Layered(PrimitiveOf(l)) || f % 8 != 1) top.Reset(static_cast<std::uint32_t>(f));
    }
    for (int f = bottom.First(); f >= 0; f = bottom.Next(f)) {
        const Located l = Locate(*mesh, static_cast<unsigned>(f) / 8u);
        if (!Layered(PrimitiveOf(l)) || f % 8 != 0) bottom.Reset(static_cast<std::uint32_t>(f));
    }
    const bme_ElementData& data = mesh->GetElementData();
    for (int f = shell.First(); f >= 0; f = shell.Next(f)) {
        unsigned c = 0, r = 0;
        if (!data.GetClassAndElemIndex(static_cast<unsigned>(f) / 8u, c, r) || !mesh->ClassOnBoundaryFace(c))
            shell.Reset(static_cast<std::uint32_t>(f));
    }
}

bmg_ElemColorTable* gme_CompColorCodedElementOrientations(const bme_Mesh* mesh) {
    if (!mesh) return nullptr;
    auto* table = new bmg_ElemColorTable(mesh);
    bme_FEMFaceList top(mesh), bottom(mesh), shell(mesh);
    gme_SplitOrientationFaceLists(mesh, top, bottom, shell);
    const g3d_Color shellColor = g3d_PresetColor(static_cast<g3d_PresetColorEnum>(7));
    // Only the first three components come from the preset; the fourth is fixed at 1.
    table->AddElementFaces(shell, g3d_Color(shellColor.R(), shellColor.G(), shellColor.B(), 1.0f));
    table->AddElementFaces(bottom, g3d_Color(0.625f, 0.125f, 0.9375f, 1.0f));
    table->AddElementFaces(top, g3d_Color(0.96f, 0.64f, 0.38f, 1.0f));
    return table;
}

void gme_GetTopFacesWhereOrientationFlips(const bme_Mesh* mesh, bme_FEMElemList& elements, bme_FEMFaceList& out) {
    if (!mesh) return;
    elements.FilterByDimension(false, false, false, true);
    if (elements.IsEmpty()) return;
    bme_FEMFaceList top(mesh), bottom(mesh), all(mesh), visited(mesh);
    top.SetFromElemList(elements);
    top.SetNonUnique();
    // Both copies must be taken before the loops below thin out the top list.
    bottom = top;
    all = top;
    // Unlike the display split, solids that are not layered keep all their faces in both lists.
    // Subtracting both lists from the full one therefore leaves just the side faces of hexahedra
    // and wedges.
    for (int f = top.First(); f >= 0; f = top.Next(f))
        if (Layered(PrimitiveOf(Locate(*mesh, static_cast<unsigned>(f) / 8u))) && f % 8 != 1)
            top.Reset(static_cast<std::uint32_t>(f));
    for (int f = bottom.First(); f >= 0; f = bottom.Next(f))
        if (Layered(PrimitiveOf(Locate(*mesh, static_cast<unsigned>(f) / 8u))) && f % 8 != 0)
            bottom.Reset(static_cast<std::uint32_t>(f));
    all -= top;
    all -= bottom;

    Work work(*mesh->GetInverseConnectivity());

    // Layer faces: a top face must meet a bottom face 0 and a bottom face a top face 1.
    auto layer = [&](bme_FEMFaceList& faces, unsigned expected) {
        for (int f = faces.First(); f >= 0; f = faces.Next(f)) {
            const auto code = static_cast<std::uint32_t>(f);
            // The visited list is shared by the top, bottom and side passes. A pair of faces is
            // judged from the side that comes up first, and the neighbour is marked so that it
            // does not ask again.
            if (visited.Test(code)) continue;
            visited.Set(code);
            ElementFaceEdge g;
            if (!SolidNeighbour(*mesh, ElementFaceEdge::FromFaceCode(code), work, g)) continue;
            visited.Set(g.FaceCode());
            // A tetrahedron has no stacking direction, so meeting one is not reported.
            if (Tetrahedron(PrimitiveOf(Locate(*mesh, g.Element())))) {
                faces.Reset(code);
            } else if (g.Face() != expected) {
                // If the top face 41 of hexahedron 5 meets face 0 of hexahedron 6, code 48, the
                // stacking goes on. If it meets face 1 instead, code 49 is recorded.
                out.Set(g.FaceCode());
                faces.Reset(code);
            }
        }
    };
    layer(top, 0);
    layer(bottom, 1);

    // Side faces: the neighbour's corners must run against this face's, pairwise swapped.
    for (int f = all.First(); f >= 0; f = all.Next(f)) {
        const auto code = static_cast<std::uint32_t>(f);
        const Located lf = Locate(*mesh, code / 8u);
        if (!Layered(PrimitiveOf(lf)) || visited.Test(code)) {
            visited.Set(code);
            continue;
        }
        visited.Set(code);
        ElementFaceEdge g;
        if (!SolidNeighbour(*mesh, ElementFaceEdge::FromFaceCode(code), work, g)) continue;
        visited.Set(g.FaceCode());
        const Located lg = Locate(*mesh, g.Element());
        if (Tetrahedron(PrimitiveOf(lg))) {
            all.Reset(code);
            continue;
        }
        // The fill values differ on purpose. gme_GetStackFaceCorners leaves its output untouched
        // for a face it cannot describe, such as a wedge triangle, and -1 never equals -2, so such
        // a pair is reported as a mismatch.
        int cf[4] = {-1, -1, -1, -1}, cg[4] = {-2, -2, -2, -2};
        gme_GetStackFaceCorners(lf.cls->GetElemConnectivity(lf.row), code % 8u, cf, lf.shape,
                                gme_IsSecondOrderGasketClass(lf.cls));
        gme_GetStackFaceCorners(lg.cls->GetElemConnectivity(lg.row), g.Face(), cg, lg.shape,
                                gme_IsSecondOrderGasketClass(lg.cls));
        // Take a hexahedron whose face 3 reads nodes 1, 2, 6, 5. A neighbour stacked the same way
        // that meets it with face 5 reads 2, 1, 5, 6, which passes. Turned upside down, the
        // neighbour's list begins with the upper nodes and fails.
        if (!(cf[0] == cg[1] && cf[1] == cg[0] && cf[2] == cg[3] && cf[3] == cg[2])) {
            out.Set(g.FaceCode());
            all.Reset(code);
        }
    }
    out.SetUnique();
}

void gme_GetTopFacesWhereOrientationFlips(const bme_Mesh* mesh, bme_FEMFaceList& out) {
    if (!mesh) return;
    bme_FEMElemList elements(mesh);
    elements.SetAll();
    gme_GetTopFacesWhereOrientationFlips(mesh, elements, out);
}

void gme_GetTopEdgesWhereOrientationFlips(const bme_Mesh* mesh, bme_FEMEdgeList& out) {
    gme_ClearEdgeList(out);
    if (!mesh) return;
    bme_FEMElemList q(mesh);
    q.SetAll();
    q.FilterByDimension(false, false, true, false);
    for (int e = q.First(); e >= 0; e = q.Next(e)) {
        const int p = PrimitiveOf(Locate(*mesh, static_cast<unsigned>(e)));
        if (p != shp_QUAD4 && p != shp_QUAD8) q.Reset(static_cast<std::uint32_t>(e));
    }
    // The edge an entry must have for each edge of the asking element (face 0).
    static const unsigned kExpected[4] = {2, 3, 0, 1};
    const bme_FEMConnect& c = *mesh->GetInverseConnectivity();
    Work work(c);
    ElementFaceEdge* refs = work.refs.get();
    for (int e = q.First(); e >= 0; e = q.Next(e)) {
        const bme_ElementClass* cls = mesh->GetElementData().GetElemClass(static_cast<unsigned>(e));
        for (unsigned k = 0; k < 4; ++k) {
            unsigned count = 0;
            c.GetElemFacesViaEdge(ElementFaceEdge(static_cast<unsigned>(e), 0, k), cls, count, refs, nullptr, false);
            for (unsigned i = count; i-- > 0;) {
                const ElementFaceEdge r = refs[i];
                // Skips the asking element itself and whatever is not one of the quadrilaterals
                // kept above.
                if (r.Element() == static_cast<unsigned>(e) || !q.Test(r.Element())) continue;
                // If edge 2 of element 10 meets edge 1 of element 11, the expected edge is 0, so
                // edge 1 of element 11 is recorded. When element 11 asks in turn, edge 2 of
                // element 10 is recorded too.
                if (r.Edge() != kExpected[k]) out.Set(r.EdgeCode());
            }
        }
    }
    out.SetUnique();
}

void gme_GetEdgesWhereNormalsFlip(const bme_Mesh* mesh, bme_FEMEdgeList& out) {
    gme_ClearEdgeList(out);
    if (!mesh) return;
    bme_FEMElemList shells(mesh);
    shells.SetAll();
    shells.FilterByDimension(false, false, true, false);
    bme_FEMFaceList faces(mesh);
    faces.SetFromElemList(shells);
    bme_FEMEdgeList edges(mesh), visited(mesh);
    edges.SetFromFaceList(faces);
    const bme_FEMConnect& c = *mesh->GetInverseConnectivity();
    Work work(c);
    ElementFaceEdge* refs = work.refs.get();
    const bme_ElementClass** classes = work.classes.get();
    for (int code = edges.First(); code >= 0; code = edges.Next(code)) {
        const auto u = static_cast<std::uint32_t>(code);
        if (visited.Test(u)) continue;
        visited.Set(u);
        const ElementFaceEdge edge = ElementFaceEdge::FromEdgeCode(u);
        unsigned n1 = 0, n2 = 0;
        EdgeEnds(*mesh, edge, n1, n2);
        unsigned count = 0;
        c.GetElemFacesViaEdge(edge, mesh->GetElementData().GetElemClass(edge.Element()), count, refs, classes, false);
        // With a single entry there is no further element to compare, so that entry need not ask
        // again.
        if (count == 1) visited.Set(refs[0].EdgeCode());
        for (unsigned i = count; i-- > 0;) {
            const shp_Topology* s = classes[i] ? classes[i]->GetShape() : nullptr;
            // Solids and lines touching the edge have no shell normal to compare.
            if (!s || s->DimensionKind() != 2) continue;
            unsigned m1 = 0, m2 = 0;
            EdgeEnds(*mesh, refs[i], m1, m2);
            // Neighbours with agreeing normals run their common edge in opposite directions: 7 to
            // 9 in one and 9 to 7 in the other. If both run 7 to 9, the entry's edge is recorded.
            if (!(m2 == n1 && m1 == n2)) out.Set(refs[i].EdgeCode());
        }
    }
}
