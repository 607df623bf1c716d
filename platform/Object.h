#pragma once

#include <memory>

namespace platform {

// Root of every class of the game's own object model. Lets code that receives
// "some object" (callback contexts, list entries) ask for its class with
// dynamic_cast, and lets an object hand out counted references to itself.
class Object : public std::enable_shared_from_this<Object> {
public:
    Object() = default;
    Object(const Object&) = default;
    Object& operator=(const Object&) = default;
    virtual ~Object() = default;
};

using ObjectPtr = std::shared_ptr<Object>;

}  // namespace platform
