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
    if (shp_ElementIsInverted(*s, coordinates)) return -2;
    if (s->DimensionKind() != 3 || !eqc_ElementQualityChecks::Instance().ImprovedChecks()) return 0;
    double dets[shp_Topology::kMaxNodes];
    const int n = shp_NodalJacobianDeterminants(*s, coordinates, dets);
    const double lo = *std::min_element(dets, dets + n), hi = *std::max_element(dets, dets + n);
    const double scale = parameters && parameters[0] > 0.0 ? parameters[0] : 1.0;
    (void)jeltv;
    return lo < kJacobianRatioLimit * scale * hi ? -1 : 0;
}
