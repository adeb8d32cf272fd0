#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <iostream>

namespace vkm {

/// Ends a child process with the outcome of its expectations, which it would otherwise keep quiet.
[[noreturn]] inline void ExitWithOutcome() {
  const auto& result = *testing::UnitTest::GetInstance()->current_test_info()->result();
  for (int i = 0; i < result.total_part_count(); ++i) std::cerr << result.GetTestPartResult(i);
  std::exit(result.Failed() ? EXIT_FAILURE : EXIT_SUCCESS);
}

/// Runs `checks` in a newly started process, in which nothing has been read or cached yet. That
/// process first repeats the test up to this call, skipping earlier calls.
template <class Checks>
void InFreshProcess(Checks checks) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT((checks(), ExitWithOutcome()), testing::ExitedWithCode(EXIT_SUCCESS), "");
}

}  // namespace vkm
