/*
 * Builds the script text that names an owner's mesh; OwnerPath passes an assembly's instance name
 * through mes_QuoteLiteral before placing it between the brackets.
 */
#include "mes/impl/mes_ItemOwner.h"

#include <string>

#include "app/ftr/ftr_FeatureList.h"

cow_String mes_QuoteLiteral(const cow_String& text) {
    std::string out = "'";
    for (const char ch : text.View()) {
        // Where char is signed, bytes from 0x80 up are negative; the cast keeps the hex lookups in
        // bounds, so byte 0xE9 becomes \xe9.
        const unsigned char c = static_cast<unsigned char>(ch);
        if (c == '\'' || c == '\\') {
            out += '\\';
            out += ch;
        } else if (c < 0x20 || c >= 0x7F) {
            static const char* hex = "0123456789abcdef";
            out += "\\x";
            out += hex[c >> 4];
            out += hex[c & 15];
        } else {
            out += ch;
        }
    }
    out += '\'';
    return cow_String(out);
}

const ftr_FeatureList* mes_ItemOwner::FeatureList() const { return object ? object->GetFeatureList() : nullptr; }

cow_String mes_ItemOwner::OwnerPath(int instanceId) const {
    if (!assembly) return path;
    const auto it = instanceNames.find(instanceId);
    const cow_String name = it == instanceNames.end() ? cow_String() : it->second;
    return path + ".rootAssembly.instances[" + mes_QuoteLiteral(name) + "]";
}
