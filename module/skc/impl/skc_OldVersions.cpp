/*
 * Lets records stored in older versions of four sketch classes be read as newer ones. Each reader
 * class does two things: it declares the attributes its version had, and it binds a conversion
 * function for the step to the next version. The steps chain, so a constraint goes from 822
 * through 828 to 1043 and a sketch from 822 through 889 to 1043, while lines and display options
 * need one step each. The declarations describe data already stored, so their names, ordinals and
 * kinds have to stay as they are.
 */
#include "skc/impl/skc_OldVersions.h"

#include <initializer_list>

#include "app/cls/cls_ClassMetadata.h"
#include "app/cls/cls_ClassRegistrar.h"
#include "app/cls/cls_Record.h"
#include "app/cow/cow_CountedHld.h"
#include "app/dbc/dbc_DatabaseConverter.h"
#include "app/dbc/dbc_OldClassRegistrar.h"
#include "app/dbc/dbc_OldClassVersion.h"
#include "app/dbc/dbc_Row.h"
#include "app/omi/omi_Singleton.h"
#include "gml/impl/gml_BaseSketch.h"
#include "skc/impl/skc_Constraint.h"
#include "skc/impl/skc_DisplayOptions.h"
#include "skc/impl/skc_Geom.h"
#include "skc/impl/skc_Line.h"
#include "skc/impl/skc_Relation.h"
#include "skc/impl/skc_Sketch.h"

