/*
 * Answers questions about the edges, faces and nodes of single elements and about the nodes that
 * pairs of elements share. An element is addressed by its class and its row in that class; the
 * overloads that take a mesh first turn an element number into these two. Edge searches go through
 * one walk over faces and edges that stops at the first edge a test accepts, so when several fit,
 * the lowest face and then the lowest edge wins. The searches that return a bool set their result
 * only on success. Nothing is kept between calls.
 */
#include "gme/impl/gme_ElemTopology.h"

#include "app/bme/bme_FEMList.h"
#include "app/bme/bme_Mesh.h"
#include "app/gsl/gsl_Functions.h"
#include "app/shp/shp_Topology.h"

namespace {

// Nodes of one edge of an element (ids through its row): count 0 for a slot the shape lacks.
struct EdgeNodes {
    int n = 0;
    int ids[3] = {0, 0, 0};
    unsigned First() const { return static_cast<unsigned>(ids[0]); }
    // The ends are the first and last entries, with a mid node between them if there is one: ids
    // 4, 11, 5 have ends 4 and 5. Reading an end needs n above 0, otherwise the index would be -1.
    unsigned Last() const { return static_cast<unsigned>(ids[n - 1]); }
    bool HasEnd(unsigned node) const { return n > 0 && (First() == node || Last() == node); }
    // The far end from `node` (which is one of the ends).
    unsigned Far(unsigned node) const { return First() == node ? Last() : First(); }
};

// A null class, a class without a shape or a row beyond the class gives an empty edge instead of
// an error, so callers test n.
EdgeNodes ReadEdge(const bme_ElementClass* cls, unsigned row, unsigned face, unsigned edge) {
    EdgeNodes e;
    const shp_Topology* s = cls ? cls->GetShape() : nullptr;
    if (!s || row >= cls->GetNumElems()) return e;
    e.n = s->EdgeConnectivity(cls->GetElemConnectivity(row), static_cast<int>(face), static_cast<int>(edge), e.ids);
    return e;
}

// The count 0 for a null class or one without a shape makes a walk over all faces end at once.
int NumFaces(const bme_ElementClass* cls) { return cls && cls->GetShape() ? cls->GetShape()->GetNumFaces() : 0; }
// Reads the shape without a check. Callers that walk one given face must therefore test NumFaces
// first; a walk bounded by NumFaces needs no such test.
int NumEdges(const bme_ElementClass* cls, int face) { return cls->GetShape()->NumFaceEdges(face); }

// The class and row of a mesh element; false for an element outside the mesh.
bool RowOf(const bme_Mesh* mesh, unsigned element, const bme_ElementClass*& cls, unsigned& row) {
    // The output row and class can be used only after a true result.
    if (!mesh) return false;
    unsigned c = 0;
    if (!mesh->GetElementData().GetClassAndElemIndex(element, c, row)) return false;
    cls = mesh->GetElementData().GetClass(c);
    return true;
}
// The same, false as well for a class without a shape (which has no faces or edges).
bool ClassOf(const bme_Mesh* mesh, unsigned element, const bme_ElementClass*& cls, unsigned& row) {
    return RowOf(mesh, element, cls, row) && cls->GetShape() != nullptr;
}

// Visits the edges of the faces [faceFrom, faceTo) except `skipFace`, in order; stops at the
// first for which `take` is true and gives its face and edge.
template <class Take>
bool FirstEdge(const bme_ElementClass* cls, unsigned row, int faceFrom, int faceTo, int skipFace, unsigned& face,
               unsigned& edge, Take take) {
    for (int f = faceFrom; f < faceTo; ++f) {
        // Passing -1 skips no face.
        if (f == skipFace) continue;
        for (int e = 0; e < NumEdges(cls, f); ++e) {
            const EdgeNodes en = ReadEdge(cls, row, static_cast<unsigned>(f), static_cast<unsigned>(e));
            // Edges without nodes never reach the test, so it may read both ends freely. A test
            // may also gather data and return false to keep the walk going. On a solid it sees an
            // edge once for each face that carries it.
            if (en.n > 0 && take(en, f, e)) {
                face = static_cast<unsigned>(f);
                edge = static_cast<unsigned>(e);
                return true;
            }
        }
    }
    return false;
}

// Node matching for the search by position: the node itself, or a node within the tolerance of
// its position in x, y and z.
struct PositionMatch {
    unsigned id = 0;
    bool known = false;
    float p[3] = {0, 0, 0};
    const bme_NodeData* nodes = nullptr;
    PositionMatch(const bme_Mesh* mesh, unsigned node) : id(node) {
        if (!mesh) return;
        nodes = &mesh->GetNodeData();
        // If the node has no coordinates, known stays false and only the id itself can match.
        known = nodes->GetNodalCoord(node, p);
    }
    bool operator()(unsigned other) const {
        // The id is compared first, so an identical node matches even without coordinates.
        if (other == id) return true;
        if (!known) return false;
        float q[3];
        if (!nodes->GetNodalCoord(other, q)) return false;
        for (int d = 0; d < 3; ++d)
            if (!gsl_RealEqual(p[d], q[d], gme_kSamePositionTol)) return false;
        return true;
    }
};

bool SearchById(const bme_ElementClass* cls, unsigned row, unsigned element, int faceFrom, int faceTo, unsigned a,
                unsigned b, ElementFaceEdge& out) {
    unsigned f = 0, e = 0;
    if (!FirstEdge(cls, row, faceFrom, faceTo, -1, f, e, [&](const EdgeNodes& en, int, int) {
            // Both directions are accepted, because the neighbour or the other face may run the
            // edge the other way. A mid node plays no part.
            return (en.First() == a && en.Last() == b) || (en.First() == b && en.Last() == a);
        }))
        return false;
    out.Set(element, f, e);
    return true;
}

bool SearchByPosition(const bme_Mesh* mesh, const bme_ElementClass* cls, unsigned row, unsigned element, int faceFrom,
                      int faceTo, unsigned a, unsigned b, ElementFaceEdge& out) {
    const PositionMatch matchA(mesh, a), matchB(mesh, b);
    unsigned f = 0, e = 0;
    if (!FirstEdge(cls, row, faceFrom, faceTo, -1, f, e, [&](const EdgeNodes& en, int, int) {
            // The ends are paired as a whole: if the first end fits a, the last must fit b. The
            // reversed pairing is tried for edges whose first end does not fit a.
            if (matchA(en.First())) return matchB(en.Last());
            if (matchB(en.First())) return matchA(en.Last());
            return false;
        }))
        return false;
    out.Set(element, f, e);
    return true;
}

// Face-corner record of one face; returns the corner count (0 and rec[0] = 0 for a face the
// element does not have).
int WriteFaceRecord(const bme_Mesh* mesh, unsigned element, unsigned face, int* rec) {
    // Written before the checks, so each failing return leaves a record that reads as empty.
    rec[0] = 0;
    const bme_ElementClass* cls = nullptr;
    unsigned row = 0;
    if (!ClassOf(mesh, element, cls, row)) return 0;
    const shp_Topology* s = cls->GetShape();
    if (static_cast<int>(face) >= s->GetNumFaces()) return 0;
    const int corners = s->NumFaceCorners(static_cast<int>(face));
    // A record has room for four corner ids, so faces with another corner count stay empty.
    if (corners != 3 && corners != 4) return 0;
    const int* conn = cls->GetElemConnectivity(row);
    rec[0] = corners;
    // A triangle fills entries 0 to 3 only; entry 4 keeps whatever it held.
    for (int k = 0; k < corners; ++k) rec[1 + k] = conn[s->FaceCorner(static_cast<int>(face), k)];
    return corners;
}

}  // namespace

