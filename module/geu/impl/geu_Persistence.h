#pragma once
// The stored schema of the descriptor module: the class-metadata builders handed to the metadata
// registrar at module start, and the reader of version 800 of "geu_GeomDescriptor".
class cls_ClassRegistrar;
class dbc_OldClassVersion;

// The builders in the order the module hands them over (the ignored-edge array last).
using geu_MetadataBuilder = void (*)(cls_ClassRegistrar&);
extern const geu_MetadataBuilder geu_MetadataBuilders[15];

// A new reader of version-800 "geu_GeomDescriptor" records (read as recorded under the kernel
// before the running one).
dbc_OldClassVersion* geu_NewGeomDescriptorReader800();
