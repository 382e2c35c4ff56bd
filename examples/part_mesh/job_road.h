#pragma once
// One run of the main job on one part: the stages in order (read, sketch, model, geometry
// picture, estimate, virtual topology, controls, save, regions, surface and volume mesh, quality,
// store and the checks that read the stored model back, picture), each timed, then the summary.
// The first stage that fails, is refused or is interrupted ends the run with the stages' times.

#include "options.h"

// The run's exit status: 0 done, 1 the part could not be read or meshed or the mesh failed its
// checks, 2 refused (a size the run could not finish), 130 interrupted.
int RunJob(const Options& o);
