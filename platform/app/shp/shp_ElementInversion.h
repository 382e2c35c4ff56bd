#pragma once
// Inside-out test of one element from its node positions, over the iso-parametric services of
// the element shapes. Node positions are given in the shape's local node order, three doubles
// per node (NumNodes() nodes).
//
//   lines:    never inverted;
//   surfaces: inverted when the centroid frame is degenerate, or when the normal at a mid-side
//             node or the turn at a corner of the first face runs against the centroid normal or
//             is (nearly) degenerate;
//   solids:   inverted when the Jacobian determinant at any node is not positive.
#include "app/shp/shp_Topology.h"

bool shp_ElementIsInverted(const shp_Topology& shape, const double* xyz);

// Jacobian determinants at the iso-parametric positions of every local node; writes
// shape.NumNodes() values and returns that count.
int shp_NodalJacobianDeterminants(const shp_Topology& shape, const double* xyz, double* dets);