// --- Element edge and face parts -------------------------------------------------------------

void gme_GetElemEdgeEndNodes(const bme_ElementClass* cls, unsigned row, ElementFaceEdge edge, unsigned& first,
                             unsigned& last) {
    // Both ends are 0 when the edge cannot be read.
    first = last = 0;
    const EdgeNodes en = ReadEdge(cls, row, edge.Face(), edge.Edge());
    if (en.n == 0) return;
    first = en.First();
    last = en.Last();
}

unsigned gme_GetOtherEdgeEndNode(const bme_ElementClass* cls, unsigned row, ElementFaceEdge edge, unsigned node) {
    const EdgeNodes en = ReadEdge(cls, row, edge.Face(), edge.Edge());
    if (en.n == 0) return 0;
    // A node that is not the first end gives the first end. This covers the last end, but also a
    // mid node or a node that is not on the edge at all, so the caller must pass an actual end to
    // get a meaningful answer.
    return en.First() == node ? en.Last() : en.First();
}

bool gme_GetMidNodeOnEdge(const bme_ElementClass* cls, unsigned row, ElementFaceEdge edge, unsigned& mid) {
    const EdgeNodes en = ReadEdge(cls, row, edge.Face(), edge.Edge());
    // Only an edge of three nodes has a mid node; with two nodes the entry at index 1 is the far
    // end.
    if (en.n != 3) return false;
    mid = static_cast<unsigned>(en.ids[1]);
    return true;
}

