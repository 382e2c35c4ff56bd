// Edits of the mesh editor around one mesh edge: the shells on the edge, splitting them, swapping
// the diagonal of two triangles, and two triangles into one quadrilateral.
#include <algorithm>
#include <cmath>
#include <vector>

#include "app/bme/bme_FEMConnect.h"
#include "app/bme/bme_Mesh.h"
#include "app/bmg/bmg_HitRecord.h"
#include "app/ftr/ftr_FeatureList.h"
#include "app/gsl/gsl_Point.h"
#include "app/gsl/gsl_Util.h"
#include "app/nex/nex_AssertException.h"
#include "gme/impl/gme_Mesh.h"
#include "gme/impl/gme_MeshEditor.h"
#include "gme/impl/gme_Utils.h"

namespace {
const char* const kSource = "gme/impl/gme_MeshEditor";
constexpr double kPi = 3.14159265358979323846;

// A null class or one without a shape gives 0 instead of failing, so callers can pass whatever
// class an element has.
int PrimitiveOf(const bme_ElementClass* cls) { return cls && cls->GetShape() ? cls->GetShape()->Primitive() : 0; }
bool IsTri(int p) { return p == shp_TRI3 || p == shp_TRI6; }
bool IsQuad(int p) { return p == shp_QUAD4 || p == shp_QUAD8; }
// The 0 for other primitives makes CornerPos find nothing, but it must not reach a modulo;
// MidsidePos therefore tests the primitive before it divides by the corner count.
int NumCorners(int p) { return IsTri(p) ? 3 : (IsQuad(p) ? 4 : 0); }

// Corner position of a node in a row, -1 when it is not a corner.
int CornerPos(const int* row, int corners, int node) {
    for (int k = 0; k < corners; ++k)
        if (row[k] == node) return k;
    return -1;
}

// Row position of the mid-side node of corner edge x-y (either direction) of a second-order
// shell, -1 when there is none.
int MidsidePos(const int* row, int primitive, int x, int y) {
    const int c = NumCorners(primitive);
    if (primitive != shp_TRI6 && primitive != shp_QUAD8) return -1;
    const int i = CornerPos(row, c, x), j = CornerPos(row, c, y);
    if (i < 0 || j < 0) return -1;
    // The mid-side node of the edge from corner i to the next one sits at c + i. In an eight-node
    // quadrilateral with x at 3 and y at 0, (3 + 1) % 4 is 0 and the position is 7; with x and y
    // exchanged the second test gives 7 as well. Opposite corners such as 0 and 2 fail both tests.
    if ((i + 1) % c == j) return c + i;
    if ((j + 1) % c == i) return c + j;
    return -1;
}

// True when q directly follows p in the row's own direction, the last corner being followed by the
// first. The callers use it to bring an edge given in either direction into the element's
// orientation.
bool DirectedEdge(const int* row, int corners, int p, int q) {
    const int i = CornerPos(row, corners, p);
    return i >= 0 && row[(i + 1) % corners] == q;
}

gsl_Point NodePoint(const bme_Mesh* mesh, int node) {
    const float* c = mesh->GetNodeData().Coord(static_cast<unsigned>(node));
    return gsl_Point(c[0], c[1], c[2]);
}

// The row is a copy, so the old connectivity stays readable while the new one is put together;
// nothing reaches the mesh until SetRow.
std::vector<int> RowOf(const bme_Mesh* mesh, unsigned element) {
    const bme_ElementClass* cls = mesh->GetElementData().GetElemClass(element);
    const int* r = mesh->GetElementData().GetElemConnectivity(element);
    return std::vector<int>(r, r + cls->NumNodesPerElem());
}

// Overwrites the row in place and keeps the element's index and class. The length is not checked,
// so the row must be exactly as long as the one RowOf returned.
void SetRow(bme_Mesh* mesh, unsigned element, const std::vector<int>& row) {
    unsigned c = 0, i = 0;
    bme_ElementData& ed = mesh->GetElementDataToModify();
    ed.GetClassAndElemIndex(element, c, i);
    int* r = ed.GetClassToModify(c)->GetElemConnectivityToModify(i);
    std::copy(row.begin(), row.end(), r);
}
}  // namespace

