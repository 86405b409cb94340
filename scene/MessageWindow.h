#pragma once
// The message window ("mesg"): the speaker's name, the message typed out
// character by character, an optional face picture, the click-wait prompt
// icon, the cut-in indicator and the counter picture of a script variable.
// With "multi messages" it can instead show several messages at once, one
// per row, laid out top to bottom.
//
// The base picture is drawn tinted with the message-window background colour
// (its alpha is the window's opacity). Texts, face, counter and prompt are
// drawn with the buttons, so they lie above every window's base picture.
// While a message types out, each frame's new characters are drawn straight
// into the main screen image over their area restored from the backup image.
#include <cstdint>
#include <string>
#include <vector>

#include "base/DIBText.h"
#include "platform/Geometry.h"
#include "scene/WindowFramework.h"

class ConfigSection;

struct MessageRow {
    UDIBText name;
    int32_t nameWidth = 0;        // width of the name area
    int32_t nameAlign = 0;        // 0 left, 1 centre, 2 right
    Point namePos;                // relative to the window
    uint32_t nameColor = 0xFFFFFFFF;
    UDIBText text;
    Point textPos;
};

class CMessageWindow : public IWindowWithSystemButtons {
public:
    static constexpr const char16_t* kSection = u"message window";

    CMessageWindow();

    // Reads section "message window"; false when the base picture or the
    // prompt icon does not load.
    bool Load(const std::u16string& name) override;
    void Draw(UDIB& target, int32_t x, int32_t y, DrawFlags flags) override;
    bool LoadState(ByteReader& in) override;
    // Hiding also clears every text.
    void Show(bool on) override;
    void DrawIncremental(UDIB& main, UDIB& backup) override;
    void DrawButtons(UDIB& target, int32_t x, int32_t y, DrawFlags flags) override;
    void Place(bool fourByThree) override;

    // Sets a message (row below the row count: that row of the multi-row
    // layout; row 0 clears the others first) and returns the time it takes
    // to type out, in ms.
    uint32_t SetMessageText(const std::u16string& text, const std::u16string& name, const char16_t* face, int32_t row);
    // Completes every reveal and draws into the target: the whole texts when
    // full, else only what this call revealed.
    void DrawMessageText(UDIB& target, bool full);
    // Completes every reveal at once without drawing.
    void FinishMessageText();
    // Empties name, text, face and every row.
    void ClearMessageText();

    const UDIBText& NameText() const { return name_; }
    const UDIBText& MessageText() const { return text_; }
    const UDIB& Face() const { return face_; }
    const UDIB& Prompt() const { return prompt_; }
    const UDIB& CutInIndicator() const { return cutIn_; }
    const UDIB& Counter() const { return counter_; }
    const std::vector<MessageRow>& Rows() const { return rows_; }
    bool MultiRowMode() const { return multiRow_ != 0; }
    uint32_t NameColor() const { return nameColor_; }
    int32_t RevealInterval() const { return revealInterval_; }
    int32_t PromptInterval() const { return promptInterval_; }

protected:
    void PlaceParts(int32_t x, int32_t y) override;

private:
    // The fallback position: centred at the bottom of a screen of that size.
    void PlaceAtBottom(int32_t screenWidth, int32_t screenHeight);
    // Every row's name and text below the one before, from the window's y.
    void LayoutRows(size_t count);
    void PlaceRow(MessageRow& row);
    void InitText(UDIBText& text, int32_t width, int32_t height);
    // One typewriter step of a text and its new characters put into main;
    // false when the text was done already.
    bool RevealStep(UDIBText& text, UDIB& main, UDIB& backup);
    // The rest of a text revealed; its area restored and drawn.
    void RevealRest(UDIBText& text, UDIB& main, UDIB* backup, bool whole);
    template <class F>
    void ForEachText(F&& f);

    UDIB prompt_;
    Point promptPos_;
    int32_t promptInterval_ = 0;
    UDIBText name_;
    Point namePos_;
    uint32_t nameColor_ = 0xFFFFFFFF;
    UDIBText text_;
    Point textPos_;
    UDIB face_;
    Point facePos_;
    uint32_t lastStep_ = 0;
    int32_t revealInterval_ = 0;
    UDIB cutIn_;
    Point cutInPos_;
    int32_t* counterVariable_ = nullptr;
    UDIB counter_;
    Point counterPos_;
    int32_t rowInterval_ = 0;
    uint8_t multiRow_ = 0;
    std::vector<MessageRow> rows_;
    int32_t rowCursor_ = 0;       // y of the next row, relative to the window
};
