#pragma once
// "Save as" for the pages' exports, through a hook that tests replace so that
// no modal dialog blocks them.
#include <QString>
#include <functional>

class QWidget;

namespace korvato {

// Returns the chosen path, or an empty text when the user cancelled.
using SaveNameHook =
    std::function<QString(QWidget* parent, const QString& caption, const QString& suggested, const QString& filter)>;

// Replaces the hook (an empty one restores the dialog); returns the old.
SaveNameHook SetSaveNameHook(SaveNameHook hook);
// `suffix` is added when the name chosen has none ("csv", "png").
QString AskSaveName(QWidget* parent, const QString& caption, const QString& suggested, const QString& filter,
                    const QString& suffix);

}  // namespace korvato
