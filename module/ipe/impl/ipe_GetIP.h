#pragma once
// Lookups of the interesting point a hit record or a scripting argument names. Each answers
// null when the model, display data, body, point or argument is missing; the point belongs to
// the model.
#include <string>

#include "ipe/impl/ipe_HitRecord.h"

class ftr_EvaluatedRep;
class gdy_DisplayRep;
class omu_Arguments;
class omu_PrimTuple;
class omu_Primitive;
struct gml_Interesting_point;

// Through the evaluated representation: the record's instance's model, its point of the number.
const gml_Interesting_point* ipe_GetIP(const ftr_EvaluatedRep& rep, const ipe_HitRecord& hit);
// Through the display representation: the instance's "brp_DisplayGeom", its body of the
// record's body id, that body's model.
const gml_Interesting_point* ipe_GetIP(const gdy_DisplayRep& rep, const ipe_HitRecord* hit);
// The first "IP" or "InterestingPoint" object of the tuple; `instanceId` is set to its record's
// instance when one is found.
const gml_Interesting_point* ipe_GetIP(const ftr_EvaluatedRep& rep, const omu_PrimTuple& tuple, unsigned& instanceId);
// The argument under the keyword (the next positional argument for an empty keyword), read as
// an "IP" object or else an "InterestingPoint" object.
const gml_Interesting_point* ipe_GetIP(const ftr_EvaluatedRep& rep, omu_Arguments& args, const std::string& keyword,
                                       unsigned& instanceId);
// The record a scripting value of either interesting-point type holds; null for any other value.
const ipe_HitRecord* ipe_RecordOf(const omu_Primitive* value);
