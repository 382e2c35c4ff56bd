#include "gcu/impl/gcu_GeomCommandObj.h"

#include "gcu/impl/gcu_Scene.h"
#include "gcu/impl/gcu_Utils.h"

#include <algorithm>

#include "app/bmg/bmg_HitRecord.h"
#include "app/cmdC/cmdK_CommandDeliveryRole.h"
#include "app/dtf/dtf_HitRecord.h"
#include "app/ftr/ftr_FeatureList.h"
#include "app/gdy/gdy_DisplayRep.h"
#include "app/gdy/gdy_Scene.h"
#include "app/gsl/gsl_Matrix.h"
#include "app/gsl/gsl_Point.h"
#include "app/gsl/gsl_Vector.h"
#include "app/omu/omu_MethodCall.h"
#include "app/omu/omu_PrimExpr.h"
#include "app/ses/sesC_JournalOptions.h"
#include "brp/impl/brp_DisplayGeom.h"
#include "ipe/impl/ipe_FindIPOnEdge.h"
#include "ipe/impl/ipe_GetIP.h"
#include "ipe/impl/ipe_IPRuleEnm.h"
#include "brp/impl/brp_FormatData.h"
#include "brp/impl/brp_HitRecord.h"
#include "brp/impl/brp_RefHitRecord.h"
#include "brp/impl/brp_Utils.h"
#include "gml/impl/gml_FaceGI.h"
#include "gml/impl/gml_GeometricModel.h"
#include "gml/impl/gml_Types.h"
#include "ipe/impl/ipe_HitRecord.h"

namespace {

// In the order the temporaries line writes them.
const gcu_GeomCommandObj::Row kRows[] = {
    {0x1, "cell", ".cells", "cell", "cells", 0x1},
    {0x4, "face", ".faces", "face", "faces", 0x4},
    {0x2, "edge", ".edges", "edge", "edges", 0x2},
    {0x8, "vertex", ".vertices", "vert", "vertices", 0x8},
    {0x10, "edge", ".edges", "edge", "edges", 0x2},
    {0x20, "datum", ".datums", "dtm", "datums", 0x20},
    {0x400, "referencePoint", ".referencePoints", "ref", "referencePoints", 0x400},
    {0x200, "node", ".nodes", "node", "nodes", 0x200},
    {0x80, "pedge", ".elemEdges", "pedge", "elemEdges", 0x80},
    {0x100, "qface", ".elemFaces", "qface", "elemFaces", 0x100},
    {0x40, "zelement", ".elements", "zelement", "elements", 0x40},
};

constexpr unsigned kPartInstance = 1000;
constexpr int kMeshHitKind = 1002;
// Mesh entity kinds (bme_CType).
constexpr int kNode = 1000;
constexpr int kElemEdge = 1001;
constexpr int kElemFace = 1002;
constexpr int kElement = 1003;

// The current part scene's primary object: the default lookup.
const ftr_PrimaryObject* CurrentPartScenesObject() {
    const gcu_Scene* scene = gcu_GetCurrentScene(true);
    return scene ? scene->GetPrimaryObject() : nullptr;
}

gcu_GeomCommandObj::PrimaryObjectLookup& Lookup() {
    static gcu_GeomCommandObj::PrimaryObjectLookup lookup = &CurrentPartScenesObject;
    return lookup;
}

std::string Str(const cow_String& s) { return std::string(s.CStr()); }

std::string Keyed(const cow_String& keyword, const std::string& text) {
    return keyword.IsEmpty() ? text : Str(keyword) + "=" + text;
}

void Append(omu_PrimTuple& out, const cow_String& keyword, const std::string& text) {
    out.Put(new omu_PrimExpr(Keyed(keyword, text)));
}

omu_PrimExpr* Digits(double value) { return new omu_PrimExpr(brp_FormatData::Get().FormatDigits(value)); }

omu_PrimTuple* Triple(double x, double y, double z) {
    auto* t = new omu_PrimTuple();
    t->Put(Digits(x));
    t->Put(Digits(y));
    t->Put(Digits(z));
    return t;
}

const brp_HitRecord* GeometryHit(const gdy_HitRecord* hit) { return dynamic_cast<const brp_HitRecord*>(hit); }

const bmg_HitRecord* MeshHit(const gdy_HitRecord* hit) {
    const auto* mesh = dynamic_cast<const bmg_HitRecord*>(hit);
    return mesh && mesh->HitRecType() == kMeshHitKind ? mesh : nullptr;
}

// The geometry kind bit of a brp entity type (0 for none).
int GeometryBit(int type) {
    switch (type) {
        case brp_HitRecord::CELL: return 0x1;
        case brp_HitRecord::FACE: return 0x4;
        case brp_HitRecord::EDGE: return 0x2;
        case brp_HitRecord::VERTEX: return 0x8;
        default: return 0;
    }
}

const gcu_GeomCommandObj::Row& RowOf(int bit) {
    for (const auto& r : kRows)
        if (r.bit == bit) return r;
    return kRows[0];
}

int MeshBit(int type) {
    switch (type) {
        case kNode: return 0x200;
        case kElemEdge: return 0x80;
        case kElemFace: return 0x100;
        case kElement: return 0x40;
        default: return 0;
    }
}

}  // namespace

