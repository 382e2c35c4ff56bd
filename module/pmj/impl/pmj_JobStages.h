#pragma once
// The part job's stages in order, as every caller runs them (pmj_MeshBody over a body,
// pmj_ModelJob over a host's model, the command line with stages and printing of its own): each
// timed, the host's callbacks standing in for the work-in-progress sink, what they found
// gathered into the result.
#include <memory>
#include <string>

#include "dns/impl/dns_MeshEstimate.h"
#include "pmj/impl/pmj_PartJob.h"
#include "pmj/pmj_MeshJob.h"

class cmdC_WIPSink;

// What the stages found, filled stage by stage: a caller inside the library reads it from its
// own stages and callbacks while the job runs, and keeps the meshes after it.
struct JobState {
    ModelFacts model;
    DelaunaySplitFacts split;
    // The element size before the seeds, halved as asked, and the estimate the job made at it
    // from the area and volume alone.
    double size = 0.0;
    dns_MeshEstimate estimate;
    VirtualFacts virtualFacts;
    SeedFacts seeds;
    SurfaceMesh surface;
    CrossingFacts crossings;
    SolidRebuildFacts rebuild;  // a solid whose own faces crossed, rebuilt (the stages then ran again)
    VolumeMesh volume;
    QualityFacts quality;
    StoreFacts stored;
    // The surface stage's failure, with the faces meshed before it; null when none.
    std::shared_ptr<const FaceFailure> faceFailure;
    bool meshed = false;  // the run got through every stage
};

// Why the options cannot be meshed with; empty when they can. hostModel: the job runs on a model
// the host holds, which the options may not change.
std::string JobOptionError(const pmj_JobOptions& options, bool hostModel);

// Runs the stages on the job; state (when given) takes what they find as they go. The library's
// reports (milestones, warnings, errors, prints) also go to `reports` while the job runs (when
// null they are dropped). The database is written beside an earlier one and put in its place at
// the end (DatabaseSwap); with swapDatabase false it is written where the options say, the
// caller swapping it over a longer run of its own.
pmj_JobResult RunJobStages(PartJob& job, bool hostModel, const pmj_JobOptions& options,
                           const pmj_JobCallbacks& callbacks, JobState* state = nullptr,
                           cmdC_WIPSink* reports = nullptr, bool swapDatabase = true);

// The peak resident size of this process so far (VmHWM), in KB; 0 where the system does not tell.
long PeakResidentKB();

// A count for reading: whole below a million, else in millions.
std::string CountText(double n);

// What a solid rebuild split where the solid touched itself, for the sentence on the rebuild:
// empty for no face, else "; N face(s) split where it touches itself along a line".
std::string TouchingText(int faces);
