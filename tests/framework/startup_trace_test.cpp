#include "framework/startup_trace.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace pelko {
namespace {

struct StatCase {
  const char* name;
  std::string line;
  long ticks_per_second;
  std::optional<double> started_ms;
};

// The start time is the 22nd field; fields 3-21 hold other numbers, so a miscount reads one of them.
std::string stat_line(const std::string& command, const std::string& start_ticks) {
  return "4242 (" + command + ") S 1 4242 4242 0 -1 4194560 1200 0 3 0 15 7 0 0 20 0 9 0 " + start_ticks +
         " 1048576000 5120 18446744073709551615 1 1 0 0 0 0 0 4096 0 0 0 0 17 3 0 0 0 0 0";
}

class StartSinceBoot : public ::testing::TestWithParam<StatCase> {};

TEST_P(StartSinceBoot, ReadsTheStartField) {
  const StatCase& c = GetParam();
  EXPECT_EQ(start_since_boot_ms(c.line, c.ticks_per_second), c.started_ms);
}

INSTANTIATE_TEST_SUITE_P(
    Lines, StartSinceBoot,
    ::testing::Values(StatCase{"plain", stat_line("pelko", "2309688"), 100, 23'096'880.0},
                      StatCase{"other_tick_rate", stat_line("pelko", "2309688"), 250, 9'238'752.0},
                      StatCase{"name_with_spaces_and_parentheses", stat_line("a (b) c) d", "512"), 100, 5'120.0},
                      StatCase{"cut_before_the_start", "4242 (pelko) S 1 4242 4242 0 -1", 100, std::nullopt},
                      StatCase{"no_name", "4242 pelko S 1", 100, std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace pelko
