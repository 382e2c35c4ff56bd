#pragma once
// An integrator whose own operations do nothing: the base's state, lists and tables alone.

#include "gml/impl/gml_VirtualCompIntegrator.h"

namespace gml_modeltest {

struct InertIntegrator : gml_VirtualCompIntegrator {
    gml_VirtualCompIntegrator* Clone() const override { return new InertIntegrator; }
    void ReleaseVirtualEntities() override {}
    void RefreshVirtualComps() override {}
    void MarkRegeneratedRegion(CompList&) override {}
    void RegenerateVirtualComps(CompList&) override {}
    void CheckCopiedModel(const gml_GeometricModel&) override {}
    void RelinkSoftVertices() override {}
};

}  // namespace gml_modeltest
