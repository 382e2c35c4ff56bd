#pragma once
// What the old sketch module's start enters: its type table (component 779, 20 rows) and its 18
// class builders, in the order they are handed to the registrar.
class cls_ClassRegistrar;
class typ_ArchCompEntry;

using ske_MetadataBuilder = void (*)(cls_ClassRegistrar&);

extern const ske_MetadataBuilder ske_MetadataBuilders[18];
const typ_ArchCompEntry& ske_TypeTable();
