#pragma once
// Part scenes over small real parts for the psl suites: the box [0, 10]^3 as the part itself
// (instance 1000) or as two instances of an assembly (3 and 4, the second moved by 20 in x),
// each instance with its evaluated geometry, a mesh and a datum point. The scene is the
// application's side of a part scene: it shows the fixture's primary object.
#include <memory>
#include <vector>

#include "aci/impl/aci_Handles.h"
#include "app/ftr/ftr_FeatureList.h"
#include "app/gdy/gdy_DisplayRep.h"
#include "app/gdy/gdy_Editor.h"
#include "gcu/impl/gcu_Scene.h"

class gml_GeometricModel;

namespace psl_test {

// Starts the modules the scenes need, once for the process.
void StartModules();

class TestScene : public gcu_Scene {
public:
    TestScene(int viewport, const ftr_PrimaryObject* primary) : gcu_Scene(viewport), m_Primary(primary) {}
    const ftr_PrimaryObject* GetPrimaryObject() const override { return m_Primary; }
    omu_Shortcut GetDisplayedShortcut() const override { return m_Shortcut; }
    void SetShortcut(const omu_Shortcut& shortcut) { m_Shortcut = shortcut; }
    void SetPrimary(const ftr_PrimaryObject* primary) { m_Primary = primary; }

private:
    const ftr_PrimaryObject* m_Primary;
    omu_Shortcut m_Shortcut{cow_String("mdb.models['Model-1'].parts['Box']")};
};

struct ScenePart {
    // The instances to make (1000: the part itself), the i-th of the body given i-th (the box
    // for those without one). The scene's editor is set up and its representation built.
    explicit ScenePart(std::vector<unsigned> instances, std::vector<cax_BODY> bodies = {});
    ~ScenePart();

    // A new mesh for the instance, stamped as a mesh change on the list's clock.
    void ChangeMesh(unsigned instance);
    // The instance deleted from the assembly (its evaluated data go).
    void DeleteInstance(unsigned instance);

    ftr_FeatureList list;
    ftr_PrimaryObject primary{&list};
    gdy_Editor viewer;
    TestScene scene{1, &primary};
    std::unique_ptr<gdy_DisplayRep> rep;
    std::vector<gml_GeometricModel*> models;
};

}  // namespace psl_test
