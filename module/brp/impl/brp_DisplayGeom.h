#pragma once
// The display data an evaluated geometry files in the viewer's display representation for one
// part instance: the displayed bodies (owned) and what the display, pick and highlight code ask
// of them (bounding boxes, journal numbers, reinforcement names).
#include <memory>
#include <string>
#include <vector>

#include "app/cow/cow_List.h"
#include "app/cow/cow_String.h"
#include "app/gdy/gdy_DisplayRep.h"
#include "app/gsl/gsl_BBox.h"
#include "app/mem/mem_AllocationOperators.h"
#include "app/omu/omu_Atom.h"
#include "app/omu/omu_Varray.h"

class brp_Body;
class brp_HitRecord;
class ftr_FeatureList;
class gml_GeometricComponent;
class omi_BlkBitVect;

class brp_DisplayGeom : public gdy_DisplayData, public mem_AllocationOperators {
public:
    brp_DisplayGeom(int instanceId, int timeStamp, gdy_DisplayRep* rep);
    brp_DisplayGeom(const brp_DisplayGeom&) = delete;
    brp_DisplayGeom& operator=(const brp_DisplayGeom&) = delete;
    ~brp_DisplayGeom() override;

    std::string TypeName() const override { return "brp_DisplayGeom"; }
    bool IsGeom() const override { return true; }
    omu_Atom Type() const;
    omu_Atom EvaluatedType() const;

    int InstanceId() const { return m_InstanceId; }
    double TimeStamp() const { return m_TimeStamp; }
    gdy_DisplayRep* Rep() const { return m_Rep; }

    // Takes the body over.
    void AddBody(brp_Body* body);
    void GetBodies(omu_Varray<void*>& bodies) const;
    int NumBodies() const { return static_cast<int>(m_Bodies.size()); }
    // The first body of the id (its model's persistent id), null when none.
    brp_Body* GetBody(unsigned id) const;

    // The reinforcements of this instance come from the list (not owned; null: none).
    void SetReinforcements(const ftr_FeatureList* list);
    bool HasReinforcements() const { return m_Reinforcements != nullptr; }
    cow_List<cow_String> GetReinforcementNames(const gml_GeometricComponent* component) const;

    // The hit's 0-based entity number when it is on this instance, otherwise -1.
    int GetJournalNum(const brp_HitRecord& hit) const;
    // Adds each body's box (of the selected edges and faces when the sets, given both or
    // neither, leave some out) moved by the body's transform.
    void ComputeBBox(gsl_BBox& box, const omi_BlkBitVect* edges, const omi_BlkBitVect* faces) const;
    // Adds each body's reference-point box (of the selected points; all with a null set) when
    // the display data belongs to a representation that shows reference points or their names.
    void ComputeRefPtBBox(gsl_BBox& box, const omi_BlkBitVect* refPoints) const;

private:
    std::vector<std::unique_ptr<brp_Body>> m_Bodies;
    int m_InstanceId;
    double m_TimeStamp;
    gdy_DisplayRep* m_Rep;
    const ftr_FeatureList* m_Reinforcements = nullptr;
};
