#pragma once
// msh_PolyFace: a set of faces of one geometric model handled as one region, as msh_PolyCurve
// handles a chain of coedges as one curve. It tells which edges bound or lie inside the set,
// whether the set is connected (splitting it into its connected parts when not), which face
// holds a vertex, where the set has corners, and which chain of coedges continues a coedge
// along its curve. The faces are not owned. Transient: no type id, no stored record.

#include <memory>
#include <vector>

#include "gml/impl/gml_FaceList.h"

class msh_PolyCurve;

class msh_PolyFace : public gml_FaceList {
public:
    msh_PolyFace();
    msh_PolyFace(const msh_PolyFace& other);
    explicit msh_PolyFace(const gml_FaceList& list);
    explicit msh_PolyFace(const gml_FaceGI& face);
    ~msh_PolyFace() override;

    bool operator==(const msh_PolyFace& other) const;
    bool operator!=(const msh_PolyFace& other) const { return !(*this == other); }
    msh_PolyFace& operator=(const msh_PolyFace& other);
    msh_PolyFace& operator=(const gml_FaceGI& face);

    // The face shares an edge with some face of the set.
    bool CommonEdge(const gml_FaceGI& face) const;
    // Some face of this set shares an edge with the other set.
    bool CommonEdge(const msh_PolyFace& other) const;
    // Some face of the set has a coedge on the coedge's edge.
    bool IsBoundaryEdge(const gml_CoedgeGI& coedge) const;
    // Every coedge of the curve is a boundary edge (true for an empty or null curve).
    bool CommonEdges(const msh_PolyCurve* curve) const;
    // The coedge's face is in the set.
    bool ContainsCoedgeFace(const gml_CoedgeGI& coedge) const;
    // At least two coedges of the edge's partner ring (the coedge included) lie on faces of the
    // set; the two coedges of a seam of one face count twice.
    bool IsInternalEdge(const gml_CoedgeGI& coedge) const;
    // The first face with the vertex on one of its loops, with its list index; null and 0 when
    // none has.
    const gml_FaceGI* GetFaceByVertex(const gml_VertexGI* vertex, unsigned& index) const;
    // A vertex of the face's first loop where the boundary turns onto another curve and that no
    // other face of the set holds; false when there is none.
    bool IsCorner(const gml_FaceGI& face, const gml_VertexGI*& vertex) const;
    // True when the set is connected across shared edges. Otherwise false, with `parts` holding
    // one new set per connected part at the index of its component (faces in list order) and
    // `count` the number of parts; parts gets one slot per face.
    bool IsConnected(std::vector<std::unique_ptr<msh_PolyFace>>& parts, int& count) const;
    // A new curve (the caller's) of the coedge continued at both ends through coedges of the
    // set's faces on the same curve; a closed coedge gives a curve of itself alone.
    msh_PolyCurve* CurveThroughCoedge(const gml_CoedgeGI& coedge) const;
};
