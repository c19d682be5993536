/*
 * Holds one process-wide hook in an atomic, so any thread may set or read it. Each checkpoint
 * calls the hook with its name, and does nothing while the hook is null.
 */
#include "components/basic/Checkpoints.h"

#include <atomic>

namespace basic {

namespace {

std::atomic<CheckpointHook> g_hook{nullptr};

} // namespace

void setCheckpointHook(CheckpointHook hook)
{
    g_hook.store(hook);
}

void checkpoint(const char *name)
{
    if (CheckpointHook hook = g_hook.load()) {
        hook(name);
    }
}

} // namespace basic
