/*
 * Stores an image's settings, turning a null source into an empty name because std::string cannot
 * be built from null.
 */
#include "app/gdr/gdr_Image.h"

gdr_Image::gdr_Image(const char* source, int channels, bool keepAspect)
    : m_Source(source ? source : ""), m_Channels(channels), m_KeepAspect(keepAspect) {}
