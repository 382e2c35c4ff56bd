/*
 * Queues builder functions and runs the pending ones, in registration order, when the registry is
 * asked for.
 */
#include "app/cls/cls_MetadataRegistrar.h"

void cls_MetadataRegistrar::initClassMetadata(Builder builder, unsigned flags) {
    if (!builder) return;
    for (const Entry& e : m_Builders)
        if (e.builder == builder) return;
    m_Builders.push_back(Entry{builder, flags});
}

cls_ClassRegistrar& cls_MetadataRegistrar::Registrar() {
    // A builder may register further builders; run until none is pending.
    while (m_Built < m_Builders.size()) {
        // The builder is copied and the index advanced before the call, since a builder that
        // registers another may reallocate the vector.
        const Builder b = m_Builders[m_Built++].builder;
        b(m_Registrar);
    }
    return m_Registrar;
}

cls_ClassRegistrar& cls_MetadataRegistrar::ClassRegistrar() {
    return omi_Singleton<cls_MetadataRegistrar>::Instance().Registrar();
}
