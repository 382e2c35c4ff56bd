// The loft surface fitted through sections under end tangents, mapping curves and guide curves
// (Open CASCADE's through-sections builder takes none of these). Kernel sources only.
//
// The sections are run at one common parameter: each is cut at its key points (the points the
// mapping and guide curves give, else its vertices), and between two key points a point is placed
// by its fraction of the arc length. Along the loft every column of corresponding points is
// interpolated section by section (parameter k at section k) with the tangents given there, so a
// tangent's length is the derivative over one section step. Guides then pull the surface onto
// themselves: each guide's deviation from the surface is added in, weighted by a hat function
// across the guides (a lone guide moves the whole row). One face is made per interval between
// key points; faces are sewn, and closed sections give a capped solid when asked for.
#pragma once

#include <functional>
#include <vector>

#include <TopoDS_Shape.hxx>
#include <TopoDS_Wire.hxx>
#include <gp_Pnt.hxx>
#include <gp_Vec.hxx>

namespace skin_fit {

// The derivative along the loft at a point of a section, on the given edge of the section's wire
// (index in wire order, as the section is given); no tangent there when unset.
using tangent_field = std::function<gp_Vec(const gp_Pnt& point, const gp_Vec& radial, int edge)>;

struct request {
    std::vector<TopoDS_Wire> sections;
    bool closed = false;                       // every section closed
    std::vector<tangent_field> tangents;       // empty, or one (possibly unset) per section
    std::vector<std::vector<gp_Pnt>> mapping;  // each: one point per section, on it
    std::vector<TopoDS_Wire> guides;           // each touches every section
    bool solid = false;                        // capped solid (closed planar end sections)
    bool align = true;                         // run the sections one way, least twist
};

// The lofted shell or solid. Raises build_err::SKIN_FAILED (a section that a mapping point or a
// guide does not touch, key points in a different order on two sections, an engine failure).
TopoDS_Shape build(const request& req);

}  // namespace skin_fit
