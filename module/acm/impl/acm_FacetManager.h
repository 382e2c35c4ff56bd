#pragma once
// acm_FacetManager: the module's mesh manager. The kernel's faceter announces counts, nodes and
// polygons; the manager turns them into one display mesh (a cax_Mesh: positions, normals,
// triangles and each node's native entity). For a single face faceted in boundary mode it also
// records the chain of mesh nodes along every curve-bearing coedge, marks the nodes at a cone's
// apex singular, averages the node normals over their triangles and finds one point inside the
// face, which it keeps on the face as the named attribute "wpj_face_point" so that a later
// faceting of the face need not search again.
//
// One instance of mode 1 is installed at module start and stays installed; face faceting with a
// faceting type installs a temporary one of that mode (2 and 3 merge coincident face nodes).
//
// Node ids handed to the kernel are the stored node indices. Counts announcing polygons of more
// than three nodes are accepted only in boundary mode, where quadrilaterals become two
// triangles; any other polygon deletes the mesh.

#include <vector>

#include "aci/impl/aci_DynArray.h"
#include "cax/impl/cax_DisplayMesh.h"
#include "kernel/facet/mesh_manager.h"

class FACE;

// The boundary of the face being faceted in boundary mode.
struct acm_FacetBoundaryNodes {
    explicit acm_FacetBoundaryNodes(int edgeCount);
    ~acm_FacetBoundaryNodes();
    acm_FacetBoundaryNodes(const acm_FacetBoundaryNodes&) = delete;
    acm_FacetBoundaryNodes& operator=(const acm_FacetBoundaryNodes&) = delete;

    aci_DynArray<int>** edgeNodes;    // per coedge: the node ids of its edge, as announced
    aci_DynArray<void*> edges;        // the edge of each coedge
    aci_DynArray<void*> coedges;      // the coedges themselves, same order
    aci_DynArray<int> vertexNodes;    // node ids of the vertices
    aci_DynArray<void*> vertices;     // parallel to vertexNodes
    int edgeCount;
};

class acm_FacetManager : public GLOBAL_MESH_MANAGER {
public:
    explicit acm_FacetManager(int mode);
    ~acm_FacetManager() override;

    cax_Mesh* GetMesh() const { return m_mesh; }
    // Null also resets the run: counters to 0, boundary mode off, boundary record freed.
    void SetMesh(cax_Mesh* mesh);
    void FreeBoundaryNodes();
    void SetBoundaryMode(bool on) { m_boundaryMode = on; }
    bool BoundaryMode() const { return m_boundaryMode; }
    int Mode() const { return m_mode; }
    double MergeTolerance() const { return m_mergeTol; }
    int MergedNodes() const { return m_mergedNodes; }
    // Outside boundary mode, the index of the first triangle of each face announced, in the order
    // the faceter announced them.
    const std::vector<int>& FaceFirstTriangles() const { return m_faceFirstTriangle; }

    void announce_counts(int npoly, int nnode, int npolynode) override;
    logical need_duplicate_indexed_nodes_on_surface_seams() override { return FALSE; }
    void start_indexed_polygon(int ipoly, int npolynode, int ishare) override;
    void end_indexed_polygon(int ipoly) override {}
    void announce_indexed_polynode(ENTITY* E, int ipoly, int i, void* id, const double& edge_tpar,
                                   const SPApar_pos& uv, const SPAposition& X, const SPAunit_vector& N) override {}
    void announce_indexed_polynode(ENTITY* E, int ipoly, int i, void* id) override {}
    void announce_indexed_polynode(int ipoly, int i, void* pnode) override;
    logical need_global_indexed_polygons() override { return TRUE; }
    void begin_global_mesh_output(ENTITY* face) override;
    logical need_precount_of_global_indexed_polygons() override { return TRUE; }
    void* announce_global_node(int inode, FACE* face, const SPAposition& X, const SPApar_pos& uv) override;
    void* announce_global_node(int inode, EDGE* edge, const SPAposition& X, double t) override;
    void* announce_global_node(int inode, VERTEX* vertex, const SPAposition& X) override;
    void save_global_mesh_output(ENTITY* face) override;

    // The point inside the face (boundary mode): see the source.
    void FindFacePoint(FACE* face);

private:
    bool MeshUsable() const { return m_mesh && m_mesh->common; }
    void DeleteMesh();
    // Stores a node at the next index; returns its id, or -1 (mesh invalidated) past the count.
    int StoreNode(const SPAposition& X, const double* normal, int kind, void* owner, const double* param);
    void AverageNormals();
    void BuildEdgeChains();
    void MarkConeApexes(FACE* face);

    cax_Mesh* m_mesh = nullptr;
    int m_mode;
    int m_storedNodes = 0;
    int m_triangles = 0;
    bool m_boundaryMode = false;
    int m_boundaryEdges = 0;
    int m_faceNodes = 0;
    acm_FacetBoundaryNodes* m_boundary = nullptr;
    int m_mergedNodes = 0;
    int m_announcedNodes = 0;
    double m_mergeTol;
    std::vector<int> m_faceFirstTriangle;
};

// Creates the process's facet manager (mode 1) and installs it as the kernel's mesh manager in a
// kernel call frame. False, the kernel error stored, when the kernel refuses it.
bool acm_InstallFacetManager();

// The face point attribute ("wpj_face_point"): set (added when missing) and read. Kernel failures
// are ignored; Get gives false when the entity has none.
void acm_SetFacePointAttrib(const SPAposition& point, ENTITY* entity);
bool acm_GetFacePointAttrib(SPAposition* point, const ENTITY* entity);
