#pragma once
// The application's desktop Lua state, with its output going to the Lua
// output box and its message boxes to the window.
#include <QString>
#include <functional>
#include <memory>

class QWidget;

namespace korvato {

class DesktopLua;

struct DesktopLuaSettings {
  QString appDir;           // its Programmer/ folder is all that dofile may read
  int timeBudgetMs = 2000;  // one chunk
  int memoryLimitMB = 64;   // the state
};

class DesktopLuaHost {
 public:
  DesktopLuaHost(std::function<void(const QString&)> output, QWidget* window, const DesktopLuaSettings& settings);
  ~DesktopLuaHost();
  // Closes any earlier state, creates a new one and greets in it.
  void Restart();
  bool available() const;
  // The state itself, for the programmer window; null when not built.
  DesktopLua* lua();

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace korvato
