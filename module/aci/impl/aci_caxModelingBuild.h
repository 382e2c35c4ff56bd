#pragma once
// Flat interface of the construction of whole bodies: lofts, sweeps, and the merges and
// subtractions of placed bodies.
//
// A body handle that receives a result is written with the new body, or null when none was
// made. Status 0 means success, 1 failure, unless said otherwise. None of these throws across
// the interface, except that a kernel interrupt noticed inside a modifying bracket is raised
// again.

#include "aci/impl/aci_EntityList.h"
#include "aci/impl/aci_Handles.h"
#include "cax/impl/cax_Types.h"

// --- lofts
// Tangent-law loft through the sections (one entity each), with one tangent direction and one
// factor per section and rowCount mapping curves (row i: one point, three reals, per section).
// Returns 0 always; *ok is 1 when a body was made, else 0.
int cax_Modeling_Loft(cax_ENTITY_LIST* sections, cax_Vector* tangents, double* factors, double** rows, int rowCount,
                      cax_BODY* result, int solid, int* ok);
// Section loft: n lists of coedges, end conditions (kind, angle, magnitude) at both ends; preview
// gives a wire body of the loft's edges.
int cax_Modeling_NewLoft(int n, cax_ENTITY_LIST* sections, cax_BODY* result, int solid, int startKind,
                         double startAngle, double startMagnitude, int endKind, double endAngle, double endMagnitude,
                         int preview);
// Guided loft: n section lists along m path lists (each one simple chain of coedges).
int cax_Modeling_NewLoftUsingEntities(int n, cax_ENTITY_LIST* sections, cax_BODY* result, int solid, int m,
                                      cax_ENTITY_LIST* paths, int virtualGuides, int preview);
// Default end angles and magnitudes of a loft between the first and the last section.
int cax_Modeling_ComputeLoftDefaultTangent(cax_ENTITY_LIST* first, cax_ENTITY_LIST* last, int startKind,
                                           double* startAngle, double* startMagnitude, int endKind, double* endAngle,
                                           double* endMagnitude);

// --- sweeps. *body holds the profile on entry and the result (or null) afterwards.
// The profile placed by `first` and aligned with the path's start (direction and, when given,
// point), the path placed by `second` (null: neither moves); cut at the limiting face when one is
// given.
int cax_Modeling_SweepModel(cax_COEDGE* path, cax_Point* point, cax_Vector* direction, cax_Transform* first,
                            cax_Transform* second, cax_BODY* body, cax_FACE* limitingFace);
// The profile as it lies, with draft and twist angles (degrees) and an optional centre of twist.
int cax_Modeling_SweepModel1(cax_COEDGE* path, cax_BODY* body, cax_FACE* limitingFace, double draftAngle,
                             double twistAngle, cax_Point* centreOfTwist);

// --- merges and subtractions. Transforms: one per body, contiguous; *failed receives a new array
// of the indices of the bodies that could not be united or subtracted (the caller releases it).
// On copies of the bodies (the given bodies are not changed); regularise passed on.
int cax_Modeling_MergeBodies(cax_BODY* result, cax_ENTITY_LIST* bodies, cax_Transform* transforms, int transformCount,
                             int regularise, cax_IntArray* failed);
int cax_Modeling_SubtractBodies(cax_BODY* result, cax_BODY* blank, cax_Transform* blankTransform,
                                cax_ENTITY_LIST* tools, cax_Transform* toolTransforms, int toolTransformCount,
                                cax_IntArray* failed, int skipPreparation);
// On the bodies themselves: each ends in the result, consumed, or deleted.
int cax_Modeling_NewMergeBodies(cax_ENTITY_LIST* bodies, cax_Transform* transforms, int regularised,
                                cax_BODY* result, cax_IntArray* failed);
int cax_Modeling_NewSubtractBodies(cax_BODY* blank, cax_Transform* blankTransform, cax_ENTITY_LIST* tools,
                                   cax_Transform* toolTransforms, int prepare, cax_BODY* result,
                                   cax_IntArray* failed);
