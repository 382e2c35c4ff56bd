/*
 * Pairs a mesh record with one entity index per node and per element. FromAssociated collects the
 * entities from the discrete vertices, coedges, faces and cells of a mesh, numbers them in sorted
 * order and passes them to SetEntities, which checks them and places the nodes still without one.
 * The record is held by pointer and must outlive this object. Element quality is computed on
 * request and then kept.
 */
#include "mwr/impl/mwr_ExportMesh.h"

#include <algorithm>
#include <map>

#include "app/bme/bme_ElementClass.h"
#include "app/bme/bme_ElementData.h"
#include "app/bme/bme_Mesh.h"
#include "app/bme/bme_NodeData.h"
#include "app/shp/shp_Topology.h"
#include "msh/impl/msh_DiscreteCellArray.h"
#include "msh/impl/msh_DiscreteCoedgeArray.h"
#include "msh/impl/msh_DiscreteEntity.h"
#include "msh/impl/msh_DiscreteFaceArray.h"
#include "msh/impl/msh_DiscreteVertexArray.h"
#include "msh/impl/msh_Mesh.h"
#include "mwr/impl/mwr_ElementKinds.h"
#include "mwr/impl/mwr_Quality.h"

// Puts all nodes and elements at index 0, the single cell {3, 1}, so the index arrays are usable
// even when SetEntities is never called.
mwr_ExportMesh::mwr_ExportMesh(const bme_Mesh& record) : m_Record(&record) {
    m_Entities = {{3, 1}};
    m_NodeEntity.assign(NumNodes(), 0);
    m_ElementEntity.assign(NumElements(), 0);
}

unsigned mwr_ExportMesh::NumNodes() const { return m_Record->GetNumNodes(); }
unsigned mwr_ExportMesh::NumElements() const { return m_Record->GetNumElems(); }
// Coordinates lie as x, y, z triples. The node index is widened before the multiplication so that
// 3 * node does not wrap in 32 bits.
const float* mwr_ExportMesh::Coord(unsigned node) const { return m_Record->GetNodeData().GetCoordArray() + 3 * std::size_t(node); }

void mwr_ExportMesh::SetEntities(std::vector<mwr_Entity> entities, std::vector<int> nodeEntity,
                                 std::vector<int> elementEntity) {
    const int count = static_cast<int>(entities.size());
    const unsigned numNodes = NumNodes();
    // Both checks come before the members are assigned, so a throw leaves the earlier entities in
    // place.
    if (count == 0 || nodeEntity.size() != numNodes || elementEntity.size() != NumElements())
        throw mwr_Error("the entities of the mesh do not cover its nodes and elements");
    for (int e : elementEntity)
        if (e < 0 || e >= count) throw mwr_Error("an element of the mesh lies on no entity");
    // A node left without an entity (a mid-side node a conversion added) takes the
    // lowest-dimensional entity of the elements that use it: entities are sorted by dimension,
    // so the smallest index.
    std::vector<int> fromElements(numNodes, count);
    // In fromElements the value count, one past the last index, stands for a node no element uses.
    // The minimum lowers it: a node shared by elements on entities 4 and 2 ends at 2.
    const bme_ElementData& elements = m_Record->GetElementData();
    for (unsigned c = 0; c < elements.GetNumClasses(); ++c) {
        const bme_ElementClass* cls = elements.GetClass(c);
        const unsigned per = cls->NumNodesPerElem();
        const int* conn = cls->GetConnectivityArray();
        for (unsigned i = 0; i < cls->GetNumElems(); ++i) {
            const int at = elementEntity[cls->GetFirstElemIndex() + i];
            for (unsigned k = 0; k < per; ++k)
                if (int n = conn[std::size_t(i) * per + k]; n >= 0 && unsigned(n) < numNodes)
                    fromElements[n] = std::min(fromElements[n], at);
        }
    }
    for (unsigned n = 0; n < numNodes; ++n) {
        if (nodeEntity[n] >= 0 && nodeEntity[n] < count) continue;
        // A node that no element uses goes to the last entity, so each stored index is valid in
        // Entities().
        nodeEntity[n] = fromElements[n] < count ? fromElements[n] : count - 1;
    }
    m_Entities = std::move(entities);
    m_NodeEntity = std::move(nodeEntity);
    m_ElementEntity = std::move(elementEntity);
}

const std::vector<float>& mwr_ExportMesh::Quality() const {
    // The size decides whether values are present, so a vector of another length given to
    // SetQuality is replaced as well. The first call writes the mutable member although the method
    // is const, so it must not run at the same time as another call.
    if (m_Quality.size() != NumElements()) m_Quality = mwr_ElementQuality(*m_Record);
    return m_Quality;
}

