/*
 * Keeps a sketch point and its links to the curves using it. The links live twice, in a map from
 * id to pointer and in a list of ids in order of adding, so AddOwner, RemoveOwner and RemapOwners
 * change both together.
 */
#include "skc/impl/skc_Vertex.h"

#include "app/gsl/gsl_Matrix.h"
#include "skc/impl/skc_Sketch.h"

skc_Vertex::skc_Vertex(const gsl_Point& point) : m_Point(point) {}

skc_Vertex::skc_Vertex(const gsl_Dot& dot) : m_Dot(dot.Copy()) {}

skc_Vertex::skc_Vertex(const skc_Vertex& other)
    : skc_Entity(other),
      m_Point(other.m_Point),
      m_Dot(other.m_Dot.Get() ? other.m_Dot->Copy() : nullptr),
      m_OwnerIds(other.m_OwnerIds),
      m_IsSpot(other.m_IsSpot),
      m_IsTwistCenter(other.m_IsTwistCenter),
      m_Uid(other.m_Uid) {
    // The source's pointers lead to curves of its own sketch, so only the keys are taken.
    for (const auto& [id, curve] : other.m_Owners) m_Owners.emplace(id, nullptr);
}

skc_Vertex& skc_Vertex::operator=(const skc_Vertex& other) {
    if (this == &other) return *this;
    skc_Entity::operator=(other);
    m_Point = other.m_Point;
    m_Uid = other.m_Uid;
    m_IsSpot = other.m_IsSpot;
    m_IsTwistCenter = other.m_IsTwistCenter;
    m_Dot.Reset(other.m_Dot.Get() ? other.m_Dot->Copy() : nullptr);
    return *this;
}

skc_Vertex::~skc_Vertex() = default;

void skc_Vertex::ApplyTransform(const gsl_Matrix& transform) {
    // The moved flag is left alone too for a reference vertex.
    if (IsReferenceVertex()) return;
    m_Point.Transform(transform);
    SetMovedFlag(true);
}

skc_Vertex* skc_Vertex::Clone() const { return new skc_Vertex(*this); }

void skc_Vertex::RecoverPointersFromIds(skc_Sketch& sketch) {
    for (auto& [id, curve] : m_Owners) curve = sketch.GetGeom(id);
}

bool skc_Vertex::AddOwner(int id, skc_Geom* curve) {
    // An id already present keeps its old pointer, even a null one left by a copy;
    // RecoverPointersFromIds is what fills those.
    if (!m_Owners.emplace(id, curve).second) return false;
    m_OwnerIds.Append(id);
    return true;
}

bool skc_Vertex::RemoveOwner(int id) {
    m_OwnerIds.RemoveMember(id);
    return m_Owners.erase(id) != 0;
}

skc_Geom* skc_Vertex::GetOwner(int id) const {
    const auto it = m_Owners.find(id);
    return it == m_Owners.end() ? nullptr : it->second;
}

cow_List<int> skc_Vertex::GetOwnerIds() const {
    cow_List<int> ids;
    for (const auto& [id, curve] : m_Owners) ids.Append(id);
    return ids;
}

void skc_Vertex::RemapOwners(const omi_IntTable<int>& map, skc_Sketch& sketch) {
    // The old list is kept aside because the member is emptied and refilled in the same order.
    // With old ids 7, 3 and a map of 7 to 11 and 3 to 12, the new order is 11, 12. Two old ids
    // mapped to one new id are entered once.
    const cow_List<int> old = m_OwnerIds;
    m_Owners.clear();
    m_OwnerIds = cow_List<int>();
    for (int i = 0; i < old.Length(); ++i) {
        const int* id = map.Find(old[i]);
        if (!id) continue;
        if (m_Owners.emplace(*id, sketch.GetGeom(*id)).second) m_OwnerIds.Append(*id);
    }
}

bool skc_Vertex::operator==(const skc_Vertex& other) const {
    if (!skc_Entity::operator==(other)) return false;
    if (!(m_Point == other.m_Point) || m_IsSpot != other.m_IsSpot || m_IsTwistCenter != other.m_IsTwistCenter)
        return false;
    // With one reference point absent the vertices differ; with both absent they are equal. Owners
    // and uid play no part.
    if (!m_Dot.Get() || !other.m_Dot.Get()) return !m_Dot.Get() && !other.m_Dot.Get();
    return m_Dot->GetPoint() == other.m_Dot->GetPoint();
}
