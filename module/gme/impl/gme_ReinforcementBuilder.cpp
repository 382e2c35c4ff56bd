/*
 * Creates skin and stringer elements on the faces and edges of host elements, and removes them
 * again. Hosts are reduced to a class with 1-based face and edge numbers and grouped by class and
 * node count; the node rows of a group come from the tables below or from the host's shape, and
 * CreateElementClass appends them to the mesh as one new class. BuildReinforcements also stores a
 * record per new class, and RemoveReinforcements finds its elements through those records. The
 * Build1DReinforcement and Build2DReinforcement calls report where the new elements start but
 * write no record.
 */
#include "gme/impl/gme_ReinforcementBuilder.h"

#include <algorithm>
#include <map>

#include "app/bme/bme_ElementData.h"
#include "app/bme/bme_FEMList.h"
#include "app/gdy/gdy_CompositeHit.h"
#include "app/nex/nex_TextException.h"
#include "app/omi/omi_BlkBitVect.h"
#include "app/shp/shp_Topology.h"
#include "gme/impl/gme_LabelMap.h"
#include "gme/impl/gme_Mesh.h"
#include "gme/impl/gme_MeshModifier.h"
#include "gme/impl/gme_Reinforcement.h"
#include "gme/impl/gme_ReinforcementData.h"

