/*
 * Keeps the mesh's own state beside the base record: construction and copying, reinforcements,
 * lazily computed quality arrays, time stamps and storage. Quality requests meet in
 * GetQualityMetric, which makes, replaces or reuses the evaluator. The newest-item lists depend on
 * the stamps: each stamp update empties them, so they must be set after it. Every constructor adds
 * to a live count that the destructor lowers.
 */
#include "gme/impl/gme_Mesh.h"

#include <cstdlib>
#include <string>

#include "app/cls/cls_ClassRegistrar.h"
#include "app/cls/cls_ReadVisitor.h"
#include "app/cls/cls_TypeAdapter.h"
#include "app/cls/cls_WriteVisitor.h"
#include "app/cmdC/cmdC_WIP.h"
#include "app/dbm/dbm_DatabaseException.h"
#include "app/omi/omi_Utils.h"
#include "gme/impl/gme_MeshUndoStack.h"
#include "gme/impl/gme_Reinforcement.h"
#include "gme/impl/gme_ReinforcementData.h"

namespace {
// The reading constructor, DBWrite and BuildClassMetadata all use these two handles. A further
// stored field needs a handle of its own and an entry in all three places.
const cls_FieldHandle kReinforcements(0, "reinforcements");
const cls_FieldHandle kIsEdited(1, "isEdited");
int g_LiveMeshes = 0;
}  // namespace

void gme_Mesh::InitNew() {
    for (double& s : m_Stamps) s = GetTimeValue();
    ++g_LiveMeshes;
}

gme_Mesh::gme_Mesh() : bme_Mesh(bme_MESH_ORPHAN) { InitNew(); }

gme_Mesh::gme_Mesh(bme_MeshType type) : bme_Mesh(type) { InitNew(); }

gme_Mesh::gme_Mesh(unsigned tag, unsigned numNodes, uti_CoordCont3D& coords, unsigned numClasses,
                   bme_ElementClass** classes, bme_MeshType type, unsigned spaceDim, const gsl_Matrix* transform)
    : bme_Mesh(tag, numNodes, coords, numClasses, classes, type, spaceDim, transform) {
    InitNew();
}

gme_Mesh::gme_Mesh(unsigned tag, bme_NodeData* nodes, bme_ElementData* elements, bme_MeshType type,
                   const gsl_Matrix* transform)
    : bme_Mesh(tag, nodes, elements, type, transform) {
    InitNew();
}

gme_Mesh::gme_Mesh(const bme_Mesh& record, unsigned tag) : bme_Mesh(record, tag) { InitNew(); }

gme_Mesh::gme_Mesh(const gme_Mesh& other, unsigned tag)
    : bme_Mesh(other, tag), mem_AllocationOperatorsTiny(), m_Uid(other.m_Uid) {
    // Each mesh deletes its reinforcement data in its destructor, so the copy needs its own; a
    // shared pointer would be freed twice.
    if (other.m_Reinforcements) m_Reinforcements = new gme_ReinforcementData(*other.m_Reinforcements);
    for (int k = 0; k < kNumTimeStamps; ++k) m_Stamps[k] = other.m_Stamps[k];
    ++g_LiveMeshes;
}

gme_Mesh::gme_Mesh(const cls_ReadVisitor& visitor) : bme_Mesh(cls_ReadVisitor(visitor)), m_Uid(visitor.GetUid()) {
    // The stamps are not among the stored fields, so a loaded mesh starts with new ones.
    for (double& s : m_Stamps) s = GetTimeValue();
    m_Reinforcements = visitor.ReadObject<gme_ReinforcementData>(kReinforcements);
    try {
        CheckReinforcements();
    } catch (...) {
        // When a constructor throws, the destructor of its class does not run, so the data just
        // read has to be deleted here before the exception goes on.
        delete m_Reinforcements;
        throw;
    }
    m_Edited = visitor.Read(kIsEdited, false);
    // Counted only after the reinforcement check has passed: a refused record never reaches the
    // destructor, and counting it earlier would leave the total one too high.
    ++g_LiveMeshes;
    cmdC_WIP::Get().Milestone(atr_String("     "));
    if (std::getenv("WPJ_PRINT_LOADING")) cmdC_WIP::Get().Landmark(atr_String("Reading Mesh"));
}

gme_Mesh::~gme_Mesh() {
    delete m_Reinforcements;
    delete m_Evaluator;
    m_NewestElems.reset();
    m_NewestNodes.reset();
    // There may be no undo stack, hence the test. If there is one, it drops what it cached for
    // this mesh while the pointer still names a live object.
    if (gme_MeshUndoStack* undo = omi_SingletonBase<gme_MeshUndoStack>::Instance()) undo->ClearCache(this);
    --g_LiveMeshes;
}

