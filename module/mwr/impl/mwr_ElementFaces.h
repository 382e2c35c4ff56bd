#pragma once
// Element faces of the solids of a mesh, found by their corners: the solid faces that lie under
// the surface elements of each part face (a surface of part faces becomes element faces, as the
// solver decks name them), and the faces no other solid shares (the skin of a solid mesh).
#include <array>
#include <utility>
#include <vector>

class mwr_ExportMesh;

// The corners of face f of a solid element (library numbering), in their outward order; the
// count is 3 or 4.
int mwr_SolidFaceCorners(const mwr_ExportMesh& mesh, unsigned element, int face, std::array<int, 4>& corners);

// For each entity of the mesh (by index), the (solid element, face) pairs under the surface
// elements on it (under a quad: the solids' faces on either of its halves, or the quad's own);
// entities with no surface elements get none. A face between two cells is listed once for each
// side.
std::vector<std::vector<std::pair<int, int>>> mwr_SolidFacesByEntity(const mwr_ExportMesh& mesh);

// The (solid element, face) pairs under the given surface elements (those of no solid's face
// give none).
std::vector<std::pair<int, int>> mwr_SolidFacesUnder(const mwr_ExportMesh& mesh, const std::vector<int>& surfaceElements);

// The (solid element, face) pairs of faces no other solid shares.
std::vector<std::pair<int, int>> mwr_SkinFaces(const mwr_ExportMesh& mesh);
