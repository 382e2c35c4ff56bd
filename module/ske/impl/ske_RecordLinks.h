#pragma once
// The links between the records of a stored old sketch, checked before the sketch takes any of
// them: a geometry or vertex without its id, an id named twice, a handle, owner, trim or
// dimension reference that names nothing of the sketch or an entity of another kind would leave
// a vertex the sketch frees while a geometry still stands on it.
//
// What holds after the check: every geometry and vertex has an id of its own (not 0, not
// another's of its kind); a geometry's handle ids name vertices that list the geometry among
// their owners; a vertex's owner entries name geometries of the sketch (or none, id 0), each
// role of a geometry (first and second handle, centre, n-th spline point) once, in a role that
// kind has, the first and second handle only on the vertex the geometry names; a blend trims
// geometries of the sketch; a dimension names stored geometries and vertices of the sketch.
#include <cstdint>
#include <vector>

class ske_Dim;
class ske_Geom;
class ske_SkVertex;

// One record read from a sketch's list, with the record id references of other records name
// it by.
template <class T>
struct ske_StoredEntity {
    const T* entity;
    std::uint64_t storedOid;
};

// Throws the model database's error naming the first record whose links do not hold.
void ske_CheckRecordLinks(const std::vector<ske_StoredEntity<ske_Geom>>& geoms,
                          const std::vector<ske_StoredEntity<ske_SkVertex>>& vertices,
                          const std::vector<const ske_Dim*>& dims);
