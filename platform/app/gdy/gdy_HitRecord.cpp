/*
 * Anchors the virtual destructor of the abstract record base out of line.
 */
#include "app/gdy/gdy_HitRecord.h"

gdy_HitRecord::~gdy_HitRecord() = default;
