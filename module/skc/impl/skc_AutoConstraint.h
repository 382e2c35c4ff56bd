#pragma once
// skc_AutoConstraint: constrains a sketch automatically. The solver's own search finds the
// relations the geometry already satisfies; this class chooses which kinds it may propose (from
// the session options), and creates what it proposes through the dimension factory, marked as
// automatic. One process-wide instance (omi_Singleton<skc_AutoConstraint>::Instance); runs are
// not re-entrant.
#include "app/cow/cow_List.h"
#include "app/cow/cow_Map.h"
#include "app/omi/omi_Singleton.h"
#include "solver2d/DCM_Solver.h"

class skc_Entity;
class skc_Sketch;

class skc_AutoConstraint : public omi_SingletonBase<skc_AutoConstraint> {
public:
    skc_AutoConstraint() = default;
    ~skc_AutoConstraint();
    skc_AutoConstraint(const skc_AutoConstraint&) = delete;
    skc_AutoConstraint& operator=(const skc_AutoConstraint&) = delete;

    void SetSketch(skc_Sketch* sketch) { m_Sketch = sketch; }
    skc_Sketch* GetSketch() const { return m_Sketch; }

    // Groups are read under the keys 0 .. size-1, each a list of curve ids; `curveIds` null means
    // every curve of the sketch. False when the session allows no kind of constraint or the user
    // interrupts; the search's options are then cleared (option 9).
    bool AutoConstrain(const cow_Map<int, cow_List<int>>& groups, const cow_List<int>* curveIds);

    // The search's kind mask from the session's automatic constraint kinds: coincidences only
    // in the group passes, tangencies only in the final pass over the construction geometry.
    static int GetAutoConstrainMask(bool final);

    // The search's proposals (solver callback slots 78 and 79); both answer the number of
    // constraints made.
    int AddChainConstraint(int solverKind, int count, skc_Entity* const* entities);
    int AddPairConstraint(int solverKind, skc_Entity* e1, skc_Entity* e2, double help1, double help2);

    // HORIZONTAL with the x axis and VERTICAL with the y axis for the first straight given curves
    // that lie along them, unless the curves already carry both.
    void AddAxisConstraints(const cow_List<int>& curveIds);

    // The number the next automatic constraint of the run gets in its message.
    static int Counter();

private:
    int Create(skc_Entity* e1, skc_Entity* e2, int type, double help1, double help2);

    skc_Sketch* m_Sketch = nullptr;
};

// The solver nodes of a group: its curves' in list order, then those of their vertices in
// ascending id order. Curves the sketch does not hold are left out.
cow_List<DCM_node> skc_AutoNodeList(const skc_Sketch& sketch, const cow_List<int>& curveIds);
// The nodes of the construction lines and circles among the curves (all of the sketch when
// null) that are not internal.
void skc_AppendConstructionNodes(const skc_Sketch& sketch, const cow_List<int>* curveIds,
                                 cow_List<DCM_node>& nodes);
