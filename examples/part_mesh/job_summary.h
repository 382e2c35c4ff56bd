#pragma once
// What the part job tells: the facts its stages gather, the summary printed from them at the end
// of a run, the virtual-topology stage's own lines, and the surface picture's caption.

#include <string>
#include <vector>

#include "datum_objects.h"
#include "evaluated_geometry.h"
#include "face_sketch.h"
#include "feature_list.h"
#include "geometry_objects.h"
#include "pmj/impl/pmj_JobStages.h"
#include "part_scene.h"
#include "pick_journal.h"
#include "pick_step.h"
#include "regions.h"
#include "sketch_transform.h"

// The facts of one run, each filled by its stage: the library's job's, then the command line's own.
struct JobFacts : JobState {
    bool tour = false;  // the tour's stages ran, and their facts below are filled
    GeometryPictureFacts geometry;
    FaceSketchFacts faceSketch;
    FeatureListFacts featureList;
    SketchTransformFacts sketchTransform;
    EvaluatedGeometryFacts evaluated;
    PartSceneFacts partScene;
    PickJournalFacts picks;
    GeometryObjectFacts geometryObjects;
    DatumObjectFacts datumObjects;
    PickStepFacts pickStep;
    RegionFacts regionFacts;
    std::vector<std::string> exported;  // the files the export stage wrote
};

// `one` when n is 1, else `many` (the word endings of the counts printed).
const char* Plural(long n, const char* one, const char* many);

// What the virtual-topology stage chose, as it goes.
void PrintVirtualChoice(const VirtualFacts& v, double elementSize);

// The picture's title and legend: the part and size, the counts, the worst quality, what the
// red marks are.
std::vector<std::string> Legend(const std::string& stem, double h, const SurfaceMesh& surface, const VolumeMesh* volume,
                                const QualityFacts* quality, int failedFace);

// The summary of a finished run of the part at path `part`, its surface picture at `picture`,
// down to the memory it took. What a host is told too (the sharp faces among them) is printed
// from the job's result.
void PrintSummary(const std::string& part, const JobFacts& facts, const pmj_JobResult& result, const std::string& picture);
