// The pick command writer's Puts of one entity: geometry by its number or its coordinates,
// datums, reference points, mesh entities and interesting points.
#include "gcu/impl/gcu_GeomCommandObj.h"

#include "gcu/impl/gcu_GeomCommandObjInternal.h"

#include <memory>

#include "app/bmg/bmg_HitRecord.h"
#include "app/dtf/dtf_HitRecord.h"
#include "app/ftr/ftr_FeatureList.h"
#include "app/gdy/gdy_DisplayRep.h"
#include "app/gsl/gsl_Matrix.h"
#include "app/gsl/gsl_Point.h"
#include "app/gsl/gsl_Vector.h"
#include "app/omu/omu_MethodCall.h"
#include "app/omu/omu_PrimExpr.h"
#include "app/ses/sesC_JournalOptions.h"
#include "brp/impl/brp_DisplayGeom.h"
#include "brp/impl/brp_HitRecord.h"
#include "brp/impl/brp_RefHitRecord.h"
#include "brp/impl/brp_Utils.h"
#include "gml/impl/gml_FaceGI.h"
#include "gml/impl/gml_GeometricModel.h"
#include "gml/impl/gml_Types.h"
#include "ipe/impl/ipe_GetIP.h"
#include "ipe/impl/ipe_HitRecord.h"
#include "ipe/impl/ipe_IPRuleEnm.h"

using gcu_geomcmd::Append;
using gcu_geomcmd::GeometryHit;
using gcu_geomcmd::kElemEdge;
using gcu_geomcmd::kElemFace;
using gcu_geomcmd::kElement;
using gcu_geomcmd::kNode;
using gcu_geomcmd::MeshHit;
using gcu_geomcmd::RowOf;
using gcu_geomcmd::Str;
using gcu_geomcmd::Triple;

