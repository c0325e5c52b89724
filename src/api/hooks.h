// The diagnostic hooks every stage calls. They discard what they receive
// unless a sink is attached (tests, the command's --verbose).
#pragma once

#include <cstdint>
#include <string_view>

namespace corvane {

class DiagnosticSink {
 public:
  virtual ~DiagnosticSink() = default;
  virtual void OnTraceOpen(std::string_view text) = 0;
  virtual void OnTrace(std::string_view message) = 0;
  virtual void OnError(std::int32_t code, std::string_view text) = 0;
};

// Attaches a sink (nullptr detaches). Calls reach it on the build's thread.
void SetDiagnosticSink(DiagnosticSink* sink);

void TraceOpenHook(const char* text);
int TraceHook(const char* format, ...) __attribute__((format(printf, 1, 2)));
int ErrorHook(std::int32_t code, const char* text);

}  // namespace corvane