unsigned gme_GetNumNodesOnElemEdge(const bme_ElementClass* cls, ElementFaceEdge edge) {
    if (!cls || !cls->GetShape()) return 0;
    return static_cast<unsigned>(
        cls->GetShape()->NumNodesOnEdge(static_cast<int>(edge.Face()), static_cast<int>(edge.Edge())));
}

unsigned gme_GetNumNodesOnElemEdge(const bme_Mesh* mesh, ElementFaceEdge edge) {
    const bme_ElementClass* cls = nullptr;
    unsigned row = 0;
    if (!ClassOf(mesh, edge.Element(), cls, row)) return 0;
    return gme_GetNumNodesOnElemEdge(cls, edge);
}

bool gme_NodeIsOnElemEdge(const bme_ElementClass* cls, unsigned row, ElementFaceEdge edge, unsigned node) {
    const EdgeNodes en = ReadEdge(cls, row, edge.Face(), edge.Edge());
    // Mid nodes count here, unlike in the searches that compare end nodes.
    for (int i = 0; i < en.n; ++i)
        if (static_cast<unsigned>(en.ids[i]) == node) return true;
    return false;
}

bool gme_ElemEdgeHasNodes(const bme_Mesh* mesh, ElementFaceEdge edge, unsigned a, unsigned b) {
    const bme_ElementClass* cls = nullptr;
    unsigned row = 0;
    if (!ClassOf(mesh, edge.Element(), cls, row)) return false;
    // The order of the two nodes does not matter, and passing the same node twice asks only for
    // that one.
    return gme_NodeIsOnElemEdge(cls, row, edge, a) && gme_NodeIsOnElemEdge(cls, row, edge, b);
}

void gme_AddElemEdgeNodes(const bme_ElementClass* cls, unsigned row, ElementFaceEdge edge, bme_FEMNodeList& nodes) {
    const EdgeNodes en = ReadEdge(cls, row, edge.Face(), edge.Edge());
    // Adds to the list without clearing it, so nodes of several edges can be gathered by repeated
    // calls.
    for (int i = 0; i < en.n; ++i) nodes.Set(static_cast<std::uint32_t>(en.ids[i]));
}

bool gme_GetFaceCentreNode(const bme_ElementClass* cls, unsigned row, ElementFaceEdge face, unsigned& node) {
    if (!cls || !cls->GetShape() || row >= cls->GetNumElems()) return false;
    int nodes[shp_Topology::kMaxNodes];
    // Only a face with nine nodes has a centre node, which comes last, at index 8. The local array
    // has room for the largest shape, as FaceConnectivity fills it before the count is known.
    if (cls->GetShape()->FaceConnectivity(cls->GetElemConnectivity(row), static_cast<int>(face.Face()), nodes) != 9)
        return false;
    node = static_cast<unsigned>(nodes[8]);
    return true;
}

