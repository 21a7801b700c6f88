/*
 * Keeps the configuration list as two parallel containers, texts and blocks. Reset, Upsert and
 * Remove change both together, so that entry i's text stays paired with block i.
 */
#include "config/configurationstore.h"

QStringList ConfigurationStore::BuiltInTexts()
{
    return {
        "Default configuration;3;2.2;1.0;85;0.5;1;5;1.0;0;0.5;15.0;0;0",
        "Low temp configuration;3;2.2;1.0;45;0.5;1;5;1.0;0;0.5;15.0;0;0",
    };
}

QString ConfigurationStore::NameOf(const QString& text)
{
    // "Fast;3;2.2" gives "Fast"; a text with no ';' gives the whole text.
    return text.section(';', 0, 0);
}

void ConfigurationStore::Reset(const TrajectoryData& block)
{
    texts = BuiltInTexts();
    blocks.assign(size_t(texts.size()), block);
}

int ConfigurationStore::IndexOf(const QString& name) const
{
    for (int i = 0; i < texts.size(); ++i) {
        if (NameOf(texts.at(i)) == name)
            return i;
    }
    return -1;
}

int ConfigurationStore::Upsert(const QString& name, const QString& settingsList,
                               const TrajectoryData& block)
{
    int index = IndexOf(name);
    if (index < 0) {
        // Only a new name is checked against the capacity, so replacing an existing entry still
        // works when the list is full.
        if (texts.size() >= configurationCapacity)
            return -1;
        index = texts.size();
        texts.append(QString());
        blocks.emplace_back();
    }
    texts[index] = name + ";" + settingsList;
    blocks.at(size_t(index)) = block;
    return index;
}

void ConfigurationStore::Remove(int index)
{
    // An index outside the list is ignored, and both containers are left as they were.
    if (index < 0 || index >= texts.size())
        return;
    texts.removeAt(index);
    blocks.erase(blocks.begin() + index);
}
