/*
 * Holds one instance's mesh for a feature list and handles its loading, copying, display and
 * storage. The mesh sits behind two levels: a counted holder that several objects may share, and
 * the mesh pointer inside it. m_Owner tells whether this object may replace or clear the pointer
 * inside the holder; a non-owner only drops its own reference. Access with a feature list goes
 * through ConstGetNativeMesh, which first rewires a mesh that is not yet loaded and may lose it if
 * that fails.
 */
#include "mes/impl/mes_EvaluatedMesh.h"

#include <memory>

#include "app/bdo/bdo_Theory.h"
#include "app/bme/bme_ElementClass.h"
#include "app/bme/bme_ElementData.h"
#include "app/bme/bme_MeshAdo.h"
#include "app/bmg/bmg_MeshDO.h"
#include "app/cls/cls_AbsTypeAdapter.h"
#include "app/cls/cls_ClassRegistrar.h"
#include "app/cls/cls_ReadVisitor.h"
#include "app/cls/cls_TypeAdapter.h"
#include "app/cls/cls_WriteVisitor.h"
#include "app/gdy/gdy_DisplayRep.h"
#include "app/nex/nex_DynamicCast.h"
#include "app/shp/shp_Topology.h"
#include "gme/impl/gme_DefaultElemTypes.h"
#include "gme/impl/gme_Mesh.h"

namespace {
// The same handles serve the reading constructor, DBWrite and the class metadata, so changing a
// number or name changes the stored form.
const cls_FieldHandle kMeshAdoHld(0, "_meshAdoHld");
const cls_FieldHandle kMeshOwner(1, "_meshOwner");
}  // namespace

// ---------------------------------------------------------------- mes_EvaluatedData

mes_EvaluatedData::mes_EvaluatedData(const cls_ReadVisitor& visitor)
    : ftr_EvaluatedData(cls_ReadVisitor(visitor)), m_Uid(visitor.GetUid()) {}

mes_EvaluatedData::~mes_EvaluatedData() = default;

omu_Atom mes_EvaluatedData::GetTypeAtom() const { return ftr_FeatureList::MeshDataAtom(); }

omu_Atom mes_EvaluatedData::GetDisplayAtom() const {
    // Created on the first call and reused afterwards.
    static const omu_Atom atom = omu_Atom::CreateAtom("bmg_DisplayMesh");
    return atom;
}

void mes_EvaluatedData::DBWrite(const cls_WriteVisitor& visitor) const {
    if (!visitor.StartWrite(TypeId(), m_Uid)) return;
    cls_WriteVisitor base(visitor, ftr_EvaluatedData::TypeId());
    ftr_EvaluatedData::DBWrite(base);
}

void mes_EvaluatedData::BuildClassMetadata(cls_ClassRegistrar& registrar) {
    registrar.AddClassMD(
        new cls_AbsTypeAdapter<mes_EvaluatedData>("mes_EvaluatedData", ClassVersion(), ftr_EvaluatedData::TypeId()));
}

// ---------------------------------------------------------------- mes_EvaluatedMesh

mes_EvaluatedMesh::mes_EvaluatedMesh(int meshId) : mes_EvaluatedData(static_cast<unsigned>(meshId)) {}

// The counterpart of DBWrite. The holder is read as a shared object, so that meshes stored with a
// common holder can have it in common again.
mes_EvaluatedMesh::mes_EvaluatedMesh(const cls_ReadVisitor& visitor)
    : mes_EvaluatedData(cls_ReadVisitor(visitor)),
      m_Holder(visitor.ReadShared<cow_CountedHld<MeshPtr>>(kMeshAdoHld, MeshPtr::TypeId())),
      m_Owner(visitor.Read(kMeshOwner, true)),
      m_Uid(visitor.GetUid()) {}

mes_EvaluatedMesh::mes_EvaluatedMesh(const mes_EvaluatedMesh& other) : mes_EvaluatedData(other), m_Uid(other.m_Uid) {
    // A deep copy: the clone gets a holder of its own. The null list keeps the copying from
    // rewiring the source.
    if (const bme_Mesh* mesh = other.ConstGetNativeMesh(nullptr)) ResetHolder(new MeshPtr(mesh->Clone()));
}

mes_EvaluatedMesh::~mes_EvaluatedMesh() {
    // An owner empties the pointer inside the holder, which all sharers then see as no mesh. A
    // non-owner leaves it alone and only lets go of the holder.
    if (m_Owner && m_Holder) *m_Holder = static_cast<bme_Mesh*>(nullptr);
    ResetHolder(nullptr);
}

const mes_EvaluatedMesh* mes_EvaluatedMesh::Cast(const ftr_EvaluatedData* data) {
    return data && nex_canDynamicCastPtr(TypeId(), data->DynTypeId()) ? static_cast<const mes_EvaluatedMesh*>(data)
                                                                      : nullptr;
}

mes_EvaluatedMesh* mes_EvaluatedMesh::Cast(ftr_EvaluatedData* data) {
    return data && nex_canDynamicCastPtr(TypeId(), data->DynTypeId()) ? static_cast<mes_EvaluatedMesh*>(data) : nullptr;
}

