#pragma once
// One number for the whole wire format. Every HTTP path starts with /v1/ and
// every WebSocket message carries "v": 1; a peer speaking another version is
// refused with the error code "unsupported_version".

namespace proto {

inline constexpr int kProtocolVersion = 1;
inline constexpr const char* kPathPrefix = "/v1";

}  // namespace proto
