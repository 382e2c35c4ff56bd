#pragma once
// Cells made by enclosing voids at chosen faces, and the removal of faces with the cellular
// topology kept consistent.
//
// With the environment variable WPJ_UNCOVER_FACE set (any value) every face removal here
// uncovers the face (the face goes, the hole is left open) instead of removing it (the
// neighbouring faces grow over the gap).

#include "aci/impl/aci_DynArray.h"

class ENTITY_LIST;
class FACE;
class outcome;

// faces: faces of one body; sides: one flag per face, read only when a single face is listed
// (flag 0: the void is enclosed on side 1, in front of the face; any other value: side 0).
// With several faces two passes try side 0, then side 1. The cells that existed before keep
// their attributes. True when new cells were made and every new cell is valid (volume not
// negative); otherwise every change since the call began is rolled back and the answer is false.
bool aci_AddCells(ENTITY_LIST& faces, aci_DynArray<int>& sides);

// Removes the face in one modifying bracket, after removing every cell of its body when
// deleteCells is set. A single-sided face between two cells is refused; one bounding a single
// cell takes that cell with it. An internal face between two cells joins them into one cell
// that carries the attributes of both; one with the same cell on both sides leaves that cell.
// A failure leaves the body as it was.
outcome aci_RemoveFace(FACE* face, bool deleteCells);
// Removes the faces of one body in order in one bracket; true for an empty list. Fails (body as
// it was) when a removal fails ("Failed to remove face", then the kernel's text) or the face
// count did not change.
bool aci_RemoveFaces(ENTITY_LIST& faces, bool deleteCells);
