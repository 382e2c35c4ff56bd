#pragma once
// The element counts a model's mesh is expected to take, from its area, its volume and the seeds
// of its edges, before any face is meshed: a run can be refused or sized on it, and a mesh far
// over it points at sizes that were not held.
//
// Equilateral triangles of side h cover the area and tetrahedra about 1.5 times as many as
// regular ones of side h fill the volume. Where an edge's elements are shorter than h (a small
// edge, a tight curve), the faces on either side grade from them back to h: each such element
// of length s adds a band of triangles of about kBandTriangles (1 - s / h), and every extra
// surface triangle about kTetrahedraPerTriangle tetrahedra under it. Element lengths below the
// smallest size count at the smallest size, since the meshers' sizes start no lower.
#include <vector>

class gml_GeometricModel;

struct dns_MeshEstimate {
    double triangles = 0.0;
    double tetrahedra = 0.0;
    // The shares of area and volume alone, without the bands along short elements.
    double uniformTriangles = 0.0;
    double uniformTetrahedra = 0.0;
};

// One edge: its length and its number of elements.
struct dns_EdgeElements {
    double length = 0.0;
    int elements = 0;
};

// A face meshed finer than the size all over (a thin wall's curved side, whose chords are held
// to a share of the wall): its area and the side its elements take. Its triangles count at that
// side, each one over the size's count with as many tetrahedra under it as a band's.
struct dns_FaceSide {
    double area = 0.0;
    double side = 0.0;
};

// Measured on the 24 shared parts that mesh with the free triangles and the GHS3D bridge at a
// smallest size of a tenth of the element size: the band along a short element, both faces
// together, and the tetrahedra per extra triangle (fewer on thin parts, more on thick ones),
// the bridge's interior bounded by the element size and graded down only near the small
// triangles. The counts made then come out 0.3 to 3.3 times the estimate's triangles and 0.25
// to 2.3 times its tetrahedra, 0.6 and 0.7 times in the median.
constexpr double kBandTriangles = 10.0;
constexpr double kTetrahedraPerTriangle = 3.0;

// From plain figures. Zero counts when the size is not positive; a smallest size of 0 or less
// bounds nothing; the finer faces' sides are bounded by it and by the size.
dns_MeshEstimate dns_EstimateMesh(double area, double volume, const std::vector<dns_EdgeElements>& edges, double size,
                                  double smallest, const std::vector<dns_FaceSide>& finer = {});

// The model's face areas (face f at f - 1) at the accuracy the estimate for the size takes them.
std::vector<double> dns_FaceAreas(const gml_GeometricModel& model, double size);

// From the model's face areas and its edges' seeds (the matched counts where interval
// matching gave an edge some), with the given volume. The areas are dns_FaceAreas' for the
// size, taken here when not given.
dns_MeshEstimate dns_EstimateMesh(const gml_GeometricModel& model, double volume, double size, double smallest,
                                  const std::vector<dns_FaceSide>& finer = {},
                                  const std::vector<double>* areas = nullptr);
