// The channel settings file: its sections, keys and defaults, as the chat client reads them.
#pragma once

#include <cstdint>
#include <string>

namespace ChannelFile {

inline constexpr const char* Dest = "Dest";
inline constexpr const char* Name = "Name";
inline constexpr const char* Server = "Server";
inline constexpr const char* Port = "Port";
inline constexpr const char* UseUTF8 = "UseUTF8";

inline constexpr const char* Channels = "Channels";
inline constexpr const char* Count = "Count";

inline constexpr const char* Start = "Start";
inline constexpr const char* Channel = "Channel";
inline constexpr const char* Message = "Message";

// The port a file holds: a number from MinPort to MaxPort, DefaultPort where the key is missing.
inline constexpr std::int32_t MinPort = 1;
inline constexpr std::int32_t MaxPort = 65535;
inline constexpr std::int32_t DefaultPort = 6667;

// The keys of channel n, counted from 1: "Name.10" for the tenth.
inline constexpr const char* ChannelNamePrefix = "Name.";
inline constexpr const char* AutoConnectPrefix = "AutoConnect.";
inline std::string ChannelName(int n) {
  return ChannelNamePrefix + std::to_string(n);
}
inline std::string AutoConnect(int n) {
  return AutoConnectPrefix + std::to_string(n);
}

// A load refuses a file that claims more channels than this, before anything changes: a window
// cannot show more in any useful way, and a damaged Count must not exhaust memory.
inline constexpr std::int32_t MaxChannels = 100000;

}  // namespace ChannelFile
