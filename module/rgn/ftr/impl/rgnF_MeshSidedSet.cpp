/*
 * Re-expresses a surface's element faces and edges in the node order of a rebuilt mesh.
 * UpdateSurfaceOrientation pairs a member's element with its predecessor in the regeneration data
 * by label, then tries the stacking tool's reorientations until the old node labels fall into the
 * new order. The matching try also gives the new local number, which goes back into both the
 * member's encoded index and its side code. The two static converters translate between side codes
 * and local numbers. Storage is left to the mesh set base, under this class's own type id and uid.
 */
#include "rgn/ftr/impl/rgnF_MeshSidedSet.h"

#include "app/bme/bme_Mesh.h"
#include "app/cls/cls_ClassRegistrar.h"
#include "app/cls/cls_ReadVisitor.h"
#include "app/cls/cls_TypeAdapter.h"
#include "app/cls/cls_WriteVisitor.h"
#include "app/shp/shp_Topology.h"
#include "gme/impl/gme_ElemTopology.h"
#include "gme/impl/gme_Mesh.h"
#include "gme/impl/gme_MeshStackingTool.h"
#include "gme/impl/gme_RegenerationData.h"

namespace {
// The largest element the stacking tool reorients (the quadratic hexahedron).
constexpr unsigned kMaxReorientedNodes = 20;

bool TwoSided(int side) { return side == 106 || side == 107; }

// How many reorientations of the shape are tried; 0 passes the member over.
unsigned Reorientations(shp_PrimitiveEnum shape, bool reversal) {
    // The result bounds the try number t handed to the stacking tool. With 0 the loop there never
    // runs, so a triangle without reversal keeps its number even when its node order differs.
    switch (shape) {
        case shp_HEX8:
        case shp_HEX20: return 6;
        case shp_WEDGE6:
        case shp_WEDGE15: return 2;
        case shp_QUAD4:
        case shp_QUAD8: return reversal ? 2 : 4;
        case shp_TRI3:
        case shp_TRI6: return reversal ? 2 : 0;
        default: return 0;
    }
}
}  // namespace

rgnF_MeshSidedSet::rgnF_MeshSidedSet(ftr_FeatureList* list, const std::string& name,
                                     const std::vector<int>& members, int space, int dim)
    : rgnF_MeshSet(list, name, members, space, dim) {
    // Added with an OR, so the type bits set by the base constructor survive.
    m_SetTypeBits |= rgnF_SURFACE;
}

rgnF_MeshSidedSet::rgnF_MeshSidedSet(ftr_FeatureList* list, const std::string& name,
                                     const gdy_CompositeHitSet& hits, int space, int dim)
    : rgnF_MeshSet(list, name, hits, space, dim) {
    m_SetTypeBits |= rgnF_SURFACE;
}

rgnF_MeshSidedSet::rgnF_MeshSidedSet(const rgnF_MeshSidedSet& other) : rgnF_MeshSet(other), m_OwnUid(other.m_OwnUid) {}

rgnF_MeshSidedSet::rgnF_MeshSidedSet(const cls_ReadVisitor& visitor)
    : rgnF_MeshSet(cls_ReadVisitor(visitor)), m_OwnUid(visitor.GetUid()) {}

rgnF_MeshSidedSet::~rgnF_MeshSidedSet() = default;

// Side 103 gives 3. Side 106 gives 1 if two-sided, but 0 otherwise, as does any code outside 101
// to 105.
int rgnF_MeshSidedSet::LocalNumberFromSide(int side, bool twoSided) {
    if (twoSided && TwoSided(side)) return side == 106 ? 1 : 0;
    return side >= 101 && side <= 105 ? side - 100 : 0;
}

// Local 3 gives side 103. Local 1 gives 106 if two-sided and 101 if not; a number with no code of
// its own, such as 6, gives 100.
int rgnF_MeshSidedSet::SideFromLocalNumber(int local, bool twoSided) {
    if (twoSided && (local == 0 || local == 1)) return local == 1 ? 106 : 107;
    return local >= 1 && local <= 5 ? 100 + local : 100;
}

