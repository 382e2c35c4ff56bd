#pragma once
// Process-wide collector of class-metadata builders (reached through
// omi_Singleton<cls_MetadataRegistrar>::Instance()). Modules hand it their builders at start-up;
// the builders run when the class registry is next needed (Registrar()), each once.
#include <cstddef>
#include <vector>

#include "app/cls/cls_ClassRegistrar.h"
#include "app/omi/omi_Singleton.h"

class cls_MetadataRegistrar : public omi_SingletonBase<cls_MetadataRegistrar> {
public:
    using Builder = void (*)(cls_ClassRegistrar&);

    // Registers a builder; the flag value is kept as given. A builder registered again is not
    // run a second time.
    void initClassMetadata(Builder builder, unsigned flags);

    // The class registry, with every registered builder run.
    cls_ClassRegistrar& Registrar();
    // Shortcut for omi_Singleton<cls_MetadataRegistrar>::Instance().Registrar().
    static cls_ClassRegistrar& ClassRegistrar();

    std::size_t BuilderCount() const { return m_Builders.size(); }

private:
    friend class omi_Singleton<cls_MetadataRegistrar>;
    cls_MetadataRegistrar() = default;

    struct Entry {
        Builder builder;
        unsigned flags;
    };
    std::vector<Entry> m_Builders;
    std::size_t m_Built = 0;
    cls_ClassRegistrar m_Registrar;
};
