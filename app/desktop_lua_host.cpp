/*
 * Ties a desktop Lua state to the window that shows its output and messages. The constructor sets
 * the file root and the limits, and Restart then creates the state. Without
 * KORVATO_HAVE_DESKTOP_LUA the same class is built from stubs, so callers need no conditional code
 * but must expect null from lua().
 */
#include "desktop_lua_host.h"

#ifdef KORVATO_HAVE_DESKTOP_LUA
#include <QCoreApplication>
#include <QDir>

#include "lua/desktop_lua.h"
#include "panels/message_hook.h"
#endif

namespace korvato {

#ifdef KORVATO_HAVE_DESKTOP_LUA
// Hands itself to the Lua object as both line sink and hook, so it must stay at one address; the
// unique_ptr sees to that.
struct DesktopLuaHost::Impl : LineSink, LuaUiHook {
  Impl(std::function<void(const QString&)> out, QWidget* w) : output(std::move(out)), window(w), lua(*this, *this) {}
  void AddLine(const std::string& utf8) override { output(QString::fromStdString(utf8)); }
  void ShowMessage(const std::string& utf8) override { korvato::ShowMessage(window, QString::fromStdString(utf8)); }
  // Repaints and timers, but no clicks or keys: those wait until the chunk ends.
  void KeepResponsive() override { QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents); }
  std::function<void(const QString&)> output;
  QWidget* window;
  // Declared last, so that it is built after the callback and window it reports through and
  // destroyed before them.
  DesktopLua lua;
};

DesktopLuaHost::DesktopLuaHost(std::function<void(const QString&)> output, QWidget* window,
                               const DesktopLuaSettings& settings)
    : impl_(std::make_unique<Impl>(std::move(output), window)) {
  if (!settings.appDir.isEmpty())
    impl_->lua.SetFileRoot(QDir(settings.appDir).absoluteFilePath(QStringLiteral("Programmer")).toStdString());
  DesktopLuaLimits limits;
  limits.timeBudgetMs = uint32_t(settings.timeBudgetMs);
  // The shift by 20 turns megabytes into bytes: 64 becomes 67108864.
  limits.memoryLimitBytes = std::size_t(settings.memoryLimitMB) << 20;
  impl_->lua.SetLimits(limits);
}

void DesktopLuaHost::Restart() {
  if (impl_->lua.Create()) impl_->lua.RunChunk("print(\"lua Init\")");
}

bool DesktopLuaHost::available() const { return true; }
DesktopLua* DesktopLuaHost::lua() { return &impl_->lua; }
#else
// Built without the desktop Lua library: nothing to run.
struct DesktopLuaHost::Impl {};
DesktopLuaHost::DesktopLuaHost(std::function<void(const QString&)>, QWidget*, const DesktopLuaSettings&) {}
void DesktopLuaHost::Restart() {}
bool DesktopLuaHost::available() const { return false; }
DesktopLua* DesktopLuaHost::lua() { return nullptr; }
#endif

// Defined here because unique_ptr needs the complete Impl to delete it.
DesktopLuaHost::~DesktopLuaHost() = default;

}  // namespace korvato
