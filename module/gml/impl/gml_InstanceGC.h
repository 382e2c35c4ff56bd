#pragma once
// References to components of the geometric model as seen in one part instance, and the lists
// of them that pass between this library and the application's other libraries.
//
// gml_BaseIGC<T>: typed by kind (cell, face, coedge, vertex); instance id first. It has no
// comparison, so its lists have no membership operations.
// gml_InstanceGC: a component of any kind; component first. Two are equal when both the
// component (identity, not persistent id) and the instance id are equal.
//
// Both own nothing: the component belongs to its model. Instance id 0 means none.

#include <cstdint>

#include "app/cow/cow_List.h"

class gml_CellGI;
class gml_CoedgeGI;
class gml_FaceGI;
class gml_GeometricComponent;
class gml_VertexGI;

template <class T>
class gml_BaseIGC {
public:
    gml_BaseIGC() = default;
    gml_BaseIGC(std::uint32_t instanceId, const T* component) : m_InstanceId(instanceId), m_Component(component) {}
    gml_BaseIGC(const gml_BaseIGC&) = default;
    gml_BaseIGC& operator=(const gml_BaseIGC& other) {
        if (this != &other) {
            m_InstanceId = other.m_InstanceId;
            m_Component = other.m_Component;
        }
        return *this;
    }
    // No comparison: a comparison through the pointer conversion would ignore the instance.
    bool operator==(const gml_BaseIGC&) const = delete;

    operator const T*() const { return m_Component; }  // NOLINT: the component
    const T* operator->() const { return m_Component; }

    std::uint32_t InstanceId() const { return m_InstanceId; }
    const T* Component() const { return m_Component; }
    // Instance id 0 counts as empty.
    bool IsEmpty() const { return m_InstanceId == 0; }

private:
    std::uint32_t m_InstanceId = 0;
    const T* m_Component = nullptr;
};

class gml_InstanceGC {
public:
    gml_InstanceGC() = default;
    gml_InstanceGC(const gml_GeometricComponent* component, std::uint32_t instanceId)
        : m_Component(component), m_InstanceId(instanceId) {}
    gml_InstanceGC(const gml_InstanceGC&) = default;
    gml_InstanceGC& operator=(const gml_InstanceGC& other) {
        if (!(*this == other)) {
            m_Component = other.m_Component;
            m_InstanceId = other.m_InstanceId;
        }
        return *this;
    }
    bool operator==(const gml_InstanceGC& other) const {
        return this == &other || (m_Component == other.m_Component && m_InstanceId == other.m_InstanceId);
    }
    bool operator!=(const gml_InstanceGC& other) const { return !(*this == other); }

    const gml_GeometricComponent* Component() const { return m_Component; }
    std::uint32_t InstanceId() const { return m_InstanceId; }

private:
    const gml_GeometricComponent* m_Component = nullptr;
    std::uint32_t m_InstanceId = 0;
};

using gml_CellIGC = gml_BaseIGC<gml_CellGI>;
using gml_FaceIGC = gml_BaseIGC<gml_FaceGI>;
using gml_CoedgeIGC = gml_BaseIGC<gml_CoedgeGI>;
using gml_VertexIGC = gml_BaseIGC<gml_VertexGI>;

// The exported list instances (built once, in gml_InstanceGC.cpp).
// clang before 15 instantiates, in an explicit instantiation, also the members whose constraints
// the element type does not meet (the comparisons of elements that have none): there these lists
// are instantiated where they are used.
#if !defined(__clang__) || __clang_major__ >= 15
extern template class cow_List<gml_InstanceGC>;
extern template class cow_ListIter<gml_InstanceGC>;
extern template class cow_List<gml_CellIGC>;
extern template class cow_ListIter<gml_CellIGC>;
extern template class cow_List<gml_FaceIGC>;
extern template class cow_ListIter<gml_FaceIGC>;
extern template class cow_List<gml_CoedgeIGC>;
extern template class cow_ListIter<gml_CoedgeIGC>;
extern template class cow_List<gml_VertexIGC>;
extern template class cow_ListIter<gml_VertexIGC>;
#endif
