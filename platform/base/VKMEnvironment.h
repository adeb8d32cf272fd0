#pragma once

#include "platform/base/VKMExport.h"

/// The value of an environment variable, read anew at each call. Null when it is unset; an empty
/// value is set.
VKM_EXPORT const char* VKMGetEnv(const char* name);

/// Non-zero while development traces are wanted; 0 until a program sets it.
VKM_EXPORT int VKMDevelopmentStage();
VKM_EXPORT void VKMSetDevelopmentStage(int stage);

/// A moment, by the processor time of the process and by a steady clock.
struct VKMTimeMark {
  double cpuMilliseconds = 0;
  double steadyMilliseconds = 0;
};

/// Starts a measure. Any number can run at once.
VKM_EXPORT VKMTimeMark VKMResetTimes();
/// Milliseconds since `start`.
VKM_EXPORT void VKMGetTimes(const VKMTimeMark& start, double& cpu, double& elapsed);
