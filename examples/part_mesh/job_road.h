#pragma once
// One run of the main job on one part: the part read, then the library's job (model, estimate,
// virtual topology, controls, save, surface and volume mesh, quality, store) with the command
// line's own stages in its order (the sketch, the geometry picture, the regions, the export, the
// checks that read the stored model back, the picture), each timed, its findings told as it ends,
// then the summary. The first stage that fails, is refused or is interrupted ends the run with
// the stages' times.

#include "options.h"

// The run's exit status: 0 done, 1 the part could not be read or meshed or the mesh failed its
// checks, 2 refused (a size the run could not finish), 130 interrupted.
int RunJob(const Options& o);
