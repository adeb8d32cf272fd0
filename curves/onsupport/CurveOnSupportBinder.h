/*
 * Declares an attribute binder for the identifier VKMCldGeoCurveOnSupportAttrId.
 */
#pragma once

#include "foundation/AttributeBinder.h"

VKM_DECLARE_BINDER(VKMCldGeoCurveOnSupportAttrId);