void mes_EvaluatedMesh::ResetHolder(MeshPtr* ptr) { m_Holder = cow_CountedHld<MeshPtr>(ptr); }

void mes_EvaluatedMesh::ShareHolder(const mes_EvaluatedMesh& other) {
    m_Holder = other.m_Holder;
    // Giving up ownership matters here: otherwise destroying this object would clear the mesh for
    // the object it shares with.
    m_Owner = false;
}

bool mes_EvaluatedMesh::IsMeshLoaded() const { return m_Holder && m_Holder->IsLoaded(); }

// Goes straight to the holder without rewiring. UpdateNativeMesh depends on that, since calling
// ConstGetNativeMesh from there could lead back into itself.
bme_Mesh* mes_EvaluatedMesh::LoadedMesh() const { return m_Holder ? m_Holder->Pointer() : nullptr; }

bool mes_EvaluatedMesh::UpdateNativeMesh(const ftr_FeatureList* list) {
    if (!m_Holder) return true;
    bme_Mesh* mesh = LoadedMesh();
    // Only a gme_Mesh of part type is rewired; any other mesh, or none, passes through unchanged
    // and counts as success.
    if (mesh && nex_canDynamicCastPtr(gme_Mesh::TypeId(), mesh->DynTypeId()) && mesh->GetMeshType() == bme_MESH_PART) {
        auto* gm = static_cast<gme_Mesh*>(mesh);
        // Re-association binds the mesh's entities to the list's geometry; it reads the list only.
        if (!gm->RewireMesh(const_cast<ftr_FeatureList*>(list), InstanceId())) {
            // A mesh that cannot be bound to the geometry is dropped together with the holder, so
            // callers must test m_Holder again afterwards.
            ClearNativeMesh();
            return false;
        }
        gm->UpdateElemGeomSense();
        gm->InvalidateMeshData();
        gm->IncrementChangeCounter();
    }
    return true;
}

const bme_Mesh* mes_EvaluatedMesh::ConstGetNativeMesh(const ftr_FeatureList* list) const {
    if (!m_Holder) return nullptr;
    if (!m_Holder->IsLoaded() && list) {
        // The first access with a list completes the loading (re-association) of the object.
        const_cast<mes_EvaluatedMesh*>(this)->UpdateNativeMesh(list);
        // The update may have failed and removed the holder, which LoadedMesh would then report as
        // null as well.
        if (!m_Holder) return nullptr;
    }
    return LoadedMesh();
}

bme_Mesh* mes_EvaluatedMesh::GetOwnedNativeMesh(ftr_FeatureList* list) {
    // A non-owner gets null, so a mesh shared from another object is not handed out here for
    // changing.
    if (!m_Owner || !m_Holder) return nullptr;
    return const_cast<bme_Mesh*>(ConstGetNativeMesh(list));
}

void mes_EvaluatedMesh::SetNativeMesh(bme_Mesh* mesh, const ftr_FeatureList* list) {
    // This lookup can itself rewire or drop the present mesh, so the holder is examined only after
    // it.
    if (mesh == ConstGetNativeMesh(list)) return;
    // An owner swaps the mesh inside its holder, and sharers see the new one. Otherwise a non-null
    // mesh gets a fresh holder and this object becomes its owner, leaving former sharers
    // untouched. A null mesh ends with the holder released in either case.
    if (m_Holder && m_Owner) {
        *m_Holder = mesh;
    } else if (mesh) {
        ResetHolder(new MeshPtr(mesh));
        m_Owner = true;
    }
    if (!mesh) ResetHolder(nullptr);
}

void mes_EvaluatedMesh::ClearNativeMesh() {
    if (m_Owner && m_Holder) *m_Holder = static_cast<bme_Mesh*>(nullptr);
    ResetHolder(nullptr);
}

// Tests for the holder only, so it is true even while the mesh is not loaded.
bool mes_EvaluatedMesh::HasNativeMesh(int) const { return static_cast<bool>(m_Holder); }

ftr_EvaluatedData* mes_EvaluatedMesh::Copy(const ftr_FeatureList& list) const {
    auto copy = std::make_unique<mes_EvaluatedMesh>(static_cast<int>(InstanceId()));
    // Fetched before the holder is shared, because the fetch may complete the loading or drop the
    // holder.
    const bme_Mesh* mesh = ConstGetNativeMesh(&list);
    copy->m_Owner = m_Owner;
    // An owner's copy gets a separate holder around the same mesh, not a clone; a non-owner's copy
    // joins the existing holder.
    if (m_Owner)
        copy->SetNativeMesh(const_cast<bme_Mesh*>(mesh), &list);
    else
        copy->ShareHolder(*this);
    copy->SetTimeStamp(TimeStamp());
    return copy.release();
}

