#pragma once
// Bodies in model-database blobs: a body is written as the kernel's tagged binary save stream
// through a write callback (aci_IOfilter) and read back through a read callback. The callbacks
// belong to the database side; any pair that gives back exactly the bytes written, for the same
// lengths and swap flags, keeps blobs readable.
//
// Unlike the usual status, both functions answer 1 on success and 0 on failure.

#include "aci/impl/aci_Handles.h"
#include "aci/impl/aci_IOfilter.h"

// Writes the body that owns the given entity (a null body writes an empty list). Removes the
// geometry-side kernel attributes (ATTRIB_SG) first; sets "binary_format" and
// "binary_read_format" to 3. 0 when the entity has no owning body, the header could not be set
// or the kernel save failed (the error stored).
int cax_WriteBodyToDatabase(cax_BODY body, void* writeContext, aci_BlobWriteFunc writeFunc);
// Reads a blob into *body. On failure (a damaged blob, an empty list) *body is a new empty body
// and the result 0, with the error stored. storedVersion 1 to 14 moves the set attributes of
// cell faces onto their cells. Faceting attributes (ATTRIB_EYE) are removed from the result.
int cax_ReadBodyFromDatabase(cax_BODY* body, void* readContext, aci_BlobReadFunc readFunc, int storedVersion);

class BODY;
class ENTITY;
// For records of stored versions 1 to 14: the set attributes of every cell face of every 3-D
// cell of the body go onto the cell (an equal set already on the cell makes the face's one go).
void aci_MoveCellFaceSetsToCells(BODY* body);
// One set attribute of a cell face onto the cell.
void aci_MoveSetToCell(ENTITY* setAttrib, ENTITY* cell);
