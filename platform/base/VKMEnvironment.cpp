/*
 * Reads environment variables, holds the development stage for the whole process and measures time
 * as the difference between two marks.
 */
#include "platform/base/VKMEnvironment.h"

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <ctime>

namespace {

using Milliseconds = std::chrono::duration<double, std::milli>;
using ProcessorTicks = std::chrono::duration<std::clock_t, std::ratio<1, CLOCKS_PER_SEC>>;

constinit std::atomic<int> developmentStage = 0;

}  // namespace

const char* VKMGetEnv(const char* name) { return name ? std::getenv(name) : nullptr; }

int VKMDevelopmentStage() { return developmentStage; }

void VKMSetDevelopmentStage(int stage) { developmentStage = stage; }

VKMTimeMark VKMResetTimes() {
  return {Milliseconds(ProcessorTicks(std::clock())).count(),
          Milliseconds(std::chrono::steady_clock::now().time_since_epoch()).count()};
}

// `cpu` adds up the time of all the process's threads, so it can exceed `elapsed`: two threads
// busy for 100 ms give about 200 against 100.
void VKMGetTimes(const VKMTimeMark& start, double& cpu, double& elapsed) {
  const VKMTimeMark now = VKMResetTimes();
  cpu = now.cpuMilliseconds - start.cpuMilliseconds;
  elapsed = now.steadyMilliseconds - start.steadyMilliseconds;
}
