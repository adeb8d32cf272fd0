#pragma once

#include <memory>
#include <utility>

#include "platform/base/VKMExport.h"

class VKM3DViewer;

/// A window of the host, with or without a 3D viewer.
class VKM_EXPORT VKMFrmWindow {
public:
  explicit VKMFrmWindow(std::shared_ptr<VKM3DViewer> viewer) : _viewer(std::move(viewer)) {}

  VKM3DViewer* GetViewer() const { return _viewer.get(); }

private:
  std::shared_ptr<VKM3DViewer> _viewer;
};

/// The host's arrangement of windows, of which at most one is current.
class VKM_EXPORT VKMFrmLayout {
public:
  /// Null until a program installs a layout.
  static VKMFrmLayout* GetCurrentLayout();

  /// Installs a layout in place of the current one; null leaves none.
  static void SetCurrentLayout(std::shared_ptr<VKMFrmLayout> layout);

  VKMFrmWindow* GetCurrentWindow() const { return _window.get(); }
  void SetCurrentWindow(std::shared_ptr<VKMFrmWindow> window) { _window = std::move(window); }

private:
  std::shared_ptr<VKMFrmWindow> _window;
};
