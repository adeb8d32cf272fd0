/*
 * Defines the attribute VKMCldD2SAttr and its binder through the platform's macros.
 */
#include "VKMCldD2SAttr.h"

#include "toolbox/projection/ProjectionBinders.h"

VKM_DEFINE_ATTRIBUTE(VKMCldD2SAttr, VKMHWBAttribute);
VKM_DEFINE_BINDER(VKMCldD2SAttrId);
