#include "gml/impl/gml_GeometricModel.h"

#include <algorithm>
#include <new>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "acm/impl/acm_Face.h"
#include "acm/impl/acm_caxMeshGeom.h"
#include "acm/impl/acm_caxMeshProps.h"
#include "aci/impl/aci_ApiBeginEnd.h"
#include "aci/impl/aci_BodyWrapper.h"
#include "aci/impl/aci_EntityList.h"
#include "aci/impl/aci_InterfaceState.h"
#include "aci/impl/aci_Rollback.h"
#include "aci/impl/aci_caxBackPointer.h"
#include "aci/impl/aci_caxBodyCheck.h"
#include "aci/impl/aci_caxBodyEdit.h"
#include "aci/impl/aci_caxFaceFacets.h"
#include "aci/impl/aci_caxModOp.h"
#include "aci/impl/aci_caxModeling.h"
#include "aci/impl/aci_caxPersAttrib.h"
#include "app/ftr/ftr_FeatureList.h"
#include "app/ftr/ftr_Toolset.h"
#include "app/gsl/gsl_Matrix.h"
#include "app/mem/mem_Alloc.h"
#include "app/nex/nex_OutOfMemoryException.h"
#include "app/nex/nex_TextException.h"
#include "att/impl/att_Attrib.h"
#include "cax/impl/cax_CoedgeMpTable.h"
#include "cax/impl/cax_DisplayMesh.h"
#include "cax/impl/cax_GslConvert.h"
#include "gml/impl/gml_CellGI.h"
#include "gml/impl/gml_CoedgeGI.h"
#include "gml/impl/gml_FaceGI.h"
#include "gml/impl/gml_Functions.h"
#include "gml/impl/gml_VertexGI.h"
#include "gml/impl/gml_VirtualCompIntegrator.h"

// --- persistent-id hash table ------------------------------------------------------------------

// A fixed number of buckets, each a chain of {id, component} nodes; a new node goes to the head
// of its chain and inserting an id already present replaces that node's component. The bucket
// of an id is its number modulo the bucket count, taken into [0, count) so that a negative
// (damaged or foreign) number still lands in the table. The nodes live in one array (linked by
// position), so that a table filled in id order is read in memory order.
class gml_PersIdTable {
public:
    explicit gml_PersIdTable(int buckets) : m_Heads(static_cast<std::size_t>(std::max(1, buckets)), kNone) {
        m_Nodes.reserve(m_Heads.size());
    }

    int BucketCount() const { return static_cast<int>(m_Heads.size()); }
    int BucketOf(const cax_PersId& id) const {
        const int n = BucketCount();
        const int b = id.first % n;
        return b < 0 ? b + n : b;
    }

    void Insert(const cax_PersId& id, gml_GeometricComponent* component) {
        int& head = m_Heads[static_cast<std::size_t>(BucketOf(id))];
        for (int n = head; n != kNone; n = Node(n).next)
            if (Same(Node(n).id, id)) {
                Node(n).component = component;
                return;
            }
        m_Nodes.push_back({id, component, head});
        head = static_cast<int>(m_Nodes.size()) - 1;
    }

    gml_GeometricComponent* Find(const cax_PersId& id) const {
        for (int n = m_Heads[static_cast<std::size_t>(BucketOf(id))]; n != kNone; n = Node(n).next)
            if (Same(Node(n).id, id)) return Node(n).component;
        return nullptr;
    }

    // Unlinks the node of the id when it holds the component (its slot is not reused).
    void Remove(const cax_PersId& id, const gml_GeometricComponent* component) {
        int* link = &m_Heads[static_cast<std::size_t>(BucketOf(id))];
        for (; *link != kNone; link = &Node(*link).next)
            if (Same(Node(*link).id, id)) {
                if (Node(*link).component == component) *link = Node(*link).next;
                return;
            }
    }

private:
    static constexpr int kNone = -1;
    struct Entry {
        cax_PersId id;
        gml_GeometricComponent* component;
        int next;
    };
    Entry& Node(int i) { return m_Nodes[static_cast<std::size_t>(i)]; }
    const Entry& Node(int i) const { return m_Nodes[static_cast<std::size_t>(i)]; }
    static bool Same(const cax_PersId& a, const cax_PersId& b) { return a.first == b.first && a.second == b.second; }

    std::vector<int> m_Heads;
    std::vector<Entry> m_Nodes;
};

// --- helpers -----------------------------------------------------------------------------------

namespace {

int s_LiveModels = 0;

constexpr gml_CompType kGenerationOrder[] = {CELL_TYPE, FACE_TYPE, COEDGE_TYPE, VERTEX_TYPE};
constexpr gml_CompType kIndexOrder[] = {VERTEX_TYPE, COEDGE_TYPE, FACE_TYPE, CELL_TYPE};

// The four entity lists of a body, released on leaving.
struct BodyLists {
    cax_ENTITY_LIST cells{nullptr, 0}, faces{nullptr, 0}, coedges{nullptr, 0}, vertices{nullptr, 0};
    explicit BodyLists(cax_BODY body) {
        if (body.body) cax_Modeling_FillAcisPointers(&body, &cells, &faces, &coedges, &vertices);
    }
    ~BodyLists() {
        cax_ClearEntityList(&cells);
        cax_ClearEntityList(&faces);
        cax_ClearEntityList(&coedges);
        cax_ClearEntityList(&vertices);
    }
    BodyLists(const BodyLists&) = delete;
    BodyLists& operator=(const BodyLists&) = delete;
    const cax_ENTITY_LIST& Of(gml_CompType kind) const {
        switch (kind) {
            case CELL_TYPE: return cells;
            case FACE_TYPE: return faces;
            case COEDGE_TYPE: return coedges;
            default: return vertices;
        }
    }
};

cax_ENTITY EntityAt(const cax_ENTITY_LIST& list, int i) { return cax_ENTITY{list.items[i]}; }

gml_GeometricComponent* MakeComponent(gml_CompType kind, gml_GeometricModel& model, cax_ENTITY entity) {
    switch (kind) {
        case CELL_TYPE: return new gml_CellGI(model, entity);
        case FACE_TYPE: return new gml_FaceGI(model, entity);
        case COEDGE_TYPE: return new gml_CoedgeGI(model, entity);
        default: return new gml_VertexGI(model, entity);
    }
}

gml_GeometricComponent* VirtualChildComponent(cax_ENTITY entity) {
    void* p = nullptr;
    cax_VirtualChildBPA_GetBP(&entity, &p);
    return static_cast<gml_GeometricComponent*>(p);
}

int KernelErrorNumber() {
    int n = 0;
    cax_GetErrorNumber(&n);
    return n;
}

// The kernel-call bracket of the model's own work: an exception leaving the work marks the
// bracket failed (the kernel's changes are rolled back) and travels on.
template <class F>
void InBracket(F&& work) {
    aci_ApiBeginEndScope scope;
    try {
        work();
    } catch (...) {
        scope.Fail();
        throw;
    }
}

}  // namespace

