#pragma once
// The 3-D cells of a body: attaching them (with the attributes parked on the body for the cells
// handed to the new cells), removing empty cells, putting the containment of faces right where
// no cell lies, deleting chosen cells, and trimming a cutting tool to a set of cells.
//
// Parking: a Boolean mark of kind 3 on the body carries, as its own attributes, system
// attributes set aside for the body's cells while its faces change. The first cellable lump
// that gets a cell without a modification mark receives them; the mark is then lost.

class BODY;
class ENTITY_LIST;
class AcisVersion;
class outcome;

// Attaches cells to every lump that can carry them ("ct_validity_check" is 0 meanwhile, 1 after,
// also after a failure); empty cells go, and a lump that cannot carry cells loses its empty cells
// and its cell attribute when none is left. False (the body as it was, the message stored) on
// failure.
bool aci_AttachCells(BODY* body);
// Removes the empty cells of every lump (API bracket); a null body succeeds.
outcome aci_RemoveEmptyCells(BODY* body);
// Double-sided faces with inside containment and no 3-D cell on either side become outside.
void aci_SetContainment(BODY* body);
// Deletes the listed 3-D cells of one body: all of them vacated and the cellular topology lost,
// or each one removed with its cell faces. False (the body as it was) when the list is empty,
// the first cell has no body, a kernel step fails or the cell count did not change.
bool aci_DeleteCells(ENTITY_LIST& cells);
// The kernel version the cell-tool trim runs its Booleans at: 16.0.0 from 17.0.0 on, else the
// version in use.
AcisVersion aci_CellToolBooleanVersion(const AcisVersion& inUse);
// Trims the tool to the cells (each copied as a body and united first when unite is set, else
// the whole body of the first cell); the trimmed tool loses its feature and back-pointer
// attributes and the edge seeds of its sheet-face edges. Null tool or no cell: failure.
outcome aci_TrimCellCuttingTool(BODY*& tool, ENTITY_LIST& cells, bool unite);
