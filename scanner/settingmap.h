// Settings by name, each owned by the map: the working or the undo copies of
// the settings store. Names compare exactly, as the store looks them up.
#pragma once
#include "scanner/scansetting.h"
#include <memory>
#include <string>
#include <unordered_map>

class CSettingMap {
public:
    // Null when no setting has exactly that name.
    CScanSetting* Find(const char* name) const {
        auto it = m_settings.find(name);
        return it == m_settings.end() ? nullptr : it->second.get();
    }
    // Enters the setting under the name; one held under it before is deleted.
    CScanSetting* Put(const char* name, std::unique_ptr<CScanSetting> setting) {
        std::unique_ptr<CScanSetting>& slot = m_settings[name];
        slot = std::move(setting);
        return slot.get();
    }
    // Hands the setting under the name over to the caller (null when there is
    // none) and drops its entry.
    std::unique_ptr<CScanSetting> Take(const char* name) {
        auto it = m_settings.find(name);
        if (it == m_settings.end()) return nullptr;
        std::unique_ptr<CScanSetting> setting = std::move(it->second);
        m_settings.erase(it);
        return setting;
    }
    // Deletes the setting under the name.
    void Remove(const char* name) { m_settings.erase(name); }
    void Clear() { m_settings.clear(); }

private:
    std::unordered_map<std::string, std::unique_ptr<CScanSetting>> m_settings;
};
