/*
 * Keeps a sketch's curves, vertices, dimensions and constraints in tables keyed by id, its
 * parameters in a list, and their counterparts as nodes in a solver system. Copying clones the
 * contents under unchanged ids, turns those ids back into pointers and, where asked, builds new
 * solver nodes. Each successful add gives the entity the next id, refreshes the time stamp and
 * drops the stored profiles. Deleting an entity takes its solver node, if it has one, out before
 * the table entry goes.
 */
#include "skc/impl/skc_Sketch.h"

#include "aci/impl/aci_Handles.h"
#include "aci/impl/aci_caxModeling.h"
#include "app/omi/omi_Utils.h"
#include "skc/impl/skc_Callbacks.h"
#include "skc/impl/skc_Constraint.h"
#include "skc/impl/skc_Dim.h"
#include "skc/impl/skc_Geom.h"
#include "skc/impl/skc_Parameter.h"
#include "skc/impl/skc_Vertex.h"

namespace {

// Inserts a new holder under the counter's value: the entity's id becomes it and the counter
// grows; false (and nothing changes) when the key is taken.
template <class Table, class T>
bool AddTo(Table& table, int& counter, T* entity) {
    const auto key = static_cast<unsigned>(counter);
    auto& items = table.Items();
    // A negative counter would turn into a huge unsigned key, so it is refused. On refusal no
    // holder has been made for the entity, and it stays with the caller.
    if (counter < 0 || items.count(key) != 0) return false;
    items.emplace(key, cow_CountedHld<T>(entity));
    entity->SetID(counter);
    ++counter;
    return true;
}

// Answers null for a negative or unknown id, so -1 can stand for "none". The table is const but
// the entity is not, which lets the const and non-const getters share this lookup.
template <class T, class Table>
T* Find(const Table& table, int id) {
    if (id < 0) return nullptr;
    const auto it = table.Items().find(static_cast<unsigned>(id));
    return it == table.Items().end() ? nullptr : it->second.Get();
}

// Clones every entry of `from` into `to` under the same key.
template <class Table>
void CloneTable(const Table& from, Table& to) {
    for (const auto& [key, holder] : from.Items()) {
        using T = std::remove_pointer_t<decltype(holder.Get())>;
        // An empty holder is copied as an empty entry. emplace does not replace an existing key,
        // so the target table has to be empty beforehand.
        to.Items().emplace(key, cow_CountedHld<T>(holder ? holder->Clone() : nullptr));
    }
}

}  // namespace

skc_Sketch::skc_Sketch(const gsl_Matrix* placement) {
    if (placement) m_Transform = *placement;
    CreateDcmSystem();
    UpdateTimeStamp();
}

// The id counters are copied with the contents, so entities added later to the copy do not collide
// with cloned ids. Without the solver, the copy has its entities and pointers but no rebuilt
// nodes.
skc_Sketch::skc_Sketch(const skc_Sketch& other, bool withSolver)
    : gml_BaseSketch(other),
      m_LastGeomId(other.m_LastGeomId),
      m_LastVertexId(other.m_LastVertexId),
      m_LastDimId(other.m_LastDimId),
      m_LastConstraintId(other.m_LastConstraintId),
      m_LastParameterId(other.m_LastParameterId),
      m_XAxisId(other.m_XAxisId),
      m_YAxisId(other.m_YAxisId),
      m_TimeStamp(other.m_TimeStamp),
      m_Transform(other.m_Transform),
      m_SketchToGrid(other.m_SketchToGrid),
      m_DisplayOptions(other.m_DisplayOptions),
      m_ViewType(other.m_ViewType),
      m_BaseBBox(other.m_BaseBBox),
      m_Id(other.m_Id),
      m_IsConsistent(other.m_IsConsistent),
      m_CheckAutoConstraint(other.m_CheckAutoConstraint) {
    CopyContents(other);
    if (withSolver) RecreateDcmData();
}

