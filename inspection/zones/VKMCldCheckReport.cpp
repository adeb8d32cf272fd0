/*
 * Holds the outcome of a zone check as three lists, for points outside, on the boundary and
 * inside, each read by position.
 */
#include "VKMCldCheckReport.h"

#include <utility>

#include "inspection/CheckedAccess.h"

// The lists share one type, so arguments in the wrong order still compile and misfile the points.
VKMCldCheckReport::VKMCldCheckReport(std::vector<VKMMathPoint> out,
                                     std::vector<VKMMathPoint> boundary,
                                     std::vector<VKMMathPoint> in)
    : _out(std::move(out)), _boundary(std::move(boundary)), _in(std::move(in)) {}

VKMMathPoint VKMCldCheckReport::GetPointsOut(int position) const { return vkm::At(_out, position); }

VKMMathPoint VKMCldCheckReport::GetPointsinOut(int position) const {
  return vkm::At(_boundary, position);
}

VKMMathPoint VKMCldCheckReport::GetPointsin(int position) const { return vkm::At(_in, position); }
