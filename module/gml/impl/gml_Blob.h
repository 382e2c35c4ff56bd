#pragma once
// The callbacks through which the flat interface writes the kernel save data of a body into a
// model-database blob and reads it back (cax_WriteBodyToDatabase, cax_ReadBodyFromDatabase).
// The context of the writer is a cls_BlobWriter, that of the reader a cls_BlobReader.
//
// Numbers (swap flag set) of 2, 4 or 8 bytes are stored little-endian whatever the host's byte
// order, so a blob written on one host reads on any other; single bytes have no order. A number
// of any other size prints "WARNING: Writing data of unrecognized size: <n>" on the console and
// is stored as it comes. Characters (swap flag clear) are stored as they come.

class cls_BlobReader;
class cls_BlobWriter;

void gml_blobWriteFunc(void* writer, const void* data, unsigned int length, int swap);
// The number of bytes given back (fewer than asked at the end of the blob).
unsigned int gml_blobReadFunc(void* reader, void* buffer, unsigned int length, int swap);
