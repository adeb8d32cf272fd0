/*
 * Defines the destructor of the geometry base class out of line.
 */
#include "platform/model/VKMGeometry.h"

VKMGeometry::~VKMGeometry() = default;
