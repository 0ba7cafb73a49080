// What the two window benchmarks (the Qt window's and the Windows window's) share: the channel
// file they load, and the engine alone doing the same reads and writes, their baseline.
#pragma once

#include <chrono>
#include <cstddef>
#include <string>
#include <utility>
#include <vector>

#include "bench/BenchFiles.h"
#include "ini/BigIni.h"
#include "profile/ChannelFile.h"

namespace bench {

inline std::string ChannelFileBytes(int channels) {
  std::string bytes =
      "[Dest]\r\nName=Bench\r\nServer=irc.example.net\r\nPort=6667\r\nUseUTF8=0\r\n\r\n";
  bytes += "[Channels]\r\nCount=" + std::to_string(channels) + "\r\n";
  for (int n = 1; n <= channels; ++n) {
    bytes += "Name.";
    bytes += std::to_string(n) + "=#channel" + std::to_string(n) + "\r\nAutoConnect." +
             std::to_string(n) + "=" + (n % 2 ? "1" : "0") + "\r\n";
  }
  bytes += "\r\n[Start]\r\nChannel=#channel1\r\nMessage=hello\r\n\r\n";
  return bytes;
}

// What the reads return goes here, so that the compiler keeps them.
inline volatile std::size_t gSink = 0;

// The engine alone: every read of a load, then every write of a save into a new file.
inline void EngineLoadAndSave(const std::string& from, const std::string& to) {
  using namespace ChannelFile;
  std::vector<std::pair<std::string, bool>> channels;
  {
    ini::TBigIniFile file(from);
    gSink =
        gSink + file.ReadString(Dest, Name, "").size() + file.ReadString(Dest, Server, "").size();
    gSink = gSink + static_cast<std::size_t>(file.ReadInteger(Dest, Port, DefaultPort));
    gSink = gSink + file.ReadBool(Dest, UseUTF8, false);
    const int count = file.ReadInteger(Channels, Count, 0);
    for (int n = 1; n <= count; ++n)
      channels.emplace_back(file.ReadString(Channels, ChannelName(n), ""),
                            file.ReadBool(Channels, AutoConnect(n), true));
    gSink = gSink + file.ReadString(Start, Channel, "").size();
    gSink = gSink + file.ReadString(Start, Message, "").size();
  }
  ini::TBigIniFile file(to);
  file.WriteString(Dest, Name, "Bench");
  file.WriteString(Dest, Server, "irc.example.net");
  file.WriteInteger(Dest, Port, 6667);
  file.WriteBool(Dest, UseUTF8, false);
  file.WriteInteger(Channels, Count, static_cast<int>(channels.size()));
  for (std::size_t i = 0; i < channels.size(); ++i) {
    const int n = static_cast<int>(i) + 1;
    file.WriteString(Channels, ChannelName(n), channels[i].first);
    file.WriteBool(Channels, AutoConnect(n), channels[i].second);
  }
  file.WriteString(Start, Channel, "#channel1");
  file.WriteString(Start, Message, "hello");
  file.Commit();
}

}  // namespace bench
