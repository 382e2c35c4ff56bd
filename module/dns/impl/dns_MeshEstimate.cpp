/*
 * Estimates triangle and tetrahedron counts by plain arithmetic, without meshing and without
 * keeping any state. The overload that takes a model collects face areas, edge lengths and element
 * counts and hands them to the one that takes plain figures. That one starts from uniform counts
 * and gathers the extra triangles of short edge elements and finer faces in a single sum, which
 * raises both totals.
 */
#include "dns/impl/dns_MeshEstimate.h"

#include <algorithm>
#include <cmath>

#include "dns/impl/dns_EdgeDensity.h"
#include "gml/impl/gml_CoedgeGI.h"
#include "gml/impl/gml_FaceGI.h"
#include "gml/impl/gml_GeometricModel.h"

dns_MeshEstimate dns_EstimateMesh(double area, double volume, const std::vector<dns_EdgeElements>& edges, double size,
                                  double smallest, const std::vector<dns_FaceSide>& finer) {
    dns_MeshEstimate e;
    // Written as a negation so that a NaN size also gives zero counts.
    if (!(size > 0.0) || !std::isfinite(size)) return e;
    const double triangle = std::sqrt(3.0) / 4.0 * size * size;
    const double tetrahedron = size * size * size / (6.0 * std::sqrt(2.0));
    e.uniformTriangles = std::max(0.0, area) / triangle;
    e.uniformTetrahedra = 1.5 * std::max(0.0, volume) / tetrahedron;
    // Capped at the size, so that a smallest size above it cannot push an element length past the
    // size.
    const double floor = smallest > 0.0 ? std::min(smallest, size) : 0.0;
    double band = 0.0;
    for (const dns_EdgeElements& edge : edges) {
        if (!(edge.length > 0.0) || edge.elements <= 0) continue;
        // With length 1, 100 elements and a floor of 0.02, s is 0.02 and only 50 elements count
        // below.
        const double s = std::max(edge.length / edge.elements, floor);
        if (s >= size) continue;
        // Elements below the smallest size are as many as the edge's length takes at that
        // size, and an edge shorter than it still makes one.
        const double elements = floor > 0.0 ? std::max(1.0, std::min<double>(edge.elements, edge.length / s))
                                            : static_cast<double>(edge.elements);
        band += elements * kBandTriangles * (1.0 - s / size);
    }
    for (const dns_FaceSide& face : finer) {
        if (!(face.area > 0.0) || !(face.side > 0.0)) continue;
        const double side = std::min(std::max(face.side, floor), size);
        // Only the excess over the uniform count is added, as the face's area is already in it: at
        // half the size a face adds three times its uniform count.
        band += face.area / (std::sqrt(3.0) / 4.0 * side * side) - face.area / triangle;
    }
    e.triangles = e.uniformTriangles + band;
    e.tetrahedra = e.uniformTetrahedra + kTetrahedraPerTriangle * band;
    return e;
}

std::vector<double> dns_FaceAreas(const gml_GeometricModel& model, double size) {
    std::vector<const gml_FaceGI*> faces;
    for (int f = 1; f <= model.NumberOfFaces(); ++f) faces.push_back(model.GetFace(f));
    return gml_FaceGI::GetAreas(faces, 1e-4 * size);
}

dns_MeshEstimate dns_EstimateMesh(const gml_GeometricModel& model, double volume, double size, double smallest,
                                  const std::vector<dns_FaceSide>& finer, const std::vector<double>* areas) {
    const std::vector<double> own = areas ? std::vector<double>() : dns_FaceAreas(model, size);
    double area = 0.0;
    for (double a : areas ? *areas : own) area += a;
    gml_GeometricModel::CompList coedges;
    const int count = model.GetEdgeCoedges(coedges);
    std::vector<dns_EdgeElements> edges;
    edges.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        const auto* coedge = static_cast<const gml_CoedgeGI*>(coedges[i]);
        const dns_EdgeDensity* d = dns_GetDensity(coedge);
        // A matched count goes before the seed's own, and an edge without a density counts as one
        // element.
        const int n = d ? (d->IntproNumElem() > 0 ? d->IntproNumElem() : d->NumElem()) : 1;
        edges.push_back({coedge->EdgeLength(), n});
    }
    return dns_EstimateMesh(area, volume, edges, size, smallest, finer);
}
