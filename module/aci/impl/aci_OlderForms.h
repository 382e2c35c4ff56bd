#pragma once
// Which operations take their older form under the kernel version in use
// (cax_SetAcisApiVersionNumber). The current operation asks before any work and, when the
// answer is yes, hands its arguments to the older form and returns that form's result; the
// older forms never ask themselves.
//
//   healing (aci_HealBody)                       below 14.0.5
//   face removal with stitch, edge deletion,
//   vertex deletion                              14.0.5 or below
//   loop search (FindValidLoop)                  below 14.0.5
//   small-edge removal, small-face repair        below 17.0.0

class AcisVersion;

enum class aci_VersionedOperation {
    Heal,
    RemoveAndStitchFaces,
    DeleteEdges,
    DeleteVertices,
    FindValidLoop,
    RemoveSmallEdges,
    RemoveSmallFaces,
};

bool aci_TakesOlderForm(aci_VersionedOperation operation, const AcisVersion& version);
// The same for the version in use.
bool aci_TakesOlderForm(aci_VersionedOperation operation);