// Sorts the shells at the edge into quadrilaterals and triangles, appending to both lists. The
// edge comes from the code in the hit record; the two node arguments are not used.
void gme_MeshEditor::GetQuadsAndTrisAroundEdge(const bmg_HitRecord* edge, unsigned, unsigned, cow_List<int>& quads,
                                               cow_List<int>& tris) {
    if (!edge) return;
    // A work mesh that is already set is used as it stands. Callers read m_WorkMesh after this
    // call, and SwapDiagonal sets it beforehand to have its own mesh searched.
    if (!m_WorkMesh) m_WorkMesh = const_cast<bme_Mesh*>(m_FeatureList->ConstGetMesh(edge->InstanceId()));
    const bme_Mesh* mesh = m_WorkMesh;
    if (!mesh) return;
    const bme_EncodedEdge code(edge->Index());
    const unsigned own = code.ElementIndex();
    if (own >= mesh->GetNumElems()) return;
    const bme_FEMConnect* connect = mesh->CreateInverseConnectivity();
    const std::vector<ElementFaceEdge> around =
        connect->ElemFacesViaEdge(ElementFaceEdge(own, code.FaceIndex(), code.EdgeIndex()));
    // Every element around the edge once, the hit's own element first.
    std::vector<unsigned> order{own};
    // One element can appear several times around an edge, hence the search before each insertion.
    // The order matters to callers, since SwapDiagonal takes the first triangle of the list as its
    // first.
    for (auto it = around.rbegin(); it != around.rend(); ++it)
        if (std::find(order.begin(), order.end(), it->Element()) == order.end()) order.push_back(it->Element());
    const bme_ElementData& ed = mesh->GetElementData();
    // Elements that are neither triangles nor quadrilaterals, such as solids touching the edge,
    // are dropped here.
    for (unsigned e : order) {
        const int p = PrimitiveOf(ed.GetElemClass(e));
        if (IsTri(p)) tris.Append(static_cast<int>(e));
        else if (IsQuad(p)) quads.Append(static_cast<int>(e));
    }
}

// Looks for the first second-order shell on the edge that has p and q as neighbouring corners,
// quadrilaterals before triangles. Node 0 is a valid node, so the return value, not midside, tells
// whether one was found.
bool gme_MeshEditor::GetShellEdgeMidsideNode(const bmg_HitRecord* edge, unsigned p, unsigned q, unsigned& midside) {
    midside = 0;
    cow_List<int> quads, tris;
    // Besides filling the lists this call makes sure m_WorkMesh is set, which the code below
    // reads.
    GetQuadsAndTrisAroundEdge(edge, p, q, quads, tris);
    if (!m_WorkMesh) return false;
    const bme_ElementData& ed = m_WorkMesh->GetElementData();
    for (const cow_List<int>* list : {&quads, &tris})
        for (int e : *list) {
            const bme_ElementClass* cls = ed.GetElemClass(static_cast<unsigned>(e));
            const int prim = PrimitiveOf(cls);
            if (prim != shp_QUAD8 && prim != shp_TRI6) continue;
            const int* row = ed.GetElemConnectivity(static_cast<unsigned>(e));
            const int pos = MidsidePos(row, prim, static_cast<int>(p), static_cast<int>(q));
            if (pos < 0) continue;
            midside = static_cast<unsigned>(row[pos]);
            return true;
        }
    return false;
}

