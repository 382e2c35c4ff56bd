#pragma once
// A feature for the kernel's tests: its Regenerate reads the parameter "size" (when it has one),
// stores twice its value as its result, appends its id to a shared log and answers as its mode
// says (ok, false, a thrown error, a user interrupt). The id-map suffix is settable so features
// of two families can share a name. Stored as "tst_Feature" with the result and the mode.
#include <stdexcept>
#include <string>
#include <vector>

#include "app/cls/cls_ClassRegistrar.h"
#include "app/cls/cls_MetadataRegistrar.h"
#include "app/cls/cls_ReadVisitor.h"
#include "app/cls/cls_TypeAdapter.h"
#include "app/cls/cls_WriteVisitor.h"
#include "app/ftr/ftr_Feature.h"
#include "app/ftr/ftr_FeatureList.h"
#include "app/uti/uti_InterruptedException.h"

class tst_Feature : public ftr_Feature {
public:
    enum Mode { kOk = 0, kFalse = 1, kThrow = 2, kInterrupt = 3 };

    tst_Feature(ftr_FeatureList* list, const std::string& name, std::string suffix = std::string())
        : ftr_Feature(list), m_Suffix(std::move(suffix)) {
        ftr_Feature::SetName(name);
    }
    explicit tst_Feature(const cls_ReadVisitor& v)
        : ftr_Feature(cls_ReadVisitor(v)),
          result(v.Read(cls_FieldHandle(0, "result"), 0.0)),
          mode(v.Read(cls_FieldHandle(1, "mode"), 0)),
          m_Suffix(v.Read(cls_FieldHandle(2, "suffix"), std::string())),
          m_OwnUid(v.GetUid()) {}

    bool Regenerate(ftr_FeatureList*, bool) override {
        Log().push_back(GetID());
        createModeSeen = InCreateMode();
        if (mode == kInterrupt) throw uti_InterruptedException();
        if (mode == kThrow) throw std::runtime_error("no room for the feature");
        if (mode == kFalse) {
            SetRegenerationMessage("the reference is lost");
            return false;
        }
        if (HasParam("size")) result = 2.0 * GetParamByName("size").value;
        return true;
    }
    bool PreDelete(bool a, bool b) override {
        ++preDeleteCalls;
        return ftr_Feature::PreDelete(a, b);
    }
    std::string IdMapSuffix() const override { return m_Suffix; }
    std::uint32_t DynTypeId() const override { return TypeId(); }
    void DBWrite(const cls_WriteVisitor& v) const override {
        if (!v.StartWrite(TypeId(), m_OwnUid)) return;
        {
            cls_WriteVisitor base(v, ftr_Feature::TypeId());
            ftr_Feature::DBWrite(base);
        }
        v.Write(cls_FieldHandle(0, "result"), result);
        v.Write(cls_FieldHandle(1, "mode"), mode);
        v.Write(cls_FieldHandle(2, "suffix"), m_Suffix);
    }

    static constexpr std::uint32_t TypeId() { return 0x7F300001u; }
    static void Build(cls_ClassRegistrar& r) {
        r.AddClassMD(new cls_TypeAdapter<tst_Feature>("tst_Feature", 800u, ftr_Feature::TypeId()))
            .AddAttribute(cls_FieldHandle(0, "result"), 10, 1, 0)
            .AddAttribute(cls_FieldHandle(1, "mode"), 5, 1, 0)
            .AddAttribute(cls_FieldHandle(2, "suffix"), 11, 1, 0);
    }
    static void Register() {
        ftr_EvaluatedData::RegisterClasses();
        omi_Singleton<cls_MetadataRegistrar>::Instance().initClassMetadata(&Build, 3);
    }
    static std::vector<unsigned>& Log() {
        static std::vector<unsigned> log;
        return log;
    }

    double result = 0.0;
    int mode = kOk;
    bool createModeSeen = false;
    int preDeleteCalls = 0;

private:
    std::string m_Suffix;
    cls_Uid m_OwnUid;
};

// Makes a test feature on the list and hands it to the list.
inline tst_Feature* tst_Add(ftr_FeatureList& list, const std::string& name, std::string suffix = std::string()) {
    return static_cast<tst_Feature*>(list.Insert(new tst_Feature(&list, name, std::move(suffix))));
}
