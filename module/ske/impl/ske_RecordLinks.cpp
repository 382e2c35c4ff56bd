/*
 * Checks the cross-references between the geometries, vertices and dimensions read for one sketch
 * and throws at the first that does not hold. Both entity lists are first indexed by id, which
 * also proves the ids nonzero and unique; the later lookups rely on that. Owner entries are then
 * checked against the geometries, handle and trim ids against the index of their kind, and last
 * the dimensions, whose references go by record id instead of entity id. The vertices' owner
 * pointers are not consulted, so the check can run before they are linked.
 */
#include "ske/impl/ske_RecordLinks.h"

#include <map>
#include <string>
#include <tuple>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include "app/dbm/dbm_DatabaseException.h"
#include "ske/impl/ske_Arc.h"
#include "ske/impl/ske_Blend.h"
#include "ske/impl/ske_Dim.h"
#include "ske/impl/ske_Ellipse.h"
#include "ske/impl/ske_Geom.h"
#include "ske/impl/ske_SkVertex.h"
#include "ske/impl/ske_Spline.h"

namespace {

// Because this does not return, the code after a failed lookup may use the iterator without an
// else branch.
[[noreturn]] void Damaged(const std::string& text) { DBM_FAIL("The model database is damaged: " + text); }

std::string Geometry(unsigned int id) { return "geometry " + std::to_string(id) + " of a sketch"; }
std::string Vertex(unsigned int id) { return "vertex " + std::to_string(id) + " of a sketch"; }

// Whether a geometry of that kind takes a vertex in the role (the handle type of an owner entry).
bool HasRole(const ske_Geom& g, int role) {
    // The first and second handle pass for any kind here; the caller then compares them with the
    // vertex the geometry itself names.
    if (role == -1 || role == -2) return true;
    const std::uint32_t kind = g.DynTypeId();
    if (role == -3) return kind == ske_Arc::TypeId() || kind == ske_Blend::TypeId() || kind == ske_Ellipse::TypeId();
    // A spline with 5 handles takes roles 0 to 4; role 5 fails, and so does a negative role other
    // than the three above.
    return role >= 0 && kind == ske_Spline::TypeId() && role < g.NmrHandles();
}

// Ids of one kind: none 0, none twice.
template <class T>
std::unordered_map<unsigned int, const T*> ById(const std::vector<ske_StoredEntity<T>>& read, const char* kind) {
    std::unordered_map<unsigned int, const T*> byId;
    for (std::size_t i = 0; i < read.size(); ++i) {
        const unsigned int id = read[i].entity->GetID();
        // Id 0 means "no reference" in owner entries, handle ids and trims, so an entity numbered
        // 0 could not be told from none.
        if (id == 0)
            Damaged(std::string("a ") + kind + " record of a sketch has no id (entry " + std::to_string(i + 1) +
                    " of its list).");
        // emplace keeps the first entity and reports false for a second one with the same id.
        if (!byId.emplace(id, read[i].entity).second)
            Damaged(std::string("two ") + kind + " records of a sketch have the id " + std::to_string(id) + ".");
    }
    return byId;
}

}  // namespace

