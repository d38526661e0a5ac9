#pragma once
// A step count for the C loops of the desktop state's libraries: the count
// hook sees Lua instructions only, so a loop in C (a pattern search, a table
// moved through C metamethods) checks the chunk's limits itself.
#include <cstddef>

#include "lua/desktop_lua.h"

namespace korvato {

// Steps between two looks at the clock: a step is one byte compared or one
// turn of a loop, a few nanoseconds to a few tens, so a look comes at most
// every few milliseconds and costs nothing measurable.
inline constexpr std::ptrdiff_t kStepsPerCheck = 1 << 16;

struct StepBudget {
  lua_State* L;
  std::ptrdiff_t left;
};

inline void InitBudget(StepBudget& budget, lua_State* L) {
  budget.L = L;
  budget.left = kStepsPerCheck;
}

// Raises the chunk's stop (a Lua error) once it is past its time or memory.
inline void Spend(StepBudget& budget, std::ptrdiff_t steps) {
  budget.left -= steps;
  if (budget.left > 0) return;
  budget.left = kStepsPerCheck;
  DesktopLua::Of(budget.L).CheckLimits(budget.L);
}

}  // namespace korvato
