/*
 * Ties sketch entities together by a constraint and hands it to the dimension solver. Entities are
 * kept twice: ids with a lookup type survive copying and renumbering, while pointers serve the
 * geometric checks and the solver call. After a copy or RemapIds, RecoverPointersFromIds has to
 * refresh the pointers. AddToDcm then needs the sketch's dimension system and the entities' solver
 * nodes, and stores the resulting node, except for FIXED, which acts on its entity directly.
 */
#include "skc/impl/skc_Constraint.h"

#include "skc/impl/skc_Geom.h"
#include "skc/impl/skc_Sketch.h"
#include "skc/impl/skc_Vertex.h"

namespace {

bool IsVertex(const skc_Entity* e) { return e && e->DynTypeId() == skc_Vertex::TypeId(); }

// The centre a CONCENTRIC constraint compares: a vertex's position. Circles and arcs give their
// centres once they exist as curve classes; until then a curve has none here.
bool CentreOf(const skc_Entity* e, gsl_Point& centre) {
    if (!IsVertex(e)) return false;
    centre = static_cast<const skc_Vertex*>(e)->Coords();
    return true;
}

// A null entity or a vertex yields a default vector; anything else is taken to be a curve, which
// the static cast relies on.
gsl_Vector DirectionOf(const skc_Entity* e) {
    if (!e || IsVertex(e)) return gsl_Vector();
    return static_cast<const skc_Geom*>(e)->GetDirection();
}

}  // namespace

// This count bounds the loops over the entity slots, so a new kind left out here would count as 0
// and have its entities ignored by recovery and remapping. HORIZONTAL and VERTICAL take two
// because the second entity supplies the direction to compare with.
int skc_Constraint::EntityCount(skc_ConstraintType type) {
    switch (type) {
        case skc_ConstraintType::FIXED: return 1;
        case skc_ConstraintType::EQUAL_DISTANCE: return 4;
        case skc_ConstraintType::SYMMETRY:
        case skc_ConstraintType::MIDPOINT: return 3;
        case skc_ConstraintType::COINCIDENT:
        case skc_ConstraintType::CONCENTRIC:
        case skc_ConstraintType::TANGENT:
        case skc_ConstraintType::PARALLEL:
        case skc_ConstraintType::PERPENDICULAR:
        case skc_ConstraintType::HORIZONTAL:
        case skc_ConstraintType::VERTICAL:
        case skc_ConstraintType::NORMAL:
        case skc_ConstraintType::EQUAL_RADIUS: return 2;
    }
    return 0;
}

// The mapping cannot be reversed: PARALLEL, HORIZONTAL and VERTICAL all give 4, since each is a
// parallelism between its two entities. Use GetType to tell them apart.
int skc_Constraint::SolverKind(skc_ConstraintType type) {
    switch (type) {
        case skc_ConstraintType::COINCIDENT: return 6;
        case skc_ConstraintType::CONCENTRIC: return 2;
        case skc_ConstraintType::TANGENT: return 7;
        case skc_ConstraintType::PARALLEL:
        case skc_ConstraintType::HORIZONTAL:
        case skc_ConstraintType::VERTICAL: return 4;
        case skc_ConstraintType::PERPENDICULAR: return 5;
        case skc_ConstraintType::EQUAL_DISTANCE: return 13;
        case skc_ConstraintType::NORMAL: return 18;
        case skc_ConstraintType::SYMMETRY: return 9;
        case skc_ConstraintType::MIDPOINT: return 14;
        case skc_ConstraintType::EQUAL_RADIUS: return 12;
        case skc_ConstraintType::FIXED: return -1;
    }
    return -1;
}

skc_Constraint::skc_Constraint(skc_Entity* e1, skc_Entity* e2, skc_ConstraintType type, double help1, double help2)
    : m_Type(type), m_Help1(help1), m_Help2(help2) {
    Place(0, e1);
    Place(1, e2);
}

skc_Constraint::skc_Constraint(skc_Entity* e1, skc_Entity* e2, skc_Entity* e3, skc_ConstraintType type)
    : m_Type(type) {
    Place(0, e1);
    Place(1, e2);
    Place(2, e3);
}