void ske_CheckRecordLinks(const std::vector<ske_StoredEntity<ske_Geom>>& geoms,
                          const std::vector<ske_StoredEntity<ske_SkVertex>>& vertices,
                          const std::vector<const ske_Dim*>& dims) {
    const auto geomById = ById(geoms, "geometry");
    const auto vertexById = ById(vertices, "vertex");

    // Owner entries: each names a geometry of the sketch in a role it has, each role once.
    std::map<std::pair<unsigned int, int>, unsigned int> roleHolder;
    for (const auto& read : vertices) {
        const ske_SkVertex& v = *read.entity;
        // Ordinals start at 1 here, since ordinal 0 would name the last entry a second time.
        for (int k = 1; k <= v.UseCount(); ++k) {
            const unsigned int ownerId = v.StoredOwnerId(k);
            const int role = v.HandleType(k);
            if (ownerId == 0) continue;
            const auto g = geomById.find(ownerId);
            if (g == geomById.end())
                Damaged(Vertex(v.GetID()) + " names the owner geometry " + std::to_string(ownerId) +
                        ", which the sketch does not hold.");
            if (!HasRole(*g->second, role))
                Damaged(Vertex(v.GetID()) + " is a handle of type " + std::to_string(role) + " of " +
                        Geometry(ownerId) + ", which has no such handle.");
            // Only the first and second handle are named by the geometry as well. For a centre or
            // spline point the vertex's own id stands in, so the comparison below passes. A
            // geometry whose handle id is 0 fails, as no vertex has id 0.
            const unsigned int named = role == -1 ? g->second->GetHandle1stID()
                                       : role == -2 ? g->second->GetHandle2ndID()
                                                    : v.GetID();
            if (named != v.GetID())
                Damaged(Vertex(v.GetID()) + " is handle " + (role == -1 ? "1" : "2") + " of " + Geometry(ownerId) +
                        ", which names vertex " + std::to_string(named) + " there.");
            // If vertices 4 and 9 both claim role 0 of spline 7, the second emplace finds the key
            // (7, 0) taken and reports vertex 4 as its holder. One vertex listing the same role
            // twice fails too. A curve closed on one vertex passes, as -1 and -2 are different
            // keys.
            const auto [at, fresh] = roleHolder.emplace(std::pair{ownerId, role}, v.GetID());
            if (!fresh)
                Damaged(Vertex(v.GetID()) + " and vertex " + std::to_string(at->second) + " both hold the handle of type " +
                        std::to_string(role) + " of " + Geometry(ownerId) + ".");
        }
    }

    // The opposite direction: a vertex that a geometry names must know of that geometry, or its
    // owner table would not count the use.
    for (const auto& read : geoms) {
        const ske_Geom& g = *read.entity;
        for (unsigned int handle : {g.GetHandle1stID(), g.GetHandle2ndID()}) {
            if (handle == 0) continue;
            const auto v = vertexById.find(handle);
            if (v == vertexById.end())
                Damaged(Geometry(g.GetID()) + " names vertex " + std::to_string(handle) +
                        ", which the sketch does not hold.");
            bool owned = false;
            // An entry in any role is enough; the loop stops at the first one found.
            for (int k = 1; k <= v->second->UseCount() && !owned; ++k) owned = v->second->StoredOwnerId(k) == g.GetID();
            if (!owned)
                Damaged(Geometry(g.GetID()) + " names vertex " + std::to_string(handle) +
                        ", which does not list the geometry among its owners.");
        }
        if (g.DynTypeId() == ske_Blend::TypeId()) {
            const auto& blend = static_cast<const ske_Blend&>(g);
            // A blend's own id is in geomById, so trimming itself needs a test of its own.
            for (unsigned int trimmed : {blend.IdA(), blend.IdB()})
                if (trimmed != 0 && (trimmed == g.GetID() || !geomById.count(trimmed)))
                    Damaged("blend " + std::to_string(g.GetID()) + " of a sketch trims geometry " +
                            std::to_string(trimmed) + ", which the sketch does not hold.");
        }
    }

    // A dimension names its entities by their records.
    std::unordered_set<std::uint64_t> geomRecords, vertexRecords;
    // Geometry and vertex records are kept in separate sets, so a dimension that names a vertex
    // record where a geometry belongs is refused although the record exists.
    for (const auto& read : geoms) geomRecords.insert(read.storedOid);
    for (const auto& read : vertices) vertexRecords.insert(read.storedOid);
    for (const ske_Dim* d : dims) {
        const ske_Dim::StoredRefs& r = d->Refs();
        for (const auto& [oid, records, kind] : {std::tuple{r.geomA, &geomRecords, "geometry"},
                                                std::tuple{r.geomB, &geomRecords, "geometry"},
                                                std::tuple{r.vertexA, &vertexRecords, "vertex"},
                                                std::tuple{r.vertexB, &vertexRecords, "vertex"}})
            if (oid != 0 && !records->count(oid))
                Damaged("dimension " + std::to_string(d->GetID()) + " of a sketch names the " + kind + " record " +
                        std::to_string(oid) + ", which is not a " + kind + " of the sketch.");
    }
}
