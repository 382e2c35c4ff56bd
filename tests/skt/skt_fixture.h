#pragma once
// What the sketch-placement suites share: the plate with a hole as the part (instance 1000) and
// as a part instance translated by (20, 0, 0), a sketch-based feature of the list that can run
// work inside its own regeneration (in create mode on its first one), old sketches on the
// plate's top face, and the debug printer captured under flag 643.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>

#include "app/ftr/ftr_FeatureList.h"
#include "app/ftr/ftr_PartInstance.h"
#include "app/gsl/gsl_Matrix.h"
#include "app/typ/typ_DebugFlags.h"
#include "brp/impl/brp_EvaluatedGeom.h"
#include "cae/impl/CAE_Module.h"
#include "fixtures/skt_part.h"
#include "fixtures/vtp_models.h"
#include "geu/impl/geu_EdgeDescriptor.h"
#include "geu/impl/geu_VtxDescriptor.h"
#include "gml/debug_capture.h"
#include "gml/impl/gml_CoedgeGI.h"
#include "gml/impl/gml_GeometricModel.h"
#include "gml/impl/gml_InstanceGC.h"
#include "gml/impl/gml_VertexGI.h"
#include "gmu/impl/gmu_Feature.h"
#include "ske/impl/ske_Sketch.h"

namespace skt_test {

inline void Start() {
    static bool started = false;
    if (started) return;
    started = true;
    vtp_fixtures::Start();
    int counter = 0;
    geu_initialize(counter);
    gmu_initialize(counter);
    ske_initialize(counter);
    sktF_initialize(counter);
}

class SketchFeature : public gmu_Feature {
public:
    explicit SketchFeature(ftr_FeatureList* list) : gmu_Feature(list) {}
    SketchFeature(const SketchFeature&) = default;
    ftr_Feature* Copy() const override { return new SketchFeature(*this); }
    bool IsOk(bool) const override { return true; }
    bool Regenerate(ftr_FeatureList*, bool) override {
        if (work) work();
        return true;
    }
    using gmu_Feature::SetSketch;
    std::function<void()> work;
};

class PlainFeature : public ftr_Feature {
public:
    explicit PlainFeature(ftr_FeatureList* list) : ftr_Feature(list) {}
    ftr_Feature* Copy() const override { return new PlainFeature(*this); }
    bool IsOk(bool) const override { return true; }
    bool Regenerate(ftr_FeatureList*, bool) override { return true; }
};

// The top face's plane z = 1 with its origin at (0, 0, 1).
inline gsl_Matrix OnTop() { return gsl_Matrix::Translation(gsl_Vector(0, 0, 1)); }

struct Part {
    ftr_FeatureList list;
    gml_GeometricModel* model = nullptr;
    gml_GeometricModel* moved = nullptr;
    unsigned movedId = 0;
    SketchFeature* feature = nullptr;

    Part() {
        Start();
        list.AddInstance(1000, bdo_Theory());
        const gsl_Matrix shift = gsl_Matrix::Translation(gsl_Vector(20, 0, 0));
        movedId = list.Insert(new ftr_PartInstance(&list, shift))->GetID();
        list.GetEvaluatedRep().SetTransform(movedId, shift);
        model = Add(1000);
        moved = Add(movedId);
        feature = static_cast<SketchFeature*>(list.Insert(new SketchFeature(&list)));
    }
    gml_GeometricModel* Add(unsigned instance) {
        std::unique_ptr<gml_GeometricModel> m = vtp_fixtures::ModelOf(skt_fixtures::PlateWithHoleBody(), true);
        if (!m) return nullptr;
        m->AddAndSynchPersIds(nullptr);
        gml_GeometricModel* raw = m.release();
        list.GetEvaluatedRep().SetGeom(instance, new brp_EvaluatedGeom(instance, raw));
        return raw;
    }
    const gml_GeometricModel* ModelOf(unsigned instance) const { return instance == 1000 ? model : moved; }
    // A new old sketch of id 7 on the top face, held by the feature's profile slot.
    ske_Sketch* NewSketch() {
        auto* s = new ske_Sketch(nullptr, 100.0, -1.0);
        s->SetID(7);
        s->SetRigidTransform(OnTop());
        feature->SetSketch(s, 0);
        return s;
    }
    geu_VtxDescriptor* VertexAt(const gsl_Point& p, unsigned instance = 1000) const {
        gml_VertexGI* v = vtp_fixtures::VertexAt(*ModelOf(instance), p);
        return v ? new geu_VtxDescriptor(v, instance) : nullptr;
    }
    geu_EdgeDescriptor* EdgeFromTo(const gsl_Point& a, const gsl_Point& b) const {
        gml_CoedgeGI* c = vtp_fixtures::CoedgeFromTo(*model, a, b);
        return c ? new geu_EdgeDescriptor(c, 1000, false) : nullptr;
    }
    // The circular edge of the hole on the top face.
    geu_EdgeDescriptor* TopCircle() const {
        for (int i = 1; gml_CoedgeGI* c = model->GetCoedge(i); ++i) {
            if (c->Type() != 2 || !c->StartVertex()) continue;
            gsl_Point s;
            c->StartVertex()->GetCoords(s);
            if (std::fabs(s.Z() - 1) < 1e-9) return new geu_EdgeDescriptor(c, 1000, false);
        }
        return nullptr;
    }
};

// Debug flag 643 at a level for the object's life, the debug printer captured.
class Flag643 {
public:
    explicit Flag643(int level) : m_Old(typ_DebugFlags::GetDebugFlags(643)) { typ_DebugFlags::SetDebugFlags(643, level); }
    ~Flag643() { typ_DebugFlags::SetDebugFlags(643, m_Old); }
    std::string Text() const { return m_Capture.Text(); }

private:
    int m_Old;
    DebugCapture m_Capture;
};

inline ::testing::AssertionResult Near(const gsl_Point& p, double x, double y, double z, double tol = 1e-6) {
    if (std::fabs(p.X() - x) <= tol && std::fabs(p.Y() - y) <= tol && std::fabs(p.Z() - z) <= tol)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "(" << p.X() << ", " << p.Y() << ", " << p.Z() << ") is not (" << x << ", "
                                         << y << ", " << z << ")";
}
inline ::testing::AssertionResult Near(const gsl_Vector& v, double x, double y, double z, double tol = 1e-6) {
    return Near(gsl_Point(v.StoredX(), v.StoredY(), v.StoredZ()), x, y, z, tol);
}

}  // namespace skt_test
