#pragma once
// skc_AutoDimension: dimensions a sketch automatically. The solver's own search proposes
// dimensions at their measured values over the kinds the session options allow; this class rates
// each proposal (GetDimensionWeight) and creates the ones the solver keeps through the dimension
// factory. One process-wide instance (omi_Singleton<skc_AutoDimension>::Instance); runs are not
// re-entrant.
#include "app/cow/cow_List.h"
#include "app/cow/cow_Map.h"
#include "app/omi/omi_Singleton.h"
#include "solver2d/DCM_Solver.h"

class skc_Entity;
class skc_Sketch;

class skc_AutoDimension : public omi_SingletonBase<skc_AutoDimension> {
public:
    // What AddDimension answers when it makes no dimension (an unsuited kind or entities, or a
    // dimension the factory refused): the factory's own refusal value.
    static constexpr int kNoDimension = -1;

    skc_AutoDimension() = default;
    ~skc_AutoDimension();
    skc_AutoDimension(const skc_AutoDimension&) = delete;
    skc_AutoDimension& operator=(const skc_AutoDimension&) = delete;

    void SetSketch(skc_Sketch* sketch) { m_Sketch = sketch; }
    skc_Sketch* GetSketch() const { return m_Sketch; }

    // Groups are read under the keys 0 .. size-1, each a list of curve ids; `curveIds` null means
    // every curve of the sketch. False when the session allows no kind of dimension or the user
    // interrupts; the search's options are then cleared (option 9).
    bool AutoDimension(const cow_Map<int, cow_List<int>>& groups, const cow_List<int>* curveIds);

    // Adds the session's dimension masks over the nodes; whether at least one was added.
    bool AddDimensionMasks(cow_List<DCM_node>& nodes);

    // The search's proposals (solver callback slots 72 and 74). A weight below 0 refuses the
    // proposal; higher weights are preferred.
    double GetDimensionWeight(int solverKind, double value, const skc_Entity* e1, const skc_Entity* e2) const;
    // The new dimension's id, or kNoDimension.
    int AddDimension(int solverKind, double value, skc_Entity* e1, skc_Entity* e2);

private:
    skc_Sketch* m_Sketch = nullptr;
};
