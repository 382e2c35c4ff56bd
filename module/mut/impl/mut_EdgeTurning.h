#pragma once
// The turning of a face's boundary edges: the "subtended angle" through which a coedge's curve
// turns, in degrees, with the side it turns to (concave: away from the face's material) and
// whether the value can be trusted (reliable is false where the curve turns both ways). Spline
// mode measures splines by their concave turning only.
//
// Stateless and read-only; with debug flag 801 at 2 or more, a spline too wavy to measure is
// reported on the debug printer.

class gml_CoedgeGI;
class gml_FaceGI;

// The turning of the part of the coedge between the curve parameters t0 and t1.
double mut_GetEdgeSgmSubtendAng(const gml_CoedgeGI& coedge, const gml_FaceGI& face, double t0, double t1,
                                bool splineMode, bool& concave, bool& reliable);
// The turning over the coedge's whole parameter range; 0 for a straight coedge.
double mut_GetEdgeSubtendAng(const gml_CoedgeGI& coedge, const gml_FaceGI& face, bool splineMode);
double mut_GetEdgeSubtendAng(const gml_CoedgeGI& coedge, const gml_FaceGI& face, bool splineMode, bool& concave);
// The turning of a segment (both flags dropped).
double mut_GetEdgeSubtendAng(const gml_CoedgeGI& coedge, const gml_FaceGI& face, double t0, double t1,
                             bool splineMode);
// The whole-range turning with both flags (the form the acceptance tests use).
double mut_GetEdgeSubtendAng(const gml_CoedgeGI& coedge, const gml_FaceGI& face, bool splineMode, bool& concave,
                             bool& reliable);
