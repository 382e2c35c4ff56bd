#pragma once
// Extrusion of a two-dimensional mesh along a vector into n layers of solid elements: the
// nodes are made here, the elements by the base.
#include "gme/impl/gme_Sweep2D.h"

class gsl_Vector;

class gme_Extrude2D : public gme_Sweep2D {
public:
    explicit gme_Extrude2D(unsigned numLayers) : gme_Sweep2D(numLayers) {}
    ~gme_Extrude2D() override;

    // Appends the source nodes (layer 0) and then n layers, layer j moved by j / n of the vector
    // (its length is the total depth); node i of layer j lands at j * N + i. Always true.
    bool GenerateNodes(const bme_Mesh* source, const gsl_Vector& vector, bme_NodeData& out) const;
};
