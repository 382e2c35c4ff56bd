#pragma once
// Helpers shared by the source files of gcu_GeomCommandObj (not for use outside the module).
#include <string>

#include "gcu/impl/gcu_GeomCommandObj.h"

class bmg_HitRecord;

namespace gcu_geomcmd {

// Mesh entity kinds (bme_CType).
constexpr int kNode = 1000;
constexpr int kElemEdge = 1001;
constexpr int kElemFace = 1002;
constexpr int kElement = 1003;

// The current part scene's primary object unless another lookup was set.
gcu_GeomCommandObj::PrimaryObjectLookup& Lookup();

std::string Str(const cow_String& s);

// Appends the text, as "keyword=text" when there is a keyword.
void Append(omu_PrimTuple& out, const cow_String& keyword, const std::string& text);

// A new tuple of the three numbers in the journal's digits.
omu_PrimTuple* Triple(double x, double y, double z);

const brp_HitRecord* GeometryHit(const gdy_HitRecord* hit);

const bmg_HitRecord* MeshHit(const gdy_HitRecord* hit);

// The row of the temporaries table of a kind bit (the first row for none).
const gcu_GeomCommandObj::Row& RowOf(int bit);

}  // namespace gcu_geomcmd
