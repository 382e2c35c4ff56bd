#pragma once
// The part mesh job over a model the host already holds: a script's part, read once, whose
// feature list set seeds and mesh controls on its edges, faces and body. The job meshes that
// model as it stands and honours what the controls set:
// - the global seed the body carries gives the element size when the options give none (the
//   options' size, when given, replaces it with the job's own global seed, as pmj_MeshBody sets);
// - edge seeds (by number, by size, biased) stand on their edges: the propagation and the
//   interval matching start from them;
// - a face's element shape (triangles; quads or quad-dominant) decides that face's road on the
//   triangle and quad roads alike;
// - the cells' tetrahedral element type decides the order the writers write by default.
// The model is shared, never taken: the job keeps a count of it while it lives, and the face
// splits of the Delaunay road and the virtual topology, which would change the host's geometry
// under its picks, are refused as bad options. The last run's mesh stays with the job for reading
// and for the mesh writers.
//
// The library must be started (CAE_Module_initialize) before the job is made.

#include <memory>
#include <string>
#include <vector>

#include "pmj/pmj_MeshJob.h"

class ftr_FeatureList;
class gml_GeometricModel;

// The job's final mesh: the tetrahedra's nodes (the surface's first, in its order) and the
// surface elements over the same nodes, each with its model face (1-based). Indices from 0.
struct pmj_JobMesh {
    std::vector<float> xyz;  // three a node
    std::vector<int> tets;   // four a tetrahedron, turned positive
    std::vector<int> triangles, faceOfTriangle;
    std::vector<int> quads, faceOfQuad;
    int surfaceNodes = 0;
    int Nodes() const { return static_cast<int>(xyz.size() / 3); }
    int Tets() const { return static_cast<int>(tets.size() / 4); }
    int Triangles() const { return static_cast<int>(triangles.size() / 3); }
    int Quads() const { return static_cast<int>(quads.size() / 4); }
};

// What an export wrote: the file, the node and element counts, and lines about the sets and
// surfaces a format left out.
struct pmj_ExportResult {
    std::string path;
    int nodes = 0, elements = 0;
    std::vector<std::string> notes;
};

class pmj_ModelJob {
public:
    explicit pmj_ModelJob(gml_GeometricModel& model);
    ~pmj_ModelJob();
    pmj_ModelJob(const pmj_ModelJob&) = delete;
    pmj_ModelJob& operator=(const pmj_ModelJob&) = delete;

    // Meshes the model (pmj_MeshBody's stages and result). A run that did not reach its
    // tetrahedra leaves no mesh; each run replaces the last one's.
    pmj_JobResult Run(const pmj_JobOptions& options, const pmj_JobCallbacks& callbacks = {});
    // The last run's mesh, null when it left none. Shared: it outlives the job for those who hold it.
    std::shared_ptr<const pmj_JobMesh> Mesh() const;
    // Writes the last mesh in the format of the path's extension (mwr_Export.h), with a node set
    // and a surface of every part face and the named sets and surfaces of the regions' list
    // (features of the part instance 1000, as a script's list holds them); order 2 writes the
    // second-order form, order 0 the form the cells' element type asks (a ten-node tetrahedron,
    // C3D10 and its kinds: order 2). std::runtime_error with the reason when there is no mesh, the
    // path or format is refused, or the file cannot be written.
    pmj_ExportResult Export(const std::string& path, int order = 0, const ftr_FeatureList* regions = nullptr);

private:
    struct Impl;
    std::unique_ptr<Impl> m;
};