// ElementBound is one more than the highest element named, so a bound equal to the element count
// is still valid. With 12 elements, a bound of 13 is refused and the message names element 12 of
// 12. The base part must have been read first, since it supplies the element count.
void gme_Mesh::CheckReinforcements() const {
    if (m_Reinforcements && m_Reinforcements->ElementBound() > GetNumElems())
        DBM_FAIL("mesh record: a reinforcement names element " + std::to_string(m_Reinforcements->ElementBound() - 1) +
                 " of " + std::to_string(GetNumElems()));
}

bme_Mesh* gme_Mesh::Clone() const { return new gme_Mesh(*this, Tag()); }

bool gme_Mesh::IsPreviewElemClass(unsigned) const { return false; }

const bme_ReinforcementData* gme_Mesh::GetReinforcementData() const { return m_Reinforcements; }

bme_ReinforcementData* gme_Mesh::GetReinforcementDataNonConst() { return m_Reinforcements; }

// This class keeps no regeneration data: the two requests report that nothing was done, storing
// and clearing are empty, and the getter gives null. Callers must expect these answers from a
// plain mesh.
bool gme_Mesh::RewireMesh(ftr_FeatureList*, unsigned) { return false; }

bool gme_Mesh::UpdateElemGeomSense() { return false; }

void gme_Mesh::StoreRegenerationData() {}

void gme_Mesh::ClearRegenerationData() {}

const gme_RegenerationData* gme_Mesh::RegenerationData() const { return nullptr; }

void gme_Mesh::SetReinforcements(gme_ReinforcementData* data) {
    // Setting the pointer already held must do nothing; otherwise the data would be deleted and
    // then kept.
    if (data == m_Reinforcements) return;
    delete m_Reinforcements;
    m_Reinforcements = data;
}

void gme_Mesh::SetQualityEvaluator(gme_MeshQualityEvaluator* evaluator) {
    if (evaluator == m_Evaluator) return;
    delete m_Evaluator;
    m_Evaluator = evaluator;
}

void gme_Mesh::ClearQualityEvaluator() {
    delete m_Evaluator;
    m_Evaluator = nullptr;
}

// Gives the evaluator's array for one kind, computing it on the first request and reusing it
// afterwards. The array belongs to the evaluator, so the pointer ends with it. Moved nodes are not
// noticed here: ClearQualityEvaluator has to be called to get new values. The result is null when
// the update makes no array for the kind.
const float* gme_Mesh::GetQualityMetric(gme_MQMType type) {
    // An evaluator over element data this mesh no longer holds, or whose array no longer covers
    // every element, would be read outside its arrays: it is replaced.
    if (m_Evaluator && m_Evaluator->ElementData() != &GetElementData()) ClearQualityEvaluator();
    if (m_Evaluator && m_Evaluator->GetMetric(type) && m_Evaluator->MetricSize(type) < GetNumElems())
        ClearQualityEvaluator();
    if (!m_Evaluator) m_Evaluator = new gme_MeshQualityEvaluator(GetElementData());
    if (const float* a = m_Evaluator->GetMetric(type)) return a;
    m_Evaluator->UpdateQualityMetrics(GetNodeData(), type, 3);
    return m_Evaluator->GetMetric(type);
}

bool gme_Mesh::GetQuality(gme_MQMType type, const bme_FEMElemList& elements, cow_List<float>& out) {
    if (type == MQM_ALL || static_cast<int>(type) == 5) return false;
    if (!elements.BelongsTo(this)) return false;
    const float* a = GetQualityMetric(type);
    if (!a) return false;
    cow_List<float> values;
    const unsigned n = GetNumElems();
    // A list that counts as many elements as the mesh is taken to name them all, so the array is
    // copied straight through without walking the list.
    if (elements.Count() == n) {
        for (unsigned e = 0; e < n; ++e) values.Append(a[e]);
    } else {
        for (int e = elements.First(); e >= 0; e = elements.Next(e))
            if (static_cast<unsigned>(e) < n) values.Append(a[e]);
    }
    // The values are gathered aside and assigned at the end, so a refused request leaves the
    // output as it was, while a successful one replaces its former content.
    out = values;
    return true;
}

// The slots start at zero and keep it for an element out of range or a kind without an array, so a
// zero can also mean that there is no value.
void gme_Mesh::GetQualityMetrics(unsigned element, float out[6]) {
    for (int k = 0; k < 6; ++k) out[k] = 0.0f;
    if (element >= GetNumElems()) return;
    const gme_MQMType kinds[6] = {MQM_SMALL_ANGLE,   MQM_LARGE_ANGLE, MQM_ASPECT_RATIO,
                                  MQM_SHORTEST_EDGE, MQM_LONGEST_EDGE, MQM_SHAPE_FACTOR};
    // Entry k is the output slot of kinds[k]; the shape factor is requested last but goes to slot
    // 3, ahead of the two edge lengths.
    const int slots[6] = {0, 1, 2, 4, 5, 3};
    for (int k = 0; k < 6; ++k)
        if (const float* a = GetQualityMetric(kinds[k])) out[slots[k]] = a[element];
}