namespace {

using Table = std::vector<std::vector<int>>;

// Face node tables by 1-based face (index face - 1); mid-side nodes follow the corners.
const Table kHex8Faces = {{3, 2, 1, 0}, {4, 5, 6, 7}, {0, 1, 5, 4}, {1, 2, 6, 5}, {2, 3, 7, 6}, {3, 0, 4, 7}};
const Table kHex20Faces = {{0, 3, 2, 1, 11, 10, 9, 8},   {4, 5, 6, 7, 12, 13, 14, 15},  {0, 1, 5, 4, 8, 17, 12, 16},
                           {1, 2, 6, 5, 9, 18, 13, 17},  {2, 3, 7, 6, 10, 19, 14, 18}, {3, 0, 4, 7, 11, 16, 15, 19}};
// Sixteen-node gasket layout: corners 0 to 3 and 8 to 11, mid-side nodes 4 to 7 and 12 to 15. No
// node lies midway through the thickness, so faces 3 to 6 have four nodes although the element is
// second-order.
const Table kGkHexFaces = {{3, 2, 1, 0, 6, 5, 4, 7}, {8, 9, 10, 11, 12, 13, 14, 15}, {0, 1, 9, 8},
                           {1, 2, 10, 9},            {2, 3, 11, 10},                 {3, 0, 8, 11}};
const Table kWedge6Faces = {{0, 2, 1}, {3, 4, 5}, {0, 1, 4, 3}, {1, 2, 5, 4}, {2, 0, 3, 5}};
const Table kWedge15Faces = {{0, 2, 1, 8, 7, 6},          {3, 4, 5, 9, 10, 11},         {0, 1, 4, 3, 6, 13, 9, 12},
                             {1, 2, 5, 4, 7, 14, 10, 13}, {2, 0, 3, 5, 8, 12, 11, 14}};
// The twelve-node counterpart for wedges: corners 0 to 2 and 6 to 8, with four-node side faces.
const Table kGkWedgeFaces = {{0, 2, 1, 5, 4, 3}, {6, 7, 8, 9, 10, 11}, {0, 1, 7, 6}, {1, 2, 8, 7}, {2, 0, 6, 8}};
const Table kTet4Faces = {{2, 1, 0}, {0, 1, 3}, {1, 2, 3}, {0, 3, 2}};
const Table kTet10Faces = {{2, 1, 0, 5, 4, 6}, {0, 1, 3, 4, 8, 7}, {1, 2, 3, 5, 9, 8}, {0, 3, 2, 7, 9, 6}};

// Edge tables by 1-based edge: the two ends and the mid-side node.
const Table kTriEdges = {{0, 1, 3}, {1, 2, 4}, {2, 0, 5}};
const Table kQuadEdges = {{0, 1, 4}, {1, 2, 5}, {2, 3, 6}, {3, 0, 7}};
const Table kTetEdges = {{0, 1, 4}, {1, 2, 5}, {2, 0, 6}, {3, 0, 7}, {3, 1, 8}, {3, 2, 9}};
const Table kWedgeEdges = {{0, 1, 6},  {1, 2, 7},  {2, 0, 8},  {3, 4, 9},  {4, 5, 10},
                           {5, 3, 11}, {0, 3, 12}, {1, 4, 13}, {2, 5, 14}};
// The third entry holds for the full second-order layout only, so GetElemEdgeNodes checks it
// against the actual class before using it.
const Table kHexEdges = {{0, 1, 8},  {1, 2, 9},  {2, 3, 10}, {3, 0, 11}, {4, 5, 12}, {5, 6, 13},
                         {6, 7, 14}, {7, 4, 15}, {0, 4, 16}, {1, 5, 17}, {2, 6, 18}, {3, 7, 19}};

// A missing class or shape reads as a point, which gets no face table and counts as first order.
shp_PrimitiveEnum Primitive(const bme_ElementClass* cls) {
    return cls && cls->GetShape() ? cls->GetShape()->Primitive() : shp_POINT;
}
int Dimension(const bme_ElementClass* cls) { return cls && cls->GetShape() ? cls->GetShape()->DimensionKind() : 0; }
// Primitives outside this list count as first order, whatever their node count.
bool SecondOrder(shp_PrimitiveEnum p) {
    return p == shp_LINE3 || p == shp_TRI6 || p == shp_QUAD8 || p == shp_HEX20 || p == shp_WEDGE15 || p == shp_TET10;
}
// Needs a class, unlike the two helpers above. The mark may sit on the class or on its shape.
bool Gasket(const bme_ElementClass* cls) {
    return cls->IsGasket() || (cls->GetShape() && cls->GetShape()->IsGasket());
}

// Raised for a face number that the gasket wedge table does not have; a bad face number on other
// classes gives an empty result instead.
[[noreturn]] void Fail() { throw nex_TextException(gme_LabelMap::LabelString("gme_ReinforcementBuilderError")); }

// The face table of a solid class, null for other classes.
const Table* FaceTable(const bme_ElementClass* cls, bool corners) {
    const bool gk = Gasket(cls);
    switch (Primitive(cls)) {
        case shp_HEX8: return &kHex8Faces;
        case shp_HEX20:
            // The first-order table serves here because a plain second-order solid numbers its
            // corners first. Gasket layouts break that (the upper corners of kGkHexFaces are 8 to
            // 11, not 4 to 7), so GetFaceCornerNodes asks for the full table when the class is a
            // gasket.
            if (corners) return &kHex8Faces;
            if (!gk) return &kHex20Faces;
            // Gasket hexahedra of other layouts (18 nodes) take their faces from their shape.
            return cls->NumNodesPerElem() == 16 ? &kGkHexFaces : nullptr;
        case shp_WEDGE6: return &kWedge6Faces;
        case shp_WEDGE15: return corners ? &kWedge6Faces : (gk ? &kGkWedgeFaces : &kWedge15Faces);
        case shp_TET4: return &kTet4Faces;
        case shp_TET10: return corners ? &kTet4Faces : &kTet10Faces;
        default: return nullptr;
    }
}

// Puts a stringer row (ends, then mid-side node) into the node order of the class's line shape.
std::vector<int> LineOrder(const std::vector<int>& endsThenMid, const shp_Topology* line) {
    // Reorders only when the shape places its middle node at local 1: ends 10 and 20 with middle
    // 15 arrive as 10, 20, 15 and leave as 10, 15, 20. Two-node rows pass unchanged.
    if (endsThenMid.size() != 3 || !line || line->MidSideNode(0, 1) != 1) return endsThenMid;
    return {endsThenMid[0], endsThenMid[2], endsThenMid[1]};
}

}  // namespace

// --- Node look-ups -----------------------------------------------------------------------------

