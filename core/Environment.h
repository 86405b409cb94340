#pragma once
// The start-up settings "vkxx.ini": instance name, title, the player's default
// names, display type and a few switches, read once before anything else.
#include <cstdint>
#include <string>
#include <vector>

class CEnvironment {
public:
    // Option bits of optionFlags.
    enum : uint16_t {
        kOptionNoSystemSounds = 0x0001,
        kOptionNoSpeakerPan = 0x0002,
        kOptionForceCreateBuffer = 0x0004,
        kOptionNoGlobalFocus = 0x0008,
    };

    CEnvironment();
    virtual ~CEnvironment();

    // Reads the file; true only when all ten fields were read. Fields read
    // before a failure keep their new values.
    bool ReadStartupSettingsFile(const std::u16string& path);
    // The same on bytes already in memory.
    bool ReadStartupSettings(const std::vector<uint8_t>& bytes);

    const std::u16string& GetGivenName() const { return givenName; }
    const std::u16string& GetFamilyName() const { return familyName; }
    // "\A" becomes the family name, "\B" the given name; other pairs stay.
    void SubstituteNames(std::u16string& text) const;

    std::u16string instanceName = u"VKXX";
    std::u16string title = u"VKXX";
    std::u16string givenName = u"名前";
    std::u16string familyName = u"苗字";
    int8_t backlogWheelStep = 1;
    int8_t displayType = 3;
    uint8_t mouseGesture = 1;
    uint8_t reserved = 0;
    uint16_t cursorHideDelay = 2000;
    uint16_t optionFlags = 0;
};

class CSystemParameter;

// Stores the base directory in the system parameters (every later file name
// is formed from it) and reads base directory + "vkxx.ini" into them.
bool LoadStartupSettings(const std::u16string& baseDirectory, CSystemParameter& parameters);
