#pragma once
// Scene utilities of the picking side: the current scene, refreshing the viewports of one part,
// and building the point references that features take as
// input from the arguments of a scripting command.
#include "app/cow/cow_String.h"

class gcu_Scene;
class gsl_Dot;
class omu_Arguments;

// The viewer's current scene as a part scene; null when there is none or it is another kind of
// scene. The flag is the viewer's (whether a scene being set up counts) and is not needed here.
gcu_Scene* gcu_GetCurrentScene(bool settingUp = false);

// Refreshes every viewport that shows the same part as the scene (the scene's own included):
// viewports whose displayed object is a part, whose scene is exactly a part scene and whose
// primary object is the same as the scene's re-read their display options and are drawn again.
// Nothing for a null scene or one without a primary object.
void gcu_UpdateSimilarPartScenes(gcu_Scene*& scene);

// The point given as a tuple of three reals, the keyword's value (the next positional argument
// when the keyword is empty); a new plain point reference (the caller's), or null when the
// arguments hold no such tuple. The arguments are left ready for the next reading either way. A
// coordinate beyond 1e15 in magnitude, or one that is not a finite number, throws
// nex_TextException "Coordiantes out of range" and creates nothing.
gsl_Dot* gcu_CreateCoordinateDot(omu_Arguments& args, const cow_String& keyword);
// The three numbers of the coordinate tuple under the keyword, or of the first positional
// argument when the keyword is empty; false when there is no such tuple of three numbers. The
// range is the caller's to check (each command reports its own refusal).
bool gcu_ReadCoordinates(omu_Arguments& args, const cow_String& keyword, double& x, double& y, double& z);

// The limit of a coordinate given by a user or a script, and the one test of it that every
// reader of typed coordinates shares: finite and at most the limit in magnitude.
inline constexpr double gcu_kCoordinateLimit = 1e15;
bool gcu_CoordinateInRange(double value);
