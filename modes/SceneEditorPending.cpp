// The scene editor's tab operations that are not built yet: each does
// nothing and reports failure, so the frame runs without them. A tab's own
// file takes its operations over and removes them here.
#include "base/ByteStream.h"
#include "modes/SceneEditor.h"

// ---------------------------------------------------------------- tab 0 (background)

bool BackgroundSelectTab::Init(const ValueNode*) { return true; }
void BackgroundSelectTab::Enter() {}
// The reference argument keeps the value the caller gave it, so after a false result it holds
// nothing new.
bool BackgroundSelectTab::Update(int32_t&, int32_t, int32_t) { return false; }
void BackgroundSelectTab::Draw(UDIB&, int32_t) {}
// Returns true whatever the tab's state, as Init does, while Update returns false.
bool BackgroundSelectTab::Click() { return true; }

void BustupSceneEditor::ApplySceneBackground(int32_t) {}
void BustupSceneEditor::RefreshBackgroundForCharacters(int32_t) {}
// The list pointer is not dereferenced, so null and a filled list both give 0.
int32_t BustupSceneEditor::CountShownCharacters(const std::vector<SceneCharacter>*) const { return 0; }
void BustupSceneEditor::RewriteBackgroundName(std::u16string&) {}
void BustupSceneEditor::ApplyBackgroundByName(CVKXXObjectManagerBasic*, const std::u16string&) {}
void BustupSceneEditor::ApplyEventCGLayers(CVKXXObjectManagerBasic*, const std::vector<ThumbnailLayerSpec>&) {}
// The name is empty for each character, whatever its switches hold, so a caller has to cope with
// an empty picture name.
std::u16string BustupSceneEditor::BustupPictureName(const SceneCharacter&) const { return {}; }
bool BustupSceneEditor::ReloadSceneBustup() { return false; }
void BustupSceneEditor::DragSelectedBustup() {}
void BustupSceneEditor::SelectPose(int32_t) {}
void BustupSceneEditor::FindBustupVariant() {}
bool BustupSceneEditor::ShowCharacterSwitches(int32_t) { return false; }
void BustupSceneEditor::LayoutSwitchOptions(CharacterSwitch&, const SwitchLayout&, bool) const {}
void BustupSceneEditor::SetDressChoice(int32_t, const std::vector<int32_t>&, int32_t, int32_t, bool) const {}
// Gives 0 for each pair of arguments, so the result does not tell one character or option from
// another.
int32_t BustupSceneEditor::CurrentNgngIndex(int32_t, int32_t) const { return 0; }
int32_t BustupSceneEditor::NgngIndexOf(int32_t) const { return 0; }

// ---------------------------------------------------------------- tab 1 (bust-up settings)

bool BustupSettingTab::Init(const ValueNode*) { return true; }
void BustupSettingTab::Enter() {}
// Neither the number nor the flag passed by reference is written; both keep what the caller set
// before the call.
bool BustupSettingTab::Update(int32_t&, int32_t, int32_t, bool&) { return false; }
void BustupSettingTab::Draw(UDIB&) {}
bool BustupSettingTab::Click() { return true; }

void BustupSceneEditor::SelectCharacter(int32_t, bool) {}
void BustupSceneEditor::DrawCharacterSwitches(UDIB&) {}

// ---------------------------------------------------------------- tab 3 (data store)

bool SlotStoreTab::Init(const ValueNode*) { return true; }
void SlotStoreTab::Enter() {}
bool SlotStoreTab::Update(int32_t&, int32_t, int32_t) { return false; }
void SlotStoreTab::Draw(UDIB&) {}
bool SlotStoreTab::Click() { return true; }

bool WriteSectionTag(ByteWriter&, std::string_view) { return false; }
bool CheckSectionTag(ByteReader&, std::string_view) { return false; }
// The path string is left as passed in, so the false result is the only sign that it holds no slot
// path.
bool BustupSceneEditor::SlotFilePath(int32_t, std::u16string&) const { return false; }
bool BustupSceneEditor::SaveSceneSlot(int32_t, SlotThumbnail&) { return false; }
bool BustupSceneEditor::LoadToObjectManager(int32_t, UDIB*) { return false; }
// The object manager and the destinations are not touched, so after the false result the scene is
// still the one from before the call.
bool BustupSceneEditor::LoadSceneSlot(CVKXXObjectManagerBasic&, const std::u16string&, const SceneSlotDestinations&)
{
    return false;
}
// The image passed in keeps its old pixels; a caller has to go by the result, not by the image.
bool BustupSceneEditor::ReadSlotThumbnail(int32_t, UDIB&) const { return false; }
bool BustupSceneEditor::SaveScenePicture() { return false; }