unsigned gme_ReinforcementBuilder::NumFaceNodes(const bme_ElementClass* cls, unsigned face, bool cornersOnly) {
    // The result must equal the length of the row GetFaceNodes gives, or GetFaceCornerNodes with
    // cornersOnly. It serves as the grouping key and selects the element type, and
    // CreateElementClass refuses rows of unequal length.
    const shp_Topology* s = cls ? cls->GetShape() : nullptr;
    if (!s || face == 0) return 0;
    // A two-dimensional element is its own single face, so any face number from 1 up means face 0
    // of the shape.
    const int f = Dimension(cls) == 2 ? 0 : static_cast<int>(face) - 1;
    if (f >= s->GetNumFaces()) return 0;
    if (cornersOnly) return static_cast<unsigned>(s->NumFaceCorners(f));
    // These gaskets have fewer face nodes than their primitive suggests: a 16-node hexahedron has
    // 8 on faces 1 and 2 and 4 on the sides, a wedge 6 and 4. Other gasket layouts fall through to
    // the shape's own count.
    if (Gasket(cls) && SecondOrder(s->Primitive())) {
        if (Dimension(cls) == 2 && s->Primitive() == shp_QUAD8) return 4;
        if (s->Primitive() == shp_HEX20 && cls->NumNodesPerElem() == 16) return face <= 2 ? 8 : 4;
        if (s->Primitive() == shp_WEDGE15) return face <= 2 ? 6 : 4;
    }
    return static_cast<unsigned>(s->NumFaceNodes(f));
}

// Edges are numbered within a face here, both from 1, unlike GetElemEdgeNodes, which numbers them
// over the whole element.
unsigned gme_ReinforcementBuilder::NumEdgeNodes(const bme_ElementClass* cls, unsigned face, unsigned edge) {
    const shp_Topology* s = cls ? cls->GetShape() : nullptr;
    if (!s || face == 0 || edge == 0) return 0;
    return static_cast<unsigned>(s->NumNodesOnEdge(static_cast<int>(face) - 1, static_cast<int>(edge) - 1));
}

// Returns mesh node numbers, corners first where a table applies. An unknown row, a missing shape
// or a face outside the range gives an empty list, except for the gasket wedge, which throws.
std::vector<int> gme_ReinforcementBuilder::GetFaceNodes(const bme_ElementClass* cls, unsigned row, unsigned face) {
    const shp_Topology* s = cls ? cls->GetShape() : nullptr;
    if (!s || row >= cls->GetNumElems()) return {};
    const int* conn = cls->GetElemConnectivity(row);
    if (Dimension(cls) == 2) {
        // Four nodes in order round the element, matching the 4 that NumFaceNodes reports for this
        // case.
        if (Gasket(cls) && s->Primitive() == shp_QUAD8) return {conn[0], conn[2], conn[5], conn[3]};
        int nodes[shp_Topology::kMaxNodes];
        const int n = s->FaceConnectivity(conn, 0, nodes);
        return std::vector<int>(nodes, nodes + n);
    }
    const Table* t = FaceTable(cls, false);
    const int n = static_cast<int>(cls->NumNodesPerElem());
    // A class can hold fewer nodes than its primitive's table addresses; an entry of 19, for
    // example, needs 20 nodes. Dropping the table then keeps the lookup inside the element's
    // connectivity row.
    if (t && face > 0 && face <= t->size() &&
        std::any_of((*t)[face - 1].begin(), (*t)[face - 1].end(), [n](int local) { return local >= n; }))
        t = nullptr;
    if (!t) {
        // A layout the tables do not describe: the shape's own face nodes.
        if (s->DimensionKind() != 3 || face == 0 || static_cast<int>(face) > s->GetNumFaces()) return {};
        int nodes[shp_Topology::kMaxNodes];
        const int k = s->FaceConnectivity(conn, static_cast<int>(face) - 1, nodes);
        return std::vector<int>(nodes, nodes + k);
    }
    if (face == 0 || face > t->size()) {
        // Table addresses identify the layout, so FaceTable has to return the shared constants and
        // not copies of them.
        if (t == &kGkWedgeFaces) Fail();
        return {};
    }
    const std::vector<int>& locals = (*t)[face - 1];
    std::vector<int> out;
    for (int local : locals) out.push_back(conn[local]);
    return out;
}

