/*
 * Compares and assigns vertices by position and ends their shared ownership by use count.
 */
#include "msh/impl/msh_MesherVertex.h"

#include "app/gsl/gsl_Functions.h"

namespace {
constexpr double kTol = 1e-8;
}

msh_MesherVertex& msh_MesherVertex::operator=(const msh_MesherVertex& other) {
    // A vertex that differs in z alone also returns here and keeps its own z.
    if (*this == other) return *this;
    m_X = other.m_X;
    m_Y = other.m_Y;
    m_Z = other.m_Z;
    return *this;
}

bool msh_MesherVertex::operator==(const msh_MesherVertex& other) const {
    if (this == &other) return true;
    return gsl_RealEqual(m_X, other.m_X, kTol) && gsl_RealEqual(m_Y, other.m_Y, kTol);
}

void msh_MesherVertex::Release(msh_MesherVertex* vertex) {
    if (!vertex) return;
    // A new vertex starts at count 0, so one never used is deleted too.
    if (vertex->m_UseCount <= 1)
        delete vertex;
    else
        --vertex->m_UseCount;
}
