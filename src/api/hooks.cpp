/*
 * Forwards diagnostics to a single sink held in an atomic pointer, and each hook returns at once
 * when no sink is attached. TraceHook formats its printf-style text in two passes: it measures the
 * length, allocates the buffer, then formats.
 */
#include "api/hooks.h"

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <vector>

namespace corvane {

static std::atomic<DiagnosticSink*> g_sink {nullptr};

void SetDiagnosticSink(DiagnosticSink* sink) { g_sink.store(sink); }

void TraceOpenHook(const char* text) {
  if (auto* sink = g_sink.load()) sink->OnTraceOpen(text ? text : "");
}

int TraceHook(const char* format, ...) {
  auto* sink = g_sink.load();
  if (!sink) return 1;
  va_list args;
  va_start(args, format);
  va_list copy;
  va_copy(copy, args);
  // A copy of the list is measured because vsnprintf consumes it; a negative n, from an encoding
  // error, yields an empty message.
  int n = std::vsnprintf(nullptr, 0, format, copy);
  va_end(copy);
  std::vector<char> text(n > 0 ? static_cast<std::size_t>(n) + 1 : 1, '\0');
  if (n > 0) std::vsnprintf(text.data(), text.size(), format, args);
  va_end(args);
  sink->OnTrace(std::string_view(text.data(), n > 0 ? static_cast<std::size_t>(n) : 0));
  return 1;
}

// Like TraceHook, it always returns 1, whether or not a sink is attached.
int ErrorHook(std::int32_t code, const char* text) {
  if (auto* sink = g_sink.load()) sink->OnError(code, text ? text : "");
  return 1;
}

}  // namespace corvane
