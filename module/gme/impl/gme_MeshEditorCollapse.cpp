// Collapsing a mesh edge a-b of a shell mesh onto its surviving node b, in two calls: the first
// moves the nodes, rewires the neighbours and lists what the caller deletes; the second turns the
// quadrilaterals on the edge into triangles. Neither call deletes elements or nodes.
#include <algorithm>
#include <vector>

#include "app/bdo/bdo_Theory.h"
#include "app/bme/bme_FEMConnect.h"
#include "app/bme/bme_Mesh.h"
#include "app/bmg/bmg_HitRecord.h"
#include "app/ftr/ftr_FeatureList.h"
#include "app/gdy/gdy_CompositeHit.h"
#include "app/nex/nex_AssertException.h"
#include "app/nex/nex_DynamicCast.h"
#include "app/nex/nex_TextException.h"
#include "gme/impl/gme_ElemTypeAssigner.h"
#include "gme/impl/gme_LabelMap.h"
#include "gme/impl/gme_Mesh.h"
#include "gme/impl/gme_MeshEditor.h"
#include "gme/impl/gme_MeshModifier.h"
#include "gme/impl/gme_Utils.h"

namespace {
// Collapses a shell edge in two passes that share the feature list's mesh and the caller's element
// lists. The first pass puts both end nodes on one spot, recentres nearby mid-side nodes, and
// makes elements off the edge use b where they used a. Elements on the edge keep a in their rows,
// because the second pass finds each quadrilateral's collapsed side by looking for a and b. That
// pass either creates triangles beside the quadrilaterals or rewrites their rows in place and
// retypes them. Run the passes in this order, with the quadrilateral list unchanged in between.
const char* const kSource = "gme/impl/gme_MeshEditor";

// Used for broken preconditions. The collapse code calls it before it changes anything, so a
// refused call leaves the mesh as it was.
[[noreturn]] void Refuse(const char* text) { nex_AssertException(atr_String(text)).Throw(kSource, __LINE__); }
[[noreturn]] void ThrowUnknownType() {
    nex_TextException(gme_LabelMap::LabelString("gme_UnknownElemType")).Throw(kSource, __LINE__);
}

// Gives 0 for a null class or a class without a shape, which matches none of the primitives tested
// here, so callers need no null check.
int PrimitiveOf(const bme_ElementClass* cls) { return cls && cls->GetShape() ? cls->GetShape()->Primitive() : 0; }
int NumCorners(int p) {
    if (p == shp_TRI3 || p == shp_TRI6) return 3;
    if (p == shp_QUAD4 || p == shp_QUAD8) return 4;
    return 0;
}

// Searches the corner entries alone: a node that sits in the row as a mid-side node gives -1.
int CornerPos(const int* row, int corners, int node) {
    for (int k = 0; k < corners; ++k)
        if (row[k] == node) return k;
    return -1;
}

// Row position of the mid-side node of corner edge x-y (either direction) of a six-node triangle
// or an eight-node quadrilateral; -1 for other shapes or when x-y is no corner edge.
int MidsidePos(const int* row, int primitive, int x, int y) {
    if (primitive != shp_TRI6 && primitive != shp_QUAD8) return -1;
    const int c = NumCorners(primitive);
    const int i = CornerPos(row, c, x), j = CornerPos(row, c, y);
    if (i < 0 || j < 0) return -1;
    // Mid-side nodes follow the corners in edge order, so the edge from corner i to the next has
    // its node at c + i. For an eight-node quadrilateral, corners 1 and 2 give 5, and the closing
    // edge 3 to 0 gives 7.
    if ((i + 1) % c == j) return c + i;
    if ((j + 1) % c == i) return c + j;
    return -1;
}

bool Contains(const cow_List<int>& list, int value) { return std::find(list.begin(), list.end(), value) != list.end(); }

// The distinct elements that use a node (inverse connectivity), in its order.
std::vector<unsigned> ElementsAround(const bme_FEMConnect& connect, unsigned node) {
    unsigned count = 0;
    const std::uint32_t* words = connect.NodeElems(node, count);
    std::vector<unsigned> out;
    out.reserve(count);
    for (unsigned k = 0; k < count; ++k) {
        const unsigned e = bme_FEMConnect::WordElement(words[k]);
        // The word list can name an element more than once; keeping the first occurrence stops
        // callers from handling it twice.
        if (std::find(out.begin(), out.end(), e) == out.end()) out.push_back(e);
    }
    return out;
}

// The pointer leads into the mesh's own modifiable row, so a write takes effect at once. Whoever
// writes must refresh the element data afterwards, as the callers do with Init.
int* RowToModify(bme_Mesh* mesh, unsigned element) {
    unsigned c = 0, i = 0;
    bme_ElementData& ed = mesh->GetElementDataToModify();
    ed.GetClassAndElemIndex(element, c, i);
    return ed.GetClassToModify(c)->GetElemConnectivityToModify(i);
}
}  // namespace

