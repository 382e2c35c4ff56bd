/*
 * Joins each triangle or quadrilateral to its copies in successive node layers, which turns a flat
 * mesh into stacked solids. SetSrcElemSense compares each element's normal with the sweep
 * direction and stores one flag per element, and SenseAsBools passes those flags to the
 * GenerateElements overload that builds the rows. Coordinates are read only for the flags. The
 * rows come from index arithmetic on the source connectivity, so the node layers must follow the
 * same numbering. Layer1Copy, HasLayer1 and SenseRefNode are virtual so that a subclass with
 * another node layout can reuse the flag computation.
 */
#include "gme/impl/gme_Sweep2D.h"

#include <vector>

#include "app/bme/bme_Mesh.h"

// The number counts element layers, so the rows need one more node layer than that: with 3 layers
// they reach up to node 4 * N - 1.
gme_Sweep2D::gme_Sweep2D(unsigned numLayers) : m_numSweepLayers(numLayers) {}

gme_Sweep2D::~gme_Sweep2D() = default;

long gme_Sweep2D::Layer1Copy(unsigned node, unsigned numSrcNodes) const {
    return static_cast<long>(node) + static_cast<long>(numSrcNodes);
}

bool gme_Sweep2D::HasLayer1(const bme_NodeData& swept, unsigned numSrcNodes) const {
    return swept.GetNumNodes() >= 2u * numSrcNodes;
}

int gme_Sweep2D::SenseRefNode(const int* row, unsigned nodesPerElem) const {
    (void)nodesPerElem;
    return row[0];
}

// Every flag starts at 1 and is cleared only when an element is found to point against the sweep.
// An element that cannot be judged (fewer than three nodes, no moving reference node, a coordinate
// that cannot be read) therefore keeps 1. A null source leaves no flags at all.
void gme_Sweep2D::SetSrcElemSense(const bme_Mesh* source, const bme_NodeData* swept) {
    m_srcElemSense.reset();
    m_numSenseFlags = 0;
    if (!source) return;
    const bme_ElementData& ed = source->GetElementData();
    const unsigned numElems = ed.GetNumElems();
    m_srcElemSense.reset(new unsigned char[numElems ? numElems : 1]);
    m_numSenseFlags = numElems;
    for (unsigned e = 0; e < numElems; ++e) m_srcElemSense[e] = 1;
    const unsigned n = source->GetNumNodes();
    // Without a layer 1 there is no sweep direction to compare with.
    if (!swept || !HasLayer1(*swept, n)) return;
    for (unsigned c = 0; c < ed.GetNumClasses(); ++c) {
        const bme_ElementClass* cls = ed.GetClass(c);
        if (cls->NumNodesPerElem() < 3) continue;
        const unsigned first = cls->GetFirstElemIndex();
        for (unsigned k = 0; k < cls->GetNumElems(); ++k) {
            const int* row = cls->GetElemConnectivity(k);
            // The element's normal (by its first three nodes) against the sweep direction at a
            // reference node (the way to its copy in layer 1).
            const int ref = SenseRefNode(row, cls->NumNodesPerElem());
            if (ref < 0) continue;
            const long copy = Layer1Copy(static_cast<unsigned>(ref), n);
            float p0[3], p1[3], p2[3], pr[3], q[3];
            if (copy < 0 || !swept->GetNodalCoord(static_cast<unsigned>(row[0]), p0) ||
                !swept->GetNodalCoord(static_cast<unsigned>(row[1]), p1) ||
                !swept->GetNodalCoord(static_cast<unsigned>(row[2]), p2) ||
                !swept->GetNodalCoord(static_cast<unsigned>(ref), pr) ||
                !swept->GetNodalCoord(static_cast<unsigned>(copy), q))
                continue;
            // The sign of (a x b) . d decides. Corners (0,0,0), (1,0,0), (0,1,0) give the normal
            // (0,0,1); with a copy displaced by (0,0,-2) the product is -2 and the flag is
            // cleared. A product of exactly zero, as for a collapsed element, leaves it at 1.
            const float a[3] = {p1[0] - p0[0], p1[1] - p0[1], p1[2] - p0[2]};
            const float b[3] = {p2[0] - p0[0], p2[1] - p0[1], p2[2] - p0[2]};
            const float d[3] = {q[0] - pr[0], q[1] - pr[1], q[2] - pr[2]};
            const float cx = a[1] * b[2] - a[2] * b[1];
            const float cy = a[2] * b[0] - a[0] * b[2];
            const float cz = a[0] * b[1] - a[1] * b[0];
            if (cx * d[0] + cy * d[1] + cz * d[2] < 0.0f) m_srcElemSense[first + k] = 0;
        }
    }
}

