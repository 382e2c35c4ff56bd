#pragma once
// Builds degenerate elements on a mesh with discrete entities, started from geometry: the
// triangles at a geometric vertex become collapsed quadrilaterals, the wedges along a chain of
// geometric edges collapsed hexahedra (the conversion is the mesh base's). Afterwards the discrete
// coedges, faces and cells name the new elements, their edge and face codes and the new nodes.
#include "gme/impl/gme_DegenerateElemBuilder.h"

class gml_VertexGI;
class msh_Mesh;
class msh_PolyCurve;

class msh_DegenerateElemBuilder : public gme_DegenerateElemBuilder {
public:
    msh_DegenerateElemBuilder(msh_Mesh* mesh, gme_DegenerateElemTypeEnm type);

    // False when the mesh has no discrete vertices, the vertex has none or nothing is converted
    // at its node.
    bool BuildDegenerateElems(const gml_VertexGI* vertex);
    // False, with nothing changed, when the mesh has no discrete coedges, a coedge of the curve
    // has none, no element edge lies along the curve or an element along it is not a wedge.
    bool BuildDegenerateElems(const msh_PolyCurve& curve);

    // Edge code of a converted triangle (surface) or wedge (solid) in its degenerate element,
    // by the side that collapsed (0 to 2); other kinds and codes are kept.
    static int DegenerateEdgeCode(bool surface, unsigned kind, int code);
    // Face code of a converted wedge in its degenerate hexahedron.
    static int DegenerateFaceCode(unsigned kind, int code);

private:
    msh_Mesh* Mesh() const;
    void UpdateCoedges() const;
    // Boundary faces' codes and indices (with the flag, domain faces are renumbered only).
    void UpdateFaces(bool rebuildDomainNodes) const;
    void UpdateCells() const;
};
