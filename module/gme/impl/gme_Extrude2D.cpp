/*
 * Builds the nodes of an extruded mesh by copying the source nodes and then repeating them at
 * evenly growing offsets.
 */
#include "gme/impl/gme_Extrude2D.h"

#include "app/bme/bme_Mesh.h"
#include "app/gsl/gsl_Vector.h"

gme_Extrude2D::~gme_Extrude2D() = default;

bool gme_Extrude2D::GenerateNodes(const bme_Mesh* source, const gsl_Vector& vector, bme_NodeData& out) const {
    if (!source) return false;
    const bme_NodeData& src = source->GetNodeData();
    const unsigned n = src.GetNumNodes();
    out.Reserve(out.GetNumNodes() + n * (m_numSweepLayers + 1));
    const float* xyz = src.GetCoordArray();
    for (unsigned i = 0; i < n; ++i) out.AppendNode(xyz[3 * i], xyz[3 * i + 1], xyz[3 * i + 2]);
    if (m_numSweepLayers == 0) return true;
    const double f = 1.0 / m_numSweepLayers;
    const double step[3] = {vector.StoredX() * f, vector.StoredY() * f, vector.StoredZ() * f};
    // The offset grows by one step per layer: a vector of (0, 0, 10) with 4 layers gives 2.5, 5,
    // 7.5 and 10. Sums are formed in double and narrowed to float only when a node is appended.
    double off[3] = {0.0, 0.0, 0.0};
    for (unsigned j = 1; j <= m_numSweepLayers; ++j) {
        for (int c = 0; c < 3; ++c) off[c] += step[c];
        for (unsigned i = 0; i < n; ++i)
            out.AppendNode(static_cast<float>(xyz[3 * i] + off[0]), static_cast<float>(xyz[3 * i + 1] + off[1]),
                           static_cast<float>(xyz[3 * i + 2] + off[2]));
    }
    return true;
}
