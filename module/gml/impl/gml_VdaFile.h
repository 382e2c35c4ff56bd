#pragma once
// gml_VdaFile: a VDA geometry file. Such files are not read: the class exists so that an import
// can be set up for one, and its read always fails with "Failed to read the geometry.".

#include "gml/impl/gml_File.h"

class gml_VdaFile : public gml_File {
public:
    gml_VdaFile(const cow_String& fileName, const cow_String& mode);
    ~gml_VdaFile() override;

    // Keeps no body and throws nex_TextException "Failed to read the geometry.".
    bool ReadBodies(bool removeTranslatorAttributes) override;
    // VDA files are not written either: false, with the flat interface's error set.
    bool WriteEntities(cax_ENTITY_LIST& entities) override;
};
