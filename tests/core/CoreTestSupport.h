#pragma once
// Helpers for the core tests: a captured log and the truncation check that
// every stored part must pass.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "base/ByteStream.h"
#include "base/Log.h"
#include "support/TestSupport.h"

// Opens a fresh log at debug level in a temporary folder.
class LogCapture {
public:
    LogCapture()
    {
        ResetLogForTest();
        path_ = dir_ / u"test.log";
        GetLog()->Open(path_.c_str());
        GetLog()->SetLevel(2);
    }
    ~LogCapture() { ResetLogForTest(); }
    std::u16string Text() const
    {
        const auto bytes = ReadBytes(path_);
        std::u16string text;
        for (size_t i = 0; i + 1 < bytes.size(); i += 2) text.push_back(char16_t(bytes[i] | (bytes[i + 1] << 8)));
        return text;
    }
    size_t Count(std::u16string_view needle) const
    {
        const std::u16string text = Text();
        size_t n = 0;
        for (size_t at = text.find(needle); at != std::u16string::npos; at = text.find(needle, at + 1)) ++n;
        return n;
    }

private:
    TempDir dir_;
    std::u16string path_;
};

// Every proper prefix of a part must be refused, and the state (as its
// writer sees it) must stay as it was.
template <class Read, class State>
void ExpectTruncationsRefused(const std::vector<uint8_t>& bytes, Read read, State state)
{
    const auto before = state();
    for (size_t n = 0; n < bytes.size(); ++n) {
        ByteReader in(bytes.data(), n);
        EXPECT_FALSE(read(in)) << "accepted a part cut to " << n << " of " << bytes.size() << " bytes";
        EXPECT_EQ(state(), before) << "a part cut to " << n << " bytes changed the state";
    }
}
