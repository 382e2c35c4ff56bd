// Start and stop of the constraint sketch module (component 850): the start registers the
// module's type table, the stored schema of the sketch's classes (skc_StoredSchema.cpp) and the
// readers of their older stored versions (skc_OldVersions.cpp), and makes the undo/redo store;
// the stop frees the store with every state it holds. Only the first start and the balancing
// stop do work; a start after a complete stop registers everything again.
#include "app/typ/typ_ArchCompTable.h"
#include "cae/impl/CAE_Module.h"
#include "cae/impl/CAE_ModuleFrame.h"
#include "skc/impl/skc_OldVersions.h"
#include "skc/impl/skc_StoredSchema.h"
#include "skc/impl/skc_UndoRedoStack.h"

namespace {

constexpr std::uint32_t Skc(std::uint32_t classNumber) { return (850u << 16) | classNumber; }
constexpr std::uint32_t kBaseSketch = 0x32E000Du;
constexpr std::uint32_t kBasePlacement = 0x32E0012u;

// Type table of component 850: {kind, base type id, class name}; row k is class 850:k.
const typ_Entry kTypeTable[25] = {
    {0, 0u, nullptr},
    {7, kBaseSketch, "skc_Sketch"},
    {7, 1u, "skc_DisplayOptions"},
    {7, Skc(9), "skc_Vertex"},
    {7, Skc(9), "skc_Geom"},
    {7, Skc(4), "skc_Line"},
    {7, Skc(10), "skc_Dim"},
    {7, Skc(6), "skc_DimObl"},
    {7, Skc(4), "skc_Arc"},
    {7, 1u, "skc_Entity"},
    {7, 1u, "skc_Relation"},
    {7, Skc(10), "skc_Constraint"},
    {7, Skc(4), "skc_Circle"},
    {7, Skc(4), "skc_Ellipse"},
    {7, Skc(6), "skc_DimHor"},
    {7, Skc(6), "skc_DimVer"},
    {7, Skc(6), "skc_DimRad"},
    {7, Skc(4), "skc_ConstructionLine"},
    {7, Skc(4), "skc_ConstructionCircle"},
    {7, Skc(6), "skc_DimAng"},
    {7, kBasePlacement, "skc_NewPlacement"},
    {7, Skc(4), "skc_Spline"},
    {7, Skc(21), "skc_Nurb"},
    {7, Skc(6), "skc_DimDist"},
    {7, 1u, "skc_Parameter"},
};

void skc_StartUp() {
    typ_ArchCompTable::InsertEntry(850, typ_ArchCompEntry(kTypeTable, 25));
    skc_RegisterClassMetadata();
    skc_RegisterOldVersions();
    skc_UndoRedoStack::CreateStore();
}

void skc_ShutDown() {
    skc_UndoRedoStack::FreeStore();
}

}  // namespace

CAE_MODULE_FRAME(skc, skc_StartUp, skc_ShutDown)
