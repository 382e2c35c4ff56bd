#pragma once
// Save and restore of curve, surface and pcurve equations inside records (kernel io sources
// only). Analytic data are written from the equations' own values, B-spline and 2-D curve
// handles through Open CASCADE's geometry writers (GeomTools), and each equation's parameter
// map so that the restored equation evaluates exactly as the saved one.

class curve;
class surface;
class pcurve;

void write_curve_data(const curve& c);
curve* read_curve_data();            // caller owns; raises a file error on bad data
void write_surface_data(const surface& s);
surface* read_surface_data();
void write_pcurve_data(const pcurve& p);
void read_pcurve_data(pcurve& p);
