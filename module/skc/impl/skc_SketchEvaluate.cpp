// skc_Sketch: the dimension system (made, filled, deleted), full and incremental evaluation,
// dragging, taking the solved state into the entities, resolving pointers after a copy, and the
// queries on the solved state.
#include <vector>

#include "skc/impl/skc_Callbacks.h"
#include "skc/impl/skc_Constraint.h"
#include "skc/impl/skc_Dim.h"
#include "skc/impl/skc_Geom.h"
#include "skc/impl/skc_Parameter.h"
#include "skc/impl/skc_SessionOptions.h"
#include "skc/impl/skc_Sketch.h"
#include "skc/impl/skc_Vertex.h"

namespace {

constexpr int kEvaluationFailed = 3;
constexpr int kDragFailed = 1;

bool IsSplineType(std::uint32_t type) { return type == 0x3520015u || type == 0x3520016u; }

}  // namespace

// Translates the option's solution type by table: 0 gives 1, 1 gives 3, 2 gives 0 and 3 gives 2. A
// value outside 0 to 3 passes through unchanged, so 7 stays 7.
int skc_Sketch::SolverMode(int solutionType) {
    static const int modes[4] = {1, 3, 0, 2};
    return solutionType >= 0 && solutionType < 4 ? modes[solutionType] : solutionType;
}

// Keeps an existing system as it is; DeleteDcmData has to come first to force a rebuild.
// Constraints and dimensions are added after the vertices and curves they relate, so that those
// are already in the system.
void skc_Sketch::RecreateDcmData() {
    if (m_System) return;
    CreateDcmSystem();
    for (auto& [id, vertex] : m_Vertices.Items())
        if (vertex) vertex->AddToDcm(*this);
    for (auto& [id, curve] : m_Geoms.Items())
        if (curve) curve->AddToDcm(*this);
    for (auto& [id, constraint] : m_Constraints.Items())
        if (constraint) constraint->AddToDcm(*this);
    for (auto& [id, dimension] : m_Dimensions.Items())
        if (dimension) dimension->AddToDcm(*this);
    for (auto& parameter : m_Parameters.Items())
        if (parameter) parameter->AddToDcm(*this);
}

void skc_Sketch::DeleteDcmData() {
    if (!m_System) return;
    DCM_delete_dimension_system(m_System);
    // The null pointer is what lets RecreateDcmData build again, and it makes a second call here
    // do nothing.
    m_System = nullptr;
}

// Names no curves or vertices, so the solver is handed a count of 0 and a null array.
bool skc_Sketch::Evaluate(skc_EvalEnm mode) {
    const omi_BlkBitVect none;
    return Evaluate(mode, omi_Singleton<skc_SessionOptions>::Instance().m_EvaluationSolutionType, none, none);
}

bool skc_Sketch::Evaluate(skc_EvalEnm mode, skc_SolutionType solution, const omi_BlkBitVect& curves,
                          const omi_BlkBitVect& vertices) {
    // While the lock is held nothing is solved and the answer is still true, so true alone does
    // not show that an evaluation ran.
    if (m_EvaluationLock != 0) return true;
    // Every named entity must exist: an unknown id would hand the solver a null node.
    std::vector<DCM_node> nodes;
    nodes.reserve(static_cast<std::size_t>(curves.Count() + vertices.Count()));
    // Both checks run before the system is touched, so an unknown id returns false with nothing
    // changed.
    for (int id = curves.First(); id >= 0; id = curves.Next(id)) {
        if (!ConstGetGeom(id)) return false;
    }
    for (int id = vertices.First(); id >= 0; id = vertices.Next(id)) {
        if (!ConstGetVertex(id)) return false;
    }
    // The nodes are collected only after this call, because entities may be entering a new system
    // here.
    RecreateDcmData();
    for (int id = curves.First(); id >= 0; id = curves.Next(id)) nodes.push_back(ConstGetGeom(id)->GetDcmNode());
    for (int id = vertices.First(); id >= 0; id = vertices.Next(id)) nodes.push_back(ConstGetVertex(id)->GetDcmNode());
    const int count = static_cast<int>(nodes.size());
    DCM_node* array = count ? nodes.data() : nullptr;
    const int code = SolverMode(solution);
    // Stays 0 in the reset branch, so a mode other than the two evaluations goes on to the update
    // and returns true.
    int result = 0;
    if (mode == skc_FullEvaluation)
        result = DCM_evaluate_mode(m_System, count, array, code);
    else if (mode == skc_ReEvaluation)
        result = DCM_re_evaluate_mode(m_System, count, array, 1, code);
    else
        DCM_reset(m_System, 0);
    // The entities have not taken anything over yet, so undoing the step in the solver is enough
    // to keep them as they were.
    if (result == kEvaluationFailed) {
        DCM_undo_evaluation(m_System, 1);
        return false;
    }
    UpdateFromSolver(true);
    UpdateTimeStamp();
    return true;
}

