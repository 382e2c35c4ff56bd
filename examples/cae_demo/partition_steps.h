#pragma once
// The main job's automatic face partition, in a translation unit of its own (the model's
// component kinds and the kernel's entity-kind constants share names).

#include "cax/impl/cax_Handles.h"

// Builds the geometric model of a one-face sheet (which takes the body), prints the medial axis
// of the face (nodes and branches), partitions the face automatically and prints the pieces
// with their largest corner angle and the area they cover. True when the face was split into
// pieces without a corner above 185 degrees whose areas add up to the face's.
bool RunAutoPartition(cax_BODY sheet);

// Builds the geometric model of a planar part (a sheet body of several faces, which the model
// takes), partitions each of its faces automatically and prints, per face, the number of pieces
// it ends in and whether a split was applied (or the subdivider's message when it gave up). True
// when every face ended in pieces covering its area exactly and at least one face was split.
bool RunPartPartition(cax_BODY part);