// --- construction and lifetime -----------------------------------------------------------------

void gml_GeometricModel::InitFields() {
    m_Theory = bdo_Theory::GeometryDefault();
    ComputeBitSets();
}

gml_GeometricModel::gml_GeometricModel(cax_BODY* body, bool goodBody, bool kernelGoodBody,
                                       cax_BodyPrecision precision, int facetLevel) {
    ++s_LiveModels;
    InitFields();
    m_Body = body ? *body : cax_BODY{nullptr};
    m_GoodBody = goodBody;
    m_CaxGoodBody = kernelGoodBody;
    m_CaxOriginallyGoodBody = kernelGoodBody;
    m_Precision = precision;
    m_FacetLevel = facetLevel;
    Recreate();
}

gml_GeometricModel::gml_GeometricModel() {
    ++s_LiveModels;
    InitFields();
    cax_Body_CreateBody(&m_Body);
}

gml_GeometricModel::gml_GeometricModel(cax_BODY* body) {
    ++s_LiveModels;
    InitFields();
    m_Body = body ? *body : cax_BODY{nullptr};
    GenerateComponents(true, false, false);
}

gml_GeometricModel::gml_GeometricModel(const gml_FaceGI* face, cax_CoedgeMpTable** tables, int count,
                                       const gml_VertexGI** vertices) {
    ++s_LiveModels;
    InitFields();
    if (!face || count < 0 || (count > 0 && (!tables || !vertices))) return;
    cax_ENTITY_LIST corners = cax_CreateEntityList(count);
    cax_ENTITY_LIST coedges = cax_CreateEntityList(count);
    std::vector<double> r1(static_cast<std::size_t>(count)), r2(r1), r3(r1), r4(r1);
    for (int i = 0; i < count; ++i) {
        corners.items[i] = vertices[i] ? vertices[i]->CaxRepresentation().entity : nullptr;
        const cax_CoedgeMpTable* t = tables[i];
        coedges.items[i] = t ? CaxEntity(CaxCoedge(t->coedge)).entity : nullptr;
        const auto k = static_cast<std::size_t>(i);
        r1[k] = t ? t->parameter : 0.0;
        r2[k] = t ? t->sideFraction : 0.0;
        r3[k] = t ? t->radialCount : 0.0;
        r4[k] = t ? t->partnerRadialCount : 0.0;
    }
    cax_DoubleArray a1{count, r1.data()}, a2{count, r2.data()}, a3{count, r3.data()}, a4{count, r4.data()};
    cax_FACE f = CaxFaceFromEntity(face->CaxRepresentation().entity);
    cax_BODY out{nullptr};
    const int status = cax_MPS2D_Create_GenerateQuads(&f, &corners, &coedges, count, &a1, &a2, &a3, &a4, &out);
    cax_ClearEntityList(&corners);
    cax_ClearEntityList(&coedges);
    if (status != 0 || !out.body) return;
    m_Body = out;
    m_CaxGoodBody = m_CaxOriginallyGoodBody = true;
    m_Precision = PRECISE;
    GenerateComponents(true, false, false);
}

gml_GeometricModel::gml_GeometricModel(const gml_GeometricModel& other, bool bare) : cow_IntrusiveCountedBase() {
    ++s_LiveModels;
    InitFields();
    m_BareCopy = bare;
    try {
        CopyFrom(other);
    } catch (...) {
        int ignored = 0;
        Clear(&ignored);
        --s_LiveModels;
        throw;
    }
}

gml_GeometricModel& gml_GeometricModel::operator=(const gml_GeometricModel& other) {
    if (this == &other) return *this;
    int error = 0;
    Clear(&error);
    if (error == 8008) nex_OutOfMemoryException().Throw(__FILE__, __LINE__);
    if (error == 6015) nex_TextException(atr_String("Failed during deleting the geometry")).Throw(__FILE__, __LINE__);
    m_BareCopy = other.m_BareCopy;
    try {
        CopyFrom(other);
    } catch (...) {
        int ignored = 0;
        Clear(&ignored);
        throw;
    }
    return *this;
}

gml_GeometricModel::~gml_GeometricModel() {
    try {
        int error = 0;
        Clear(&error);
    } catch (...) {
        // Nothing leaves the destructor; a kernel error stays readable through the flat interface.
    }
    --s_LiveModels;
}

int gml_GeometricModel::GetTotalNumberOfGmsInSession() { return s_LiveModels; }

void gml_GeometricModel::CountLiveModel(int delta) { s_LiveModels += delta; }

gml_GeometricModel* gml_GeometricModel::Copy(bool bare) const { return new gml_GeometricModel(*this, bare); }

