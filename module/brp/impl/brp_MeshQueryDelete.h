#pragma once
// Hooks about the meshes on picked geometry: questions and deletions the GUI procedures ask
// before they change geometry that may be meshed. Each answers a safe default here; the
// application's mesh libraries derive and override them. The two plain members answer from the
// feature list itself: an instance has a native mesh when it holds a part mesh (type 2).
#include "app/cow/cow_List.h"
#include "app/mem/mem_AllocationOperators.h"
#include "brp/impl/brp_NodeGcRelation.h"
#include "gml/impl/gml_InstanceGC.h"
#include "gml/impl/gml_Types.h"

class bme_Mesh;
class brp_HitRecord;
class ftr_PrimaryObject;
class gdy_DisplayRep;
class gml_CellGI;
class gml_GeometricModel;

class brp_MeshQueryDelete : public mem_AllocationOperators {
public:
    virtual ~brp_MeshQueryDelete() = default;

    bool PartInstHasNativeMesh(const ftr_PrimaryObject* primary, unsigned instanceKey) const;
    // Drops the instance's mesh from the feature list, only when it is a native one.
    void DeleteInstanceNativeMesh(ftr_PrimaryObject* primary, unsigned instanceKey) const;

    // The native mesh of the instance of every listed component, in list order.
    virtual void DeleteMeshesAroundEdges(ftr_PrimaryObject* primary, const cow_List<gml_InstanceGC>& comps, bool flag);
    // True when the instance of any hit has a native mesh.
    virtual bool CoedgesBoundMeshedRegions(const ftr_PrimaryObject* primary, const gdy_DisplayRep* rep,
                                           const brp_HitRecord* const* hits, int count, bool flag);
    virtual bool CoedgesBoundMeshedRegions(const ftr_PrimaryObject* primary, const gdy_DisplayRep* rep,
                                           const brp_HitRecord* hit, bool flag);
    // As the many-hit form with the one hit; the answer also goes to `partial`.
    virtual bool CoedgesArePartiallyMeshed(const ftr_PrimaryObject* primary, const gdy_DisplayRep* rep,
                                           const brp_HitRecord* hit, bool& partial);
    virtual void DeleteMeshAssociativity(ftr_PrimaryObject* primary, const cow_List<gml_InstanceGC>& comps) {}
    virtual void SetGCellToVTChild(ftr_PrimaryObject* primary, const cow_List<gml_InstanceGC>& comps) {}
    virtual void UpdateGCellBackPointers(ftr_PrimaryObject* primary, unsigned key) {}
    virtual void DeleteMeshesAroundEdges(ftr_PrimaryObject* primary, const gdy_DisplayRep* rep,
                                         const brp_HitRecord* const* hits, int count, bool flag) {}
    virtual void DeleteMeshesAroundEdges(ftr_PrimaryObject* primary, const gdy_DisplayRep* rep,
                                         const brp_HitRecord* hit, bool flag) {}
    virtual void DeleteInstanceNativeMesh(ftr_PrimaryObject* primary, const gdy_DisplayRep* rep,
                                          const brp_HitRecord* const* hits, int count) {}
    virtual void DeleteInstanceNativeMesh(ftr_PrimaryObject* primary, const gdy_DisplayRep* rep,
                                          const brp_HitRecord* hit) {}
    virtual gml_CompType GetNodeHostType(const ftr_PrimaryObject* primary, int key, int node) { return CELL_TYPE; }
    virtual bool GetNodeHostGcId(const ftr_PrimaryObject* primary, int key, int node, gml_CompType type, int& gcId) {
        return true;
    }
    virtual bool IsPreviewElement(int element, const ftr_PrimaryObject* primary, int key) { return false; }
    virtual bool IsTetPreviewElement(int element, const ftr_PrimaryObject* primary, int key) { return false; }
    virtual void GetFacesHostingMeshEdge(const ftr_PrimaryObject* primary, int key, int first, int second,
                                         cow_List<int>& faces) {}
    virtual void GetEntityHostingMeshEdge(const ftr_PrimaryObject* primary, int key, int first, int second,
                                          gml_CompType& type, int& id) {}
    virtual void GetFaceHostingElement(const ftr_PrimaryObject* primary, int key, int element, cow_List<int>& faces) {}
    virtual void GetClassIdsOfFaceHostingElement(const ftr_PrimaryObject* primary, int key, int element, int& first,
                                                 int& second) {}
    virtual void GetTriClassIdsForCollapsedQuads(const ftr_PrimaryObject* primary, int key, unsigned first,
                                                 unsigned second, cow_List<int>& a, cow_List<int>& b,
                                                 cow_List<int>& c) {}
    virtual void AssignElemTypeToFaces(bme_Mesh* mesh, gml_GeometricModel* model, const cow_List<int>& faces) {}
    virtual bool GetBottomupNodes(const bme_Mesh* mesh, cow_List<int>& nodes) { return false; }
    virtual bool GetBottomupElements(const bme_Mesh* mesh, cow_List<int>& elements) { return false; }
    // The point given back unchanged; false (nothing projected).
    virtual bool ProjectNodeToGeom(const ftr_PrimaryObject* primary, int key, int node, double x, double y, double z,
                                   double& outX, double& outY, double& outZ);
    virtual bool CollapsibleMeshEdge(const ftr_PrimaryObject* primary, int key, int first, int second) { return true; }
    virtual bool RemovableMeshEdge(const ftr_PrimaryObject* primary, int key, int first, int second) { return true; }
    virtual bool DefaultCollapseSenseIsFlipped(const ftr_PrimaryObject* primary, int key, int first, int second) {
        return false;
    }
    virtual bool HostHasValidTriElemType(const ftr_PrimaryObject* primary, int key, int first, int second) {
        return true;
    }
    virtual bool HostHasValidQuadElemType(const ftr_PrimaryObject* primary, int key, int element) { return true; }
    virtual bool UpdateDiscreteEntities(bme_Mesh* mesh, gml_GeometricModel* model, const cow_List<int>& nodes) {
        return true;
    }
    virtual bool UpdateDiscreteEntities(bme_Mesh* mesh, gml_GeometricModel* model,
                                        const cow_List<brp_NodeGcRelation>& relations) {
        return true;
    }
    virtual bool UpdateDiscreteEntities(bme_Mesh* mesh, gml_GeometricModel* model,
                                        const cow_List<cow_List<brp_NodeGcRelation>>& relations) {
        return true;
    }
    virtual void UpdateDiscreteEntities(bme_Mesh* mesh, gml_GeometricModel* model) {}
    virtual bool CellsContainBottomUpMesh(const ftr_PrimaryObject* primary, int key, const gml_CellGI* const* cells,
                                          int count) {
        return false;
    }
};
