/*
 * Defines the stream attribute VKMCldOctreeStreamAttr through VKM_DEFINE_ATTRIBUTE, based on
 * VKMHWBStreamAttribute.
 */
#include "VKMCldOctreeStreamAttr.h"

VKM_DEFINE_ATTRIBUTE(VKMCldOctreeStreamAttr, VKMHWBStreamAttribute);
