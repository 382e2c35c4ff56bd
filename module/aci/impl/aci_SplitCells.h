#pragma once
// The split of a body's 3-D cells by a sheet: the blank (the body of the cells) is cut along a
// two-dimensional copy of the face's body, trimmed to the cells first, its cells are attached
// afresh and the attributes of the old cells pass to the cells made from them.
//
// While the split runs, every face of the i-th listed cell carries a Boolean mark (0, i, 6) and
// the cell's system attributes wait on an unowned holder (0, i, 3); both are gone afterwards.

class ENTITY_LIST;
class FACE;
struct cax_Transform;

// cells: 3-D cells of one body. The placements (null: none) move the tool and the blank before
// the cut. With trim set the tool is cut to the union of the listed cells, otherwise to the
// whole blank. One modifying bracket with the kernel's cell validity check off (on again after,
// also after a failure): on failure the message is stored, every change is undone and the
// answer is false. An empty list gives false at once.
bool aci_SplitCellsWithSheet(FACE* face, ENTITY_LIST& cells, const cax_Transform* toolPlacement,
                             const cax_Transform* blankPlacement, int trim);

// The kernel Boolean that cuts a body along a sheet: the sheet's faces become internal faces of
// the body's material (the sweeps cut at a limiting sheet with it too).
int aci_SheetCutBooleanType();