gcu_GeomCommandObj::gcu_GeomCommandObj() = default;

gcu_GeomCommandObj::~gcu_GeomCommandObj() { m_Tables.clear(); }

cow_String gcu_GeomCommandObj::GetPartInstName(unsigned) const { return cow_String(); }
cow_String gcu_GeomCommandObj::GetDPartInstName(unsigned) const { return cow_String(); }
cow_String gcu_GeomCommandObj::GetPrimObjString() const { return cow_String(); }

bool& gcu_GeomCommandObj::UseIndex() {
    static bool useIndex = false;
    return useIndex;
}

void gcu_GeomCommandObj::SetPrimaryObjectLookup(PrimaryObjectLookup lookup) {
    Lookup() = lookup ? lookup : &CurrentPartScenesObject;
}

std::string gcu_GeomCommandObj::TemporaryName(int kind) const {
    auto it = m_Temps.find(kind == IP_EDGES ? EDGES : kind);
    return it != m_Temps.end() && it->second ? it->second->Name() : std::string();
}

// ---------------------------------------------------------------------------------------------
// temporaries

cow_String gcu_GeomCommandObj::GetTemporaries(int kinds) {
    if (Type() == kAssemblyForm) {
        if (m_ClearTables) m_Tables.clear();
        return cow_String();
    }
    const std::string root = RootName();
    std::string names, values;
    for (const auto& row : kRows) {
        if (!(kinds & row.bit)) continue;
        // The interesting points' edges share the edge temporary: one definition when both.
        if (row.bit == IP_EDGES && (kinds & EDGES)) continue;
        m_Temps[row.temp] = std::make_unique<omu_TempVariable>(new omu_PrimExpr(root + row.array), row.word);
        if (!names.empty()) {
            names += ",";
            values += ",";
        }
        names += m_Temps[row.temp]->Name();
        values += root + row.array;
    }
    if (names.empty()) return cow_String();
    return cow_String(names + " = " + values);
}

cow_String gcu_GeomCommandObj::GetTemporariesNoClear() {
    m_ClearTables = false;
    struct Restore {
        bool& flag;
        ~Restore() { flag = true; }
    } restore{m_ClearTables};
    return GetTemporaries(m_Filter);
}

cow_String gcu_GeomCommandObj::CreateTemporaries(int kinds) {
    const cow_String line = GetTemporaries(kinds);
    cmdK_CommandDeliveryRole::ProcessCommand(Str(line));
    if (kinds == CELLS || kinds == EDGES || kinds == FACES || kinds == VERTICES) return cow_String(TemporaryName(kinds));
    return cow_String();
}

void gcu_GeomCommandObj::UpdateTempFilterForFace(const gdy_HitRecord* hit) {
    if (MeshHit(hit)) m_Filter |= ELEM_FACES;
    else if (GeometryHit(hit)) m_Filter |= FACES;
    else m_Filter |= DATUMS;
}

void gcu_GeomCommandObj::UpdateTempFilterForEdge(const gdy_HitRecord* hit) {
    if (MeshHit(hit)) m_Filter |= ELEM_EDGES;
    else if (GeometryHit(hit)) m_Filter |= EDGES;
    else m_Filter |= DATUMS;
}

