#pragma once
// The part scene's editor of attribute colours: whenever it is loaded it refreshes the colour
// maps of the scene's active colour modes. It draws nothing and picks nothing. Found by its type
// name "gcu_ColorEditor" (the atom the module start creates).
#include "app/gdy/gdy_GeomEditor.h"
#include "app/mem/mem_AllocationOperators.h"
#include "app/omu/omu_Atom.h"

class gdy_BaseScene;

class gcu_ColorEditor : public gdy_NonPageGeomEditor, public mem_AllocationOperators {
public:
    explicit gcu_ColorEditor(gdy_BaseScene* scene = nullptr);
    gcu_ColorEditor(const gcu_ColorEditor& other);

    omu_Atom GetTypeAtom() const { return m_Type; }
    gdy_BaseScene* GetScene() const { return m_Scene; }
    // A new editor of the same scene.
    gcu_ColorEditor* Copy() const { return new gcu_ColorEditor(*this); }

    // Loading runs the colour refresh; unloading does nothing.
    void Load() { RefreshColors(); }
    void Unload() {}
    // Refreshes the attribute colour maps of the scene's colour object: nothing without a scene
    // that shows colours, a colour object that is not frozen, or a display representation; a
    // skip-once switch is cleared instead. Unless the only active mode is mode 0, the colour
    // object's mode is applied again and each active mode's keyword map is refreshed, up to the
    // first mode without a colour-map context.
    void RefreshColors();

private:
    gdy_BaseScene* m_Scene;
    omu_Atom m_Type;
};
