#pragma once
// The point, line and plane references that features take as input, built from one argument of a
// scripting command that may be given as any of several kinds of object. The kinds are tried in
// a fixed order, each under the keyword (positionally when the keyword is empty); after every
// attempt the arguments are read again from the start, so a failed attempt leaves them ready
// for the next kind and for the command's own reading.
//
// Kinds built here: a mesh node for points, an element edge for lines, an element face for
// planes, and three coordinates for points (gcu_CreateCoordinateDot). The scripting objects of
// model vertices, edges, faces, datums, reference points and interesting points are not part of
// this module; an argument of those kinds, like any other, gives no reference.
#include "app/cow/cow_String.h"

class ftr_PrimaryObject;
class gsl_Dot;
class gsl_Plane;
class gsl_StLine;
class omu_Arguments;

// A new point reference (the caller's), or null. The part is the given primary object, else the
// argument's owner. A mesh node on an instance without a mesh gives null. Coordinates beyond
// 1e15 in magnitude, or not finite, throw nex_TextException "Coordiantes out of range".
gsl_Dot* gcu_CreateGslDot(const ftr_PrimaryObject* primary, omu_Arguments& args, const cow_String& keyword);

// A new line reference (the caller's), or null. With `withSide`, a side (FACE1 ... SIDE2) read
// under the side keyword reverses the line when it is 107 and its name becomes the suffix
// "," + name of the path; without a side keyword the suffix names the default side. `path` is
// set to the argument's script path and the suffix.
gsl_StLine* gcu_CreateGslLine(const ftr_PrimaryObject* primary, omu_Arguments& args, const cow_String& keyword,
                              const cow_String& sideKeyword, cow_String& path, bool withSide);

// A new plane reference (the caller's), or null. With `withSide` a side (default 106) is read
// under the side keyword, or without one as the positional argument after the face; 107
// reverses the plane. `path` as for
// lines. `planarOnly` refuses faces that are not planar (every element face here is).
gsl_Plane* gcu_CreateGslPlane(const ftr_PrimaryObject* primary, omu_Arguments& args, const cow_String& keyword,
                              const cow_String& sideKeyword, cow_String& path, bool withSide, bool planarOnly);
