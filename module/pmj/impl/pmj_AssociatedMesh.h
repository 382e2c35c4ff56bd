#pragma once
// The job's final mesh associated with the part's model: one solid mesh holding the surface
// elements (S3, S4) and the tetrahedra (C3D4) on shared nodes, with discrete vertices at the
// model's vertices, discrete coedges along its edges, a discrete face per model face (its surface
// elements) and a discrete cell (the tetrahedra; a part of several cells, one per cell with the
// tetrahedra and nodes of its own). Node kinds follow from those entities.

#include <memory>
#include <string>

class gml_GeometricModel;
class msh_Mesh;
class msh_Mesh3D;
struct SurfaceMesh;
struct VolumeMesh;

struct AssociationFacts {
    int vertices = 0, coedges = 0, faces = 0, cells = 0;  // discrete entities
    int onVertex = 0, onEdge = 0, onFace = 0, inside = 0; // nodes by kind
    int surfaceNodesInside = 0;  // surface nodes left without a vertex, edge or face
    int unorderedCoedges = 0;    // discrete coedges whose nodes are not a chain from end to end
    int edgesFromSeeds = 0;      // edges the face boundaries missed, associated from their seeds
};

// The surface's share of the associated mesh: its elements with the discrete faces and their
// boundaries' coedges and vertices. It waits on the model, the surface and the edges' seeds
// alone, so it can be built ahead, while the tetrahedra are made.
struct SurfaceAssociation;
// Throws JobError when an element lies on a face the model does not have, or the model has no cell.
std::shared_ptr<const SurfaceAssociation> AssociateSurface(const gml_GeometricModel& model, const SurfaceMesh& surface);

// Builds the associated mesh. Surface node i is node i of the result; the tetrahedra's other
// nodes follow; the elements are the triangles, the quads, then the tetrahedra. The discrete
// faces, and the coedges and vertices of their boundaries, come from the library's builder face
// by face; an edge whose boundary walk it could not finish is associated from the edge's seeds
// (edgesFromSeeds counts them). Throws JobError when the tetrahedra do not hold every surface
// node, or when an element lies on a face the model does not have. `ahead`, when given, is
// AssociateSurface's of this same model, surface and seeds, taken in place of building it.
std::unique_ptr<msh_Mesh3D> BuildAssociatedMesh(const gml_GeometricModel& model, const SurfaceMesh& surface,
                                                const VolumeMesh& volume, int* edgesFromSeeds = nullptr,
                                                const SurfaceAssociation* ahead = nullptr);

// Counts of the mesh's discrete entities and node kinds (surfaceNodes: the first nodes that
// belong to the surface elements).
AssociationFacts DescribeAssociation(const msh_Mesh& mesh, int surfaceNodes);

// Whether two associated meshes hold the same discrete entities (kind, component, nodes,
// elements, face element codes) and node records; `why` tells the first difference.
bool SameAssociation(const msh_Mesh& a, const msh_Mesh& b, std::string& why);
