#pragma once
// The kernel's entry for bodies made outside the library. A host program that reads a part with
// Open CASCADE itself (a STEP file through the engine's own reader, say) hands the shape here and
// gets a kernel body; from then on it works on that body through the library. Only host programs
// include this header: it names the engine's shape class by declaration alone, so no Open
// CASCADE header comes in with it, and no module of the library includes it.

#include "kernel/kernel_base.h"

class BODY;
class TopoDS_Shape;

// A new, unattached body for the shape's solids, shells, faces, wires and edges, in world
// coordinates. Loose faces and faces of open shells that sew into a closed shell give its
// volume (a file may hold each face of a solid as a shell of its own); a shape of faces that close
// no volume at all gives the sheets they sew into (a sheet-metal part, a mid-surface), faces
// meeting along an edge sharing it. A shape of several
// volumes (solids, closed shells, and loose faces that sew into closed shells) gives one body whose lump holds a 3-D cell per region of material, with cells
// attached: solids that touch share the face between them, and a volume the shape holds twice
// over (as a solid and again as a shell or as faces) is one cell. The body holds copies of the
// shape's data: nothing done to the body later changes the host's shape. Fails, with `body` null and the model unchanged, with NULL_ENTITY for a null
// shape, BAD_ARGUMENT for a shape holding no face and no edge, and the kernel's error for a
// shape the conversion cannot take (a face without a surface, an edge without a curve).
outcome api_body_from_host_shape(const TopoDS_Shape& shape, BODY*& body);

// The number of volumes the shape holds as api_body_from_host_shape takes them: its solids, its
// closed shells and the closed shells its loose faces and open shells sew into. Reads the shape
// only; 0 for a null shape or one the engine cannot take.
int host_shape_volume_count(const TopoDS_Shape& shape);
