/*
 * Keeps a per-thread chain of conversion contexts and passes record queries on to the source.
 */
#include "app/dbc/dbc_ConversionContext.h"

#include "app/cls/cls_RecordSource.h"

namespace {
thread_local dbc_ConversionContext* t_Current = nullptr;
}

// Contexts must end in reverse order of creation, on the same thread, because the destructor
// restores the one that was current before.
dbc_ConversionContext::dbc_ConversionContext(cls_RecordSource& source, Cache& cache)
    : m_Source(source), m_Cache(cache), m_Outer(t_Current) {
    t_Current = this;
}

dbc_ConversionContext::~dbc_ConversionContext() { t_Current = m_Outer; }

dbc_ConversionContext* dbc_ConversionContext::Current() { return t_Current; }

std::vector<std::shared_ptr<const cls_Record>> dbc_ConversionContext::RecordsOfType(std::uint32_t typeId) const {
    std::vector<std::shared_ptr<const cls_Record>> out;
    // A uid that yields no record is skipped, so the result holds no null.
    for (std::uint64_t uid : m_Source.UidsOfType(typeId))
        if (auto r = m_Source.Fetch(uid)) out.push_back(std::move(r));
    return out;
}

std::shared_ptr<const cls_Record> dbc_ConversionContext::Record(std::uint64_t uid) const { return m_Source.Fetch(uid); }
