/*
 * Declares attribute binders for VKMCldD2SAttrId and VKMCldProjectionAttrId.
 */
#pragma once

#include "foundation/AttributeBinder.h"

VKM_DECLARE_BINDER(VKMCldD2SAttrId);
VKM_DECLARE_BINDER(VKMCldProjectionAttrId);
