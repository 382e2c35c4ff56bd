#pragma once
// The main job's sketch step: a rectangle sketched on one side face of the part, solved and
// dragged through the constraint sketch.

#include "cax/impl/cax_Handles.h"

// Finds the side face of the block at x = 10, reads its four corners from the part, sketches a
// rectangle through them (each corner moved by up to 0.5) with one corner fixed and one side
// parallel to a fixed construction line, prints the degrees of freedom, solves it, prints its
// corner angles, drags the corner opposite the fixed one by (1, 0) and prints the moved sides.
// Before that, the part's largest planar face is redrawn edge by edge in a sketch on its plane
// and its section covered: the sheet's area must equal the face's.
// True when the sketch was solved square, the drag moved the corner and the face's sheet matched.
bool RunSketchSteps(cax_BODY block);
