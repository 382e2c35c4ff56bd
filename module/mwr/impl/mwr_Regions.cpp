/*
 * Turns regions of a part into the named sets and surfaces of an export mesh. Geometry regions are
 * resolved from faces and cells to the elements on them, while mesh regions already list their
 * members and are checked against the mesh, then matched back to whole entities where possible.
 * Entity indices are positions in mesh.Entities(), and the per-entity vectors here share that
 * numbering. Results are appended to mesh.Sets() and mesh.Surfaces(), and regions that cannot be
 * carried leave a line in notes.
 */
#include "mwr/impl/mwr_Regions.h"

#include <algorithm>
#include <map>

#include "app/bme/bme_ElementClass.h"
#include "app/bme/bme_ElementData.h"
#include "app/bme/bme_Mesh.h"
#include "app/ftr/ftr_FeatureList.h"
#include "app/omu/omu_Varray.h"
#include "app/shp/shp_Topology.h"
#include "gml/impl/gml_GeometricComponent.h"
#include "gml/impl/gml_Types.h"
#include "mwr/impl/mwr_ElementFaces.h"
#include "rgn/ftr/impl/rgnF_GeomSet.h"
#include "rgn/ftr/impl/rgnF_MeshSet.h"

namespace {

// The values that mark a member as a node, an element face or an element in the data of a mesh
// set.
constexpr int kNode = 1000, kElementFace = 1002, kElement = 1003;

// std::unique drops only neighbouring duplicates, hence the sort; callers also get the values in
// ascending order.
void Unique(std::vector<int>& v) {
    std::sort(v.begin(), v.end());
    v.erase(std::unique(v.begin(), v.end()), v.end());
}

// The entities' elements and the nodes of those elements.
void Members(const mwr_ExportMesh& mesh, const std::vector<int>& entityIndices, std::vector<int>& nodes,
             std::vector<int>& elements) {
    // One flag per entity lets a single pass over the elements serve any number of entities. It
    // also yields the elements in ascending order without repeats, so only the nodes, which
    // neighbouring elements share, need Unique.
    std::vector<char> wanted(mesh.Entities().size(), 0);
    for (int i : entityIndices) wanted[static_cast<std::size_t>(i)] = 1;
    const bme_ElementData& data = mesh.Record().GetElementData();
    for (unsigned e = 0; e < mesh.NumElements(); ++e) {
        if (!wanted[static_cast<std::size_t>(mesh.ElementEntity(e))]) continue;
        elements.push_back(static_cast<int>(e));
        const int* row = data.GetElemConnectivity(e);
        const unsigned per = data.GetElemClass(e)->NumNodesPerElem();
        nodes.insert(nodes.end(), row, row + per);
    }
    Unique(nodes);
}

// The binary search relies on mesh.Entities() being sorted by the entities' own ordering. Entities
// that the mesh does not have are dropped, so the result can be shorter than the input.
std::vector<int> IndicesOf(const mwr_ExportMesh& mesh, const std::vector<mwr_Entity>& entities) {
    std::vector<int> out;
    for (const mwr_Entity& e : entities) {
        auto it = std::lower_bound(mesh.Entities().begin(), mesh.Entities().end(), e);
        if (it != mesh.Entities().end() && *it == e) out.push_back(static_cast<int>(it - mesh.Entities().begin()));
    }
    return out;
}

// The part entities the elements make up whole (every element of each, and no other element);
// none when they do not.
std::vector<mwr_Entity> WholeEntities(const mwr_ExportMesh& mesh, std::vector<int> elements) {
    // A repeated element would be counted twice in held and spoil the comparison with count.
    Unique(elements);
    if (elements.empty()) return {};
    std::vector<int> count(mesh.Entities().size(), 0), held(mesh.Entities().size(), 0);
    for (unsigned e = 0; e < mesh.NumElements(); ++e) ++count[static_cast<std::size_t>(mesh.ElementEntity(e))];
    for (int e : elements) ++held[static_cast<std::size_t>(mesh.ElementEntity(unsigned(e)))];
    std::vector<mwr_Entity> out;
    for (std::size_t i = 0; i < held.size(); ++i) {
        if (held[i] == 0) continue;
        // One partly covered entity rejects the whole list: with all 4 elements of one face and 3
        // of the 4 of another, the result is empty, not the first face alone.
        if (held[i] != count[i]) return {};
        out.push_back(mesh.Entities()[i]);
    }
    return out;
}

// A surface's faces of surface elements in a solid mesh become the solid faces under them, as
// a solver deck names a solid's surface; faces of solids stay, and so do the surface elements
// when no solid stands under any of them.
std::vector<std::pair<int, int>> OnSolids(const mwr_ExportMesh& mesh, const std::vector<std::pair<int, int>>& faces) {
    // Splits the faces by the dimension of their element: those on two-dimensional elements wait
    // in shells, the others go straight to out.
    const bme_ElementData& data = mesh.Record().GetElementData();
    std::vector<std::pair<int, int>> out, shells;
    std::vector<int> surfaceElements;
    for (const auto& [e, f] : faces) {
        const shp_Topology* shape = data.GetElemClass(unsigned(e))->GetShape();
        if (shape && shape->GetDimension() == 2) {
            shells.emplace_back(e, f);
            surfaceElements.push_back(e);
        } else {
            out.emplace_back(e, f);
        }
    }
    if (surfaceElements.empty()) return out;
    const std::vector<std::pair<int, int>> under = mwr_SolidFacesUnder(mesh, surfaceElements);
    // It is one or the other for the whole surface: as soon as any solid face is found, the solid
    // faces replace all the shells.
    out.insert(out.end(), (under.empty() ? shells : under).begin(), (under.empty() ? shells : under).end());
    return out;
}

}  // namespace

