#pragma once

// Exit status of zorvek88-cmd, one per kind of failure.
namespace ExitCode {
constexpr int done = 0;
constexpr int badUsage = 1; // also a settings file that does not pass its check
constexpr int noModule = 2; // none found, the chosen one not found, or lost during the call
constexpr int failed = 3;   // the module refused, or an operation failed
} // namespace ExitCode
