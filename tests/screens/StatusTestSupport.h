#pragma once
// The status screen on a screen harness: its layout documents written into
// the game folder, the screen registered under its id, and its pages reached
// by kind.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <string_view>

#include "base/ResourceManager.h"
#include "base/Singleton.h"
#include "base/ValueTree.h"
#include "platform/Messages.h"
#include "screens/StatusScreen.h"
#include "support/ScreenHarness.h"

struct StatusStage {
    ScreenHarness h;
    UStatus* status = nullptr;

    explicit StatusStage(int32_t width = 64, int32_t height = 48) : h(width, height)
    {
        auto owned = std::make_unique<UStatus>();
        status = owned.get();
        h.registry.Register(kScreenStatus, std::move(owned));
    }
    ~StatusStage() { platform::ResetKeyState(); }

    // anm/<name>.txt, found by name like every document.
    void Document(std::u16string_view name, std::string_view text)
    {
        h.Game().Write(u"anm/" + std::u16string(name) + u".txt", text);
        ProcessWide<CResourceManager>::Reset();
    }
    // A tree parsed from text, for the databases and the chart.
    static void Parse(ValueDocument& doc, std::string_view text)
    {
        ValueParseError error;
        ASSERT_TRUE(doc.LoadText(text, &error)) << "line " << error.line << ": " << error.reason;
    }
    bool Open() { return h.Open(kScreenStatus); }
    void HoldConfirm(bool down) { platform::SetKeyDown(platform::VK_LBUTTON, down); }
    int32_t HitCode() const { return status->GetHitCode(); }

    template <class Page>
    Page* Find() const
    {
        for (const auto& page : status->Pages())
            if (auto* p = dynamic_cast<Page*>(page.get())) return p;
        return nullptr;
    }
};
