#pragma once
// How far a face can travel along a direction before its boundary reaches a target face, and
// the sampled distance of one edge to a plane measured along a direction.
//
// Distances are running minima: the caller passes a distance m and gets it lowered when a
// smaller one is found; the result tells whether it was lowered.

#include "cax/impl/cax_Types.h"

class EDGE;
class FACE;

// The face's boundary edges (copied into a wire body, which is swept along s into a sheet) are
// imprinted on a copy of the target placed by the transform (its rotation angles about x, y and
// z in that order, then its translation). Every new curve where the sheet meets the target (and
// every edge of the sheet lying in the target, where the travel ends exactly on it) is sampled
// with aci_EdgeDistanceAlongDirection (plane n through P0, travel s, tolerance x). API
// bracket without update; the working bodies are deleted before it closes, so the model is left
// as it was. False, m unchanged, when the sheet does not reach the target; false with the
// error stored after any kernel failure.
bool aci_FaceDistanceUpToFace(FACE* face, const cax_Vector& n, const cax_Point& p0, const cax_Vector& s, FACE* target,
                              const cax_Transform& transform, double x, double* m);

// Adaptive samples of the edge's curve interval, the first at its start: at each sample P the
// distance |((P0 - P) . n) / (n . u)| (u: s made unit) lowers m when strictly smaller. Steps
// are the smaller of the uniform step h (at most 10 per edge) and a curvature-limited step; the
// walk stops once the rest of the interval is within one tolerance length x / |C'(t)| of its
// end, and the end itself is sampled only when a step lands on it. Runs in the caller's frame.
bool aci_EdgeDistanceAlongDirection(const EDGE* edge, const cax_Vector& n, const cax_Point& p0, const cax_Vector& s,
                                    double x, double* m);
