#pragma once
// A part whose model sketches take reference lines on: kept apart from the kernel's headers,
// whose component kinds share names with the model's.
#include <memory>

#include "app/ftr/ftr_FeatureList.h"
#include "app/gsl/gsl_References.h"
#include "cax/impl/cax_Handles.h"

class gml_CoedgeGI;
class gml_GeometricModel;

namespace skc_model {

// A feature list whose part (instance 1000) has the model of the body, with persistent ids.
class ModelPart {
public:
    explicit ModelPart(cax_BODY body);
    ftr_FeatureList list;
    // A new reference line (the caller owns it) on the coedge of the curve kind (1 straight,
    // 2 elliptical, 3 interpolated) whose ends lie at height z; null when there is none.
    gsl_StLine* EdgeLine(int type, double z);
    // The kernel edge of that coedge; null when there is none.
    cax_EDGE Edge(int type, double z) const;

private:
    const gml_CoedgeGI* Find(int type, double z) const;
    const gml_GeometricModel* m_Model = nullptr;
};

// The descriptors' override-index switch.
void SetOverRideIndex(bool on);

}  // namespace skc_model