void rgnF_MeshSidedSet::UpdateSurfaceOrientation(unsigned instance, const gme_Mesh* mesh,
                                                 const gme_RegenerationData* data, bool reversal) {
    if (!mesh || !data || GetNumEntities() == 0) return;
    const bme_ElementData& elements = mesh->GetElementData();
    const bme_NodeData& nodes = mesh->GetNodeData();
    bool rewritten = false;
    for (int i = 0; i < GetNumEntities(); ++i) {
        if (Instance(i) != static_cast<int>(instance)) continue;
        const bool twoSided = TwoSided(Side(i));
        const bool face = Kind(i) == bme_ELEMENT_FACE;
        const unsigned index = static_cast<unsigned>(Index(i));
        unsigned element = 0, faceIndex = 0, local = 0;
        // A face index packs the element and its local face as element * 8 + face: 43 is face 3 of
        // element 5. Edges use their own encoding, which also holds a face index that must be
        // carried through unchanged.
        if (face) {
            element = index / 8u;
            local = index % 8u;
        } else {
            const bme_EncodedEdge edge(index);
            element = edge.ElementIndex();
            faceIndex = edge.FaceIndex();
            local = edge.EdgeIndex();
        }
        // For a two-sided member the side code, not the index, tells which side was picked, so it
        // replaces the decoded number.
        if (twoSided) local = static_cast<unsigned>(LocalNumberFromSide(Side(i), true));

        unsigned classIndex = 0, indexInClass = 0;
        if (!elements.GetClassAndElemIndex(element, classIndex, indexInClass)) continue;
        const bme_ElementClass* cls = elements.GetClass(classIndex);
        const shp_Topology* shape = cls ? cls->GetShape() : nullptr;
        if (!shape) continue;
        const unsigned n = cls->NumNodesPerElem();
        if (n > kMaxReorientedNodes) continue;
        // A class without labels numbers its elements from 1 across the mesh: first index 100 and
        // position 4 give label 105.
        const int label = cls->HasLabels() ? cls->GetLabels()[indexInClass]
                                           : static_cast<int>(cls->GetFirstElemIndex() + indexInClass + 1);
        const int old = data->ElemIndexFromLabel(label);
        // The fixed arrays below are filled with n entries from both connectivities, so the node
        // counts must agree first.
        if (data->NumNodesInElem(old) != n) continue;

        int oldLabels[kMaxReorientedNodes], newLabels[kMaxReorientedNodes], turned[kMaxReorientedNodes];
        const int* oldConn = data->ElemConnectivity(old);
        const int* newConn = cls->GetElemConnectivity(indexInClass);
        // The connectivities index two different node tables, so they can be compared only after
        // translation to node labels.
        for (unsigned k = 0; k < n; ++k) {
            oldLabels[k] = data->NodeLabel(oldConn[k]);
            newLabels[k] = nodes.NodeLabelFromIndex(static_cast<unsigned>(newConn[k]));
        }
        if (gme_ConnectivitiesMatch(oldLabels, newLabels, static_cast<int>(n))) continue;

        const shp_PrimitiveEnum primitive = shape->Primitive();
        const bool gasket = cls->GetElemType().Length() >= 2 && cls->GetElemType().CStr()[0] == 'G' &&
                            cls->GetElemType().CStr()[1] == 'K';
        const unsigned tries = Reorientations(primitive, reversal);
        for (unsigned t = 0; t < tries; ++t) {
            // Starting again from the old order keeps one try's result out of the next.
            std::copy(oldLabels, oldLabels + n, turned);
            gme_MeshStackingTool::GetReorientedElemConnectivity(t, gasket, oldLabels, n, primitive, turned, reversal);
            if (!gme_ConnectivitiesMatch(turned, newLabels, static_cast<int>(n))) continue;
            // The face or edge number must be turned with the same t, reversal flag and shape that
            // made the nodes match.
            const unsigned w = gme_MeshStackingTool::GetReorientedFaceId(t, local, primitive, reversal, face);
            if (face)
                Index(i) = static_cast<int>(element * 8u + (twoSided ? 0u : w));
            else
                Index(i) = static_cast<int>(bme_EncodedEdge(element, faceIndex, w).Code());
            // Index and side change together. If face 3 of element 5 becomes face 1, index 43
            // turns into 41 and side 103 into 101; a two-sided face instead keeps local 0 in its
            // index and holds the result as 106 or 107.
            Side(i) = SideFromLocalNumber(static_cast<int>(w), twoSided);
            rewritten = true;
            break;
        }
    }
    // Stamps move only if a member was renumbered, so an unchanged surface does not look modified.
    if (rewritten) UpdateTimeStamps();
}

void rgnF_MeshSidedSet::DBWrite(const cls_WriteVisitor& visitor) const {
    if (!visitor.StartWrite(TypeId(), m_OwnUid)) return;
    cls_WriteVisitor base(visitor, rgnF_MeshSet::TypeId());
    rgnF_MeshSet::DBWrite(base);
}

void rgnF_MeshSidedSet::BuildClassMetadata(cls_ClassRegistrar& registrar) {
    registrar.AddClassMD(
        new cls_TypeAdapter<rgnF_MeshSidedSet>("rgnF_MeshSidedSet", ClassVersion(), rgnF_MeshSet::TypeId()));
}
