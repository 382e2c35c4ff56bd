#pragma once
// The solver's geometric check of one element from its node coordinates.
//   below -1 (-2): failure, the element is inside out (shp_ElementIsInverted);
//   -1: warning, a solid whose smallest nodal Jacobian determinant is below 0.1 times its
//       largest (the limit is scaled by the first parameter) while the improved checks are on;
//    0: passed.
struct eqc_JeltvArray;
class eqc_InterpolatorArray;

class eqc_BasicElemQualChecks {
public:
    static constexpr double kJacobianRatioLimit = 0.1;
    // coordinates: x, y, z per node for at least interpolators.NumNodes() nodes; parameters: 3
    // values ({1, 0, 0} for the standard limits). A type without interpolators passes.
    int CheckElementQuality(const eqc_JeltvArray& jeltv, const eqc_InterpolatorArray& interpolators,
                            const double* coordinates, const double* parameters) const;
};
