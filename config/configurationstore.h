#pragma once

#include "config/records.h"

#include <QString>
#include <QStringList>

// Configuration list: the name and settings text of each entry, and the
// trajectory block stored with it (block i belongs to text i). The window
// shows the names in its list, entry i as item i.
constexpr int configurationCapacity = 100;
extern QStringList configurationTexts;
extern TrajectoryData trajectoryBlocks[configurationCapacity];

// The operations on the list, so that whoever shows it only follows.
namespace ConfigurationStore {
// The entries every start begins with, "Default configuration" first.
QStringList BuiltInTexts();
// The name of an entry's text: everything before the first ';'.
QString NameOf(const QString& text);
// Starts the list again with the built-in entries, each with block.
void Reset(const TrajectoryData& block);
// The index of the entry called name, or -1.
int IndexOf(const QString& name);
// Stores the settings list and the block under name: replaces the entry of
// that name, or appends one. Returns its index, or -1 when the list is full.
int Upsert(const QString& name, const QString& settingsList, const TrajectoryData& block);
// Removes entry index; the later entries move up, each with its block.
void Remove(int index);
} // namespace ConfigurationStore