std::unique_ptr<bool[]> gme_Sweep2D::SenseAsBools(unsigned numElems) const {
    std::unique_ptr<bool[]> s(new bool[numElems ? numElems : 1]);
    // An element past the stored flags counts as true, so a source larger than the one the flags
    // were computed for is not read out of range.
    for (unsigned e = 0; e < numElems; ++e)
        s[e] = !m_srcElemSense || e >= m_numSenseFlags || m_srcElemSense[e] != 0;
    return s;
}

bme_ElementData* gme_Sweep2D::GenerateElements(const bme_Mesh* source) const {
    if (!source) return nullptr;
    const auto sense = SenseAsBools(source->GetElementData().GetNumElems());
    return GenerateElements(sense.get(), source);
}

// The sense array needs an entry for each source element, as it is indexed by first + k. Within a
// class the rows run layer by layer: with 5 elements, element 3 of layer 2 becomes row 2 * 5 + 3 =
// 13.
bme_ElementData* gme_Sweep2D::GenerateElements(const bool* sense, const bme_Mesh* source) const {
    if (!source || !sense) return nullptr;
    const bme_ElementData& ed = source->GetElementData();
    const int n = static_cast<int>(source->GetNumNodes());
    const unsigned numClasses = ed.GetNumClasses();
    // Refuse a source with a class that would make nothing (the result would have a gap).
    for (unsigned c = 0; c < numClasses; ++c) {
        const unsigned k = ed.GetClass(c)->NumNodesPerElem();
        if (k != 3 && k != 4) return nullptr;
    }
    std::vector<bme_ElementClass*> made;
    made.reserve(numClasses);
    for (unsigned c = 0; c < numClasses; ++c) {
        const bme_ElementClass* cls = ed.GetClass(c);
        const unsigned count = cls->GetNumElems();
        const unsigned first = cls->GetFirstElemIndex();
        const bool quad = cls->NumNodesPerElem() == 4;
        const unsigned width = quad ? 8u : 6u;
        std::vector<int> conn;
        conn.reserve(static_cast<std::size_t>(count) * m_numSweepLayers * width);
        for (unsigned j = 0; j < m_numSweepLayers; ++j) {
            const int o = static_cast<int>(j) * n;
            for (unsigned k = 0; k < count; ++k) {
                const int* e = cls->GetElemConnectivity(k);
                const bool s = sense[first + k];
                if (quad) {
                    // Swapping corners 1 and 3 reverses the quadrilateral and keeps corner 0 in
                    // front. With n = 10 and j = 1, corners 0 1 2 3 give 10 11 12 13 20 21 22 23,
                    // or reversed 10 13 12 11 20 23 22 21.
                    const int q1 = s ? e[1] : e[3], q3 = s ? e[3] : e[1];
                    const int r[8] = {o + e[0], o + q1, o + e[2], o + q3, o + n + e[0], o + n + q1, o + n + e[2],
                                      o + n + q3};
                    conn.insert(conn.end(), r, r + 8);
                } else {
                    const int q1 = s ? e[1] : e[2], q2 = s ? e[2] : e[1];
                    const int r[6] = {o + e[0], o + q1, o + q2, o + n + e[0], o + n + q1, o + n + q2};
                    conn.insert(conn.end(), r, r + 6);
                }
            }
        }
        // The class takes the rows over (no copy of the connectivity).
        made.push_back(new bme_ElementClass(quad ? "C3D8R" : "C3D6", width, std::move(conn)));
    }
    return new bme_ElementData(static_cast<unsigned>(made.size()), made.data());
}
