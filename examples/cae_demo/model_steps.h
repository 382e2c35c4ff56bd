#pragma once
// The main job's steps on the part's geometric model. They live in a translation unit of their
// own: the model's component kinds and the kernel's entity-kind constants share names.

#include "cax/impl/cax_Handles.h"

// Puts a part seed of the size on the body, builds the body's geometric model, prints its
// summary, the seeds of its edges and the mesh record made from its display facets; true when
// every step worked.
bool RunModelSteps(cax_BODY body, double seedSize);

// Reads a kernel save file the way a part is imported (the geometry file's import mode), prints
// what the file holds and the kind of part its first body makes, and returns a copy of that body
// placed by the file's transforms (null when the file held no body or could not be read).
cax_BODY ImportPartFile(const char* path);

// Softens one edge of the part between two of its faces (and the edge's two corner vertices) with
// virtual topology: the two faces then answer as one virtual face and the edges that met at the
// softened corners as virtual edges. Prints the model's summary before and after; true when the
// virtual face and edges were built.
bool RunVirtualTopology(cax_BODY body);
