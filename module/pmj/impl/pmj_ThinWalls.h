#pragma once
// The curved faces of walls much thinner than the element size, and the sag their chords may
// take. A chord of a wall's curved side sags into the wall or out of it: at the part's sag limit
// (a tenth of the size) it may cut a third of the way through a wall a seventh of the size
// thick, and the elements enclose a volume far off the wall's. Such a face's chords are held to
// a share of the gap across the wall instead, measured before meshing so that the counts
// expected from the seeds include the finer faces.

#include <map>
#include <set>
#include <vector>

#include "dns/impl/dns_MeshEstimate.h"
#include "tri/impl/tri_SizeLimit.h"

class gml_GeometricModel;

struct ThinWall {
    double sag = 0.0;   // the face's sag limit, relative to the size (below the part's)
    double side = 0.0;  // the side that limit asks where the face bends as it mostly does
    double area = 0.0;  // the face's area
    double gap = 0.0;   // the gap measured across the wall (a length)
    double spread = 0.0;  // the share of the face's points measured that meet the gap's thin side
    // The share of them whose nearest gap is in front of the face: across an opening (a pin in
    // its bore), not through the body (a sheet's thickness).
    double openingSpread = 0.0;
};

// A chord of a curved face sags no more than this share of the gap behind or before it: a
// twentieth of a wall's thickness keeps the volume the elements enclose within a few per cent.
constexpr double kGapSagShare = 0.05;
// A thin wall's curved edge's chords sag no more than this share of its gap (or the wall's own
// limit where that is looser): the chords of one side of a gap clear the other side's (a pin's
// chords sag away from the hole's), and the faces beside the edge are spared seeds finer than
// that asks (at the wall's own limit, the faces beside a terminal's walls took 70 % more poor
// tetrahedra, where nothing crossed).
constexpr double kEdgeGapShare = 0.5;
// Only a wall whose gap stands across this share of its face at least, and across an opening
// (its openingSpread), holds its edges so: a face that comes near another at one end alone (a
// coil ground flat, a wire's end at a pad) would have every edge seeded finer along its whole
// length for that one place. The chords of a thin sheet's two sides sag the same way, and the
// finer edges left the rounds beside a thin-walled sink's sides no road could mesh.
constexpr double kEdgeGapSpread = 0.5;
// A gap thinner than this, in sizes, is a thin wall's (or a slot's); wider ones keep the part's
// limit. A wall a third of the size thick (a hole's wall beside a block's side) gains little
// from finer chords, and its faces' own roads turn small angles at the finer sizes.
constexpr double kThinGap = 0.25;
// The shortest side a gap asks, in sizes (nor below the smallest size): a face of a narrow slot
// does not take sixteen times its triangles.
constexpr double kGapShortestSide = 0.25;

// The limit that holds a face of the given bend (1 / radius) at the gap: relative to
// the size, no more than partSag, and no tighter than the side max(smallest, kGapShortestSide *
// size) asks. partSag when the gap is none (0) or not thin.
double ThinWallSag(double gap, double bend, double size, double smallest, double partSag);

// The sides of a face across a thin wall's gap (a plane the wall's curved side runs close to)
// grow from the wall's side at this rate per unit of distance from the wall: at the element size
// there, the tetrahedra across the gap would join the wall's short sides to long ones.
constexpr double kGapGrowth = 0.5;

// A point of a thin wall's face and the side the wall takes there.
struct WallPoint {
    double at[3] = {0, 0, 0};
    double side = 0.0;
};

// The faces across thin walls' gaps.
struct WallGaps {
    // By face (1-based): the points of the walls it faces across their gaps, which bound its
    // sides (each point's side growing at kGapGrowth), at most the size; a face they would
    // leave at its own size (a wall's at its side) is not listed, nor a wall's points no finer
    // than the side of the wall they bound.
    std::map<int, std::vector<WallPoint>> points;
    // By face: the points of thin slabs of the body it bounds (FindSlabPoints), among its points
    // above too; its edges take sides they bound.
    std::map<int, std::vector<WallPoint>> slabs;
    // The faces on the edges those points graded (GradeEdgesToSlabs), the slabs' own among them.
    std::set<int> gradedEdges;
    // Those faces as the estimate counts them: each one's area and the side that meshes it with
    // as many triangles as its bound sizes do.
    std::vector<dns_FaceSide> faces;
};

// By model face (1-based): the curved faces whose limit is below partSag, the gaps measured
// along their normals at points of the body's display facets to the other faces' facets, the
// bend the median of the principal curvatures' largest there. With gaps, the faces met across
// those walls' gaps, and the faces of thin slabs of the body (the walls' curved sides aside).
// Empty when the body could not be faceted.
std::map<int, ThinWall> FindThinWalls(gml_GeometricModel& model, double size, double smallest, double partSag,
                                      WallGaps* gaps = nullptr);

// The bound the points give a face across their walls' gaps, at most the size.
tri_SizeLimit GapLimit(const std::vector<WallPoint>& points, double size);

// The faces as the estimate counts them: the walls, and the faces across their gaps (gaps.faces).
std::vector<dns_FaceSide> FinerFaces(const std::map<int, ThinWall>& walls, const WallGaps& gaps = {});