std::vector<int> gme_ReinforcementBuilder::GetFaceCornerNodes(const bme_ElementClass* cls, unsigned row,
                                                              unsigned face) {
    const shp_Topology* s = cls ? cls->GetShape() : nullptr;
    if (!s || row >= cls->GetNumElems()) return {};
    const int* conn = cls->GetElemConnectivity(row);
    if (Dimension(cls) == 2) {
        if (Gasket(cls) && s->Primitive() == shp_QUAD8) return {conn[0], conn[2], conn[5], conn[3]};
        std::vector<int> out;
        for (int k = 0; k < s->NumFaceCorners(0); ++k) out.push_back(conn[s->FaceCorner(0, k)]);
        return out;
    }
    const bool gk = Gasket(cls);
    // Starting corners can differ from GetFaceNodes. For a plain 20-node hexahedron, face 1 is 3,
    // 2, 1, 0 here but begins 0, 3, 2, 1 there: the same turn round the face from another start.
    const Table* t = gk ? FaceTable(cls, false) : FaceTable(cls, true);
    if (!t) {
        if (s->DimensionKind() != 3 || face == 0 || static_cast<int>(face) > s->GetNumFaces()) return {};
        std::vector<int> out;
        for (int k = 0; k < s->NumFaceCorners(static_cast<int>(face) - 1); ++k)
            out.push_back(conn[s->FaceCorner(static_cast<int>(face) - 1, k)]);
        return out;
    }
    if (face == 0 || face > t->size()) {
        if (t == &kGkWedgeFaces) Fail();
        return {};
    }
    // Corner part of the face: three or four entries.
    const std::vector<int>& locals = (*t)[face - 1];
    // Tables list corners before mid-side nodes, so cutting the row at the corner count is enough.
    // Face 1 of kGkHexFaces has eight entries, of which 3, 2, 1, 0 are kept.
    const std::size_t corners = static_cast<std::size_t>(s->NumFaceCorners(static_cast<int>(face) - 1));
    std::vector<int> out;
    for (std::size_t k = 0; k < std::min(corners, locals.size()); ++k) out.push_back(conn[locals[k]]);
    return out;
}

std::vector<int> gme_ReinforcementBuilder::GetEdgeNodes(const bme_ElementClass* cls, unsigned row, unsigned face,
                                                        unsigned edge) {
    const shp_Topology* s = cls ? cls->GetShape() : nullptr;
    if (!s || face == 0 || edge == 0 || row >= cls->GetNumElems()) return {};
    int nodes[3];
    const int n =
        s->EdgeConnectivity(cls->GetElemConnectivity(row), static_cast<int>(face) - 1, static_cast<int>(edge) - 1, nodes);
    // Ends first, then the mid-side node.
    if (n == 3) return {nodes[0], nodes[2], nodes[1]};
    return std::vector<int>(nodes, nodes + n);
}

// The edge number runs over the whole element from 1, so edge 9 of a hexahedron joins locals 0 and
// 4. The result has two nodes, or three for order 2 when the middle node exists; callers compare
// the size with order + 1 to detect an edge that does not fit.
std::vector<int> gme_ReinforcementBuilder::GetElemEdgeNodes(const bme_ElementData& data, unsigned element,
                                                            unsigned edge, unsigned order) {
    if (element >= data.GetNumElems() || edge == 0) return {};
    const bme_ElementClass* cls = data.GetElemClass(element);
    const shp_Topology* s = cls->GetShape();
    if (!s) return {};
    const Table* t = nullptr;
    // Dimension and face count alone select the table here, not the primitive.
    if (s->DimensionKind() == 2) t = s->NumFaceCorners(0) == 3 ? &kTriEdges : &kQuadEdges;
    else if (s->GetNumFaces() == 4) t = &kTetEdges;
    else if (s->GetNumFaces() == 5) t = &kWedgeEdges;
    else if (s->GetNumFaces() == 6) t = &kHexEdges;
    if (!t || edge > t->size()) return {};
    const int* conn = data.GetElemConnectivity(element);
    const std::vector<int>& e = (*t)[edge - 1];
    std::vector<int> out = {conn[e[0]], conn[e[1]]};
    // The middle node must lie within the element's node count and be the one the shape itself
    // names for this edge. Otherwise only the ends are returned, even for order 2.
    if (order == 2 && e[2] < static_cast<int>(cls->NumNodesPerElem()) && s->MidSideNode(e[0], e[1]) == e[2])
        out.push_back(conn[e[2]]);
    return out;
}