namespace {

// The instance id for which PutIP names the root itself as the owner, with no instances[...]
// lookup. It equals kNode in value, but it is compared with instance ids and not with mesh types.
constexpr unsigned kPartInstance = 1000;

// The geometry kind bit of a brp entity type (0 for none).
int GeometryBit(int type) {
    // Each bit picks a row of the temporaries table through RowOf. RowOf gives the first row for 0
    // instead of failing, so a type outside these four has to be turned away before its bit is
    // used.
    switch (type) {
        case brp_HitRecord::CELL: return 0x1;
        case brp_HitRecord::FACE: return 0x4;
        case brp_HitRecord::EDGE: return 0x2;
        case brp_HitRecord::VERTEX: return 0x8;
        default: return 0;
    }
}

int MeshBit(int type) {
    // The same scheme as GeometryBit, with bits that do not overlap those four: kElement gives
    // 0x40 and kNode gives 0x200. Here too 0 would select the first row.
    switch (type) {
        case kNode: return 0x200;
        case kElemEdge: return 0x80;
        case kElemFace: return 0x100;
        case kElement: return 0x40;
        default: return 0;
    }
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// geometry

bool gcu_GeomCommandObj::GetGeomJournalNum(const brp_HitRecord* hit, const gdy_DisplayRep* drep, int& number) const {
    // number is written on success alone, so after false the caller still has its old value.
    if (!hit || !drep) return false;
    const auto* geom =
        dynamic_cast<const brp_DisplayGeom*>(drep->GetDisplayDataByType(hit->InstanceId(), "brp_DisplayGeom"));
    if (!geom) return false;
    // 0 is a valid number; the test below turns down negative results alone.
    const int n = geom->GetJournalNum(*hit);
    // -1: the hit is not on this instance's display geometry.
    if (n < 0) return false;
    number = n;
    return true;
}

namespace {

// The point and (when asked for and the face is two-sided) the normal of the hit's component,
// in the assembly's frame. False when the component is not found.
bool Position(const brp_HitRecord& hit, const ftr_EvaluatedRep& rep, bool withNormal, omu_PrimTuple*& point,
              omu_PrimTuple*& normal) {
    // Nothing is allocated before the component is found, so false leaves point and normal
    // untouched and the caller has nothing to free. On success the caller has to take over the new
    // tuples.
    const gml_GeometricComponent* component = brp_GetGC(rep, hit);
    if (!component) return false;
    const gsl_Matrix transform = rep.GetTransform(hit.InstanceId());
    const gsl_Point local = component->GetArbitraryPointIn();
    // The transform is applied to a copy because local is needed again below: the normal is
    // evaluated at the point in the component's own frame. For an instance moved by 10 along X,
    // local (1, 2, 3) is written as (11, 2, 3), but the normal is still taken at (1, 2, 3).
    gsl_Point placed = local;
    placed.Transform(transform);
    point = Triple(placed.X(), placed.Y(), placed.Z());
    normal = nullptr;
    const auto* face = dynamic_cast<const gml_FaceGI*>(component);
    // Edges, vertices, cells and one-sided faces leave normal null even when withNormal is set, so
    // callers test the pointer and not the flag.
    if (withNormal && hit.Type() == brp_HitRecord::FACE && face && face->TwoSided()) {
        gsl_Vector n;
        face->EvaluateNormal(n, local);
        const gsl_Vector turned = n.RotateAndTransform(transform);
        normal = Triple(turned.GetX(), turned.GetY(), turned.GetZ());
    }
    return true;
}

}  // namespace

// Adds the point and, when there is one, the normal after it. position therefore grows by one or
// two entries on success and by none on failure.
bool gcu_GeomCommandObj::GetGeomPosition(const brp_HitRecord* hit, const ftr_EvaluatedRep& rep, bool withNormal,
                                         omu_PrimTuple& position) const {
    omu_PrimTuple* point = nullptr;
    omu_PrimTuple* normal = nullptr;
    if (!hit || !Position(*hit, rep, withNormal, point, normal)) return false;
    position.Put(point);
    if (normal) position.Put(normal);
    return true;
}

// The keyword form of the same lookup. It fills arguments with a parenthesised list that
// PutGeometry sets straight after ".findAt", and leaves arguments alone on failure.
bool gcu_GeomCommandObj::GetGeomPosition(const cow_String& pointKeyword, const brp_HitRecord* hit,
                                         const ftr_EvaluatedRep& rep, const cow_String& normalKeyword,
                                         bool withNormal, std::string& arguments) const {
    omu_PrimTuple* point = nullptr;
    omu_PrimTuple* normal = nullptr;
    if (!hit || !Position(*hit, rep, withNormal, point, normal)) return false;
    // The argument list is written as a call with an empty target; its text from "(" on is the
    // argument list itself.
    omu_MethodCall call(new omu_PrimExpr("x"), "findAt");
    call.Arg(Str(pointKeyword), point);
    if (normal) call.Arg(Str(normalKeyword), normal);
    // The target "x" holds no parenthesis, so the first "(" is the one after findAt and
    // "x.findAt(...)" is cut to "(...)". A target with a call in it would be cut in the wrong
    // place.
    const std::string text = Str(call.AsString());
    arguments = text.substr(text.find('('));
    return true;
}

// The hit must be of exactly entityType, which lets callers try one Put after another on the same
// hit until one takes it. The entity is written as the name of its instance's temporary followed
// by an index or a findAt call, as the journal option asks. When the result is false, out is
// unchanged.
bool gcu_GeomCommandObj::PutGeometry(omu_PrimTuple& out, const gdy_HitRecord* hit, const ftr_EvaluatedRep& rep,
                                     const gdy_DisplayRep* drep, int entityType, bool withNormal,
                                     const cow_String& keyword) {
    const brp_HitRecord* geo = GeometryHit(hit);
    if (!geo || geo->Type() != entityType) return false;
    const Row& row = RowOf(GeometryBit(entityType));
    // Any option other than coordinates means numbers. The numbered form needs drep and the
    // coordinate form needs rep, so a null drep fails here but does not matter when coordinates
    // are written.
    if (sesC_JournalOptions::GetReplayGeometry() != sesC_GEOMETRY_COORDINATES) {
        int number = 0;
        // The number is fetched before InstanceTemporary runs, so a hit without one defines no
        // temporary. With a temporary t and number 7 the text is "t[7]".
        if (!GetGeomJournalNum(geo, drep, number)) return false;
        Append(out, keyword, InstanceTemporary(row, geo->InstanceId()) + "[" + std::to_string(number) + "]");
        return true;
    }
    // The component is looked up before the temporary, so that a hit whose component cannot be
    // found defines nothing either.
    std::string arguments;
    // A normal is asked for with faces alone. For the other kinds the empty keyword is never
    // written, because the flag passed with it is false.
    const bool face = entityType == brp_HitRecord::FACE;
    if (!GetGeomPosition("coordinates", geo, rep, face ? "normal" : "", face && withNormal, arguments)) return false;
    Append(out, keyword, InstanceTemporary(row, geo->InstanceId()) + ".findAt" + arguments);
    return true;
}

bool gcu_GeomCommandObj::PutCell(omu_PrimTuple& out, const gdy_HitRecord* hit, const ftr_EvaluatedRep& rep,
                                 const gdy_DisplayRep* drep, const cow_String& keyword) {
    return PutGeometry(out, hit, rep, drep, brp_HitRecord::CELL, false, keyword);
}

bool gcu_GeomCommandObj::PutEdge(omu_PrimTuple& out, const gdy_HitRecord* hit, const ftr_EvaluatedRep& rep,
                                 const gdy_DisplayRep* drep, const cow_String& keyword) {
    return PutGeometry(out, hit, rep, drep, brp_HitRecord::EDGE, false, keyword);
}

bool gcu_GeomCommandObj::PutVertex(omu_PrimTuple& out, const gdy_HitRecord* hit, const ftr_EvaluatedRep& rep,
                                   const gdy_DisplayRep* drep, const cow_String& keyword) {
    return PutGeometry(out, hit, rep, drep, brp_HitRecord::VERTEX, false, keyword);
}

bool gcu_GeomCommandObj::PutFace(omu_PrimTuple& out, const gdy_HitRecord* hit, const ftr_EvaluatedRep& rep,
                                 const gdy_DisplayRep* drep, bool withNormal, const cow_String& keyword) {
    return PutGeometry(out, hit, rep, drep, brp_HitRecord::FACE, withNormal, keyword);
}

// Picks the Put by the hit's own type, so that PutGC and GetGC take the four geometry kinds
// without the caller knowing which one was hit. Faces go out without a normal, and another type
// gives false.
bool gcu_GeomCommandObj::DispatchGC(omu_PrimTuple& out, const gdy_HitRecord* hit, const ftr_EvaluatedRep& rep,
                                    const gdy_DisplayRep* drep, const cow_String& keyword) {
    const brp_HitRecord* geo = GeometryHit(hit);
    if (!geo) return false;
    switch (geo->Type()) {
        case brp_HitRecord::VERTEX: return PutVertex(out, hit, rep, drep, keyword);
        case brp_HitRecord::EDGE: return PutEdge(out, hit, rep, drep, keyword);
        case brp_HitRecord::FACE: return PutFace(out, hit, rep, drep, false, keyword);
        case brp_HitRecord::CELL: return PutCell(out, hit, rep, drep, keyword);
        default: return false;
    }
}

bool gcu_GeomCommandObj::PutGC(omu_PrimTuple& out, const gdy_HitRecord* hit, const ftr_EvaluatedRep& rep,
                               const gdy_DisplayRep* drep, const cow_String& keyword) {
    return DispatchGC(out, hit, rep, drep, keyword);
}

// Runs the same dispatch as PutGC, but with delivery switched to deferred, and hands back in
// command the text that collected in m_Deferred meanwhile.
bool gcu_GeomCommandObj::GetGC(omu_PrimTuple& out, const gdy_HitRecord* hit, const ftr_EvaluatedRep& rep,
                               const gdy_DisplayRep* drep, cow_String& command, const cow_String& keyword) {
    m_Delivery = Delivery::Deferred;
    // Without this, text left by an earlier call would turn up in this command.
    m_Deferred.clear();
    // The destructor resets the delivery on every way out, an exception included. It sets Default
    // and not the value found on entry, so this method is not meant to run inside another deferred
    // delivery.
    struct Restore {
        Delivery& delivery;
        ~Restore() { delivery = Delivery::Default; }
    } restore{m_Delivery};
    const bool written = DispatchGC(out, hit, rep, drep, keyword);
    // command is assigned even when no entity was written, so success has to be read from the
    // return value.
    command = cow_String(m_Deferred);
    return written;
}

// ---------------------------------------------------------------------------------------------
// datums, reference points, mesh entities

bool gcu_GeomCommandObj::PutDatumOfType(omu_PrimTuple& out, const gdy_HitRecord* hit, int datumType,
                                        const cow_String& keyword) {
    // A null hit or a record of another class fails this cast. A datumType of 0 accepts a datum of
    // whatever kind, while another value must equal the record's kind; PutDatum and the typed
    // datum Puts share the code this way.
    const auto* datum = dynamic_cast<const dtf_HitRecord*>(hit);
    if (!datum || (datumType != 0 && datum->GetDatumType() != datumType)) return false;
    std::string text =
        InstanceTemporary(RowOf(DATUMS), datum->GetInstanceId()) + "[" + std::to_string(datum->GetDatumId()) + "]";
    // A pick on one piece of a coordinate system is narrowed to that piece, and the origin is
    // tested first, so it wins over an axis. With a temporary t, datum 5 and the Y axis the text
    // is "t[5].axis2"; a pick of neither stays "t[5]".
    if (datum->IsOrigin()) {
        text += ".origin";
    } else {
        switch (datum->GetCsysAxis()) {
            case gdy_CSYS_X_AXIS: text += ".axis1"; break;
            case gdy_CSYS_Y_AXIS: text += ".axis2"; break;
            case gdy_CSYS_Z_AXIS: text += ".axis3"; break;
            default: break;
        }
    }
    Append(out, keyword, text);
    return true;
}

bool gcu_GeomCommandObj::PutDatum(omu_PrimTuple& out, const gdy_HitRecord* hit, const gdy_DisplayRep*,
                                  const cow_String& keyword) {
    return PutDatumOfType(out, hit, 0, keyword);
}
bool gcu_GeomCommandObj::PutDatumPoint(omu_PrimTuple& out, const gdy_HitRecord* hit, const gdy_DisplayRep*,
                                       const cow_String& keyword) {
    return PutDatumOfType(out, hit, dtu_DATUM_POINT, keyword);
}
bool gcu_GeomCommandObj::PutDatumAxis(omu_PrimTuple& out, const gdy_HitRecord* hit, const gdy_DisplayRep*,
                                      const cow_String& keyword) {
    return PutDatumOfType(out, hit, dtu_DATUM_AXIS, keyword);
}
bool gcu_GeomCommandObj::PutDatumPlane(omu_PrimTuple& out, const gdy_HitRecord* hit, const gdy_DisplayRep*,
                                       const cow_String& keyword) {
    return PutDatumOfType(out, hit, dtu_DATUM_PLANE, keyword);
}
bool gcu_GeomCommandObj::PutDatumCsys(omu_PrimTuple& out, const gdy_HitRecord* hit, const gdy_DisplayRep*,
                                      const cow_String& keyword) {
    return PutDatumOfType(out, hit, dtu_DATUM_CSYS, keyword);
}

// Reference points are indexed by their feature id, so neither the display representation nor the
// journal option has a part in the text.
bool gcu_GeomCommandObj::PutRefPoint(omu_PrimTuple& out, const gdy_HitRecord* hit, const gdy_DisplayRep*,
                                     const cow_String& keyword) {
    const auto* ref = dynamic_cast<const brp_RefHitRecord*>(hit);
    if (!ref) return false;
    Append(out, keyword,
           InstanceTemporary(RowOf(REF_POINTS), ref->InstanceId()) + "[" + std::to_string(ref->FeatureId()) + "]");
    return true;
}

// Mesh entities are written by the record's index whatever the journal option says; there is no
// coordinate form. The exact type test keeps an element face, for instance, from being written as
// an element.
bool gcu_GeomCommandObj::PutMesh(omu_PrimTuple& out, const gdy_HitRecord* hit, int entityType,
                                 const cow_String& keyword) {
    const bmg_HitRecord* mesh = MeshHit(hit);
    if (!mesh || mesh->Type() != entityType) return false;
    Append(out, keyword,
           InstanceTemporary(RowOf(MeshBit(entityType)), mesh->InstanceId()) + "[" + std::to_string(mesh->Index()) +
               "]");
    return true;
}

bool gcu_GeomCommandObj::PutNode(omu_PrimTuple& out, const gdy_HitRecord* hit, const ftr_PrimaryObject&,
                                 const cow_String& keyword) {
    return PutMesh(out, hit, kNode, keyword);
}
bool gcu_GeomCommandObj::PutElement(omu_PrimTuple& out, const gdy_HitRecord* hit, const ftr_PrimaryObject&,
                                    const cow_String& keyword) {
    return PutMesh(out, hit, kElement, keyword);
}
bool gcu_GeomCommandObj::PutElemEdge(omu_PrimTuple& out, const gdy_HitRecord* hit, const ftr_PrimaryObject&,
                                     const cow_String& keyword) {
    return PutMesh(out, hit, kElemEdge, keyword);
}
bool gcu_GeomCommandObj::PutElemFace(omu_PrimTuple& out, const gdy_HitRecord* hit, const ftr_PrimaryObject&,
                                     const cow_String& keyword) {
    return PutMesh(out, hit, kElemFace, keyword);
}

// ---------------------------------------------------------------------------------------------
// interesting points

bool gcu_GeomCommandObj::PutIP(omu_PrimTuple& out, const gdy_HitRecord* hit, const ftr_EvaluatedRep& rep,
                               const gdy_DisplayRep* drep, const cow_String& keyword) {
    // The record is resolved to a point, the point's component is turned into an edge hit, and
    // PutEdge writes that hit as an argument of an InterestingPoint call. A record with number 0
    // is refused.
    const auto* ip = dynamic_cast<const ipe_HitRecord*>(hit);
    if (!ip || ip->Number() == 0) return false;
    // The display representation knows the viewer's records (body of the pick); a record of an
    // edge lookup names the model's body, which the evaluated representation finds.
    const gml_Interesting_point* point = drep ? ipe_GetIP(*drep, ip) : nullptr;
    // This also serves a null drep. PutEdge still needs drep when numbers are journaled, so
    // without it the point can be written by coordinates only.
    if (!point) point = ipe_GetIP(rep, *ip);
    // The component is handed on as an edge below, so a point on another kind of component has to
    // stop here.
    if (!point || !point->component || point->component->CompType() != COEDGE_TYPE) return false;
    // The rule is looked up ahead of PutEdge, which may define a temporary; a point without a rule
    // name thus leaves nothing behind.
    const char* rule = ipe_RuleName(point->kind);
    if (!rule) return false;
    std::unique_ptr<brp_HitRecord> edgeHit(brp_CreateHitRecord(ip->InstanceId(), point->component));
    omu_PrimTuple edge;
    // The empty keyword makes the edge's bare text the first entry of the local tuple, where
    // Get(0) finds it. This is the last step that can fail.
    if (!edgeHit || !PutEdge(edge, edgeHit.get(), rep, drep, cow_String())) return false;
    // In the assembly form the call is made on the instance, as root.instances[name]; in another
    // form, or for kPartInstance, it is made on the root.
    std::string owner = RootName();
    if (Type() == kAssemblyForm && ip->InstanceId() != kPartInstance)
        owner += ".instances[" + omu_PrimString::Quote(Str(GetPartInstName(ip->InstanceId()))) + "]";
    omu_MethodCall call(new omu_PrimExpr(owner), "InterestingPoint");
    // The local tuple is destroyed when this method returns, so the call gets a copy of the entry.
    call.Arg("edge", edge.Get(0)->Copy());
    call.Arg("rule", new omu_PrimExpr(rule));
    Append(out, keyword, Str(call.AsString()));
    return true;
}
