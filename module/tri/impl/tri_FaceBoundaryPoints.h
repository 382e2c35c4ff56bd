#pragma once
// The boundary points of a face meshed off its parameter plane (round a singular point, round
// its turn): each point once, and for each edge its points in order along it. An edge with seeds
// has its nodes at them; one without at equal arcs about the size apart, closer where a chord of
// the size would sag past the limit. Seams and degenerate edges (a singular point's) have none:
// such faces have them inside their meshes. The chains of one loop meet end to end, so that the
// loops follow from them (tri_FaceLoops).
#include <string>
#include <unordered_map>
#include <vector>

#include "app/gsl/gsl_Point.h"

class gml_CoedgeGI;
class gml_FaceGI;

using tri_SeedMap = std::unordered_map<const gml_CoedgeGI*, std::vector<gsl_Point>>;

// False with the reason when the face has fewer than three such points.
bool tri_FaceBoundaryPoints(const gml_FaceGI* face, double size, double sag, const tri_SeedMap& seeds,
                            std::vector<gsl_Point>& points, std::vector<std::vector<int>>& chains, std::string& why);

// The closed loops the chains make (each chain's last point the next one's first, in either
// sense), each loop's last point not its first again. Empty when some chains do not close.
std::vector<std::vector<int>> tri_FaceLoops(const std::vector<std::vector<int>>& chains);
