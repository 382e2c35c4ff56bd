/*
 * Sets the defaults of an element-control record, stores its type name, raises its defined flags
 * and compares two records. The constructor starts with all defined flags down; the inline setters
 * then change numbers alone, so FlagDataChanges must run afterwards for the flags to reflect them.
 * Equality reads the flags and not the numbers, so a comparison made before that step does not
 * notice a changed number.
 */
#include "cax/impl/cax_ElemCtrlParams.h"

#include <cmath>
#include <cstring>

namespace {
// An absolute tolerance, not scaled by the value: a length ratio of 0.1 + 1e-12 still counts as
// the default.
constexpr double kFlagThreshold = 1e-10;

// Can only turn a flag on. A false condition leaves the flag as it was, so a flag raised earlier
// survives later calls.
void RaiseWhen(bool condition, bool& flag) {
    if (condition) flag = true;
}
}  // namespace

// The defaults 0.1 and 1.0 are repeated as literals in FlagDataChanges. Change both places
// together, or an untouched record will have its flags raised.
cax_ElemCtrlParams::cax_ElemCtrlParams()
    : m_elemType{},
      m_geomOrder(ORDER_UNKNOWN),
      m_elemLibrary(LIB_UNKNOWN),
      m_hrGlsStiffnessDefined(false),
      m_bendingHrGlsDefined(false),
      m_drillingHrGlsDefined(false),
      m_lengthRatioDefined(false),
      m_maxDegradationDefined(false),
      m_viscosityDefined(false),
      m_hrGlsStiffness(0.0),
      m_bendingHrGls(0.0),
      m_drillingHrGls(0.0),
      m_lengthRatio(0.1),
      m_maxDegradation(0.0),
      m_viscosity(0.0),
      m_kinematicSplit(KINESPLIT_UNKNOWN),
      m_hourglassCtrl(HRGLSCTRL_UNKNOWN),
      m_distortionCtrl(DISTCTRL_UNKNOWN),
      m_weightFactor(0.5),
      m_soAccuracy(SACCURACY_UNKNOWN),
      m_stressRate(STRESSRATE_UNKNOWN),
      m_elemDeletion(UNKNOWN_ELEM_DELETION),
      m_displHrGlsDefined(false),
      m_rotHrGlsDefined(false),
      m_oopDispHrGlsDefined(false),
      m_linearBulkViskDefined(false),
      m_quadraticBulkViskDefined(false),
      m_displHrGls(1.0),
      m_rotHrGls(1.0),
      m_oopDispHrGls(1.0),
      m_linearBulkVisk(1.0),
      m_quadraticBulkVisk(1.0) {
    SetElemType("NOT_APPLICABLE");
}

void cax_ElemCtrlParams::SetElemType(const char* name) {
    // Clearing the whole buffer first supplies the terminator and leaves nothing of a longer
    // earlier name behind.
    std::memset(m_elemType, 0, sizeof(m_elemType));
    if (!name) return;
    // Stops at 15 so that the last byte stays zero. "NOT_APPLICABLE" has 14 characters and is
    // stored whole; a name of 20 characters keeps its first 15.
    std::size_t n = 0;
    while (n < kElemTypeSize - 1 && name[n] != '\0') ++n;
    std::memcpy(m_elemType, name, n);
}

void cax_ElemCtrlParams::FlagDataChanges(const cax_ElemCtrlParams& /*reference*/) {
    RaiseWhen(m_hrGlsStiffness > kFlagThreshold, m_hrGlsStiffnessDefined);
    RaiseWhen(m_bendingHrGls > kFlagThreshold, m_bendingHrGlsDefined);
    RaiseWhen(m_drillingHrGls > kFlagThreshold, m_drillingHrGlsDefined);
    // A ratio of 0.05 is 0.05 away from the default and raises the flag; setting it back to 0.1
    // later does not lower it.
    RaiseWhen(std::fabs(m_lengthRatio - 0.1) > kFlagThreshold, m_lengthRatioDefined);
    RaiseWhen(std::fabs(m_displHrGls - 1.0) > kFlagThreshold, m_displHrGlsDefined);
    RaiseWhen(std::fabs(m_rotHrGls - 1.0) > kFlagThreshold, m_rotHrGlsDefined);
    RaiseWhen(std::fabs(m_oopDispHrGls - 1.0) > kFlagThreshold, m_oopDispHrGlsDefined);
    RaiseWhen(std::fabs(m_linearBulkVisk - 1.0) > kFlagThreshold, m_linearBulkViskDefined);
    RaiseWhen(std::fabs(m_quadraticBulkVisk - 1.0) > kFlagThreshold, m_quadraticBulkViskDefined);
    RaiseWhen(m_maxDegradation > kFlagThreshold, m_maxDegradationDefined);
    RaiseWhen(m_viscosity > kFlagThreshold, m_viscosityDefined);
}

bool cax_ElemCtrlParams::operator==(const cax_ElemCtrlParams& o) const {
    if (this == &o) return true;
    // Two records with displacement factors 2.0 and 3.0, both flagged, compare equal. The weight
    // factor has no flag, so it plays no part here.
    return std::strncmp(m_elemType, o.m_elemType, kElemTypeSize) == 0 && m_geomOrder == o.m_geomOrder &&
           m_elemLibrary == o.m_elemLibrary && m_kinematicSplit == o.m_kinematicSplit &&
           m_hourglassCtrl == o.m_hourglassCtrl && m_distortionCtrl == o.m_distortionCtrl &&
           m_soAccuracy == o.m_soAccuracy && m_stressRate == o.m_stressRate && m_elemDeletion == o.m_elemDeletion &&
           m_hrGlsStiffnessDefined == o.m_hrGlsStiffnessDefined && m_bendingHrGlsDefined == o.m_bendingHrGlsDefined &&
           m_drillingHrGlsDefined == o.m_drillingHrGlsDefined && m_lengthRatioDefined == o.m_lengthRatioDefined &&
           m_maxDegradationDefined == o.m_maxDegradationDefined && m_viscosityDefined == o.m_viscosityDefined &&
           m_displHrGlsDefined == o.m_displHrGlsDefined && m_rotHrGlsDefined == o.m_rotHrGlsDefined &&
           m_oopDispHrGlsDefined == o.m_oopDispHrGlsDefined &&
           m_linearBulkViskDefined == o.m_linearBulkViskDefined &&
           m_quadraticBulkViskDefined == o.m_quadraticBulkViskDefined;
}
