/*
 * Raises the element counts that interval matching starts from, so that curved edges and their
 * neighbours do not begin too coarse. One pass lifts an edge's count to that of its curvature
 * seeds, the other compares element lengths between edges that share a vertex on a face. Both work
 * through the density attached to a coedge and return the number of raises. The second pass reads
 * interval counts the first may have set, so it grades against curvature only when it runs
 * afterwards.
 */
#include "curvature_counts.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "dns/impl/dns_EdgeDensity.h"
#include "app/mem/mem_Alloc.h"
#include "gml/impl/gml_CoedgeGI.h"
#include "gml/impl/gml_FaceGI.h"
#include "gml/impl/gml_GeometricModel.h"

int HoldCountsToEdgeCurvature(gml_GeometricModel& model) {
    gml_GeometricModel::CompList edges;
    const int count = model.GetEdgeCoedges(edges);
    int raised = 0;
    for (int i = 0; i < count; ++i) {
        dns_EdgeDensity* d = dns_GetDensity(static_cast<const gml_CoedgeGI*>(edges[i]));
        if (!d || !d->HasCurvatureControl() || !d->GetUserSeedPosns()) continue;
        // Counts are only lifted: an edge whose interval count already reaches its element count
        // is left as it is.
        if (d->IntproNumElem() < d->NumElem()) {
            d->InitIntproSeeds();
            ++raised;
        }
    }
    return raised;
}

namespace {

// Prefers the interval count once it is positive, else the plain element count. The floor of 1
// keeps the divisions by it below defined.
int Count(const dns_EdgeDensity& d) { return std::max(1, d.IntproNumElem() > 0 ? d.IntproNumElem() : d.NumElem()); }

}  // namespace

int GradeCountsAtVertices(gml_GeometricModel& model, double ratio) {
    int raised = 0;
    // Written as a negated comparison so that a NaN ratio is turned away too.
    if (!(ratio >= 1.0)) return raised;  // below 1 no count would do
    const int faces = model.NumberOfFaces();
    for (int f = 1; f <= faces; ++f) {
        const gml_FaceGI* face = model.GetFace(f);
        if (!face) continue;
        int n = 0;
        gml_CoedgeGI** coedges = face->UniqueCoedges(n);
        if (!coedges) continue;
        std::vector<dns_EdgeDensity*> density(static_cast<std::size_t>(n));
        for (int i = 0; i < n; ++i) density[static_cast<std::size_t>(i)] = dns_GetDensity(coedges[i]);
        for (int i = 0; i < n; ++i) {
            dns_EdgeDensity* d = density[static_cast<std::size_t>(i)];
            if (!d || !(d->EdgeLength() > 0.0)) continue;
            // The finest element of the face's edges that meet this one at a vertex.
            double finest = 0.0;
            for (int j = 0; j < n; ++j) {
                const dns_EdgeDensity* e = density[static_cast<std::size_t>(j)];
                if (j == i || !e || !(e->EdgeLength() > 0.0)) continue;
                const bool meets = coedges[i]->StartVertex() == coedges[j]->StartVertex() ||
                                   coedges[i]->StartVertex() == coedges[j]->EndVertex() ||
                                   coedges[i]->EndVertex() == coedges[j]->StartVertex() ||
                                   coedges[i]->EndVertex() == coedges[j]->EndVertex();
                if (!meets) continue;
                const double length = e->EdgeLength() / Count(*e);
                if (finest == 0.0 || length < finest) finest = length;
            }
            if (finest == 0.0) continue;
            const double limit = ratio * finest;
            if (d->EdgeLength() / Count(*d) <= limit) continue;
            // Rounds up so the new elements fit the limit: length 10 with limit 4 gives 2.5, so 3
            // elements. The small subtraction keeps a quotient such as 5.0000000001 at 5 instead
            // of 6.
            d->SetIntproNumElem(static_cast<int>(std::ceil(d->EdgeLength() / limit - 1e-9)));
            ++raised;
        }
        // The coedge array is the caller's to free; the skips above stay inside the inner loops,
        // so they still reach this line.
        mem_Free(coedges);
    }
    return raised;
}
