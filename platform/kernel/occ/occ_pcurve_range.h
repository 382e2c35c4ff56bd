#pragma once
// Reading an edge's curve on a face at the edge's own (3-D) parameters. An edge that is not
// same-range has its curve on a face on a range [c, d] of its own, and the engine then takes the
// two ranges to be a linear map apart: the 3-D parameter t in [a, b] is the face curve's
// c + (t - a)(d - c)/(b - a). A reader that walks the face curve at 3-D parameters (facet
// parameters, refined parameters) goes through this map, or it puts that stretch of the face's
// boundary elsewhere. Where the ranges agree the map is the identity, and reads stay exactly as
// they were.

#include <TopoDS_Edge.hxx>
#include <TopoDS_Face.hxx>
#include <TopoDS_Shape.hxx>

class BRepBuilderAPI_ModifyShape;

struct occ_pcurve_map {
    double a = 0.0, b = 1.0;   // the edge's 3-D range
    double c = 0.0, d = 1.0;   // its face curve's
    bool identity = true;
    // The face curve's parameter of the 3-D parameter t.
    double operator()(double t) const { return identity ? t : c + (t - a) * (d - c) / (b - a); }
    // The 3-D parameter of the face curve's parameter s.
    double inverse(double s) const { return identity ? s : a + (s - c) * (b - a) / (d - c); }
};

// The map of the edge's curve on the face (either use of a seam: both run on one range).
occ_pcurve_map occ_pcurve_map_of(const TopoDS_Edge& edge, const TopoDS_Face& face);

// The engine's copy and transform give each edge's curves the 3-D range, the face curves
// included, while keeping those curves as they were: on an edge that was not same-range, that
// moves the face's boundary. Puts the source's face-curve ranges back on the images made by
// `op` from `source`, where the image's 3-D range is the source's (a copy, a rigid move) and
// the face curve's was reset to it; any other edge is left as made.
void occ_keep_pcurve_ranges(const TopoDS_Shape& source, BRepBuilderAPI_ModifyShape& op);
