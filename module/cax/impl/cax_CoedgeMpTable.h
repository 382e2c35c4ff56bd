#pragma once
// cax_CoedgeMpTable: the per-coedge record of mid-point subdivision. The coedge lies on the edge
// that carries the mid-point of a side (the side's mid-edge); the four reals say where on it and
// how the new radial edges of the two faces of the edge are divided.

class COEDGE;

struct cax_CoedgeMpTable {
    COEDGE* coedge = nullptr;
    double parameter = 0.0;           // the mid-point's parameter on the edge's curve
    double sideFraction = 0.0;        // the mid-point's place along its side (0 .. 1 from the side's first corner)
    double radialCount = 1.0;         // division count of the radial edge in the coedge's own face
    double partnerRadialCount = 1.0;  // the same in the face of the partner coedge
};