void gml_GeometricModel::CopyFrom(const gml_GeometricModel& other) {
    ++m_Generation;
    m_IdChangeMaps = other.m_IdChangeMaps;
    // A model whose stored body could not be read hands its stored bytes on to its copies.
    m_UnreadBody = other.m_UnreadBody;
    if (m_UnreadBody) m_BodyBlobUid = other.m_BodyBlobUid;
    if (!other.m_Body.body) return;

    m_Theory = other.m_Theory;
    m_BBox = other.m_BBox;
    m_FacetLevel = other.m_FacetLevel;
    m_GoodBody = other.m_GoodBody;
    if (other.m_Integrator) {
        m_Integrator = other.m_Integrator->Clone();
        if (m_Integrator) m_Integrator->SetModel(this);
    }
    m_CaxGoodBody = other.m_CaxGoodBody;
    m_CaxOriginallyGoodBody = other.m_CaxOriginallyGoodBody;
    m_Precision = other.m_Precision;

    cax_ClearError();
    cax_BODY source = other.m_Body;
    cax_BODY copy{nullptr};
    cax_Body_Copy(&source, 0, 0, 0, &copy);
    if (!copy.body) {
        if (KernelErrorNumber() == 8008) nex_OutOfMemoryException().Throw(__FILE__, __LINE__);
        nex_TextException(atr_String("Failed to copy model")).Throw(__FILE__, __LINE__);
    }
    m_Body = copy;

    m_WireEdges = other.m_WireEdges;
    m_ShellEdges = other.m_ShellEdges;
    m_SolidEdges = other.m_SolidEdges;
    m_ShellFaces = other.m_ShellFaces;
    m_OtherFaces = other.m_OtherFaces;
    m_AllVertices = other.m_AllVertices;
    m_AllCells = other.m_AllCells;

    // A kernel failure while the components are copied leaves no partial model behind.
    bool failed = false;
    bool outOfMemory = false;
    {
        aci_ApiBeginEndScope scope;
        try {
            CopyComponents(other, m_Body, m_CaxGoodBody);
            if (!m_BareCopy) BuildLookupTables();
            if (m_Integrator && other.m_Integrator && other.m_Integrator->HasVirtualComps())
                m_Integrator->CheckCopiedModel(other);
        } catch (const std::bad_alloc&) {
            scope.Fail();
            failed = outOfMemory = true;
        } catch (const nex_OutOfMemoryException&) {
            scope.Fail();
            failed = outOfMemory = true;
        } catch (...) {
            scope.Fail();
            failed = true;
        }
    }
    if (failed) {
        if (outOfMemory || KernelErrorNumber() == 8008) nex_OutOfMemoryException().Throw(__FILE__, __LINE__);
        nex_TextException(atr_String("Failed to copy model")).Throw(__FILE__, __LINE__);
    }

    m_ManageSplitAffected = false;
    if (!m_BareCopy) {
        m_ManageSplitAffected = other.m_ManageSplitAffected;
        for (int i = 0; i < other.m_SplitAffected.length(); ++i) {
            const gml_GeometricComponent* gc = other.m_SplitAffected.at(i);
            const gml_CompType kind = gc->CompType();
            if (kind != CELL_TYPE && kind != FACE_TYPE && kind != COEDGE_TYPE) continue;
            if (gml_GeometricComponent* here = GetComponent(kind, gc->GetGCIndex())) m_SplitAffected.append(here);
        }
        for (int i = 0; i < m_Faces.length(); ++i) {
            gml_GeometricComponent* face = m_Faces.at(i);
            if (att_Attrib* a = gml_FindAttrib(face->PtrOriginalGC(), 6)) a->OfferToDerived(face);
        }
        for (gml_CompType kind : {CELL_TYPE, FACE_TYPE, COEDGE_TYPE, VERTEX_TYPE}) {
            const CompList& list = GetComps(kind);
            for (int i = 0; i < list.length(); ++i) {
                gml_GeometricComponent* gc = list.at(i);
                const gml_GeometricComponent* original = gc->PtrOriginalGC();
                if (!original) continue;
                for (att_Attrib* a = original->GetAttrib(); a; a = a->Next()) a->OfferToDerived(gc);
            }
        }
    }
    ComputeBitSets();
}

void gml_GeometricModel::CopyComponents(const gml_GeometricModel& other, cax_BODY body, bool) {
    ++m_Generation;
    // A model whose integrator is not released keeps its soft and child components out of its
    // arrays: the copy mirrors them. A released one (its children named by their entities
    // again) copies as a plain model; its integrator's clone holds nothing.
    if (m_Integrator && other.m_Integrator && !other.m_Integrator->IsReleased()) {
        CopyIntegratedComponents(other, body);
    } else {
        BodyLists lists(body);
        for (gml_CompType kind : kIndexOrder) {
            const cax_ENTITY_LIST& entities = lists.Of(kind);
            for (int i = 0; i < entities.count; ++i) {
                const cax_ENTITY e = EntityAt(entities, i);
                gml_GeometricComponent* source = gml_GeometricComponent::GetFromBackPointer(e, false);
                if (source && source->IsVirtual()) source = VirtualChildComponent(e);
                // An entity whose back pointer names nothing of the other model gets a new object.
                gml_GeometricComponent* clone = (source && source->Model() == &other && !source->IsVirtual())
                                                    ? source->Clone(*this, e)
                                                    : MakeComponent(kind, *this, e);
                Append(clone);
            }
        }
    }
    // A bare copy keeps no facets.
    if (m_BareCopy)
        for (gml_CompType kind : kGenerationOrder)
            for (int i = 0; i < Array(kind).length(); ++i) Array(kind).at(i)->RemoveFacets();
    BuildEdgeTables();
    if (m_Integrator && m_Integrator->HasVirtualComps()) m_Integrator->BuildArraysOfVirtualComponents();
}

void gml_GeometricModel::CopyIntegratedComponents(const gml_GeometricModel& other, cax_BODY body) {
    gml_VirtualCompIntegrator& source = *other.m_Integrator;
    gml_VirtualCompIntegrator& target = *m_Integrator;
    // The clones by their sources, in creation order; a clone leaves the map once placed.
    std::unordered_map<const gml_GeometricComponent*, gml_GeometricComponent*> clones;
    std::vector<const gml_GeometricComponent*> order;
    CompList unmatched;
    // Every real component over its copied entity. The virtual components' clones find their
    // children on the target's child lists at the children's indices.
    {
        BodyLists lists(body);
        for (gml_CompType kind : kIndexOrder) {
            CompList& children = target.ChildComps(kind);
            children.clear();
            const cax_ENTITY_LIST& entities = lists.Of(kind);
            for (int i = 0; i < entities.count; ++i) {
                const cax_ENTITY e = EntityAt(entities, i);
                gml_GeometricComponent* from = gml_GeometricComponent::GetFromBackPointer(e, false);
                const bool child = from && from->IsVirtual();
                if (child) from = VirtualChildComponent(e);
                if (!from || from->Model() != &other || from->IsVirtual() || clones.count(from)) {
                    unmatched.append(MakeComponent(kind, *this, e));
                    continue;
                }
                gml_GeometricComponent* clone = from->Clone(*this, e);
                clones[from] = clone;
                order.push_back(from);
                clone->SetGCIndex(from->GetGCIndex());
                if (child && from->GetGCIndex() > 0) {
                    while (children.length() < from->GetGCIndex()) children.append(nullptr);
                    children.set(from->GetGCIndex() - 1, clone);
                }
            }
        }
    }
    auto cloneOf = [&](const gml_GeometricComponent* from) -> gml_GeometricComponent* {
        auto it = clones.find(from);
        return it == clones.end() ? nullptr : it->second;
    };
    // The arrays in the other's order: a virtual component cloned over the copied children, a
    // real one by its entity's clone.
    CompList virtuals[5];
    for (gml_CompType kind : kIndexOrder) {
        const CompList& from = other.GetComps(kind);
        for (int i = 0; i < from.length(); ++i) {
            gml_GeometricComponent* gc = from.at(i);
            gml_GeometricComponent* clone = nullptr;
            if (gc->IsVirtual()) {
                clone = gc->Clone(*this, cax_ENTITY{nullptr});
                if (!clone) nex_TextException(atr_String("Failed to copy model")).Throw(__FILE__, __LINE__);
                virtuals[kind].append(clone);
            } else {
                clone = cloneOf(gc);
                clones.erase(gc);
            }
            if (clone) Append(clone);
        }
    }
    // The soft and child lists in the other's order.
    for (gml_CompType kind : kIndexOrder) {
        for (bool soft : {true, false}) {
            const CompList& from = soft ? source.SoftComps(kind) : source.ChildComps(kind);
            CompList& to = soft ? target.SoftComps(kind) : target.ChildComps(kind);
            to.clear();
            for (int i = 0; i < from.length(); ++i) {
                if (gml_GeometricComponent* clone = cloneOf(from.at(i))) {
                    to.append(clone);
                    clones.erase(from.at(i));
                }
            }
        }
        target.VirtualComps(kind) = virtuals[kind];
    }
    // Whatever the other listed nowhere (and entities it had no component for) goes to the
    // arrays, so that every clone has an owner.
    for (const gml_GeometricComponent* from : order)
        if (gml_GeometricComponent* clone = cloneOf(from)) Append(clone);
    for (int i = 0; i < unmatched.length(); ++i) Append(unmatched.at(i));
}

