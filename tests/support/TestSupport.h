#pragma once
// Shared helpers for the tests: temporary game folders, file bytes, and
// recorders for message boxes.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/MessageBox.h"

// A fresh folder under the system's temporary folder, removed with its
// contents at the end of the scope. Paths are UTF-16 like the engine's.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::u16string& path() const { return path_; }
    std::string native() const;
    // path/name (name may hold "/" to reach into subfolders).
    std::u16string operator/(std::u16string_view name) const;
    // Writes a file (creating folders on the way); returns its path.
    std::u16string Write(std::u16string_view name, const std::vector<uint8_t>& bytes) const;
    std::u16string Write(std::u16string_view name, std::string_view bytes) const;

private:
    std::u16string path_;
};

// Changes the working folder for a scope (the engine opens game files relative to it).
class ScopedCurrentDir {
public:
    explicit ScopedCurrentDir(const std::u16string& path);
    ~ScopedCurrentDir();

private:
    std::string old_;
};

std::vector<uint8_t> ReadBytes(const std::u16string& path);
std::vector<uint8_t> ToBytes(std::string_view s);

// Records every message box shown in its scope and answers with `answer`.
class MessageBoxRecorder {
public:
    explicit MessageBoxRecorder(int answer = platform::kIdOk);
    ~MessageBoxRecorder();
    std::vector<platform::MessageBoxRequest> boxes;

private:
    platform::MessageBoxSink old_;
    int answer_;
};

// Runs a shell command; returns its exit status and collects stdout.
int RunCommand(const std::string& command, std::string* output = nullptr);