bool gme_GetOppositeQuadEdge(const bme_ElementClass* cls, ElementFaceEdge edge, ElementFaceEdge& out) {
    if (!cls || !cls->GetShape() || cls->GetShape()->NumFaceEdges(static_cast<int>(edge.Face())) != 4) return false;
    // On four edges the opposite one is two further round: edge 1 gives 3, and edge 3 gives 5 % 4
    // = 1. The face stays the same.
    out = ElementFaceEdge(edge.Element(), edge.Face(), (edge.Edge() + 2) % 4);
    return true;
}

bool gme_GetOppositeQuadEdge(const bme_Mesh* mesh, ElementFaceEdge edge, ElementFaceEdge& out) {
    const bme_ElementClass* cls = nullptr;
    unsigned row = 0;
    if (!ClassOf(mesh, edge.Element(), cls, row)) return false;
    return gme_GetOppositeQuadEdge(cls, edge, out);
}

int gme_GetNumCornerNodes(const bme_ElementClass& cls) {
    const shp_Topology* s = cls.GetShape();
    if (!s) return 0;
    int mids = 0;
    for (int f = 0; f < s->GetNumFaces(); ++f)
        for (int e = 0; e < s->NumFaceEdges(f); ++e) mids += s->NumNodesOnEdge(f, e) - 2;
    // A single-face shape lists each edge once, while on a solid each edge belongs to two faces
    // and its mid nodes are counted twice. A 20-node hexahedron counts 6 * 4 = 24, halved to 12,
    // which leaves 8 corners; an 8-node quadrilateral counts 4 and leaves 4.
    return s->GetNumFaces() == 1 ? s->NumNodes() - mids : s->NumNodes() - mids / 2;
}

bool gme_GetNodesOnElemFace(const shp_Topology* shape, const int* row, unsigned char face, cow_List<int>& nodes) {
    if (!shape || !row || shape->Primitive() == shp_LINE2 || shape->Primitive() == shp_LINE3) return false;
    int ids[shp_Topology::kMaxNodes];
    // Faces are numbered from 1 in this function, so face 1 reads face 0 of the shape. The ids are
    // appended to what the list already holds.
    const int n = shape->FaceConnectivity(row, static_cast<int>(face) - 1, ids);
    for (int i = 0; i < n; ++i) nodes.Append(ids[i]);
    return true;
}

// Compares position by position, so the same nodes in a rotated order do not match. A count of 0
// gives true.
bool gme_ConnectivitiesMatch(const int* a, const int* b, int count) {
    for (int i = 0; i < count; ++i)
        if (a[i] != b[i]) return false;
    return true;
}

// The record needs room for five integers: the corner count and up to four node ids.
int gme_GetElemFaceCorners(const bme_Mesh* mesh, unsigned element, unsigned face, int* record) {
    if (!record) return 0;
    return WriteFaceRecord(mesh, element, face, record);
}

void gme_SetConnectivityFromElemFaces(const bme_Mesh* mesh, const bme_FEMFaceList& faces, int* records,
                                      unsigned start) {
    if (!mesh || !records) return;
    // The start is counted in records, not in integers: a start of 2 writes from index 10 on.
    std::size_t pos = start;
    for (int code = faces.First(); code >= 0; code = faces.Next(code), ++pos) {
        const ElementFaceEdge f = ElementFaceEdge::FromFaceCode(static_cast<std::uint32_t>(code));
        // A face without a usable corner count still takes its slot, with a count of 0, so record
        // positions keep in step with the order of the face list.
        WriteFaceRecord(mesh, f.Element(), f.Face(), records + 5 * pos);
    }
}

void gme_SetConnectivityFromElem2D(const bme_Mesh* mesh, const cow_List<int>& elements, int* records, unsigned start) {
    if (!mesh || !records) return;
    std::size_t pos = start;
    for (int e : elements) {
        if (e >= 0) WriteFaceRecord(mesh, static_cast<unsigned>(e), 0, records + 5 * pos);
        else records[5 * pos] = 0;
        ++pos;
    }
}

