// The scene editor's tab operations that are not built yet: each does
// nothing and reports failure, so the frame runs without them. A tab's own
// file takes its operations over and removes them here.
#include "base/ByteStream.h"
#include "modes/SceneEditor.h"

