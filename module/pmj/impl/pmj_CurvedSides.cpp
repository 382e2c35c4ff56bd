/*
 * Turns each bent face into an area and side pair for the mesh estimate. For a face, the largest
 * finite principal curvature at its coedges' seed points goes with the size, sag and smallest size
 * into one limited side. Only a face whose side comes out below the size, and whose area is known,
 * is returned.
 */
#include "pmj/impl/pmj_CurvedSides.h"

#include <algorithm>
#include <cmath>

#include "app/gsl/gsl_Point.h"
#include "app/mem/mem_Alloc.h"
#include "gml/impl/gml_CoedgeGI.h"
#include "gml/impl/gml_FaceGI.h"
#include "gml/impl/gml_GeometricModel.h"
#include "pmj/impl/pmj_FaceMesher.h"
#include "tri/impl/tri_FaceBoundaryPoints.h"

std::vector<dns_FaceSide> CurvedFaceSides(const gml_GeometricModel& model, double size, double sag, double smallest,
                                          const std::vector<double>& areas, const std::set<int>& skip) {
    std::vector<dns_FaceSide> out;
    if (!(size > 0.0) || !std::isfinite(size)) return out;
    for (int f = 1; f <= model.NumberOfFaces(); ++f) {
        const gml_FaceGI* face = model.GetFace(f);
        // Type 1 is a plane, which has no bend to limit its side.
        if (!face || face->Type() == 1 || skip.count(f)) continue;
        // The bend at the seeds, as the roads read it at their boundary points.
        double bend = 0.0;
        int count = 0;
        std::vector<gsl_Point> seeds;
        gml_CoedgeGI** coedges = face->Coedges(count);
        for (int i = 0; i < count; ++i) {
            std::vector<double> xyz;
            if (!EdgeSeeds(*coedges[i], xyz)) continue;
            for (std::size_t k = 0; k + 2 < xyz.size(); k += 3) {
                const gsl_Point p(xyz[k], xyz[k + 1], xyz[k + 2]);
                seeds.push_back(p);
                double k1 = 0.0, k2 = 0.0;
                face->EvalPrincipalCurvature(p, k1, k2);
                // A curvature that is not finite is passed over; with none usable the bend stays
                // 0. The absolute value makes hollow and bulging bends count alike, so -4
                // outweighs 3.
                if (std::isfinite(k1) && std::isfinite(k2)) bend = std::max({bend, std::fabs(k1), std::fabs(k2)});
            }
        }
        if (coedges) mem_Free(coedges);
        const bool round = smallest > 0.0 && tri_TurnsRound(face, seeds);
        const double side = tri_SagLimitedSize(bend, size, sag, smallest, round);
        if (!(side < size)) continue;
        // Faces count from 1 and areas from 0: face 3 reads areas[2], and a face past the end is
        // left out.
        if (static_cast<std::size_t>(f) > areas.size()) continue;
        const double area = areas[static_cast<std::size_t>(f - 1)];
        if (std::isfinite(area) && area > 0.0) out.push_back({area, side});
    }
    return out;
}
