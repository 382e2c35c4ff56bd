// What a mesh set answers the viewer, the meshers and the scripting layer: hits for highlighting,
// the nodes of its elements, labels and side names per instance, and whether its nodes are free.
#include <cstdio>
#include <map>
#include <memory>
#include <set>
#include <tuple>

#include "app/bme/bme_FEMList.h"
#include "app/bme/bme_Mesh.h"
#include "app/ftr/ftr_FeatureList.h"
#include "app/gdy/gdy_CompositeHit.h"
#include "app/gdy/gdy_SurfTypeEnum.h"
#include "app/shp/shp_Topology.h"
#include "rgn/ftr/impl/rgnF_MeshSet.h"
#include "rgn/ftr/impl/rgnF_Utils.h"

namespace {
// Instance id of the part itself, which is no feature in the list. As the key argument of the
// grouping queries it means one group per instance instead of one group for the whole set.
constexpr int kPart = 1000;

// A wanted kind of 1005 lets every member through, whatever its own kind; any other value must
// match exactly.
bool KindMatches(int wanted, int kind) { return wanted == rgnF_MESH_KIND_ANY || wanted == kind; }

// Null when the mesh has no class for that element index, so callers must test the result before
// using it.
const bme_ElementClass* ClassOf(const bme_Mesh& mesh, unsigned element) {
    unsigned classIndex = 0, indexInClass = 0;
    if (!mesh.GetElementData().GetClassAndElemIndex(element, classIndex, indexInClass)) return nullptr;
    return mesh.GetElementData().GetClass(classIndex);
}

bool IsGasketClass(const bme_ElementClass* cls) {
    // The length is tested before the two characters are read, so a type name shorter than two
    // characters counts as not a gasket.
    return cls && cls->GetElemType().Length() >= 2 && cls->GetElemType().CStr()[0] == 'G' &&
           cls->GetElemType().CStr()[1] == 'K';
}

// An edge of a shell element in three dimensions: the edges of such an element are named by
// their edge number ("E1" ...), not by a side of a face.
bool Is3DShellEdge(const bme_Mesh& mesh, unsigned element) {
    const bme_ElementClass* cls = ClassOf(mesh, element);
    const shp_Topology* shape = cls ? cls->GetShape() : nullptr;
    return shape && shape->GetDimension() == 2 && shape->SpaceDimension() == 3 && !shape->IsGasket();
}

// Without userLabels the result is the element's index in the mesh, not a label stored there.
int ElementLabel(const bme_Mesh& mesh, unsigned element, bool userLabels) {
    return userLabels ? rgnF_Utils::GetUserElementLabels(&mesh, static_cast<int>(element)) : static_cast<int>(element);
}
}  // namespace

int rgnF_MeshSet::AdjustGasketSide(const bme_Mesh& mesh, unsigned element, int side) {
    // Sides 100 and 101 occur on other elements too, so the class has to be settled before the
    // side is changed.
    if (!IsGasketClass(ClassOf(mesh, element))) return side;
    if (side == 100) return gdy_SURF_SIDE2;
    if (side == 101) return gdy_SURF_SIDE1;
    return side;
}