void gcu_GeomCommandObj::UpdateTempFilterForPoint(const gdy_HitRecord* hit) {
    if (GeometryHit(hit)) m_Filter |= VERTICES;
    else if (dynamic_cast<const dtf_HitRecord*>(hit)) m_Filter |= DATUMS;
    else if (MeshHit(hit)) m_Filter |= NODES;
    else if (dynamic_cast<const ipe_HitRecord*>(hit)) m_Filter |= IP_EDGES;
    else if (dynamic_cast<const brp_RefHitRecord*>(hit)) m_Filter |= REF_POINTS;
}

void gcu_GeomCommandObj::UpdateTempFilterForCell(const gdy_HitRecord* hit) {
    if (GeometryHit(hit)) m_Filter |= CELLS;
}

std::string gcu_GeomCommandObj::InstanceTemporary(const Row& row, unsigned instance) {
    auto& temp = m_Temps[row.temp];
    if (Type() != kAssemblyForm) return temp ? temp->Name() : std::string();
    auto& table = m_Tables[row.temp];
    if (table.empty() || !temp)
        temp = std::make_unique<omu_TempVariable>(new omu_PrimExpr(RootName()), row.instanceWord);
    const std::string base = temp->Name();
    auto found = table.find(instance);
    if (found != table.end()) return base + std::to_string(found->second);
    const int n = static_cast<int>(table.size()) + 1;
    table[instance] = n;
    const std::string name = base + std::to_string(n);
    Deliver(name + " = " + InstancePath(instance) + "." + row.instanceArray);
    return name;
}

std::string gcu_GeomCommandObj::InstancePath(unsigned instance) const {
    const std::string name = Str(GetPartInstName(instance));
    if (name.empty()) return RootName();
    return RootName() + ".instances[" + omu_PrimString::Quote(name) + "]";
}

void gcu_GeomCommandObj::Deliver(const std::string& command) {
    if (m_Delivery == Delivery::Deferred) {
        m_Deferred = command;
    } else if (m_Immediate) {
        cmdK_CommandDeliveryRole::ProcessCommand(command);
    } else if (!command.empty()) {
        m_Pending.push_back(command);
    }
}

// ---------------------------------------------------------------------------------------------
// geometry

bool gcu_GeomCommandObj::GetGeomJournalNum(const brp_HitRecord* hit, const gdy_DisplayRep* drep, int& number) const {
    if (!hit || !drep) return false;
    const auto* geom =
        dynamic_cast<const brp_DisplayGeom*>(drep->GetDisplayDataByType(hit->InstanceId(), "brp_DisplayGeom"));
    if (!geom) return false;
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
    const gml_GeometricComponent* component = brp_GetGC(rep, hit);
    if (!component) return false;
    const gsl_Matrix transform = rep.GetTransform(hit.InstanceId());
    const gsl_Point local = component->GetArbitraryPointIn();
    gsl_Point placed = local;
    placed.Transform(transform);
    point = Triple(placed.X(), placed.Y(), placed.Z());
    normal = nullptr;
    const auto* face = dynamic_cast<const gml_FaceGI*>(component);
    if (withNormal && hit.Type() == brp_HitRecord::FACE && face && face->TwoSided()) {
        gsl_Vector n;
        face->EvaluateNormal(n, local);
        const gsl_Vector turned = n.RotateAndTransform(transform);
        normal = Triple(turned.GetX(), turned.GetY(), turned.GetZ());
    }
    return true;
}

}  // namespace

bool gcu_GeomCommandObj::GetGeomPosition(const brp_HitRecord* hit, const ftr_EvaluatedRep& rep, bool withNormal,
                                         omu_PrimTuple& position) const {
    omu_PrimTuple* point = nullptr;
    omu_PrimTuple* normal = nullptr;
    if (!hit || !Position(*hit, rep, withNormal, point, normal)) return false;
    position.Put(point);
    if (normal) position.Put(normal);
    return true;
}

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
    const std::string text = Str(call.AsString());
    arguments = text.substr(text.find('('));
    return true;
}

