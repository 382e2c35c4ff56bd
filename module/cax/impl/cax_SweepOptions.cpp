/*
 * Gives the sweep options value semantics: each object owns its own centre of twist, while the
 * face pointer is shared by copies and never freed here. NewPoint allocates every centre and
 * mem_Free releases it.
 */
#include "cax/impl/cax_SweepOptions.h"

#include "app/mem/mem_Alloc.h"

namespace {
cax_Point* NewPoint(const cax_Point& p) {
    auto* copy = static_cast<cax_Point*>(mem_OperatorNewThrowBuiltin(sizeof(cax_Point)));
    *copy = p;
    return copy;
}
}  // namespace

cax_SweepOptions::cax_SweepOptions()
    : m_option(0), m_draftAngle(0.0), m_twistAngle(0.0), m_centerOfTwist(nullptr), m_face(nullptr) {}

cax_SweepOptions::cax_SweepOptions(const cax_SweepOptions& other)
    : m_option(other.m_option),
      m_draftAngle(other.m_draftAngle),
      m_twistAngle(other.m_twistAngle),
      m_centerOfTwist(other.m_centerOfTwist ? NewPoint(*other.m_centerOfTwist) : nullptr),
      m_face(other.m_face) {}

cax_SweepOptions& cax_SweepOptions::operator=(const cax_SweepOptions& other) {
    // Self-assignment has to stop here, since the centre's address would otherwise change for no
    // reason.
    if (this == &other) return *this;
    cax_Point* center = other.m_centerOfTwist ? NewPoint(*other.m_centerOfTwist) : nullptr;
    mem_Free(m_centerOfTwist);
    m_option = other.m_option;
    m_draftAngle = other.m_draftAngle;
    m_twistAngle = other.m_twistAngle;
    m_centerOfTwist = center;
    m_face = other.m_face;
    return *this;
}

cax_SweepOptions::~cax_SweepOptions() {
    mem_Free(m_centerOfTwist);
    m_centerOfTwist = nullptr;
}

void cax_SweepOptions::SetCenterOfTwist(const cax_Point& center) {
    // The copy is made before the free because the argument may refer to the centre already held,
    // as returned by GetCenterOfTwist.
    cax_Point* copy = NewPoint(center);
    mem_Free(m_centerOfTwist);
    m_centerOfTwist = copy;
}