void rgnF_MeshSet::SetCompositeHits(gdy_CompositeHitSet* hits, int kind, bool elements) const {
    if (!hits || GetNumEntities() == 0) return;
    const ftr_FeatureList* list = GetFeatureList();
    // One bit-vector hit per target (entity kind, side, instance), added to the set at the end.
    std::map<std::tuple<int, int, unsigned>, std::unique_ptr<gdy_BitVecCompHit>> byTarget;
    // The map sorts by target, so this list keeps the order in which the targets first appeared
    // among the members; the hits are added in that order.
    std::vector<std::tuple<int, int, unsigned>> order;
    for (int i = 0; i < GetNumEntities(); ++i) {
        const int instance = Instance(i);
        // The part has no feature to look up. Any other instance must resolve to a feature that is
        // neither suppressed nor failed, or its members are not shown. Negative ids are stopped
        // before the cast, which would turn -1 into a huge unsigned id.
        if (instance != kPart) {
            const ftr_Feature* feature = list && instance >= 0 ? list->Get(static_cast<unsigned>(instance)) : nullptr;
            if (!feature || feature->IsSuppressed() || feature->IsFailed()) continue;
        }
        if (!KindMatches(kind, Kind(i)) || !IsValidEntry(i)) continue;
        int entity = 0;
        switch (Kind(i)) {
            case bme_NODE: entity = gdy_COMPHIT_NODES; break;
            case bme_ELEMENT_EDGE: entity = gdy_COMPHIT_ELEMENT_EDGES; break;
            case bme_ELEMENT_FACE: entity = gdy_COMPHIT_ELEMENT_FACES; break;
            case bme_ELEMENT: entity = gdy_COMPHIT_ELEMENTS; break;
            // The member's index is passed on as it stands; only the hit code says that it belongs
            // to this kind.
            case rgnF_MESH_KIND_OTHER: entity = gdy_COMPHIT_ALL_ELEMENTS; break;
            default: continue;
        }
        int index = Index(i);
        // Both the entity and the index must change together: a face index of 43 (element 5, local
        // face 3) would otherwise be read as element 43.
        if (elements && (Kind(i) == bme_ELEMENT_EDGE || Kind(i) == bme_ELEMENT_FACE)) {
            entity = gdy_COMPHIT_ELEMENTS;
            index = EntryElementIndex(i);
        }
        // The side stays in the key even when faces are given as elements, so two faces of element
        // 5 with sides 100 and 102 put that element into two hits, one per side.
        const auto target = std::make_tuple(entity, Side(i), static_cast<unsigned>(instance));
        auto& hit = byTarget[target];
        if (!hit) {
            gdy_CompositeHitCTX context;
            context.hitRecKind = gdy_HITREC_MESH;
            context.compHitCode = entity;
            context.side = Side(i);
            context.instanceId = static_cast<unsigned>(instance);
            hit = std::make_unique<gdy_BitVecCompHit>(context);
            order.push_back(target);
        }
        hit->AddHit(index);
    }
    // release() gives up ownership to the hit set; the map is left with null pointers and frees
    // nothing.
    for (const auto& target : order) hits->AddCompositeHit(byTarget[target].release());
}

void rgnF_MeshSet::GetNodeIdsFromElset(std::map<int, std::vector<int>>& out, int key) const {
    // Returns before out is cleared, which is what leaves the caller's map untouched for a set
    // without elements.
    if (!(m_SetTypeBits & rgnF_ELEMENTS)) return;
    // Collects one instance's members by kind, since each kind reaches its nodes through a
    // different conversion. All three lists are bound to the same mesh.
    struct Lists {
        explicit Lists(const bme_Mesh* mesh) : elements(mesh), faces(mesh), edges(mesh) {}
        bme_FEMElemList elements;
        bme_FEMFaceList faces;
        bme_FEMEdgeList edges;
    };
    std::map<int, std::unique_ptr<Lists>> lists;
    const cow_List<int> ids = InstanceIds();
    // Instances without a mesh get no entry, and the loop below skips their members because the
    // look-up fails.
    for (int k = 0; k < ids.Size(); ++k)
        if (const bme_Mesh* mesh = MeshOf(ids[k])) lists[ids[k]] = std::make_unique<Lists>(mesh);
    for (int i = 0; i < GetNumEntities(); ++i) {
        auto it = lists.find(Instance(i));
        if (it == lists.end() || !IsValidEntry(i)) continue;
        const unsigned index = static_cast<unsigned>(Index(i));
        switch (Kind(i)) {
            case bme_ELEMENT: it->second->elements.Set(index); break;
            case bme_ELEMENT_FACE: it->second->faces.Set(index); break;
            case bme_ELEMENT_EDGE: it->second->edges.Set(index); break;
            default: break;
        }
    }
    out.clear();
    for (const auto& [instance, set] : lists) {
        const bme_Mesh* mesh = set->elements.GetMesh();
        bme_FEMNodeList nodes(mesh), more(mesh);
        nodes.SetFromElemList(set->elements);
        more.SetFromFaceList(set->faces);
        nodes |= more;
        more.SetFromEdgeList(set->edges);
        nodes |= more;
        // Under a fixed key the node indices of all instances are appended to one list. They index
        // different meshes, so index 12 can occur once per instance and no longer tells which one
        // it came from. The entry is created even when no node follows.
        std::vector<int>& group = out[key == kPart ? instance : key];
        for (int n = nodes.First(); n >= 0; n = nodes.Next(n)) group.push_back(n);
    }
}

