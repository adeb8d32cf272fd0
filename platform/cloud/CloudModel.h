#pragma once

// The whole cloud model, for code that deals with every kind of cell.

#include "platform/cloud/VKMCldBody.h"
#include "platform/cloud/VKMCldCloud.h"
#include "platform/cloud/VKMCldGrid.h"
#include "platform/cloud/VKMCldPolygon.h"
#include "platform/cloud/VKMCldScan.h"
#include "platform/cloud/VKMCldSetOfGrids.h"
#include "platform/cloud/VKMCldSetOfScans.h"
#include "platform/cloud/VKMCldSubPolygon.h"
#include "platform/cloud/VKMCldVectors.h"