// First pass. A null edge or a missing mesh returns without effect, and a wrong edge or node pair
// is refused before the mesh is taken for modification. The output lists are appended to, and
// mid-side nodes already in nodesToDelete or movedMidsides are not moved, so start with empty
// lists.
void gme_MeshEditor::CollapseMeshEdgePrecursor(const bmg_HitRecord* edge, unsigned a, unsigned b, bool toMidpoint,
                                               bool keepAPosition, bool, cow_List<int>& quads, cow_List<int>& tris,
                                               cow_List<int>& nodesToDelete, cow_List<int>& movedMidsides) {
    if (!edge) return;
    const unsigned id = edge->InstanceId();
    const bme_Mesh* current = m_FeatureList->ConstGetMesh(id);
    if (!current) return;
    // The edge must join a and b: any other pair would rewire elements that are not around it.
    const bme_EncodedEdge code(edge->Index());
    if (code.ElementIndex() >= current->GetNumElems()) Refuse("the picked edge is not an edge of the mesh");
    if (a == b || a >= current->GetNumNodes() || b >= current->GetNumNodes())
        Refuse("an edge collapse needs two different nodes of the mesh");
    {
        unsigned cls = 0, inClass = 0, first = 0, last = 0;
        current->GetElementData().GetClassAndElemIndex(code.ElementIndex(), cls, inClass);
        gme_GetElemEdgeEndNodes(current->GetElementData().GetClass(cls), inClass,
                                ElementFaceEdge(code.ElementIndex(), code.FaceIndex(), code.EdgeIndex()), first, last);
        // The edge may run either way, so a and b are accepted in both orders; which one survives
        // depends on the arguments, not on the edge's direction.
        if (!((first == a && last == b) || (first == b && last == a)))
            Refuse("the nodes to collapse are not the end nodes of the picked edge");
    }

    // 1. The shells on the edge.
    m_WorkMesh = m_FeatureList->GetMesh(id);
    bme_Mesh* mesh = m_WorkMesh;
    GetQuadsAndTrisAroundEdge(edge, a, b, quads, tris);
    // The second pass pairs classIndices[i] and groupKeys[i] with quads[i], so the caller has to
    // build those lists in this sorted order.
    gme_SortIntList(quads);

    // 2. The end nodes.
    bme_NodeData& nd = mesh->GetNodeDataToModify();
    const float* pa = nd.Coord(a);
    const float* pb = nd.Coord(b);
    // Copied by value because the nodes are overwritten below, while target is still needed for
    // the mid-side nodes.
    const float A[3] = {pa[0], pa[1], pa[2]}, B[3] = {pb[0], pb[1], pb[2]};
    std::vector<unsigned> moved;
    float target[3];
    // In all three cases a and b end up on the same point. With A = (0,0,0) and B = (2,0,0), the
    // midpoint case puts both at (1,0,0), keepAPosition puts b at (0,0,0), and the last case puts
    // a at (2,0,0).
    if (toMidpoint) {
        for (int k = 0; k < 3; ++k) target[k] = 0.5f * (A[k] + B[k]);
        nd.SetNodalCoord(a, target[0], target[1], target[2]);
        nd.SetNodalCoord(b, target[0], target[1], target[2]);
        moved = {a, b};
    } else if (keepAPosition) {
        std::copy(A, A + 3, target);
        nd.SetNodalCoord(b, target[0], target[1], target[2]);
        moved = {b};
    } else {
        std::copy(B, B + 3, target);
        nd.SetNodalCoord(a, target[0], target[1], target[2]);
        moved = {a};
    }

    // 3. The mid-side nodes of the corner edges at the moved nodes go halfway between b's new
    // position and the edge's other end.
    const bme_FEMConnect& connect = *mesh->CreateInverseConnectivity();
    const bme_ElementData& ed = mesh->GetElementData();
    for (unsigned f : moved)
        for (unsigned e : ElementsAround(connect, f)) {
            const int prim = PrimitiveOf(ed.GetElemClass(e));
            if (prim != shp_TRI6 && prim != shp_QUAD8) continue;
            const int corners = NumCorners(prim);
            const int* row = ed.GetElemConnectivity(e);
            const int pos = CornerPos(row, corners, static_cast<int>(f));
            if (pos < 0) continue;
            // The two corners next to f in the row. One of them may be the other collapsed node;
            // it already lies on target, so the mid-side node of a-b lands there too.
            for (int h : {row[(pos + 1) % corners], row[(pos + corners - 1) % corners]}) {
                const int mid = row[MidsidePos(row, prim, static_cast<int>(f), h)];
                // Neighbouring elements share mid-side nodes, so this check keeps each one in
                // movedMidsides once.
                if (Contains(nodesToDelete, mid) || Contains(movedMidsides, mid)) continue;
                movedMidsides.Append(mid);
                const float* ph = nd.Coord(static_cast<unsigned>(h));
                nd.SetNodalCoord(static_cast<unsigned>(mid), 0.5f * (target[0] + ph[0]), 0.5f * (target[1] + ph[1]),
                                 0.5f * (target[2] + ph[2]));
            }
        }

    // With no shell on the edge the node moves above still stand, but no row is rewired and
    // nothing is listed for deletion.
    const bool onEdge = !quads.IsEmpty() || !tris.IsEmpty();
    // 4. The neighbours of a and b take b for a and, around a second-order triangle (a, b, c) on
    // the edge, M(b, c) for M(a, c).
    if (onEdge) {
        // Old node and its replacement. When triangle (a, b, c) closes, its sides a-c and b-c fall
        // together, so the neighbour across a-c must take the mid-side node of b-c to stay
        // connected. For row {10,11,12,20,21,22} with a = 10 and b = 11, the pair is (22, 21).
        std::vector<std::pair<int, int>> pairs;
        for (int t : tris) {
            const unsigned e = static_cast<unsigned>(t);
            if (PrimitiveOf(ed.GetElemClass(e)) != shp_TRI6) continue;
            const int* row = ed.GetElemConnectivity(e);
            int c = -1;
            for (int k = 0; k < 3; ++k)
                if (row[k] != static_cast<int>(a) && row[k] != static_cast<int>(b)) c = row[k];
            const int mac = MidsidePos(row, shp_TRI6, static_cast<int>(a), c);
            const int mbc = MidsidePos(row, shp_TRI6, static_cast<int>(b), c);
            if (c >= 0 && mac >= 0 && mbc >= 0) pairs.emplace_back(row[mac], row[mbc]);
        }
        pairs.emplace_back(static_cast<int>(a), static_cast<int>(b));
        std::vector<unsigned> around = ElementsAround(connect, a);
        const std::vector<unsigned> aroundB = ElementsAround(connect, b);
        around.insert(around.end(), aroundB.begin(), aroundB.end());
        for (unsigned e : around) {
            // Elements on the edge keep a: step 6 looks up the side a-b in a quadrilateral's row,
            // and the second pass refuses a quadrilateral that lacks either node.
            if (Contains(quads, static_cast<int>(e)) || Contains(tris, static_cast<int>(e))) continue;
            const unsigned n = mesh->GetElementData().GetElemClass(e)->NumNodesPerElem();
            int* row = RowToModify(mesh, e);
            for (unsigned k = 0; k < n; ++k)
                for (const auto& p : pairs)
                    if (row[k] == p.first) {
                        row[k] = p.second;
                        // Stops at the first match, so a value just written is not replaced again
                        // by a later pair.
                        break;
                    }
        }
    }

    // 5.
    mesh->GetElementDataToModify().Init();
    mesh->InvalidateMeshData();
    mesh->IncrementChangeCounter();

    // 6. What the caller deletes: the nodes the triangles leave behind, a, and the quadrilaterals'
    // mid-side node of a-b when only the elements on the edge use it.
    if (onEdge) {
        gme_MeshModifier modifier(mesh);
        // The triangles are queried as if they were already deleted. The rewiring had to come
        // first: a mid-side node of a-c that the neighbours have given up now counts as left
        // behind.
        gdy_BitVecCompHit hit(gdy_HITREC_MESH, gdy_COMPHIT_ELEMENTS, gdy_SURF_NONE, id);
        for (int t : tris) hit.AddHit(t);
        modifier.GetUnreferencedNodesAfterElementDeletion(hit, nodesToDelete);
        // Quadrilaterals on the edge still name a, so the query may not report it; it is added by
        // hand, without a duplicate.
        if (!Contains(nodesToDelete, static_cast<int>(a))) nodesToDelete.Append(static_cast<int>(a));
        if (!quads.IsEmpty()) {
            // The quadrilaterals lie on the same edge, so the first one is used to find the
            // mid-side node of a-b.
            const unsigned q = static_cast<unsigned>(quads.ConstGet(0));
            const bme_ElementData& now = mesh->GetElementData();
            if (PrimitiveOf(now.GetElemClass(q)) == shp_QUAD8) {
                const int* row = now.GetElemConnectivity(q);
                const int pos = MidsidePos(row, shp_QUAD8, static_cast<int>(a), static_cast<int>(b));
                if (pos >= 0) {
                    const int mid = row[pos];
                    bool onlyEdge = true;
                    // The connectivity is requested anew because step 4 changed rows. One user
                    // outside quads and tris is enough to keep the node.
                    for (unsigned e : ElementsAround(*mesh->CreateInverseConnectivity(), static_cast<unsigned>(mid)))
                        onlyEdge = onlyEdge && (Contains(quads, static_cast<int>(e)) || Contains(tris, static_cast<int>(e)));
                    if (onlyEdge && !Contains(nodesToDelete, mid)) nodesToDelete.Append(mid);
                }
            }
        }
    }

    // 7.
    m_FeatureList->SetMesh(id, mesh);
}

