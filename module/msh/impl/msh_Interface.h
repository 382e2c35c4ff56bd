#pragma once
// msh_Interface: two boundary discrete faces of one mesh that lie on the same geometric face, one
// for each of the two cells whose meshes meet there without matching nodes. Besides the two
// (not owned) face pointers it keeps what finds them again after the part was regenerated: the
// face's and both cells' component indices, a point on the face and one inside each cell, and
// the modeller version of the last match. An interface is valid when both faces are set and each
// holds a node and an element.
//
// Persistent (800:18, version 819); the face pointers are null after reading until relinked.

#include <cstdint>

#include "app/cls/cls_Uid.h"
#include "app/gsl/gsl_Point.h"
#include "app/mem/mem_AllocationOperators.h"

class cls_ClassRegistrar;
class cls_ReadVisitor;
class cls_WriteVisitor;
class ftr_FeatureList;
class msh_DiscreteFace;
class msh_DiscreteFaceArray;

class msh_Interface : public mem_AllocationOperators {
public:
    // Two faces on different faces (or a null one) make an empty interface: no pointers, ids 0.
    msh_Interface(const msh_DiscreteFace* first, const msh_DiscreteFace* second);
    explicit msh_Interface(const cls_ReadVisitor& visitor);
    msh_Interface(const msh_Interface&) = delete;
    msh_Interface& operator=(const msh_Interface&) = delete;

    virtual ~msh_Interface();
    virtual void UpdateIdsFromPtrs();
    virtual std::uint32_t DynTypeId() const { return TypeId(); }
    virtual void DBWrite(const cls_WriteVisitor& visitor) const;

    static constexpr std::uint32_t TypeId() { return 0x03200012u; }
    static constexpr std::uint32_t ClassVersion() { return 819u; }
    static void BuildClassMetadata(cls_ClassRegistrar& registrar);

    void GetInterfaceData(const msh_DiscreteFace*& first, const msh_DiscreteFace*& second) const {
        first = m_First;
        second = m_Second;
    }
    const msh_DiscreteFace* First() const { return m_First; }
    const msh_DiscreteFace* Second() const { return m_Second; }
    // Both faces found again in the array by the stored face and cell indices (null otherwise).
    void RelinkFaces(const msh_DiscreteFaceArray& faces);
    bool IsValid() const;
    // Finds face and cells again in the regenerated part and the two discrete faces among the
    // array's; false when any is missing.
    bool Rewire(const ftr_FeatureList* features, unsigned stateIndex, const msh_DiscreteFaceArray* faces);

    unsigned FaceId() const { return m_FaceId; }
    unsigned CellId1() const { return m_CellId1; }
    unsigned CellId2() const { return m_CellId2; }
    int AcisVersion() const { return m_AcisVersion; }
    void SetAcisVersion(int version) { m_AcisVersion = version; }
    const gsl_Point& FacePoint() const { return m_FacePoint; }
    const gsl_Point& Cell1Point() const { return m_Cell1Point; }
    const gsl_Point& Cell2Point() const { return m_Cell2Point; }
    double AdjustDistance() const { return m_AdjustDistance; }
    const cls_Uid& Uid() const { return m_Uid; }

private:
    const msh_DiscreteFace* m_First = nullptr;
    const msh_DiscreteFace* m_Second = nullptr;
    unsigned m_FaceId = 0;
    unsigned m_CellId1 = 0;
    unsigned m_CellId2 = 0;
    int m_AcisVersion = 0;
    gsl_Point m_FacePoint;
    gsl_Point m_Cell1Point;
    gsl_Point m_Cell2Point;
    double m_AdjustDistance = 0.0;
    cls_Uid m_Uid;
};