void gml_GeometricModel::Clear(int* kernelError) {
    ++m_Generation;
    int error = 0;
    CleanTransientAttribs();
    m_ManageSplitAffected = false;
    m_SplitAffected.clear();
    // Virtual components belong to the integrator: take them out of the arrays before it
    // deletes them. The soft and child components it lists are the model's, deleted with the
    // arrays (each once: a released model may hold them in both).
    CompList owned;
    for (gml_CompType kind : kGenerationOrder) {
        CompList& list = Array(kind);
        for (int i = 0; i < list.length(); ++i)
            if (!list.at(i)->IsVirtual()) owned.append(list.at(i));
        list.clear();
    }
    if (m_Integrator) {
        m_Integrator->TakeIgnoredComps(owned);
        m_Integrator->DeleteVirtualComps();
    }
    owned.deleteAll();

    if (m_Body.body) {
        cax_ClearError();
        if (cax_Modeling_Delete(&m_Body) != 0) error = KernelErrorNumber();
        m_Body.body = nullptr;
    }
    ClearEdgeTables();
    DeleteInterestingPoints();
    delete m_Integrator;
    m_Integrator = nullptr;
    DeleteLookupTables();

    m_FacetLevel = 2;
    m_GoodBody = true;
    m_InterestingPointsBuilt = false;
    m_Attrib = nullptr;
    m_ManageSplitAffected = false;
    m_BareCopy = false;
    std::fill(std::begin(m_BucketCounts), std::end(m_BucketCounts), 200);

    cax_Rollback_CleanDeltaState();
    cax_Modeling_CompressFreeLists();
    ComputeBitSets();
    if (kernelError) *kernelError = error;
}

gml_GeometricModel* gml_GeometricModel::CreateInstance(int modificationId) const {
    gml_GeometricModel* copy = Copy(false);
    copy->m_IdChangeMaps = gml_IdChangeMaps();
    for (gml_CompType kind : kIndexOrder) {
        const CompList& list = GetComps(kind);
        for (int i = 0; i < list.length(); ++i) copy->m_IdChangeMaps.AddNew(kind, list.at(i)->GetGCIndex());
    }
    cax_ModOp_Set(modificationId);
    cax_Body_OverwriteModOpIds(&copy->m_Body, nullptr);
    return copy;
}

bool gml_GeometricModel::Recreate() {
    cax_Modeling_AttachCells(&m_Body);
    GenerateComponents(false, false, true);
    return true;
}

void gml_GeometricModel::SetBodyAndBBox(cax_BODY* body, bool goodBody, bool kernelGoodBody,
                                        cax_BodyPrecision precision, bool facets) {
    ++m_Generation;
    if (m_Body.body) cax_Modeling_Delete(&m_Body);
    m_Body = body ? *body : cax_BODY{nullptr};
    m_GoodBody = goodBody;
    m_CaxGoodBody = kernelGoodBody;
    m_CaxOriginallyGoodBody = kernelGoodBody;
    m_Precision = precision;
    cax_Modeling_AttachCells(&m_Body);
    GenerateComponents(false, false, facets);
}

// --- components ------------------------------------------------------------------------------

gml_GeometricModel::CompList& gml_GeometricModel::Array(gml_CompType kind) {
    switch (kind) {
        case CELL_TYPE: return m_Cells;
        case FACE_TYPE: return m_Faces;
        case COEDGE_TYPE: return m_Coedges;
        default: return m_Vertices;
    }
}

const gml_GeometricModel::CompList& gml_GeometricModel::GetComps(gml_CompType kind) const {
    return const_cast<gml_GeometricModel*>(this)->Array(kind);
}

void gml_GeometricModel::Append(gml_GeometricComponent* component) {
    CompList& list = Array(component->CompType());
    list.append(component);
    component->SetGCIndex(list.length());
}

gml_GeometricComponent* gml_GeometricModel::GetComponent(gml_CompType kind, int index) const {
    if (kind != CELL_TYPE && kind != FACE_TYPE && kind != COEDGE_TYPE && kind != VERTEX_TYPE) return nullptr;
    const CompList& list = GetComps(kind);
    if (index <= 0 || index > list.length()) return nullptr;
    return list.at(index - 1);
}

gml_FaceGI* gml_GeometricModel::GetFace(int index) const {
    return static_cast<gml_FaceGI*>(GetComponent(FACE_TYPE, index));
}
gml_CoedgeGI* gml_GeometricModel::GetCoedge(int index) const {
    return static_cast<gml_CoedgeGI*>(GetComponent(COEDGE_TYPE, index));
}
gml_CellGI* gml_GeometricModel::GetCell(int index) const {
    return static_cast<gml_CellGI*>(GetComponent(CELL_TYPE, index));
}
gml_VertexGI* gml_GeometricModel::GetVertex(int index) const {
    return static_cast<gml_VertexGI*>(GetComponent(VERTEX_TYPE, index));
}

namespace {
int AppendAll(const gml_GeometricModel::CompList& from, gml_GeometricModel::CompList& to) {
    for (int i = 0; i < from.length(); ++i) to.append(from.at(i));
    return from.length();
}
}  // namespace

