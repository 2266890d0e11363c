// The event content decoder must never crash, and whatever it accepts must
// encode back to exactly the same bytes (one encoding per value).
#include <cstdint>
#include <cstdlib>
#include <string>

#include "protocol/content.h"
#include "protocol/realtime.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view bytes(reinterpret_cast<const char*>(data), size);
  if (auto c = proto::decodeContent(bytes)) {
    if (proto::encodeContent(*c) != bytes) std::abort();
  }
  // The same bytes read as the wire text of an event.
  (void)proto::rt::contentFromWire(std::string(bytes));
  return 0;
}
