// The pick command writer's tuples of picked entities, points and vectors, and the sequences of
// findAt calls over many points.
#include "gcu/impl/gcu_GeomCommandObj.h"

#include "gcu/impl/gcu_GeomCommandObjInternal.h"

#include <algorithm>
#include <memory>

#include "app/gsl/gsl_Point.h"
#include "app/gsl/gsl_Vector.h"
#include "app/omu/omu_MethodCall.h"
#include "app/omu/omu_PrimExpr.h"
#include "brp/impl/brp_HitRecord.h"

using gcu_geomcmd::Append;
using gcu_geomcmd::RowOf;
using gcu_geomcmd::Str;
using gcu_geomcmd::Triple;

// The entries are gathered in a tuple of their own, so one refused hit makes the whole call fail
// with out unchanged. PutGeometry may by then have defined temporaries for the hits before it.
bool gcu_GeomCommandObj::PutGeometryTuple(omu_PrimTuple& out, int count, const gdy_HitRecord** hits,
                                          const ftr_EvaluatedRep& rep, const gdy_DisplayRep* drep, int entityType,
                                          bool withNormal, const cow_String& keyword) {
    auto tuple = std::make_unique<omu_PrimTuple>();
    // A null array fails as soon as one hit is expected; with a count of 0 the loop is skipped and
    // an empty tuple is written.
    for (int i = 0; i < count; ++i)
        if (!hits || !PutGeometry(*tuple, hits[i], rep, drep, entityType, withNormal, cow_String())) return false;
    // Without a keyword the tuple itself becomes a nested entry and out takes it over. With one,
    // its text is appended and the tuple is freed here.
    if (keyword.IsEmpty()) out.Put(tuple.release());
    else Append(out, keyword, Str(tuple->AsString()));
    return true;
}

bool gcu_GeomCommandObj::PutCellTuple(omu_PrimTuple& out, int count, const gdy_HitRecord** hits,
                                      const ftr_EvaluatedRep& rep, const gdy_DisplayRep* drep,
                                      const cow_String& keyword) {
    return PutGeometryTuple(out, count, hits, rep, drep, brp_HitRecord::CELL, false, keyword);
}
bool gcu_GeomCommandObj::PutEdgeTuple(omu_PrimTuple& out, int count, const gdy_HitRecord** hits,
                                      const ftr_EvaluatedRep& rep, const gdy_DisplayRep* drep,
                                      const cow_String& keyword) {
    return PutGeometryTuple(out, count, hits, rep, drep, brp_HitRecord::EDGE, false, keyword);
}
bool gcu_GeomCommandObj::PutVertexTuple(omu_PrimTuple& out, int count, const gdy_HitRecord** hits,
                                        const ftr_EvaluatedRep& rep, const gdy_DisplayRep* drep,
                                        const cow_String& keyword) {
    return PutGeometryTuple(out, count, hits, rep, drep, brp_HitRecord::VERTEX, false, keyword);
}
// withNormal has an effect only when coordinates are journaled; the numbered form ignores it.
bool gcu_GeomCommandObj::PutFaceTuple(omu_PrimTuple& out, int count, const gdy_HitRecord** hits,
                                      const ftr_EvaluatedRep& rep, const gdy_DisplayRep* drep, bool withNormal,
                                      const cow_String& keyword) {
    return PutGeometryTuple(out, count, hits, rep, drep, brp_HitRecord::FACE, withNormal, keyword);
}

// Each hit may be a vertex, an interesting point or a datum of whatever kind, tried in that order.
// One hit that none of them takes fails the call before out is touched.
bool gcu_GeomCommandObj::PutDotTuple(omu_PrimTuple& out, int count, const gdy_HitRecord** hits,
                                     const ftr_EvaluatedRep& rep, const gdy_DisplayRep* drep) {
    auto list = std::make_unique<omu_PrimTuple>();
    for (int i = 0; i < count; ++i) {
        // A null array is treated as a row of null hits, so the Puts decide the outcome.
        const gdy_HitRecord* hit = hits ? hits[i] : nullptr;
        if (!PutVertex(*list, hit, rep, drep) && !PutIP(*list, hit, rep, drep) && !PutDatum(*list, hit, drep))
            return false;
    }
    out.Put(list.release());
    return true;
}

