#pragma once
// The angles a face's mesh is judged by, and how large a smallest angle a triangulation of a
// plane face can have, from its boundary alone. Round a boundary node whose two boundary sides
// meet at an angle a (inside the face), the triangles at the node share a between them: one
// triangle has the angle a there, two or more have one of at most a / 2. So no triangulation
// whose boundary nodes are the face's has a smallest angle above the least such corner angle.

#include <array>
#include <vector>

#include "app/gsl/gsl_Vector.h"

class tri_MeshRefiner;

// The angle (degrees) at a between the sides to b and c, as a face's mesh is judged (JudgeFace):
// the same arithmetic, so that a corner's bound and the angle of the one triangle that fills
// it are the same number. 0 when b or c is at a.
double CornerAngle(const std::array<double, 3>& a, const std::array<double, 3>& b, const std::array<double, 3>& c);

// The least angle (degrees) inside the region at a convex corner of the boundary loops (points
// in order, the region on their left seen from where `normal` points); 180 when no corner is convex (a
// bound no smaller angle of a triangle reaches). The bound holds for every triangulation of
// the region without folds whose boundary nodes are the loops' points, with its triangles
// judged as CornerAngle does. Corners of a thousandth of a degree or less are left out: there
// the sides' rounding off the plane could outweigh the half.
double PlaneCornerBound(const std::vector<std::vector<std::array<double, 3>>>& loops,
                        const std::array<double, 3>& normal);

// The least corner (degrees) of each listed face's own triangles, in the order listed: at a
// node on the face's boundary (an end of a side that only one of the face's triangles has), the
// sum of the angles its triangles have there; 180 for a face with no such node. The triangles
// are the corners (three a triangle) into xyz, faceOf the face of each. A face whose smallest
// angle is its least corner's cannot do better on its boundary nodes: one triangle there has
// the corner's angle, two or more share it.
std::vector<double> LeastMeshCorners(const std::vector<float>& xyz, const std::vector<int>& triangles,
                                     const std::vector<int>& faceOf, const std::vector<int>& faces);

// The width of each listed face by its own mesh, in the order listed: twice its elements' area
// over the length of its boundary (the sides one of its elements has), a strip's width, a
// disc's radius; 0 for a face with no elements. Triangles and quads (four corners each) are
// into xyz, faceOf and quadFaceOf the face of each.
std::vector<double> MeshFaceWidths(const std::vector<float>& xyz, const std::vector<int>& triangles,
                                   const std::vector<int>& faceOf, const std::vector<int>& quads,
                                   const std::vector<int>& quadFaceOf, const std::vector<int>& faces);

// What a face's mesh is worth: its smallest angle (degrees) and the elements turned against the
// face's normal where the rest are not (or flat across it).
struct FaceQuality {
    int elements = 0;
    int turnedOver = 0;
    double smallestAngle = 180.0;
};
FaceQuality JudgeFace(tri_MeshRefiner& refiner);
// JudgeFace's smallest angle alone, without the surface's normals the turns take.
double SmallestAngle(tri_MeshRefiner& refiner);

// The face's normals at the refiner's nodes, each read once for the six or so elements round
// it: while nothing moves, a node without a normal of its own would have it found on the surface
// again for each.
class NodeNormals {
public:
    explicit NodeNormals(tri_MeshRefiner& r);
    const gsl_Vector& operator()(int node);

private:
    tri_MeshRefiner& m_Refiner;
    std::vector<gsl_Vector> m_Normals;
    std::vector<char> m_Read;
};
