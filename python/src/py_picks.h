#pragma once
// Picks: what a script hands the part's mesh controls, sets and surfaces as the entities to act
// on: a geometry sequence, one entity object, or a list or tuple of those, all of the part's own
// geometry and of the kinds the operation takes. A pick of another part, of the wrong kind or
// naming an entity that no longer exists raises (TypeError, ValueError, IndexError).
#include <initializer_list>
#include <string>

#include "app/cow/cow_List.h"
#include "brp/impl/brp_HitRecord.h"
#include "gml/impl/gml_InstanceGC.h"
#include "py_part.h"

namespace cae_py {

struct Pick {
    brp_HitRecord::brp_CType kind = brp_HitRecord::NONE;  // NONE: the pick was empty
    cow_List<gml_InstanceGC> components;
};

// The kind's name in messages ("edges").
const char* KindName(brp_HitRecord::brp_CType kind);

// `what` names the argument in messages ("edges", "regions").
Pick ReadPick(PartState& part, const py::handle& value, std::initializer_list<brp_HitRecord::brp_CType> kinds,
              const char* what);

}  // namespace cae_py
