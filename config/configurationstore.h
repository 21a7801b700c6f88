#pragma once

#include "config/records.h"

#include <QString>
#include <QStringList>

#include <vector>

constexpr int configurationCapacity = 100;

// A configuration list: the name and settings text of each entry, and the
// trajectory block stored with it (block i belongs to text i). The window
// owns one and shows the names in its list, entry i as item i; the
// controller that applies and stores entries is given it.
class ConfigurationStore
{
public:
    // The entries every start begins with, "Default configuration" first.
    static QStringList BuiltInTexts();
    // The name of an entry's text: everything before the first ';'.
    static QString NameOf(const QString& text);

    const QStringList& Texts() const { return texts; }
    int Count() const { return texts.size(); }
    // Entry index's block; index must be below Count().
    const TrajectoryData& Block(int index) const { return blocks.at(index); }
    void SetBlock(int index, const TrajectoryData& block) { blocks.at(index) = block; }

    // Starts the list again with the built-in entries, each with block.
    void Reset(const TrajectoryData& block);
    // The index of the entry called name, or -1.
    int IndexOf(const QString& name) const;
    // Stores the settings list and the block under name: replaces the entry
    // of that name, or appends one. Returns its index, or -1 when the list
    // is full.
    int Upsert(const QString& name, const QString& settingsList, const TrajectoryData& block);
    // Removes entry index; the later entries move up, each with its block.
    void Remove(int index);

private:
    QStringList texts;
    std::vector<TrajectoryData> blocks;
};
