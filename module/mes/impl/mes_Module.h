#pragma once
// The part-mesh module's row conversions of older stored versions (registered at module start).
class dbc_Row;

// "mes_EvaluatedMesh" 800 -> 1006: the pointer moves from "_meshAdo" to "_meshAdoHld", and is
// null (class id 1, object id -1) when "_meshExists" was false. Returns null.
void* mes_ConvertEvaluatedMesh800(const dbc_Row& oldRow, dbc_Row& newRow, int);
