#include "platform/Events.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "platform/PlatformState.h"

namespace platform {
namespace {

struct Hook {
    HookFunc func;
    Object* context;
    int priority;
    bool removed = false;
};

// Kept sorted by descending priority, equal priorities in registration order.
// Entries are shared so that a dispatch in progress keeps the ones it is
// walking while a hook removes or adds others.
std::vector<std::shared_ptr<Hook>>& Hooks()
{
    static std::vector<std::shared_ptr<Hook>> hooks;
    return hooks;
}

}  // namespace

void AddHook(HookFunc func, Object* context, int priority)
{
    if (!func) return;
    auto& hooks = Hooks();
    auto hook = std::make_shared<Hook>(Hook{func, context, priority});
    auto pos =
        std::upper_bound(hooks.begin(), hooks.end(), priority,
                         [](int p, const std::shared_ptr<Hook>& h) { return p > h->priority; });
    hooks.insert(pos, std::move(hook));
}

void RemoveHook(HookFunc func, Object* context)
{
    auto& hooks = Hooks();
    for (auto& h : hooks)
        if (h->func == func && h->context == context) h->removed = true;
    std::erase_if(hooks, [](const std::shared_ptr<Hook>& h) { return h->removed; });
}

void EmitEvent(const Event& event)
{
    // A snapshot: hooks added during this dispatch see the next event, hooks
    // removed during it are skipped from then on.
    std::vector<std::shared_ptr<Hook>> snapshot = Hooks();
    for (const auto& h : snapshot)
        if (!h->removed) h->func(event, h->context);
}

void ClearHooks()
{
    for (auto& h : Hooks()) h->removed = true;
    Hooks().clear();
}

namespace detail {

StatePiece HookStatePiece()
{
    // Cleared as ClearHooks does, so that a dispatch in progress skips them.
    return {"event hooks", ClearHooks, [] { return Hooks().empty(); }};
}

}  // namespace detail

}  // namespace platform
