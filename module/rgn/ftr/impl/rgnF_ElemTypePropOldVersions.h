#pragma once
// Readers of the element-type property's stored versions 800 and 868 and their upgrade steps.
class dbc_Row;

// 800 to 868: each group gains the degradation, viscosity, deletion and bulk-viscosity fields.
void* rgnF_ElemTypePropUpgrade800(const dbc_Row& oldRow, dbc_Row& newRow, int);
// 868 to 1052: the layer id 0.
void* rgnF_ElemTypePropUpgrade868(const dbc_Row& oldRow, dbc_Row& newRow, int);
void rgnF_RegisterElemTypePropOldVersions();
