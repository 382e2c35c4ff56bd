// The pick command writer's set-up, its temporaries and the commands that define them, and the
// Puts that choose the kind of entity a pick, a point, a line or a plane names.
#include "gcu/impl/gcu_GeomCommandObj.h"

#include "gcu/impl/gcu_GeomCommandObjInternal.h"
#include "gcu/impl/gcu_Scene.h"
#include "gcu/impl/gcu_Utils.h"

#include "app/bmg/bmg_HitRecord.h"
#include "app/cmdC/cmdK_CommandDeliveryRole.h"
#include "app/dtf/dtf_HitRecord.h"
#include "app/ftr/ftr_FeatureList.h"
#include "app/gdy/gdy_Scene.h"
#include "app/omu/omu_PrimExpr.h"
#include "brp/impl/brp_FormatData.h"
#include "brp/impl/brp_HitRecord.h"
#include "brp/impl/brp_RefHitRecord.h"
#include "ipe/impl/ipe_HitRecord.h"

using gcu_geomcmd::Append;
using gcu_geomcmd::GeometryHit;
using gcu_geomcmd::kElemEdge;
using gcu_geomcmd::kElemFace;
using gcu_geomcmd::kElement;
using gcu_geomcmd::kNode;
using gcu_geomcmd::Lookup;
using gcu_geomcmd::MeshHit;
using gcu_geomcmd::Str;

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

constexpr int kMeshHitKind = 1002;

// The current part scene's primary object: the default lookup.
const ftr_PrimaryObject* CurrentPartScenesObject() {
    const gcu_Scene* scene = gcu_GetCurrentScene(true);
    return scene ? scene->GetPrimaryObject() : nullptr;
}

// An empty keyword makes the element positional; with the keyword "faces" and the text "f[3]" the
// result is "faces=f[3]".
std::string Keyed(const cow_String& keyword, const std::string& text) {
    return keyword.IsEmpty() ? text : Str(keyword) + "=" + text;
}

omu_PrimExpr* Digits(double value) { return new omu_PrimExpr(brp_FormatData::Get().FormatDigits(value)); }

}  // namespace

namespace gcu_geomcmd {

// The pointer is a local static, so the default is in place at the first call, even one made
// during static initialisation. It is returned by reference so that SetPrimaryObjectLookup can
// replace it.
gcu_GeomCommandObj::PrimaryObjectLookup& Lookup() {
    static gcu_GeomCommandObj::PrimaryObjectLookup lookup = &CurrentPartScenesObject;
    return lookup;
}

std::string Str(const cow_String& s) { return std::string(s.CStr()); }

void Append(omu_PrimTuple& out, const cow_String& keyword, const std::string& text) {
    out.Put(new omu_PrimExpr(Keyed(keyword, text)));
}

omu_PrimTuple* Triple(double x, double y, double z) {
    auto* t = new omu_PrimTuple();
    t->Put(Digits(x));
    t->Put(Digits(y));
    t->Put(Digits(z));
    return t;
}

// A null hit gives null here and in MeshHit, since a dynamic_cast of a null pointer is null, so
// callers may pass one without a test.
const brp_HitRecord* GeometryHit(const gdy_HitRecord* hit) { return dynamic_cast<const brp_HitRecord*>(hit); }

// The class alone is not enough: a bmg_HitRecord of another record type is not taken as a mesh
// hit.
const bmg_HitRecord* MeshHit(const gdy_HitRecord* hit) {
    const auto* mesh = dynamic_cast<const bmg_HitRecord*>(hit);
    return mesh && mesh->HitRecType() == kMeshHitKind ? mesh : nullptr;
}

// Expects exactly one kind bit. A combination or an unknown bit matches no row and gets the cell
// row.
const gcu_GeomCommandObj::Row& RowOf(int bit) {
    for (const auto& r : kRows)
        if (r.bit == bit) return r;
    return kRows[0];
}

}  // namespace gcu_geomcmd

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

// The interesting points' edges are stored under the edge key, so 0x10 is looked up as 0x2. A
// combination of bits has no entry and gives an empty name.
std::string gcu_GeomCommandObj::TemporaryName(int kind) const {
    auto it = m_Temps.find(kind == IP_EDGES ? EDGES : kind);
    return it != m_Temps.end() && it->second ? it->second->Name() : std::string();
}

// ---------------------------------------------------------------------------------------------
// temporaries

