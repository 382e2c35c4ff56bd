#pragma once
// Carrying the element type assignments of an orphan mesh (type names and element-control
// parameters kept in its element classes) over to a rebuilt or replacing mesh record. Elements
// are matched by label; every change goes through gme_ElemTypeAssigner on the target.
#include "gme/impl/gme_DefaultElemTypes.h"

class bme_Mesh;

// Gives each target element the assignment of the source element with its label where the two
// differ and have the same basic shape; then, when anything was assigned and some target labels
// are new to the source, gives those elements (grouped by target class) the assignment of the
// source's dominant class of their basic shape. Nothing when either mesh is null or not an
// orphan mesh, or the target is not a gme_Mesh.
void gme_RegenOrphanElemAssignments(const bme_Mesh* source, bme_Mesh* target);

// Gives every element class of the target the assignment of the source's dominant class of the
// same basic shape (classes of a shape the source lacks keep theirs).
void gme_CopyOrphanElemAssignments(const bme_Mesh* source, bme_Mesh* target);

// The class standing for most elements of a basic shape: classes are grouped with the later
// classes of the same type name and equal control parameters; the first group with the largest
// element total wins and is represented by its last class. -1 when no class has the shape or
// the mesh is null.
int gme_FindDominantElemClass(const bme_Mesh* mesh, gme_BasicElementShape shape);
