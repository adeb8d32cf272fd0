#pragma once

#include "VKMCldTessVertexInfo.h"

/// The origin record of a vertex on a face. On a seam, (u, v) is that of one side.
class VKM_EXPORT VKMCldTessVertexInfoFace : public VKMCldTessVertexInfo {
public:
  void SetFace(VKMFace* face) override { _face = face; }
  VKMFace* GetFace() const override { return _face; }

  void SetUVParameters(const double* uv) override {
    if (uv) SetUVParameters(uv[0], uv[1]);
  }
  void SetUVParameters(double u, double v) override {
    _u = u;
    _v = v;
  }
  using VKMCldTessVertexInfo::GetUVParameters;
  void GetUVParameters(double& u, double& v) const override {
    u = _u;
    v = _v;
  }

private:
  VKMFace* _face = nullptr;
  double _u = 0.0;
  double _v = 0.0;
};