// Chooses the corner that the split point is joined to. A triangle leaves only the corner opposite
// the edge; a quadrilateral has two candidates, and the one with the lower cost wins. A missing
// mesh or an invalid element gives 0.
unsigned gme_MeshEditor::GetBestSplitNode(const bme_Mesh* mesh, unsigned p, unsigned q, int element, bool triangle,
                                          const gsl_Point& splitPoint) const {
    if (!mesh || element < 0 || static_cast<unsigned>(element) >= mesh->GetNumElems()) return 0;
    const int* row = mesh->GetElementData().GetElemConnectivity(static_cast<unsigned>(element));
    const int ip = static_cast<int>(p), iq = static_cast<int>(q);
    if (triangle) {
        for (int k = 0; k < 3; ++k)
            if (row[k] != ip && row[k] != iq) return static_cast<unsigned>(row[k]);
        return 0;
    }
    int a = ip, b = iq;
    if (!DirectedEdge(row, 4, a, b)) std::swap(a, b);
    int cand[2] = {-1, -1}, found = 0;
    for (int k = 0; k < 4 && found < 2; ++k)
        if (row[k] != a && row[k] != b) cand[found++] = k;
    if (found < 2) return static_cast<unsigned>(found ? row[cand[0]] : 0);
    const gsl_Vector pq(NodePoint(mesh, a), NodePoint(mesh, b));
    // The cost is the worst of three relative angle errors: the cutting line against each side at
    // the candidate corner, and against the split edge. A side leading to an end of the edge
    // belongs to the triangle cut off and should make 60 degrees; the other belongs to the
    // remaining quadrilateral and should make 90.
    auto cost = [&](int pos) {
        const int x = row[pos], k = row[(pos + 3) % 4], l = row[(pos + 1) % 4];
        const gsl_Point px = NodePoint(mesh, x);
        const gsl_Vector xl(px, NodePoint(mesh, l)), xn(px, splitPoint), xk(px, NodePoint(mesh, k));
        const double ideal1 = (l == a || l == b) ? kPi / 3 : kPi / 2;
        const double ideal2 = (k == a || k == b) ? kPi / 3 : kPi / 2;
        auto deviation = [](double angle, double ideal) {
            double d = std::fabs(angle - ideal);
            // Dividing by the ideal makes the angles comparable: 15 degrees off is 0.25 against 60
            // degrees but about 0.17 against 90.
            if (d > 1e-10) d /= ideal;
            return d;
        };
        double d1 = deviation(xl.AngleWith(xn), ideal1), d2 = deviation(xn.AngleWith(xk), ideal2);
        const double d3 = deviation(xn.AngleWith(pq), kPi / 2);
        // Errors on the triangle's side count for a fifth less, so the shape of the remaining
        // quadrilateral weighs more.
        if (ideal1 < kPi / 2) d1 *= 0.8;
        if (ideal2 < kPi / 2) d2 *= 0.8;
        return std::max({0.0, d1, d2, d3});
    };
    // For corners (0,0), (1,0), (1,1), (0,1) with the first edge split at (0.25,0), the third
    // corner costs about 0.41 and the fourth about 0.61, so the third is taken. The tolerance
    // makes near ties go to the first candidate, so a split at the middle of a square does not
    // depend on rounding.
    const double costR = cost(cand[0]), costS = cost(cand[1]);
    return static_cast<unsigned>(costS + gsl_Util::GetTolerance() < costR ? row[cand[1]] : row[cand[0]]);
}

