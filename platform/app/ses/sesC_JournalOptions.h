#pragma once
// Options of the session journal. RecoverGeometry says how selections of mesh entities are
// written: 2 as masks, anything else as index subscripts where the entity kind allows.
class sesC_JournalOptions {
public:
    static int GetRecoverGeometry() { return s_RecoverGeometry; }
    static void SetRecoverGeometry(int value) { s_RecoverGeometry = value; }

private:
    static inline int s_RecoverGeometry = 0;
};
