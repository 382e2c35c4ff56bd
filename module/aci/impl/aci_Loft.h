#pragma once
// Lofts: solid or sheet bodies through a row of cross-sections, with the kernel's lofting and
// skinning interfaces. Each loft runs in one modifying bracket with the kernel's cell validity
// check off (on again after, also after a failure): a failed loft stores its message, undoes every
// kernel change and hands back no body. After a successful loft the empty cells of the result are
// removed.
//
// Debug output: at a positive debug level the result is saved to "loft.sat" (a preview to
// "preview_loft.sat"); at level 2 the section and guided lofts also write the kernel journal
// "LOFT_TANGENT" or "LOFT_PATH" and the section loft the section wires "wire-<i>.sat".
//
// Limits of the kernel layer: end tangents, tangent factors and mapping curves are accepted
// without shaping the surface, and only one guide curve is taken.

#include "cax/impl/cax_Types.h"

class BODY;
class ENTITY;
class ENTITY_LIST;
class skin_options;

// Tangent-law loft: each section entity's coedges, a direction (zero: none) and a magnitude per
// section, and zero or more mapping curves of one point (three reals) per section.
bool aci_Loft(ENTITY** sections, int count, const cax_Vector* directions, const double* magnitudes,
              const double* const* mappingPoints, int mappingCount, BODY** result, bool solid);

// The skinning options of the tangent-law loft: arc length off, no-twist on unless mapping
// curves are given, align and simplify on, perpendicular off, closed off, solid as asked.
skin_options aci_TangentLoftSkinOptions(bool mapping, bool solid);

// End-condition kinds: 0 none, 1, 2, 3 (a kind-3 angle is in degrees).
struct aci_LoftRecord {
    int count = 0;
    ENTITY_LIST* sections = nullptr;   // coedges per section
    BODY** result = nullptr;
    bool solid = true;
    int startKind = 0;
    double startAngle = 0.0;
    double startMagnitude = 0.0;
    int endKind = 0;
    double endAngle = 0.0;
    double endMagnitude = 0.0;
    bool preview = false;
};

// Section loft (a preview gives a wire body of the loft's edges).
bool aci_NewLoft(const aci_LoftRecord& record);
// Guided loft: each path (a list of coedges forming one simple chain) becomes one guide edge.
bool aci_NewLoftUsingEntities(int count, ENTITY_LIST* sections, BODY** result, bool solid, int pathCount,
                              ENTITY_LIST* paths, bool virtualGuides, bool preview);
// Default end angles and magnitudes of a loft from its first and last section. True at once
// (nothing changed) when either kind is 0.
bool aci_ComputeLoftDefaultTangent(ENTITY_LIST& first, ENTITY_LIST& last, int startKind, double* startAngle,
                                   double* startMagnitude, int endKind, double* endAngle, double* endMagnitude);
