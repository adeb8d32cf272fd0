#pragma once

// All bodies, domains and cells, for sources that walk a whole B-rep.

#include "platform/topology/VKMBody.h"
#include "platform/topology/VKMEdge.h"
#include "platform/topology/VKMFace.h"
#include "platform/topology/VKMLoop.h"
#include "platform/topology/VKMLump.h"
#include "platform/topology/VKMShell.h"
#include "platform/topology/VKMVertex.h"
#include "platform/topology/VKMVolume.h"
#include "platform/topology/VKMWire.h"