int gml_GeometricModel::GetGMFaces(CompList& list) const { return AppendAll(m_Faces, list); }
int gml_GeometricModel::GetGMCoedges(CompList& list) const { return AppendAll(m_Coedges, list); }
int gml_GeometricModel::GetGMVertices(CompList& list) const { return AppendAll(m_Vertices, list); }
int gml_GeometricModel::GetSolidCells(CompList& list) const {
    AppendAll(m_Cells, list);
    return list.length();
}

int gml_GeometricModel::GetGMComps(gml_CompType kind, CompList& list) const {
    switch (kind) {
        case CELL_TYPE: return GetSolidCells(list);
        case FACE_TYPE: return GetGMFaces(list);
        case COEDGE_TYPE: return GetGMCoedges(list);
        case VERTEX_TYPE: return GetGMVertices(list);
        default: return 0;
    }
}

void gml_GeometricModel::GenerateComponents(bool renew, bool usePerFacePoints, bool facets) {
    if (m_Integrator && m_Integrator->HasVirtualComps()) throw gml_NOT_FOUND;
    ++m_Generation;
    m_IdChangeMaps.Clear();
    SynchOriginalGCIndices();

    CompList removed;
    {
        BodyLists lists(m_Body);
        if (m_Integrator) m_Integrator->SetModel(this);
        InBracket([&] {
            for (gml_CompType kind : kGenerationOrder) RegenerateKind(kind, lists.Of(kind), renew, removed);
        });
    }
    BuildEdgeTables();
    const bool released = m_Integrator && m_Integrator->IsReleased();
    if (m_Integrator && !released) {
        // Not integrated and not released (soft components only, or nothing): the soft and child
        // components went back into the arrays, or onto removed; nothing stands in for them.
        for (gml_CompType kind : kIndexOrder) {
            m_Integrator->SoftComps(kind).clear();
            m_Integrator->ChildComps(kind).clear();
        }
    }
    if (released) m_Integrator->MarkRegeneratedRegion(removed);
    ComputeBBox();
    if (facets) GenerateFacets(m_FacetLevel, false, usePerFacePoints);
    if (released) {
        AddAndSynchPersIds(nullptr);
        m_Integrator->RegenerateVirtualComps(removed);
    }
    RebuildSplitAffectedList();

    for (gml_CompType kind : kIndexOrder) {
        const CompList& list = GetComps(kind);
        for (int i = 0; i < list.length(); ++i) {
            const gml_GeometricComponent* gc = list.at(i);
            if (gc->GetOldGCIndex() == 0)
                m_IdChangeMaps.AddNew(kind, gc->GetGCIndex());
            else if (gc->GetOldGCIndex() != gc->GetGCIndex())
                m_IdChangeMaps.AddRenumbered(kind, gc->GetOldGCIndex(), gc->GetGCIndex());
        }
    }
    for (int i = 0; i < removed.length(); ++i)
        m_IdChangeMaps.AddRemoved(removed.at(i)->CompType(), removed.at(i)->GetOldGCIndex());

    // The split-affected list may hold removed components when it is not rebuilt (not managed).
    if (m_SplitAffected.length() > 0 && removed.length() > 0) {
        const std::unordered_set<const gml_GeometricComponent*> gone(removed.begin(), removed.end());
        CompList kept;
        for (int i = 0; i < m_SplitAffected.length(); ++i)
            if (!gone.count(m_SplitAffected.at(i))) kept.append(m_SplitAffected.at(i));
        m_SplitAffected = kept;
    }
    for (gml_CompType kind : kGenerationOrder) {
        for (int i = 0; i < removed.length(); ++i) {
            gml_GeometricComponent* gc = removed.at(i);
            if (!gc || gc->CompType() != kind) continue;
            if (m_OwnTables[kind]) m_OwnTables[kind]->Remove(gc->GetPersId(), gc);
            if (m_ParentTables[kind]) m_ParentTables[kind]->Remove(gc->GetParentPersId(), gc);
            removed.set(i, nullptr);
            delete gc;
        }
    }
    if (m_Integrator) m_Integrator->DeletePendingComps();
    ComputeBitSets();
    // Also after: a point kept while the components were being rebuilt stands for the body
    // half way.
    ++m_Generation;
}

void gml_GeometricModel::RegenerateKind(gml_CompType kind, const cax_ENTITY_LIST& entities, bool renew,
                                        CompList& removed) {
    CompList& array = Array(kind);
    CompList previous;
    for (int i = 0; i < array.length(); ++i)
        if (!array.at(i)->IsVirtual()) previous.append(array.at(i));
    // The soft and child components the integrator lists stand outside the arrays; the virtual
    // components stay with it (their indices untouched).
    if (m_Integrator) {
        std::unordered_set<const gml_GeometricComponent*> seen(previous.begin(), previous.end());
        CompList ignored;
        m_Integrator->AppendIgnoredComps(ignored, kind);
        for (int i = 0; i < ignored.length(); ++i)
            if (seen.insert(ignored.at(i)).second) previous.append(ignored.at(i));
    }
    for (int i = 0; i < previous.length(); ++i) previous.at(i)->SetGCIndex(-1);
    array.clear();

    const bool trackSplits = m_ManageSplitAffected && !m_BareCopy;
    for (int i = 0; i < entities.count; ++i) {
        cax_ENTITY e = EntityAt(entities, i);
        int state = 0, attempted = 0;
        void* mesh = nullptr;
        cax_Face_FacetingIsValid(&e, &state, &attempted, &mesh);
        const bool stale = state == 0 || (state == 1 && attempted == 0);

        gml_GeometricComponent* gc = gml_GeometricComponent::GetFromBackPointer(e, false);
        // Only an object of this model that this pass has not placed yet is kept; a back pointer
        // copied from another model's body names an object this model does not own.
        if (gc && (gc->Model() != this || gc->GetGCIndex() > 0 || gc->CompType() != kind)) gc = nullptr;
        if (renew) {
            gc = MakeComponent(kind, *this, e);
            gc->RemoveFacets();
        } else if (!gc) {
            gc = MakeComponent(kind, *this, e);
        } else if (stale) {
            if (trackSplits) m_SplitAffected.append(gc);
            gc->SetCaxEntity(e);
            gc->RemoveFacets();
        } else if (gc->CaxRepresentation().entity != e.entity) {
            gc->SetCaxEntity(e);
            gc->RemoveFacets();
        }
        Append(gc);
    }
    for (int i = 0; i < previous.length(); ++i)
        if (previous.at(i)->GetGCIndex() < 0) removed.append(previous.at(i));
}

