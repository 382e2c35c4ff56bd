/*
 * Builds, edits, measures and dumps a triangle mesh held in two slot arrays, one for nodes and one
 * for elements. Adding fills a slot at the end or an empty one inside, and adding or emptying
 * moves the matching count, so count and array length part once a slot is emptied. Elements name
 * their nodes by index only, and each measurement goes from that index through ElemPoint to the
 * node's coordinates. The nodes must therefore be in place before an element is measured, though
 * not before it is added.
 */
#include "btr/impl/btr_Mesh.h"

#include <algorithm>
#include <cmath>

#include "app/pnt/pnt_DebugPrint.h"
#include "cax/impl/cax_DisplayMesh.h"

namespace {

constexpr double kGrowth = 1.5;

void AppendSlot(omu_BaseVarray& array, void* item) { array.appendGrowing(item, kGrowth); }

// The append case is taken first, and the range tests stand before at(i), so at(i) sees only
// existing slots. With length 4, index 4 appends, 5 fails, and 2 succeeds only when slot 2 is
// null. On false the item has not been stored and stays with the caller.
bool PutSlot(omu_BaseVarray& array, int i, void* item) {
    if (i == array.length()) {
        AppendSlot(array, item);
        return true;
    }
    if (i < 0 || i > array.length() || array.at(i) != nullptr) return false;
    array.set(i, item);
    return true;
}

}  // namespace

btr_Mesh::btr_Mesh() : m_Nodes(100), m_Elems(100) {}

// The floor of 5 also covers zero and negative requests: (0, 20) gives capacities 5 and 20.
btr_Mesh::btr_Mesh(int nodes, int elems) : m_Nodes(std::max(nodes, 5)), m_Elems(std::max(elems, 5)) {}

btr_Mesh::btr_Mesh(const cax_DisplayMesh* mesh)
    : m_Nodes(std::max(mesh->nodeCount, 5)), m_Elems(std::max(mesh->elementCount, 5)) {
    m_Complete = mesh->common != 0;
    // Both loops append to arrays that start empty and skip no index, which keeps display indices
    // and slot positions equal.
    for (int i = 0; i < mesh->elementCount; ++i) {
        int a = -1, b = -1, c = -1;
        cax_Mesh_GetElementIds(mesh, i, &a, &b, &c);
        AddElement(new btr_Element(a, b, c));
    }
    for (int i = 0; i < mesh->nodeCount; ++i) {
        double xyz[3] = {0, 0, 0}, normal[3] = {0, 0, 0};
        // Starts as the plain kind, so a node whose kind the call leaves unset becomes a plain
        // btr_Node.
        int kind = 3;
        void* parent = nullptr;
        double param = 0.0;
        cax_Mesh_GetNativeNode(mesh, i, xyz, normal, nullptr, &kind, &parent, &param);
        const gsl_Point p(xyz[0], xyz[1], xyz[2]);
        if (kind == 3) {
            AddNode(new btr_Node(p));
            continue;
        }
        // The range is tested before the cast: a kind of 7 becomes btr_UNKNOWN, yet the node is
        // still a native one and keeps its parent and parameter.
        const btr_ParentType type = kind >= 0 && kind <= 2 ? static_cast<btr_ParentType>(kind) : btr_UNKNOWN;
        const gsl_Vector n(normal[0], normal[1], normal[2]);
        // A zero normal is passed as null so that the node stores none; passing its address would
        // store a zero vector, which SurfaceNormal() would report as present.
        AddNode(new btr_NativeNode(p, type, parent, param, n.Length() > 0.0 ? &n : nullptr));
    }
}

btr_Mesh::~btr_Mesh() {
    m_Elems.deleteAll();
    m_Nodes.deleteAll();
}

void btr_Mesh::Reserve(int nodes, int elems) {
    if (nodes > m_Nodes.capacity()) m_Nodes.reserve(nodes);
    if (elems > m_Elems.capacity()) m_Elems.reserve(elems);
}

bool btr_Mesh::AddNode(btr_Node* node) {
    AppendSlot(m_Nodes, node);
    ++m_NumNodes;
    return true;
}

bool btr_Mesh::AddElement(btr_Element* element) {
    AppendSlot(m_Elems, element);
    ++m_NumElems;
    return true;
}

bool btr_Mesh::AddNode(int i, btr_Node* node) {
    if (!PutSlot(m_Nodes, i, node)) return false;
    ++m_NumNodes;
    return true;
}

bool btr_Mesh::AddElement(int i, btr_Element* element) {
    if (!PutSlot(m_Elems, i, element)) return false;
    ++m_NumElems;
    return true;
}

// The old pointer is not handed back, so a caller that must delete the old node fetches it with
// Node(i) before this call.
bool btr_Mesh::ReplaceNode(int i, btr_Node* node) {
    if (i < 0 || i >= m_Nodes.length() || !m_Nodes.at(i)) return false;
    m_Nodes.set(i, node);
    if (!node) --m_NumNodes;
    return true;
}

bool btr_Mesh::ReplaceElement(int i, btr_Element* element) {
    if (i < 0 || i >= m_Elems.length() || !m_Elems.at(i)) return false;
    m_Elems.set(i, element);
    if (!element) --m_NumElems;
    return true;
}

