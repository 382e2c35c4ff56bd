#pragma once
// The registry of class metadata, keyed by type id (and class version, for the metadata of older
// stored versions). It owns the metadata handed to it.
#include <cstdint>
#include <map>
#include <memory>
#include <unordered_map>
#include <vector>

#include "app/cls/cls_ClassMetadata.h"

class cls_ClassRegistrar {
public:
    cls_ClassRegistrar();
    ~cls_ClassRegistrar();
    cls_ClassRegistrar(const cls_ClassRegistrar&) = delete;
    cls_ClassRegistrar& operator=(const cls_ClassRegistrar&) = delete;

    // Takes ownership of md (usually a cls_TypeAdapter) and returns it for the attribute
    // declarations. A second registration of the same type id and version replaces the first.
    cls_ClassMetadata& AddClassMD(cls_ClassMetadata* md);
    // Creates and registers a plain metadata object (used for the schemas of older versions).
    cls_ClassMetadata& CreateClassMD(const char* className, std::uint32_t typeId, std::uint32_t version,
                                     cls_ClassMetadata::CreateFunction create, std::uint32_t baseTypeId);

    // The metadata of a type id (the one registered last), null when unknown.
    const cls_ClassMetadata* Find(std::uint32_t typeId) const;
    // The metadata of a type id at a given version, null when unknown.
    const cls_ClassMetadata* Find(std::uint32_t typeId, std::uint32_t version) const;
    const cls_ClassMetadata* FindByName(const std::string& className) const;

    // True when typeId is baseTypeId or derives from it (through the registered base type ids,
    // and the component table for classes without metadata).
    bool InheritanceCheck(std::uint32_t typeId, std::uint32_t baseTypeId) const;

    std::size_t Size() const { return m_Current.size(); }
    std::vector<std::uint32_t> TypeIds() const;

private:
    std::map<std::pair<std::uint32_t, std::uint32_t>, std::unique_ptr<cls_ClassMetadata>> m_ByVersion;
    std::unordered_map<std::uint32_t, cls_ClassMetadata*> m_Current;
    // Replaced metadata stays alive: objects being read may still refer to it.
    std::vector<std::unique_ptr<cls_ClassMetadata>> m_Replaced;
};
