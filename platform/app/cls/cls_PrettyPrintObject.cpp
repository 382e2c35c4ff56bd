/*
 * Prints an object by writing it into a temporary write session through its class metadata, then
 * listing the records that session collected. The output therefore shows what would be stored, not
 * the members in memory.
 */
#include "app/cls/cls_PrettyPrintObject.h"

#include "app/cls/cls_MetadataRegistrar.h"
#include "app/cls/cls_WriteSession.h"

namespace {

// Lists recurse into their items, but references are not followed, so objects that refer to each
// other cannot make the printing endless.
void PrintValue(std::ostream& out, const cls_Value& v, const cls_ClassRegistrar& registry) {
    switch (v.GetKind()) {
        case cls_Value::Null: out << "null"; break;
        case cls_Value::Int:
        case cls_Value::Bool: out << v.AsInt(); break;
        case cls_Value::Uint: out << v.AsUint(); break;
        case cls_Value::Real:
        case cls_Value::Float: out << v.AsReal(); break;
        case cls_Value::Text: out << '"' << v.Bytes() << '"'; break;
        case cls_Value::Blob: out << "<" << v.Bytes().size() << " bytes>"; break;
        case cls_Value::Ref: {
            if (v.GetRef().IsNull()) {
                out << "null";
                break;
            }
            const cls_ClassMetadata* md = registry.Find(v.GetRef().typeId);
            // A reference to object 12 of unregistered type 7 prints as "-> 7 12"; a registered
            // type shows its class name instead.
            out << "-> " << (md ? md->Name() : std::to_string(v.GetRef().typeId)) << " " << v.GetRef().oid;
            break;
        }
        case cls_Value::List: {
            out << "[";
            bool first = true;
            for (const auto& item : v.Items()) {
                if (!first) out << ", ";
                first = false;
                PrintValue(out, item, registry);
            }
            out << "]";
            break;
        }
    }
}

}  // namespace

void cls_PrettyPrintObject::Print(std::ostream& out) const {
    const cls_ClassRegistrar& registry = cls_MetadataRegistrar::ClassRegistrar();
    // The class is looked up before the object is tested, so an unknown type id is reported even
    // for a null object.
    const cls_ClassMetadata* md = registry.Find(m_TypeId);
    if (!md) {
        out << "Unknown Class ID (" << m_TypeId << ")";
        return;
    }
    if (!m_Object) {
        out << md->Name() << " null\n";
        return;
    }
    cls_WriteSession session;
    {
        // The inner block ends the visitor's life before the session's records are listed.
        cls_WriteVisitor root = session.RootVisitor("print");
        md->DBWrite(m_Object, root);
    }
    for (const cls_Record* r : session.Records()) {
        const cls_ClassMetadata* rmd = registry.Find(r->typeId);
        out << (rmd ? rmd->Name() : "type " + std::to_string(r->typeId)) << " " << r->uid << "\n";
        for (const auto& [name, value] : r->fields) {
            out << "  " << name << " = ";
            PrintValue(out, value, registry);
            out << "\n";
        }
    }
}