// Drags a single entity: a vertex if typeId is the vertex type, otherwise the id is looked up as a
// curve. A missing or fixed entity is refused. The dimension system must already exist, since this
// call does not build it as Evaluate does.
bool skc_Sketch::DynamicEvaluate(const cow_List<int>& ids, std::uint32_t typeId, const cow_List<gsl_Vector>& moves) {
    if (ids.Length() != 1) return false;
    const int code = SolverMode(omi_Singleton<skc_SessionOptions>::Instance().m_DragSolutionType);
    const int id = ids[0];
    skc_Entity* entity = nullptr;
    if (typeId == skc_Vertex::TypeId())
        entity = GetVertex(id);
    else
        entity = GetGeom(id);
    if (!entity || entity->IsFixed(*this)) return false;
    const gsl_Vector& move = moves[0];  // an empty list raises the list's out-of-range error
    // A 3 by 3 matrix, row by row, with the move in the third column: a move of (2, 5) gives 1 0
    // 2, 0 1 5, 0 0 1.
    const double transform[9] = {1.0, 0.0, move.StoredX(), 0.0, 1.0, move.StoredY(), 0.0, 0.0, 1.0};
    DCM_node node = entity->GetDcmNode();
    int steps = 1, outcome = 0;
    DCM_dynamic_evaluateg(m_System, 1, &node, transform, 0, &steps, &outcome, 0, code);
    if (outcome == kDragFailed) {
        DCM_undo_evaluation(m_System, 1);
        return false;
    }
    UpdateFromSolver(true);
    UpdateTimeStamp();
    return true;
}

// With changedOnly, curves that did not move and dimensions that need no update are passed over.
void skc_Sketch::UpdateFromSolver(bool changedOnly) {
    for (auto& [id, curve] : m_Geoms.Items())
        if (curve && (!changedOnly || curve->IsMoved())) curve->UpdateFromSolver();
    for (auto& [id, dimension] : m_Dimensions.Items())
        if (dimension && (!changedOnly || dimension->NeedsUpdate())) dimension->Update();
    // The moved flags are cleared only now because the curve loop above selects by them; cleared
    // earlier, moved curves would be missed.
    for (auto& [id, vertex] : m_Vertices.Items())
        if (vertex) vertex->SetMovedFlag(false);
    for (auto& [id, curve] : m_Geoms.Items())
        if (curve) curve->SetMovedFlag(false);
    // The marking below runs once per request: its flag is reset at the end, and later updates
    // stop here until it is set again.
    if (!m_CheckAutoConstraint) return;
    omi_BlkBitVect splines;
    for (const auto& [id, curve] : m_Geoms.Items())
        if (curve && IsSplineType(curve->DynTypeId())) splines.Set(static_cast<int>(id));
    const omi_BlkBitVect noVertices;
    for (auto& [id, constraint] : m_Constraints.Items()) {
        if (!constraint || constraint->GetType() != skc_ConstraintType::COINCIDENT || !constraint->IsInternal())
            continue;
        if (constraint->IsConstrainingAnyOfThese(splines, noVertices, *this)) constraint->SetAutoConstrain(true);
    }
    m_CheckAutoConstraint = false;
}

void skc_Sketch::RecoverPointersFromIds() {
    for (auto& [id, curve] : m_Geoms.Items())
        if (curve) curve->RecoverPointersFromIds(*this);
    for (auto& [id, vertex] : m_Vertices.Items()) {
        if (!vertex) continue;
        if (!m_IsConsistent) {
            // Owners whose curve is gone are removed while they are still plain ids, before the
            // vertex turns ids into pointers. The loop walks a local list, so removing an owner
            // does not shift it.
            const cow_List<int> owners = vertex->GetOwnerIds();
            for (int i = 0; i < owners.Length(); ++i)
                if (!ConstGetGeom(owners[i])) vertex->RemoveOwner(owners[i]);
        }
        vertex->RecoverPointersFromIds(*this);
    }
    // Set once all vertices are pruned, so the next call skips the pruning unless the sketch has
    // been marked inconsistent again.
    m_IsConsistent = true;
    for (auto& [id, dimension] : m_Dimensions.Items())
        if (dimension) dimension->RecoverPointersFromIds(*this);
    for (auto& [id, constraint] : m_Constraints.Items())
        if (constraint) constraint->RecoverPointersFromIds(*this);
    for (auto& parameter : m_Parameters.Items())
        if (parameter) parameter->RecoverPointersFromIds(*this);
}

// One invalid dimension or one overdefined curve is enough; constraints and parameters are not
// consulted.
bool skc_Sketch::IsOverdefined() const {
    for (const auto& [id, dimension] : m_Dimensions.Items())
        if (dimension && dimension->GetStatus() == skc_RelationStatus::INVALID) return true;
    for (const auto& [id, curve] : m_Geoms.Items())
        if (curve && curve->GetStatus() == skc_Status::OD) return true;
    return false;
}

// Asks the solver directly and builds nothing, so the dimension system must exist before the call.
void skc_Sketch::GetDegreesofFreedom(int& freedom, int& redundant, int& overdefined) const {
    DCM_constraint_balance(m_System, &freedom, &redundant, &overdefined);
}
