#pragma once
// Combining lists of placed bodies (union, subtraction) on copies of them, and the numbering of a
// body's topology with persistent ids and modification-operation ids.

#include <vector>

#include "aci/impl/aci_DynArray.h"

class BODY;
struct cax_Transform;

// Unites copies of the bodies (cells, back pointers, mesh marks and every system attribute
// removed; each placed by its transform) into *result: the first copy, then each later one in
// turn. A union that fails leaves its body out and appends its index to failed. True when fewer
// than two bodies were given or at least two took part; with no body *result is null. The given
// bodies are never changed.
bool aci_MergeBodies(BODY** result, const std::vector<BODY*>& bodies, const std::vector<cax_Transform>& placements,
                     bool regularise, aci_DynArray<int>& failed);
// Subtracts the merged tools from a copy of the blank (cells kept, back pointers, mesh marks and
// system attributes removed, placed by the blank placement): the copy becomes *result. False
// (*result null, nothing left behind) when the tools cannot be merged or the subtraction fails;
// the given bodies are never changed.
bool aci_SubtractBodies(BODY** result, BODY* blank, const cax_Transform& blankPlacement,
                        const std::vector<BODY*>& tools, const std::vector<cax_Transform>& toolPlacements,
                        aci_DynArray<int>& failed, bool skipPreparation);
// API bracket: every vertex, coedge, face and 3-D cell (in that order) is given a modification-
// operation id and a persistent id from its kind's counter where it has none; with overwrite
// only the modification-operation ids are set to the current one. The int is not used.
void aci_AddPersIds(BODY* body, int unused, bool overwrite);
// aci_AddPersIds with overwrite; nothing for no body.
void aci_OverwriteModOpIds(BODY* body, int unused);
