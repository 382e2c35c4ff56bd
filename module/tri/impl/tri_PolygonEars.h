#pragma once
// The triangles of a polygon in a plane, with holes, by cutting its ears (a convex corner with no
// other corner inside its triangle), the fattest first, so that the start mesh the triangle
// refiner's swaps begin from has few slivers. Each hole is first joined to the polygon by a
// bridge (a side to the nearest corner it sees, crossing no side), walked against the polygon's
// turn, so that polygon and holes are one loop touching itself along the bridges. A corner's
// ear is kept from cut to cut and only the two corners beside a cut are judged again: the cost
// grows as the square of the corners.
#include <array>
#include <vector>

#include "app/gsl/gsl_Point.h"

// Indices into `at` (x and y used); triangles counter-clockwise. Empty when the polygon is not
// simple, a hole lies outside it or crosses it, or no bridge reaches a hole.
std::vector<std::array<int, 3>> tri_PolygonEars(const std::vector<gsl_Point>& at, std::vector<int> polygon,
                                                std::vector<std::vector<int>> holes = {});
