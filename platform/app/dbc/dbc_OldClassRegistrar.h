#pragma once
// Process-wide registry of the readers of older class versions (reached through
// omi_Singleton<dbc_OldClassRegistrar>::Instance()). The readers' schemas and upgrade steps are
// collected when a database is next read.
#include <cstddef>
#include <vector>

#include "app/cls/cls_ClassRegistrar.h"
#include "app/cow/cow_CountedHld.h"
#include "app/dbc/dbc_DatabaseConverter.h"
#include "app/dbc/dbc_OldClassVersion.h"
#include "app/omi/omi_Singleton.h"

class dbc_OldClassRegistrar : public omi_SingletonBase<dbc_OldClassRegistrar> {
public:
    // Keeps the holder (sharing its count); the flag value is kept as given.
    void Register(const cow_CountedHld<dbc_OldClassVersion>& reader, unsigned flags);

    // The upgrade steps of every registered reader.
    const dbc_DatabaseConverter& Converter();
    // The stored schemas of the older versions, by type id and version.
    const cls_ClassRegistrar& OldSchemas();
    std::size_t Count() const { return m_Readers.size(); }

    static const dbc_DatabaseConverter& DatabaseConverter() {
        return omi_Singleton<dbc_OldClassRegistrar>::Instance().Converter();
    }

private:
    friend class omi_Singleton<dbc_OldClassRegistrar>;
    dbc_OldClassRegistrar() = default;
    void Collect();

    struct Entry {
        cow_CountedHld<dbc_OldClassVersion> reader;
        unsigned flags;
    };
    std::vector<Entry> m_Readers;
    std::size_t m_Collected = 0;
    dbc_DatabaseConverter m_Converter;
    cls_ClassRegistrar m_OldSchemas;
};
