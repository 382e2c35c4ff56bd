#pragma once
// Geometric models of the seeding tests over the bodies of dns_bodies, with the lookups the tests
// need (coedges by edge length, partners, debug capture).

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/gsl/gsl_Point.h"
#include "dns_bodies.h"
#include "aci/impl/aci_caxBackPointer.h"
#include "gml/debug_capture.h"
#include "mut/impl/mut_MesException.h"
#include "gml/impl/gml_CoedgeGI.h"
#include "gml/impl/gml_FaceGI.h"
#include "gml/impl/gml_GeometricModel.h"
#include "gml/impl/gml_VertexGI.h"
#include "fixtures/mes_reason.h"

namespace dns_test {

class Model {
public:
    // A model over the body (the model takes it).
    explicit Model(cax_BODY body) : m_Body(body) { m_Model = new gml_GeometricModel(&m_Body); }
    // A copy of another model (its components have the other's as originals).
    explicit Model(const Model& other, bool) : m_Body{nullptr} { m_Model = new gml_GeometricModel(*other.m_Model); }
    ~Model() { delete m_Model; }
    Model(const Model&) = delete;
    Model& operator=(const Model&) = delete;

    gml_GeometricModel& Get() { return *m_Model; }
    cax_BODY Body() const { return m_Model->GetCaxBody(); }

    std::vector<gml_CoedgeGI*> Coedges() const {
        std::vector<gml_CoedgeGI*> out;
        for (int i = 1; gml_CoedgeGI* c = m_Model->GetCoedge(i); ++i) out.push_back(c);
        return out;
    }
    // The first coedge (in index order) whose edge has the length; with increasing: the first
    // that runs with its curve parameter (or against it).
    gml_CoedgeGI* CoedgeOfLength(double length, int increasing = -1) const {
        for (gml_CoedgeGI* c : Coedges())
            if (std::fabs(c->EdgeLength() - length) < 1e-6 &&
                (increasing < 0 || c->IncreasingParameter() == (increasing == 1)))
                return c;
        return nullptr;
    }
    // A coedge of another edge of that length than `other`'s.
    gml_CoedgeGI* OtherCoedgeOfLength(double length, const gml_CoedgeGI* other) const {
        for (gml_CoedgeGI* c : Coedges())
            if (std::fabs(c->EdgeLength() - length) < 1e-6 && !c->SameEdge(other)) return c;
        return nullptr;
    }
    void Regenerate() { m_Model->GenerateComponents(false, false, false); }

private:
    cax_BODY m_Body;
    gml_GeometricModel* m_Model;
};

using DebugCapture = ::DebugCapture;

using mes_reason::Reason;

// A second interface object over a face of the model, named by the face's entity while it lives
// (so the model's entity lookups find it); the model's own object is named again when it goes.
template <class Base>
class StandIn : public Base {
public:
    StandIn(gml_GeometricModel& model, cax_ENTITY entity) : Base(model, entity), m_Entity(entity) {}
    ~StandIn() override { cax_BackPointer_Change(&m_Entity, m_Current, m_Original, 0); }
    void Remember(void* current, void* original) {
        m_Current = current;
        m_Original = original;
    }

private:
    cax_ENTITY m_Entity;
    void* m_Current = nullptr;
    void* m_Original = nullptr;
};

template <class T>
std::unique_ptr<T> Over(gml_GeometricModel& model, const gml_GeometricComponent& c) {
    cax_ENTITY e = c.CaxRepresentation();
    void* current = nullptr;
    void* original = nullptr;
    cax_BackPointer_Get(&e, &current);
    cax_BackPointer_GetOriginal(&e, &original);
    auto out = std::make_unique<T>(model, e);
    out->Remember(current, original);
    return out;
}

inline gsl_Point At(const double* p, int i) { return gsl_Point(p[3 * i], p[3 * i + 1], p[3 * i + 2]); }

}  // namespace dns_test
