/*
 * Asks for a file to save, a file to open or an item of a list. Each question goes to its hook
 * when one is set and to the Qt dialog otherwise. The Set functions return the previous hook, so a
 * caller can put it back afterwards.
 */
#include "save_dialog.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QInputDialog>
#include <QRegularExpression>

#include "base/dialog_folder.h"

namespace korvato {
namespace {
// Created on first use, so it is ready even if called during static initialisation.
SaveNameHook& Hook() {
  static SaveNameHook hook;
  return hook;
}
OpenNameHook& OpenHook() {
  static OpenNameHook hook;
  return hook;
}
ChoiceHook& ChoiceHookSlot() {
  static ChoiceHook hook;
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
  const QFileInfo offered(suggested);
  // Keeps the suggested file name but lets DialogFolder settle the folder.
  const QString start = QDir(DialogFolder(suggested)).filePath(offered.fileName());
  QString chosen;
  // A hook leaves chosen empty, so a name without an extension then gets the suffix argument.
  QString path = Hook() ? Hook()(parent, caption, start, filter)
                        : QFileDialog::getSaveFileName(parent, caption, start, filter, &chosen);
  // "CSV文件 (*.csv)" chosen: a name typed without an extension gets .csv.
  const QRegularExpressionMatch m = QRegularExpression(QStringLiteral("\\(\\*\\.(\\w+)")).match(chosen);
  // "run" becomes "run.csv", while "run.1" already counts as having a suffix and stays. An empty
  // path means cancelled and must stay empty.
  if (!path.isEmpty() && QFileInfo(path).suffix().isEmpty())
    path += QLatin1Char('.') + (m.hasMatch() ? m.captured(1) : suffix);
  return path;
}

OpenNameHook SetOpenNameHook(OpenNameHook hook) {
  OpenNameHook old = std::move(OpenHook());
  OpenHook() = std::move(hook);
  return old;
}

QString AskOpenName(QWidget* parent, const QString& caption, const QString& folder, const QString& filter) {
  return OpenHook() ? OpenHook()(parent, caption, folder, filter)
                    : QFileDialog::getOpenFileName(parent, caption, folder, filter);
}

ChoiceHook SetChoiceHook(ChoiceHook hook) {
  ChoiceHook old = std::move(ChoiceHookSlot());
  ChoiceHookSlot() = std::move(hook);
  return old;
}

std::optional<int> AskChoice(QWidget* parent, const QString& caption, const QString& label, const QStringList& items,
                             int current) {
  if (ChoiceHookSlot()) return ChoiceHookSlot()(parent, caption, label, items, current);
  bool ok = false;
  const QString item = QInputDialog::getItem(parent, caption, label, items, current, false, &ok);
  if (!ok) return std::nullopt;
  // The list is not editable, so the text is one of the items; among equal texts the first index
  // is returned.
  return int(items.indexOf(item));
}

}  // namespace korvato
