#pragma once
// Scene utilities of the picking side: building the point references that features take as
// input from the arguments of a scripting command.
#include "app/cow/cow_String.h"

class gsl_Dot;
class omu_Arguments;

// The point given as a tuple of three reals, read under the keyword (positionally when it is
// empty); a new plain point reference (the caller's), or null when the arguments hold no such
// tuple. The arguments are left ready for the next reading either way. A coordinate beyond 1e15
// in magnitude, or one that is not a finite number, throws nex_TextException "Coordiantes out
// of range" and creates nothing.
gsl_Dot* gcu_CreateCoordinateDot(omu_Arguments& args, const cow_String& keyword);
