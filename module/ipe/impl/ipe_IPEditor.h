#pragma once
// The editor through which a part scene draws and picks the interesting points of its parts'
// edges. The scene files it under its type name "ipe_IPEditor" beside the other geometry
// editors, and the selection control makes it pickable when a pick context asks for interesting
// points. Its pages hold no display objects yet: the interesting points are drawn and picked
// through the evaluated geometry's display data until this editor shows them itself.
#include "app/gdy/gdy_CompositeEditor.h"

class ipe_IPEditor : public gdy_CompositeEditor {
public:
    ipe_IPEditor() : gdy_CompositeEditor("ipe_IPEditor") {}
};
