#pragma once
// The split of a body's 3-D cells by a sheet: the blank (the body of the cells) is cut along a
// two-dimensional copy of the face's body, its cells are attached afresh and the attributes of
// the old cells pass to the cells made from them.

class ENTITY_LIST;
class FACE;
struct cax_Transform;

// cells: 3-D cells of one body. The placements (null: none) move the tool and the blank before
// the cut. The trim flag is accepted; the tool is used as it is (untrimmed). One modifying
// bracket with the kernel's cell validity check off: on failure the message is stored, every
// change is undone and the answer is false. An empty list gives false at once.
bool aci_SplitCellsWithSheet(FACE* face, ENTITY_LIST& cells, const cax_Transform* toolPlacement,
                             const cax_Transform* blankPlacement, int trim);