// --- Searches within one element -----------------------------------------------------------

bool gme_FindOtherFaceEdgeAtNode(const bme_ElementClass* cls, unsigned row, ElementFaceEdge edge, unsigned node,
                                 ElementFaceEdge& out) {
    // The walk below covers just the given face and would read the shape's edge count there, so a
    // class without faces must be turned away first.
    if (NumFaces(cls) == 0) return false;
    const int face = static_cast<int>(edge.Face());
    unsigned f = 0, e = 0;
    if (!FirstEdge(cls, row, face, face + 1, -1, f, e, [&](const EdgeNodes& en, int, int k) {
            // The asking edge also ends at this node and has to be left out by its number.
            return k != static_cast<int>(edge.Edge()) && en.HasEnd(node);
        }))
        return false;
    out.Set(edge.Element(), f, e);
    return true;
}

bool gme_FindAdjacentEdgeOnFace(const bme_ElementClass* cls, unsigned row, ElementFaceEdge edge, unsigned node,
                                unsigned avoid, ElementFaceEdge& out) {
    if (NumFaces(cls) == 0) return false;
    const int face = static_cast<int>(edge.Face());
    unsigned f = 0, e = 0;
    if (!FirstEdge(cls, row, face, face + 1, -1, f, e, [&](const EdgeNodes& en, int, int k) {
            // Besides the asking edge, this rules out any edge leading to the avoided node. On a
            // quadrilateral 1, 2, 3, 4 with edge 1-2, node 1 and 2 to avoid, the result is the
            // edge between 4 and 1.
            return k != static_cast<int>(edge.Edge()) && en.HasEnd(node) && en.Far(node) != avoid;
        }))
        return false;
    out.Set(edge.Element(), f, e);
    return true;
}

bool gme_FindEdgeAtNodeOnOtherFace(const bme_ElementClass* cls, unsigned row, ElementFaceEdge edge, unsigned node,
                                   unsigned avoid, ElementFaceEdge& out) {
    unsigned f = 0, e = 0;
    // Skipping the edge's own face limits the result to the other faces. No check for a missing
    // shape is needed, since NumFaces is then 0 and the walk is empty.
    if (!FirstEdge(cls, row, 0, NumFaces(cls), static_cast<int>(edge.Face()), f, e,
                   [&](const EdgeNodes& en, int, int) { return en.HasEnd(node) && en.Far(node) != avoid; }))
        return false;
    out.Set(edge.Element(), f, e);
    return true;
}

bool gme_FindElemEdgeOnOtherFace(const bme_ElementClass* cls, unsigned row, ElementFaceEdge edge, unsigned a,
                                 unsigned b, ElementFaceEdge& out) {
    unsigned f = 0, e = 0;
    // An edge of a solid appears on two faces, often in opposite directions, hence the match both
    // ways. A shape with a single face has no other face and gives false.
    if (!FirstEdge(cls, row, 0, NumFaces(cls), static_cast<int>(edge.Face()), f, e,
                   [&](const EdgeNodes& en, int, int) {
                       return (en.First() == a && en.Last() == b) || (en.First() == b && en.Last() == a);
                   }))
        return false;
    out.Set(edge.Element(), f, e);
    return true;
}

bool gme_FindSameEdgeOnOtherFace(const bme_ElementClass* cls, unsigned row, ElementFaceEdge edge,
                                 ElementFaceEdge& out) {
    const EdgeNodes en = ReadEdge(cls, row, edge.Face(), edge.Edge());
    if (en.n == 0) return false;
    // The edge number on the other face generally differs, so the edge is looked up again by its
    // end nodes.
    return gme_FindElemEdgeOnOtherFace(cls, row, edge, en.First(), en.Last(), out);
}

