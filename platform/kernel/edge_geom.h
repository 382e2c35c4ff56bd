#pragma once
// Directions and curvatures of edges and coedges at their ends, and the ellipse data of an edge.
//
// Directions are unit tangents in the direction of travel of the edge (coedge): at the start the
// direction leaving the start vertex, at the end the direction arriving at the end vertex. An
// edge without a curve (or with a degenerate tangent) gives the zero vector. Curvatures are the
// curve's curvature vectors at the ends (they do not depend on the direction of travel).

#include "kernel/geom/spa_values.h"
#include "kernel/kernel_base.h"

class EDGE;
class COEDGE;
class AcisOptions;

SPAunit_vector edge_start_dir(const EDGE* edge);
SPAunit_vector edge_end_dir(const EDGE* edge);
SPAunit_vector coedge_start_dir(const COEDGE* coedge);
SPAunit_vector coedge_end_dir(const COEDGE* coedge);
SPAvector coedge_start_curv(const COEDGE* coedge);
SPAvector coedge_end_curv(const COEDGE* coedge);

// The ellipse data of an edge on an elliptical curve: centre, unit normal (in the curve's sense),
// major axis (its length is the major radius), minor-to-major radius ratio and the angles of
// the edge's ends on the ellipse (the curve parameters of its ends, the smaller first). Fails
// with WRONG_TYPE for any other curve (outputs untouched) and NULL_ENTITY for null.
outcome api_get_ellipse_parameters(EDGE* edge, SPAposition& centre, SPAunit_vector& normal, SPAvector& major_axis,
                                   double& radius_ratio, double& start_angle, double& end_angle,
                                   AcisOptions* ao = nullptr);
