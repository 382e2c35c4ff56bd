#pragma once
// The part scene's selection control: its default pick context, which of the scene's editors
// may be picked under the current context, the hits the viewer's own selection does not produce
// (entities of the highest dimension and sided surfaces), and the context menu of a selection
// ("DCenter", "Center", "Neighbors", "Curvature"; the application carries them out).
#include "app/gdy/gdy_Scene.h"
#include "app/mem/mem_AllocationOperators.h"

class gcu_Scene;

class gcu_SelectionControl : public gdy_SelectionControl, public mem_AllocationOperators {
public:
    explicit gcu_SelectionControl(gcu_Scene* scene);

    // Lists the editors, clears the selections and resets both contexts to the default one:
    // cells, faces, edges, vertices, interesting points, all four datum kinds, elements, nodes
    // and reference points picked, lower-dimension entities left out, features not picked.
    void Initialize() override;
    // The base's merge, then the given context's feature picking.
    void MergePickContext(const sesC_PickGC* context) override;
    // The base's operation, then feature picking handed to the feature editor, and each editor
    // made pickable or not under the current context.
    void ApplyPickContext() override;
    // Replies (1, [names]) to the selection manager; always true.
    bool CollectContextMenuInfo(const mdmC_MouseInfo& mouse) override;
    // The base's hits, and with maximum-dimension entities or surfaces asked for, the cells,
    // shell faces and wire edges (or faces and edges as sided surfaces) of the current hits.
    gdy_CompositeHitSet* GetCompositeHits(const sesC_PickGC& context, bool bitVector) const override;

private:
    gcu_Scene* m_PartScene;
};
