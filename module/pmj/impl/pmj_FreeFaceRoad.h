#pragma once
// The face's own road: the face meshed from its boundary in its parameter plane by the library's
// free face mesher (tri_FreeFaceMesher: the conforming Delaunay triangulation of the stretched
// plane, boundary nodes on the edges' curves at the seeds, refinement to the size, smoothing).
// The facets' fit (face_mesher.h) is only this road's fallback.

#include <array>
#include <memory>
#include <string>
#include <vector>

class btr_Mesh;
class gml_FaceGI;
class tri_SizeLimit;

struct FreeFaceMesh {
    // Nodes on the face (x y z), triangles counter-clockwise in the face's parameter plane, so
    // that all turn one way on the face.
    std::unique_ptr<btr_Mesh> mesh;
    std::vector<char> boundary;  // by node: on an edge or at a vertex
    // By node, where the parameter plane's road made the mesh (else empty): the face's
    // parameters it stands at, inside nodes exactly, boundary nodes (put at their seeds) near.
    std::vector<std::array<double, 2>> params;
    // Remeshed on the surface from the face's fine triangulation (the parameter plane failed):
    // then the facets' fit is measured against it whatever its angles.
    bool remeshed = false;
};

// Meshes the face at the element size with its boundary nodes at the seeds of its edges (where
// an edge has none, at the size within the sag limit). A boundary node at a seed or vertex is put
// exactly at that point, so that the faces on either side of an edge share its nodes. False, with
// the reason, when the face cannot be meshed so (no parameter plane for it, the refiner fails);
// an interrupt goes on. Sizes inside are no smaller than `smallest` (0: no bound), and keep to
// `limit` where one is given (the roads' sizes then grade down to it).
// A face remeshed on its surface from its fine triangulation whose smallest angle comes out
// below `frontBelow` (degrees) is meshed by the front from its boundary too, the mesh of the
// larger smallest angle kept: the remesher can leave slivers of no angle on narrow strips (a
// thin cylinder split along its seam), where the front keeps 10 degrees or more.
bool MeshFreeFace(const gml_FaceGI& face, double size, double sag, FreeFaceMesh& out, std::string& why,
                  double smallest = 0.0, const tri_SizeLimit* limit = nullptr, double frontBelow = 5.0);
