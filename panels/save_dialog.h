#pragma once
// "Save as" and "open" for the pages' files, and a choice from a list (the
// size of a picture), through hooks that tests replace so that no modal
// dialog blocks them.
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

class QWidget;

namespace korvato {

// Returns the chosen path, or an empty text when the user cancelled.
using SaveNameHook =
    std::function<QString(QWidget* parent, const QString& caption, const QString& suggested, const QString& filter)>;

// Replaces the hook (an empty one restores the dialog); returns the old.
SaveNameHook SetSaveNameHook(SaveNameHook hook);
// When the name chosen has none, the suffix of the filter chosen is added,
// else `suffix` ("csv", "png").
QString AskSaveName(QWidget* parent, const QString& caption, const QString& suggested, const QString& filter,
                    const QString& suffix);

// "Open" alike: the path of an existing file, or an empty text.
using OpenNameHook =
    std::function<QString(QWidget* parent, const QString& caption, const QString& folder, const QString& filter)>;
OpenNameHook SetOpenNameHook(OpenNameHook hook);
QString AskOpenName(QWidget* parent, const QString& caption, const QString& folder, const QString& filter);

// The index of the item chosen, none when the user cancelled.
using ChoiceHook = std::function<std::optional<int>(QWidget* parent, const QString& caption, const QString& label,
                                                    const QStringList& items, int current)>;
ChoiceHook SetChoiceHook(ChoiceHook hook);
std::optional<int> AskChoice(QWidget* parent, const QString& caption, const QString& label, const QStringList& items,
                             int current);

}  // namespace korvato