// Cuts one triangle off the element: the element keeps its index and class with a changed row, and
// the cut-off part becomes a new triangle whose index is returned. The list holds either just the
// new corner N or, for second-order shells, the mid-side node between p and N, N itself, the one
// between N and q, and the one on the cut.
unsigned gme_MeshEditor::SplitElementAtEdge(unsigned element, unsigned p, unsigned q, const cow_List<int>& nodes,
                                            int instanceId, bool triangle, bool useLabel, int classIndex,
                                            const gsl_Point& splitPoint) {
    const unsigned id = static_cast<unsigned>(instanceId);
    bme_Mesh* mesh = m_FeatureList->GetMesh(id);
    const int prim = PrimitiveOf(mesh->GetElementData().GetElemClass(element));
    const int corners = NumCorners(prim);
    std::vector<int> row = RowOf(mesh, element);
    const bool second = nodes.Size() >= 4;
    int m1 = -1, m2 = -1, md = -1, N = nodes.ConstGet(0);
    if (second) {
        m1 = nodes.ConstGet(0);
        N = nodes.ConstGet(1);
        m2 = nodes.ConstGet(2);
        md = nodes.ConstGet(3);
    }
    const int F = static_cast<int>(GetBestSplitNode(mesh, p, q, static_cast<int>(element), triangle, splitPoint));
    int ip = static_cast<int>(p), iq = static_cast<int>(q);
    // The code below assumes that the edge runs as in the element's row. When the ends are
    // exchanged, the two half-edge nodes must be exchanged with them, or each would land on the
    // wrong half.
    if (!DirectedEdge(row.data(), corners, ip, iq)) {
        std::swap(ip, iq);
        std::swap(m1, m2);
    }
    const int posP = CornerPos(row.data(), corners, ip);
    // True when F is the corner after q, so that the part cut off lies at q; otherwise it lies at
    // p. In a triangle F is always the corner before p, so that case takes the second branch.
    const bool afterQ = !triangle && row[static_cast<std::size_t>((posP + corners - 1) % corners)] != F;
    cow_List<int> newNodes;
    auto replace = [&](int from, int to) {
        for (int k = corners; k < static_cast<int>(row.size()); ++k)
            if (row[static_cast<std::size_t>(k)] == from) row[static_cast<std::size_t>(k)] = to;
    };
    if (afterQ) {
        newNodes.Append(F).Append(N).Append(iq);
        // The position is looked up while q is still a corner of the row; once q has been
        // overwritten by N, the edge from q to F can't be found.
        const int posQF = MidsidePos(row.data(), prim, iq, F);
        if (second) newNodes.Append(md).Append(m2).Append(posQF >= 0 ? row[static_cast<std::size_t>(posQF)] : -1);
        // N was the mid-side node of the old edge and is now a corner, so its old place goes to
        // the half edge that stays. A row p q c d, e f g h with F = c and N = e becomes p N c d,
        // m1 md g h, and the new triangle is c N q, md m2 f.
        if (second) replace(N, m1);
        row[static_cast<std::size_t>(CornerPos(row.data(), corners, iq))] = N;
        if (second && posQF >= 0) row[static_cast<std::size_t>(posQF)] = md;
    } else {
        // The mirrored case keeps the q side. With F = d the same row becomes N q c d, m2 f g md,
        // and the new triangle is d p N, h m1 md.
        newNodes.Append(F).Append(ip).Append(N);
        const int posFP = MidsidePos(row.data(), prim, F, ip);
        if (second) newNodes.Append(posFP >= 0 ? row[static_cast<std::size_t>(posFP)] : -1).Append(m1).Append(md);
        if (second) replace(N, m2);
        row[static_cast<std::size_t>(posP)] = N;
        if (second && posFP >= 0) row[static_cast<std::size_t>(posFP)] = md;
    }
    SetRow(mesh, element, row);
    // The mesh must be handed back before CreateElement, which fetches it again from the feature
    // list and adds the triangle to what it finds there.
    m_FeatureList->SetMesh(id, mesh);
    return CreateElement(gme_ElementType(second ? TRI6 : TRI3), newNodes, instanceId, -1, useLabel, classIndex, false);
}

