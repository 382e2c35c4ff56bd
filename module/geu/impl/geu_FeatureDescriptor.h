#pragma once
// geu_FeatureDescriptor: names a feature of a part instance by a short list of ids (entry 0 the
// feature id, entry 1 the instance id).
#include <cstdint>

#include "app/cls/cls_Uid.h"
#include "app/mem/mem_AllocationOperators.h"
#include "app/omu/omu_Varray.h"

class cls_ClassRegistrar;
class cls_ReadVisitor;
class cls_WriteVisitor;

class geu_FeatureDescriptor final : public mem_AllocationOperators {
public:
    geu_FeatureDescriptor() = default;
    explicit geu_FeatureDescriptor(int featureId);
    geu_FeatureDescriptor(int featureId, int instanceId);
    explicit geu_FeatureDescriptor(const omu_Varray<int>& ids);
    // Copies the ids and the object id; the id list's record id is drawn fresh.
    geu_FeatureDescriptor(const geu_FeatureDescriptor& other);
    geu_FeatureDescriptor& operator=(const geu_FeatureDescriptor&) = delete;
    explicit geu_FeatureDescriptor(const cls_ReadVisitor& visitor);
    ~geu_FeatureDescriptor() = default;

    virtual std::uint32_t DynTypeId() const { return TypeId(); }
    virtual void DBWrite(const cls_WriteVisitor& visitor) const;
    static constexpr std::uint32_t TypeId() { return 0x032D000Du; }
    static void BuildClassMetadata(cls_ClassRegistrar& registrar);

    // Entries 0 and 1 (indexing beyond the list throws, as the array does).
    unsigned FeatureId() const { return static_cast<unsigned>(_ids[0]); }
    unsigned InstanceId() const { return static_cast<unsigned>(_ids[1]); }
    const omu_Varray<int>& Ids() const { return _ids; }
    const cls_Uid& Uid() const { return m_Uid; }

    bool operator==(const geu_FeatureDescriptor& other) const;
    bool operator!=(const geu_FeatureDescriptor& other) const { return !(*this == other); }

private:
    omu_Varray<int> _ids;
    cls_Uid m_Uid;
    cls_Uid m_IdsUid;
};