// --- edge numbering and bit sets -------------------------------------------------------------

void gml_GeometricModel::ClearEdgeTables() {
    m_EdgeCoedges.deleteAll();
    m_CoedgeToEdge.Clear();
    DeleteInterestingPoints();
}

void gml_GeometricModel::BuildEdgeTables() {
    ClearEdgeTables();
    const int n = m_Coedges.length();
    m_CoedgeToEdge.Reserve(n + 1);
    for (int c = 1; c <= n; ++c) {
        if (m_CoedgeToEdge.Get(c) != 0) continue;
        auto* ring = new omu_Varray<int>();
        m_EdgeCoedges.append(ring);
        const int edge = m_EdgeCoedges.length();
        gml_CoedgeGI* first = GetCoedge(c);
        gml_CoedgeGI* cur = first;
        while (cur) {
            const int index = cur->GetGCIndex();
            // A partner outside this model's array, or one already numbered, ends the ring.
            if (index <= 0 || index > n || GetCoedge(index) != cur || m_CoedgeToEdge.Get(index) != 0) break;
            ring->append(index);
            m_CoedgeToEdge.Set(index, edge);
            cur = cur->NextOnEdge();
            if (cur == first) break;
        }
    }
}

int gml_GeometricModel::EdgeToCoedge(unsigned edge) const {
    const omu_Varray<int>* ring = EdgeCoedgeList(edge);
    return ring && ring->length() > 0 ? ring->at(0) : 0;
}

int gml_GeometricModel::CoedgeToEdge(unsigned coedge) const {
    return coedge > static_cast<unsigned>(m_Coedges.length()) ? 0 : m_CoedgeToEdge.Get(static_cast<int>(coedge));
}

const omu_Varray<int>* gml_GeometricModel::EdgeCoedgeList(unsigned edge) const {
    if (edge == 0 || edge > static_cast<unsigned>(m_EdgeCoedges.length())) return nullptr;
    return m_EdgeCoedges.at(static_cast<int>(edge) - 1);
}

void gml_GeometricModel::ComputeBitSets() {
    for (omi_BlkBitVect* b :
         {&m_WireEdges, &m_ShellEdges, &m_SolidEdges, &m_ShellFaces, &m_OtherFaces, &m_AllVertices, &m_AllCells})
        b->Clear();
    for (int e = 1; e <= NumberOfEdges(); ++e) {
        const gml_CoedgeGI* c = GetCoedge(EdgeToCoedge(static_cast<unsigned>(e)));
        if (!c) continue;
        if (c->IsWire())
            m_WireEdges.Set(e);
        else if (c->IsShell())
            m_ShellEdges.Set(e);
        else if (c->IsSolid())
            m_SolidEdges.Set(e);
    }
    for (int f = 1; f <= m_Faces.length(); ++f) {
        if (GetFace(f)->IsShell())
            m_ShellFaces.Set(f);
        else
            m_OtherFaces.Set(f);
    }
    if (m_Vertices.length() > 0) m_AllVertices.SetRange(1, m_Vertices.length());
    if (m_Cells.length() > 0) m_AllCells.SetRange(1, m_Cells.length());
}

// --- persistent-id lookup --------------------------------------------------------------------

void gml_GeometricModel::DeleteLookupTables() {
    for (int k = 0; k < 5; ++k) {
        delete m_ParentTables[k];
        delete m_OwnTables[k];
        m_ParentTables[k] = m_OwnTables[k] = nullptr;
    }
}

void gml_GeometricModel::BuildLookupTables() {
    if (m_BareCopy) return;
    BodyLists lists(m_Body);
    DeleteLookupTables();
    m_BucketCounts[0] = 10;
    for (gml_CompType kind : kGenerationOrder) m_BucketCounts[kind] = std::max(10, lists.Of(kind).count);
    for (int k = 0; k < 5; ++k) {
        m_ParentTables[k] = new gml_PersIdTable(m_BucketCounts[k]);
        m_OwnTables[k] = new gml_PersIdTable(m_BucketCounts[k]);
    }
    for (gml_CompType kind : kGenerationOrder) {
        const cax_ENTITY_LIST& entities = lists.Of(kind);
        for (int i = 0; i < entities.count; ++i) {
            const cax_ENTITY e = EntityAt(entities, i);
            gml_GeometricComponent* gc = gml_GeometricComponent::GetFromBackPointer(e, false);
            if (gc && gc->IsVirtual()) gc = VirtualChildComponent(e);
            if (!gc || gc->Model() != this) continue;
            m_ParentTables[kind]->Insert(gc->GetParentPersId(), gc);
            m_OwnTables[kind]->Insert(gc->GetPersId(), gc);
        }
    }
}

gml_GeometricComponent* gml_GeometricModel::Lookup(cax_PersId id, gml_CompType kind, bool byParent) const {
    if (kind < 0 || kind > 4) return nullptr;
    const gml_PersIdTable* table = byParent ? m_ParentTables[kind] : m_OwnTables[kind];
    return table ? table->Find(id) : nullptr;
}

gml_GeometricComponent* gml_GeometricModel::ComponentByPersId(cax_PersId id, gml_CompType kind, bool byParent) const {
    gml_GeometricComponent* gc = Lookup(id, kind, byParent);
    if (!gc || !m_Integrator || !m_Integrator->HasVirtualComps()) return gc;
    // Soft virtual topology is no component of the model; a child of virtual topology stands
    // for the component its entity's back pointer names.
    if (gml_IsSoftVirtTopo(gc)) return nullptr;
    if (gml_IsChildVirtTopo(gc)) return gml_GeometricComponent::GetFromBackPointer(gc->CaxRepresentation(), false);
    return gc;
}

gml_GeometricComponent* gml_GeometricModel::ComponentByPersId(cax_PersId parentId, cax_PersId id,
                                                              gml_CompType kind) const {
    if (gml_GeometricComponent* gc = ComponentByPersId(id, kind, false)) return gc;
    return ComponentByPersId(parentId, kind, true);
}

