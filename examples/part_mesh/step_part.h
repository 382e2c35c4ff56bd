#pragma once
// The host's own part reader: a STEP file read with Open CASCADE's reader, its shape handed to
// the library through the kernel's entry for bodies made outside it.

#include <string>

#include "cax/impl/cax_Handles.h"

// The body of the file's shape (null, with the reason in `error`, when the file is missing,
// damaged, holds no shape, or the library refuses the shape).
cax_BODY ReadStepPart(const std::string& path, std::string& error);

// The STEP reader's own messages (its parser's lines, in the terminal's colours) are kept from
// the output; with verbose they are shown after a failed read, plain. Call once, before reading.
void SetStepMessages(bool verbose);