// Splits every shell on the edge at one common node, so that the parts still meet there. For
// linear shells the list starts with that node; for second-order ones it holds the two half-edge
// nodes and then one inner node per element.
void gme_MeshEditor::SplitElementsAroundEdge(const bmg_HitRecord* edge, unsigned p, unsigned q, bool useLabel,
                                             const cow_List<int>& newNodes, const cow_List<int>& classIndices,
                                             const gsl_Point& splitPoint) {
    if (!edge || newNodes.IsEmpty()) return;
    cow_List<int> quads, tris;
    GetQuadsAndTrisAroundEdge(edge, p, q, quads, tris);
    if (!m_WorkMesh) return;
    const int count = quads.Size() + tris.Size();
    // The node lists are checked before anything changes: every second-order shell on the edge
    // needs the two new mid-side nodes and one inner mid-side node of its own.
    bool anySecond = false;
    std::vector<int> elements;
    // Quadrilaterals come first, then triangles. The inner nodes and the class indices are matched
    // by this order, and the loop below tells triangles by their position behind the
    // quadrilaterals.
    for (const cow_List<int>* list : {&quads, &tris})
        for (int e : *list) {
            elements.push_back(e);
            anySecond = anySecond || gme_ClassIsSecondOrder(m_WorkMesh->GetElementData().GetElemClass(static_cast<unsigned>(e)));
        }
    // Linear elements take up an entry too, because inner nodes are addressed as 2 + i. One
    // quadrilateral and one triangle therefore need four entries as soon as either is
    // second-order.
    if (anySecond && newNodes.Size() < 2 + count)
        nex_AssertException(atr_String("splitting second-order shells needs two mid-side nodes and one per element"))
            .Throw(kSource, __LINE__);
    unsigned N = static_cast<unsigned>(newNodes.ConstGet(0));
    int m1 = -1, m2 = -1;
    if (newNodes.Size() >= 2) {
        m1 = newNodes.ConstGet(0);
        m2 = newNodes.ConstGet(1);
        // The edge's mid-side node becomes the new corner (the first entry stays when the edge
        // has none, rather than node 0).
        unsigned mid = 0;
        if (GetShellEdgeMidsideNode(edge, p, q, mid)) N = mid;
    }
    for (int i = 0; i < count; ++i) {
        const unsigned e = static_cast<unsigned>(elements[static_cast<std::size_t>(i)]);
        cow_List<int> list;
        if (gme_ClassIsSecondOrder(m_WorkMesh->GetElementData().GetElemClass(e)))
            list.Append(m1).Append(static_cast<int>(N)).Append(m2).Append(newNodes.ConstGet(2 + i));
        else
            list.Append(static_cast<int>(N));
        // A class list that is too short is allowed; -1 leaves the choice of class to
        // CreateElement.
        const int cls = i < classIndices.Size() ? classIndices.ConstGet(i) : -1;
        SplitElementAtEdge(e, p, q, list, static_cast<int>(edge->InstanceId()), i >= quads.Size(), useLabel, cls,
                           splitPoint);
    }
}

// Gives for each triangle the number of the edge it shares with the other, edge k running from
// corner k to the next. Rows 5 7 9 and 7 5 3 share edge 0 in both. Only the three corners are
// compared, so six-node triangles work too, but the caller must pass triangles. A single common
// corner is not adjacency.
bool gme_MeshEditor::GetTriAdjacencyInfo(unsigned tri1, unsigned tri2, int instanceId, unsigned& edge1,
                                         unsigned& edge2) const {
    const bme_Mesh* mesh = m_FeatureList->ConstGetMesh(static_cast<unsigned>(instanceId));
    if (!mesh || tri1 >= mesh->GetNumElems() || tri2 >= mesh->GetNumElems()) return false;
    const int* r1 = mesh->GetElementData().GetElemConnectivity(tri1);
    const int* r2 = mesh->GetElementData().GetElemConnectivity(tri2);
    auto shared = [](const int* a, const int* b, unsigned& edge) {
        int first = -1, last = -1;
        for (int k = 0; k < 3; ++k)
            if (CornerPos(b, 3, a[k]) >= 0) {
                if (first < 0) first = k;
                last = k;
            }
        if (first < 0 || first == last) return false;
        // Corners 0 and 2 are joined by the closing edge, which starts at corner 2, so it is
        // number 2 and not 0.
        if (first == 0 && last == 2) edge = 2;
        else if (first == 0 && last == 1) edge = 0;
        else if (first == 1 && last == 2) edge = 1;
        else return false;
        return true;
    };
    return shared(r1, r2, edge1) && shared(r2, r1, edge2);
}

// Neighbours with matching orientation run the shared edge in opposite directions, so equal start
// and end nodes mean opposed normals: 5 7 9 with 5 7 3 gives true, with 7 5 3 false. Triangles
// without a common edge also give false, so that answer alone does not prove adjacency.
bool gme_MeshEditor::TrisHaveInconsistentNormals(unsigned tri1, unsigned tri2, int instanceId) const {
    unsigned k1 = 0, k2 = 0;
    if (!GetTriAdjacencyInfo(tri1, tri2, instanceId, k1, k2)) return false;
    const bme_Mesh* mesh = m_FeatureList->ConstGetMesh(static_cast<unsigned>(instanceId));
    const int* r1 = mesh->GetElementData().GetElemConnectivity(tri1);
    const int* r2 = mesh->GetElementData().GetElemConnectivity(tri2);
    return r1[k1] == r2[k2] && r1[(k1 + 1) % 3] == r2[(k2 + 1) % 3];
}

