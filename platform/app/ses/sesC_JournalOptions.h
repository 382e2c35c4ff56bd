#pragma once
// Options of the session journal: how geometry is written into journalled command text
// (sesC_GeometryJournalEnm: 0 by coordinates, "findAt"; 1 by index; 2 by mask,
// "getSequenceFromMask").
//
// RecoverGeometry is the form the scripting objects print themselves in (default 0; of mesh
// selections, 2 writes masks and anything else index subscripts where the entity kind allows);
// ReplayGeometry is the form the pick capture writes picks in (default 1, by index: the form
// that replays the same entities whatever the coordinates' rounding). Each answers what the
// session last set.
enum sesC_GeometryJournalEnm : int {
    sesC_GEOMETRY_COORDINATES = 0,
    sesC_GEOMETRY_INDEX = 1,
    sesC_GEOMETRY_MASK = 2,
};

class sesC_JournalOptions {
public:
    static int GetRecoverGeometry() { return s_RecoverGeometry; }
    static void SetRecoverGeometry(int value) { s_RecoverGeometry = value; }
    static int GetReplayGeometry() { return s_ReplayGeometry; }
    static void SetReplayGeometry(int value) { s_ReplayGeometry = value; }

private:
    static inline int s_RecoverGeometry = 0;
    static inline int s_ReplayGeometry = 1;
};
