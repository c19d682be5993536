#pragma once

// Named points in work that changes files and databases (writing a file in place of another, a
// sale, an invoice). Nothing happens at them unless a hook is set: the crash tests set one that
// stops the process at a chosen point, to show that a stop at any moment leaves every file and
// database whole.
namespace basic {

using CheckpointHook = void (*)(const char *name);

// Sets the hook called at every checkpoint (null: none).
void setCheckpointHook(CheckpointHook hook);

// Reaches the checkpoint `name`.
void checkpoint(const char *name);

} // namespace basic
