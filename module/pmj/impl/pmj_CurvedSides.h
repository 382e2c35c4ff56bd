#pragma once
// The sides the face roads take inside a model's curved faces, for the estimate before meshing:
// every road sizes a curved face's inside to the sag limit where its boundary bends most (held
// to the smallest size, and on a face that turns round to the seeds' side round the bend), so a
// face bent tightly against the element size takes its area at that side, not at the element
// size.
#include <set>
#include <vector>

#include "dns/impl/dns_MeshEstimate.h"

class gml_GeometricModel;

// The curved faces whose inside side comes out below the size, each with its area (of areas,
// dns_FaceAreas' for the size) and that side; the faces named in `skip` (counted otherwise, as
// thin walls) are left out.
std::vector<dns_FaceSide> CurvedFaceSides(const gml_GeometricModel& model, double size, double sag, double smallest,
                                          const std::vector<double>& areas, const std::set<int>& skip = {});