bool gme_FindElemFaceWithThreeNodes(const bme_ElementClass* cls, unsigned row, unsigned a, unsigned b, unsigned c,
                                    ElementFaceEdge& out) {
    if (NumFaces(cls) == 0 || row >= cls->GetNumElems()) return false;
    const shp_Topology* s = cls->GetShape();
    const int* conn = cls->GetElemConnectivity(row);
    for (int f = 0; f < s->GetNumFaces(); ++f) {
        int nodes[shp_Topology::kMaxNodes];
        const int n = s->FaceConnectivity(conn, f, nodes);
        int hits = 0;
        for (int i = 0; i < n; ++i) {
            const unsigned v = static_cast<unsigned>(nodes[i]);
            // Counts entries of the face that equal one of the three nodes. Mid nodes take part,
            // because FaceConnectivity gives the whole face.
            if (v == a || v == b || v == c) ++hits;
        }
        if (hits >= 3) {
            // The edge number already in the caller's variable is kept; only the element and face
            // are replaced. The variable must therefore hold a valid value on entry.
            // gme_SetElementFace does the same.
            out.Set(cls->GetFirstElemIndex() + row, static_cast<unsigned>(f), out.Edge());
            return true;
        }
    }
    return false;
}

bool gme_FindElemEdgeAtNode(const bme_Mesh* mesh, unsigned node, unsigned element, ElementFaceEdge& out,
                            unsigned& farNode) {
    const bme_ElementClass* cls = nullptr;
    unsigned row = 0;
    if (!ClassOf(mesh, element, cls, row)) return false;
    unsigned f = 0, e = 0, far = 0;
    if (!FirstEdge(cls, row, 0, NumFaces(cls), -1, f, e, [&](const EdgeNodes& en, int, int) {
            if (!en.HasEnd(node)) return false;
            // Kept aside while the walk runs and handed to the caller only after a hit.
            far = en.Far(node);
            return true;
        }))
        return false;
    out.Set(element, f, e);
    farNode = far;
    return true;
}

namespace {
// The far ends of the first two edges of faces [from, to) that end at the node.
bool TwoEdgeNbrs(const bme_ElementClass* cls, unsigned row, int from, int to, unsigned node, unsigned& first,
                 unsigned& second) {
    unsigned found[2] = {0, 0};
    int count = 0;
    unsigned f = 0, e = 0;
    FirstEdge(cls, row, from, to, -1, f, e, [&](const EdgeNodes& en, int, int) {
        if (en.HasEnd(node)) found[count++] = en.Far(node);
        // Stopping at two keeps the array from being overrun. On a solid both nodes come from the
        // first face that has the node as a corner, since such a face already has two edges ending
        // there.
        return count == 2;
    });
    if (count < 2) return false;
    first = found[0];
    second = found[1];
    return true;
}
}  // namespace

bool gme_GetFaceEdgeNbrsAtNode(const bme_ElementClass* cls, unsigned row, ElementFaceEdge face, unsigned node,
                               unsigned& first, unsigned& second) {
    if (NumFaces(cls) == 0) return false;
    const int f = static_cast<int>(face.Face());
    return TwoEdgeNbrs(cls, row, f, f + 1, node, first, second);
}

bool gme_GetElemEdgeNbrsAtNode(const bme_Mesh* mesh, unsigned node, unsigned element, unsigned& first,
                               unsigned& second) {
    const bme_ElementClass* cls = nullptr;
    unsigned row = 0;
    if (!ClassOf(mesh, element, cls, row)) return false;
    // Walks all faces in order, where gme_GetFaceEdgeNbrsAtNode looks at one face only.
    return TwoEdgeNbrs(cls, row, 0, NumFaces(cls), node, first, second);
}

void gme_CollectElemEdgesAtNode(const bme_ElementClass* cls, unsigned row, unsigned element, unsigned node,
                                ElementFaceEdge* out) {
    if (!out) return;
    // Holds the far nodes already collected. A solid lists each edge on two faces, and without
    // this check the second listing would use up a slot.
    unsigned seen[3] = {0, 0, 0};
    int count = 0;
    unsigned f = 0, e = 0;
    FirstEdge(cls, row, 0, NumFaces(cls), -1, f, e, [&](const EdgeNodes& en, int face, int edge) {
        if (!en.HasEnd(node)) return false;
        const unsigned far = en.Far(node);
        for (int i = 0; i < count; ++i)
            if (seen[i] == far) return false;
        seen[count] = far;
        out[count].Set(element, static_cast<unsigned>(face), static_cast<unsigned>(edge));
        // Stops at the third edge, so the caller must provide three slots. A hexahedron corner
        // fills all three; a quadrilateral corner fills two and leaves the last untouched. The
        // number found is not returned, so the caller should set the slots to a recognisable value
        // beforehand.
        return ++count == 3;
    });
}

