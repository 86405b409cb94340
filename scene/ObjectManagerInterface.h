#pragma once
// The node interface of a layer manager and the abstract layer interface that
// objects talk to. The implementation is CVKXXObjectManagerBasic.
class IObjectManager {
public:
    virtual ~IObjectManager() = default;
};

#include <cstdint>

class IVKXXObjectManagerBasic : public IObjectManager {
public:
    ~IVKXXObjectManagerBasic() override = default;
    // The camera key of the object on layer index (null: none or no layer).
    virtual const char16_t* CameraKeyOf(int32_t index) = 0;
};
