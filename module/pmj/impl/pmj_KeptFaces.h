#pragma once
// The meshes of faces kept from one surface to the next. When the surface crosses itself, only
// the faces concerned are meshed again (another road, a smaller size, their edges seeded again);
// every other face keeps its elements node for node, so that a mend stays where the crossing
// is and what meshed well once is not lost to a second run of the roads.

#include <map>
#include <set>
#include <vector>

#include "pmj/impl/pmj_PartJob.h"

class SurfaceJoiner;

// What the surface mesher noted of a face besides its elements: the road that meshed it and
// why the face's own road refused it.
struct FaceRoadNotes {
    bool delaunay = false;  // the face's own road (from the boundary) meshed it
    bool fitted = false;    // the fit of its facets did
    bool partial = false;   // the fronts gave up early on it
    std::vector<FaceRoadFailure> refusals;
};

class KeptFaces {
public:
    void Clear() { m_Faces.clear(); }
    void Forget(int face) { m_Faces.erase(face); }
    bool Has(int face) const { return m_Faces.count(face) > 0; }
    // What the surface mesher listed of the faces of one surface.
    struct Lists {
        const std::vector<int>& partial;
        const std::vector<int>& delaunay;
        const std::vector<int>& fitted;
        const std::vector<FaceRoadFailure>& refusals;
    };
    // The elements of every face of the surface not replayed into it, as the surface holds
    // them, each with its notes from the lists.
    void KeepMeshed(const SurfaceMesh& surface, const std::set<int>& replayed, const Lists& lists);
    // The kept face's elements into the surface (its nodes joined with those already there);
    // its notes back. False when the face is not kept.
    bool Replay(int face, SurfaceJoiner& join, SurfaceMesh& surface, FaceRoadNotes& notes) const;
    // A face's elements made apart (its own nodes, its elements into them, turned as the
    // surface is to have them) into the surface, its nodes joined with those already there.
    static void Join(int face, const std::vector<float>& xyz, const std::vector<int>& triangles,
                     const std::vector<int>& quads, SurfaceJoiner& join, SurfaceMesh& surface);

private:
    struct Face {
        std::vector<float> xyz;  // the face's own nodes
        std::vector<int> triangles, quads;  // into xyz, turned as the surface had them
        FaceRoadNotes notes;
    };
    std::map<int, Face> m_Faces;
};
