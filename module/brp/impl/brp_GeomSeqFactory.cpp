// The element objects and array classes by entity kind, for the sequences and searches.
#include "brp/impl/brp_CellInterfaceObj.h"
#include "brp/impl/brp_EdgeInterfaceObj.h"
#include "brp/impl/brp_FaceInterfaceObj.h"
#include "brp/impl/brp_GeomSeqIntObj.h"
#include "brp/impl/brp_VertexInterfaceObj.h"

// Chooses the element class by the hit's type and, for vertices and edges, by its ignored flag.
// Each non-null result is a fresh heap object for the caller to own. A hit of another type gives
// null, so code that dereferences the result must pass a vertex, edge, face or cell hit.
omu_Primitive* brp_MakeGeomObj(const brp_Owner& owner, const brp_HitRecord& hit, const gsl_Point& point,
                               const gsl_Vector& side) {
    const bool ignored = hit.SoftVirtualTopology();
    switch (hit.Type()) {
        case brp_HitRecord::VERTEX:
            if (ignored) return new brp_IgnoredVertexIntObj(owner, hit, point);
            return new brp_VertexInterfaceObj(owner, hit, point);
        case brp_HitRecord::EDGE:
            if (ignored) return new brp_IgnoredEdgeIntObj(owner, hit, point);
            return new brp_EdgeInterfaceObj(owner, hit, point);
        // The side vector reaches faces only; for the other kinds it is dropped, so callers may
        // pass a zero vector there.
        case brp_HitRecord::FACE: return new brp_FaceInterfaceObj(owner, hit, point, side);
        case brp_HitRecord::CELL: return new brp_CellInterfaceObj(owner, hit, point);
        default: return nullptr;
    }
}

// Plain explicit list, as slicing and concatenation produce it. No text is handed over, so the
// constructor builds the printed form from the ids.
brp_GeomSeqIntObj* brp_MakeGeomSeq(const brp_Owner& owner, brp_HitRecord::brp_CType kind, omu_ListArrayInt ids,
                                   bool ignored) {
    switch (kind) {
        case brp_HitRecord::VERTEX: return new brp_VertexArrayIntObj(owner, std::move(ids), ignored);
        case brp_HitRecord::EDGE: return new brp_EdgeArrayIntObj(owner, std::move(ids), ignored);
        // Face arrays have no ignored variant, so the flag stops here, in this overload and in the
        // ones below.
        case brp_HitRecord::FACE: return new brp_FaceArrayIntObj(owner, std::move(ids));
        default: return new brp_GeomSeqIntObj(owner, kind, std::move(ids), ignored);
    }
}

// Mask lookup result: the name is the call text that follows the array path.
brp_GeomSeqIntObj* brp_MakeGeomSeq(const brp_Owner& owner, brp_HitRecord::brp_CType kind, omu_ListArrayInt ids,
                                   const cow_String& name, bool ignored) {
    switch (kind) {
        case brp_HitRecord::VERTEX: return new brp_VertexArrayIntObj(owner, std::move(ids), name, true, ignored);
        case brp_HitRecord::EDGE: return new brp_EdgeArrayIntObj(owner, std::move(ids), name, true, ignored);
        case brp_HitRecord::FACE: return new brp_FaceArrayIntObj(owner, std::move(ids), name, true);
        default: return new brp_GeomSeqIntObj(owner, kind, std::move(ids), name, true, ignored);
    }
}

// Result of a "findAt" list. Here the text comes before the ids, which is what separates this
// overload from the mask one; swapping the two arguments selects the other class behaviour.
brp_GeomSeqIntObj* brp_MakeGeomSeq(const brp_Owner& owner, brp_HitRecord::brp_CType kind, const cow_String& findAt,
                                   omu_ListArrayInt ids, bool ignored) {
    switch (kind) {
        case brp_HitRecord::VERTEX: return new brp_VertexArrayIntObj(owner, findAt, std::move(ids), ignored);
        case brp_HitRecord::EDGE: return new brp_EdgeArrayIntObj(owner, findAt, std::move(ids), ignored);
        case brp_HitRecord::FACE: return new brp_FaceArrayIntObj(owner, std::move(ids), findAt);
        default: return new brp_GeomSeqIntObj(owner, kind, findAt, std::move(ids), ignored);
    }
}

// Live array of one instance. No ids are passed, because the constructor counts the entities
// itself.
brp_GeomSeqIntObj* brp_MakeGeomSeq(const omu_Shortcut& arrayPath, const brp_Owner& owner, int instanceId,
                                   brp_HitRecord::brp_CType kind, bool ignored) {
    switch (kind) {
        case brp_HitRecord::VERTEX: return new brp_VertexArrayIntObj(arrayPath, owner, instanceId, ignored);
        case brp_HitRecord::EDGE: return new brp_EdgeArrayIntObj(arrayPath, owner, instanceId, ignored);
        case brp_HitRecord::FACE: return new brp_FaceArrayIntObj(arrayPath, owner, instanceId);
        default: return new brp_GeomSeqIntObj(arrayPath, owner, instanceId, kind, ignored);
    }
}