mes_EvaluatedMesh* mes_EvaluatedMesh::Copy(const ftr_FeatureList& list, bool share, int meshId) const {
    auto copy = std::make_unique<mes_EvaluatedMesh>(meshId);
    const bme_Mesh* mesh = ConstGetNativeMesh(&list);
    // Without a mesh the caller still gets an object, carrying the new id but no holder.
    if (!mesh) return copy.release();
    if (share)
        copy->ShareHolder(*this);
    else
        copy->SetNativeMesh(mesh->Clone(), &list);
    return copy.release();
}

void mes_EvaluatedMesh::Rewire(ftr_FeatureList* list) {
    // Rewiring changes the mesh, so a clone takes its place first. Copies that reach the original
    // through their own holder stay as they were, while objects sharing this holder see the clone.
    bme_Mesh* mesh = GetOwnedNativeMesh(list);
    if (!mesh) return;
    *m_Holder = mesh->Clone();
    UpdateNativeMesh(list);
}

void mes_EvaluatedMesh::SetTheoryOnGMs(const bdo_Theory& theory) {
    if (!m_Holder) return;
    bme_Mesh* mesh = LoadedMesh();
    // Only orphan meshes are given default element types here; part meshes are left alone.
    if (!mesh || mesh->GetMeshType() != bme_MESH_ORPHAN) return;
    bme_ElementData& elements = mesh->GetElementDataToModify();
    for (unsigned c = 0; c < elements.GetNumClasses(); ++c) {
        bme_ElementClass* cls = elements.GetClassToModify(c);
        const shp_Topology* topology = cls->GetTopology();
        if (!topology) continue;
        // The default type follows from the class's shape together with the theory's space,
        // analysis and flag.
        cls->SetElemType(gme_GetDefaultElementType(topology->Primitive(), theory.GetSpace(), theory.GetAnalysis(),
                                                   theory.GetFlag()));
        // Reset along with the type, so that settings made for the former type do not carry over.
        cls->SetElemControlParams(bme_ElemCtrlParams());
    }
}

void mes_EvaluatedMesh::AppendDisplayData(gdy_DisplayRep& rep, const ftr_FeatureList& list, unsigned id, gsl_BBox& box,
                                          const gsl_Matrix& transform) {
    const bme_Mesh* mesh = ConstGetNativeMesh(&list);
    if (!mesh) return;
    // A suppressed feature adds neither display data nor anything to the box.
    if (const ftr_Feature* feature = list.Get(id); feature && feature->IsSuppressed()) return;
    auto* display = new bmg_MeshDO(mesh, transform);
    rep.AddDisplayData(id, new bmg_DisplayMesh(id, static_cast<unsigned>(list.GetTime()), display, &rep));
    gsl_BBox meshBox;
    mesh->GetBBox(meshBox);
    // An empty box is skipped, so a mesh without extent leaves the caller's box as it was. The
    // others are transformed first to match the displayed position.
    if (!meshBox.IsEmpty()) box.Add(meshBox.Transform(transform));
}

void mes_EvaluatedMesh::UpdateDisplayData(gdy_DisplayRep& rep, const ftr_FeatureList& list, unsigned id) {
    // The instance's mesh display data, wherever it stands among the instance's display data
    // (the geometry's usually comes first).
    gdy_DisplayData* data = rep.GetMesh(id);
    bmg_MeshDO* display = data ? data->GetMeshDO() : nullptr;
    // Only the transform is replaced; the display object and its mesh stay in place.
    if (display) display->SetTransform(list.ConstEvaluatedRep().GetTransform(id));
}

gsl_BBox mes_EvaluatedMesh::GetMeshBBox(int, int) const {
    gsl_BBox box;
    // Does not trigger loading: a mesh not yet loaded gives an empty box. The result is in the
    // mesh's own coordinates, without the instance transform.
    if (IsMeshLoaded())
        if (const bme_Mesh* mesh = LoadedMesh()) mesh->GetBBox(box);
    return box;
}

void mes_EvaluatedMesh::DBWrite(const cls_WriteVisitor& visitor) const {
    if (!visitor.StartWrite(TypeId(), m_Uid)) return;
    {
        // The inner scope ends the base visitor before this class writes its own fields.
        cls_WriteVisitor base(visitor, mes_EvaluatedData::TypeId());
        mes_EvaluatedData::DBWrite(base);
    }
    if (m_Holder) {
        // Evaluated meshes that share one holder store one pointer object.
        cls_WriteVisitor sub(visitor, kMeshAdoHld, &m_Holder);
        m_Holder->DBWrite(sub);
    } else {
        visitor.WriteNull(kMeshAdoHld, MeshPtr::TypeId());
    }
    visitor.Write(kMeshOwner, m_Owner);
}

void mes_EvaluatedMesh::BuildClassMetadata(cls_ClassRegistrar& registrar) {
    // Declares the two fields that DBWrite stores. A further stored field needs an entry here, in
    // DBWrite and in the reading constructor.
    registrar
        .AddClassMD(new cls_TypeAdapter<mes_EvaluatedMesh>("mes_EvaluatedMesh", ClassVersion(),
                                                           mes_EvaluatedData::TypeId()))
        .AddAttribute(kMeshAdoHld, 15, MeshPtr::TypeId(), 0)
        .AddAttribute(kMeshOwner, 13, 1, 0);
}
