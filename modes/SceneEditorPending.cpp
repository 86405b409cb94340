// The scene editor's tab operations that are not built yet: each does
// nothing and reports failure, so the frame runs without them. A tab's own
// file takes its operations over and removes them here.
#include "base/ByteStream.h"
#include "modes/SceneEditor.h"

// ---------------------------------------------------------------- tab 3 (data store)

bool SlotStoreTab::Init(const ValueNode*) { return true; }
void SlotStoreTab::Enter() {}
bool SlotStoreTab::Update(int32_t&, int32_t, int32_t) { return false; }
void SlotStoreTab::Draw(UDIB&) {}
bool SlotStoreTab::Click() { return true; }

bool WriteSectionTag(ByteWriter&, std::string_view) { return false; }
bool CheckSectionTag(ByteReader&, std::string_view) { return false; }
bool BustupSceneEditor::SlotFilePath(int32_t, std::u16string&) const { return false; }
bool BustupSceneEditor::SaveSceneSlot(int32_t, SlotThumbnail&) { return false; }
bool BustupSceneEditor::LoadToObjectManager(int32_t, UDIB*) { return false; }
bool BustupSceneEditor::LoadSceneSlot(CVKXXObjectManagerBasic&, const std::u16string&, const SceneSlotDestinations&)
{
    return false;
}
bool BustupSceneEditor::ReadSlotThumbnail(int32_t, UDIB&) const { return false; }
bool BustupSceneEditor::SaveScenePicture() { return false; }
