#include "config/configurationstore.h"

QStringList configurationTexts;

TrajectoryData trajectoryBlocks[configurationCapacity];

namespace ConfigurationStore {
QStringList BuiltInTexts()
{
    return {
        "Default configuration;3;2.2;1.0;85;0.5;1;5;1.0;0;0.5;15.0;0;0",
        "Low temp configuration;3;2.2;1.0;45;0.5;1;5;1.0;0;0.5;15.0;0;0",
    };
}

QString NameOf(const QString& text)
{
    return text.section(';', 0, 0);
}

void Reset(const TrajectoryData& block)
{
    configurationTexts = BuiltInTexts();
    for (int i = 0; i < configurationTexts.size(); ++i)
        trajectoryBlocks[i] = block;
}

int IndexOf(const QString& name)
{
    for (int i = 0; i < configurationTexts.size(); ++i) {
        if (NameOf(configurationTexts.at(i)) == name)
            return i;
    }
    return -1;
}

int Upsert(const QString& name, const QString& settingsList, const TrajectoryData& block)
{
    int index = IndexOf(name);
    if (index < 0) {
        if (configurationTexts.size() >= configurationCapacity)
            return -1;
        index = configurationTexts.size();
        configurationTexts.append(QString());
    }
    configurationTexts[index] = name + ";" + settingsList;
    trajectoryBlocks[index] = block;
    return index;
}

void Remove(int index)
{
    if (index < 0 || index >= configurationTexts.size())
        return;
    for (int i = index; i + 1 < configurationTexts.size(); ++i)
        trajectoryBlocks[i] = trajectoryBlocks[i + 1];
    configurationTexts.removeAt(index);
}
} // namespace ConfigurationStore