void rgnF_MeshSet::GetLabelsAndFaceIds(std::vector<int>& labels, std::vector<int>& faceNumbers, int instance,
                                       bool userLabels, int kind) const {
    const bme_Mesh* mesh = MeshOf(instance);
    if (!mesh) return;
    for (int i = 0; i < GetNumEntities(); ++i) {
        if (Instance(i) != instance || !KindMatches(kind, Kind(i)) || !IsValidEntry(i)) continue;
        const int side = Side(i);
        // Sides 100 to 105 give face numbers 0 to 5, so 103 gives 3; 106 and 107 both give 0, and
        // sides outside the range add nothing. This happens apart from the labels below, so the
        // two lists need not have the same length.
        if (side >= 100 && side <= 107) faceNumbers.push_back(side <= 105 ? side - 100 : 0);
        if (Kind(i) == bme_ELEMENT_FACE)
            labels.push_back(ElementLabel(*mesh, static_cast<unsigned>(Index(i)) / 8u, userLabels));
        else if (Kind(i) == bme_ELEMENT)
            labels.push_back(ElementLabel(*mesh, static_cast<unsigned>(Index(i)), userLabels));
    }
}

void rgnF_MeshSet::GetLabelAndSideMaps(std::map<int, std::vector<int>>& labels,
                                       std::map<int, std::vector<std::string>>& sides, int key, bool userLabels,
                                       int kind) const {
    for (int i = 0; i < GetNumEntities(); ++i) {
        const bme_Mesh* mesh = MeshOf(Instance(i));
        if (!mesh || !KindMatches(kind, Kind(i)) || !IsValidEntry(i)) continue;
        const int group = key == kPart ? Instance(i) : key;
        // Both entries are made here for the same group, and each case below appends one value to
        // each, so position n in the labels belongs to position n in the sides.
        std::vector<int>& groupLabels = labels[group];
        std::vector<std::string>& groupSides = sides[group];
        auto sideName = [](int side) { return std::string(gdy_SurfTypeEnum(static_cast<gdy_SurfType>(side)).AsString().CStr()); };
        const unsigned index = static_cast<unsigned>(Index(i));
        switch (Kind(i)) {
            case bme_NODE: {
                int label = static_cast<int>(index);
                const bme_NodeData& nodes = mesh->GetNodeData();
                // A mesh without user node labels falls back to the node index, even when user
                // labels were asked for.
                if (userLabels && nodes.HasUserNodeLabels()) label = nodes.GetUserNodeLabels()[index];
                groupLabels.push_back(label);
                groupSides.push_back(sideName(Side(i)));
                break;
            }
            case bme_ELEMENT_EDGE: {
                const bme_EncodedEdge edge(index);
                groupLabels.push_back(ElementLabel(*mesh, edge.ElementIndex(), userLabels));
                if (Is3DShellEdge(*mesh, edge.ElementIndex())) {
                    char name[8];
                    // Edge indices count from zero and names from one, so edge index 2 becomes
                    // "E3".
                    std::snprintf(name, sizeof name, "E%u", edge.EdgeIndex() + 1);
                    groupSides.emplace_back(name);
                }
                else
                    groupSides.push_back(sideName(AdjustGasketSide(*mesh, edge.ElementIndex(), Side(i))));
                break;
            }
            case bme_ELEMENT_FACE:
                groupLabels.push_back(ElementLabel(*mesh, index / 8u, userLabels));
                groupSides.push_back(sideName(AdjustGasketSide(*mesh, index / 8u, Side(i))));
                break;
            case bme_ELEMENT:
                groupLabels.push_back(ElementLabel(*mesh, index, userLabels));
                groupSides.push_back(sideName(Side(i)));
                break;
            default: break;
        }
    }
}

bool rgnF_MeshSet::IsNonConformNodes() const {
    // The base class must agree first; after that an empty set passes, as the loop finds nothing
    // against it.
    if (!rgnF_Set::IsNonConformNodes()) return false;
    for (int i = 0; i < GetNumEntities(); ++i) {
        if (!IsValidEntry(i)) continue;
        if (Kind(i) != bme_NODE) return false;
        const bme_Mesh* mesh = MeshOf(Instance(i));
        if (!mesh) continue;
        // A list holding just this node is turned into the elements attached to it; a single such
        // element settles the answer for the whole set.
        bme_FEMNodeList node(mesh);
        node.Set(static_cast<unsigned>(Index(i)));
        bme_FEMElemList attached(mesh);
        attached.SetFromNodeList(node);
        if (!attached.IsEmpty()) return false;
    }
    return true;
}
