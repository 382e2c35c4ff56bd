#pragma once
// What the source files of aci_Repair share (not for use outside the module): the kinds of the
// marks they hang on entities and the stage codes of the milestone function.

namespace aci_repair {

constexpr int kStitchMarkKind = 10;
// Mark that follows a new face through its join to the part body (the join may replace it).
constexpr int kNewFaceMarkKind = 13;

// Repair stage codes of the milestone function.
constexpr int kStageEnd = 0;
constexpr int kStageStitchNewFace = 1;
constexpr int kStageCheckValidity = 2;
constexpr int kStagePreprocess = 3;
constexpr int kStageSimplify = 4;
constexpr int kStageStitch = 5;
constexpr int kStageGeomBuild = 6;
constexpr int kStageInternalPartitions = 10;
constexpr int kStageTightenGaps = 16;

}  // namespace aci_repair
