#pragma once
// The system's mesh: the application's mesh record with the mesh's reinforcements, a quality
// evaluator made on the first quality request, an edited flag, seven time stamps, the newest
// nodes and elements, and a persistent id of its own. Persistent (835:1, version 800).
#include <cstdint>
#include <memory>

#include "app/bme/bme_FEMList.h"
#include "app/bme/bme_Mesh.h"
#include "app/cls/cls_Uid.h"
#include "app/cow/cow_List.h"
#include "app/mem/mem_AllocationOperatorsTiny.h"
#include "gme/impl/gme_DefaultElemTypes.h"
#include "gme/impl/gme_MeshQualityEvaluator.h"

class ftr_FeatureList;
template <class T>
class omu_Varray;
class gme_RegenerationData;
class gme_ReinforcementData;

// Result of the solver's check of one element: 1 passed, 2 warning, 3 failed (also the answer
// for an element whose type the solver's checks do not support, told apart by a flag).
enum gme_SolverQualityType : int {
    gme_SOLVER_QUALITY_PASSED = 1,
    gme_SOLVER_QUALITY_WARNING = 2,
    gme_SOLVER_QUALITY_FAILED = 3,
};

class gme_Mesh : public bme_Mesh, public mem_AllocationOperatorsTiny {
public:
    enum gme_MeshTSEnum : int { kNumTimeStamps = 7 };
    using mem_AllocationOperatorsTiny::operator new;
    using mem_AllocationOperatorsTiny::operator delete;

    gme_Mesh();
    explicit gme_Mesh(bme_MeshType type);
    gme_Mesh(unsigned tag, unsigned numNodes, uti_CoordCont3D& coords, unsigned numClasses, bme_ElementClass** classes,
             bme_MeshType type, unsigned spaceDim, const gsl_Matrix* transform);
    gme_Mesh(unsigned tag, bme_NodeData* nodes, bme_ElementData* elements, bme_MeshType type,
             const gsl_Matrix* transform);
    // Over a copy of a plain record: fresh id, no reinforcements.
    gme_Mesh(const bme_Mesh& record, unsigned tag);
    // The copy: same persistent id and stamps, deep copy of the reinforcements, no evaluator,
    // no newest lists, not edited.
    gme_Mesh(const gme_Mesh& other, unsigned tag);
    // Reads a stored mesh; a record whose elements use missing nodes, whose classes disagree
    // with their rows, or whose reinforcements name missing elements is refused with
    // dbm_DatabaseException.
    explicit gme_Mesh(const cls_ReadVisitor& visitor);
    gme_Mesh& operator=(const gme_Mesh&) = delete;
    ~gme_Mesh() override;

    bme_Mesh* Clone() const override;
    virtual bool IsPreviewElemClass(unsigned classIndex) const;
    const bme_ReinforcementData* GetReinforcementData() const override;
    bme_ReinforcementData* GetReinforcementDataNonConst() override;
    std::uint32_t DynTypeId() const override { return TypeId(); }
    void DBWrite(const cls_WriteVisitor& visitor) const override;
    virtual bool RewireMesh(ftr_FeatureList* featureList, unsigned meshIndex);
    virtual bool UpdateElemGeomSense();
    virtual void StoreRegenerationData();
    virtual void ClearRegenerationData();
    virtual const gme_RegenerationData* RegenerationData() const;

    const gme_ReinforcementData* Reinforcements() const { return m_Reinforcements; }
    const gme_ReinforcementData* GetReinforcements() const { return m_Reinforcements; }
    gme_ReinforcementData* GetReinforcements() { return m_Reinforcements; }
    // Deletes the held reinforcement data and takes the given one (null allowed).
    void SetReinforcements(gme_ReinforcementData* data);
    // Deletes the held evaluator and takes the given one (null allowed).
    void SetQualityEvaluator(gme_MeshQualityEvaluator* evaluator);
    void ClearQualityEvaluator();
    const gme_MeshQualityEvaluator* QualityEvaluator() const { return m_Evaluator; }

    // Appends one value per listed element in ascending element order; false (output
    // untouched) for MQM_ALL, kind 5, a list of another mesh or a kind without an array.
    bool GetQuality(gme_MQMType type, const bme_FEMElemList& elements, cow_List<float>& out);
    // [small angle, large angle, aspect ratio, shape factor, shortest edge, longest edge].
    void GetQualityMetrics(unsigned element, float out[6]);

    void UpdateMeshTimeStamp(gme_MeshTSEnum kind, double time);
    void UpdateMeshTimeStamp(int kind, double time) { UpdateMeshTimeStamp(static_cast<gme_MeshTSEnum>(kind), time); }
    double GetMeshTimeStamp(gme_MeshTSEnum kind) const;
    double GetMeshTimeStamp(int kind) const { return GetMeshTimeStamp(static_cast<gme_MeshTSEnum>(kind)); }
    void SetNewestElemIndices(const bme_FEMElemList& elements);
    void SetNewestNodeIndices(const bme_FEMNodeList& nodes);
    const bme_FEMElemList* NewestElems() const { return m_NewestElems.get(); }
    const bme_FEMNodeList* NewestNodes() const { return m_NewestNodes.get(); }

    bool IsEdited() const { return m_Edited; }
    void SetEdited(bool edited) { m_Edited = edited; }

    bool Has2ndOrderElem() const;
    bool HasShellElementsOnly() const;
    bool GetConnectivityPos(unsigned element, unsigned node, unsigned& position) const;

    // Solver element-quality checks. Failures and warnings are global element indices, ascending
    // within a class and class after class, appended to the arrays. standardTypes checks
    // second-order, alternative-check and gasket classes as the standard solid or shell type of
    // their shape kind (line classes are then skipped); extended also checks the types the
    // solver's checks leave out by default.
    gme_SolverQualityType GetSolverQualityChecks(unsigned element, bool& unsupported) const;
    void GetSolverQualityChecks(unsigned classIndex, omu_Varray<int>& failures, omu_Varray<int>& warnings,
                                bool& unsupported, bool standardTypes, bool extended, bool refreshFlag) const;
    void GetSolverQualityChecks(omu_Varray<int>& failures, omu_Varray<int>& warnings, bool& unsupported,
                                bool standardTypes, bool extended) const;
    bool ElemClassSolverChecksSupported(unsigned classIndex) const;
    unsigned NumSolverChecksSupportedElem() const;
    // No element fails the solver's checks and, unless skipped, no element is inside out.
    bool IsMeshAcceptable(bool skipInvertedTest) const;

    const cls_Uid& MeshUid() const { return m_Uid; }
    static int GetTotalNumberOfMeshesInSession();
    static constexpr std::uint32_t TypeId() { return 0x03430001u; }
    static constexpr std::uint32_t ClassVersion() { return 800u; }
    static void BuildClassMetadata(cls_ClassRegistrar& registrar);

private:
    void InitNew();
    const float* GetQualityMetric(gme_MQMType type);
    void CheckReinforcements() const;

    gme_ReinforcementData* m_Reinforcements = nullptr;
    gme_MeshQualityEvaluator* m_Evaluator = nullptr;
    bool m_Edited = false;
    double m_Stamps[kNumTimeStamps] = {};
    std::unique_ptr<bme_FEMElemList> m_NewestElems;
    std::unique_ptr<bme_FEMNodeList> m_NewestNodes;
    cls_Uid m_Uid;
};
