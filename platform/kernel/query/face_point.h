#pragma once
// A point plainly inside a face, found without the engine's shape-to-shape distance (kernel
// sources only: pulls in Open CASCADE). Locating a point on a face the full way measures it
// against every vertex, edge and the face's surface with a global search on the surface, and
// projects it again to classify it; a point that lies on the surface well inside the face needs
// neither: its foot (in closed form on elementary surfaces, by one projection on others), the
// face classifier in the parameter plane and its distances to the face's edges and vertices
// give the same answer.

#include <TopoDS_Face.hxx>
#include <gp_Pnt.hxx>

namespace query_occ {

struct face_foot {
    double d = 0.0;   // from the point to its foot
    gp_Pnt foot;      // the nearest point of the face
};

// True when the point lies within tol of the face's surface, its foot falls inside the face's
// parameter bounds and the face classifier (to tol, in
// the parameter plane) finds the foot inside, and the point lies farther than twice tol from
// every edge and vertex of the face: then the foot is the nearest point of the face and the
// point is inside it, as the full distance and classification find. False when any of that is
// doubtful (near or on the boundary, on a seam, at a pole, no foot found, an engine failure):
// the caller goes the full way.
bool plainly_inside_face(const TopoDS_Face& f, const gp_Pnt& p, double tol, face_foot& out);

}  // namespace query_occ