// Second pass. Triangles on the edge are left untouched; for them alone the call just commits the
// mesh. With createNewTriangles the quadrilaterals remain for the caller to delete, otherwise they
// become the triangles themselves and keep their element numbers.
void gme_MeshEditor::CollapseMeshEdge(const bmg_HitRecord* edge, unsigned a, unsigned b, bool createNewTriangles,
                                      const cow_List<int>& quads, const cow_List<int>& tris,
                                      const cow_List<int>& classIndices, const cow_List<int>& groupKeys) {
    if (!edge) return;
    const unsigned id = edge->InstanceId();
    if (!m_FeatureList->MeshExists(id)) return;
    if (!quads.IsEmpty()) {
        CollapseEdgeElements(a, b, quads, static_cast<int>(id), createNewTriangles, classIndices, groupKeys);
        bme_Mesh* mesh = m_FeatureList->GetMesh(id);
        if (nex_canDynamicCastPtr<gme_Mesh>(mesh)) static_cast<gme_Mesh*>(mesh)->SetEdited(true);
        mesh->GetElementDataToModify().Init();
        m_FeatureList->SetMesh(id, mesh);
    }
    if (!quads.IsEmpty() || !tris.IsEmpty()) Commit(id, m_FeatureList->GetMesh(id));
}

