#pragma once
// The part job's stages in order, as the host's calls run them (pmj_MeshBody over a body,
// pmj_ModelJob over a host's model): each timed, the host's callbacks standing in for the
// work-in-progress sink, what they found gathered into the result.
#include <string>

#include "pmj/impl/pmj_PartJob.h"
#include "pmj/pmj_MeshJob.h"

// The meshes a run leaves for its caller (meshed: the run got through every stage).
struct JobMeshes {
    SurfaceMesh surface;
    VolumeMesh volume;
    bool meshed = false;
};

// Why the options cannot be meshed with; empty when they can. hostModel: the job runs on a model
// the host holds, which the options may not change.
std::string JobOptionError(const pmj_JobOptions& options, bool hostModel);

// Runs the stages on the job; keep (when given) takes the meshes of a run that got through.
pmj_JobResult RunJobStages(PartJob& job, bool hostModel, const pmj_JobOptions& options,
                           const pmj_JobCallbacks& callbacks, JobMeshes* keep);