bool gcu_GeomCommandObj::PutGeometry(omu_PrimTuple& out, const gdy_HitRecord* hit, const ftr_EvaluatedRep& rep,
                                     const gdy_DisplayRep* drep, int entityType, bool withNormal,
                                     const cow_String& keyword) {
    const brp_HitRecord* geo = GeometryHit(hit);
    if (!geo || geo->Type() != entityType) return false;
    const Row& row = RowOf(GeometryBit(entityType));
    if (sesC_JournalOptions::GetReplayGeometry() != sesC_GEOMETRY_COORDINATES) {
        int number = 0;
        if (!GetGeomJournalNum(geo, drep, number)) return false;
        Append(out, keyword, InstanceTemporary(row, geo->InstanceId()) + "[" + std::to_string(number) + "]");
        return true;
    }
    // The component is looked up before the temporary, so that a hit whose component cannot be
    // found defines nothing either.
    std::string arguments;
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

bool gcu_GeomCommandObj::GetGC(omu_PrimTuple& out, const gdy_HitRecord* hit, const ftr_EvaluatedRep& rep,
                               const gdy_DisplayRep* drep, cow_String& command, const cow_String& keyword) {
    m_Delivery = Delivery::Deferred;
    m_Deferred.clear();
    struct Restore {
        Delivery& delivery;
        ~Restore() { delivery = Delivery::Default; }
    } restore{m_Delivery};
    const bool written = DispatchGC(out, hit, rep, drep, keyword);
    command = cow_String(m_Deferred);
    return written;
}

// ---------------------------------------------------------------------------------------------
// datums, reference points, mesh entities

bool gcu_GeomCommandObj::PutDatumOfType(omu_PrimTuple& out, const gdy_HitRecord* hit, int datumType,
                                        const cow_String& keyword) {
    const auto* datum = dynamic_cast<const dtf_HitRecord*>(hit);
    if (!datum || (datumType != 0 && datum->GetDatumType() != datumType)) return false;
    std::string text =
        InstanceTemporary(RowOf(DATUMS), datum->GetInstanceId()) + "[" + std::to_string(datum->GetDatumId()) + "]";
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

bool gcu_GeomCommandObj::PutRefPoint(omu_PrimTuple& out, const gdy_HitRecord* hit, const gdy_DisplayRep*,
                                     const cow_String& keyword) {
    const auto* ref = dynamic_cast<const brp_RefHitRecord*>(hit);
    if (!ref) return false;
    Append(out, keyword,
           InstanceTemporary(RowOf(REF_POINTS), ref->InstanceId()) + "[" + std::to_string(ref->FeatureId()) + "]");
    return true;
}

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
    const auto* ip = dynamic_cast<const ipe_HitRecord*>(hit);
    if (!ip || ip->Number() == 0) return false;
    // The display representation knows the viewer's records (body of the pick); a record of an
    // edge lookup names the model's body, which the evaluated representation finds.
    const gml_Interesting_point* point = drep ? ipe_GetIP(*drep, ip) : nullptr;
    if (!point) point = ipe_GetIP(rep, *ip);
    if (!point || !point->component || point->component->CompType() != COEDGE_TYPE) return false;
    const char* rule = ipe_RuleName(point->kind);
    if (!rule) return false;
    std::unique_ptr<brp_HitRecord> edgeHit(brp_CreateHitRecord(ip->InstanceId(), point->component));
    omu_PrimTuple edge;
    if (!edgeHit || !PutEdge(edge, edgeHit.get(), rep, drep, cow_String())) return false;
    std::string owner = RootName();
    if (Type() == kAssemblyForm && ip->InstanceId() != kPartInstance)
        owner += ".instances[" + omu_PrimString::Quote(Str(GetPartInstName(ip->InstanceId()))) + "]";
    omu_MethodCall call(new omu_PrimExpr(owner), "InterestingPoint");
    call.Arg("edge", edge.Get(0)->Copy());
    call.Arg("rule", new omu_PrimExpr(rule));
    Append(out, keyword, Str(call.AsString()));
    return true;
}

// ---------------------------------------------------------------------------------------------
// dispatch

bool gcu_GeomCommandObj::PutPick(omu_PrimTuple& out, const gdy_HitRecord* hit, const ftr_EvaluatedRep& rep,
                                 const gdy_DisplayRep* drep, cow_List<cow_String>& commands,
                                 const cow_String& keyword) {
    m_Immediate = false;
    m_Pending.clear();
    // The flag is true again, and what was queued handed on, however the Put ends.
    struct Restore {
        gcu_GeomCommandObj& writer;
        cow_List<cow_String>& commands;
        ~Restore() {
            writer.m_Immediate = true;
            for (const auto& c : writer.m_Pending) commands.Append(cow_String(c));
            writer.m_Pending.clear();
        }
    } restore{*this, commands};
    if (GeometryHit(hit)) return PutGC(out, hit, rep, drep, keyword);
    if (dynamic_cast<const dtf_HitRecord*>(hit)) return PutDatum(out, hit, drep, keyword);
    if (const bmg_HitRecord* mesh = MeshHit(hit)) {
        if (!gdy_Scene::GetCurrentScene() || !Lookup()) return false;
        const ftr_PrimaryObject* owner = Lookup()();
        if (!owner) return false;
        switch (mesh->Type()) {
            case kNode: return PutNode(out, hit, *owner, keyword);
            case kElement: return PutElement(out, hit, *owner, keyword);
            case kElemEdge: return PutElemEdge(out, hit, *owner, keyword);
            case kElemFace: return PutElemFace(out, hit, *owner, keyword);
            default: return false;
        }
    }
    if (dynamic_cast<const ipe_HitRecord*>(hit)) return PutIP(out, hit, rep, drep, keyword);
    if (dynamic_cast<const brp_RefHitRecord*>(hit)) return PutRefPoint(out, hit, drep, keyword);
    return false;
}

bool gcu_GeomCommandObj::PutPoint(omu_PrimTuple& out, const gdy_HitRecord* hit, const ftr_PrimaryObject& owner,
                                  const gdy_DisplayRep* drep, const cow_String& keyword) {
    if (!hit) return false;
    static const ftr_EvaluatedRep kNoRep;
    const ftr_FeatureList* list = owner.ConstGetFeatureList();
    const ftr_EvaluatedRep& rep = list ? list->ConstEvaluatedRep() : kNoRep;
    return PutVertex(out, hit, rep, drep, keyword) || PutDatum(out, hit, drep, keyword) ||
           PutIP(out, hit, rep, drep, keyword) || PutNode(out, hit, owner, keyword) ||
           PutRefPoint(out, hit, drep, keyword);
}

namespace {

struct SceneParts {
    const ftr_PrimaryObject* owner = nullptr;
    const gdy_DisplayRep* drep = nullptr;
    const ftr_EvaluatedRep* rep = nullptr;
};

SceneParts CurrentScene() {
    SceneParts parts;
    gdy_Scene* scene = gdy_Scene::GetCurrentScene();
    if (!scene) return parts;
    parts.drep = scene->GetDisplayRepresentation();
    parts.owner = Lookup() ? Lookup()() : nullptr;
    if (parts.owner && parts.owner->ConstGetFeatureList()) parts.rep = &parts.owner->ConstGetFeatureList()->ConstEvaluatedRep();
    return parts;
}

}  // namespace

bool gcu_GeomCommandObj::PutLine(omu_PrimTuple& out, const gdy_HitRecord* hit, const cow_String& keyword) {
    if (!hit) return false;
    const SceneParts scene = CurrentScene();
    static const ftr_EvaluatedRep kNoRep;
    static const ftr_PrimaryObject kNoOwner;
    const ftr_EvaluatedRep& rep = scene.rep ? *scene.rep : kNoRep;
    return PutEdge(out, hit, rep, scene.drep, keyword) || PutDatumAxis(out, hit, scene.drep, keyword) ||
           PutDatumCsys(out, hit, scene.drep, keyword) ||
           PutElemEdge(out, hit, scene.owner ? *scene.owner : kNoOwner, keyword);
}

bool gcu_GeomCommandObj::PutPlane(omu_PrimTuple& out, const gdy_HitRecord* hit, bool withNormal,
                                  const cow_String& keyword) {
    if (!hit) return false;
    const SceneParts scene = CurrentScene();
    static const ftr_EvaluatedRep kNoRep;
    static const ftr_PrimaryObject kNoOwner;
    const ftr_EvaluatedRep& rep = scene.rep ? *scene.rep : kNoRep;
    return PutFace(out, hit, rep, scene.drep, withNormal, keyword) || PutDatumPlane(out, hit, scene.drep, keyword) ||
           PutElemFace(out, hit, scene.owner ? *scene.owner : kNoOwner, keyword);
}

// ---------------------------------------------------------------------------------------------
// tuples

bool gcu_GeomCommandObj::PutGeometryTuple(omu_PrimTuple& out, int count, const gdy_HitRecord** hits,
                                          const ftr_EvaluatedRep& rep, const gdy_DisplayRep* drep, int entityType,
                                          bool withNormal, const cow_String& keyword) {
    auto tuple = std::make_unique<omu_PrimTuple>();
    for (int i = 0; i < count; ++i)
        if (!hits || !PutGeometry(*tuple, hits[i], rep, drep, entityType, withNormal, cow_String())) return false;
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
bool gcu_GeomCommandObj::PutFaceTuple(omu_PrimTuple& out, int count, const gdy_HitRecord** hits,
                                      const ftr_EvaluatedRep& rep, const gdy_DisplayRep* drep, bool withNormal,
                                      const cow_String& keyword) {
    return PutGeometryTuple(out, count, hits, rep, drep, brp_HitRecord::FACE, withNormal, keyword);
}

bool gcu_GeomCommandObj::PutDotTuple(omu_PrimTuple& out, int count, const gdy_HitRecord** hits,
                                     const ftr_EvaluatedRep& rep, const gdy_DisplayRep* drep) {
    auto list = std::make_unique<omu_PrimTuple>();
    for (int i = 0; i < count; ++i) {
        const gdy_HitRecord* hit = hits ? hits[i] : nullptr;
        if (!PutVertex(*list, hit, rep, drep) && !PutIP(*list, hit, rep, drep) && !PutDatum(*list, hit, drep))
            return false;
    }
    out.Put(list.release());
    return true;
}

void gcu_GeomCommandObj::PutGCList(omu_PrimTuple& out, int count, const brp_HitRecord** hits,
                                   const ftr_EvaluatedRep& rep, const gdy_DisplayRep* drep,
                                   const cow_String& keyword) {
    omu_PrimTuple tuple;
    for (int i = 0; i < count && hits; ++i) {
        const gdy_HitRecord* hit = hits[i];
        if (!PutVertex(tuple, hit, rep, drep) && !PutEdge(tuple, hit, rep, drep) &&
            !PutFace(tuple, hit, rep, drep, false) && !PutCell(tuple, hit, rep, drep)) {
            // a hit that none accepts is left out
        }
    }
    Append(out, keyword, Str(tuple.AsString()));
}

bool gcu_GeomCommandObj::PutNodeTuple(omu_PrimTuple& out, const int* indices, int count, unsigned instance,
                                      const ftr_PrimaryObject&, const cow_String& keyword) {
    omu_PrimTuple tuple;
    for (int i = 0; i < count && indices; ++i)
        tuple.Put(new omu_PrimExpr(InstanceTemporary(RowOf(NODES), instance) + "[" + std::to_string(indices[i]) + "]"));
    Append(out, keyword, Str(tuple.AsString()));
    return true;
}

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
    if (keyword.IsEmpty()) return false;
    std::string text = "(";
    for (int i = 0; i < instanceNames.Size(); ++i)
        text += RootName() + ".instances[" + omu_PrimString::Quote(Str(instanceNames[i])) + "],";
    text += ")";
    Append(out, keyword, text);
    return true;
}

void gcu_GeomCommandObj::PutPoint(omu_PrimTuple& out, const gsl_Point& point, const cow_String& keyword) {
    std::unique_ptr<omu_PrimTuple> t(Triple(point.X(), point.Y(), point.Z()));
    if (keyword.IsEmpty()) out.Put(t.release());
    else Append(out, keyword, Str(t->AsString()));
}

void gcu_GeomCommandObj::PutVector(omu_PrimTuple& out, const gsl_Vector& vector, const cow_String& keyword) {
    std::unique_ptr<omu_PrimTuple> t(Triple(vector.GetX(), vector.GetY(), vector.GetZ()));
    Append(out, keyword, Str(t->AsString()));
}

cow_String gcu_GeomCommandObj::CreateGeomSequence(const cow_List<omu_PrimTuple>& points, const cow_String& name,
                                                  const cow_String& array) {
    constexpr int kChunk = 255;
    std::string text = Str(name) + " = ";
    const int count = points.Size();
    for (int start = 0; start < count; start += kChunk) {
        if (start > 0) text += " + ";
        omu_MethodCall call(new omu_PrimExpr(Str(array)), "findAt");
        const int end = std::min(count, start + kChunk);
        for (int i = start; i < end; ++i) call.Arg(points[i].Copy());
        text += Str(call.AsString());
    }
    return cow_String(text);
}