// Turns each quadrilateral into the triangle left after dropping corner a. The checks and the loop
// below choose classes by the same rules, so a change to one needs the same change in the other.
void gme_MeshEditor::CollapseEdgeElements(unsigned a, unsigned b, const cow_List<int>& quads, int instanceId,
                                          bool createNew, const cow_List<int>& classIndices,
                                          const cow_List<int>& groupKeys) {
    const unsigned id = static_cast<unsigned>(instanceId);
    const int ia = static_cast<int>(a), ib = static_cast<int>(b);
    const int count = quads.Size();

    // Everything that could fail is checked before the first quadrilateral changes: the lists, the
    // quadrilaterals themselves, and the element type their triangles will get.
    {
        const bme_Mesh* mesh = m_FeatureList->ConstGetMesh(id);
        const bme_ElementData& ed = mesh->GetElementData();
        const int numClasses = static_cast<int>(ed.GetNumClasses());
        bool anySecond = false;
        for (int e : quads) {
            if (e < 0 || static_cast<unsigned>(e) >= mesh->GetNumElems())
                Refuse("a quadrilateral to collapse is not an element of the mesh");
            const int prim = PrimitiveOf(ed.GetElemClass(static_cast<unsigned>(e)));
            const int* row = ed.GetElemConnectivity(static_cast<unsigned>(e));
            if ((prim != shp_QUAD4 && prim != shp_QUAD8) || CornerPos(row, 4, ia) < 0 || CornerPos(row, 4, ib) < 0)
                Refuse("an element to collapse is not a quadrilateral on the collapsed edge");
            anySecond = anySecond || prim == shp_QUAD8;
        }
        const bdo_Theory& theory = m_FeatureList->GetTheory(id);
        if (createNew) {
            if (classIndices.Size() < count || groupKeys.Size() < count)
                Refuse("the class indices and group keys need one entry per quadrilateral");
            for (int i = 0; i < count; ++i) {
                const int c = classIndices.ConstGet(i);
                const bool second = PrimitiveOf(ed.GetElemClass(static_cast<unsigned>(quads.ConstGet(i)))) == shp_QUAD8;
                if (c >= numClasses) Refuse("a class index is not a class of the mesh");
                // A given class must have rows of the right length: 3 nodes for a triangle from a
                // four-node quadrilateral, 6 from an eight-node one.
                if (c >= 0) {
                    if (ed.GetClass(static_cast<unsigned>(c))->NumNodesPerElem() != (second ? 6u : 3u))
                        Refuse("a class for the new triangles does not hold triangles of their order");
                    continue;
                }
                // A negative index means sharing: the triangle joins the class of the first
                // earlier quadrilateral with the same group key. Without one, a default class is
                // needed.
                int group = -1;
                for (int d = 0; d < i && group < 0; ++d)
                    if (groupKeys.ConstGet(d) == groupKeys.ConstGet(i)) group = d;
                if (group >= 0) {
                    if ((PrimitiveOf(ed.GetElemClass(static_cast<unsigned>(quads.ConstGet(group)))) == shp_QUAD8) != second)
                        Refuse("quadrilaterals of different order cannot put their triangles in one class");
                    continue;
                }
                // A new default class: its shape needs a default type.
                if (!HasDefaultElementType(gme_ElementType(second ? TRI6 : TRI3), theory)) ThrowUnknownType();
            }
        } else if (nex_canDynamicCastPtr<gme_Mesh>(mesh)) {
            const gme_ElementType shape(anySecond ? TRI6 : TRI3);
            if (GetMostPopularClassIndex(mesh, shape) < 0 && !HasDefaultElementType(shape, theory))
                ThrowUnknownType();
        }
    }

    // Class that each quadrilateral's triangle ended up in. With classIndices {-1, -1} and equal
    // group keys, the first triangle's class is stored here and the second reuses it.
    std::vector<int> newClass(static_cast<std::size_t>(count), -1);
    bme_Mesh* mesh = m_FeatureList->GetMesh(id);
    for (int i = 0; i < count; ++i) {
        const unsigned q = static_cast<unsigned>(quads.ConstGet(i));
        const bme_ElementClass* cls = mesh->GetElementData().GetElemClass(q);
        const bool second = PrimitiveOf(cls) == shp_QUAD8;
        const int n = static_cast<int>(cls->NumNodesPerElem());
        const int* row = mesh->GetElementData().GetElemConnectivity(q);
        const int mab = second ? MidsidePos(row, shp_QUAD8, ia, ib) : -1;
        std::vector<int> list;
        // Drops a and the mid-side node of a-b. Row {10,11,12,13,20,21,22,23} with a = 10 and b =
        // 11 has mab = 4 and leaves {11,12,13,21,22,23}: three corners, then their mid-side nodes
        // in edge order.
        for (int k = 0; k < n; ++k)
            if (row[k] != ia && k != mab) list.push_back(row[k]);
        // Pads with a to the quadrilateral's row length, because the in-place branch overwrites
        // the full row while the element is still in its old class.
        list.resize(static_cast<std::size_t>(n), ia);
        // With a first and b last the kept mid-sides start at a-x1: rotated to follow the
        // triangle's edges x1-x2, x2-b, b-x1.
        if (second && row[0] == ia && row[3] == ib) std::rotate(list.begin() + 3, list.begin() + 4, list.begin() + 6);
        if (createNew) {
            // CreateElement works on the feature list's mesh, so the mesh goes back first and is
            // fetched again afterwards. Pointers such as row and cls are not used past this point.
            m_FeatureList->SetMesh(id, mesh);
            int classIndex = classIndices.ConstGet(i);
            if (classIndex < 0)
                for (int d = 0; d < i; ++d)
                    if (groupKeys.ConstGet(d) == groupKeys.ConstGet(i)) {
                        classIndex = newClass[static_cast<std::size_t>(d)];
                        break;
                    }
            cow_List<int> nodes;
            for (int k = 0; k < (second ? 6 : 3); ++k) nodes.Append(list[static_cast<std::size_t>(k)]);
            const unsigned made =
                CreateElement(gme_ElementType(second ? TRI6 : TRI3), nodes, instanceId, -1, false, classIndex, true);
            // The class is read back from the new element, since a negative classIndex does not
            // tell which class it was put in.
            unsigned c = 0, inClass = 0;
            m_FeatureList->ConstGetMesh(id)->GetElementData().GetClassAndElemIndex(made, c, inClass);
            newClass[static_cast<std::size_t>(i)] = static_cast<int>(c);
            mesh = m_FeatureList->GetMesh(id);
        } else {
            std::copy(list.begin(), list.end(), RowToModify(mesh, q));
        }
    }
    if (createNew) {
        mesh->GetElementDataToModify().Init();
        mesh->InvalidateMeshData();
        mesh->IncrementChangeCounter();
    } else {
        // AssignTriangleType fetches the mesh itself, so it must be handed back first, with the
        // rows already rewritten.
        m_FeatureList->SetMesh(id, mesh);
        AssignTriangleType(quads, instanceId);
        mesh = m_FeatureList->GetMesh(id);
    }
    m_FeatureList->SetMesh(id, mesh);
}

