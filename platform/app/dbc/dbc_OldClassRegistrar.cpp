/*
 * Queues readers and asks each one once for its schemas and upgrade steps, on the next access
 * after registration.
 */
#include "app/dbc/dbc_OldClassRegistrar.h"

void dbc_OldClassRegistrar::Register(const cow_CountedHld<dbc_OldClassVersion>& reader, unsigned flags) {
    // Empty holders are dropped here because Collect dereferences each entry unchecked.
    if (!reader) return;
    m_Readers.push_back(Entry{reader, flags});
}

void dbc_OldClassRegistrar::Collect() {
    while (m_Collected < m_Readers.size()) {
        dbc_OldClassVersion* r = m_Readers[m_Collected++].reader.Get();
        r->OldClassMetadata(m_OldSchemas);
        r->SchemaChanges(m_Converter);
    }
}

const dbc_DatabaseConverter& dbc_OldClassRegistrar::Converter() {
    Collect();
    return m_Converter;
}

const cls_ClassRegistrar& dbc_OldClassRegistrar::OldSchemas() {
    Collect();
    return m_OldSchemas;
}