// A null mesh or an element out of range counts as order 1.
unsigned gme_ReinforcementBuilder::GetElementOrder(const bme_Mesh* mesh, unsigned element) {
    if (!mesh || element >= mesh->GetNumElems()) return 1;
    return SecondOrder(Primitive(mesh->GetElementData().GetElemClass(element))) ? 2u : 1u;
}

// --- Types -------------------------------------------------------------------------------------

cow_String gme_ReinforcementBuilder::GetSkinElementType(const bme_ElementClass* host, unsigned numNodes) {
    // Only faces of 3, 4, 6 or 8 nodes have a skin type. An empty name means no skin can be made,
    // and CreateElementClass refuses it.
    const shp_Topology* s = host ? host->GetShape() : nullptr;
    if (!s) return cow_String();
    const int slot = numNodes == 3 ? 0 : numNodes == 4 ? 1 : numNodes == 6 ? 2 : numNodes == 8 ? 3 : -1;
    if (slot < 0) return cow_String();
    static const char* const kAxi[4] = {"CAX3", "CAX4R", "CAX6M", "CAX8R"};
    static const char* const kPlanar[4] = {"CPS3", "CPS4R", "CPS6M", "CPS8R"};
    static const char* const kSpace[4] = {"S3R", "S4R", "STRI65", "S8R"};
    // Tested before the space dimension, so an axisymmetric host does not end up with a planar
    // type.
    if (s->IsAxisymmetric()) return cow_String(kAxi[slot]);
    if (s->SpaceDimension() == 2) return cow_String(kPlanar[slot]);
    if (s->SpaceDimension() == 3) return cow_String(kSpace[slot]);
    return cow_String();
}

cow_String gme_ReinforcementBuilder::GetStringerElementType(const bme_ElementClass* host, unsigned numNodes) {
    const shp_Topology* s = host ? host->GetShape() : nullptr;
    if (!s || (numNodes != 2 && numNodes != 3)) return cow_String();
    // Axisymmetric hosts have a two-node stringer only. A three-node request gives an empty name,
    // so second-order edges of such hosts produce nothing.
    if (s->IsAxisymmetric()) return numNodes == 2 ? cow_String("SAX1") : cow_String();
    if (s->SpaceDimension() == 2) return cow_String(numNodes == 2 ? "B21" : "B22");
    if (s->SpaceDimension() == 3) return cow_String(numNodes == 2 ? "B31" : "B32");
    return cow_String();
}

// --- Classes and records -----------------------------------------------------------------------

bool gme_ReinforcementBuilder::CreateElementClass(bme_Mesh* mesh, const cow_String& typeName,
                                                  const std::vector<std::vector<int>>& rows, unsigned& firstElem) {
    // All rows must have the same length, since a class stores them as one flat array of n nodes
    // per element. On failure the mesh is unchanged and firstElem keeps its value.
    if (!mesh || typeName.IsEmpty() || rows.empty()) return false;
    const unsigned n = static_cast<unsigned>(rows[0].size());
    std::vector<int> flat;
    flat.reserve(rows.size() * n);
    for (const std::vector<int>& r : rows) {
        if (r.size() != n) return false;
        flat.insert(flat.end(), r.begin(), r.end());
    }
    bme_ElementClass* cls = bme_ElementClass::ConstructObject(static_cast<int>(rows.size()), typeName, flat.data(), n);
    if (!cls) return false;
    // The type name fixes its own node count. On a mismatch the class has not been given to the
    // element data yet, so it is deleted here.
    if (cls->NumNodesPerElem() != n) {
        delete cls;
        return false;
    }
    bme_ElementData& data = mesh->GetElementDataToModify();
    const int label = data.GetNextAvailableLabel();
    // New labels continue from the next available one: with 101 and three rows they are 101, 102
    // and 103. Without a positive label the class is appended with no labels set here.
    if (label > 0) {
        std::vector<int> labels(rows.size());
        for (std::size_t i = 0; i < rows.size(); ++i) labels[i] = label + static_cast<int>(i);
        cls->SetLabels(labels.data(), static_cast<unsigned>(labels.size()));
    }
    data.AppendClass(cls);
    // Read after the append, because the class's place in the mesh's element numbering is settled
    // by it.
    firstElem = cls->GetFirstElemIndex();
    mesh->InvalidateMeshData();
    return true;
}