bool gme_SetElementFace(const bme_Mesh* mesh, unsigned element, const bme_FEMNodeList& nodes, ElementFaceEdge& out) {
    const bme_ElementClass* cls = nullptr;
    unsigned row = 0;
    if (!ClassOf(mesh, element, cls, row)) return false;
    const shp_Topology* s = cls->GetShape();
    // Elements with more than 8 nodes need four listed nodes on a face, the others three. A face
    // of an 8-node hexahedron is thus accepted with three of its four corners, and the first face
    // to reach the number is taken.
    const int need = s->NumNodes() > 8 ? 4 : 3;
    const int* conn = cls->GetElemConnectivity(row);
    for (int f = 0; f < s->GetNumFaces(); ++f) {
        int ids[shp_Topology::kMaxNodes];
        const int n = s->FaceConnectivity(conn, f, ids);
        int hits = 0;
        for (int i = 0; i < n; ++i)
            if (ids[i] >= 0 && nodes.Test(static_cast<std::uint32_t>(ids[i]))) ++hits;
        if (hits >= need) {
            out.Set(element, static_cast<unsigned>(f), out.Edge());
            return true;
        }
    }
    return false;
}

// --- Pairs of elements -----------------------------------------------------------------------

bool gme_GetTwoSharedNodes(const bme_Mesh* mesh, unsigned a, unsigned b, unsigned& first, unsigned& second) {
    const bme_ElementClass *ca = nullptr, *cb = nullptr;
    unsigned ra = 0, rb = 0;
    // Only the node rows are compared, so classes without a shape are accepted here as well.
    if (!RowOf(mesh, a, ca, ra) || !RowOf(mesh, b, cb, rb)) return false;
    const int* na = ca->GetElemConnectivity(ra);
    const int* nb = cb->GetElemConnectivity(rb);
    unsigned found[2] = {0, 0};
    int count = 0;
    for (unsigned i = 0; i < ca->NumNodesPerElem() && count < 2; ++i)
        for (unsigned j = 0; j < cb->NumNodesPerElem() && count < 2; ++j)
            if (na[i] == nb[j]) found[count++] = static_cast<unsigned>(na[i]);
    if (count < 2) return false;
    first = found[0];
    second = found[1];
    return true;
}

bool gme_ElemsShareThreeNodes(const bme_ElementClass* clsA, const bme_ElementClass* clsB, unsigned rowA,
                              unsigned rowB) {
    if (!clsA || !clsB || rowA >= clsA->GetNumElems() || rowB >= clsB->GetNumElems()) return false;
    const int* na = clsA->GetElemConnectivity(rowA);
    const int* nb = clsB->GetElemConnectivity(rowB);
    const unsigned ka = clsA->NumNodesPerElem(), kb = clsB->NumNodesPerElem();
    int shared = 0;
    for (unsigned i = 0; i < ka; ++i) {
        bool before = false;
        // A collapsed element repeats a node in its row. Counting only the first occurrence keeps
        // a row such as 1, 2, 2, 5 from reaching three shared nodes through 1 and 2 alone.
        for (unsigned k = 0; k < i && !before; ++k) before = na[k] == na[i];
        if (before) continue;
        for (unsigned j = 0; j < kb; ++j)
            if (na[i] == nb[j]) {
                if (++shared >= 3) return true;
                // One match per node is enough, so a repeat in the second row does not count again
                // either.
                break;
            }
    }
    return false;
}

