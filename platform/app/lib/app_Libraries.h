/*
 * Declares a start and a stop function for each of 24 application libraries, and a query by name.
 * The caller passes an int of its own by reference, so it has to be a variable and not a literal.
 * The library's own counter sits in a table shared by the whole process, so starts made by
 * different callers meet in the same counter.
 */
#pragma once
// Start and stop of the application libraries this library runs on, in start-up order.
// Each pair keeps its own counter in the counted frame and moves the caller's counter.

void UTI_CoreUtils_initialize(int& counter);
// Works on the same counter as the matching initialize, because one macro argument generates both.
void UTI_CoreUtils_finalize(int& counter);
void Zad_API_initialize(int& counter);
void Zad_API_finalize(int& counter);
void UTI_BasicUtils_initialize(int& counter);
void UTI_BasicUtils_finalize(int& counter);
void UTI_CaeUtils_initialize(int& counter);
void UTI_CaeUtils_finalize(int& counter);
void UTI_XmlParser_initialize(int& counter);
void UTI_XmlParser_finalize(int& counter);
void DDB_Communications_initialize(int& counter);
void DDB_Communications_finalize(int& counter);
void UTI_RfmInterface_initialize(int& counter);
void UTI_RfmInterface_finalize(int& counter);
void DDB_ROM_initialize(int& counter);
void DDB_ROM_finalize(int& counter);
void DDB_AnalysisSupport_initialize(int& counter);
void DDB_AnalysisSupport_finalize(int& counter);
void DDB_CoreGeometry_initialize(int& counter);
void DDB_CoreGeometry_finalize(int& counter);
void DDB_NonGeometricAttributes_initialize(int& counter);
void DDB_NonGeometricAttributes_finalize(int& counter);
void DDB_GeometricAttributes_initialize(int& counter);
void DDB_GeometricAttributes_finalize(int& counter);
void DDB_Core_initialize(int& counter);
void DDB_Core_finalize(int& counter);
void DDB_ODB_API_initialize(int& counter);
void DDB_ODB_API_finalize(int& counter);
void Viewer_PyUtils_initialize(int& counter);
void Viewer_PyUtils_finalize(int& counter);
// Names are compared in full, so this library and Zad_API count separately in spite of their
// common beginning.
void ZadForZelvarCom_initialize(int& counter);
void ZadForZelvarCom_finalize(int& counter);
void Viewer_SessionCom_initialize(int& counter);
void Viewer_SessionCom_finalize(int& counter);
void Viewer_Com_initialize(int& counter);
void Viewer_Com_finalize(int& counter);
void Viewer_Command_initialize(int& counter);
void Viewer_Command_finalize(int& counter);
// The part before the suffix is also the name app_LibraryIsRunning expects, here
// "Graphics_and_Printing" with its capitals and underscores.
void Graphics_and_Printing_initialize(int& counter);
void Graphics_and_Printing_finalize(int& counter);
void Viewer_Scene_initialize(int& counter);
void Viewer_Scene_finalize(int& counter);
void Model_Database_initialize(int& counter);
void Model_Database_finalize(int& counter);
void Viewer_Ker_initialize(int& counter);
void Viewer_Ker_finalize(int& counter);
void Viewer_ModKer_initialize(int& counter);
void Viewer_ModKer_finalize(int& counter);

// True while the named application library is started (for diagnostics and tests).
bool app_LibraryIsRunning(const char* name);