// Moves the rewritten elements into a triangle class. Type and control parameters come from the
// most popular class of the shape or, failing that, from the theory's default type with
// default-constructed parameters. A mesh that is not a gme_Mesh is handed back without retyping.
void gme_MeshEditor::AssignTriangleType(const cow_List<int>& elements, int instanceId) {
    const unsigned id = static_cast<unsigned>(instanceId);
    bme_Mesh* base = m_FeatureList->GetMesh(id);
    if (!nex_canDynamicCastPtr<gme_Mesh>(base)) {
        m_FeatureList->SetMesh(id, base);
        return;
    }
    gme_Mesh* mesh = static_cast<gme_Mesh*>(base);
    cow_List<gme_ScopedElemSelection> none;
    gme_ElemTypeAssigner assigner(0, mesh, none);
    bool firstOrder = true;
    const bme_ElementData& ed = mesh->GetElementData();
    for (int e : elements) {
        unsigned c = 0, inClass = 0;
        if (!ed.GetClassAndElemIndex(static_cast<unsigned>(e), c, inClass)) continue;
        // The elements still belong to their quadrilateral classes here, so the order is read from
        // those; a single second-order class selects TRI6.
        if (gme_ClassIsSecondOrder(ed.GetClass(c))) firstOrder = false;
        assigner.AddToSelection(static_cast<int>(c), static_cast<int>(inClass));
    }
    const gme_ElementType shape(firstOrder ? TRI3 : TRI6);
    const int c = GetMostPopularClassIndex(mesh, shape);
    cow_String names[3];
    bme_ElemCtrlParams params[3];
    // All three slots get the same type and parameters.
    for (int k = 0; k < 3; ++k) {
        if (c < 0) {
            names[k] = GetDefaultElementType(shape, m_FeatureList->GetTheory(id));
        } else {
            names[k] = ed.GetClass(static_cast<unsigned>(c))->GetElemType();
            params[k] = ed.GetClass(static_cast<unsigned>(c))->GetElemControlParams();
        }
    }
    try {
        assigner.AssignElemType(names, params, firstOrder, false);
    } catch (...) {
        // Hands the mesh back before the exception travels on, so the feature list is not left
        // without it.
        m_FeatureList->SetMesh(id, mesh);
        throw;
    }
    m_FeatureList->SetMesh(id, mesh);
}
