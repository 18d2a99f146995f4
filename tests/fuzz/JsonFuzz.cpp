// The JSON reader every untrusted input goes through (content, scenarios, host answers,
// saved payloads): any bytes parse or fail cleanly, and what parses writes back to text
// that parses to the same value.
#include <cstdlib>

#include "engine/content/Json.h"
#include "tests/fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::Quiet();
  engine::JsonError error;
  std::optional<engine::Value> doc = engine::ParseJson(fuzz::Text(data, size), &error);
  if (!doc) return 0;
  for (bool pretty : {false, true}) {
    const std::string text = engine::WriteJson(*doc, pretty);
    std::optional<engine::Value> again = engine::ParseJson(text, &error);
    if (!again || !(*again == *doc)) std::abort();  // written JSON must read back as it was
  }
  return 0;
}
