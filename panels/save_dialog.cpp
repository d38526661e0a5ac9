#include "save_dialog.h"

#include <QFileDialog>
#include <QFileInfo>

namespace korvato {
namespace {
SaveNameHook& Hook() {
  static SaveNameHook hook;
  return hook;
}
}  // namespace

SaveNameHook SetSaveNameHook(SaveNameHook hook) {
  SaveNameHook old = std::move(Hook());
  Hook() = std::move(hook);
  return old;
}

QString AskSaveName(QWidget* parent, const QString& caption, const QString& suggested, const QString& filter,
                    const QString& suffix) {
  QString path = Hook() ? Hook()(parent, caption, suggested, filter)
                        : QFileDialog::getSaveFileName(parent, caption, suggested, filter);
  if (!path.isEmpty() && QFileInfo(path).suffix().isEmpty()) path += QLatin1Char('.') + suffix;
  return path;
}

}  // namespace korvato