gml_CoedgeGI* gml_GeometricModel::FindCoedgeByVtxPersIds(cax_PersId start, cax_PersId end) const {
    const gml_GeometricComponent* a = ComponentByPersId(start, VERTEX_TYPE, false);
    const gml_GeometricComponent* b = ComponentByPersId(end, VERTEX_TYPE, false);
    if (!a || !b || a->CompType() != VERTEX_TYPE || b->CompType() != VERTEX_TYPE) return nullptr;
    if (!a->CaxRepresentation().entity || !b->CaxRepresentation().entity) return nullptr;
    cax_VERTEX va = CaxVertexFromEntity(a->CaxRepresentation().entity);
    cax_VERTEX vb = CaxVertexFromEntity(b->CaxRepresentation().entity);
    cax_COEDGE c{nullptr};
    if (cax_Modeling_CommonCoedge(&va, &vb, &c) != 0 || !c.coedge) return nullptr;
    return dynamic_cast<gml_CoedgeGI*>(gml_GeometricComponent::GetFromBackPointer(CaxEntity(c), false));
}

// --- status and attributes -------------------------------------------------------------------

void gml_GeometricModel::GetCaxBodyStatus(int* good, int* originallyGood, cax_BodyPrecision* precision) const {
    if (good) *good = m_CaxGoodBody ? 1 : 0;
    if (originallyGood) *originallyGood = m_CaxOriginallyGoodBody ? 1 : 0;
    if (precision) *precision = m_Precision;
}

void gml_GeometricModel::CleanTransientAttribs() {
    att_Attrib* chain = m_Attrib;
    m_Attrib = nullptr;
    att_DeleteChain(chain);
}

// --- transform and box -----------------------------------------------------------------------

void gml_GeometricModel::Transform(const gsl_Matrix& matrix) {
    ++m_Generation;
    m_RigidTransform.Concatenate(matrix);
}

void gml_GeometricModel::ClearTransform() {
    ++m_Generation;
    m_RigidTransform = gsl_PersistentMatrix();
}

void gml_GeometricModel::ApplyTransform() {
    ++m_Generation;
    if (m_RigidTransform.IsIdentity()) return;
    for (int i = 0; i < m_InterestingPoints.length(); ++i) {
        gml_Interesting_point* p = m_InterestingPoints.at(i);
        p->point = m_RigidTransform.Transform(p->point);
        p->second = m_RigidTransform.Transform(p->second);
    }
    if (m_Body.body) {
        cax_Transform t = GslToCax(static_cast<const gsl_Matrix&>(m_RigidTransform));
        cax_Body_Transform(&m_Body, &t);
        cax_Body_Change_Transform(&m_Body);
    }
    ClearTransform();
    // The body moved: the stored box follows it.
    ComputeBBox();
}

void gml_GeometricModel::ComputeBBox() {
    if (!m_Body.body) return;
    cax_BBox box{0, 0, 0, -1, -1, -1};
    cax_Body_GetBodyBox(&m_Body, m_CaxOriginallyGoodBody ? 1 : 0, nullptr, &box);
    m_BBox = CaxToGsl(box);
}

// --- persistent ids, original components, split-affected components --------------------------

namespace {

// The theory type of a part whose geometry is shared by instances in an assembly.
constexpr bdo_Type kInstancedPartTheoryType = static_cast<bdo_Type>(129);

// The base feature's map of replaced ids of the kind (0 cells, 1 faces, 2 coedges, 3 vertices),
// created when missing.
ftr_PersIdMap* ReplacedIdMap(ftr_Feature& base, gml_CompType kind) {
    const int position = kind == CELL_TYPE ? 0 : kind == FACE_TYPE ? 1 : kind == COEDGE_TYPE ? 2 : 3;
    ftr_PersIdMap* map = base.GetPersIdMap(position);
    return map ? map : base.CreatePersIdMap(position);
}

ftr_PersId FeaturePersId(const cax_PersId& id) { return ftr_PersId(id.second, id.first); }

}  // namespace

void gml_GeometricModel::AddAndSynchPersIds(ftr_FeatureList* features) {
    if (!m_Body.body) return;
    // An instanced part records, in its base feature, which ids replaced which.
    ftr_Feature* base = nullptr;
    if (features) {
        const cow_String& partName = ftr_Toolset::TheToolset().GetPartName();
        if (features->GetTheory(1000).GetType() == kInstancedPartTheoryType &&
            ftr_AssemblyCallbacks::PartInstancedGM(this, partName))
            base = features->GetBaseFeature();
    }
    if (!m_BareCopy) {
        cax_Modeling_AddPersIds(&m_Body, 0, 0);
        BodyLists lists(m_Body);
        for (gml_CompType kind : kGenerationOrder) {
            const cax_ENTITY_LIST& entities = lists.Of(kind);
            ftr_PersIdMap* replaced = base && entities.count > 0 ? ReplacedIdMap(*base, kind) : nullptr;
            for (int i = 0; i < entities.count; ++i) {
                cax_ENTITY e = EntityAt(entities, i);
                gml_GeometricComponent* gc = gml_GeometricComponent::GetFromBackPointer(e, false);
                if (!gc || gc->Model() != this) continue;
                cax_PersId id{0, 0}, parent{0, 0};
                cax_PersAttrib_GetPersId(&e, &id);
                cax_PersAttrib_GetParentPersId(&e, &parent);
                gc->SetPersId(id);
                gc->SetParentPersId(parent);
                bool changed = false;
                if (!replaced || cax_PersAttrib_NewOrChanged(&e, &changed) != 0 || !changed) continue;
                // The pieces of one split share their parent id: each is added to the parent's
                // list (a second insertion of a one-element list would drop the first piece).
                const ftr_PersId key = FeaturePersId(parent), value = FeaturePersId(id);
                if (cow_List<ftr_PersId>* list = replaced->Find(key)) {
                    if (std::find(list->begin(), list->end(), value) == list->end()) list->Append(value);
                } else {
                    replaced->Insert(key, cow_List<ftr_PersId>{value});
                }
            }
        }
        BuildLookupTables();
    }
    cax_PersAttrib_ResetBody(&m_Body);
}

void gml_GeometricModel::PushFeatureIds(unsigned featureId) {
    cax_Modeling_PushFeatureIds(&m_Body, static_cast<int>(featureId));
}

void gml_GeometricModel::SynchOriginalGCIndices() {
    for (gml_CompType kind : kIndexOrder) {
        const CompList& list = GetComps(kind);
        for (int i = 0; i < list.length(); ++i) list.at(i)->SetOldGCIndex(list.at(i)->GetGCIndex());
    }
    if (m_Integrator) m_Integrator->SynchOriginalIndices();
}

void gml_GeometricModel::ResetOriginalGCs() {
    SynchOriginalGCIndices();
    InBracket([&] {
        for (gml_CompType kind : kIndexOrder) {
            const CompList& list = GetComps(kind);
            for (int i = 0; i < list.length(); ++i) list.at(i)->SetOriginalGC(list.at(i), false);
        }
    });
    if (m_Integrator) m_Integrator->SynchOriginalComps();
}

