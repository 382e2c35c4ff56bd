#pragma once
// Putting a sketch into the model and bringing its reference geometry up to date.
//
// A sketch's rigid transform maps sketch coordinates to model coordinates: its rotation columns
// are the sketch's x axis, y axis and normal, its translation the sketch origin.
#include "gml/impl/gml_SketchOrientation.h"

class ftr_Feature;
class ftr_FeatureList;
class gml_BasePlacement;
class gml_BaseSketch;
class gsl_Matrix;
class gsl_Plane;
class gsl_StLine;

// The transform of a sketch on the plane, origin at the plane's centroid, one in-plane axis along
// the up line and the sketch turned so that the line lies on the side the orientation names:
// ON_RIGHT on the positive x side, ON_LEFT the negative x side, ON_TOP the positive y side,
// ON_BOTTOM the negative y side (no side when the line passes through the centroid). False when
// the up line is parallel to the plane's normal; the translation is set even then.
bool sktF_MakeTransform(const gsl_Plane& plane, const gsl_StLine& up, gml_SketchOrientation orientation,
                        gsl_Matrix& result);

// The same on the plane normal to the path sketch at its profile start (its tangent there,
// reversed unless forward), both taken through the path sketch's transform. False when the path
// sketch has no profile start.
bool sktF_MakeTransformFromPath(const gml_BaseSketch* path, const gsl_StLine& up, gml_SketchOrientation orientation,
                                bool forward, gsl_Matrix& result);

// Sets the sketch's transform from the plane and up line, lets the placement compute its in-plane
// offset and adds it to the translation. False when the transform cannot be made (the sketch
// unchanged), when the placement fails, or in create mode with checkJournal when the result
// differs from the transform the sketch held (a warning is issued); in the last two cases the
// sketch keeps the new transform, and the caller decides what the failure means.
bool sktF_RealignSketchOrientation(ftr_Feature* feature, const ftr_FeatureList& list, gml_BaseSketch& sketch,
                                   gml_BasePlacement& placement, const gsl_Plane& plane, const gsl_StLine& up,
                                   gml_SketchOrientation orientation, bool checkJournal);

// As sktF_RealignSketchOrientation; outside create mode, a result turned half a turn about the
// normal against the previous transform switches the orientation to its opposite and realigns
// again, leaving the caller's orientation switched when that helped.
bool sktF_RealignSketch(ftr_Feature* feature, const ftr_FeatureList& list, gml_BaseSketch& sketch,
                        gml_BasePlacement& placement, const gsl_Plane& plane, const gsl_StLine& up,
                        gml_SketchOrientation& orientation, bool checkJournal);

// Moves the reference vertices of an old sketch onto the current model vertices, circular-edge
// centres, datum points and datum-axis ends of their instances (circle centres first). In create
// mode it only removes the unused reference curves, unless WPJ_FORCE_PNT is set. Failures skip the
// vertex; a sketch that is not an old sketch is left alone. Always true.
bool sktF_RecalculateBackground(const ftr_Feature* feature, const ftr_FeatureList* list, gml_BaseSketch& sketch);