cow_String gcu_GeomCommandObj::GetTemporaries(int kinds) {
    // The assembly form has no common line, because its temporaries are defined one instance at a
    // time. Asking for the line instead starts the numbering afresh, unless the call comes through
    // GetTemporariesNoClear.
    if (Type() == kAssemblyForm) {
        if (m_ClearTables) m_Tables.clear();
        return cow_String();
    }
    const std::string root = RootName();
    std::string names, values;
    for (const auto& row : kRows) {
        // For kinds 0x5 and a root named R, the line holds the new cell and face names joined by a
        // comma, followed by " = R.cells,R.faces". Names and values grow together, so their order
        // always agrees.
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
    // The destructor raises the flag again after GetTemporaries has run, even if it throws, so
    // only this one call keeps the instance numbers.
    struct Restore {
        bool& flag;
        ~Restore() { flag = true; }
    } restore{m_ClearTables};
    return GetTemporaries(m_Filter);
}

cow_String gcu_GeomCommandObj::CreateTemporaries(int kinds) {
    // The line must be built before the name is read, because building it replaces the
    // temporaries.
    const cow_String line = GetTemporaries(kinds);
    cmdK_CommandDeliveryRole::ProcessCommand(Str(line));
    if (kinds == CELLS || kinds == EDGES || kinds == FACES || kinds == VERTICES) return cow_String(TemporaryName(kinds));
    return cow_String();
}

// Bits are added to the filter and none is removed. Whatever is neither a mesh nor a geometry hit,
// null included, counts as a datum.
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

// Unlike the face and edge versions this has no fallback: a hit of none of these classes leaves
// the filter as it was.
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

// In the part form this only looks up the common temporary, which is empty before its first line.
// In the assembly form it returns a base name plus the instance's number and defines that name on
// first use.
std::string gcu_GeomCommandObj::InstanceTemporary(const Row& row, unsigned instance) {
    auto& temp = m_Temps[row.temp];
    if (Type() != kAssemblyForm) return temp ? temp->Name() : std::string();
    auto& table = m_Tables[row.temp];
    // An empty table means the numbering starts again at 1, so a new base temporary is made to go
    // with it.
    if (table.empty() || !temp)
        temp = std::make_unique<omu_TempVariable>(new omu_PrimExpr(RootName()), row.instanceWord);
    const std::string base = temp->Name();
    auto found = table.find(instance);
    if (found != table.end()) return base + std::to_string(found->second);
    // The size is read before the insertion, so numbers start at 1. If instance 12 is written
    // first and then 7, they get 1 and 2, and a later pick on 12 reuses 1 without a new command.
    const int n = static_cast<int>(table.size()) + 1;
    table[instance] = n;
    const std::string name = base + std::to_string(n);
    // The definition goes out before the name is returned. Where it is queued or deferred, the
    // caller has to run it before the expression that uses the name.
    Deliver(name + " = " + InstancePath(instance) + "." + row.instanceArray);
    return name;
}

// An instance without a name is taken to be the root object itself; otherwise the root R and the
// name I-1 give R.instances['I-1'].
std::string gcu_GeomCommandObj::InstancePath(unsigned instance) const {
    const std::string name = Str(GetPartInstName(instance));
    if (name.empty()) return RootName();
    return RootName() + ".instances[" + omu_PrimString::Quote(name) + "]";
}

// Deferred delivery wins over the immediate flag and has room for one command, so a second would
// replace the first. The queue keeps every non-empty command in order.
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
// dispatch

bool gcu_GeomCommandObj::PutPick(omu_PrimTuple& out, const gdy_HitRecord* hit, const ftr_EvaluatedRep& rep,
                                 const gdy_DisplayRep* drep, cow_List<cow_String>& commands,
                                 const cow_String& keyword) {
    // With the flag down, Deliver queues the definitions that the Puts below cause instead of
    // sending them.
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
        // The mesh Puts take the owner by reference, so a missing scene, lookup or owner has to
        // end the call here.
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

// Each Put refuses a hit of another kind and leaves the container unchanged, so they can be tried
// in turn; the first success ends the chain and at most one expression is appended.
bool gcu_GeomCommandObj::PutPoint(omu_PrimTuple& out, const gdy_HitRecord* hit, const ftr_PrimaryObject& owner,
                                  const gdy_DisplayRep* drep, const cow_String& keyword) {
    if (!hit) return false;
    // An empty representation is used when the owner has no feature list, since the Puts need a
    // reference.
    static const ftr_EvaluatedRep kNoRep;
    const ftr_FeatureList* list = owner.ConstGetFeatureList();
    const ftr_EvaluatedRep& rep = list ? list->ConstEvaluatedRep() : kNoRep;
    return PutVertex(out, hit, rep, drep, keyword) || PutDatum(out, hit, drep, keyword) ||
           PutIP(out, hit, rep, drep, keyword) || PutNode(out, hit, owner, keyword) ||
           PutRefPoint(out, hit, drep, keyword);
}

namespace {

// The pointers are borrowed from the current scene and its primary object, and each may be null,
// so callers must test them or pass a substitute.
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
    // The owner is looked up only once a current scene exists; without one all three members stay
    // null.
    parts.owner = Lookup() ? Lookup()() : nullptr;
    if (parts.owner && parts.owner->ConstGetFeatureList()) parts.rep = &parts.owner->ConstGetFeatureList()->ConstEvaluatedRep();
    return parts;
}

}  // namespace

// Tries an edge, a datum axis, a datum coordinate system and an element edge, in that order. Empty
// static objects replace a missing representation or owner, while a null display representation is
// passed on as it is.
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

// Works as PutLine does, with a face, a datum plane and an element face. The wish for a normal
// reaches only PutFace; the other two have no such parameter.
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