void gme_ReinforcementBuilder::AppendReinforcementRecord(gme_ReinforcementData* data, unsigned rnfId,
                                                         unsigned firstElem, unsigned count) {
    // Relies on CreateElementClass giving a class consecutive indices: first 40 and count 3 are
    // recorded as 40, 41, 42. The new record is handed to data.
    std::vector<unsigned> idx(count);
    for (unsigned i = 0; i < count; ++i) idx[i] = firstElem + i;
    data->AppendReinforcement(new gme_Reinforcement(rnfId, count, idx.data()));
}

// --- Operations --------------------------------------------------------------------------------

namespace {
struct Entry {
    unsigned element;
    unsigned face;  // 1-based, 0 for none
    unsigned edge;  // 1-based, 0 for none
};
// Becomes one new element class, which is why members must agree in host class and node count:
// together these fix the new type and the row length.
struct Group {
    const bme_ElementClass* cls;
    unsigned nodes;
    std::vector<Entry> entries;
};
// Groups keep the order in which their first entry appeared, and entries keep their input order,
// so the numbering of new elements follows the input within a group.
void AddToGroup(std::vector<Group>& groups, const bme_ElementClass* cls, unsigned nodes, const Entry& e) {
    for (Group& g : groups)
        if (g.cls == cls && g.nodes == nodes) {
            g.entries.push_back(e);
            return;
        }
    groups.push_back({cls, nodes, {e}});
}
}  // namespace

// Decodes the ids into entries, groups them, then creates a class and a record per group, all
// under the same rnfId. The result is true as soon as one group succeeds; groups without a
// matching type are passed over.
bool gme_ReinforcementBuilder::BuildReinforcements(gme_Mesh* mesh, const cow_List<unsigned>& ids, gdy_CompHitType kind,
                                                   unsigned rnfId, gme_ReinforcementData* data) const {
    if (!mesh || ids.IsEmpty() || !data) return false;
    omi_BlkBitVect existing;
    data->MarkReinforcementElements(existing);
    const bme_ElementData& ed = mesh->GetElementData();
    std::vector<Group> groups;
    for (unsigned id : ids) {
        Entry e{0, 0, 0};
        switch (kind) {
            case gdy_COMPHIT_ELEMENTS: e.element = id; break;
            case gdy_COMPHIT_ELEMENT_FACES:
                // Face ids hold eight slots per element: id 43 is element 5, face 4.
                e.element = id / 8u;
                e.face = id % 8u + 1u;
                break;
            case gdy_COMPHIT_ELEMENT_EDGES:
                // Edge ids hold 32 slots per element, four edges to each of eight faces: id 174 is
                // element 5, face 4, edge 3.
                e.element = id / 32u;
                e.face = (id % 32u) / 4u + 1u;
                e.edge = id % 4u + 1u;
                break;
            default: continue;
        }
        // Elements that already belong to a reinforcement are not used as hosts, so a second call
        // over the same selection does not put skins on skins.
        if (e.element >= ed.GetNumElems() || existing.Test(static_cast<int>(e.element))) continue;
        const bme_ElementClass* cls = ed.GetElemClass(e.element);
        if (kind == gdy_COMPHIT_ELEMENTS) {
            const int dim = Dimension(cls);
            if (dim == 2) e.face = 1;
            else if (dim == 1) e.face = 1, e.edge = 1;
            else continue;  // a whole solid has no face to copy
        }
        const unsigned nodes = e.edge ? NumEdgeNodes(cls, e.face, e.edge) : NumFaceNodes(cls, e.face, false);
        if (nodes == 0) {
            // A face the gasket wedge lacks is an error; other faces or edges the shape lacks are
            // passed over.
            if (!e.edge && Gasket(cls) && Primitive(cls) == shp_WEDGE15) GetFaceNodes(cls, 0, e.face);
            continue;
        }
        // A missing gasket face has thrown by this point, before any class was added to the mesh.
        AddToGroup(groups, cls, nodes, e);
    }
    bool made = false;
    for (const Group& g : groups) {
        // The first entry can speak for the whole group: one call handles one kind of id, and with
        // whole elements the dimension of the shared class decides between face and edge.
        const bool stringer = g.entries[0].edge != 0;
        const cow_String type = stringer ? GetStringerElementType(g.cls, g.nodes) : GetSkinElementType(g.cls, g.nodes);
        if (type.IsEmpty()) continue;
        const shp_Topology* line = nullptr;
        std::vector<std::vector<int>> rows;
        for (const Entry& e : g.entries) {
            // From the mesh-wide element index to the row within the host class.
            const unsigned row = e.element - g.cls->GetFirstElemIndex();
            rows.push_back(stringer ? GetEdgeNodes(g.cls, row, e.face, e.edge) : GetFaceNodes(g.cls, row, e.face));
        }
        if (stringer) {
            // A one-element class with dummy nodes, built only to ask the line type where it keeps
            // its middle node.
            bme_ElementClass probe(type, g.nodes, std::vector<int>(g.nodes, 0));
            line = probe.GetShape();
            for (std::vector<int>& r : rows) r = LineOrder(r, line);
        }
        unsigned first = 0;
        if (!CreateElementClass(mesh, type, rows, first)) continue;
        AppendReinforcementRecord(data, rnfId, first, static_cast<unsigned>(rows.size()));
        made = true;
    }
    return made;
}

