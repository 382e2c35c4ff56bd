// skc_Sketch: counts, id lists, searches by position and between entities, and the parameter
// list (adding, moving, deleting, finding by name or dimension).
#include "app/cow/cow_List.h"
#include "skc/impl/skc_Constraint.h"
#include "skc/impl/skc_Dim.h"
#include "skc/impl/skc_Geom.h"
#include "skc/impl/skc_Parameter.h"
#include "skc/impl/skc_Sketch.h"
#include "skc/impl/skc_Vertex.h"

namespace {

// Two draw types count as construction here, CONS and USER_CONS; background curves are a separate
// case that callers test themselves.
bool IsConstructionType(skc_DrawType type) { return type == skc_DrawType::CONS || type == skc_DrawType::USER_CONS; }

// Filters on draw type BG alone. Any type other than the two named ones lets both kinds of vertex
// through.
bool Accepts(skc_SearchVertexType type, const skc_Vertex& v) {
    const bool background = v.GetDrawType() == skc_DrawType::BG;
    if (type == skc_NotBackground) return !background;
    if (type == skc_Background) return background;
    return true;
}

}  // namespace

// With all set, the answer is the table size, so entries with an empty holder count too. Without
// it, the walk skips empty holders and internal curves.
int skc_Sketch::NmrGeoms(bool all) const {
    if (all) return static_cast<int>(m_Geoms.Size());
    int n = 0;
    for (const auto& [id, curve] : m_Geoms.Items())
        if (curve && !curve->IsInternalEntity()) ++n;
    return n;
}

int skc_Sketch::NmrConstraints(bool all) const {
    if (all) return static_cast<int>(m_Constraints.Size());
    int n = 0;
    for (const auto& [id, constraint] : m_Constraints.Items())
        if (constraint && !constraint->IsInternal()) ++n;
    return n;
}

// Internal and BG curves are left out whatever the argument. The flag only decides whether CONS
// and USER_CONS curves count, so with one plain, one CONS and one BG curve the result is 2 when it
// is true and 1 when it is false.
int skc_Sketch::NmrForegroundGeoms(bool withConstruction) const {
    int n = 0;
    for (const auto& [id, curve] : m_Geoms.Items()) {
        if (!curve || curve->IsInternalEntity() || curve->GetDrawType() == skc_DrawType::BG) continue;
        if (!withConstruction && IsConstructionType(curve->GetDrawType())) continue;
        ++n;
    }
    return n;
}

cow_List<int> skc_Sketch::GetGeomIds(bool all) const {
    cow_List<int> ids;
    for (const auto& [id, curve] : m_Geoms.Items())
        if (curve && (all || !curve->IsInternalEntity())) ids.Append(static_cast<int>(id));
    return ids;
}

// Bits are only added, never cleared, so ids already in the set survive and one set can gather the
// results of several calls.
void skc_Sketch::GetGeomIds(omi_BlkBitVect& set, bool all) const {
    for (const auto& [id, curve] : m_Geoms.Items())
        if (curve && (all || !curve->IsInternalEntity())) set.Set(static_cast<int>(id));
}

cow_List<int> skc_Sketch::GetVertexIds() const {
    cow_List<int> ids;
    for (const auto& [id, vertex] : m_Vertices.Items())
        if (vertex) ids.Append(static_cast<int>(id));
    return ids;
}

void skc_Sketch::GetVertexIds(omi_BlkBitVect& set) const {
    for (const auto& [id, vertex] : m_Vertices.Items())
        if (vertex) set.Set(static_cast<int>(id));
}

cow_List<int> skc_Sketch::GetDimensionIds() const {
    cow_List<int> ids;
    for (const auto& [id, dimension] : m_Dimensions.Items())
        if (dimension) ids.Append(static_cast<int>(id));
    return ids;
}

cow_List<int> skc_Sketch::GetConstraintIds(bool all) const {
    cow_List<int> ids;
    for (const auto& [id, constraint] : m_Constraints.Items())
        if (constraint && (all || !constraint->IsInternal())) ids.Append(static_cast<int>(id));
    return ids;
}

cow_List<int> skc_Sketch::GetReferenceVertexIds() const {
    cow_List<int> ids;
    for (const auto& [id, vertex] : m_Vertices.Items())
        if (vertex && vertex->IsReferenceVertex()) ids.Append(static_cast<int>(id));
    return ids;
}

