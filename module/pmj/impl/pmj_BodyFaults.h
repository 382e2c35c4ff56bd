#pragma once
// The part's body as the model stage takes it when the kernel's check finds it faulty: healed
// first, and meshed as it is when what is left of the faults leaves its shape sound; refused, with
// the faces the check names, when the body does not close or a fault is one the meshers cannot
// work round. A valid body is never touched.

#include <string>
#include <vector>

#include "aci/impl/aci_Handles.h"

class gml_GeometricModel;

// Heals the faulty body (the engine's fixing of faces and wires, vertex tolerances that close
// the faces' loops) and checks it again; true when it is valid now. What was healed is told in
// `notes`, a sentence each. A solid with free edges is not healed: nothing mends a shell that does
// not close. A sheet's free edges are its boundary, and its faces are healed as a solid's.
bool HealFaultyBody(cax_BODY body, std::vector<std::string>& notes, bool sheet = false);

// For a body still faulty after healing, with its model built: JobError naming the faces the
// check names (and the free edges, when the body does not close) unless every fault leaves the
// shape sound; then a note naming them. `summary` is the model's one-line summary. A sheet is
// open by its nature: its free edges are no fault.
void AcceptSoundFaults(cax_BODY body, gml_GeometricModel& model, const std::string& summary,
                       std::vector<std::string>& notes, bool sheet = false);
