#pragma once
// Opens a crack in a mesh with discrete entities: along a chain of geometric edges (a poly curve)
// or across a set of geometric faces the nodes on the crack are duplicated, the elements on one
// side taking the copies (the mesh base's work), and the discrete coedges, faces and cells are
// then made to name the nodes their elements now use. The mesh is changed in place.
#include <vector>

#include "app/bme/bme_Types.h"
#include "gme/impl/gme_MeshUnzipper.h"

class gml_CoedgeGI;
class gml_FaceGI;
class gml_VertexGI;
class msh_Mesh;
class msh_PolyCurve;

class msh_MeshUnzipper : public gme_MeshUnzipper {
public:
    explicit msh_MeshUnzipper(msh_Mesh* mesh);

    // From the curve's start vertex; both ends are split as well. False, with the mesh unchanged,
    // when a coedge of the curve has no discrete coedge.
    bool UnzipAlongCoedges(const msh_PolyCurve& curve);
    // From the given end of the curve (null: its start); the far end is split only with
    // splitEnd, else only where a coincident node already lies. False, with the mesh unchanged,
    // also when the vertex is neither end of the curve.
    bool UnzipAlongCoedges(const msh_PolyCurve& curve, const gml_VertexGI* from, bool splitEnd);
    // Across the faces' discrete faces (element faces of solid elements); nodes on the given
    // coedges stay shared unless a coincident node already lies there. True.
    bool UnzipAlongFaces(const gml_FaceGI* const* faces, unsigned numFaces, const gml_CoedgeGI* const* coedges,
                         unsigned numCoedges);

private:
    msh_Mesh* Mesh() const;
    // The whole curve (bothEnds: from its start, both ends split, its start repaired too) or the
    // walk from one end.
    bool Unzip(const msh_PolyCurve& curve, const gml_VertexGI* from, bool splitEnd, bool bothEnds);
    // The element edges along the curve's discrete coedges, walked from `from`; false when a
    // coedge has none. lastNode gets the node where the walk ends.
    bool BuildChain(const std::vector<const gml_CoedgeGI*>& coedges, const gml_VertexGI* from,
                    std::vector<ElementFaceEdge>& chain, unsigned& lastNode) const;
    // Splits the node at a chain end: for one element when the vertex has a free edge, else for
    // the fan on the chain's side.
    void SplitEnd(const gml_VertexGI* vertex, unsigned node, ElementFaceEdge entry, bool* visited,
                  std::vector<unsigned>& nodeMap) const;
    // Connectivity of every element, to tell afterwards which ones changed.
    std::vector<std::vector<int>> Snapshot() const;
    std::vector<char> Changed(const std::vector<std::vector<int>>& before) const;
    void RepairAroundVertices(const std::vector<const gml_VertexGI*>& vertices, const std::vector<char>& changed,
                              const std::vector<unsigned>& nodeMap) const;
};
