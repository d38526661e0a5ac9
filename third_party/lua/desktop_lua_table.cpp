// The table library's functions that loop in C (insert, remove, move,
// concat, unpack, sort), taken from ltablib.c of Lua 5.3.6 with a step count
// added: through metamethods written in C, a proxy table can make one call
// loop 2^62 times, out of the count hook's reach. The results are those of
// the standard library.
//
// Copyright (C) 1994-2020 Lua.org, PUC-Rio.
//
// Permission is hereby granted, free of charge, to any person obtaining
// a copy of this software and associated documentation files (the
// "Software"), to deal in the Software without restriction, including
// without limitation the rights to use, copy, modify, merge, publish,
// distribute, sublicense, and/or sell copies of the Software, and to
// permit persons to whom the Software is furnished to do so, subject to
// the following conditions:
//
// The above copyright notice and this permission notice shall be
// included in all copies or substantial portions of the Software.
//
// THE SOFTWARE IS PROVIDED "AS IS", WITHOUT WARRANTY OF ANY KIND,
// EXPRESS OR IMPLIED, INCLUDING BUT NOT LIMITED TO THE WARRANTIES OF
// MERCHANTABILITY, FITNESS FOR A PARTICULAR PURPOSE AND NONINFRINGEMENT.
// IN NO EVENT SHALL THE AUTHORS OR COPYRIGHT HOLDERS BE LIABLE FOR ANY
// CLAIM, DAMAGES OR OTHER LIABILITY, WHETHER IN AN ACTION OF CONTRACT,
// TORT OR OTHERWISE, ARISING FROM, OUT OF OR IN CONNECTION WITH THE
// SOFTWARE OR THE USE OR OTHER DEALINGS IN THE SOFTWARE.
//
// Lua errors are long jumps: nothing in this file holds an object with a
// destructor across a call that may raise one.
#include "lua/desktop_lua_table.h"

#include <climits>
#include <cstring>
#include <ctime>
#include <lua.hpp>

#include "lua/desktop_lua_steps.h"