skc_Constraint::skc_Constraint(skc_Entity* v1, skc_Entity* v2, skc_Entity* v3, skc_Entity* v4)
    : m_Type(skc_ConstraintType::EQUAL_DISTANCE) {
    skc_Entity* vs[4] = {v1, v2, v3, v4};
    for (int i = 0; i < 4; ++i) {
        Place(i, vs[i]);
        // Place leaves the type untouched for a null entity, so it is set here to mark all four
        // slots as vertex slots in any case.
        m_EntityType[i] = skc_Vertex::TypeId();
    }
}

skc_Constraint::skc_Constraint(skc_Entity* e, skc_ConstraintType type) : m_Type(type) { Place(0, e); }

skc_Constraint::skc_Constraint(const skc_Constraint& other)
    : skc_Relation(other),
      m_Type(other.m_Type),
      m_Help1(other.m_Help1),
      m_Help2(other.m_Help2),
      m_Help1Fixed(other.m_Help1Fixed),
      m_Help2Fixed(other.m_Help2Fixed),
      m_AutoConstrain(other.m_AutoConstrain),
      m_IsInternal(other.m_IsInternal),
      m_Uid(other.m_Uid) {
    for (int i = 0; i < 4; ++i) {
        m_EntityId[i] = other.m_EntityId[i];
        m_EntityType[i] = other.m_EntityType[i];
    }
}

skc_Constraint::~skc_Constraint() = default;

// Stores the table to search rather than the exact class: a curve of any kind is recorded under
// skc_Geom's type id, which is what RecoverPointersFromIds and RemapIds compare with. A null
// entity leaves id and type at their previous values.
void skc_Constraint::Place(int index, skc_Entity* e) {
    m_Entity[index] = e;
    if (!e) return;
    m_EntityId[index] = e->GetID();
    m_EntityType[index] = IsVertex(e) ? skc_Vertex::TypeId() : skc_Geom::TypeId();
}

skc_Entity* skc_Constraint::GetEntity(int index) const { return index >= 0 && index < 4 ? m_Entity[index] : nullptr; }

// All four pointers are cleared first, so slots beyond the kind's count cannot keep a stale
// entity. A slot whose type is neither vertex nor curve stays null.
void skc_Constraint::RecoverPointersFromIds(skc_Sketch& sketch) {
    const int used = NmrEntities();
    for (int i = 0; i < 4; ++i) {
        m_Entity[i] = nullptr;
        if (i >= used) continue;
        if (m_EntityType[i] == skc_Vertex::TypeId())
            m_Entity[i] = sketch.GetVertex(m_EntityId[i]);
        else if (m_EntityType[i] == skc_Geom::TypeId())
            m_Entity[i] = sketch.GetGeom(m_EntityId[i]);
    }
}

void skc_Constraint::RemapIds(const omi_IntTable<int>& curveMap, const omi_IntTable<int>& vertexMap) {
    for (int i = 0; i < NmrEntities(); ++i) {
        // Vertices and curves are numbered in separate tables, so the same number can mean one of
        // each; the lookup type picks the map. An id the map lacks is kept.
        const omi_IntTable<int>& map = m_EntityType[i] == skc_Vertex::TypeId() ? vertexMap : curveMap;
        if (const int* id = map.Find(m_EntityId[i])) m_EntityId[i] = *id;
    }
}

// The tests on entities need resolved pointers; before that only the stored flag can make this
// true.
bool skc_Constraint::IsInternal() const {
    if (m_IsInternal) return true;
    if (m_Entity[0] && m_Entity[1] && m_Entity[0]->IsInternalEntity() && m_Entity[1]->IsInternalEntity()) return true;
    return m_Type == skc_ConstraintType::FIXED && m_Entity[0] &&
           (m_Entity[0]->GetDrawType() == skc_DrawType::BG || m_Entity[0]->IsInternalEntity());
}