// With faces null, face 1 is used for every element. New elements come out group by group: for a
// hexahedron, a wedge and another hexahedron, the skins of both hexahedra precede that of the
// wedge, so callers cannot pair results with elems by position.
void gme_ReinforcementBuilder::Build2DReinforcement(bme_Mesh* mesh, const unsigned* elems, const unsigned* faces,
                                                    unsigned n, unsigned& firstElem, unsigned& numCreated,
                                                    bool cornersOnly) const {
    numCreated = 0;
    // If nothing is made, firstElem stays at the old element count and numCreated at 0.
    firstElem = mesh ? mesh->GetNumElems() : 0;
    if (!mesh || n == 0 || !elems) return;
    const bme_ElementData& ed = mesh->GetElementData();
    std::vector<Group> groups;
    for (unsigned k = 0; k < n; ++k) {
        if (elems[k] >= ed.GetNumElems()) continue;
        const bme_ElementClass* cls = ed.GetElemClass(elems[k]);
        const Entry e{elems[k], faces ? faces[k] : 1u, 0};
        const unsigned nodes = NumFaceNodes(cls, e.face, cornersOnly);
        if (nodes == 0) {
            // Called only for its exception; the face table is the same for all rows, so row 0
            // will do.
            if (Gasket(cls) && Primitive(cls) == shp_WEDGE15) GetFaceNodes(cls, 0, e.face);
            continue;
        }
        AddToGroup(groups, cls, nodes, e);
    }
    bool first = true;
    for (const Group& g : groups) {
        std::vector<std::vector<int>> rows;
        for (const Entry& e : g.entries) {
            const unsigned row = e.element - g.cls->GetFirstElemIndex();
            rows.push_back(cornersOnly ? GetFaceCornerNodes(g.cls, row, e.face) : GetFaceNodes(g.cls, row, e.face));
        }
        unsigned start = 0;
        if (!CreateElementClass(mesh, GetSkinElementType(g.cls, g.nodes), rows, start)) continue;
        // Only the first class made sets the start. Later classes follow it, so the new elements
        // form one run of numCreated indices.
        if (first) firstElem = start;
        first = false;
        numCreated += static_cast<unsigned>(rows.size());
    }
}

// Makes a chain of line elements from a node list. firstElem is written only on success, so the
// caller can set a value beforehand to recognise failure.
void gme_ReinforcementBuilder::Build1DReinforcement(bme_Mesh* mesh, const unsigned* nodes, unsigned numNodes,
                                                    unsigned hostElem, unsigned& firstElem, unsigned numElems,
                                                    bool linear) const {
    if (!mesh || !nodes || numNodes < 2 || hostElem >= mesh->GetNumElems() || numElems == 0) return;
    const unsigned order = linear ? 1u : GetElementOrder(mesh, hostElem);
    // Corners first (numElems + 1 of them), then one mid-side node per element.
    if (numNodes < numElems + 1 + (order == 2 ? numElems : 0u)) return;
    const bme_ElementClass* host = mesh->GetElementData().GetElemClass(hostElem);
    const cow_String type = GetStringerElementType(host, order + 1);
    if (type.IsEmpty()) return;
    bme_ElementClass probe(type, order + 1, std::vector<int>(order + 1, 0));
    std::vector<std::vector<int>> rows;
    for (unsigned i = 0; i < numElems; ++i) {
        std::vector<int> r = {static_cast<int>(nodes[i]), static_cast<int>(nodes[i + 1])};
        // With three second-order elements, nodes 0 to 3 are the corners and 4 to 6 the middles,
        // seven in all. Element 1 then takes entries 1 and 2 and the middle at entry 5.
        if (order == 2) r.push_back(static_cast<int>(nodes[numElems + 1 + i]));
        rows.push_back(LineOrder(r, probe.GetShape()));
    }
    unsigned first = 0;
    if (CreateElementClass(mesh, type, rows, first)) firstElem = first;
}

