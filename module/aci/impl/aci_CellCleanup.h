#pragma once
// Clean-up of a lump's cellular topology and the numbering that carries cell attributes across
// a cell split.
//
// A split under the numbering protocol, inside the caller's transaction: for each old cell,
// number its cell faces with the cell's index (aci_NumberCellFaces), park its attributes on a
// holder made with the same index (aci_ParkWPJAttribs) and invalidate it; split; clean the
// lumps' cells (aci_CleanLumpCells); then aci_RestoreAttribsAfterCellSplit with the holders
// (index = cell number). Afterwards the numbering marks are gone.

#include <vector>

class ENTITY;
class BODY;
class LUMP;
class CELL3D;
class ATTRIB_CELL;
class aci_BoolMark;
class outcome;

// Unlinks and loses the cell shells without cell face (API bracket without update).
const outcome& aci_RemoveEmptyCellShells(outcome& result, CELL3D* cell);
// Removes the empty cell shells of the 3-D cells, then the cells left without a cell face; a
// failed step stops the walk and leaves the remaining cells.
const outcome& aci_RemoveEmptyCells(outcome& result, ATTRIB_CELL* cells);
// aci_RemoveEmptyCells of the lump's cell attribute, when it has one.
const outcome& aci_CleanLumpCells(outcome& result, LUMP* lump);
// Vacates every valid 3-D cell of the body or lump, strips the cells' system attributes and
// removes the cellular topology with the faces' cell-face attributes. False (nothing changed)
// when a cell cannot be vacated or the removal fails.
bool aci_DeleteCellTopology(ENTITY* entity);
// The same without vacating the cells.
void aci_RemoveCells(ENTITY* entity);
// The first 3-D cell of the list without a modification mark, or null.
CELL3D* aci_FindCellWithoutModOp(ATTRIB_CELL* cells);
// Every cell face of the cell gets a numbering mark (0, number, 6).
void aci_NumberCellFaces(CELL3D* cell, int number);
// Every face of the cell gets a mark (0, number, 6) on the face itself, so that the number
// survives a change that makes the cell faces afresh (faces cut or replaced, cells attached
// again).
void aci_MarkCellFaces(CELL3D* cell, int number);
// Numbers each 3-D cell of the body after the first face mark of aci_MarkCellFaces it meets (the
// numbering aci_RestoreAttribsAfterCellSplit reads), then loses every face mark of the body.
void aci_NumberCellsFromFaceMarks(BODY* body);
// The number of the first numbered cell face of the cell, -1 when none; with lose every
// numbering mark of its cell faces is lost.
int aci_GetCellNumber(CELL3D* cell, bool lose);
// Gives each numbered cell the attributes parked on the holder of its number: the first cell
// of a number receives them by move, later cells of the same number hear a split of the
// holder's attributes onto them. False when a number has no holder (what was moved stays).
bool aci_RestoreAttribsAfterCellSplit(ENTITY* entity, std::vector<aci_BoolMark*>& holders);