// A time of zero or less means now. Kind 0 stands for the whole mesh and carries other stamps
// along: those equal to the old stamp 0 and those older than the new time. With stamp 0 at 5,
// another at 5 and a third at 9, time 7 gives 7, 7 and 9, so no stamp ends up older than stamp 0.
void gme_Mesh::UpdateMeshTimeStamp(gme_MeshTSEnum kind, double time) {
    if (time <= 0.0) time = static_cast<double>(omi_gettimecounter());
    const int k = static_cast<int>(kind);
    if (k == 0) {
        for (int i = 1; i < kNumTimeStamps; ++i)
            if (m_Stamps[i] == m_Stamps[0] || time > m_Stamps[i]) m_Stamps[i] = time;
        // Stamp 0 changes after the loop because the loop compares the others with its old value.
        m_Stamps[0] = time;
    } else if (k >= 1 && k < kNumTimeStamps) {
        // A single stamp may not fall behind stamp 0; an earlier time is ignored.
        if (time >= m_Stamps[0]) m_Stamps[k] = time;
    }
    // The lists are emptied on every call, even when the time was ignored or the kind is out of
    // range.
    if (m_NewestNodes) m_NewestNodes->ClearAll();
    if (m_NewestElems) m_NewestElems->ClearAll();
}

double gme_Mesh::GetMeshTimeStamp(gme_MeshTSEnum kind) const {
    const int k = static_cast<int>(kind);
    return k >= 0 && k < kNumTimeStamps ? m_Stamps[k] : 0.0;
}

void gme_Mesh::SetNewestElemIndices(const bme_FEMElemList& elements) {
    if (!elements.BelongsTo(this)) return;
    // The held list is assigned to only when both have the same capacity; otherwise a new one is
    // made. A list of another mesh is ignored without notice.
    if (m_NewestElems && m_NewestElems->Capacity() == elements.Capacity())
        *m_NewestElems = elements;
    else
        m_NewestElems = std::make_unique<bme_FEMElemList>(elements);
}

void gme_Mesh::SetNewestNodeIndices(const bme_FEMNodeList& nodes) {
    if (!nodes.BelongsTo(this)) return;
    if (m_NewestNodes && m_NewestNodes->Capacity() == nodes.Capacity())
        *m_NewestNodes = nodes;
    else
        m_NewestNodes = std::make_unique<bme_FEMNodeList>(nodes);
}

bool gme_Mesh::Has2ndOrderElem() const {
    const bme_ElementData& ed = GetElementData();
    for (unsigned c = 0; c < ed.GetNumClasses(); ++c) {
        const shp_Topology* s = ed.GetClass(c)->GetShape();
        // One edge stands for the whole shape: a third node on it means the class has mid-side
        // nodes.
        if (s && s->NumNodesOnEdge(0, 0) > 2) return true;
    }
    return false;
}

bool gme_Mesh::HasShellElementsOnly() const {
    const bme_ElementData& ed = GetElementData();
    bool any = false;
    for (unsigned c = 0; c < ed.GetNumClasses(); ++c) {
        const shp_Topology* s = ed.GetClass(c)->GetShape();
        if (!s) continue;
        any = true;
        if (s->DimensionKind() != 2 || s->SpaceDimension() != 3) return false;
    }
    // Classes without a shape are passed over, so a mesh that has no shaped class at all answers
    // false rather than true.
    return any;
}

// The position is the node's slot in the element's connectivity row, the first one if it occurs
// twice. It is left unset when the result is false.
bool gme_Mesh::GetConnectivityPos(unsigned element, unsigned node, unsigned& position) const {
    unsigned c = 0, i = 0;
    if (!GetElementData().GetClassAndElemIndex(element, c, i)) return false;
    const bme_ElementClass* cls = GetElementData().GetClass(c);
    const int* row = cls->GetElemConnectivity(i);
    for (unsigned k = 0; k < cls->NumNodesPerElem(); ++k)
        if (row[k] == static_cast<int>(node)) {
            position = k;
            return true;
        }
    return false;
}

int gme_Mesh::GetTotalNumberOfMeshesInSession() { return g_LiveMeshes; }

void gme_Mesh::DBWrite(const cls_WriteVisitor& visitor) const {
    if (!visitor.StartWrite(TypeId(), m_Uid)) return;
    {
        // The base part goes through a visitor of its own, which ends with the inner block before
        // the two fields of this class are written.
        cls_WriteVisitor base(visitor, bme_Mesh::TypeId());
        bme_Mesh::DBWrite(base);
    }
    visitor.WriteObject(kReinforcements, m_Reinforcements, gme_ReinforcementData::TypeId());
    visitor.Write(kIsEdited, m_Edited);
}

void gme_Mesh::BuildClassMetadata(cls_ClassRegistrar& registrar) {
    registrar
        .AddClassMD(new cls_TypeAdapter<gme_Mesh>("gme_Mesh", TypeId(), ClassVersion(), nullptr, bme_Mesh::TypeId()))
        .AddAttribute(kReinforcements, 15, gme_ReinforcementData::TypeId(), 0)
        .AddAttribute(kIsEdited, 13, 1, 0);
}