cow_List<int> skc_Sketch::GetReferenceGeomIds() const {
    cow_List<int> ids;
    for (const auto& [id, curve] : m_Geoms.Items())
        if (curve && curve->IsReferenceGeom()) ids.Append(static_cast<int>(id));
    return ids;
}

// Returns the first match in table order, whether foreground or background; use the overload with
// a search type when that difference matters.
skc_Vertex* skc_Sketch::FindVertex(const gsl_Point& point) const {
    for (const auto& [id, vertex] : m_Vertices.Items())
        if (vertex && vertex->Coords() == point) return vertex.Get();
    return nullptr;
}

// Foreground wins over background for skc_AnyVertex. If the matches come in the order background
// 3, background 7, foreground 9, the result is 9; without 9 it is 7, the last background match.
// skc_Background returns 3, the first one, and skc_NotBackground returns 9 or null.
skc_Vertex* skc_Sketch::FindVertex(const gsl_Point& point, skc_SearchVertexType type) const {
    if (type != skc_NotBackground && type != skc_Background && type != skc_AnyVertex) return nullptr;
    skc_Vertex* lastBackground = nullptr;
    for (const auto& [id, vertex] : m_Vertices.Items()) {
        if (!vertex || !(vertex->Coords() == point)) continue;
        const bool background = vertex->GetDrawType() == skc_DrawType::BG;
        if (type == skc_Background) {
            if (background) return vertex.Get();
            continue;
        }
        // A foreground match ends the search at once, while a background one is only remembered,
        // because a foreground vertex may still follow at the same point.
        if (!background) return vertex.Get();
        if (type == skc_AnyVertex) lastBackground = vertex.Get();
    }
    return lastBackground;
}

// Collects every match instead of choosing one. Ids already set in found are skipped before their
// coordinates are compared, and they stay set even if they do not match.
void skc_Sketch::FindVertex(const gsl_Point& point, skc_SearchVertexType type, omi_BlkBitVect& found) const {
    for (const auto& [id, vertex] : m_Vertices.Items()) {
        const int i = static_cast<int>(id);
        if (!vertex || found.Test(i) || !(vertex->Coords() == point) || !Accepts(type, *vertex)) continue;
        found.Set(i);
    }
}

// The point is written only on success; when the id is unknown the caller's value is left as it
// was.
bool skc_Sketch::FindVertex(int id, gsl_Point& point) {
    const skc_Vertex* vertex = ConstGetVertex(id);
    if (!vertex) return false;
    point = vertex->Coords();
    return true;
}

// Only a CompareDuplicate result of exactly 1 counts as a duplicate; other results let the search
// go on.
bool skc_Sketch::HasDuplicateGeom(const skc_Geom* curve) const {
    if (!curve) return false;
    for (const auto& [id, other] : m_Geoms.Items())
        if (other && curve->CompareDuplicate(*other) == 1) return true;
    return false;
}

// Finds the nearest vertex of the curve with no distance limit, so the result need not lie at the
// point. Null means the curve is unknown or has no vertices.
skc_Vertex* skc_Sketch::LocateVertexOnGeom(int curveId, const gsl_Point& point) const {
    // The table holds the curves themselves; this search hands out one of their vertices.
    skc_Geom* curve = const_cast<skc_Geom*>(ConstGetGeom(curveId));
    if (!curve) return nullptr;
    skc_Vertex* best = nullptr;
    double bestDistance = 0.0;
    for (int i = 0; i < curve->NmrVertices(); ++i) {
        skc_Vertex* v = curve->GetVertex(i);
        if (!v) continue;
        const double d = point.GetDistance(v->Coords());
        // The strict comparison keeps the earlier vertex on a tie: distances 5, 2, 2 select index
        // 1. The null test lets the first vertex in whatever its distance.
        if (!best || d < bestDistance) {
            best = v;
            bestDistance = d;
        }
    }
    return best;
}

// The order of a and b does not matter, as each is looked for in all four entity slots. If both
// are the same entity, one slot satisfies both. A null argument never matches, since empty slots
// are skipped.
skc_Constraint* skc_Sketch::FindConstraint(const skc_Entity* a, const skc_Entity* b, skc_ConstraintType type) const {
    for (const auto& [id, constraint] : m_Constraints.Items()) {
        if (!constraint || constraint->GetType() != type) continue;
        bool hasA = false, hasB = false;
        for (int i = 0; i < 4; ++i) {
            const skc_Entity* e = constraint->GetEntity(i);
            if (!e) continue;
            hasA = hasA || e == a;
            hasB = hasB || e == b;
        }
        if (hasA && hasB) return constraint.Get();
    }
    return nullptr;
}