// Rebuilds two triangles on the other diagonal of the quadrilateral they form, keeping both
// element indices. The four corners are appended to the list, and midside stays -1 unless both
// triangles are second-order.
void gme_MeshEditor::SwapDiagonal(const bmg_HitRecord* edge, unsigned p, unsigned q, cow_List<int>& corners,
                                  unsigned& firstTri, int& midside) {
    midside = -1;
    if (!edge) return;
    const unsigned id = edge->InstanceId();
    m_WorkMesh = m_FeatureList->GetMesh(id);
    cow_List<int> quads, tris;
    GetQuadsAndTrisAroundEdge(edge, p, q, quads, tris);
    // The mesh is given back before the first early return, so that leaving without a change does
    // not keep it taken.
    m_FeatureList->SetMesh(id, m_WorkMesh);
    if (!quads.IsEmpty() || tris.Size() > 2) return;
    const unsigned t2 = static_cast<unsigned>(tris.ConstGet(1));  // fewer than two: the list's range error
    const unsigned t1 = static_cast<unsigned>(tris.ConstGet(0));
    firstTri = t1;
    unsigned k1 = 0, k2 = 0;
    if (!GetTriAdjacencyInfo(t1, t2, static_cast<int>(id), k1, k2)) return;
    // Inconsistently oriented triangles would be rebuilt overlapping: left as they are.
    if (TrisHaveInconsistentNormals(t1, t2, static_cast<int>(id))) return;
    bme_Mesh* mesh = m_FeatureList->GetMesh(id);
    const bool second = mesh->GetElementData().GetElemClass(t1)->NumNodesPerElem() == 6 &&
                        mesh->GetElementData().GetElemClass(t2)->NumNodesPerElem() == 6;
    std::vector<int> c1 = RowOf(mesh, t1), c2 = RowOf(mesh, t2);
    // The shared corners occur in both rows and are added once, which leaves four. Rows 5 7 9 and
    // 7 5 3 give 5, 7, 9, 3.
    for (int k = 0; k < 3; ++k)
        for (const std::vector<int>* c : {&c1, &c2}) {
            const int n = (*c)[static_cast<std::size_t>(k)];
            if (std::find(corners.begin(), corners.end(), n) == corners.end()) corners.Append(n);
        }
    // Turns a row until the shared edge lies at positions 0 and 1 and the opposite corner at 2.
    // Mid-side nodes turn in step, otherwise they would no longer belong to their edges.
    auto rotate = [second](std::vector<int>& c, unsigned times) {
        for (unsigned t = 0; t < times; ++t) {
            std::rotate(c.begin(), c.begin() + 1, c.begin() + 3);
            if (second) std::rotate(c.begin() + 3, c.begin() + 4, c.begin() + 6);
        }
    };
    rotate(c1, k1);
    rotate(c2, k2);
    // After the rotation the rows read a b x and b a y, and the new ones are a y x and b x y,
    // which keeps the orientation. Thus 5 7 9 and 7 5 3 become 5 3 9 and 7 9 3.
    std::vector<int> n1 = {c1[0], c2[2], c1[2]}, n2 = {c2[0], c1[2], c2[2]};
    if (second) {
        // The outer mid-side nodes move with their edges, and the node of the old diagonal comes
        // second in both rows, between x and y.
        n1.insert(n1.end(), {c2[4], c1[3], c1[5]});
        n2.insert(n2.end(), {c1[4], c2[3], c2[5]});
    }
    SetRow(mesh, t1, n1);
    SetRow(mesh, t2, n2);
    // The node of the old diagonal is reused for the new one, so it has to be moved to the middle
    // between the two opposite corners; otherwise it would still lie on the old edge.
    if (second) {
        midside = c1[3];
        const float* a = mesh->GetNodeData().Coord(static_cast<unsigned>(c1[2]));
        const float* b = mesh->GetNodeData().Coord(static_cast<unsigned>(c2[2]));
        const float m[3] = {0.5f * (a[0] + b[0]), 0.5f * (a[1] + b[1]), 0.5f * (a[2] + b[2])};
        mesh->GetNodeDataToModify().SetNodalCoord(static_cast<unsigned>(midside), m[0], m[1], m[2]);
    }
    Commit(id, mesh);
}