namespace korvato {
namespace {

// Operations a function needs of a table that is not one, by metamethods.
constexpr int kTabR = 1;  // read
constexpr int kTabW = 2;  // write
constexpr int kTabL = 4;  // length
constexpr int kTabRW = kTabR | kTabW;

int CheckField(lua_State* L, const char* key, int n) {
  lua_pushstring(L, key);
  return (lua_rawget(L, -n) != LUA_TNIL);
}

// A table, or an object whose metatable has the fields needed.
void CheckTab(lua_State* L, int arg, int what) {
  if (lua_type(L, arg) != LUA_TTABLE) {  // is it not a table?
    int n = 1;                           // number of elements to pop
    if (lua_getmetatable(L, arg) &&      // must have metatable
        (!(what & kTabR) || CheckField(L, "__index", ++n)) && (!(what & kTabW) || CheckField(L, "__newindex", ++n)) &&
        (!(what & kTabL) || CheckField(L, "__len", ++n))) {
      lua_pop(L, n);  // pop metatable and tested metamethods
    } else {
      luaL_checktype(L, arg, LUA_TTABLE);  // force an error
    }
  }
}

lua_Integer AuxGetN(lua_State* L, int n, int w) {
  CheckTab(L, n, w | kTabL);
  return luaL_len(L, n);
}

int TabInsert(lua_State* L) {
  lua_Integer e = AuxGetN(L, 1, kTabRW) + 1;  // first empty element
  lua_Integer pos;                            // where to insert new element
  switch (lua_gettop(L)) {
    case 2: {   // called with only 2 arguments
      pos = e;  // insert new element at the end
      break;
    }
    case 3: {
      StepBudget budget;
      InitBudget(budget, L);
      pos = luaL_checkinteger(L, 2);  // 2nd argument is the position
      luaL_argcheck(L, 1 <= pos && pos <= e, 2, "position out of bounds");
      for (lua_Integer i = e; i > pos; i--) {  // move up elements
        Spend(budget, 1);
        lua_geti(L, 1, i - 1);
        lua_seti(L, 1, i);  // t[i] = t[i - 1]
      }
      break;
    }
    default: {
      return luaL_error(L, "wrong number of arguments to 'insert'");
    }
  }
  lua_seti(L, 1, pos);  // t[pos] = v
  return 0;
}

int TabRemove(lua_State* L) {
  lua_Integer size = AuxGetN(L, 1, kTabRW);
  lua_Integer pos = luaL_optinteger(L, 2, size);
  if (pos != size)  // validate 'pos' if given
    luaL_argcheck(L, 1 <= pos && pos <= size + 1, 1, "position out of bounds");
  StepBudget budget;
  InitBudget(budget, L);
  lua_geti(L, 1, pos);  // result = t[pos]
  for (; pos < size; pos++) {
    Spend(budget, 1);
    lua_geti(L, 1, pos + 1);
    lua_seti(L, 1, pos);  // t[pos] = t[pos + 1]
  }
  lua_pushnil(L);
  lua_seti(L, 1, pos);  // t[pos] = nil
  return 1;
}

// Copies elements (1[f], ..., 1[e]) into (tt[t], tt[t+1], ...), in
// increasing order whenever possible (better for rehashing): destination
// after the original range, or smaller than origin, or another table.
int TabMove(lua_State* L) {
  lua_Integer f = luaL_checkinteger(L, 2);
  lua_Integer e = luaL_checkinteger(L, 3);
  lua_Integer t = luaL_checkinteger(L, 4);
  int tt = !lua_isnoneornil(L, 5) ? 5 : 1;  // destination table
  CheckTab(L, 1, kTabR);
  CheckTab(L, tt, kTabW);
  if (e >= f) {  // otherwise, nothing to move
    lua_Integer n, i;
    luaL_argcheck(L, f > 0 || e < LUA_MAXINTEGER + f, 3, "too many elements to move");
    n = e - f + 1;  // number of elements to move
    luaL_argcheck(L, t <= LUA_MAXINTEGER - n + 1, 4, "destination wrap around");
    StepBudget budget;
    InitBudget(budget, L);
    if (t > e || t <= f || (tt != 1 && !lua_compare(L, 1, tt, LUA_OPEQ))) {
      for (i = 0; i < n; i++) {
        Spend(budget, 1);
        lua_geti(L, 1, f + i);
        lua_seti(L, tt, t + i);
      }
    } else {
      for (i = n - 1; i >= 0; i--) {
        Spend(budget, 1);
        lua_geti(L, 1, f + i);
        lua_seti(L, tt, t + i);
      }
    }
  }
  lua_pushvalue(L, tt);  // return destination table
  return 1;
}

void AddField(lua_State* L, luaL_Buffer* b, lua_Integer i) {
  lua_geti(L, 1, i);
  if (!lua_isstring(L, -1))
    luaL_error(L, "invalid value (%s) at index %d in table for 'concat'", luaL_typename(L, -1), i);
  luaL_addvalue(b);
}

int TabConcat(lua_State* L) {
  luaL_Buffer b;
  lua_Integer last = AuxGetN(L, 1, kTabR);
  size_t lsep;
  const char* sep = luaL_optlstring(L, 2, "", &lsep);
  lua_Integer i = luaL_optinteger(L, 3, 1);
  last = luaL_optinteger(L, 4, last);
  StepBudget budget;
  InitBudget(budget, L);
  luaL_buffinit(L, &b);
  for (; i < last; i++) {
    Spend(budget, 1);
    AddField(L, &b, i);
    luaL_addlstring(&b, sep, lsep);
  }
  if (i == last)  // add last value (if interval was not empty)
    AddField(L, &b, i);
  luaL_pushresult(&b);
  return 1;
}

int TabUnpack(lua_State* L) {
  lua_Unsigned n;
  lua_Integer i = luaL_optinteger(L, 2, 1);
  lua_Integer e = luaL_opt(L, luaL_checkinteger, 3, luaL_len(L, 1));
  if (i > e) return 0;      // empty range
  n = (lua_Unsigned)e - i;  // number of elements minus 1 (avoid overflows)
  if (n >= (unsigned int)INT_MAX || !lua_checkstack(L, (int)(++n))) return luaL_error(L, "too many results to unpack");
  StepBudget budget;
  InitBudget(budget, L);
  for (; i < e; i++) {  // push arg[i..e - 1] (to avoid overflows)
    Spend(budget, 1);
    lua_geti(L, 1, i);
  }
  lua_geti(L, 1, e);  // push last element
  return (int)n;
}

// Quicksort (based on 'Algorithms in MODULA-3', Robert Sedgewick;
// Addison-Wesley, 1993.)

typedef unsigned int IdxT;  // type for array indices

// A "random" unsigned int for the pivot, taken when a Partition came out
// badly imbalanced: 'time' and 'clock' copied into an array of a known type.
unsigned int RandomizePivot() {
  clock_t c = clock();
  time_t t = time(nullptr);
  constexpr size_t kSofC = sizeof(c) / sizeof(unsigned int);
  constexpr size_t kSofT = sizeof(t) / sizeof(unsigned int);
  unsigned int buff[kSofC + kSofT];
  unsigned int rnd = 0;
  memcpy(buff, &c, kSofC * sizeof(unsigned int));
  memcpy(buff + kSofC, &t, kSofT * sizeof(unsigned int));
  for (unsigned int i = 0; i < kSofC + kSofT; i++) rnd += buff[i];
  return rnd;
}

// arrays larger than this may use randomized pivots
constexpr unsigned int kRanLimit = 100u;

void Set2(lua_State* L, IdxT i, IdxT j) {
  lua_seti(L, 1, i);
  lua_seti(L, 1, j);
}

// Whether the value at stack index 'a' is less than the value at index 'b'
// (according to the order of the sort).
int SortComp(lua_State* L, int a, int b) {
  if (lua_isnil(L, 2))                      // no function?
    return lua_compare(L, a, b, LUA_OPLT);  // a < b
  // function
  lua_pushvalue(L, 2);             // push function
  lua_pushvalue(L, a - 1);         // -1 to compensate function
  lua_pushvalue(L, b - 2);         // -2 to compensate function and 'a'
  lua_call(L, 2, 1);               // call function
  int res = lua_toboolean(L, -1);  // get result
  lua_pop(L, 1);                   // pop result
  return res;
}

// Does the Partition: Pivot P is at the top of the stack.
// precondition: a[lo] <= P == a[up-1] <= a[up],
// so it only needs to do the Partition from lo + 1 to up - 2.
// Pos-condition: a[lo .. i - 1] <= a[i] == P <= a[i + 1 .. up]
// returns 'i'.
IdxT Partition(lua_State* L, IdxT lo, IdxT up, StepBudget& budget) {
  IdxT i = lo;      // will be incremented before first use
  IdxT j = up - 1;  // will be decremented before first use
  // loop invariant: a[lo .. i] <= P <= a[j .. up]
  for (;;) {
    // next loop: repeat ++i while a[i] < P
    while (Spend(budget, 1), lua_geti(L, 1, ++i), SortComp(L, -1, -2)) {
      if (i == up - 1)  // a[i] < P  but a[up - 1] == P  ??
        luaL_error(L, "invalid order function for sorting");
      lua_pop(L, 1);  // remove a[i]
    }
    // after the loop, a[i] >= P and a[lo .. i - 1] < P
    // next loop: repeat --j while P < a[j]
    while (Spend(budget, 1), lua_geti(L, 1, --j), SortComp(L, -3, -1)) {
      if (j < i)  // j < i  but  a[j] > P ??
        luaL_error(L, "invalid order function for sorting");
      lua_pop(L, 1);  // remove a[j]
    }
    // after the loop, a[j] <= P and a[j + 1 .. up] >= P
    if (j < i) {  // no elements out of place?
      // a[lo .. i - 1] <= P <= a[j + 1 .. i .. up]
      lua_pop(L, 1);  // pop a[j]
      // swap pivot (a[up - 1]) with a[i] to satisfy pos-condition
      Set2(L, up - 1, i);
      return i;
    }
    // otherwise, swap a[i] - a[j] to restore invariant and repeat
    Set2(L, i, j);
  }
}

// An element in the middle (2nd-3th quarters) of [lo,up] "randomized" by 'rnd'
IdxT ChoosePivot(IdxT lo, IdxT up, unsigned int rnd) {
  IdxT r4 = (up - lo) / 4;  // range/4
  IdxT p = rnd % (r4 * 2) + (lo + r4);
  return p;
}

// QuickSort algorithm (recursive function)
void AuxSort(lua_State* L, IdxT lo, IdxT up, unsigned int rnd, StepBudget& budget) {
  while (lo < up) {  // loop for tail recursion
    IdxT p;          // Pivot index
    IdxT n;          // to be used later
    Spend(budget, 1);
    // sort elements 'lo', 'p', and 'up'
    lua_geti(L, 1, lo);
    lua_geti(L, 1, up);
    if (SortComp(L, -1, -2))  // a[up] < a[lo]?
      Set2(L, lo, up);        // swap a[lo] - a[up]
    else
      lua_pop(L, 2);                      // remove both values
    if (up - lo == 1)                     // only 2 elements?
      return;                             // already sorted
    if (up - lo < kRanLimit || rnd == 0)  // small interval or no randomize?
      p = (lo + up) / 2;                  // middle element is a good pivot
    else                                  // for larger intervals, it is worth a random pivot
      p = ChoosePivot(lo, up, rnd);
    lua_geti(L, 1, p);
    lua_geti(L, 1, lo);
    if (SortComp(L, -2, -1)) {  // a[p] < a[lo]?
      Set2(L, p, lo);           // swap a[p] - a[lo]
    } else {
      lua_pop(L, 1);  // remove a[lo]
      lua_geti(L, 1, up);
      if (SortComp(L, -1, -2))  // a[up] < a[p]?
        Set2(L, p, up);         // swap a[up] - a[p]
      else
        lua_pop(L, 2);
    }
    if (up - lo == 2)        // only 3 elements?
      return;                // already sorted
    lua_geti(L, 1, p);       // get middle element (Pivot)
    lua_pushvalue(L, -1);    // push Pivot
    lua_geti(L, 1, up - 1);  // push a[up - 1]
    Set2(L, p, up - 1);      // swap Pivot (a[p]) with a[up - 1]
    p = Partition(L, lo, up, budget);
    // a[lo .. p - 1] <= a[p] == P <= a[p + 1 .. up]
    if (p - lo < up - p) {                 // lower interval is smaller?
      AuxSort(L, lo, p - 1, rnd, budget);  // call recursively for lower interval
      n = p - lo;                          // size of smaller interval
      lo = p + 1;                          // tail call for [p + 1 .. up] (upper interval)
    } else {
      AuxSort(L, p + 1, up, rnd, budget);  // call recursively for upper interval
      n = up - p;                          // size of smaller interval
      up = p - 1;                          // tail call for [lo .. p - 1]  (lower interval)
    }
    if ((up - lo) / 128 > n)   // Partition too imbalanced?
      rnd = RandomizePivot();  // try a new randomization
  }                            // tail call AuxSort(L, lo, up, rnd)
}

int TabSort(lua_State* L) {
  lua_Integer n = AuxGetN(L, 1, kTabRW);
  if (n > 1) {  // non-trivial interval?
    luaL_argcheck(L, n < INT_MAX, 1, "array too big");
    if (!lua_isnoneornil(L, 2))             // is there a 2nd argument?
      luaL_checktype(L, 2, LUA_TFUNCTION);  // must be a function
    lua_settop(L, 2);                       // make sure there are two arguments
    StepBudget budget;
    InitBudget(budget, L);
    AuxSort(L, 1, (IdxT)n, 0, budget);
  }
  return 0;
}

}  // namespace

void OpenBoundedTable(lua_State* L) {
  static const luaL_Reg functions[] = {{"insert", TabInsert}, {"remove", TabRemove}, {"move", TabMove},
                                       {"concat", TabConcat}, {"unpack", TabUnpack}, {"sort", TabSort},
                                       {nullptr, nullptr}};
  lua_getglobal(L, LUA_TABLIBNAME);
  luaL_setfuncs(L, functions, 0);
  lua_pop(L, 1);
}

}  // namespace korvato