skc_Sketch& skc_Sketch::operator=(const skc_Sketch& other) {
    if (this == &other) return *this;
    // The old contents and solver data must go first, since cloning does not overwrite entries
    // whose ids are already taken.
    EmptyContents();
    m_Id = other.m_Id;
    m_LastGeomId = other.m_LastGeomId;
    m_LastVertexId = other.m_LastVertexId;
    m_LastDimId = other.m_LastDimId;
    m_LastConstraintId = other.m_LastConstraintId;
    m_LastParameterId = other.m_LastParameterId;
    m_XAxisId = other.m_XAxisId;
    m_YAxisId = other.m_YAxisId;
    m_Transform = other.m_Transform;
    m_SketchToGrid = other.m_SketchToGrid;
    m_DisplayOptions = other.m_DisplayOptions;
    m_ViewType = other.m_ViewType;
    m_BaseBBox = other.m_BaseBBox;
    m_TimeStamp = other.m_TimeStamp;
    m_IsConsistent = other.m_IsConsistent;
    m_CheckAutoConstraint = other.m_CheckAutoConstraint;
    CopyContents(other);
    // Cloned relations and parameters come without solver nodes, so these are built anew once the
    // contents are complete.
    RecreateDcmData();
    return *this;
}

skc_Sketch::~skc_Sketch() { EmptyContents(); }

void skc_Sketch::CopyContents(const skc_Sketch& other) {
    CloneTable(other.m_Geoms, m_Geoms);
    CloneTable(other.m_Vertices, m_Vertices);
    CloneTable(other.m_Dimensions, m_Dimensions);
    CloneTable(other.m_Constraints, m_Constraints);
    for (const auto& holder : other.m_Parameters.Items())
        m_Parameters.Items().emplace_back(holder ? holder->Clone() : nullptr);
    // Must come last: clones are tied together by id, and an id can be resolved only when the
    // table it points into has been filled.
    RecoverPointersFromIds();
}

void skc_Sketch::EmptyContents() {
    m_Geoms.Items().clear();
    m_Vertices.Items().clear();
    m_Constraints.Items().clear();
    m_Dimensions.Items().clear();
    m_Parameters.Items().clear();
    // Profiles hold modeller bodies, which clearing the tables does not release.
    DeleteProfiles();
    DeleteDcmData();
}

skc_Sketch* skc_Sketch::Copy(bool withSolver) const { return new skc_Sketch(*this, withSolver); }

gml_BaseSketch* skc_Sketch::DeepCopy() const { return Copy(true); }

gml_BaseSketch* skc_Sketch::DeepCopy(int id) {
    skc_Sketch* copy = Copy(true);
    copy->SetID(static_cast<unsigned>(id));
    return copy;
}

void skc_Sketch::CreateDcmSystem() {
    // The callbacks are registered straight away, while the new system is still without nodes.
    m_System = DCM_dimension_system2(1e-6, 1000.0);
    skc_RegisterFrustumFunctions(m_System);
}

void skc_Sketch::UpdateTimeStamp() {
    m_TimeStamp = static_cast<double>(omi_gettimecounter());
    // Profiles belong to the state before the change, so a new stamp and stale profiles never
    // stand together.
    DeleteProfiles();
}

void skc_Sketch::DeleteProfiles() {
    for (int i = 0; i < m_Profiles.count; ++i) {
        cax_BODY wire = CaxBodyFromEntity(m_Profiles.items[i]);
        // Entities that yield no body are skipped. The list is cleared only after the loop,
        // because the loop reads the bodies from it.
        if (wire.body) cax_Modeling_Delete(&wire);
    }
    cax_ClearEntityList(&m_Profiles);
}

const skc_Geom* skc_Sketch::X_AXIS() const { return ConstGetGeom(static_cast<int>(m_XAxisId)); }

const skc_Geom* skc_Sketch::Y_AXIS() const { return ConstGetGeom(static_cast<int>(m_YAxisId)); }

