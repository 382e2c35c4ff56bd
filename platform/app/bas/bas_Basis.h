#pragma once
// The application's model-database service: the model database currently open
// (bas_Basis::Instance().Fetch(), null when none is open).
#include <memory>

#include "app/bas/bas_Mdb.h"
#include "app/omi/omi_Singleton.h"

class bas_Basis : public omi_SingletonBase<bas_Basis> {
public:
    static bas_Basis& Instance() { return omi_Singleton<bas_Basis>::Instance(); }

    bas_Mdb* Fetch() const { return m_Current.get(); }
    std::shared_ptr<bas_Mdb> Current() const { return m_Current; }
    void SetCurrent(std::shared_ptr<bas_Mdb> mdb) { m_Current = std::move(mdb); }

private:
    friend class omi_Singleton<bas_Basis>;
    bas_Basis() = default;
    std::shared_ptr<bas_Mdb> m_Current;
};
