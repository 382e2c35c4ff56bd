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

// The same for many elements of one shape: the shape functions' derivatives at its nodes are
// taken once, when first asked for, and the determinants are those above to the bit. The shape
// must outlive it.
class shp_NodalJacobians {
public:
    explicit shp_NodalJacobians(const shp_Topology& shape) : m_Shape(shape) {}
    int Determinants(const double* xyz, double* dets) const;

private:
    const shp_Topology& m_Shape;
    mutable bool m_Ready = false;
    mutable double m_Derivatives[shp_Topology::kMaxNodes][3 * shp_Topology::kMaxNodes];
};
