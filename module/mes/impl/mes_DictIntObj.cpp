/*
 * Presents the element faces or element edges of a mesh as a dictionary that stores no entries.
 * Each count or lookup fetches the mesh again through the owner's feature list, so an owner or
 * mesh that is gone gives a count of zero and a null item. The base class does the work for both
 * kinds and branches on m_Kind; the derived constructors choose the kind and register the type
 * name with its method table.
 */
#include "mes/impl/mes_DictIntObj.h"

#include "app/bme/bme_ElementClass.h"
#include "app/bme/bme_ElementData.h"
#include "app/bme/bme_Mesh.h"
#include "app/ftr/ftr_FeatureList.h"
#include "app/omu/omu_Arguments.h"
#include "app/omu/omu_PrimValues.h"
#include "app/shp/shp_Topology.h"

namespace {

// __newId__: the positional integer given.
omu_Primitive* NewId(omu_InterfaceObj&, omu_Arguments& args) {
    const long id = args.ReadInt("id");
    args.Close();
    return new omu_PrimInt(id);
}

// Each table closes with an all-null row; an empty table is that row alone.
constexpr omu_MethodTableEntry kEdgeMethods[] = {{"__newId__", &NewId}, {nullptr, nullptr}};
constexpr omu_MethodTableEntry kNoMethods[] = {{nullptr, nullptr}};
constexpr omu_MemberTableEntry kNoMembers[] = {{nullptr, nullptr, nullptr}};

}  // namespace

mes_MeshDictIntObj::~mes_MeshDictIntObj() = default;

const bme_Mesh* mes_MeshDictIntObj::Mesh() const {
    const ftr_PrimaryObject* object = m_Owner.Fetch();
    const ftr_FeatureList* list = object ? object->ConstGetFeatureList() : nullptr;
    // The sign is tested before the cast, as -1 would otherwise become a huge unsigned index.
    return list && m_InstanceId >= 0 ? list->ConstGetMesh(static_cast<unsigned>(m_InstanceId)) : nullptr;
}

int mes_MeshDictIntObj::EntryCount() const {
    const bme_Mesh* mesh = Mesh();
    if (!mesh) return 0;
    const bme_ElementData& data = mesh->GetElementData();
    // Summed in 64 bits and narrowed only on return. A class of 10 elements with 6 faces each adds
    // 60 face keys, or 60 x 4 = 240 edge keys.
    long long count = 0;
    for (unsigned c = 0; c < data.GetNumClasses(); ++c) {
        const bme_ElementClass* cls = data.GetClass(c);
        const shp_Topology* shape = cls ? cls->GetShape() : nullptr;
        if (!shape) continue;
        const long long faces = static_cast<long long>(cls->GetNumElems()) * shape->GetNumFaces();
        count += m_Kind == mes_FaceKind ? faces : faces * 4;
    }
    return static_cast<int>(count);
}

omu_Primitive* mes_MeshDictIntObj::GetItem(const int& key) const {
    const bme_Mesh* mesh = Mesh();
    if (!mesh) return nullptr;
    // The key goes on without a range check here; the item's own methods test whether its code
    // fits the mesh.
    const bmg_HitRecord record =
        bmg_GetMeshHitRecord(m_Kind, static_cast<std::uint32_t>(key), mesh, static_cast<unsigned>(m_InstanceId));
    if (m_Kind == mes_FaceKind) return new mes_ElemFaceIntObj(m_Owner, record);
    return new mes_ElemEdgeIntObj(m_Owner, record);
}

mes_EdgeDictIntObj::mes_EdgeDictIntObj(omu_Shortcut shortcut, mes_Owner owner, int instanceId)
    : mes_MeshDictIntObj(std::move(shortcut), std::move(owner), instanceId, mes_EdgeKind) {
    DescribeType(TypeName(), kEdgeMethods, kNoMembers, nullptr, nullptr);
}

mes_EdgeDictIntObj::mes_EdgeDictIntObj(const mes_EdgeDictIntObj& other) = default;

mes_FaceDictIntObj::mes_FaceDictIntObj(omu_Shortcut shortcut, mes_Owner owner, int instanceId)
    : mes_MeshDictIntObj(std::move(shortcut), std::move(owner), instanceId, mes_FaceKind) {
    DescribeType(TypeName(), kNoMethods, kNoMembers, nullptr, nullptr);
}

mes_FaceDictIntObj::mes_FaceDictIntObj(const mes_FaceDictIntObj& other) = default;
