#pragma once
// Small helpers shared by the virtual-topology suites: marking components soft, finding a
// coedge by its end points, and keeping the virtual components a test makes.

#include <functional>
#include <vector>

#include <gtest/gtest.h>

#include "aci/impl/aci_caxVirtualTopoProp.h"
#include "app/gsl/gsl_Point.h"
#include "fixtures/vtp_models.h"
#include "gml/impl/gml_CoedgeGI.h"
#include "gml/impl/gml_GeometricComponent.h"
#include "gml/impl/gml_GeometricModel.h"

namespace vtp_test_support {

// Marks the component's entity (a coedge: its edge) soft virtual topology.
inline void MarkSoft(const gml_GeometricComponent* gc) {
    int ids[1] = {1000};
    cax_IntArray list{1, ids};
    cax_ENTITY e = gc->CaxRepresentation();
    ASSERT_EQ(cax_VirtualTopoProp_FirstCreation(&e, &list, 1, 6, 11, 1, 1), 0);
}

// The coedge between the two points in either direction (on the face when one is given).
inline gml_CoedgeGI* Between(const gml_GeometricModel& m, const gsl_Point& a, const gsl_Point& b,
                             const gml_FaceGI* face = nullptr) {
    gml_CoedgeGI* c = vtp_fixtures::CoedgeFromTo(m, a, b, face);
    return c ? c : vtp_fixtures::CoedgeFromTo(m, b, a, face);
}

// Virtual components made by a test, released and deleted in reverse order at its end.
class Virtuals {
public:
    Virtuals() = default;
    Virtuals(const Virtuals&) = delete;
    Virtuals& operator=(const Virtuals&) = delete;
    ~Virtuals() {
        for (auto it = m_Items.rbegin(); it != m_Items.rend(); ++it) (*it)();
    }
    template <class V>
    V* Keep(V* v) {
        m_Items.push_back([v] {
            v->ReleaseChildren(false);
            delete v;
        });
        return v;
    }

private:
    std::vector<std::function<void()>> m_Items;
};

}  // namespace vtp_test_support