skc_Parameter* skc_Sketch::GetParameter(const cow_String& name) {
    for (const auto& holder : m_Parameters.Items())
        if (holder && holder->GetName() == name) return holder.Get();
    return nullptr;
}

const skc_Parameter* skc_Sketch::ConstGetParameter(const cow_String& name) const {
    for (const auto& holder : m_Parameters.Items())
        if (holder && holder->GetName() == name) return holder.Get();
    return nullptr;
}

cow_List<cow_String> skc_Sketch::GetParameterNames() const {
    cow_List<cow_String> names;
    for (const auto& holder : m_Parameters.Items())
        if (holder) names.Append(holder->GetName());
    return names;
}

// Matches on the id of the attached dimension; parameters without a dimension are passed over.
skc_Parameter* skc_Sketch::GetParameterName(int dimensionId) const {
    for (const auto& holder : m_Parameters.Items())
        if (holder && holder->GetDimension() && holder->GetDimension()->GetID() == dimensionId) return holder.Get();
    return nullptr;
}

// An empty after puts the parameter at the front; otherwise it goes directly behind the named one.
// An unknown name returns false before the list, the id counter or the time stamp is touched, and
// before a holder takes the pointer.
bool skc_Sketch::AddParameter(skc_Parameter* parameter, const cow_String& after) {
    if (!parameter) return false;
    auto& items = m_Parameters.Items();
    std::size_t position = 0;
    if (!after.IsEmpty()) {
        std::size_t i = 0;
        for (; i < items.size(); ++i)
            if (items[i] && items[i]->GetName() == after) break;
        if (i == items.size()) return false;
        position = i + 1;
    }
    items.insert(items.begin() + static_cast<std::ptrdiff_t>(position), cow_CountedHld<skc_Parameter>(parameter));
    parameter->SetParamId(m_LastParameterId++);
    UpdateTimeStamp();
    return true;
}

// Moves a parameter without giving it a new id. An empty after means the front, and a name that is
// not found puts the entry back where it was.
bool skc_Sketch::ReInsertParameter(const cow_String& name, const cow_String& after) {
    auto& items = m_Parameters.Items();
    std::size_t old = 0;
    for (; old < items.size(); ++old)
        if (items[old] && items[old]->GetName() == name) break;
    // Nothing carries the name: nothing to move, and the list gains no empty entry.
    if (old == items.size()) return false;
    // The holder is copied before the erase so the entry can be inserted again afterwards.
    cow_CountedHld<skc_Parameter> kept = items[old];
    items.erase(items.begin() + static_cast<std::ptrdiff_t>(old));
    std::size_t position = 0;
    if (!after.IsEmpty()) {
        position = old;
        // The search runs after the erase, so its indexes already fit the shortened list. Moving A
        // behind C in A, B, C searches B, C, finds C at 1 and inserts at 2, giving B, C, A.
        for (std::size_t i = 0; i < items.size(); ++i)
            if (items[i] && items[i]->GetName() == after) {
                position = i + 1;
                break;
            }
    }
    items.insert(items.begin() + static_cast<std::ptrdiff_t>(position), kept);
    return true;
}

// The entry to remove is found by name, not by pointer. The remaining steps depend on their order:
// expressions first lose the variable, then the solver loses its objects, and the list entry goes
// last.
void skc_Sketch::DeleteParameter(skc_Parameter* parameter) {
    if (!parameter) return;
    const cow_String name = parameter->GetName();
    auto& items = m_Parameters.Items();
    int index = -1;
    for (std::size_t i = 0; i < items.size(); ++i)
        if (items[i] && items[i]->GetName() == name) index = static_cast<int>(i);
    // An unknown parameter is refused before anything is erased, so that the solver and the
    // list stay in step.
    if (index < 0) cow_List<int>::RaiseOutOfRange(index, static_cast<int>(items.size()));
    for (auto& holder : items)
        if (holder) holder->ReplaceVariableByValue(name);
    // The solver handles are read through this plain pointer, so both solver erasures must come
    // before the holder is removed from the list.
    skc_Parameter* doomed = items[static_cast<std::size_t>(index)].Get();
    if (m_System) {
        if (doomed->GetDcmVariable()) DCM_erase_v(m_System, doomed->GetDcmVariable());
        if (doomed->GetDcmEquation()) DCM_erase_e(m_System, doomed->GetDcmEquation());
    }
    items.erase(items.begin() + index);
}
