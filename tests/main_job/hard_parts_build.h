#pragma once
// The generator's building blocks, shared by its two files of parts (hard_parts.cpp and
// hard_parts_more.cpp). Open CASCADE's types stand here: only the generator includes it.

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include <Geom_BSplineCurve.hxx>
#include <TopoDS_Edge.hxx>
#include <TopoDS_Shape.hxx>
#include <TopoDS_Wire.hxx>
#include <gp_Ax1.hxx>
#include <gp_Pnt.hxx>
#include <gp_Trsf.hxx>

namespace hard_parts {

constexpr double kPi = 3.14159265358979323846;

// Thrown by a builder that could not make its part; Write returns the reason.
struct Failed {
    std::string why;
};

using Builder = std::pair<std::string, std::function<TopoDS_Shape()>>;

// The second set of parts, after the first in Names().
const std::vector<Builder>& MoreBuilders();

TopoDS_Shape Fuse(const TopoDS_Shape& a, const TopoDS_Shape& b);
TopoDS_Shape CutAll(const TopoDS_Shape& a, const std::vector<TopoDS_Shape>& tools);
TopoDS_Shape FuseAll(const TopoDS_Shape& a, const std::vector<TopoDS_Shape>& tools);
TopoDS_Shape Moved(const TopoDS_Shape& s, const gp_Trsf& t);
TopoDS_Shape Rotated(const TopoDS_Shape& s, const gp_Ax1& axis, double angle);
Handle(Geom_BSplineCurve) Interpolated(const std::vector<gp_Pnt>& pts, bool periodic = false);
// A polygon through the points, closed when asked.
TopoDS_Wire PolyWire(const std::vector<gp_Pnt>& pts, bool close);
// The edges of `s` for which `keep(edge)` holds.
std::vector<TopoDS_Edge> EdgesWhere(const TopoDS_Shape& s, const std::function<bool(const TopoDS_Edge&)>& keep);
gp_Pnt Mid(const TopoDS_Edge& e);
// The solids of the parts in one compound: several bodies in one file.
TopoDS_Shape Compound(const std::vector<TopoDS_Shape>& parts);
// The body hollowed to walls `wall` thick, open at its planar face at the height `top`.
TopoDS_Shape Hollowed(const TopoDS_Shape& body, double top, double wall);
// A solid of a profile swept along a helix round the z axis of radius `radius` from the height
// `z0`, rising `pitch` a turn for `turns` turns; the profile's plane is held to the axis.
TopoDS_Shape HelicalSweep(const TopoDS_Wire& profile, double radius, double z0, double pitch, double turns);

}  // namespace hard_parts
