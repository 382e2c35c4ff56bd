#pragma once
// The viewer scene of one part or assembly: it creates the geometry editors through which the
// part's meshes, datums, geometry, features and interesting points are drawn and picked, builds
// the display representation of every part instance from the instance's evaluated data, and
// refreshes only what changed since the representation was last brought up to date (time stamps
// of the feature list's instances against the representation's, both on the list's clock).
//
// The scene is abstract: the application supplies the primary object it shows and the shortcut
// of the displayed object.
#include <cstdint>
#include <memory>
#include <vector>

#include "app/cow/cow_String.h"
#include "app/gdy/gdy_Scene.h"
#include "app/mem/mem_AllocationOperators.h"
#include "app/omu/omu_Shortcut.h"

class ftr_FeatureAdapter;
class ftr_FeatureList;
class ftr_PrimaryObject;
class gdr_Renderer;
class gdy_DisplayRep;
class gdy_GeomEditor;
class omi_BlkBitVect;

class gcu_Scene : public gdy_Scene {
public:
    explicit gcu_Scene(int viewport);
    gcu_Scene(int viewport, const cow_String& name, const gcu_Scene& other);
    ~gcu_Scene() override;

    // Component 836, class 3.
    static constexpr std::uint32_t TypeId() { return 836u * 65536u + 3u; }
    virtual std::uint32_t DynTypeId() const { return TypeId(); }

    // Supplied by the application: the primary object shown (null: none) and the shortcut of
    // the displayed object (no value: nothing is displayed).
    virtual const ftr_PrimaryObject* GetPrimaryObject() const = 0;
    virtual omu_Shortcut GetDisplayedShortcut() const = 0;

    // The primary object's feature list; null without a primary object.
    const ftr_FeatureList* ConstGetFeatureList() const;
    // The name of the feature list's feature of that id; empty when there is none.
    virtual cow_String InstanceName(int instanceId) const;
    const cow_String& Name() const { return m_Name; }

    void SetOptionsTimeStamp();
    double GetOptionsTimeStamp() const { return m_OptionsTimeStamp; }

    // A new representation (the caller's) of every evaluated instance: geometry, then mesh
    // display data per instance, then the datums sized by the box of all instances. Empty when
    // the list has no displayable features. Its time stamp is the list's time.
    gdy_DisplayRep* ConstructDisplayRep() const;
    // Marks the instances whose geometry (stamps of kinds 1 and 5), datums (2) or mesh (4)
    // changed after the scene's representation was brought up to date; an instance the
    // representation shows that is no longer evaluated is marked in all three.
    void ComputeChangedTS(omi_BlkBitVect& geometry, omi_BlkBitVect& datums, omi_BlkBitVect& meshes) const;
    // Rebuilds the marked display data of the representation, refreshes the rest in place and
    // drops the instances no longer evaluated; then resets the representation's time stamp.
    void UpdateDisplayRep(gdy_DisplayRep& rep, const omi_BlkBitVect& geometry, const omi_BlkBitVect& datums,
                          const omi_BlkBitVect& meshes) const;
    // Draws the scene's page (page 1 without a feature list), painted or drafted.
    void BuildDLAndRender(gdr_Renderer& renderer);

    // The scene's geometry editors (null before InitEditors) and the feature adapters.
    gdy_GeomEditor* GetEditor(const char* typeName) const;
    int NumFeatureAdapters() const { return static_cast<int>(m_Adapters.size()); }
    ftr_FeatureAdapter* GetFeatureAdapter(int i) const;

protected:
    // Creates the six geometry editors in the viewer editor, in the order mesh, datum, b-rep
    // display, feature, interesting point and colour, and registers the datum, b-rep and mesh
    // feature adapters with the feature editor.
    void InitEditors() override;

private:
    cow_String m_Name;
    double m_OptionsTimeStamp = 0.0;
    std::vector<std::unique_ptr<gdy_GeomEditor>> m_Editors;
    std::vector<std::unique_ptr<ftr_FeatureAdapter>> m_Adapters;
};