bool gme_ElemsShareThreeNodes(const bme_Mesh* mesh, unsigned a, unsigned b) {
    const bme_ElementClass *ca = nullptr, *cb = nullptr;
    unsigned ra = 0, rb = 0;
    if (!RowOf(mesh, a, ca, ra) || !RowOf(mesh, b, cb, rb)) return false;
    return gme_ElemsShareThreeNodes(ca, cb, ra, rb);
}

// --- Element edge from its end nodes ----------------------------------------------------------

bool gme_FindElemEdgeFromEndNodes(const bme_ElementClass* cls, unsigned row, unsigned element, unsigned a,
                                  unsigned b, ElementFaceEdge& out) {
    // Compares ids only, over all faces; a null class gives false.
    return SearchById(cls, row, element, 0, NumFaces(cls), a, b, out);
}

bool gme_FindElemEdgeFromEndNodes(const bme_Mesh* mesh, const bme_ElementClass* cls, unsigned row,
                                  ElementFaceEdge face, unsigned a, unsigned b, ElementFaceEdge& out) {
    if (NumFaces(cls) == 0) return false;
    const int f = static_cast<int>(face.Face());
    // The position search is a fallback for nodes that lie at the same place under different
    // numbers. It stays on the given face.
    return SearchById(cls, row, face.Element(), f, f + 1, a, b, out) ||
           SearchByPosition(mesh, cls, row, face.Element(), f, f + 1, a, b, out);
}

bool gme_FindElemEdgeFromEndNodes(const bme_Mesh* mesh, const bme_ElementClass* cls, unsigned row, unsigned element,
                                  unsigned a, unsigned b, ElementFaceEdge& out) {
    const int faces = NumFaces(cls);
    // The id search goes over all faces before any position is compared, so an exact match on a
    // later face wins over a near one on an earlier face.
    return SearchById(cls, row, element, 0, faces, a, b, out) ||
           SearchByPosition(mesh, cls, row, element, 0, faces, a, b, out);
}

bool gme_FindElemEdgeFromEndNodes(const bme_Mesh* mesh, unsigned element, unsigned a, unsigned b, unsigned face,
                                  ElementFaceEdge& out) {
    const bme_ElementClass* cls = nullptr;
    unsigned row = 0;
    // The face must be checked here, since the overload called next uses it without comparing it
    // with the face count.
    if (!ClassOf(mesh, element, cls, row) || static_cast<int>(face) >= NumFaces(cls)) return false;
    return gme_FindElemEdgeFromEndNodes(mesh, cls, row, ElementFaceEdge(element, face), a, b, out);
}

bool gme_FindElemEdgeFromEndNodes(const bme_Mesh* mesh, unsigned element, unsigned a, unsigned b,
                                  ElementFaceEdge& out, bool byPosition) {
    const bme_ElementClass* cls = nullptr;
    unsigned row = 0;
    if (!ClassOf(mesh, element, cls, row)) return false;
    // The flag only adds the position fallback; an exact match by id gives the same edge either
    // way.
    if (byPosition) return gme_FindElemEdgeFromEndNodes(mesh, cls, row, element, a, b, out);
    return gme_FindElemEdgeFromEndNodes(cls, row, element, a, b, out);
}

// Returns the number of nodes written, or 0 with both outputs untouched for an unknown element, a
// class without a shape or a face it lacks. The node array must have room for the largest face the
// shape can give, and the class pointer may be null when the caller does not need it.
int gme_GetElemFaceNodes(const bme_ElementData& data, ElementFaceEdge face, int* nodes, const bme_ElementClass** cls) {
    unsigned c = 0, i = 0;
    if (!data.GetClassAndElemIndex(face.Element(), c, i)) return 0;
    const bme_ElementClass* k = data.GetClass(c);
    const shp_Topology* shape = k->GetShape();
    if (!shape || static_cast<int>(face.Face()) >= shape->GetNumFaces()) return 0;
    if (cls) *cls = k;
    return shape->FaceConnectivity(k->GetElemConnectivity(i), static_cast<int>(face.Face()), nodes);
}
