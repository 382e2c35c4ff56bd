// Start-up of the mesh module (component 800): its type table, the class metadata of its
// persistent classes and of the stored objects they embed, and the readers of older stored
// versions (registered once per process), and the face objects' mesh query. Only the first start
// registers; the last stop withdraws the mesh query (the registered types stay).
#include "app/bme/bme_NodeData.h"
#include "app/cls/cls_MetadataRegistrar.h"
#include "app/gsl/gsl_Point.h"
#include "app/omi/omi_Singleton.h"
#include "app/typ/typ_ArchCompTable.h"
#include "cae/impl/CAE_Module.h"
#include "cae/impl/CAE_ModuleFrame.h"
#include "gme/impl/gme_Mesh.h"
#include "gme/impl/gme_Reinforcement.h"
#include "msh/impl/msh_DiscreteCell.h"
#include "msh/impl/msh_DiscreteCellArray.h"
#include "msh/impl/msh_DiscreteCoedge.h"
#include "msh/impl/msh_DiscreteCoedgeArray.h"
#include "msh/impl/msh_DiscreteEntity.h"
#include "msh/impl/msh_DiscreteEntityArray.h"
#include "msh/impl/msh_DiscreteFace.h"
#include "msh/impl/msh_DiscreteFaceArray.h"
#include "msh/impl/msh_DiscreteVertex.h"
#include "msh/impl/msh_DiscreteVertexArray.h"
#include "msh/impl/msh_FaceMeshQuery.h"
#include "msh/impl/msh_Interface.h"
#include "msh/impl/msh_InterfaceList.h"
#include "msh/impl/msh_Mesh.h"
#include "msh/impl/msh_Mesh0D.h"
#include "msh/impl/msh_Mesh1D.h"
#include "msh/impl/msh_Mesh2D.h"
#include "msh/impl/msh_Mesh3D.h"
#include "msh/impl/msh_NodeData.h"
#include "msh/impl/msh_OldVersions.h"
#include "msh/impl/msh_Reinforcement.h"

namespace {

constexpr std::uint32_t Msh(std::uint32_t classNumber) { return (800u << 16) | classNumber; }

// Type table of component 800: {kind, base type id, class name}; row k is class 800:k.
const typ_Entry kTypeTable[21] = {
    {0, 0u, nullptr},
    {7, 1u, "msh_DiscreteEntity"},
    {7, Msh(1), "msh_DiscreteVertex"},
    {7, Msh(1), "msh_DiscreteCoedge"},
    {7, Msh(1), "msh_DiscreteFace"},
    {7, 1u, "msh_DiscreteEntityArray"},
    {7, Msh(5), "msh_DiscreteVertexArray"},
    {7, Msh(5), "msh_DiscreteCoedgeArray"},
    {7, Msh(5), "msh_DiscreteFaceArray"},
    {7, gme_Mesh::TypeId(), "msh_Mesh"},
    {7, Msh(9), "msh_Mesh0D"},
    {7, Msh(9), "msh_Mesh1D"},
    {7, Msh(9), "msh_Mesh2D"},
    {7, Msh(9), "msh_Mesh3D"},
    {7, 1u, "msh_Node"},
    {7, bme_NodeData::TypeId(), "msh_NodeData"},
    {7, Msh(1), "msh_DiscreteCell"},
    {7, Msh(5), "msh_DiscreteCellArray"},
    {7, 1u, "msh_Interface"},
    {7, 1u, "msh_InterfaceList"},
    {7, gme_Reinforcement::TypeId(), "msh_Reinforcement"},
};

void msh_StartUp() {
    typ_ArchCompTable::InsertEntry(800, typ_ArchCompEntry(kTypeTable, 21));
    auto& registrar = omi_Singleton<cls_MetadataRegistrar>::Instance();
    // The reference points that discrete entities, interfaces and reinforcements store.
    registrar.initClassMetadata(&gsl_Point::BuildClassMetadata, 3);
    // The discrete entities and their arrays.
    registrar.initClassMetadata(&msh_DiscreteCell::BuildClassMetadata, 3);
    registrar.initClassMetadata(&msh_DiscreteCellArray::BuildClassMetadata, 3);
    registrar.initClassMetadata(&msh_DiscreteCoedge::BuildClassMetadata, 3);
    registrar.initClassMetadata(&msh_DiscreteCoedgeArray::BuildClassMetadata, 3);
    registrar.initClassMetadata(&msh_DiscreteEntity::BuildClassMetadata, 3);
    registrar.initClassMetadata(&msh_DiscreteEntityArray::BuildClassMetadata, 3);
    registrar.initClassMetadata(&msh_DiscreteFace::BuildClassMetadata, 3);
    registrar.initClassMetadata(&msh_DiscreteFaceArray::BuildClassMetadata, 3);
    registrar.initClassMetadata(&msh_DiscreteVertex::BuildClassMetadata, 3);
    registrar.initClassMetadata(&msh_DiscreteVertexArray::BuildClassMetadata, 3);
    registrar.initClassMetadata(&msh_Interface::BuildClassMetadata, 3);
    registrar.initClassMetadata(&msh_InterfaceList::BuildClassMetadata, 3);
    registrar.initClassMetadata(&msh_Mesh::BuildClassMetadata, 3);
    registrar.initClassMetadata(&msh_Mesh0D::BuildClassMetadata, 3);
    registrar.initClassMetadata(&msh_Mesh1D::BuildClassMetadata, 3);
    registrar.initClassMetadata(&msh_Mesh2D::BuildClassMetadata, 3);
    registrar.initClassMetadata(&msh_Mesh3D::BuildClassMetadata, 3);
    registrar.initClassMetadata(&msh_NodeData::BuildClassMetadata, 3);
    registrar.initClassMetadata(&msh_Reinforcement::BuildClassMetadata, 3);
    msh_RegisterOldVersions();
    brp_SetFaceMeshQuery(&msh_FaceMeshEntities);
}

// Withdraws the query only while it is still this module's own.
void msh_ShutDown() {
    if (brp_GetFaceMeshQuery() == &msh_FaceMeshEntities) brp_SetFaceMeshQuery(nullptr);
}

}  // namespace

CAE_MODULE_FRAME(msh, msh_StartUp, msh_ShutDown)