// Works on ids alone, so the constraint's own pointers need not be resolved.
bool skc_Constraint::IsConstrainingAnyOfThese(const omi_BlkBitVect& curveIds, const omi_BlkBitVect& vertexIds,
                                              const skc_Sketch& sketch) const {
    for (int i = 0; i < NmrEntities(); ++i) {
        if (m_EntityType[i] == skc_Geom::TypeId() && curveIds.Test(m_EntityId[i])) return true;
        if (m_EntityType[i] == skc_Vertex::TypeId() && vertexIds.Test(m_EntityId[i])) return true;
    }
    // EQUAL_DISTANCE names only vertices, so a curve is matched through its ends. With |3 4| = |7
    // 8|, a selected line over vertices 3 and 4 counts although neither vertex is selected; a
    // curve holding just 3 and 7 does not, because both must belong to one pair.
    if (m_Type != skc_ConstraintType::EQUAL_DISTANCE) return false;
    for (int id = curveIds.First(); id >= 0; id = curveIds.Next(id)) {
        const skc_Geom* curve = sketch.ConstGetGeom(id);
        if (!curve) continue;
        if (curve->HasVertex(m_EntityId[0]) && curve->HasVertex(m_EntityId[1])) return true;
        if (curve->HasVertex(m_EntityId[2]) && curve->HasVertex(m_EntityId[3])) return true;
    }
    return false;
}

// False means either not satisfied or not checked: kinds without a case here, such as TANGENT or
// MIDPOINT, give false whatever the geometry. CONCENTRIC is compared only between two vertices.
bool skc_Constraint::IsGeometricallySatisfied() const {
    switch (m_Type) {
        case skc_ConstraintType::CONCENTRIC: {
            gsl_Point a, b;
            return CentreOf(m_Entity[0], a) && CentreOf(m_Entity[1], b) && a.IsOn(b);
        }
        case skc_ConstraintType::PARALLEL:
        case skc_ConstraintType::HORIZONTAL:
        case skc_ConstraintType::VERTICAL: {
            if (!m_Entity[0] || !m_Entity[1]) return false;
            return DirectionOf(m_Entity[0]).IsParallel(DirectionOf(m_Entity[1]), 1e-5);
        }
        case skc_ConstraintType::FIXED: return true;
        default: return false;
    }
}

bool skc_Constraint::AddToDcm(skc_Sketch& sketch) {
    DCM_system system = sketch.GetDcmSystem();
    if (!system) return false;
    auto g = [this](int i) { return m_Entity[i] ? m_Entity[i]->GetDcmNode() : nullptr; };
    if (m_Type == skc_ConstraintType::FIXED) {
        // FIXED creates no dimension node, so GetDcmNode is not set by this path, and an entity
        // whose status is already 1 is not fixed again.
        if (DCM_status_g(system, g(0)) != 1) DCM_fix(system, g(0));
        return true;
    }
    // The solver hands the relation back to the callbacks as an skc_Relation.
    void* self = static_cast<skc_Relation*>(this);
    DCM_node node = nullptr;
    if (m_Type == skc_ConstraintType::EQUAL_DISTANCE) {
        node = DCM_add_d4(system, self, g(0), g(1), g(2), g(3));
    } else if (m_Type == skc_ConstraintType::SYMMETRY || m_Type == skc_ConstraintType::MIDPOINT) {
        node = DCM_add_d3(system, self, g(0), g(1), g(2));
    } else {
        node = DCM_add_d(system, self, g(0), g(1));
        if (node) {
            // The node must be stored before the help parameters are added, because
            // AddHelpParameter reads it back through GetDcmNode.
            SetDcmNode(node);
            // The comparison is exact, so only -1.0 itself means that no help value is given.
            if (m_Help1 != kNoHelp) AddHelpParameter(system, 0);
            if (m_Help2 != kNoHelp) AddHelpParameter(system, 1);
        }
    }
    if (!node) return false;
    SetDcmNode(node);
    return true;
}

// Fixes the solver's parameter for one entity of this constraint; the help value itself is not
// passed here. Unless the constraint is automatic, the system is evaluated first, so two help
// values cause two evaluations.
void skc_Constraint::AddHelpParameter(DCM_system system, int index) {
    if (!m_AutoConstrain) DCM_evaluate(system);
    DCM_node p = DCM_parameter_node(system, 0, m_Entity[index] ? m_Entity[index]->GetDcmNode() : nullptr, GetDcmNode());
    DCM_fix_p(system, p);
    (index == 0 ? m_Help1Fixed : m_Help2Fixed) = true;
}
