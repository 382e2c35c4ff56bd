#pragma once
// Helpers shared by the source files of gme_MeshOrderConvertor (not for use outside the module).

#include <vector>

#include "app/cow/cow_String.h"
#include "app/uti/uti_CoordCont3D.h"

class bme_ElementClass;
class bme_ElementData;
class bme_FEMConnect;
class bme_NodeData;
class shp_Topology;

namespace gme_order {

const char* const kOrderError = "gme_MeshOrderConvError";
const char* const kGasketError = "gme_MeshOrderConvGasketError";
const char* const kGasketError2 = "gme_MeshOrderConvGasketError2";

[[noreturn]] void Fail(const char* key, int line);
#define GME_CONV_FAIL(key) Fail(key, __LINE__)

enum Family { kNone = -1, kLine = 0, kTri, kQuad, kHex, kWedge, kTet };

Family FamilyOf(const shp_Topology* s);

// Type names after a conversion: first order regular, first order gasket, second order regular,
// second order gasket (none for lines).
struct Names {
    const char* regular1;
    const char* gasket1;
    const char* regular2;
    const char* gasket2;
};
extern const Names kNames[6];

int Width1(Family f);
int Width2(Family f);

// Position of the mid-side node of corners ca, cb in the regular second-order layout (lines keep
// it last while converting).
int MidPos(Family f, int ca, int cb);

bool IsAcinName(const cow_String& name);
bool IsGasketClass(const bme_ElementClass* cls);

// Corner number of node v in an element row, -1 when v is not one of its corners.
int CornerOf(const shp_Topology& s, const int* row, int v);

struct Around {
    unsigned element;
    unsigned cls;
    unsigned inClass;
};

// Elements other than `self` that use both nodes, in ascending order.
void ElementsAround(const bme_ElementData& ed, const bme_FEMConnect& conn, int a, int b, unsigned self,
                    std::vector<Around>& out);

// Marks the nodes that the elements of the classes outside the converted ones use.
void MarkUsedOutside(const bme_ElementData& ed, const std::vector<int>& slotOf, std::vector<char>& used);

// The mid-side node of edge (a, b): the one the last element around the edge that has one there
// gives (elements of converted classes are passed over when `skipConverted` is given), or a new
// node at the midpoint, appended to the pending nodes (numbered from base).
int SharedOrNewMid(const bme_ElementData& ed, const bme_NodeData& nodes, unsigned base, uti_CoordCont3D& pending, int a,
                   int b, const std::vector<Around>& around, const std::vector<int>* skipConverted);

}  // namespace gme_order
