#pragma once
// Element-control parameters of one element family (line/quad/hex, tri/wedge or tet).

#include "cax/impl/cax_Enums.h"

class cax_ElemCtrlParams {
public:
    static constexpr int kElemTypeSize = 16;  // at most 15 characters and the terminator

    cax_ElemCtrlParams();
    cax_ElemCtrlParams(const cax_ElemCtrlParams& other) = default;
    cax_ElemCtrlParams& operator=(const cax_ElemCtrlParams& other) = default;
    ~cax_ElemCtrlParams() = default;

    // Copies at most 15 characters and terminates the name (null gives the empty name).
    void SetElemType(const char* name);
    const char* GetElemType() const { return m_elemType; }

    // These store the value only; the defined flags are not touched.
    void SetHrGlsStiffness(double v) { m_hrGlsStiffness = v; }
    void SetBendingHrGls(double v) { m_bendingHrGls = v; }
    void SetDrillingHrGls(double v) { m_drillingHrGls = v; }
    void SetLengthRatio(double v) { m_lengthRatio = v; }
    void SetDisplHrGls(double v) { m_displHrGls = v; }
    void SetRotHrGls(double v) { m_rotHrGls = v; }
    void SetOOPDispHrGls(double v) { m_oopDispHrGls = v; }

    // Raises the defined flag of every value that differs from its default (threshold 1e-10);
    // never lowers a flag. The reference is not read: its only caller passes a freshly made
    // record, which holds exactly the fixed defaults compared against.
    void FlagDataChanges(const cax_ElemCtrlParams& reference);

    // Type name (as text), the enumerated settings and all eleven defined flags; the real
    // values are not compared.
    bool operator==(const cax_ElemCtrlParams& other) const;
    bool operator!=(const cax_ElemCtrlParams& other) const { return !(*this == other); }

    // Fields in stored order ("elemType", "geomOrder", ... under the family's prefix).
    char m_elemType[kElemTypeSize];
    cax_GeomOrder m_geomOrder;
    cax_ElemLibrary m_elemLibrary;
    bool m_hrGlsStiffnessDefined;
    bool m_bendingHrGlsDefined;
    bool m_drillingHrGlsDefined;
    bool m_lengthRatioDefined;
    bool m_maxDegradationDefined;
    bool m_viscosityDefined;
    double m_hrGlsStiffness;
    double m_bendingHrGls;
    double m_drillingHrGls;
    double m_lengthRatio;
    double m_maxDegradation;
    double m_viscosity;
    cax_KinematicSplit m_kinematicSplit;
    cax_HourglassControl m_hourglassCtrl;
    cax_DistortionControl m_distortionCtrl;
    double m_weightFactor;
    cax_SoAccuracy m_soAccuracy;
    cax_StressRate m_stressRate;
    cax_ElemDeletion m_elemDeletion;
    bool m_displHrGlsDefined;
    bool m_rotHrGlsDefined;
    bool m_oopDispHrGlsDefined;
    bool m_linearBulkViskDefined;
    bool m_quadraticBulkViskDefined;
    double m_displHrGls;
    double m_rotHrGls;
    double m_oopDispHrGls;
    double m_linearBulkVisk;
    double m_quadraticBulkVisk;
};