void gml_GeometricModel::RebuildSplitAffectedList() {
    if (!m_ManageSplitAffected || m_BareCopy) return;
    CompList gathered[5];
    auto gather = [&](gml_GeometricComponent* gc) {
        const gml_CompType kind = gc->CompType();
        if (kind < CELL_TYPE || kind > VERTEX_TYPE) return;
        CompList& list = gathered[kind];
        for (int i = 0; i < list.length(); ++i)
            if (list.at(i)->GetGCIndex() == gc->GetGCIndex()) return;
        list.append(gc);
    };
    const bool hasVirtual = m_Integrator && m_Integrator->HasVirtualComps();
    for (int i = 0; i < m_SplitAffected.length(); ++i) {
        gml_GeometricComponent* gc = m_SplitAffected.at(i);
        if (gc->GetGCIndex() <= 0 || gc->GetOldGCIndex() == 0) continue;
        if (!hasVirtual || gc->IsVirtual()) {
            gather(gc);
        } else if (gml_IsChildVirtTopo(gc)) {
            if (gml_GeometricComponent* host = gml_GeometricComponent::GetFromBackPointer(gc->CaxRepresentation(), false))
                gather(host);
        } else if (!gml_IsSoftVirtTopo(gc)) {
            gather(gc);
        }
    }
    // A new virtual component brings its neighbourhood: a face its cells, a coedge the faces
    // round its edge with their cells, a vertex the neighbourhoods of its coedges.
    auto gatherFace = [&](const gml_FaceGI* face) {
        gather(const_cast<gml_FaceGI*>(face));
        if (gml_CellGI* c = face->PtrFrontCell()) gather(c);
        if (gml_CellGI* c = face->PtrBackCell()) gather(c);
    };
    auto gatherCoedge = [&](const gml_CoedgeGI* coedge) {
        gather(const_cast<gml_CoedgeGI*>(coedge));
        int n = 0;
        const gml_FaceGI** faces = gml_GetFacesAroundEdge(coedge, n);
        for (int i = 0; i < n; ++i)
            if (faces[i]) gatherFace(faces[i]);
        mem_Free(faces);
    };
    for (gml_CompType kind : kIndexOrder) {
        const CompList& list = GetComps(kind);
        for (int i = 0; i < list.length(); ++i) {
            gml_GeometricComponent* gc = list.at(i);
            if (gc->GetGCIndex() <= 0 || gc->GetOldGCIndex() != 0) continue;
            gather(gc);
            if (!gc->IsVirtual()) continue;
            if (kind == FACE_TYPE) {
                gatherFace(static_cast<gml_FaceGI*>(gc));
            } else if (kind == COEDGE_TYPE) {
                gatherCoedge(static_cast<gml_CoedgeGI*>(gc));
            } else if (kind == VERTEX_TYPE) {
                int n = 0;
                const gml_CoedgeGI** coedges = static_cast<gml_VertexGI*>(gc)->Coedges(n);
                for (int j = 0; j < n; ++j)
                    if (coedges[j]) gatherCoedge(coedges[j]);
                mem_Free(coedges);
            }
        }
    }
    m_SplitAffected.clear();
    for (gml_CompType kind : kIndexOrder) AppendAll(gathered[kind], m_SplitAffected);
}

// --- interesting points and virtual components ------------------------------------------------

void gml_GeometricModel::DeleteInterestingPoints() {
    m_InterestingPoints.deleteAll();
    m_InterestingPointsBuilt = false;
}

void gml_GeometricModel::SetVirtualCompIntegrator(gml_VirtualCompIntegrator* integrator) {
    if (integrator == m_Integrator) return;
    delete m_Integrator;
    m_Integrator = integrator;
    if (m_Integrator) m_Integrator->SetModel(this);
}

void gml_GeometricModel::ReleaseVirtualEntities() {
    if (m_Integrator) m_Integrator->ReleaseVirtualEntities();
}

void gml_GeometricModel::UpdateVirtualComps() {
    if (m_Integrator) m_Integrator->RefreshVirtualComps();
}

void gml_GeometricModel::IntegrateVirtualComponents() {
    if (!m_Integrator) return;
    IntegrateFromBody();
    FinishIntegration();
}

void gml_GeometricModel::IntegrateFromBody() {
    ++m_Generation;
    gml_VirtualCompIntegrator& integrator = *m_Integrator;
    integrator.Init();
    integrator.SetModel(this);
    std::unordered_set<const gml_GeometricComponent*> placed;
    bool foundVirtual = false;
    {
        BodyLists lists(m_Body);
        InBracket([&] {
            for (gml_CompType kind : kIndexOrder) {
                CompList& array = Array(kind);
                array.clear();
                const cax_ENTITY_LIST& entities = lists.Of(kind);
                for (int i = 0; i < entities.count; ++i) {
                    const cax_ENTITY e = EntityAt(entities, i);
                    gml_GeometricComponent* gc = gml_GeometricComponent::GetFromBackPointer(e, false);
                    if (!gc || gc->Model() != this) continue;
                    if (gc->IsVirtual()) {
                        gml_GeometricComponent* child = VirtualChildComponent(e);
                        if (gc->GetGCIndex() >= 0) {
                            if (placed.insert(gc).second) {
                                Append(gc);
                                integrator.VirtualComps(kind).append(gc);
                                foundVirtual = true;
                            }
                            if (child && child != gc && child->Model() == this && !child->IsVirtual()) {
                                CompList& children = integrator.ChildComps(kind);
                                if (children.findFirst(child) == children.length()) children.append(child);
                                child->SetGCIndex(i + 1);
                            }
                            continue;
                        }
                        // Passed over: its child stands for the entity.
                        if (!child || child->IsVirtual() || child->Model() != this) continue;
                        gc = child;
                    }
                    if ((kind == VERTEX_TYPE || kind == COEDGE_TYPE) && gml_IsSoftVirtTopo(gc)) {
                        CompList& soft = integrator.SoftComps(kind);
                        if (soft.findFirst(gc) == soft.length()) soft.append(gc);
                        gc->SetGCIndex(i + 1);
                    } else if (placed.insert(gc).second) {
                        Append(gc);
                    }
                }
            }
        });
    }
    integrator.SetHasVirtualComps(foundVirtual);
}

void gml_GeometricModel::FinishIntegration() {
    BuildEdgeTables();
    m_Integrator->RebuildSoftEdgeTables();
    RebuildSplitAffectedList();
    ComputeBitSets();
}
