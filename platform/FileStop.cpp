// The moments of a write that a test may act at.
#include <functional>
#include <utility>

#include "platform/FilesInternal.h"

namespace platform {

namespace {

std::function<void(WriteMoment)>& MomentHook()
{
    static std::function<void(WriteMoment)> hook;
    return hook;
}

}  // namespace

void SetWriteMomentHookForTests(std::function<void(WriteMoment)> hook)
{
    MomentHook() = std::move(hook);
}

void detail::AtMoment(WriteMoment moment)
{
    if (const auto& hook = MomentHook()) hook(moment);
}

}  // namespace platform