int mwr_ExportMesh::TopDimension() const {
    int top = 0;
    const bme_ElementData& elements = m_Record->GetElementData();
    for (unsigned c = 0; c < elements.GetNumClasses(); ++c) {
        const bme_ElementClass* cls = elements.GetClass(c);
        // Classes without elements or shape do not count, so an empty solid class does not turn a
        // shell mesh into a solid one.
        if (cls->GetNumElems() > 0 && cls->GetShape()) top = std::max(top, cls->GetShape()->GetDimension());
    }
    return top;
}

mwr_ExportMesh mwr_ExportMesh::FromAssociated(const msh_Mesh& mesh) {
    mwr_ExportMesh out(mesh);
    const unsigned numNodes = out.NumNodes(), numElements = out.NumElements();
    // The position in the array is the entity dimension. The loop below goes through it upwards
    // and keeps the first owner found, which is what gives a node on an edge to the edge and not
    // to its faces.
    const msh_DiscreteEntityArray* arrays[4] = {mesh.Dvl(), mesh.Dcel(), mesh.Dfl(), mesh.Dcl()};
    // Each node and element on the first entity that lists it, lowest dimension first.
    const mwr_Entity none{-1, 0};
    std::vector<mwr_Entity> nodeOn(numNodes, none), elementOn(numElements, none);
    int highest[4] = {0, 0, 0, 0};
    for (int dim = 0; dim < 4; ++dim) {
        if (!arrays[dim]) continue;
        for (unsigned i = 0; i < arrays[dim]->NumDEntities(); ++i) {
            const msh_DiscreteEntity* e = arrays[dim]->DEntity(i);
            if (!e) continue;
            const mwr_Entity entity{dim, e->GCId()};
            // Counts entities that end up owning nothing too, so the extra number used further
            // down cannot coincide with one of the part's.
            highest[dim] = std::max(highest[dim], entity.tag);
            for (unsigned k = 0; k < e->NumNodes(); ++k)
                if (unsigned n = e->NodesIndices()[k]; n < numNodes && nodeOn[n].dim < 0) nodeOn[n] = entity;
            // Elements are taken from faces and cells only; vertices and coedges contribute nodes.
            if (dim >= 2)
                for (unsigned k = 0; k < e->NumElements(); ++k)
                    if (unsigned el = e->ElementsIndices()[k]; el < numElements && elementOn[el].dim < 0) elementOn[el] = entity;
        }
    }
    // Elements on no discrete face or cell go on an entity of their dimension after the part's.
    const bme_ElementData& elements = mesh.GetElementData();
    for (unsigned c = 0; c < elements.GetNumClasses(); ++c) {
        const bme_ElementClass* cls = elements.GetClass(c);
        // Whatever is not two-dimensional, a class without a shape included, is treated as
        // dimension 3.
        const int dim = cls->GetShape() && cls->GetShape()->GetDimension() == 2 ? 2 : 3;
        // With faces numbered up to 6, surface elements on no face all share the new entity {2,
        // 7}.
        for (unsigned i = 0; i < cls->GetNumElems(); ++i)
            if (mwr_Entity& on = elementOn[cls->GetFirstElemIndex() + i]; on.dim < 0) on = {dim, highest[dim] + 1};
    }
    // The map iterates by dimension, then number, which is the order SetEntities relies on. The
    // zeros are placeholders until the loop below numbers the entries, and only entities that own
    // a node or element enter.
    std::map<mwr_Entity, int> index;
    for (const mwr_Entity& e : nodeOn)
        if (e.dim >= 0) index.emplace(e, 0);
    for (const mwr_Entity& e : elementOn) index.emplace(e, 0);
    // SetEntities refuses an empty list, so a mesh with no elements and no listed nodes still gets
    // one cell.
    if (index.empty()) index.emplace(mwr_Entity{3, 1}, 0);
    std::vector<mwr_Entity> entities;
    for (auto& [entity, i] : index) {
        i = static_cast<int>(entities.size());
        entities.push_back(entity);
    }
    // Nodes listed by no entity stay at -1, which makes SetEntities place them by their elements.
    std::vector<int> nodeEntity(numNodes, -1), elementEntity(numElements);
    for (unsigned n = 0; n < numNodes; ++n)
        if (nodeOn[n].dim >= 0) nodeEntity[n] = index[nodeOn[n]];
    for (unsigned e = 0; e < numElements; ++e) elementEntity[e] = index[elementOn[e]];
    out.SetEntities(std::move(entities), std::move(nodeEntity), std::move(elementEntity));
    return out;
}
