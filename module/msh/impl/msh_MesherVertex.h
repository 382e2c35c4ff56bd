#pragma once
// msh_MesherVertex: an end vertex shared by the one-dimensional meshes (msh_MesherEdge) that
// meet there. It is owned collectively by the edges that refer to it: each reference raises the
// use count, each release lowers it, and the release of the last use deletes the vertex
// (msh_MesherVertex::Release). Transient.

#include "app/mem/mem_AllocationOperators.h"

class msh_MesherVertex : public mem_AllocationOperators {
public:
    msh_MesherVertex(double x, double y, double z) : m_X(x), m_Y(y), m_Z(z) {}
    // Copies the coordinates; the copy has no uses.
    msh_MesherVertex(const msh_MesherVertex& other) : m_X(other.m_X), m_Y(other.m_Y), m_Z(other.m_Z) {}
    ~msh_MesherVertex() = default;
    // Copies the coordinates (not the use count) unless the two already compare equal.
    msh_MesherVertex& operator=(const msh_MesherVertex& other);
    // The same vertex, or x and y equal within 1e-8: vertices are matched in the plane of the
    // meshers, so z is not compared.
    bool operator==(const msh_MesherVertex& other) const;
    bool operator!=(const msh_MesherVertex& other) const { return !(*this == other); }

    void AddUse() { ++m_UseCount; }
    void RemoveUse() { --m_UseCount; }
    int UseCount() const { return m_UseCount; }
    double X() const { return m_X; }
    double Y() const { return m_Y; }
    double Z() const { return m_Z; }

    // Releases one use of the vertex: deletes it when that was the last use (count 1 or less),
    // lowers the count otherwise. Null is accepted.
    static void Release(msh_MesherVertex* vertex);

private:
    double m_X;
    double m_Y;
    double m_Z;
    int m_UseCount = 0;
};
