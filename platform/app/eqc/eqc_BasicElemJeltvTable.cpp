/*
 * Derives an element record from the shape dictionary on each request; the table itself holds no
 * data.
 */
#include "app/eqc/eqc_BasicElemJeltvTable.h"

#include "app/shp/shp_Topology.h"

eqc_BasicElemJeltvTable& eqc_BasicElemJeltvTable::Instance() {
    static eqc_BasicElemJeltvTable table;
    return table;
}

// The special keys are tested first and the first match wins, so a line gasket gets 104 and not a
// code from the formula. A first-order gasket wedge, kind 7, gives 200 + 70 + 1 = 271.
int eqc_BasicElemJeltvTable::ElementCode(const shp_Topology& s) {
    if (s.LongKey(shp_KEY_RIGID)) return 101;
    if (s.LongKey(shp_KEY_LINE_RIGID)) return 102;
    if (s.LongKey(shp_KEY_LINE_CONNECTOR)) return 103;
    if (s.LongKey(shp_KEY_LINE_GASKET)) return 104;
    if (s.LongKey(shp_KEY_LINE_ACOUSTIC_INTERFACE)) return 105;
    if (s.LongKey(shp_KEY_ACOUSTIC_INTERFACE)) return 412;
    if (s.LongKey(shp_KEY_COHESIVE)) return 424;
    return (s.IsGasket() ? 200 : 0) + 10 * s.ShapeKind() + s.InterpolationOrder();
}

bool eqc_BasicElemJeltvTable::GetJeltv(const char* typeName, eqc_JeltvArray& out) const {
    const shp_Topology* s = shp_ShapeDictionary::Instance().GetShape(typeName);
    if (!s) return false;
    out.words[0] = s->NumNodes();
    out.words[1] = s->ShapeKind();
    out.words[2] = s->InterpolationOrder();
    out.words[3] = ElementCode(*s);
    out.words[4] = s->DimensionKind();
    out.words[5] = s->IsGasket() ? 1 : 0;
    return true;
}
