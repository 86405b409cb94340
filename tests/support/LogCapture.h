#pragma once
// A fresh process-wide log at debug level in a temporary folder, read back as
// text; the log is reset again at the end of the scope.
#include <string>
#include <string_view>

#include "base/Log.h"
#include "support/TestSupport.h"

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