bool skc_Sketch::AddGeom(skc_Geom* curve) {
    // A null curve or a taken id leaves the stamp and the profiles untouched.
    if (!curve || !AddTo(m_Geoms, m_LastGeomId, curve)) return false;
    UpdateTimeStamp();
    return true;
}

bool skc_Sketch::AddVertex(skc_Vertex* vertex) {
    if (!vertex || !AddTo(m_Vertices, m_LastVertexId, vertex)) return false;
    UpdateTimeStamp();
    return true;
}

bool skc_Sketch::AddDimension(skc_Dim* dimension) {
    if (!dimension || !AddTo(m_Dimensions, m_LastDimId, dimension)) return false;
    UpdateTimeStamp();
    return true;
}

bool skc_Sketch::AddConstraint(skc_Constraint* constraint) {
    if (!constraint || !AddTo(m_Constraints, m_LastConstraintId, constraint)) return false;
    UpdateTimeStamp();
    return true;
}

skc_Geom* skc_Sketch::GetGeom(int id) { return Find<skc_Geom>(m_Geoms, id); }
skc_Vertex* skc_Sketch::GetVertex(int id) { return Find<skc_Vertex>(m_Vertices, id); }
skc_Dim* skc_Sketch::GetDimension(int id) { return Find<skc_Dim>(m_Dimensions, id); }
skc_Constraint* skc_Sketch::GetConstraint(int id) { return Find<skc_Constraint>(m_Constraints, id); }
const skc_Geom* skc_Sketch::ConstGetGeom(int id) const { return Find<skc_Geom>(m_Geoms, id); }
const skc_Vertex* skc_Sketch::ConstGetVertex(int id) const { return Find<skc_Vertex>(m_Vertices, id); }
const skc_Dim* skc_Sketch::ConstGetDimension(int id) const { return Find<skc_Dim>(m_Dimensions, id); }
const skc_Constraint* skc_Sketch::ConstGetConstraint(int id) const { return Find<skc_Constraint>(m_Constraints, id); }

void skc_Sketch::DeleteGeom(int id) {
    skc_Geom* curve = GetGeom(id);
    if (!curve) return;
    // The node is reached through the curve, so it has to be erased before the table drops its
    // holder, which may destroy the curve.
    if (m_System && curve->GetDcmNode()) DCM_erase_g(m_System, curve->GetDcmNode());
    m_Geoms.Items().erase(static_cast<unsigned>(id));
}

void skc_Sketch::DeleteVertex(int id) {
    skc_Vertex* vertex = GetVertex(id);
    if (!vertex) return;
    if (m_System && vertex->GetDcmNode()) DCM_erase_g(m_System, vertex->GetDcmNode());
    m_Vertices.Items().erase(static_cast<unsigned>(id));
}

void skc_Sketch::DeleteConstraint(int id) {
    skc_Constraint* constraint = GetConstraint(id);
    if (!constraint) return;
    if (m_System) {
        if (constraint->GetDcmNode()) {
            DCM_erase_d(m_System, constraint->GetDcmNode());
        } else if (constraint->GetType() == skc_ConstraintType::FIXED && constraint->GetEntity1() &&
                   DCM_status_g(m_System, constraint->GetEntity1()->GetDcmNode()) == 1) {
            DCM_fix(m_System, constraint->GetEntity1()->GetDcmNode());
        }
    }
    m_Constraints.Items().erase(static_cast<unsigned>(id));
}

void skc_Sketch::DeleteDimension(int id) {
    // The parameter goes first because its variable node is bound to the dimension's node and it
    // points at the dimension. This happens even when no dimension with that id is found
    // afterwards.
    if (skc_Parameter* bound = GetParameterName(id)) DeleteParameter(bound);
    skc_Dim* dimension = GetDimension(id);
    if (!dimension) return;
    if (m_System && dimension->GetDcmNode()) DCM_erase_d(m_System, dimension->GetDcmNode());
    m_Dimensions.Items().erase(static_cast<unsigned>(id));
}