namespace {

// Type ids of stored objects, given as the argument of attributes of kind O.
constexpr std::uint32_t kVectorType = 0x30A0003u;
constexpr std::uint32_t kMatrixType = 0x30A0002u;
constexpr std::uint32_t kBBoxType = 0x30A0007u;
// Attribute kinds (cls_AttributeType) by their numbers, as the current forms declare them.
constexpr int I = 5, U = 7, D = 10, B = 13, E = 14, O = 15;

// One attribute of a stored form. For kind O the argument is the type id of the object or
// collection; for the other kinds it is 1 here. The collection number is nonzero only for tables
// and lists.
struct Attr {
    int ordinal;
    const char* name;
    int kind;
    unsigned argument;
    int collection;
};

// Creates the metadata of one version of a class under the class's current type id; the version
// number is what separates the old form from others of the same class.
void Declare(cls_ClassRegistrar& r, const char* name, std::uint32_t typeId, std::uint32_t version, std::uint32_t base,
             std::initializer_list<Attr> attributes) {
    cls_ClassMetadata& md = r.CreateClassMD(name, typeId, version, nullptr, base);
    for (const Attr& a : attributes)
        md.AddAttribute(cls_FieldHandle(a.ordinal, a.name), a.kind, a.argument, a.collection);
}

// The converter is looked up by the target version, while the version being left is an argument of
// the upgrade itself. Swapping the two would bind the function to the wrong step.
void Upgrade(dbc_DatabaseConverter& converter, std::uint32_t to, const char* name, std::uint32_t typeId,
             std::uint32_t from, void* (*convert)(const dbc_Row&, dbc_Row&, int)) {
    converter.GetConverter(to).Upgrade(name, typeId, from).BindConversionFunction(convert);
}

// The row conversions: each fills, by name, what the next version added.
void* Constraint822To828(const dbc_Row&, dbc_Row& row, int) {
    row.SetInt(rfm_FieldHandle("_entityId4"), -1);
    row.SetInt(rfm_FieldHandle("_entityType3"), -1);
    row.SetInt(rfm_FieldHandle("_entityType4"), -1);
    return nullptr;
}
// Runs on rows of version 828, including those the previous step has just raised from 822, so it
// fills only what 1043 added.
void* Constraint828To1043(const dbc_Row&, dbc_Row& row, int) {
    row.SetInt(rfm_FieldHandle("_autoConstrain"), 0);
    return nullptr;
}
// The filled field is the last one DeclareSketch lists, which it declares for 889 but not for 822.
void* Sketch822To889(const dbc_Row&, dbc_Row& row, int) {
    row.SetInt(rfm_FieldHandle("_is_consistent"), 0);
    return nullptr;
}
// The check is switched on for older sketches, whereas the constraints' own _autoConstrain is
// filled with 0.
void* Sketch889To1043(const dbc_Row&, dbc_Row& row, int) {
    row.SetInt(rfm_FieldHandle("_check_autoconstraint"), 1);
    return nullptr;
}
void* Line822To1134(const dbc_Row&, dbc_Row& row, int) {
    row.SetInt(rfm_FieldHandle("_is_center_line"), 0);
    return nullptr;
}
// Old display options get a visible minor grid with limits of 1 and 4 lines.
void* DisplayOptions822To1137(const dbc_Row&, dbc_Row& row, int) {
    row.SetInt(rfm_FieldHandle("_showMinorGrid"), 1);
    row.SetInt(rfm_FieldHandle("_minNumMinorGridLines"), 1);
    row.SetInt(rfm_FieldHandle("_maxNumMinorGridLines"), 4);
    return nullptr;
}

// The constraint's attributes common to 822 and 828; 828 adds the rest of the first 15 ordinals.
void DeclareConstraint(cls_ClassRegistrar& r, std::uint32_t version) {
    const bool v828 = version == 828;
    cls_ClassMetadata& md = r.CreateClassMD("skc_Constraint", skc_Constraint::TypeId(), version, nullptr,
                                            v828 ? skc_Relation::TypeId() : cls_NoTypeId);
    auto add = [&](const Attr& a) {
        md.AddAttribute(cls_FieldHandle(a.ordinal, a.name), a.kind, a.argument, a.collection);
    };
    add({0, "_entityId1", I, 1, 0});
    add({1, "_entityId2", I, 1, 0});
    add({2, "_entityId3", I, 1, 0});
    if (v828) add({3, "_entityId4", I, 1, 0});
    add({4, "_entityType1", I, 1, 0});
    add({5, "_entityType2", I, 1, 0});
    if (v828) {
        add({6, "_entityType3", I, 1, 0});
        add({7, "_entityType4", I, 1, 0});
    }
    add({8, "_constraint_type", E, 1, 0});
    add({9, "_isInternal", B, 1, 0});
    add({10, "_param_val1", D, 1, 0});
    add({11, "_param_val2", D, 1, 0});
    add({12, "_param1_fixed", B, 1, 0});
    add({13, "_param2_fixed", B, 1, 0});
    add({14, "_childIds", O, cls_ListTypeId, 54});
}

class skc_Constraint_822 : public dbc_OldClassVersion {
public:
    void OldClassMetadata(cls_ClassRegistrar& r) override { DeclareConstraint(r, 822); }
    void SchemaChanges(dbc_DatabaseConverter& c) override {
        Upgrade(c, 828, "skc_Constraint", skc_Constraint::TypeId(), 822, &Constraint822To828);
    }
};

class skc_Constraint_828 : public dbc_OldClassVersion {
public:
    void OldClassMetadata(cls_ClassRegistrar& r) override { DeclareConstraint(r, 828); }
    void SchemaChanges(dbc_DatabaseConverter& c) override {
        Upgrade(c, 1043, "skc_Constraint", skc_Constraint::TypeId(), 828, &Constraint828To1043);
    }
};

// One table serves both versions because 889 only appended an attribute.
void DeclareSketch(cls_ClassRegistrar& r, std::uint32_t version) {
    cls_ClassMetadata& md =
        r.CreateClassMD("skc_Sketch", skc_Sketch::TypeId(), version, nullptr, gml_BaseSketch::TypeId());
    const Attr attributes[] = {{0, "_id", I, 1, 0},
                               {1, "_geoms", O, cls_TableTypeId, 3},
                               {2, "_vertices", O, cls_TableTypeId, 3},
                               {3, "_dimensions", O, cls_TableTypeId, 3},
                               {4, "_constraints", O, cls_TableTypeId, 3},
                               {5, "_parameters", O, cls_ListTypeId, 1},
                               {6, "_lastgeomid", U, 1, 0},
                               {7, "_lastvertexid", U, 1, 0},
                               {8, "_lastdimid", U, 1, 0},
                               {9, "_lastconstraintid", U, 1, 0},
                               {10, "_lastParameterid", U, 1, 0},
                               {11, "_xAxisId", I, 1, 0},
                               {12, "_yAxisId", I, 1, 0},
                               {13, "_transform", O, kMatrixType, 0},
                               {14, "_sketch2grid_transform", O, kMatrixType, 0},
                               {15, "_displayOptions", O, skc_DisplayOptions::TypeId(), 0},
                               {16, "_baseBBox", O, kBBoxType, 0},
                               {17, "_viewType", E, 1, 0},
                               {18, "_is_consistent", B, 1, 0}};
    // Version 822 takes ordinals 0 to 17 and 889 takes 0 to 18. This works only while
    // _is_consistent stays the last row of the table.
    const int count = version == 822 ? 18 : 19;
    for (int i = 0; i < count; ++i) {
        const Attr& a = attributes[i];
        md.AddAttribute(cls_FieldHandle(a.ordinal, a.name), a.kind, a.argument, a.collection);
    }
}

class skc_Sketch_822 : public dbc_OldClassVersion {
public:
    void OldClassMetadata(cls_ClassRegistrar& r) override { DeclareSketch(r, 822); }
    void SchemaChanges(dbc_DatabaseConverter& c) override {
        Upgrade(c, 889, "skc_Sketch", skc_Sketch::TypeId(), 822, &Sketch822To889);
    }
};

class skc_Sketch_889 : public dbc_OldClassVersion {
public:
    void OldClassMetadata(cls_ClassRegistrar& r) override { DeclareSketch(r, 889); }
    void SchemaChanges(dbc_DatabaseConverter& c) override {
        Upgrade(c, 1043, "skc_Sketch", skc_Sketch::TypeId(), 889, &Sketch889To1043);
    }
};

// The 822 form has the two vertex ids and the direction; the step to 1134 adds the centre line
// flag as 0, so an old line is not a centre line.
class skc_Line_822 : public dbc_OldClassVersion {
public:
    void OldClassMetadata(cls_ClassRegistrar& r) override {
        Declare(r, "skc_Line", skc_Line::TypeId(), 822, skc_Geom::TypeId(),
                {{0, "_vertexId1", I, 1, 0}, {1, "_vertexId2", I, 1, 0}, {2, "_direction", O, kVectorType, 0}});
    }
    void SchemaChanges(dbc_DatabaseConverter& c) override {
        Upgrade(c, 1134, "skc_Line", skc_Line::TypeId(), 822, &Line822To1134);
    }
};

class skc_DisplayOptions_822 : public dbc_OldClassVersion {
public:
    void OldClassMetadata(cls_ClassRegistrar& r) override {
        Declare(r, "skc_DisplayOptions", skc_DisplayOptions::TypeId(), 822, cls_NoTypeId,
                {{0, "_showGrid", B, 1, 0},
                 {1, "_gridSize", D, 1, 0},
                 {2, "_sheetSize", D, 1, 0},
                 {3, "_sheetAuto", B, 1, 0},
                 {4, "_gridAuto", B, 1, 0},
                 {5, "_gridFrequency", I, 1, 0},
                 {6, "_dimensionTextHeight", D, 1, 0},
                 {7, "_dimensionPrecision", I, 1, 0}});
    }
    void SchemaChanges(dbc_DatabaseConverter& c) override {
        Upgrade(c, 1137, "skc_DisplayOptions", skc_DisplayOptions::TypeId(), 822, &DisplayOptions822To1137);
    }
};

// The new reader goes straight into a counted holder, so no code here deletes it.
void Register(dbc_OldClassVersion* reader) {
    omi_Singleton<dbc_OldClassRegistrar>::Instance().Register(cow_CountedHld<dbc_OldClassVersion>(reader), 1);
}

}  // namespace

// The four readers of version 822 come first and the two later versions after them. Each call
// creates new reader objects, so a second call registers a second set.
void skc_RegisterOldVersions() {
    Register(new skc_Constraint_822());
    Register(new skc_Sketch_822());
    Register(new skc_Line_822());
    Register(new skc_DisplayOptions_822());
    Register(new skc_Constraint_828());
    Register(new skc_Sketch_889());
}
