#include "app/eqc/eqc_BasicElemQualChecks.h"

#include <algorithm>

#include "app/eqc/eqc_BasicElemClassData.h"
#include "app/eqc/eqc_BasicElemJeltvTable.h"
#include "app/eqc/eqc_ElementQualityChecks.h"
#include "app/shp/shp_ElementInversion.h"

int eqc_BasicElemQualChecks::CheckElementQuality(const eqc_JeltvArray& jeltv, const eqc_InterpolatorArray& interpolators,
                                                 const double* coordinates, const double* parameters) const {
    const shp_Topology* s = interpolators.Shape();
    if (!s || !coordinates) return 0;
    if (s->DimensionKind() != 3) return shp_ElementIsInverted(*s, coordinates) ? -2 : 0;
    // A solid is inside out where a nodal Jacobian determinant is not positive (as
    // shp_ElementIsInverted finds it): the same determinants then give the ratio, each taken once.
    double dets[shp_Topology::kMaxNodes];
    const int n = interpolators.Jacobians()->Determinants(coordinates, dets);
    if (!std::all_of(dets, dets + n, [](double d) { return d > 0.0; })) return -2;
    if (!eqc_ElementQualityChecks::Instance().ImprovedChecks()) return 0;
    const double lo = *std::min_element(dets, dets + n), hi = *std::max_element(dets, dets + n);
    const double scale = parameters && parameters[0] > 0.0 ? parameters[0] : 1.0;
    (void)jeltv;
    return lo < kJacobianRatioLimit * scale * hi ? -1 : 0;
}