// Unlike PutGeometryTuple this mixes the geometry kinds and cannot report failure: refused hits
// are dropped, and a tuple is appended even if it ends up empty.
void gcu_GeomCommandObj::PutGCList(omu_PrimTuple& out, int count, const brp_HitRecord** hits,
                                   const ftr_EvaluatedRep& rep, const gdy_DisplayRep* drep,
                                   const cow_String& keyword) {
    omu_PrimTuple tuple;
    for (int i = 0; i < count && hits; ++i) {
        const gdy_HitRecord* hit = hits[i];
        // Each Put checks the hit's type and the chain stops at the first success, so a hit adds
        // at most one entry.
        if (!PutVertex(tuple, hit, rep, drep) && !PutEdge(tuple, hit, rep, drep) &&
            !PutFace(tuple, hit, rep, drep, false) && !PutCell(tuple, hit, rep, drep)) {
            // a hit that none accepts is left out
        }
    }
    Append(out, keyword, Str(tuple.AsString()));
}

// The indices are written as given, without a check against the mesh, and they all belong to the
// one instance. A null array gives an empty tuple and the result is still true.
bool gcu_GeomCommandObj::PutNodeTuple(omu_PrimTuple& out, const int* indices, int count, unsigned instance,
                                      const ftr_PrimaryObject&, const cow_String& keyword) {
    omu_PrimTuple tuple;
    for (int i = 0; i < count && indices; ++i)
        tuple.Put(new omu_PrimExpr(InstanceTemporary(RowOf(NODES), instance) + "[" + std::to_string(indices[i]) + "]"));
    Append(out, keyword, Str(tuple.AsString()));
    return true;
}

// One hit that is not an element fails the call, and out then stays as it was.
bool gcu_GeomCommandObj::PutElementTuple(omu_PrimTuple& out, const std::vector<const gdy_HitRecord*>& hits,
                                         const ftr_PrimaryObject& owner, const cow_String& keyword) {
    omu_PrimTuple tuple;
    for (const gdy_HitRecord* hit : hits)
        if (!PutElement(tuple, hit, owner)) return false;
    Append(out, keyword, Str(tuple.AsString()));
    return true;
}

bool gcu_GeomCommandObj::PutInstanceTuple(omu_PrimTuple& out, const cow_List<cow_String>& instanceNames,
                                          const cow_String& keyword) {
    // This tuple is written in keyword form only, so an empty keyword is refused before any text
    // is built.
    if (keyword.IsEmpty()) return false;
    // The comma after each name keeps a single name a tuple in Python syntax: one name gives
    // "(root.instances[name],)", and no names give "()".
    std::string text = "(";
    for (int i = 0; i < instanceNames.Size(); ++i)
        text += RootName() + ".instances[" + omu_PrimString::Quote(Str(instanceNames[i])) + "],";
    text += ")";
    Append(out, keyword, text);
    return true;
}

// Without a keyword the point goes in as a nested tuple object; with one it goes in as "keyword="
// and the tuple's text.
void gcu_GeomCommandObj::PutPoint(omu_PrimTuple& out, const gsl_Point& point, const cow_String& keyword) {
    std::unique_ptr<omu_PrimTuple> t(Triple(point.X(), point.Y(), point.Z()));
    if (keyword.IsEmpty()) out.Put(t.release());
    else Append(out, keyword, Str(t->AsString()));
}

// The vector goes in as text with or without a keyword, where PutPoint would put the tuple itself.
void gcu_GeomCommandObj::PutVector(omu_PrimTuple& out, const gsl_Vector& vector, const cow_String& keyword) {
    std::unique_ptr<omu_PrimTuple> t(Triple(vector.GetX(), vector.GetY(), vector.GetZ()));
    Append(out, keyword, Str(t->AsString()));
}

cow_String gcu_GeomCommandObj::CreateGeomSequence(const cow_List<omu_PrimTuple>& points, const cow_String& name,
                                                  const cow_String& array) {
    constexpr int kChunk = 255;
    std::string text = Str(name) + " = ";
    const int count = points.Size();
    // One findAt call takes at most 255 points, and the calls are joined by " + ". For 600 points
    // start runs through 0, 255 and 510, which gives three calls with 255, 255 and 90 points.
    for (int start = 0; start < count; start += kChunk) {
        if (start > 0) text += " + ";
        omu_MethodCall call(new omu_PrimExpr(Str(array)), "findAt");
        const int end = std::min(count, start + kChunk);
        // The list is const and keeps its tuples, so the call is given copies.
        for (int i = start; i < end; ++i) call.Arg(points[i].Copy());
        text += Str(call.AsString());
    }
    return cow_String(text);
}
