/*
 * Defines the end-of-data marker's text and the interface's virtual destructor.
 */
#include "kernel/io/file_interface.h"

const char* const kernel_end_of_data_marker = "End-of-kernel-data";

FileInterface::~FileInterface() = default;
