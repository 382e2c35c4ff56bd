#pragma once
// The point, line and plane references that features take as input, built from one argument of a
// scripting command that may be given as any of several kinds of object. The kinds are tried in
// a fixed order, each under the keyword (positionally when the keyword is empty); after every
// attempt the arguments are read again from the start, so a failed attempt leaves them ready
// for the next kind and for the command's own reading.
//
// Kinds, in the order tried: for points a model vertex (a vertex reference on model geometry),
// a datum point or the origin of a datum coordinate system, a mesh node, a reference point, an
// interesting point of the instance's model, then three coordinates (gcu_CreateCoordinateDot);
// for lines a model edge, an element edge, a datum axis or an axis of a datum coordinate system;
// for planes a model face, an element face or a datum plane. The part is the given primary
// object, else the argument's owner in the current model database; without one, or when the
// entity or datum is gone, the builder gives null, as for an argument of any other kind.
#include "app/cow/cow_String.h"

class ftr_PrimaryObject;
class gsl_Dot;
class gsl_Plane;
class gsl_StLine;
class omu_Arguments;

// A new point reference (the caller's), or null. A mesh node on an instance without a mesh, or an
// interesting point its model does not know, gives null. Coordinates beyond
// 1e15 in magnitude, or not finite, throw nex_TextException "Coordiantes out of range".
gsl_Dot* gcu_CreateGslDot(const ftr_PrimaryObject* primary, omu_Arguments& args, const cow_String& keyword);

// A new line reference (the caller's), or null. With `withSide`, a side (FACE1 ... SIDE2) read
// under the side keyword reverses the line when it is 107 and its name becomes the suffix
// "," + name of the path; without a side keyword the suffix names the default side. When no
// side is given under its keyword, a model edge whose object runs against the edge (its
// ForwardSense false) gives the reversed line. `path` is
// set to the argument's script path and the suffix.
gsl_StLine* gcu_CreateGslLine(const ftr_PrimaryObject* primary, omu_Arguments& args, const cow_String& keyword,
                              const cow_String& sideKeyword, cow_String& path, bool withSide);

// A new plane reference (the caller's), or null. With `withSide` a side (default 106) is read
// under the side keyword, or without one as the positional argument after the face; 107
// reverses the plane; a model face whose object sees it from its back (ForwardSense false)
// turns that once more. `path` as for lines. `planarOnly` refuses model faces that are not
// planar (every element face and datum plane is).
gsl_Plane* gcu_CreateGslPlane(const ftr_PrimaryObject* primary, omu_Arguments& args, const cow_String& keyword,
                              const cow_String& sideKeyword, cow_String& path, bool withSide, bool planarOnly);