bool mwr_AddEntityRegion(mwr_ExportMesh& mesh, const std::string& name, const std::vector<mwr_Entity>& entities,
                         bool surface) {
    // Indices serve the lookups in this mesh, while the region keeps the entities themselves for
    // formats that group by entity.
    const std::vector<int> indices = IndicesOf(mesh, entities);
    mwr_Set set{name, {}, {}, entities};
    Members(mesh, indices, set.nodes, set.elements);
    // Tested before anything is appended, so a false return leaves the mesh as it was.
    if (set.elements.empty()) return false;
    if (surface) {
        // Only one of the two lists grows. For a surface, the set built above serves to check that
        // there are elements and to supply the shells when no solid faces are found; it is not
        // added itself.
        const auto byEntity = mwr_SolidFacesByEntity(mesh);
        mwr_Surface s{name, {}, entities};
        for (int i : indices) s.faces.insert(s.faces.end(), byEntity[i].begin(), byEntity[i].end());
        // A shell mesh has no solids under its faces: its surface is the shells themselves.
        if (s.faces.empty())
            for (int e : set.elements) s.faces.emplace_back(e, 0);
        mesh.Surfaces().push_back(std::move(s));
    } else {
        mesh.Sets().push_back(std::move(set));
    }
    return true;
}

// Gathers the nodes and elements of all entities in one pass over the mesh, then appends the
// regions in entity order.
void mwr_AddPartRegions(mwr_ExportMesh& mesh) {
    const auto byEntity = mwr_SolidFacesByEntity(mesh);
    std::vector<std::vector<int>> nodes(mesh.Entities().size()), elements(mesh.Entities().size());
    const bme_ElementData& data = mesh.Record().GetElementData();
    for (unsigned e = 0; e < mesh.NumElements(); ++e) {
        const auto at = static_cast<std::size_t>(mesh.ElementEntity(e));
        // Elements on vertices and edges are passed over, so below an entity with elements is
        // either a face or a cell.
        if (mesh.Entities()[at].dim < 2) continue;
        elements[at].push_back(static_cast<int>(e));
        const int* row = data.GetElemConnectivity(e);
        nodes[at].insert(nodes[at].end(), row, row + data.GetElemClass(e)->NumNodesPerElem());
    }
    for (std::size_t i = 0; i < mesh.Entities().size(); ++i) {
        if (elements[i].empty()) continue;
        const mwr_Entity entity = mesh.Entities()[i];
        const std::string name = (entity.dim == 2 ? "FACE" : "CELL") + std::to_string(entity.tag);
        Unique(nodes[i]);
        mesh.Sets().push_back({name, std::move(nodes[i]), std::move(elements[i]), {entity}});
        // A face with tag 7 gives the set FACE7, and the surface FACE7_S only if solid faces lie
        // on it; in a mesh of shells alone there is just the set.
        if (entity.dim == 2 && !byEntity[i].empty()) mesh.Surfaces().push_back({name + "_S", byEntity[i], {entity}});
    }
}

