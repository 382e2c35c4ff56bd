#pragma once
// skc_SessionOptions: the sketcher settings of the running application (what the display shows,
// pre-selection and snapping, the solution types asked of the solver, automatic constraining and
// dimensioning, the one-shot undo switch, an origin for new sketches). One process-wide instance,
// made on first use (omi_Singleton<skc_SessionOptions>::Instance); the fields are plain settings.
#include "app/cow/cow_List.h"
#include "app/gsl/gsl_Point.h"
#include "app/omi/omi_Singleton.h"
#include "skc/impl/skc_Enums.h"

class skc_SessionOptions : public omi_SingletonBase<skc_SessionOptions> {
public:
    skc_SessionOptions();
    ~skc_SessionOptions();
    skc_SessionOptions(const skc_SessionOptions&) = delete;
    skc_SessionOptions& operator=(const skc_SessionOptions&) = delete;

    // Overwrites the held origin's coordinates and id, or holds a new copy of the point.
    void SetSketchPlacementOrigin(const gsl_Point& origin);
    const gsl_Point* SketchPlacementOrigin() const { return m_PlacementOrigin; }

    bool m_PreSelection = true;
    bool m_SnapToGrid = true;
    double m_RealOption = 2.0;
    bool m_RecordUndo = true;
    cow_List<int> m_AutoConstraintKinds;
    cow_List<int> m_AutoDimensionKinds;
    double m_LinearTolerance = 0.000001;
    double m_AngularTolerance = 0.01;  // degrees
    bool m_ShowDimensions = true;
    bool m_ShowConstraints = true;
    bool m_ShowParameterNames = false;
    bool m_FlagOption = true;
    skc_SolutionType m_DragSolutionType = skc_Solution2;
    skc_SolutionType m_EvaluationSolutionType = skc_Solution0;
    bool m_ShowConstructionGeometry = true;
    int m_IntegerOption = 300;
    int m_MinorGridDivisions = 4;
    int m_SecondIntegerOption = 1;

private:
    gsl_Point* m_PlacementOrigin = nullptr;
};