// Elements that name node i are left as they are. They must be deleted or given another node
// before ElemPoint reads them, since it dereferences the slot without a null test. The virtual
// destructor lets a native node release its normal here too.
void btr_Mesh::DeleteNode(int i) {
    if (btr_Node* node = m_Nodes.at(i)) {
        delete node;
        m_Nodes.set(i, nullptr);
        --m_NumNodes;
    }
}

void btr_Mesh::DeleteElement(int e) {
    if (btr_Element* element = m_Elems.at(e)) {
        delete element;
        m_Elems.set(e, nullptr);
        --m_NumElems;
    }
}

// Both sides are scaled to length 1 before the cross product, so its length depends on the angle
// at position 0 and not on the size of the triangle. For (0,0,0), (2,0,0), (0,3,0) the sides
// become (1,0,0) and (0,1,0), and the normal is (0,0,1).
gsl_Vector btr_Mesh::UnitNormal(int e) const {
    const gsl_Point& p0 = ElemPoint(e, 0);
    const gsl_Vector a = (ElemPoint(e, 1) - p0).NormalizedCopy();
    const gsl_Vector b = (ElemPoint(e, 2) - p0).NormalizedCopy();
    return a.Cross(b).NormalizedCopy();
}

// The angle lies between the two sides that leave position k. For k = 2 the other positions are 3
// and 4, which ElemPoint wraps to 0 and 1.
double btr_Mesh::ElementAngle(int e, int k) const {
    const gsl_Point& pk = ElemPoint(e, k);
    return (ElemPoint(e, k + 1) - pk).AngleWith(ElemPoint(e, k + 2) - pk);
}

bool btr_Mesh::ElementHeight(int e, int k, double& h) const {
    const gsl_Point& p1 = ElemPoint(e, k + 1);
    const gsl_Vector a = ElemPoint(e, k + 2) - p1;
    if (a.Length() < 1e-20) return false;
    const gsl_Vector b = ElemPoint(e, k) - p1;
    // The cross product's length is base times height, so dividing by the base leaves the height:
    // base (2,0,0) and b = (0,3,0) give 6 / 2 = 3.
    h = a.Cross(b).Length() / a.Length();
    return true;
}

double btr_Mesh::SideLength(int e, int k) const { return ElemPoint(e, k).GetDistance(ElemPoint(e, k + 1)); }

double btr_Mesh::AverageSideLength(int e) const {
    return (SideLength(e, 0) + SideLength(e, 1) + SideLength(e, 2)) / 3.0;
}

gsl_Point* btr_Mesh::ProjectPointOntoElement(const gsl_Point* p, int e, double& dist) const {
    // Tested first because UnitNormal would index the element array with e.
    if (e < 0) {
        dist = 0.0;
        return new gsl_Point(*p);
    }
    const gsl_Vector n = UnitNormal(e);
    const gsl_Point& p0 = ElemPoint(e, 0);
    // Signed distance from the plane, positive on the side the normal points to. The foot needs
    // the sign, while dist drops it: for the plane z = 0 with normal (0,0,1), the point (1,1,-2)
    // has s = -2, dist 2 and foot (1,1,0).
    const double s = (p->X() - p0.X()) * n.GetX() + (p->Y() - p0.Y()) * n.GetY() + (p->Z() - p0.Z()) * n.GetZ();
    dist = std::fabs(s);
    return new gsl_Point(p->X() - s * n.GetX(), p->Y() - s * n.GetY(), p->Z() - s * n.GetZ());
}

void btr_Mesh::Debug() const {
    auto& out = pnt_debugPrint;
    out << "\nStart of Mesh Data\n\n";
    if (!m_Complete) out << "The mesh is incomplete!\n";
    out << "No. of nodes = " << m_NumNodes << "\t\tNode array length = " << m_Nodes.length() << "\n";
    out << "No. of elements = " << m_NumElems << "\t\tElement array length = " << m_Elems.length() << "\n\n";
    for (int i = 0; i < m_Nodes.length(); ++i) {
        const btr_Node* node = m_Nodes.at(i);
        if (!node) continue;
        const gsl_Point& p = node->Coord();
        const btr_ParentType type = node->ParentType();
        out << "Node " << i << "\t\t" << p.X() << "\t\t" << p.Y() << "\t\t" << p.Z() << "\t\t"
            << btr_ParentTypeText(type);
        // IsNative() guards the static_cast below, as only a btr_NativeNode has a curve parameter.
        if (type == btr_EDGE && node->IsNative())
            out << "  param = " << static_cast<const btr_NativeNode*>(node)->CurveParam();
        out << "\n";
    }
    out << "\n";
    for (int e = 0; e < m_Elems.length(); ++e) {
        const btr_Element* element = m_Elems.at(e);
        if (!element) continue;
        out << "Element " << e << "\t" << element->ElemNode(0) << "\t" << element->ElemNode(1) << "\t"
            << element->ElemNode(2) << "\n";
    }
    out << "\nEnd of Mesh Data\n";
}