// Takes the order and stringer type from the first element and applies them to all. Edge numbers
// are those of GetElemEdgeNodes, running over the whole element.
void gme_ReinforcementBuilder::Build1DReinforcement(bme_Mesh* mesh, const unsigned* elems, const unsigned* edges,
                                                    unsigned n, unsigned& firstElem, bool linear) const {
    if (!mesh || n == 0 || !elems || !edges || elems[0] >= mesh->GetNumElems()) return;
    const unsigned order = linear ? 1u : GetElementOrder(mesh, elems[0]);
    const bme_ElementClass* host = mesh->GetElementData().GetElemClass(elems[0]);
    const cow_String type = GetStringerElementType(host, order + 1);
    if (type.IsEmpty()) return;
    bme_ElementClass probe(type, order + 1, std::vector<int>(order + 1, 0));
    std::vector<std::vector<int>> rows;
    for (unsigned k = 0; k < n; ++k) {
        std::vector<int> r = GetElemEdgeNodes(mesh->GetElementData(), elems[k], edges[k], order);
        if (r.size() != order + 1) return;  // an edge the element lacks: nothing is made
        rows.push_back(LineOrder(r, probe.GetShape()));
    }
    unsigned first = 0;
    if (CreateElementClass(mesh, type, rows, first)) firstElem = first;
}

// Both outputs hold the numbering from before the deletion, so they can be used to update data
// still indexed the old way. They are emptied first and stay empty when there is nothing to
// remove.
void gme_ReinforcementBuilder::RemoveReinforcements(gme_Mesh* mesh, omi_BlkBitVect& removedElems,
                                                    omi_BlkBitVect& removedNodes) const {
    removedElems.Clear();
    removedNodes.Clear();
    if (!mesh || !mesh->Reinforcements() || mesh->Reinforcements()->GetNumReinforcements() == 0) return;
    gme_ReinforcementData* data = mesh->GetReinforcements();
    data->MarkReinforcementElements(removedElems);
    bme_FEMElemList rnf(mesh), others(mesh);
    // Recorded indices beyond the current element count are left out of the set to delete.
    for (int e = removedElems.First(); e >= 0; e = removedElems.Next(e))
        if (static_cast<unsigned>(e) < mesh->GetNumElems()) rnf.Set(static_cast<unsigned>(e));
    others.SetAll();
    others -= rnf;
    bme_FEMNodeList used(mesh), kept(mesh);
    used.SetFromElemList(rnf);
    kept.SetFromElemList(others);
    // Leaves the nodes that no remaining element uses. Skins built on host faces share the hosts'
    // nodes, and those must survive.
    used -= kept;
    cow_List<int> elems, nodes;
    for (int e = rnf.First(); e >= 0; e = rnf.Next(e)) elems.Append(e);
    for (int v = used.First(); v >= 0; v = used.Next(v)) {
        nodes.Append(v);
        removedNodes.Set(v);
    }
    // The index lists were completed before this point because deleting renumbers the mesh.
    // Elements go first, so that the nodes deleted next are no longer referenced by them.
    gme_MeshModifier modifier(mesh);
    if (!elems.IsEmpty()) modifier.DeleteElements(elems);
    if (!nodes.IsEmpty()) modifier.DeleteNodes(nodes, true);
    // Fetched again and tested, not taken from data, since the deletions in between may have
    // changed what the mesh holds.
    if (gme_ReinforcementData* d = mesh->GetReinforcements()) d->ClearAll();
}
