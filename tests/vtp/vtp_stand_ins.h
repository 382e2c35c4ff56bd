#pragma once
// Stand-ins for the virtual-topology tests: interface objects over real entities of a model
// whose topology answers are the test's, for cases the kernel does not build (an edge of three
// faces, two closed edges at one vertex, a spur, two coedges of one edge in one sense).
// Making an interface object points its entity's back pointer at it; the stand-ins hand it
// back to the model's own object at once, so the model is unchanged while they live.

#include <cstddef>
#include <vector>

#include "aci/impl/aci_caxBackPointer.h"
#include "app/mem/mem_Alloc.h"
#include "gml/impl/gml_CoedgeGI.h"
#include "gml/impl/gml_VertexGI.h"

namespace vtp_stand_ins {

// Making an interface object points its entity's back pointer at it: hand the entity back to
// the model's own object.
template <class T>
void GiveBack(const T& over, const gml_GeometricComponent* stand_in) {
    cax_ENTITY e = over.CaxRepresentation();
    cax_BackPointer_Change(&e, const_cast<T*>(&over), stand_in->PtrOriginalGC(), 0);
}

// A coedge over a real coedge's entity whose partner ring, loop neighbours and end vertices are
// the test's (each left null keeps the real answer).
struct StandInCoedge : gml_CoedgeGI {
    explicit StandInCoedge(const gml_CoedgeGI& over) : gml_CoedgeGI(*over.Model(), over.CaxRepresentation()) {
        GiveBack(over, this);
    }
    gml_CoedgeGI* NextOnEdge() const override { return ring ? ring : gml_CoedgeGI::NextOnEdge(); }
    const gml_CoedgeGI* Previous() const override { return previous ? previous : gml_CoedgeGI::Previous(); }
    const gml_CoedgeGI* Next() const override { return next ? next : gml_CoedgeGI::Next(); }
    const gml_VertexGI* StartVertex() const override { return start ? start : gml_CoedgeGI::StartVertex(); }
    const gml_VertexGI* EndVertex() const override { return end ? end : gml_CoedgeGI::EndVertex(); }
    bool IncreasingParameter() const override {
        return increasing < 0 ? gml_CoedgeGI::IncreasingParameter() : increasing == 1;
    }

    gml_CoedgeGI* ring = nullptr;
    const gml_CoedgeGI* previous = nullptr;
    const gml_CoedgeGI* next = nullptr;
    const gml_VertexGI* start = nullptr;
    const gml_VertexGI* end = nullptr;
    int increasing = -1;   // 0 or 1: the parameter sense the stand-in reports
};

// A vertex over a real vertex's entity whose circuits are the test's coedges.
struct StandInVertex : gml_VertexGI {
    explicit StandInVertex(const gml_VertexGI& over) : gml_VertexGI(*over.Model(), over.CaxRepresentation()) {
        GiveBack(over, this);
    }
    int CircuitCount() const override { return static_cast<int>(circuits.size()); }
    gml_CoedgeGI** CircuitCoedges(int& count) const override {
        count = static_cast<int>(circuits.size());
        if (circuits.empty()) return nullptr;
        auto** out = static_cast<gml_CoedgeGI**>(mem_Malloc(sizeof(gml_CoedgeGI*) * circuits.size()));
        for (std::size_t i = 0; i < circuits.size(); ++i) out[i] = circuits[i];
        return out;
    }
    std::vector<gml_CoedgeGI*> circuits;
};

}  // namespace vtp_stand_ins
