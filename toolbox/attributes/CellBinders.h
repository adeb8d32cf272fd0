/*
 * Declares the binders of the two attribute ids, defined beside the attributes.
 */
#pragma once

#include "foundation/AttributeBinder.h"

VKM_DECLARE_BINDER(VKMCldSegmentAttrId);
VKM_DECLARE_BINDER(VKMCldSurveyPntAttrId);