// Opens the first triangle at the shared edge and inserts the second one's opposite corner there:
// 5 7 9 and 7 5 3 give 5 3 7 9. The order is right for triangles that run the shared edge in
// opposite directions. Without a shared edge both lists stay as they were.
void gme_MeshEditor::GetQuadNodesBoundingMergedTris(unsigned tri1, unsigned tri2, int instanceId,
                                                    cow_List<int>& quadNodes, cow_List<int>& dropped) const {
    unsigned k1 = 0, k2 = 0;
    if (!GetTriAdjacencyInfo(tri1, tri2, instanceId, k1, k2)) return;
    const bme_Mesh* mesh = m_FeatureList->ConstGetMesh(static_cast<unsigned>(instanceId));
    const std::vector<int> r1 = RowOf(mesh, tri1), r2 = RowOf(mesh, tri2);
    const int g = r2[(k2 + 2) % 3];
    const bool second = r1.size() == 6 && r2.size() == 6;
    int M1 = -1, M2 = -1;
    if (second) {
        // The node in the middle of the shared edge would lie inside the quadrilateral, so it is
        // reported as dropped. The two that follow it in the second row lie on the outer edges to
        // and from the inserted corner.
        dropped.Append(r2[3 + k2]);
        M1 = r2[3 + (k2 + 1) % 3];
        M2 = r2[3 + (k2 + 2) % 3];
    }
    for (unsigned k = 0; k < 3; ++k) {
        quadNodes.Append(r1[k]);
        if (k == k1) quadNodes.Append(g);
    }
    // The second triangle's two nodes take the place of the shared edge's node, so each mid-side
    // node keeps the same rank as its edge among the corners.
    if (second)
        for (unsigned k = 0; k < 3; ++k) {
            if (k == k1) quadNodes.Append(M1).Append(M2);
            else quadNodes.Append(r1[3 + k]);
        }
}

// Adds the quadrilateral through CreateElement and does not remove the two triangles. If they
// share no edge the node list is empty, and CreateElement refuses it because of the node count.
void gme_MeshEditor::CreateQuadToReplaceTris(unsigned tri1, unsigned tri2, int instanceId, bool useLabel,
                                             int classIndex) {
    cow_List<int> nodes, dropped;
    GetQuadNodesBoundingMergedTris(tri1, tri2, instanceId, nodes, dropped);
    int label = -1;
    if (useLabel) {
        const bme_ElementData& ed = m_FeatureList->ConstGetMesh(static_cast<unsigned>(instanceId))->GetElementData();
        // The quadrilateral takes over the smaller of the two labels. The triangle that carries it
        // is still in the mesh at this point, so CreateElement is told not to check for
        // duplicates.
        label = std::min(ed.GetElemLabel(tri1), ed.GetElemLabel(tri2));
    }
    CreateElement(gme_ElementType(nodes.Size() == 4 ? QUAD4 : QUAD8), nodes, instanceId, label, useLabel, classIndex,
                  false);
}

// Here the hit's index is an element index, not an encoded edge as in the edge methods. When there
// is no hit, mesh or such element, the two nodes are 0 and the two positions are left untouched.
void gme_MeshEditor::GetOptimumQuadDiagonalNodes(const bmg_HitRecord* quad, unsigned& first, unsigned& second,
                                                 unsigned& firstPos, unsigned& secondPos) const {
    first = second = 0;
    if (!quad) return;
    const bme_Mesh* mesh = m_FeatureList->ConstGetMesh(quad->InstanceId());
    if (!mesh || quad->Index() >= mesh->GetNumElems()) return;
    gme_GetOptimumQuadDiagonalNodes(mesh->GetNodeData(), mesh->GetElementData().GetElemConnectivity(quad->Index()),
                                    first, second, firstPos, secondPos);
}