// Handles each feature by its dynamic type: geometry sets go through mwr_AddEntityRegion, mesh
// sets are read member by member, and other features are skipped.
void mwr_AddRegions(mwr_ExportMesh& mesh, const ftr_FeatureList& list, int instance, std::vector<std::string>& notes) {
    for (unsigned id : list.GetIds()) {
        const ftr_Feature* feature = list.Get(id);
        if (const auto* set = dynamic_cast<const rgnF_GeomSet*>(feature)) {
            omu_ObjVarray<gml_GeometricComponent> components;
            omu_Varray<int> instances;
            set->RetrieveSetComponents(components, instances, false);
            std::vector<mwr_Entity> entities;
            for (int k = 0; k < components.length(); ++k) {
                const gml_GeometricComponent* c = components[k];
                // Components of other instances are skipped without a note. One that has no entry
                // in instances is taken as belonging to this instance.
                if (!c || (instances.length() > k && instances[k] != instance)) continue;
                // Components other than faces and cells get -1 and are dropped. If nothing usable
                // remains, the call below returns false and the region is noted as left out.
                const int dim = c->CompType() == FACE_TYPE ? 2 : c->CompType() == CELL_TYPE ? 3 : -1;
                if (dim > 0) entities.push_back({dim, c->GetGdyGCId()});
            }
            if (!mwr_AddEntityRegion(mesh, set->GetName(), entities, set->IsSurfaceRegion()))
                notes.push_back(std::string(set->IsSurfaceRegion() ? "surface " : "set ") + set->GetName() +
                                " names no face or cell of the mesh: left out");
            continue;
        }
        const auto* meshSet = dynamic_cast<const rgnF_MeshSet*>(feature);
        if (!meshSet) continue;
        std::vector<int> data;
        meshSet->GetSetData(data);
        mwr_Set set{meshSet->GetName(), {}, {}, {}};
        mwr_Surface surface{meshSet->GetName(), {}, {}};
        int foreign = 0;
        // Members come as groups of four integers, of which the first three are read: kind, owning
        // instance and index. The loop bound passes over an incomplete group at the end.
        for (std::size_t i = 0; i + 3 < data.size(); i += 4) {
            const int kind = data[i], owner = data[i + 1], index = data[i + 2];
            const bool node = kind == kNode && index >= 0 && unsigned(index) < mesh.NumNodes();
            const bool element = kind == kElement && index >= 0 && unsigned(index) < mesh.NumElements();
            // An element face is packed as element * 8 + face, so index 85 is face 5 of element
            // 10. The sign is tested before the conversion to unsigned, which would turn a
            // negative index into a huge one.
            const bool face = kind == kElementFace && index >= 0 && unsigned(index / 8) < mesh.NumElements();
            if (owner != instance || !(node || element || face)) {
                ++foreign;
                continue;
            }
            if (node) set.nodes.push_back(index);
            if (element) set.elements.push_back(index);
            if (face) surface.faces.emplace_back(index / 8, index % 8);
        }
        // A single foreign member leaves out the whole region, so no region is exported with only
        // part of its members.
        if (foreign) {
            notes.push_back("mesh region " + meshSet->GetName() + " names " + std::to_string(foreign) +
                            " members of no mesh of the part: left out");
            continue;
        }
        // Members that make up whole part entities are those entities too: the formats that
        // group entities can then carry them.
        std::vector<int> shells;
        // Keeps the elements as the region named them, since OnSolids may later swap the faces for
        // those of solids.
        for (const auto& [e, f] : surface.faces) shells.push_back(e);
        if (meshSet->IsSurfaceRegion()) {
            // A surface given by elements instead of faces takes face 0 of each, the same form
            // mwr_AddEntityRegion uses for shells.
            if (surface.faces.empty())
                for (int e : set.elements) surface.faces.emplace_back(e, 0), shells.push_back(e);
            const bme_ElementData& elements = mesh.Record().GetElementData();
            // Only two-dimensional elements can stand for a part face here. Faces of solids name
            // solid elements, and matching those would yield the cell, not the surface. With an
            // empty list all_of is true, but WholeEntities then returns nothing.
            const bool allShells = std::all_of(shells.begin(), shells.end(), [&](int e) {
                const shp_Topology* shape = elements.GetElemClass(unsigned(e))->GetShape();
                return shape && shape->GetDimension() == 2;
            });
            if (allShells) surface.entities = WholeEntities(mesh, shells);
            // Without solids in the mesh there is nothing to move the faces onto, so they stay on
            // the shells.
            if (mesh.TopDimension() == 3) surface.faces = OnSolids(mesh, surface.faces);
            mesh.Surfaces().push_back(std::move(surface));
        } else {
            // A node of the set may lie off its elements: only a set of elements alone.
            if (set.nodes.empty()) set.entities = WholeEntities(mesh, set.elements);
            // Unlike a geometry set, a mesh set is added even when it has no elements, so a set of
            // nodes alone is kept.
            mesh.Sets().push_back(std::move(set));
        }
    }
}
