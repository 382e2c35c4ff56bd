#pragma once
// What an upgrade's conversion function may consult besides the row it converts: the other
// stored records of the database being read (as stored, not upgraded), found by type id or by
// uid, and a cache of what a conversion built from them (such as a map from "##BaseClassOID" to
// a value), kept for the read session and dropped when the stored content changes. The read
// session makes a context current while it upgrades a record; Current() is null otherwise.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/cls/cls_Record.h"

class cls_RecordSource;

class dbc_ConversionContext {
public:
    using Cache = std::map<std::string, std::shared_ptr<void>>;

    // Makes the context current until it is destroyed (contexts nest).
    dbc_ConversionContext(cls_RecordSource& source, Cache& cache);
    ~dbc_ConversionContext();
    dbc_ConversionContext(const dbc_ConversionContext&) = delete;
    dbc_ConversionContext& operator=(const dbc_ConversionContext&) = delete;

    static dbc_ConversionContext* Current();

    // The stored records of a type id (every version), in uid order.
    std::vector<std::shared_ptr<const cls_Record>> RecordsOfType(std::uint32_t typeId) const;
    // The stored record of a uid, null when there is none.
    std::shared_ptr<const cls_Record> Record(std::uint64_t uid) const;

    // The cached value of the key, built by `build` on first use.
    template <class T>
    T& Cached(const std::string& key, const std::function<T()>& build) {
        std::shared_ptr<void>& slot = m_Cache[key];
        if (!slot) slot = std::make_shared<T>(build());
        return *static_cast<T*>(slot.get());
    }

private:
    cls_RecordSource& m_Source;
    Cache& m_Cache;
    dbc_ConversionContext* m_Outer;
};
