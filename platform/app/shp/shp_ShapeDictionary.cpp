/*
 * Maps an element type name to the shape that describes its nodes, or to null when nothing
 * matches. GetShape looks for the exact name in Explicit, then for a gasket name without its
 * trailing N, and last lets ByFamily read the number after a known prefix and pass it to
 * ByNodeCount. The variants made here are function-local statics built from the standard shapes,
 * so many names share one object and the pointers stay valid while the program runs. A type whose
 * number is its node count needs a row in kFamilies; others need one in Explicit's table.
 */
#include <cctype>
#include <cstring>
#include <string>

#include "app/shp/shp_Topology.h"

// Element type names are read as a family prefix followed by the number that fixes the node
// layout (C3D10M: solid family, 10 nodes). Gasket types, the acoustic interface lines and the
// line families, whose number does not give the node count, are listed one by one.

namespace {
using K = shp_Topology::NodeKey;

// Gasket layouts: the regular corners and mid-side nodes in gasket node order.
const K kGkQuad4[] = {{0, 0}, {1, 1}, {3, 3}, {2, 2}};
// A key with two equal numbers is a corner, one with two different numbers the node between those
// corners. Here one edge is listed from end to end, then the opposite one; edges 1-2 and 0-3 carry
// no mid-side node.
const K kGkQuad6[] = {{0, 0}, {0, 1}, {1, 1}, {3, 3}, {2, 3}, {2, 2}};
// Eight corners, the eight mid-side nodes of the two opposite faces and two keys that are not
// corner pairs make 18. The edges joining the faces, 0-4 to 3-7, have no node, which is why this
// is not the 20-node layout.
const K kGkHex18[] = {{0, 0}, {1, 1}, {2, 2}, {3, 3}, {0, 1}, {1, 2}, {2, 3}, {0, 3}, {4, 4},
                      {5, 5}, {6, 6}, {7, 7}, {4, 5}, {5, 6}, {6, 7}, {4, 7}, {-1, -1}, {-2, -2}};
// One triangle complete with its mid-side nodes, then the other; edges 0-3, 1-4 and 2-5 have none,
// hence 12 nodes and not 15.
const K kGkWedge12[] = {{0, 0}, {1, 1}, {2, 2}, {0, 1}, {1, 2}, {0, 2},
                        {3, 3}, {4, 4}, {5, 5}, {3, 4}, {4, 5}, {3, 5}};
// Three-node interface lines keep (end, end, mid-side).
const K kLine3EndEndMid[] = {{0, 0}, {1, 1}, {0, 1}};

// Dereferences at once, so p must be a number that Standard knows. ByNodeCount shows which number
// stands for which node count.
const shp_Topology& Std(int p) { return *shp_Topology::Standard(p); }

// A null shape marks a name that Explicit resolves after the table search.
struct Entry {
    const char* name;
    const shp_Topology* shape;
};

// Returns the shape for an exact, case-sensitive name, or null so that the caller can go on to
// other readings. The order of the statics matters: the base layouts come before the variants
// built on them, and the variants before the table that takes their addresses.
const shp_Topology* Explicit(const std::string& name) {
    static const shp_Topology gkQuad4Base("GK3D4L", shp_QUAD4, 4, kGkQuad4);
    static const shp_Topology gkQuad6Base("GK3D6L", shp_QUAD8, 6, kGkQuad6);
    static const shp_Topology gkHex18Base("GK3D18", shp_HEX20, 18, kGkHex18);
    static const shp_Topology gkWedge12Base("GK3D12M", shp_WEDGE15, 12, kGkWedge12);
    static const shp_Topology acinBase("ACIN3", shp_LINE3, 3, kLine3EndEndMid);

    // The number after the base shape is the dimension of the space. In these declarations the
    // first flag is true just for the gaskets, and the second just where a key is given. A final
    // true marks the axisymmetric variants further down.
    static const shp_Topology gk2(Std(1), 3, true, true, {shp_KEY_LINE_GASKET});
    static const shp_Topology gk2d2(Std(1), 2, true, true, {shp_KEY_LINE_GASKET});
    static const shp_Topology gk4l(gkQuad4Base, 3, true, true, {shp_KEY_GASKET});
    static const shp_Topology gk6l(gkQuad6Base, 3, true, true, {shp_KEY_GASKET});
    static const shp_Topology gk8(Std(8), 3, true, true, {shp_KEY_GASKET});
    static const shp_Topology gk6(Std(10), 3, true, true, {shp_KEY_GASKET});
    static const shp_Topology gk18(gkHex18Base, 3, true, true, {shp_KEY_GASKET});
    static const shp_Topology gk12(gkWedge12Base, 3, true, true, {shp_KEY_GASKET});
    static const shp_Topology gk2dQuad(gkQuad4Base, 2, true, true, {shp_KEY_GASKET});
    static const shp_Topology gk2dQuad6(gkQuad6Base, 2, true, true, {shp_KEY_GASKET});
    static const shp_Topology acin3_2d(acinBase, 2, false, true, {shp_KEY_LINE_ACOUSTIC_INTERFACE});
    static const shp_Topology acin2_2d(Std(1), 2, false, true, {shp_KEY_LINE_ACOUSTIC_INTERFACE});
    static const shp_Topology acin3d3(Std(3), 3, false, true, {shp_KEY_ACOUSTIC_INTERFACE});
    static const shp_Topology acin3d4(Std(5), 3, false, true, {shp_KEY_ACOUSTIC_INTERFACE});
    static const shp_Topology acin3d6(Std(4), 3, false, true, {shp_KEY_ACOUSTIC_INTERFACE});
    static const shp_Topology acin3d8(Std(6), 3, false, true, {shp_KEY_ACOUSTIC_INTERFACE});
    static const shp_Topology rigidLine3(Std(1), 3, false, true, {shp_KEY_LINE_RIGID});
    static const shp_Topology rigidLine2(Std(1), 2, false, true, {shp_KEY_LINE_RIGID});
    static const shp_Topology rigidTri(Std(3), 3, false, true, {shp_KEY_RIGID});
    static const shp_Topology rigidQuad(Std(5), 3, false, true, {shp_KEY_RIGID});
    static const shp_Topology line2_3d(Std(1), 3, false, false, {});
    static const shp_Topology line3_3d(Std(2), 3, false, false, {});
    static const shp_Topology line2_2d(Std(1), 2, false, false, {});
    static const shp_Topology line3_2d(Std(2), 2, false, false, {});
    static const shp_Topology conn3d(Std(1), 3, false, true, {shp_KEY_LINE_CONNECTOR});
    static const shp_Topology conn2d(Std(1), 2, false, true, {shp_KEY_LINE_CONNECTOR});
    // Cohesive quadrilaterals take the standard node order, unlike the four-node gaskets, which
    // list their last two corners swapped. The two must not share a shape although both have four
    // nodes.
    static const shp_Topology cohQuad(Std(5), 2, false, true, {shp_KEY_COHESIVE});
    static const shp_Topology cohWedge(Std(10), 3, false, true, {shp_KEY_COHESIVE});
    static const shp_Topology cohHex(Std(8), 3, false, true, {shp_KEY_COHESIVE});
    // The axisymmetric variants of the two-dimensional layouts.
    static const shp_Topology gkax2(Std(1), 2, true, true, {shp_KEY_LINE_GASKET}, true);
    static const shp_Topology gkaxQuad(gkQuad4Base, 2, true, true, {shp_KEY_GASKET}, true);
    static const shp_Topology gkaxQuad6(gkQuad6Base, 2, true, true, {shp_KEY_GASKET}, true);
    static const shp_Topology acinax3(acinBase, 2, false, true, {shp_KEY_LINE_ACOUSTIC_INTERFACE}, true);
    static const shp_Topology acinax2(Std(1), 2, false, true, {shp_KEY_LINE_ACOUSTIC_INTERFACE}, true);
    static const shp_Topology rigidAx2(Std(1), 2, false, true, {shp_KEY_LINE_RIGID}, true);
    static const shp_Topology line2_ax(Std(1), 2, false, false, {}, true);
    static const shp_Topology line3_ax(Std(2), 2, false, false, {}, true);
    static const shp_Topology cohAx(Std(5), 2, false, true, {shp_KEY_COHESIVE}, true);

    // The number in many of these names is not a node count: B31 and B33 have two nodes and B32
    // three, while SAX1 has two and SAX2 three. Suffixed forms such as B31H need rows of their
    // own, because the search compares whole names.
    static const Entry table[] = {
        {"GK3D2", &gk2},         {"GK2D2", &gk2d2},        {"GKAX2", &gkax2},        {"GK3D4L", &gk4l},
        {"GK3D6L", &gk6l},       {"GK3D8", &gk8},          {"GK3D6", &gk6},          {"GK3D18", &gk18},
        {"GK3D12M", &gk12},      {"GKPS4", &gk2dQuad},     {"GKPE4", &gk2dQuad},     {"GKAX4", &gkaxQuad},
        {"GKPS6", &gk2dQuad6},   {"GKPE6", &gk2dQuad6},    {"GKAX6", &gkaxQuad6},    {"ACIN2D3", &acin3_2d},
        {"ACINAX3", &acinax3},  {"ACIN2D2", &acin2_2d},   {"ACINAX2", &acinax2},   {"ACIN3D3", &acin3d3},
        {"ACIN3D4", &acin3d4},   {"ACIN3D6", &acin3d6},    {"ACIN3D8", &acin3d8},    {"R2D2", &rigidLine2},
        {"RB2D2", &rigidLine2},  {"RAX2", &rigidAx2},    {"RB3D2", &rigidLine3},   {"R3D3", &rigidTri},
        {"R3D4", &rigidQuad},    {"B31", &line2_3d},       {"B31H", &line2_3d},      {"B31OS", &line2_3d},
        {"B31OSH", &line2_3d},   {"B33", &line2_3d},       {"B33H", &line2_3d},      {"B32", &line3_3d},
        {"B32H", &line3_3d},     {"B32OS", &line3_3d},     {"B32OSH", &line3_3d},    {"PIPE31", &line2_3d},
        {"PIPE31H", &line2_3d},  {"PIPE32", &line3_3d},    {"PIPE32H", &line3_3d},   {"ELBOW31", &line2_3d},
        {"ELBOW32", &line3_3d},  {"FRAME3D", &line2_3d},   {"B21", &line2_2d},       {"B21H", &line2_2d},
        {"B23", &line2_2d},      {"B23H", &line2_2d},      {"B22", &line3_2d},       {"B22H", &line3_2d},
        {"PIPE21", &line2_2d},   {"PIPE21H", &line2_2d},   {"PIPE22", &line3_2d},    {"PIPE22H", &line3_2d},
        {"FRAME2D", &line2_2d},  {"SAX1", &line2_ax},      {"SAX2", &line3_ax},      {"SAX2T", &line3_ax},
        {"MGAX1", &line2_ax},    {"MGAX2", &line3_ax},     {"DSAX1", &line2_ax},     {"DSAX2", &line3_ax},
        {"SFMAX1", &line2_ax},   {"SFMAX2", &line3_ax},    {"SFMGAX1", &line2_ax},   {"SFMGAX2", &line3_ax},
        {"MAX1", &line2_ax},     {"MAX2", &line3_ax},      {"CONN3D2", &conn3d},     {"CONN2D2", &conn2d},
        {"JOINT3D", &conn3d},    {"JOINT2D", &conn2d},     {"COH2D4", &cohQuad},     {"COHAX4", &cohAx},
        {"COH3D6", &cohWedge},   {"COH3D8", &cohHex},      {"STRI3", nullptr},       {"STRI65", nullptr},
    };
    // A row with a null shape ends the search and falls through to the separate cases below.
    for (const Entry& e : table)
        if (name == e.name) {
            if (e.shape) return e.shape;
            break;
        }
    if (name == "STRI3") {
        static const shp_Topology s(Std(3), 3, false, false, {});
        return &s;
    }
    // Reading 65 as a node count would find nothing; the shape is the six-node surface, standard
    // number 4.
    if (name == "STRI65") {
        static const shp_Topology s(Std(4), 3, false, false, {});
        return &s;
    }
    return nullptr;
}

// Family prefixes whose number is the node count (longest prefixes first where they overlap).
struct Family {
    const char* prefix;
    int dimension;  // 2 surface, 3 solid, 1 line
    // Separate from the dimension of the element itself: M3D is a surface (2) in space 3, CPE a
    // surface in space 2. Space 3 leads to the standard shape, 2 to a variant.
    int space;
    // Has an effect only with space 2, since ByNodeCount returns the standard shape for space 3
    // before looking at it.
    bool axisymmetric = false;
};
// ByFamily takes the first prefix that is followed directly by a digit. That keeps S from claiming
// SC8R and CPE from claiming CPEG4. A prefix that continues a shorter one with a digit must stand
// before it: a row M placed ahead of M3D would read M3D4 as three nodes.
const Family kFamilies[] = {
    {"DCC3D", 3, 3}, {"DCC2D", 2, 2}, {"DCCAX", 2, 2, true}, {"DCC1D", 1, 3}, {"DC3D", 3, 3}, {"DC2D", 2, 2},
    {"DCAX", 2, 2, true},  {"DC1D", 1, 3},  {"EC3D", 3, 3},  {"AC3D", 3, 3},  {"AC2D", 2, 2}, {"ACAX", 2, 2, true},
    {"AC1D", 1, 3},  {"C3D", 3, 3},   {"CPEG", 2, 2},  {"CPE", 2, 2},   {"CPS", 2, 2},  {"CGAX", 2, 2, true},
    {"CAX", 2, 2, true},   {"SFM3D", 2, 3}, {"M3D", 2, 3},   {"DS", 2, 3},    {"SC", 3, 3},   {"S", 2, 3},
    {"T3D", 1, 3},   {"T2D", 1, 2},   {"F3D", 2, 3},
};

// Turns dimension and node count into a standard shape number p, then picks the form for the
// space. C3D10M arrives as dimension 3 with 10 nodes and gives p = 13; CPS8 arrives as dimension 2
// with 8 nodes and gives p = 6.
const shp_Topology* ByNodeCount(int dimension, int nodes, int space, bool axisymmetric) {
    int p = 0;
    if (dimension == 3) p = nodes == 4 ? 12 : nodes == 10 ? 13 : nodes == 6 ? 10 : nodes == 15 ? 11 : nodes == 8 ? 8 : nodes == 20 ? 9 : 0;
    if (dimension == 2) p = nodes == 3 ? 3 : nodes == 6 ? 4 : nodes == 4 ? 5 : nodes == 8 ? 6 : 0;
    if (dimension == 1) p = nodes == 2 ? 1 : nodes == 3 ? 2 : 0;
    // No standard layout has this count, as with the 5 of a name like C3D5. Returning here also
    // means slot 0 of the arrays below is never read.
    if (p == 0) return nullptr;
    if (space == 3) return shp_Topology::Standard(p);
    // Planar and axisymmetric variants of the standard shapes.
    static const shp_Topology planar[14] = {
        shp_Topology(Std(1), 2, false, false, {}),  shp_Topology(Std(1), 2, false, false, {}),
        shp_Topology(Std(2), 2, false, false, {}),  shp_Topology(Std(3), 2, false, false, {}),
        shp_Topology(Std(4), 2, false, false, {}),  shp_Topology(Std(5), 2, false, false, {}),
        shp_Topology(Std(6), 2, false, false, {}),  shp_Topology(Std(6), 2, false, false, {}),
        shp_Topology(Std(8), 2, false, false, {}),  shp_Topology(Std(9), 2, false, false, {}),
        shp_Topology(Std(10), 2, false, false, {}), shp_Topology(Std(11), 2, false, false, {}),
        shp_Topology(Std(12), 2, false, false, {}), shp_Topology(Std(13), 2, false, false, {}),
    };
    // Indexed by p just like planar, so each used slot must hold the standard shape of its own
    // number. Slots 0 and 7 are fillers, as no node count leads to them; removing one would shift
    // the rest.
    static const shp_Topology axisym[14] = {
        shp_Topology(Std(1), 2, false, false, {}, true),  shp_Topology(Std(1), 2, false, false, {}, true),
        shp_Topology(Std(2), 2, false, false, {}, true),  shp_Topology(Std(3), 2, false, false, {}, true),
        shp_Topology(Std(4), 2, false, false, {}, true),  shp_Topology(Std(5), 2, false, false, {}, true),
        shp_Topology(Std(6), 2, false, false, {}, true),  shp_Topology(Std(6), 2, false, false, {}, true),
        shp_Topology(Std(8), 2, false, false, {}, true),  shp_Topology(Std(9), 2, false, false, {}, true),
        shp_Topology(Std(10), 2, false, false, {}, true), shp_Topology(Std(11), 2, false, false, {}, true),
        shp_Topology(Std(12), 2, false, false, {}, true), shp_Topology(Std(13), 2, false, false, {}, true),
    };
    // CAX4 gives p = 5 and the axisymmetric slot 5, CPE4 the planar slot 5: the same nodes, but
    // different shape objects.
    return axisymmetric ? &axisym[p] : &planar[p];
}

// Only the prefix and the digits right after it count. Whatever follows is ignored, so S4 and S4R
// get the same shape.
const shp_Topology* ByFamily(const std::string& name) {
    for (const Family& f : kFamilies) {
        const std::size_t len = std::strlen(f.prefix);
        if (name.compare(0, len, f.prefix) != 0 || name.size() == len) continue;
        // The cast is needed because isdigit is undefined for negative char values.
        if (!std::isdigit(static_cast<unsigned char>(name[len]))) continue;
        // Builds the number digit by digit: for C3D10M 1, then 1 * 10 + 0 = 10, stopping at M. In
        // S8R5 it stops at R with 8, so the 5 is never read.
        int nodes = 0;
        std::size_t i = len;
        while (i < name.size() && std::isdigit(static_cast<unsigned char>(name[i]))) nodes = nodes * 10 + (name[i++] - '0');
        // Shells: S3, S4R, S8R5 ...; continuum shells SC6R, SC8R are solids of 6 or 8 nodes.
        if (std::strcmp(f.prefix, "S") == 0 && nodes == 9) return nullptr;
        // The first matching family decides; if its node count is unknown, the null is returned
        // and no later family is tried.
        return ByNodeCount(f.dimension, nodes, f.space, f.axisymmetric);
    }
    return nullptr;
}
}  // namespace

shp_ShapeDictionary& shp_ShapeDictionary::Instance() {
    static shp_ShapeDictionary dictionary;
    return dictionary;
}

// GK3D12MN is not in the table, so its N is dropped and GK3D12M is found. Just one N is removed,
// and only from names starting with GK.
const shp_Topology* shp_ShapeDictionary::GetShape(const char* typeName) const {
    if (!typeName || !*typeName) return nullptr;
    std::string name(typeName);
    if (const shp_Topology* s = Explicit(name)) return s;
    // Gasket types with the trailing N (thickness-direction variant) share the layout.
    if (name.size() > 3 && name.compare(0, 2, "GK") == 0 && name.back() == 'N')
        if (const shp_Topology* s = Explicit(name.substr(0, name.size() - 1))) return s;
    return ByFamily(name);
}

const shp_Topology* shp_ShapeDictionary::GetShape(const cow_String& typeName) const {
    return GetShape(typeName.c_str());
}
