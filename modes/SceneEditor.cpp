#include "modes/SceneEditor.h"

#include <algorithm>

#include "core/SystemParameter.h"

// ---------------------------------------------------------------- records

const std::vector<int32_t>& SceneCharacter::CurrentFaces() const
{
    static const std::vector<int32_t> none;
    return currentFaces >= 0 && size_t(currentFaces) < faces.size() ? faces[size_t(currentFaces)] : none;
}

uint32_t ButtonRow::State(size_t i) const { return i < buttons.size() ? uint32_t(buttons[i].cell.y) : 0; }

bool ButtonRow::HitTest(int32_t, int32_t, int32_t&, int32_t) const { return false; }
bool ButtonRow::Hover(int32_t, int32_t) { return false; }
void ButtonRow::Draw(UDIB&) {}
void ButtonRow::LayoutHorizontal(bool) {}
void ButtonRow::LayoutVertical() {}

// ---------------------------------------------------------------- frame

BustupSceneEditor::BustupSceneEditor()
    : backgroundTab(*this), settingTab(*this), messageTab(*this), storeTab(*this)
{
}

BustupSceneEditor::~BustupSceneEditor() { WaitThumbnailJobs(thumbnailJobs); }

bool BustupSceneEditor::Init() { return false; }
void BustupSceneEditor::Update(UDIB&) {}
bool BustupSceneEditor::Click() { return false; }
void BustupSceneEditor::Wheel(float) {}
void BustupSceneEditor::SelectTab(int32_t tab) { currentTab = tab; }
void BustupSceneEditor::ResetScene() {}
void BustupSceneEditor::ShowNotice(int32_t, int32_t) {}
void BustupSceneEditor::FadeOutNotice() {}
void BustupSceneEditor::CloseInputMethod() {}

int32_t BustupSceneEditor::BackgroundSelectionCode() const
{
    return int32_t(uint32_t(backgroundSelection[0]) | uint32_t(backgroundSelection[1]) << 8 |
                   uint32_t(backgroundSelection[2]) << 16 | uint32_t(backgroundSelection[3]) << 24);
}

// ---------------------------------------------------------------- rectangles

void ClipRectToScreen(DIBRect&) {}
void KeepRectOnScreen(DIBRect&) {}
