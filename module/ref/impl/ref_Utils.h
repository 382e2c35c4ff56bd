#pragma once
// Queries of reference points: the position of a picked one, whether one exists or carries a
// node label, and the node number each gets in its instance's mesh. Missing data (no model for
// the instance, no such reference point, no mesh of a named instance) gives false, a default
// point or nothing; nothing raises.
#include "app/cls/cls_xo1DArrayList.h"
#include "app/cow/cow_List.h"
#include "app/cow/cow_String.h"
#include "app/gsl/gsl_Point.h"

class brp_RefHitRecord;
class ftr_EvaluatedRep;
class ftr_FeatureList;
class geu_FeatureDescriptor;

class ref_Utils {
public:
    // The reference point's position in model coordinates (no instance placement); the default
    // point without a model or such a point.
    static gsl_Point GetPoint(const ftr_EvaluatedRep& rep, const brp_RefHitRecord& hit);
    // Whether the descriptor's feature id is one of its instance's reference points.
    static bool RefPointExists(const ftr_EvaluatedRep& rep, const geu_FeatureDescriptor* descriptor);
    static bool UserNodeLabelExists(const ftr_FeatureList& list, int instance, int id);
    // The node number of the reference point (id 0: the first one, position 0) after the
    // instance mesh's nodes: without user labels the mesh's node count + its position among the
    // sorted ids - the labelled points; with user labels an unlabelled point gets the mesh's
    // highest label + position + 1. A point whose node lies in a named instance's mesh takes
    // that mesh's index of its label. False without a model, for an unknown id, or when the
    // named instance has no mesh.
    static bool GetRefNodeNumber(const ftr_FeatureList* list, int instance, int id, int& number,
                                 cow_String& instanceName, gsl_Point& point, bool userLabels);
    // The numbers, ids and points of every reference point of the instance in ascending id
    // order; the lists are left as they are without a model or reference points.
    static void GetRefNodes(const ftr_FeatureList& list, int instance, cow_List<int>& numbers, cow_List<int>& ids,
                            cls_xo1DArrayList<gsl_Point>& points, bool userLabels);
};
