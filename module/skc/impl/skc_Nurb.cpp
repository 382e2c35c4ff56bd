/*
 * Builds a spline from a kernel edge between two vertices and recognises duplicates by their
 * control points.
 */
#include "skc/impl/skc_Nurb.h"

skc_Nurb::skc_Nurb(skc_Vertex& start, skc_Vertex& end, cax_EDGE edge) {
    skc_Vertex* const vertices[2] = {&start, &end};
    SetVertexList(vertices, 2);
    SetOK(SetEdge(edge));
    if (Degree() != 0) UpdateDisplayPoints();
}

skc_Nurb::skc_Nurb(const skc_Nurb& other) : skc_Spline(other), m_NurbUid(other.m_NurbUid) {}

skc_Nurb::~skc_Nurb() = default;

int skc_Nurb::CompareDuplicate(const skc_Geom& other) const {
    if (skc_Spline::CompareDuplicate(other) != 1) return 0;
    const auto* nurb = dynamic_cast<const skc_Nurb*>(&other);
    if (!nurb) return 0;
    const auto& a = ControlPoints();
    const auto& b = nurb->ControlPoints();
    if (a.size() != b.size()) return 0;
    const std::size_t n = a.size();
    bool forward = true, backward = true;
    // Both directions are checked in one pass: P, Q, R matches R, Q, P backward. Points must agree
    // under their own operator==.
    for (std::size_t i = 0; i < n; ++i) {
        forward = forward && a[i] == b[i];
        backward = backward && a[i] == b[n - 1 - i];
    }
    return forward || backward ? 1 : 0;
}
