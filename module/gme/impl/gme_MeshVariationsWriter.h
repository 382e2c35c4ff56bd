#pragma once
// Writes the node displacements between two states of one mesh (a reference record and a changed
// one with the same nodes) to a text file: one line per node, no header, the node's label as an
// integer of width 7, then ", " and each displacement component (changed minus reference) as a
// fixed real of width 12 with 6 decimals; z only when asked for at construction.
//
// The file is written beside its target under a temporary name and moved over the target only
// when it was written whole, so a failed write leaves an existing file as it was.
#include "app/cow/cow_String.h"

class bme_Mesh;

class gme_MeshVariationsWriter {
public:
    explicit gme_MeshVariationsWriter(bool writeZ) : m_writeZ(writeZ) {}

    // False when the node counts differ or the file cannot be written.
    bool WriteShapeVariations(const bme_Mesh* reference, const bme_Mesh* changed, cow_String fileName);

    // Whether the last write used the reference's user node labels (else index + 1).
    bool UsedLabels() const { return m_useLabels; }

private:
    bool m_useLabels = false;
    bool m_writeZ;
};
